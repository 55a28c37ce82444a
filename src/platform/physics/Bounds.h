/*
 * Keeps a box as centre and half size, derives its corners on demand, tests it against points and
 * other boxes, and grows it to take in points.
 */
#pragma once
#include <algorithm>

#include "platform/core/Math.h"

namespace zarvel::platform {

// An axis-aligned box in world space.
struct Bounds {
    Vec3 center{0};
    Vec3 extents{0};  // half the size

    static Bounds FromMinMax(const Vec3& min, const Vec3& max) {
        return {(min + max) * 0.5f, (max - min) * 0.5f};
    }
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    Vec3 size() const { return extents * 2.f; }
    // Points on the faces count as inside.
    bool Contains(const Vec3& p) const {
        Vec3 lo = min(), hi = max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z &&
               p.z <= hi.z;
    }
    // Touching boxes intersect: on one axis, centres 3 apart with extents 1 and 2 pass as 3 <= 3.
    bool Intersects(const Bounds& o) const {
        Vec3 d = glm::abs(center - o.center), e = extents + o.extents;
        return d.x <= e.x && d.y <= e.y && d.z <= e.z;
    }
    // A default box already holds the origin, so taking in (2, 0, 0) gives centre 1 and extent 1
    // on x.
    void Encapsulate(const Vec3& p) { *this = FromMinMax(glm::min(min(), p), glm::max(max(), p)); }
};

}  // namespace zarvel::platform
