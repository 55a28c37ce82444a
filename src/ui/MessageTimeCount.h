#pragma once
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace zarvel::platform {
class Prefab;
class Text;
}  // namespace zarvel::platform

namespace zarvel {

// The resume countdown after a pause: "Resume in" and a number counting down on real
// time while the game stands still.
class MessageTimeCount : public platform::Behaviour {
public:
    const platform::Prefab* effectTimeShow = nullptr;
    platform::Vec3 pointShow{0, -35, 0};
    int numberBegin = 3;
    platform::Text* textStartIn = nullptr;

    void StartCount();
};

}  // namespace zarvel
