#pragma once
#include <memory>

#include "platform/core/Math.h"
#include "platform/data/CpuImage.h"
#include "platform/data/MeshData.h"

namespace zarvel::platform {

class Material;
using MaterialPtr = std::shared_ptr<Material>;

// How a surface looks: a colour (times the texture and vertex colours), light it gives off,
// see-through or not, lit by the scene's light or not. Renderers sharing one material are
// drawn together, so share materials where the look is the same.
class Material {
public:
    Color color{1, 1, 1, 1};
    Color emission{0, 0, 0, 1};
    CpuImagePtr texture;       // null: plain colour
    bool transparent = false;  // blended, drawn after the solid objects, back to front
    bool unlit = false;        // colour as is, no light (fog still applies)
    bool doubleSided = false;

    static MaterialPtr Create(Color color) {
        auto m = std::make_shared<Material>();
        m->color = color;
        return m;
    }
    static MaterialPtr FromData(const MaterialData& d) {
        auto m = std::make_shared<Material>();
        m->color = d.baseColor;
        m->emission = d.emission;
        m->texture = d.texture;
        m->transparent = d.transparent;
        m->unlit = d.unlit;
        return m;
    }
};

}  // namespace zarvel::platform
