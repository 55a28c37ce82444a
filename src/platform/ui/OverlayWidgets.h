#pragma once
#include <string>

#include "platform/core/Math.h"

namespace zarvel::platform {

class Button;
class GameObject;
class Text;

// The few widgets the engine's own full-screen pages (house adverts, the sharing window)
// are made of: placed boxes, centred plain labels, rounded buttons.
class OverlayWidgets {
public:
    // A box on the interface layer at pos from the anchor of its parent.
    static GameObject* Box(const std::string& name, GameObject* parent, Vec2 anchor, Vec2 pos,
                           Vec2 size);
    // A centred label shown exactly as given (no colour mark-up).
    static Text* Label(GameObject* go, const std::string& text, float size, Color color);
    // A rounded, tinted button; with a caption when one is given.
    static Button* RoundedButton(GameObject* go, Color color, const std::string& caption = {},
                                 float captionSize = 26);
};

}  // namespace zarvel::platform
