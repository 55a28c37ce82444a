#include "platform/ui/Gradient.h"

#include <limits>

namespace zarvel::platform {

void Gradient::Modify(UiMesh& mesh) const {
    float lo = std::numeric_limits<float>::max(), hi = std::numeric_limits<float>::lowest();
    for (size_t i = 0; i < mesh.used; ++i)
        for (auto& v : mesh.parts[i].vertices) {
            lo = std::min(lo, v.position.y);
            hi = std::max(hi, v.position.y);
        }
    float span = hi - lo;
    for (size_t i = 0; i < mesh.used; ++i)
        for (auto& v : mesh.parts[i].vertices) {
            float t = span > 0 ? (v.position.y - lo) / span : 1;
            Color c = Color::Lerp(colorEnd, colorStart, t);
            v.color *= c.ToVec4();
        }
}

}  // namespace zarvel::platform
