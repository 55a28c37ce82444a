#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/data/CpuImage.h"

namespace zarvel::platform {

// Triangles of the interface for one frame, in screen pixels with y up (origin at the
// bottom left), drawn over the 3D view in order. The interface layer fills it; the
// renderer draws it.
struct UiVertex {
    Vec2 position;
    Vec2 uv;
    Vec4 color;
};

struct UiBatch {
    std::shared_ptr<const CpuImage> texture;  // null: plain colour
    glm::ivec4 clip{0, 0, -1, -1};            // x, y, width, height in pixels; width < 0: none
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

struct DrawList {
    std::vector<UiVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<UiBatch> batches;
    void Clear() {
        vertices.clear();
        indices.clear();
        batches.clear();
    }
};

// What the renderer draws over the 3D view once a frame: the interface layer's draw system
// implements it; the renderer finds it among the engine's systems.
class UiOverlay {
public:
    virtual ~UiOverlay() = default;
    virtual const DrawList* Overlay() const = 0;
};

}  // namespace zarvel::platform
