/*
 * Enabling lists the renderer for drawing; disabling or destruction unlists it, and repeats do
 * nothing.
 */
#include "platform/render/MeshRenderer.h"

namespace zarvel::platform {

MeshRenderer::~MeshRenderer() {
    list_.Remove(&renderSlot_);
}
void MeshRenderer::OnEnable() {
    list_.Add(this, &renderSlot_);
}
void MeshRenderer::OnDisable() {
    list_.Remove(&renderSlot_);
}

}  // namespace zarvel::platform
