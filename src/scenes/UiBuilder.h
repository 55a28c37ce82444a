#pragma once
#include <string>

#include "platform/core/Math.h"

namespace zarvel::platform {
class GameObject;
class Image;
class Text;
}  // namespace zarvel::platform

namespace zarvel {

// Small helpers that keep the scene builders readable: interface objects with their
// rectangles in reference units of the 480 by 800 canvas.
class UiBuilder {
public:
    static platform::GameObject* Canvas(const std::string& name, int sortingOrder = 0);
    // Fills the parent.
    static platform::GameObject* Full(const std::string& name, platform::GameObject* parent);
    // A fixed-size rectangle centred at an offset from the parent's centre.
    static platform::GameObject* Rect(const std::string& name, platform::GameObject* parent,
                                      platform::Vec2 offset, platform::Vec2 size);
    static platform::Image* RoundedImage(platform::GameObject* go, int radius,
                                         platform::Color color);
    static platform::Text* Label(platform::GameObject* go, const std::string& text, float size,
                                 platform::Color color);
    // An empty caption in a new rectangle that shrinks its text to fit (down to minSize) and
    // lets presses through to what lies under it.
    static platform::Text* FitLabel(platform::GameObject* parent, const std::string& name,
                                    platform::Vec2 offset, platform::Vec2 size, float fontSize,
                                    platform::Color color, float minSize = 0);
    // Narrows the title ("TextTitle") of every dialog panel under root that has a close
    // button ("ButtonClose") beside it, keeping it centred, so that no title runs into its
    // close button in any language (the titles shrink their text to fit).
    static void ClearTitlesOfCloseButtons(platform::GameObject* root);
    // The transition curtain between scenes: two shutters, "Top" and "Bottom", that meet in
    // the middle when it closes and draw back to the edges when it opens.
    static platform::GameObject* Curtain(platform::GameObject* canvas, platform::Color color);
};

}  // namespace zarvel
