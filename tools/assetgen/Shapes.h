#pragma once
#include <map>
#include <string>

#include "platform/data/MeshData.h"

namespace zarvel::assetgen {

using platform::Mat4;
using platform::MeshData;
using platform::Quat;
using platform::Vec3;

// Low-poly solids, flat shaded: every face has its own vertices and normal. Faces are
// oriented away from an inside point, so each shape is correct whatever its winding.
class Shapes {
public:
    explicit Shapes(MeshData& mesh, const Mat4& placement) : mesh_(mesh), m_(placement) {}

    void Box(Vec3 size);
    // Along y; radiusTop differs from radius for cones and tapered posts.
    void Cylinder(float radius, float radiusTop, float height, int segments);
    // Ellipsoid with radii r; upperOnly keeps the top half (a cap of hair, a dome).
    void Sphere(Vec3 r, int segments, int rings, bool upperOnly);
    // A ramp: floor from z = -len/2 to +len/2, rising to height at +z.
    void Wedge(Vec3 size);
    // A star prism lying in the xy plane, thickness along z.
    void Star(int points, float outer, float inner, float thickness);
    // Part of a torus in the xy plane (the U of a magnet, a ring).
    void Torus(float radius, float tube, float arcDegrees, int segments, int sides);

private:
    void Face(const Vec3* v, int n, Vec3 inside);
    MeshData& mesh_;
    Mat4 m_;
};

}  // namespace zarvel::assetgen
