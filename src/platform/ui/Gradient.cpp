/*
 * Colours a finished mesh in two passes: the first finds its extent over all used parts, the
 * second multiplies the blend into each vertex.
 */
#include "platform/ui/Gradient.h"

#include <algorithm>
#include <limits>

namespace zarvel::platform {

void Gradient::Modify(UiMesh& mesh) const {
    const int axis = type == GradientType::Horizontal ? 0 : 1;
    float lo = std::numeric_limits<float>::max(), hi = std::numeric_limits<float>::lowest();
    for (size_t i = 0; i < mesh.used; ++i)
        for (auto& v : mesh.parts[i].vertices) {
            lo = std::min(lo, v.position[axis]);
            hi = std::max(hi, v.position[axis]);
        }
    float span = hi - lo;
    for (size_t i = 0; i < mesh.used; ++i)
        for (auto& v : mesh.parts[i].vertices) {
            // From 0 to 200, position 150 with offset 0.25 gives 0.75 - 0.25 = 0.5. A mesh without
            // extent counts as 1 before the offset.
            float t = (span > 0 ? (v.position[axis] - lo) / span : 1) - offset;
            t = std::clamp(t, 0.0f, 1.0f);
            Color c = Color::Lerp(colorEnd, colorStart, t);
            v.color *= c.ToVec4();
        }
}

}  // namespace zarvel::platform
