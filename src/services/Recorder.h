#pragma once
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/recording/ShareWindow.h"
#include "state/RecordingFront.h"

namespace zarvel::platform {
class ScreenRecorder;
}

namespace zarvel {

// The game's front for gameplay videos: records the window to a video file in the
// player's videos folder (H.264 in MP4), and shares the last one through the game's own
// sharing window (the video's picture, the game's name and the best score, and a way to
// the file). Every operation returns false when recording is not possible here or the
// state does not allow it.
class Recorder : public platform::Behaviour, public RecordingFront {
public:
    static Recorder* Instance;

    bool isAvailableVideo = false;

    // Whether recording works here (a renderer and the encoders), asked of the screen
    // recorder the first time it matters and kept.
    bool enabled() const;

    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

    bool StartRecord();
    bool StopRecord();
    bool PauseRecord();
    bool ResumeRecord();
    bool TakeThumbnail();
    bool PlayRecord();
    bool ShareRecord();
    bool SetThumbnail(const std::string& picturePath);
    void SetMetadata(const std::string& key, const std::string& value);

    // The sharing side hands the video over (the player opened it or its folder).
    void UploadCompleted(const std::string& videoId);
    bool availableVideo() const override { return isAvailableVideo; }

    bool isRecording() const;
    bool isPaused() const;
    const std::string& lastVideo() const { return lastVideo_; }
    const std::string& lastThumbnail() const { return lastThumbnail_; }
    const std::string& lastError() const { return lastError_; }
    platform::ShareWindow& shareWindow() { return share_; }

private:
    platform::ScreenRecorder* Screen() const;
    static bool GameStopped();

    std::string lastVideo_, lastThumbnail_, lastError_, thumbnailTarget_;
    std::string metaName_, metaScore_;
    platform::ShareWindow share_;
    enum class Ready : unsigned char { Unasked, Yes, No };
    mutable Ready ready_ = Ready::Unasked;
    bool own_ = false;  // the recording running now is the player's
    // The game stopped its time (the pause dialog and its countdown) and the recording
    // with it; it goes on when the game does, unless the player paused it meanwhile.
    bool pausedByGame_ = false;
};

}  // namespace zarvel
