#pragma once
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/ui/Sprite.h"

namespace zarvel::platform {
class Image;
class RectTransform;
}  // namespace zarvel::platform

namespace zarvel {

class PageConstructHero;

// An entry of the characters page's lists: pressing it tells the page which item to
// show and highlights the entry; its small model stands over it, on the "Default" layer
// while highlighted and on "MCG-Night" otherwise.
class ChangeImageClick : public platform::Behaviour {
public:
    std::string codeObject;
    platform::Sprite spriteFrontButton, spriteOriginButton;
    platform::Color colorFontButton{1, 0.72f, 0.01f, 1}, colorOriginButton{1, 1, 1, 0.1f};
    platform::Image* myImage = nullptr;
    // The entry's small model, kept in the world over the entry's place on screen.
    platform::GameObject* thumbnail = nullptr;
    float thumbnailDepth = 7.0f;
    // The list's visible area: the model hides while its entry is scrolled out of it.
    platform::RectTransform* clipRect = nullptr;  // distance in front of the camera
    bool turnWhenFront = false;                   // hoverboards turn while highlighted
    float speedTurn = 90.0f;                      // degrees a second
    PageConstructHero* page = nullptr;

    void ButtonClick(const std::string& nameFunction);
    void OpenImageFront();
    void CloseImageFront();
    bool front() const { return front_; }
    // Degrees turned so far while highlighted.
    float turned() const { return turned_; }

    void LateUpdate() override;
    // The model shows only while its entry does (the other tab's list stays hidden).
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    bool front_ = false;
    float turned_ = 0;
};

}  // namespace zarvel
