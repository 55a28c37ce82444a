#pragma once
#include <memory>

#include "platform/core/Math.h"
#include "platform/data/CpuImage.h"

namespace zarvel::platform {

class RenderTexture;
using RenderTexturePtr = std::shared_ptr<RenderTexture>;

// An off-screen picture a camera draws into (the race streams a small view of the run).
class RenderTexture {
public:
    static constexpr int kMaxSize = 4096;
    // Sizes are clamped to 1..kMaxSize.
    RenderTexture(int width, int height);
    static RenderTexturePtr Create(int width, int height) {
        return std::make_shared<RenderTexture>(width, height);
    }
    int width() const { return width_; }
    int height() const { return height_; }

    // The last frame drawn into it, rows from the top. Without a GPU (headless runs) it is
    // a plain picture of the drawing camera's background colour, or mid grey before any
    // camera drew into it.
    CpuImage ReadPixels() const;

    // Set by the null renderer: the colour its defined picture shows.
    void SetPlaceholderColor(Color c) { placeholder_ = c; }
    Color placeholderColor() const { return placeholder_; }

private:
    int width_, height_;
    Color placeholder_{0.5f, 0.5f, 0.5f, 1};
};

}  // namespace zarvel::platform
