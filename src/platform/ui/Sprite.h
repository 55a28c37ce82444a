#pragma once
#include <memory>

#include "platform/core/Math.h"
#include "platform/data/CpuImage.h"

namespace zarvel::platform {

// A picture or a part of one: pixels of a CpuImage from its top left corner.
struct Sprite {
    std::shared_ptr<const CpuImage> texture;
    glm::ivec4 rect{0, 0, -1, -1};  // x, y, width, height; width < 0: the whole image
    // Edges kept unstretched by sliced images: left, bottom, right, top, in pixels.
    Vec4 border{0};
    float pixelsPerUnit = 1;  // sprite pixels per canvas unit, for the border's size

    Sprite() = default;
    explicit Sprite(std::shared_ptr<const CpuImage> tex, glm::ivec4 r = {0, 0, -1, -1})
        : texture(std::move(tex)), rect(r) {}
    explicit operator bool() const { return texture != nullptr; }
    // Texture coordinates of the top left and bottom right corners.
    Vec2 uvMin() const {
        if (!texture || rect.z < 0 || texture->width <= 0) return Vec2(0);
        return Vec2(float(rect.x) / float(texture->width), float(rect.y) / float(texture->height));
    }
    Vec2 uvMax() const {
        if (!texture || rect.z < 0 || texture->width <= 0) return Vec2(1);
        return Vec2(float(rect.x + rect.z) / float(texture->width),
                    float(rect.y + rect.w) / float(texture->height));
    }
    // Size in pixels.
    Vec2 size() const {
        if (!texture) return Vec2(0);
        if (rect.z < 0) return Vec2(float(texture->width), float(texture->height));
        return Vec2(float(rect.z), float(rect.w));
    }
    bool operator==(const Sprite&) const = default;
};

}  // namespace zarvel::platform
