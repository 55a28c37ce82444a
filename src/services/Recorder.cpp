#include "services/Recorder.h"

#include "lang/AllLanguages.h"
#include "platform/core/Log.h"
#include "platform/core/Presentation.h"
#include "platform/core/Time.h"
#include "platform/recording/RecordingFolder.h"
#include "platform/recording/ScreenRecorder.h"
#include "state/Modules.h"

namespace zarvel {

using namespace platform;

Recorder* Recorder::Instance = nullptr;

void Recorder::Awake() {
    Instance = this;
    current_ = this;
}

void Recorder::OnDestroy() {
    if (Instance == this) Instance = nullptr;
    if (current_ == this) current_ = nullptr;
}

void Recorder::Start() {
    // The service says once whether recording works here. A run re-played only for its
    // result asks when something would record: the renderer and the encoders answer the
    // same then, and the many verifications that never record skip loading the encoders.
    if (Presentation::on()) enabled();
    auto* screen = ScreenRecorder::Current();
    if (screen)
        screen->onFinished = [this](const ScreenRecorder::Finished& done) {
            if (done.ok()) {
                lastVideo_ = done.path;
                lastThumbnail_ = done.thumbnailPath;
            } else {
                lastError_ = done.error;
                Log::Get().warn("recording failed: {}", done.error);
            }
        };
    share_.onUploadCompleted = [this](const std::string& id) { UploadCompleted(id); };
}

bool Recorder::enabled() const {
    if (ready_ == Ready::Unasked) {
        auto* screen = ScreenRecorder::Current();
        ready_ = screen && screen->Ready().empty() ? Ready::Yes : Ready::No;
    }
    return ready_ == Ready::Yes;
}

ScreenRecorder* Recorder::Screen() const {
    return enabled() ? ScreenRecorder::Current() : nullptr;
}

// Only the recording the player started is the player's to pause and stop; a run recorded
// from the command line goes on to its end.
bool Recorder::isRecording() const {
    if (!own_) return false;
    auto* s = Screen();
    return s && s->recording() && !s->paused();
}

bool Recorder::isPaused() const {
    if (!own_) return false;
    auto* s = Screen();
    return s && s->paused();
}

bool Recorder::StartRecord() {
    auto* s = Screen();
    if (!s || s->recording()) return false;
    std::string err;
    const std::string path = RecordingFolder::NewVideoPath(&err);
    if (path.empty()) {
        lastError_ = err;
        return false;
    }
    if (auto e = s->Start(path, true, 30, !s->realTime); !e.empty()) {
        lastError_ = e;
        return false;
    }
    own_ = true;
    isAvailableVideo = true;
    return true;
}

bool Recorder::StopRecord() {
    if (!own_) return false;
    auto* s = Screen();
    if (!s || !s->recording() || !s->Stop()) return false;
    own_ = false;
    pausedByGame_ = false;
    return true;
}

bool Recorder::PauseRecord() {
    if (!own_) return false;
    auto* s = Screen();
    if (!s || !s->recording()) return false;
    // Already held by the game's pause: from now on it is the player's pause too.
    if (pausedByGame_) {
        pausedByGame_ = false;
        return true;
    }
    return !s->paused() && s->Pause();
}

bool Recorder::ResumeRecord() {
    if (!own_) return false;
    auto* s = Screen();
    if (!s || !s->paused()) return false;
    // While the game's time stands still the recording waits for it.
    if (GameStopped()) {
        pausedByGame_ = true;
        return true;
    }
    return s->Resume();
}

bool Recorder::GameStopped() {
    return Time::timeScale <= 0;
}

// Runs after the frame's input and updates and before its picture is read: the frame in
// which the pause dialog opens is the first one left out, and the one in which the game's
// time goes on again is the first one filmed.
void Recorder::LateUpdate() {
    auto* s = own_ ? Screen() : nullptr;
    if (!s || !s->recording()) {
        pausedByGame_ = false;
        return;
    }
    if (GameStopped()) {
        if (!pausedByGame_ && !s->paused() && s->Pause()) pausedByGame_ = true;
    } else if (pausedByGame_) {
        pausedByGame_ = false;
        s->Resume();
    }
}

bool Recorder::TakeThumbnail() {
    // The recording's picture becomes this moment's frame instead of its middle one.
    if (auto* screen = Screen()) screen->video().MarkThumbnail();
    return enabled();
}

bool Recorder::PlayRecord() {
    if (!enabled()) return false;
    if (!lastVideo_.empty()) share_.OpenFolder();
    return true;
}

void Recorder::SetMetadata(const std::string& key, const std::string& value) {
    // Keys other than these two are dropped silently.
    if (key == "name") metaName_ = value;
    if (key == "score") metaScore_ = value;
}

bool Recorder::SetThumbnail(const std::string& picturePath) {
    if (!enabled()) return false;
    thumbnailTarget_ = picturePath;
    return true;
}

bool Recorder::ShareRecord() {
    if (!enabled()) return false;
    const size_t lang = size_t(Modules::indexLanguage);
    SetMetadata("name", lang < AllLanguages::notifiTitle.size() ? AllLanguages::notifiTitle[lang]
                                                                : AllLanguages::gameName);
    SetMetadata("score", std::to_string(Modules::RoundHalfEven(Modules::totalScore)));
    // A recording still running is finished first, so the window has its file.
    if (auto* s = Screen(); own_ && s && s->recording()) {
        s->StopAndWait();
        own_ = false;
        pausedByGame_ = false;
    }
    share_.Open({lastVideo_, thumbnailTarget_.empty() ? lastThumbnail_ : thumbnailTarget_,
                 metaName_, metaScore_});
    return true;
}

void Recorder::UploadCompleted(const std::string& videoId) {
    Log::Get().info("video handed over: {}", videoId);
    // availableVideo() now answers false until StartRecord next succeeds.
    isAvailableVideo = false;
}

}  // namespace zarvel
