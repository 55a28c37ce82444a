#pragma once
#include "platform/core/Component.h"
#include "platform/ui/UiMesh.h"

namespace zarvel::platform {

// A two-colour blend over the image or text on the same object, multiplied into the
// widget's own colour: vertical (colorStart at the top, colorEnd at the bottom) or
// horizontal (colorStart at the right). offset moves the blend: t = (position - lowest) /
// (highest - lowest) - offset, clamped to 0..1, from colorEnd (0) to colorStart (1).
class Gradient : public Component {
public:
    enum class GradientType { Vertical = 0, Horizontal = 1 };
    GradientType type = GradientType::Vertical;
    float offset = 0;
    Color colorStart{1, 1, 1, 1};
    Color colorEnd{1, 1, 1, 1};

    void SetEndColor(const Color& c) { colorEnd = c; }
    void Modify(UiMesh& mesh) const;
};

}  // namespace zarvel::platform
