/*
 * Clamps the size on creation and reads the picture back through the installed renderer, or as a
 * plain picture of the placeholder colour when there is none.
 */
#include "platform/render/RenderTexture.h"

#include "platform/render/Renderer.h"

namespace zarvel::platform {

RenderTexture::RenderTexture(int width, int height)
    : width_(width < 1 ? 1 : (width > kMaxSize ? kMaxSize : width)),
      height_(height < 1 ? 1 : (height > kMaxSize ? kMaxSize : height)) {}

CpuImage RenderTexture::ReadPixels() const {
    if (auto* r = Renderer::Current()) return r->ReadTexture(*this);
    return Renderer::PlainPicture(width_, height_, placeholder_);
}

}  // namespace zarvel::platform
