#pragma once
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace zarvel::platform {
class Image;
class Text;
}  // namespace zarvel::platform

namespace zarvel {

// The two looks of a button that can be switched off: plainly grey and not pressable.
class ButtonStatus : public platform::Behaviour {
public:
    platform::Image* myBackground = nullptr;
    platform::Text* myText = nullptr;
    platform::Image* myIcon = nullptr;
    platform::Color enableColorBackground = platform::Color::FromHex(0x38b000);
    platform::Color disableColorBackground = platform::Color::FromHex(0x8d99ae);
    platform::Color enableColorText = platform::Color::FromHex(0xffffff);
    platform::Color disableColorText = platform::Color::FromHex(0xd9dee5);

    void Enable();
    void Disable();

private:
    void Apply(bool enabled);
};

}  // namespace zarvel
