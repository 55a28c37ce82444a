#pragma once
#include <cstdint>
#include <memory>

#include "platform/core/Math.h"
#include "platform/data/MeshData.h"

namespace zarvel::platform {

class Mesh;
using MeshPtr = std::shared_ptr<Mesh>;

// Geometry shared by many renderers. The renderer uploads it on first use and again
// whenever version() moves (after SetData).
class Mesh {
public:
    Mesh() = default;
    explicit Mesh(MeshData data) { SetData(std::move(data)); }

    // Fills in flat normals when the data has none and computes the bounds.
    void SetData(MeshData data);
    const MeshData& data() const { return data_; }
    uint64_t version() const { return version_; }
    Vec3 boundsMin() const { return min_; }
    Vec3 boundsMax() const { return max_; }
    Vec3 boundsCenter() const { return (min_ + max_) * 0.5f; }
    float boundsRadius() const { return glm::length(max_ - min_) * 0.5f; }

    // Unit primitives centred on the origin (the plane and quad lie at y = 0 and z = 0).
    static MeshPtr Cube();                       // 1 x 1 x 1, a face normal per side
    static MeshPtr Plane(int subdivisions = 1);  // 1 x 1 in xz, facing +y
    static MeshPtr Quad();                       // 1 x 1 in xy, facing -z (toward a camera at -z)
    static MeshPtr Sphere(int segments = 16, int rings = 10);  // diameter 1
    static MeshPtr Cylinder(int segments = 16);                // diameter 1, height 1 along y

private:
    MeshData data_;
    uint64_t version_ = 0;
    Vec3 min_{0}, max_{0};
};

}  // namespace zarvel::platform
