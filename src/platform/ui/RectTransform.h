#pragma once
#include <optional>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/UiRect.h"

namespace zarvel::platform {

class Canvas;
class GameObject;

// Where a widget sits inside its parent's rectangle, in canvas units: anchors (fractions of
// the parent's rectangle), a pivot (fraction of its own), the pivot's offset from the
// anchors and the size beyond the anchors' span. The object's Transform adds its local
// position (x, y) to the offset, scales around the pivot and rotates around z, so panel
// animations can use either.
class RectTransform : public Component {
public:
    RectTransform() = default;
    // The widgets that pointed here (RectReferrer) drop this rectangle.
    ~RectTransform() override;

    Vec2 anchorMin{0.5f};
    Vec2 anchorMax{0.5f};
    Vec2 pivot{0.5f};
    Vec2 anchoredPosition{0};
    Vec2 sizeDelta{100};

    // Pivot-relative rectangle and the map from it to screen pixels.
    struct Frame {
        UiMatrix toScreen{1};
        UiRect rect;
    };

    // Fills the parent with the given margins (left, bottom, right, top).
    void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);
    // Fixed size at an anchor point of the parent.
    void Place(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivotPoint = Vec2(0.5f));

    Frame ComputeFrame() const;
    Frame ChildFrame(const Frame& parent) const;
    UiRect rect() const { return ComputeFrame().rect; }
    // Bounds on screen, in pixels, y up.
    UiRect ScreenRect() const;
    // The rectangle in the canvas's reference units.
    UiRect CanvasRect() const;
    bool ContainsScreenPoint(Vec2 screen) const;
    Vec2 ScreenToLocal(Vec2 screen) const;

    RectTransform* parentRect() const;
    Canvas* canvas() const;
};

// Screen pixel centre of an object's rectangle: where a scripted click on it lands.
std::optional<Vec2> ScreenCentreOf(GameObject* go);

}  // namespace zarvel::platform
