#pragma once
#include <string>

#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"
#include "platform/data/CpuImage.h"

namespace zarvel::platform {

class RenderTexture;

// Draws every live camera's view, then the interface overlay (UiOverlay::source), once a
// frame after LateUpdate. Two kinds: the GL renderer for a window, and the null renderer
// of headless runs, which draws nothing but answers read-backs with defined pictures.
class Renderer : public EngineSystem {
public:
    struct Stats {
        int drawCalls = 0;  // GL draw calls of the last frame, interface included
        int instances = 0;  // mesh renderers drawn
        int culled = 0;     // mesh renderers skipped by layer or view
        int particles = 0;
        int cameras = 0;
    };

    ~Renderer() override = default;
    int order() const override { return 1000; }  // after animation and the other systems

    // Adds the renderer to the engine: the GL one when withGpu (a GL context must be
    // current, as after SdlBackend::Init), else the null one. Returns an empty string, or
    // why the GL renderer could not start (then nothing is added).
    static std::string Install(bool withGpu);
    static Renderer* Current();

    virtual bool gpu() const = 0;
    // The last frame drawn to the window (3D view and interface), rows from the top, at
    // the window's pixel size.
    virtual CpuImage ReadPixels() = 0;
    virtual CpuImage ReadTexture(const RenderTexture& texture) = 0;
    const Stats& stats() const { return stats_; }
    // Waits until the GPU has finished the frame (benchmarks time whole frames with it).
    virtual void Finish() {}

    // A width x height picture of one colour.
    static CpuImage PlainPicture(int width, int height, Color color);

protected:
    Stats stats_;
};

// Writes the window's last frame as a PNG (the --screenshot flag). False with a reason when
// there is no renderer or the file cannot be written.
bool SaveScreenshot(const std::string& path, std::string* error);

}  // namespace zarvel::platform
