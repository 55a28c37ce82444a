/*
 * Holds a shared triangle mesh and hands it to the physics world as a shape description on
 * request.
 */
#include "platform/physics/MeshCollider.h"

namespace zarvel::platform {

void MeshCollider::SetMesh(std::shared_ptr<const MeshData> mesh) {
    mesh_ = std::move(mesh);
    MarkShapeChanged();
}

ColliderShape MeshCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Mesh;
    s.mesh = mesh_;
    return s;
}

}  // namespace zarvel::platform
