/*
 * Builds the triangles of an image. Populate settles the rectangle and colour first, then picks
 * one of four shapes: nine slices, a whole quad, a quad cut to the fill amount, or a fan round the
 * centre. The early returns make the order of the tests matter, as each later branch relies on the
 * earlier ones having taken their cases. PopulateSliced serves both sliced images and bordered
 * sprites that fill in a line.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"

namespace zarvel::platform {

void Image::SetNativeSize() {
    auto* rt = gameObject()->GetComponent<RectTransform>();
    if (!rt || !sprite) return;
    float ppu = sprite.pixelsPerUnit > 0 ? sprite.pixelsPerUnit : 1;
    Vec2 want = sprite.size() / ppu;
    // Keep the anchors; the size beyond their span makes up the rest.
    UiRect now = rt->rect();
    // With a rectangle 100 wide and a sprite of 60 units, sizeDelta.x drops by 40, whatever part
    // of the 100 the anchors span.
    rt->sizeDelta += want - now.size;
}

void Image::Populate(UiMesh& mesh, const Canvas::Node& node) {
    UiRect r = node.frame.rect;
    if (preserveAspect && type == Type::Simple && sprite) {
        Vec2 px = sprite.size();
        if (px.x > 0 && px.y > 0 && r.size.x > 0 && r.size.y > 0) {
            // The smaller ratio fits both sides: a 50 by 50 sprite in 200 by 100 gives k = 2 and a
            // centred 100 by 100.
            float k = std::min(r.size.x / px.x, r.size.y / px.y);
            Vec2 size = px * k;
            r = {r.center() - size * 0.5f, size};
        }
    }
    Vec4 col = VertexColor(color, node.alpha);
    Vec2 uvTL = sprite.uvMin(), uvBR = sprite.uvMax();
    const auto& tex = sprite.texture;
    const bool bordered = tex && sprite.border != Vec4(0);
    const bool linearFill = type == Type::Filled && fillMethod != FillMethod::Radial360;
    // A full linear fill is drawn as slices too, so a bordered bar does not change its look on
    // reaching 1.
    if (bordered && (type == Type::Sliced || (linearFill && fillAmount_ >= 1))) {
        PopulateSliced(mesh, r, col);
        return;
    }
    // Also takes sliced images without a border and full radial fills, which are just the whole
    // rectangle.
    if (type != Type::Filled || fillAmount_ >= 1) {
        mesh.AddQuad(tex, r.min, r.max(), uvTL, uvBR, col);
        return;
    }
    if (fillAmount_ <= 0) return;
    // uv of a point of the rectangle: linear across it, v from the top.
    auto uvAt = [&](Vec2 p) {
        // The lower bound keeps a rectangle of zero width or height from dividing by zero.
        Vec2 t = (p - r.min) / glm::max(r.size, Vec2(1e-6f));
        return Vec2(uvTL.x + (uvBR.x - uvTL.x) * t.x, uvBR.y + (uvTL.y - uvBR.y) * t.y);
    };
    if (fillMethod != FillMethod::Radial360) {
        Vec2 lo = r.min, hi = r.max();
        // An origin that does not fit the method falls back to the left, or to the bottom for
        // vertical fills. At 0.25, a width of 200 from the left leaves 50.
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
        if (bordered) {
            // A bordered sprite grows with its ends kept round: the bar of a loading screen.
            PopulateSliced(mesh, {lo, hi - lo}, col);
            return;
        }
        // Taking uv at the cut corners crops the picture instead of squeezing it. lo is bottom
        // left and hi top right, so their v values swap to form the top-left and bottom-right
        // pairs.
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
    // Angles grow anticlockwise with y up, so clockwise is negative.
    float dir = fillClockwise ? -1.f : 1.f;
    Vec2 c = r.center(), half = r.size * 0.5f;
    auto edge = [&](float a) {
        Vec2 d(std::cos(a), std::sin(a));
        // Distance along the ray to the nearer side. With half 50 by 25 at 45 degrees, the sides
        // are about 70.7 and 35.4 away, so the ray ends on the top edge at (25, 25). The 1e9 rules
        // out sides the ray runs along.
        float k = std::min(std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e9f,
                           std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e9f);
        return c + d * k;
    };
    UiMesh::Part& p = mesh.PartFor(tex);
    // The part may already hold vertices of other widgets, so the indices count from here.
    auto centre = uint32_t(p.vertices.size());
    p.vertices.push_back({c, uvAt(c), col});
    // A quarter turn takes 16 steps and so 17 edge points; tiny fills still get two steps.
    const int steps = std::max(2, int(std::ceil(64 * fillAmount_)));
    for (int i = 0; i <= steps; ++i) {
        float a = start + dir * kTau * fillAmount_ * float(i) / float(steps);
        Vec2 e = edge(a);
        p.vertices.push_back({e, uvAt(e), col});
        // Edge point i sits at centre + i + 1, so each triangle joins the centre, the previous
        // point and this one.
        if (i > 0)
            p.indices.insert(p.indices.end(),
                             {centre, centre + uint32_t(i), centre + uint32_t(i) + 1});
    }
}

void Image::PopulateSliced(UiMesh& mesh, const UiRect& r, Vec4 col) {
    Vec2 px = sprite.size();
    Vec2 uvTL = sprite.uvMin(), uvBR = sprite.uvMax();
    Vec4 b = sprite.border;  // left, bottom, right, top
    float ppu = sprite.pixelsPerUnit > 0 ? sprite.pixelsPerUnit : 1;
    // Edge sizes in canvas units, shrunk together when the rectangle is too small for them.
    Vec2 lo(b.x / ppu, b.y / ppu), hi(b.z / ppu, b.w / ppu);
    for (int i = 0; i < 2; ++i) {
        float need = lo[i] + hi[i];
        if (need > r.size[i] && need > 0) {
            // Borders of 30 and 30 in a width of 40 become 20 and 20, which leaves no middle. Each
            // axis shrinks on its own.
            lo[i] *= r.size[i] / need;
            hi[i] *= r.size[i] / need;
        }
    }
    const float xs[4] = {r.min.x, r.min.x + lo.x, r.max().x - hi.x, r.max().x};
    const float ys[4] = {r.min.y, r.min.y + lo.y, r.max().y - hi.y, r.max().y};
    Vec2 uvSpan = uvBR - uvTL;
    // The cuts in the picture follow the unshrunk border, so a shrunk corner still shows its whole
    // piece: a border of 16 on a 64 pixel sprite is a quarter of the uv span.
    const float us[4] = {uvTL.x, uvTL.x + uvSpan.x * b.x / px.x, uvBR.x - uvSpan.x * b.z / px.x,
                         uvBR.x};
    // v runs down the picture: the bottom row of slices sits at the end of the sprite.
    const float vs[4] = {uvBR.y, uvBR.y - uvSpan.y * b.y / px.y, uvTL.y + uvSpan.y * b.w / px.y,
                         uvTL.y};
    for (int yi = 0; yi < 3; ++yi)
        for (int xi = 0; xi < 3; ++xi) {
            // Skips slices without area, such as the edges of a sprite with no border on that
            // side.
            if (xs[xi + 1] <= xs[xi] || ys[yi + 1] <= ys[yi]) continue;
            mesh.AddQuad(sprite.texture, Vec2(xs[xi], ys[yi]), Vec2(xs[xi + 1], ys[yi + 1]),
                         Vec2(us[xi], vs[yi + 1]), Vec2(us[xi + 1], vs[yi]), col);
        }
}

}  // namespace zarvel::platform
