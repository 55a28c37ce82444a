#include "platform/ui/UiDrawSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Presentation.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Gradient.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Shadow.h"

namespace zarvel::platform {

UiDrawSystem::UiDrawSystem() = default;

UiDrawSystem::~UiDrawSystem() {
    list_.Clear();
}

void UiDrawSystem::Render() {
    // Unpresented, the list stays empty: only the renderer and the recorder read it.
    if (!Presentation::on()) {
        list_.Clear();
        return;
    }
    Build();
}

void UiDrawSystem::SetAnimated(GameObject& go, AnimatorProperty property, Vec4 v) {
    switch (property) {
        case AnimatorProperty::Alpha: {
            auto* g = go.GetComponent<CanvasGroup>();
            // The group is added on first use, while the other properties are skipped when their
            // component is missing. Alpha is held to 0..1, so a curve that overshoots to 1.2
            // writes 1.
            if (!g) g = go.AddComponent<CanvasGroup>();
            g->alpha = std::clamp(v.x, 0.f, 1.f);
            break;
        }
        case AnimatorProperty::AnchoredPosition:
            if (auto* rt = go.GetComponent<RectTransform>()) rt->anchoredPosition = Vec2(v.x, v.y);
            break;
        case AnimatorProperty::Color:
            if (auto* g = go.GetComponent<Graphic>()) g->color = {v.x, v.y, v.z, v.w};
            break;
        default:
            break;
    }
}

const DrawList& UiDrawSystem::Build() {
    list_.Clear();
    for (Canvas* canvas : Canvas::Active()) {
        canvas->Walk([](const Canvas::Node& node) {
            auto* g = node.object->GetComponent<Graphic>();
            if (!g || !g->enabled() || !node.rect || node.alpha <= 0) return;
            scratch_.Clear();
            g->Populate(scratch_, node);
            if (scratch_.used == 0) return;
            // The gradient runs before the shadow because EmitCopy takes each vertex's alpha from
            // this mesh.
            if (auto* gr = node.object->GetComponent<Gradient>(); gr && gr->enabled())
                gr->Modify(scratch_);
            if (auto* sh = node.object->GetComponent<Shadow>(); sh && sh->enabled()) {
                Vec2 d = sh->effectDistance;
                // An outline uses all four offsets, a plain shadow the first: for d = (2, -2) they
                // are (2, -2), (-2, -2), (2, 2) and (-2, 2).
                const Vec2 around[4] = {d, Vec2(-d.x, d.y), Vec2(d.x, -d.y), -d};
                for (int i = 0; i < (sh->outline ? 4 : 1); ++i)
                    EmitCopy(scratch_, node, around[i], sh->effectColor);
            }
            // Emitted after its copies, so the widget lies over its own shadow.
            Emit(scratch_, node);
        });
    }
    return list_;
}

void UiDrawSystem::EmitCopy(const UiMesh& mesh, const Canvas::Node& node, Vec2 offset,
                            const Color& c) {
    copy_.Clear();
    for (size_t i = 0; i < mesh.used; ++i) {
        const UiMesh::Part& src = mesh.parts[i];
        UiMesh::Part& dst = copy_.PartFor(src.texture);
        size_t base = dst.vertices.size();
        for (const UiVertex& v : src.vertices)
            dst.vertices.push_back(
                {v.position + offset, v.uv, Vec4(c.r, c.g, c.b, c.a * v.color.a)});
        // PartFor may hand back a part that already holds vertices: with 4 present, index 2
        // becomes 6.
        for (uint32_t idx : src.indices) dst.indices.push_back(uint32_t(base) + idx);
    }
    Emit(copy_, node);
}

void UiDrawSystem::Emit(const UiMesh& mesh, const Canvas::Node& node) {
    // A size of -1 marks an unclipped node; a clipped one never has a negative size.
    glm::ivec4 clip{0, 0, -1, -1};
    if (node.clipped) {
        // Rounded outwards to keep partly covered edge pixels: 10.4 to 20.2 becomes 10 to 21, a
        // width of 11.
        int x0 = int(std::floor(node.clip.min.x)), y0 = int(std::floor(node.clip.min.y));
        int x1 = int(std::ceil(node.clip.max().x)), y1 = int(std::ceil(node.clip.max().y));
        clip = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
        if (clip.z == 0 || clip.w == 0) return;  // nothing of it can show
    }
    const UiMatrix& m = node.frame.toScreen;
    for (size_t i = 0; i < mesh.used; ++i) {
        const UiMesh::Part& part = mesh.parts[i];
        // A triangle whose corners are all fully transparent changes no pixel when blended
        // (invisible touch areas cover the whole screen): a software renderer would still
        // pay for every pixel of it, so it is left out.
        auto visible = [&](size_t t) {
            for (size_t k = t; k < t + 3; ++k)
                if (part.indices[k] >= part.vertices.size() ||
                    part.vertices[part.indices[k]].color.a > 0)
                    return true;
            return false;
        };
        size_t shown = 0;
        for (size_t t = 0; t + 2 < part.indices.size(); t += 3) shown += visible(t) ? 3 : 0;
        if (shown == 0) continue;
        // Merging is tried with the last batch alone; joining an earlier one would draw this part
        // beneath whatever came between.
        UiBatch* batch = list_.batches.empty() ? nullptr : &list_.batches.back();
        if (!batch || batch->texture != part.texture || batch->clip != clip) {
            list_.batches.push_back({part.texture, clip, uint32_t(list_.indices.size()), 0});
            batch = &list_.batches.back();
        }
        auto base = uint32_t(list_.vertices.size());
        // Vertices of left-out triangles are copied too, so the part's indices stay valid once
        // base is added.
        for (const UiVertex& v : part.vertices)
            list_.vertices.push_back({Apply(m, v.position), v.uv, v.color});
        for (size_t t = 0; t + 2 < part.indices.size(); t += 3)
            if (shown == part.indices.size() || visible(t))
                for (size_t k = t; k < t + 3; ++k) list_.indices.push_back(base + part.indices[k]);
        batch->indexCount += uint32_t(shown);
    }
}

}  // namespace zarvel::platform
