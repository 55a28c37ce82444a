#pragma once
#include <memory>

#include "platform/data/MeshData.h"
#include "platform/physics/Collider.h"

namespace zarvel::platform {

// A static triangle mesh that follows its transform. It never joins a rigidbody: on an
// object with a body it stays a separate static collider. Meshes with indices out of
// range or without whole triangles are refused with an error and collide with nothing.
class MeshCollider : public Collider {
public:
    const std::shared_ptr<const MeshData>& mesh() const { return mesh_; }
    void SetMesh(std::shared_ptr<const MeshData> mesh);
    ColliderShape shape() const override;

private:
    std::shared_ptr<const MeshData> mesh_;
};

}  // namespace zarvel::platform
