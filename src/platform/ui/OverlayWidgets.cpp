/*
 * Builds interface pieces by creating a game object and adding components to it. Box makes the
 * object with its rectangle; Label and RoundedButton add to an object the caller already has, so
 * Box is the natural first call.
 */
#include "platform/ui/OverlayWidgets.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiShapes.h"

namespace zarvel::platform {

GameObject* OverlayWidgets::Box(const std::string& name, GameObject* parent, Vec2 anchor, Vec2 pos,
                                Vec2 size) {
    auto* go = GameObject::Create(name, &parent->transform());
    go->SetLayer(5);  // "UI"
    go->AddComponent<RectTransform>()->Place(anchor, pos, size);
    return go;
}

Text* OverlayWidgets::Label(GameObject* go, const std::string& text, float size, Color color) {
    auto* t = go->AddComponent<Text>();
    t->SetPlainText(text);
    t->fontSize = size;
    t->color = color;
    t->alignH = TextAlignH::Center;
    t->alignV = TextAlignV::Middle;
    return t;
}

Button* OverlayWidgets::RoundedButton(GameObject* go, Color color, const std::string& caption,
                                      float captionSize) {
    auto* img = go->AddComponent<Image>();
    img->sprite = UiShapes::RoundedRect(18);
    img->type = Image::Type::Sliced;
    img->color = color;
    if (!caption.empty()) {
        // The caption sits on a child centred in the button. It copies sizeDelta once, which
        // equals the button's size only with point anchors, as Box sets them, and doesn't follow
        // later resizing.
        auto* rt = go->GetComponent<RectTransform>();
        Label(Box("Text", go, Vec2(0.5f), Vec2(0), rt ? rt->sizeDelta : Vec2(100)), caption,
              captionSize, Color(1, 1, 1, 1));
    }
    return go->AddComponent<Button>();
}

}  // namespace zarvel::platform
