/*
 * Places the copy at this object's own position and rotation, or does nothing without a usable
 * template.
 */
#include "ui/AddChangeMesh.h"

#include "platform/core/GameObject.h"
#include "platform/core/Prefab.h"

namespace zarvel {

using namespace platform;

void AddChangeMesh::Start() {
    if (objectCheck && *objectCheck)
        Instantiate(*objectCheck, &transform(), transform().position(), transform().rotation());
}

}  // namespace zarvel
