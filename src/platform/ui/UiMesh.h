#pragma once
#include <memory>
#include <vector>

#include "platform/render/DrawList.h"

namespace zarvel::platform {

// Triangles of one widget in its own space, grouped by texture, before they are placed
// on the screen and merged into the frame's draw list.
struct UiMesh {
    struct Part {
        std::shared_ptr<const CpuImage> texture;
        std::vector<UiVertex> vertices;
        std::vector<uint32_t> indices;
    };
    std::vector<Part> parts;
    size_t used = 0;  // parts in use; the rest keep their memory for the next frame

    void Clear() { used = 0; }
    Part& PartFor(const std::shared_ptr<const CpuImage>& texture) {
        if (used > 0 && parts[used - 1].texture == texture) return parts[used - 1];
        if (used == parts.size()) parts.emplace_back();
        Part& p = parts[used++];
        p.texture = texture;
        p.vertices.clear();
        p.indices.clear();
        return p;
    }
    // uvTopLeft belongs to the top left corner (max y), as pictures are stored from the top.
    void AddQuad(const std::shared_ptr<const CpuImage>& texture, Vec2 min, Vec2 max, Vec2 uvTopLeft,
                 Vec2 uvBottomRight, Vec4 color) {
        Part& p = PartFor(texture);
        auto base = uint32_t(p.vertices.size());
        p.vertices.push_back({min, Vec2(uvTopLeft.x, uvBottomRight.y), color});
        p.vertices.push_back({Vec2(max.x, min.y), uvBottomRight, color});
        p.vertices.push_back({max, Vec2(uvBottomRight.x, uvTopLeft.y), color});
        p.vertices.push_back({Vec2(min.x, max.y), uvTopLeft, color});
        p.indices.insert(p.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
};

}  // namespace zarvel::platform
