#include "platform/ui/Image.h"

#include <cmath>

namespace zarvel::platform {

void Image::Populate(UiMesh& mesh, const Canvas::Node& node) {
    const UiRect& r = node.frame.rect;
    Vec4 col = VertexColor(color, node.alpha);
    Vec2 uvTL = sprite.uvMin(), uvBR = sprite.uvMax();
    const auto& tex = sprite.texture;
    if (type == Type::Simple || fillAmount_ >= 1) {
        mesh.AddQuad(tex, r.min, r.max(), uvTL, uvBR, col);
        return;
    }
    if (fillAmount_ <= 0) return;
    // uv of a point of the rectangle: linear across it, v from the top.
    auto uvAt = [&](Vec2 p) {
        Vec2 t = (p - r.min) / glm::max(r.size, Vec2(1e-6f));
        return Vec2(uvTL.x + (uvBR.x - uvTL.x) * t.x, uvBR.y + (uvTL.y - uvBR.y) * t.y);
    };
    if (fillMethod != FillMethod::Radial360) {
        Vec2 lo = r.min, hi = r.max();
        if (fillMethod == FillMethod::Horizontal) {
            if (fillOrigin == Origin::Right)
                lo.x = hi.x - r.size.x * fillAmount_;
            else
                hi.x = lo.x + r.size.x * fillAmount_;
        } else {
            if (fillOrigin == Origin::Top)
                lo.y = hi.y - r.size.y * fillAmount_;
            else
                hi.y = lo.y + r.size.y * fillAmount_;
        }
        Vec2 a = uvAt(lo), b = uvAt(hi);
        mesh.AddQuad(tex, lo, hi, Vec2(a.x, b.y), Vec2(b.x, a.y), col);
        return;
    }
    // Radial: a fan from the centre to the rectangle's edge, sweeping fillAmount of a turn.
    constexpr float kTau = 6.28318530718f;
    float start = fillOrigin == Origin::Bottom  ? -kTau / 4
                  : fillOrigin == Origin::Right ? 0
                  : fillOrigin == Origin::Top   ? kTau / 4
                                                : kTau / 2;
    float dir = fillClockwise ? -1.f : 1.f;
    Vec2 c = r.center(), half = r.size * 0.5f;
    auto edge = [&](float a) {
        Vec2 d(std::cos(a), std::sin(a));
        float k = std::min(std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e9f,
                           std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e9f);
        return c + d * k;
    };
    UiMesh::Part& p = mesh.PartFor(tex);
    auto centre = uint32_t(p.vertices.size());
    p.vertices.push_back({c, uvAt(c), col});
    const int steps = std::max(2, int(std::ceil(64 * fillAmount_)));
    for (int i = 0; i <= steps; ++i) {
        float a = start + dir * kTau * fillAmount_ * float(i) / float(steps);
        Vec2 e = edge(a);
        p.vertices.push_back({e, uvAt(e), col});
        if (i > 0)
            p.indices.insert(p.indices.end(),
                             {centre, centre + uint32_t(i), centre + uint32_t(i) + 1});
    }
}

}  // namespace zarvel::platform
