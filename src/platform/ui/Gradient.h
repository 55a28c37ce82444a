#pragma once
#include "platform/core/Component.h"
#include "platform/ui/UiMesh.h"

namespace zarvel::platform {

// A vertical two-colour blend over the image or text on the same object: colorStart at
// the top, colorEnd at the bottom, multiplied into the widget's own colour.
class Gradient : public Component {
public:
    Color colorStart{1, 1, 1, 1};
    Color colorEnd{1, 1, 1, 1};

    void SetEndColor(const Color& c) { colorEnd = c; }
    void Modify(UiMesh& mesh) const;
};

}  // namespace zarvel::platform
