#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiMesh.h"

namespace zarvel::platform {

// Anything drawn on a canvas: an image or a text. Its colour times the tint (which
// buttons set for their pressed and disabled looks) times the group alpha is the colour
// of its triangles. A raycast target stops the pointer.
class Graphic : public Component {
public:
    Color color;
    bool raycastTarget = true;
    Color tint;

    // Appends the widget's triangles in its own space (the node's frame).
    virtual void Populate(UiMesh& mesh, const Canvas::Node& node) = 0;

protected:
    Vec4 VertexColor(const Color& c, float alpha) const {
        return Vec4(c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a * alpha);
    }
};

}  // namespace zarvel::platform
