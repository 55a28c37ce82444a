/*
 * Keeps the shared list of shadows current: enabling adds one, disabling or destroying removes it.
 */
#include "platform/render/BlobShadow.h"

namespace zarvel::platform {

BlobShadow::~BlobShadow() {
    list_.Remove(&renderSlot_);
}
void BlobShadow::OnEnable() {
    list_.Add(this, &renderSlot_);
}
void BlobShadow::OnDisable() {
    list_.Remove(&renderSlot_);
}

}  // namespace zarvel::platform
