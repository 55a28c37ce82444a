#pragma once
#include <algorithm>

#include "platform/core/Math.h"

namespace zarvel::platform {

// An axis-aligned rectangle, min corner and size, y up.
struct UiRect {
    Vec2 min{0};
    Vec2 size{0};
    Vec2 max() const { return min + size; }
    Vec2 center() const { return min + size * 0.5f; }
    bool Contains(Vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
    UiRect Intersect(const UiRect& o) const {
        Vec2 lo = glm::max(min, o.min), hi = glm::min(max(), o.max());
        return {lo, glm::max(hi - lo, Vec2(0))};
    }
};

// A 2D affine map (scale, rotation, translation) from a widget's own space to screen pixels.
using UiMatrix = glm::mat3;

inline Vec2 Apply(const UiMatrix& m, Vec2 p) {
    return Vec2(m * Vec3(p, 1));
}

}  // namespace zarvel::platform
