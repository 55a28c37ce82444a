#pragma once
#include "platform/core/Behaviour.h"

namespace zarvel::platform {
class Text;
}

namespace zarvel {

// The game's on-screen log, with the frame rate appended every second when asked, and
// trimmed to its last 30 lines.
class DebugController : public platform::Behaviour {
public:
    platform::Text* textDebug = nullptr;
    bool checkFPS = false;
    static constexpr int kMaxLines = 30;

    void Awake() override;
    void Start() override;
    void Update() override;
    void UpdateFPS();
    void CleanText();

private:
    float smoothedDelta_ = 0;
};

}  // namespace zarvel
