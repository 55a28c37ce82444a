#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderList.h"

namespace zarvel::platform {

// Draws a mesh with a material at its object's transform. Renderers with the same mesh and
// material are drawn in one instanced call.
class MeshRenderer : public Component {
public:
    MeshRenderer() = default;
    MeshRenderer(MeshPtr m, MaterialPtr mat) : mesh(std::move(m)), material(std::move(mat)) {}
    ~MeshRenderer() override;

    MeshPtr mesh;
    MaterialPtr material;
    // A soft dark disc under the object: on RenderSettings::shadowGroundY when the object
    // floats above it, else at the bottom of its bounds.
    bool castShadow = false;

    void OnEnable() override;
    void OnDisable() override;
    static const std::vector<MeshRenderer*>& All() { return list_.items(); }

private:
    friend class RenderList<MeshRenderer>;
    static inline RenderList<MeshRenderer> list_;
    size_t renderSlot_ = RenderList<MeshRenderer>::kNone;
};

}  // namespace zarvel::platform
