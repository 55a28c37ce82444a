#pragma once
#include "platform/core/Behaviour.h"

namespace zarvel::platform {
class Text;
}

namespace zarvel {

// The big resume number: its beat animation (on real time, the game stands still) counts
// it down; at zero the game runs again and the countdown closes.
class UpdateCountTime : public platform::Behaviour {
public:
    platform::GameObject* parentMe = nullptr;
    int timeBegin = 3;
    platform::Text* text = nullptr;

    UpdateCountTime();
    void Start() override;
    void UpdateValueCount();

private:
    void Show();
};

}  // namespace zarvel
