#pragma once
#include <memory>
#include <string>

#include "platform/render/Renderer.h"

namespace zarvel::platform {

// The forward renderer on OpenGL 3.3 core (shaders kept GLES 3.0-compatible). Needs a
// current GL context (SdlBackend makes one). Draws straight into the window; reading the
// window picture back draws the same frame again into a buffer of its own.
//
// Per camera: renderers are culled by layer and view, grouped by material and mesh and
// drawn instanced (one call per group), then blob shadows, the sky behind everything,
// transparent groups back to front, and particles. The interface overlay comes last.
class GlRenderer : public Renderer {
public:
    GlRenderer();
    GlRenderer(GlRenderer&&) noexcept;
    ~GlRenderer() override;

    // Compiles the shaders and makes the buffers. Empty on success.
    std::string Init();

    bool gpu() const override { return true; }
    void Render() override;
    CpuImage ReadPixels() override;
    CpuImage ReadTexture(const RenderTexture& texture) override;
    void Finish() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zarvel::platform
