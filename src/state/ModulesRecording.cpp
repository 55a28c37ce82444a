/*
 * Enables a share button's ButtonStatus while the current recorder reports an available video, and
 * disables it when there is no video or no recorder.
 */
#include "platform/core/GameObject.h"
#include "state/ButtonStatus.h"
#include "state/Modules.h"
#include "state/RecordingFront.h"

namespace zarvel {

void Modules::SetStatusButShareVideo(platform::GameObject* objButton) {
    auto* status = objButton ? objButton->GetComponent<ButtonStatus>() : nullptr;
    if (!status) return;
    auto* recorder = RecordingFront::current();
    if (recorder && recorder->availableVideo())
        status->Enable();
    else
        status->Disable();
}

}  // namespace zarvel
