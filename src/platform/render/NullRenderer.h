#pragma once
#include "platform/render/Renderer.h"

namespace zarvel::platform {

// The renderer of headless runs: no GPU. Cameras drawing into a RenderTexture leave their
// background colour (the sky's horizon colour when they clear to the sky) as its picture,
// and the window picture is the main camera's background, so race code and screenshots
// get the same answer every run.
class NullRenderer : public Renderer {
public:
    bool gpu() const override { return false; }
    void Render() override;
    CpuImage ReadPixels() override;
    CpuImage ReadTexture(const RenderTexture& texture) override;

    // What a camera's plain picture shows.
    static Color BackgroundOf(const class Camera& camera);
};

}  // namespace zarvel::platform
