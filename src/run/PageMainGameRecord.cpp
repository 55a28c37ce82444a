// The main page's side of gameplay recording: the record button, the stop at a crash or a
// reset, and the share-video buttons.
#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"
#include "run/PageMainGame.h"
#include "services/Recorder.h"
#include "state/ButtonStatus.h"

namespace zarvel {

namespace {
// The icon is optional: with none set, the recording state still changes and only the tint is
// skipped.
void Tint(platform::Image* icon, platform::Color c) {
    if (icon) icon->color = c;
}
}  // namespace

// Steps through start, pause and resume, one step per press: 0 to 1, 1 to 2, then 2 back to 1. The
// status and colour change only when the recorder accepts the call, so a refused start leaves the
// status at 0 and the next press tries again.
void PageMainGame::ButtonRecord() {
    auto* rec = Recorder::Instance;
    if (!rec) return;
    if (statusRecord == 0 && rec->StartRecord()) {
        statusRecord = 1;
        Tint(imgRecordIcon, colorRecordStart);
    } else if (statusRecord == 1 && rec->PauseRecord()) {
        statusRecord = 2;
        Tint(imgRecordIcon, colorRecordStop);
    } else if (statusRecord == 2 && rec->ResumeRecord()) {
        statusRecord = 1;
        Tint(imgRecordIcon, colorRecordStart);
    }
}

// Works from a paused recording as well as a running one, since statusRecord is not checked here.
// A refused stop keeps status and colour.
void PageMainGame::ButtonStopRecord() {
    if (auto* rec = Recorder::Instance; rec && rec->StopRecord()) {
        statusRecord = 0;
        Tint(imgRecordIcon, colorRecordStop);
    }
}

void PageMainGame::ButtonUploadVideo(platform::GameObject* myButton) {
    if (auto* rec = Recorder::Instance; rec && rec->isAvailableVideo && rec->ShareRecord()) {
        statusRecord = 0;
        Tint(imgRecordIcon, colorRecordStop);
    }
    // The pressed button is disabled whether or not the share went through.
    if (auto* status = myButton ? myButton->GetComponent<ButtonStatus>() : nullptr)
        status->Disable();
}

}  // namespace zarvel
