#pragma once
#include "platform/ui/Graphic.h"
#include "platform/ui/Sprite.h"

namespace zarvel::platform {

// A sprite (or a plain colour without one) stretched over the rectangle, whole, sliced
// (corners kept at their size, edges and middle stretched: panels and buttons of any size
// from one picture) or filled in part: horizontally, vertically or round the centre (a
// countdown ring). A sprite with a border fills horizontally or vertically as a growing
// sliced shape.
class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    // Horizontal: Left or Right; vertical: Bottom or Top; radial: where the sweep begins.
    enum class Origin { Bottom, Right, Top, Left };

    Sprite sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    Origin fillOrigin = Origin::Left;
    bool fillClockwise = true;
    // Simple images keep the sprite's proportions, centred in the rectangle (avatars).
    bool preserveAspect = false;

    // Sizes the rectangle to the sprite's pixels (over its pixels per unit).
    void SetNativeSize();

    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float f) { fillAmount_ = f < 0 ? 0 : (f > 1 ? 1 : f); }

    void Populate(UiMesh& mesh, const Canvas::Node& node) override;

private:
    void PopulateSliced(UiMesh& mesh, const UiRect& r, Vec4 col);
    float fillAmount_ = 1;
};

}  // namespace zarvel::platform
