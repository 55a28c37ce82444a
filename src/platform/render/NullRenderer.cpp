#include "platform/render/NullRenderer.h"

#include "platform/core/GameObject.h"
#include "platform/core/Presentation.h"
#include "platform/core/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"

namespace zarvel::platform {

Color NullRenderer::BackgroundOf(const Camera& camera) {
    // Without a sky object, a camera that clears to the sky falls back to its own background
    // colour.
    if (camera.clearFlags == Camera::ClearFlags::Sky && RenderSettings::sky)
        return RenderSettings::sky->horizon;
    return camera.backgroundColor;
}

void NullRenderer::Render() {
    stats_ = {};
    if (!Presentation::on()) return;
    for (auto* cam : Camera::All()) {
        ++stats_.cameras;
        if (cam->targetTexture) cam->targetTexture->SetPlaceholderColor(BackgroundOf(*cam));
        // Count what a GPU renderer would consider, so headless runs report the same load.
        for (auto* mr : MeshRenderer::All()) {
            if (cam->Draws(mr->gameObject()->layer()) && mr->mesh && mr->material)
                ++stats_.instances;
            else
                ++stats_.culled;
        }
    }
    for (auto* ps : ParticleSystem::All()) stats_.particles += ps->particleCount();
}

CpuImage NullRenderer::ReadPixels() {
    // Black stands when there is no main camera.
    Color c{0, 0, 0, 1};
    if (auto* cam = Camera::main()) c = BackgroundOf(*cam);
    c.a = 1;
    return PlainPicture(Screen::width, Screen::height, c);
}

CpuImage NullRenderer::ReadTexture(const RenderTexture& texture) {
    return PlainPicture(texture.width(), texture.height(), texture.placeholderColor());
}

}  // namespace zarvel::platform
