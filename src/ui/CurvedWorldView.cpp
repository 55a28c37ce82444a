/*
 * Copies the run's bend state, scaled, into the renderer's global settings in LateUpdate, and
 * clears those settings when disabled.
 */
#include "ui/CurvedWorldView.h"

#include "platform/render/RenderSettings.h"
#include "run/WorldBendState.h"

namespace zarvel {

using namespace platform;

void CurvedWorldView::OnEnable() {
    RenderSettings::bending.enabled = true;
    // Fills in the amounts at once, without waiting for the next LateUpdate.
    LateUpdate();
}

void CurvedWorldView::OnDisable() {
    RenderSettings::bending = BendSettings{};
}

void CurvedWorldView::LateUpdate() {
    if (!bend) return;
    auto& b = RenderSettings::bending;
    b.enabled = true;
    b.bendX = bend->xBend * scaleX;
    b.bendY = bend->yBend * scaleY;
    b.biasX = bend->xBias;
    b.biasY = bend->yBias;
}

}  // namespace zarvel
