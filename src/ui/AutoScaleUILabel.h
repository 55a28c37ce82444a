#pragma once
#include "platform/core/Behaviour.h"

namespace zarvel::platform {
class RectTransform;
class Text;
}  // namespace zarvel::platform

namespace zarvel {

// A label whose background grows with its text: widthStart plus widthPerUnit per
// character, the text keeping its margin inside.
class AutoScaleUILabel : public platform::Behaviour {
public:
    float widthStart = 100;
    float widthPerUnit = 7;
    platform::RectTransform* background = nullptr;
    platform::Text* text = nullptr;  // null: the text on the same object

    void Start() override;
    void Update() override;

private:
    float margin_ = 0;
};

}  // namespace zarvel
