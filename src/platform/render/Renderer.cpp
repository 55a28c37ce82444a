/*
 * Installs the engine's renderer, looks it up for callers, and makes one-colour pictures and PNG
 * screenshots. Install refuses when a renderer is already present, and SaveScreenshot needs one to
 * be there.
 */
#include "platform/render/Renderer.h"

#include <algorithm>

#include "platform/assets/ImageCodec.h"
#include "platform/core/Engine.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/NullRenderer.h"

namespace zarvel::platform {

std::string Renderer::Install(bool withGpu) {
    auto& engine = Engine::Get();
    if (engine.GetSystem<Renderer>()) return "a renderer is already installed";
    if (!withGpu) {
        engine.AddSystem<NullRenderer>();
        return {};
    }
    auto gl = std::make_unique<GlRenderer>();
    // Init comes before the hand-over to the engine, so on failure the local pointer destroys the
    // renderer and the engine has nothing to undo.
    if (auto err = gl->Init(); !err.empty()) return err;
    engine.AddSystem<GlRenderer>(std::move(*gl));
    return {};
}

Renderer* Renderer::Current() {
    return Engine::Get().GetSystem<Renderer>();
}

CpuImage Renderer::PlainPicture(int width, int height, Color color) {
    CpuImage img(std::max(width, 1), std::max(height, 1));
    // Clamps first, since a value outside 0..1 would not fit the byte, then rounds to nearest: 0.5
    // gives 127.5 + 0.5 = 128.
    auto ch = [](float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    const uint8_t px[4] = {ch(color.r), ch(color.g), ch(color.b), ch(color.a)};
    for (size_t i = 0; i < img.rgba.size(); i += 4) std::copy(px, px + 4, &img.rgba[i]);
    img.version = 1;
    return img;
}

bool SaveScreenshot(const std::string& path, std::string* error) {
    auto* r = Renderer::Current();
    if (!r) {
        if (error) *error = "no renderer to take a screenshot from";
        return false;
    }
    return ImageCodec::SavePng(path, r->ReadPixels(), error);
}

}  // namespace zarvel::platform
