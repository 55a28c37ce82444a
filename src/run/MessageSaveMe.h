#pragma once
#include <nlohmann/json_fwd.hpp>

#include "platform/core/Behaviour.h"

namespace zarvel::platform {
class GameObject;
class Image;
class Text;
}  // namespace zarvel::platform

namespace zarvel {

// The revive dialog after a crash: a second chance for 2^n keys while a radial countdown
// runs out, counted in physics steps.
class MessageSaveMe : public platform::Behaviour {
public:
    platform::Image* iconCooldown = nullptr;
    platform::Text* textKey = nullptr;
    platform::Text* totalTextKey = nullptr;
    int timeCooldown = 3;
    bool mesShow = false;
    int totalTime = 0, tunTime = 0;
    platform::GameObject* butShareVideo = nullptr;
    platform::Text* textSaveMe = nullptr;
    platform::Text* textButUpVideo = nullptr;

    void FixedUpdate() override;

    void StartShowMessage();
    void ButtonSaveMeClick();
    void PanelOutsideClick();

    // The price of the next revive in keys.
    static long long Price();
    // Whether the dialog shows, its price and the steps left, for the state dump.
    nlohmann::json DumpState() const;

private:
    // The offer is over: the first-game-over bonus once, else the game over.
    void EndOffer();
    void Close();
};

}  // namespace zarvel
