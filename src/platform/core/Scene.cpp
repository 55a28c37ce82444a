/*
 * Keeps a scene's root transforms in the order added, without owning them; removing an absent one
 * does nothing.
 */
#include "platform/core/Scene.h"

#include <algorithm>

namespace zarvel::platform {

void Scene::AddRoot(Transform* t) {
    roots_.push_back(t);
}

void Scene::RemoveRoot(Transform* t) {
    auto it = std::find(roots_.begin(), roots_.end(), t);
    if (it != roots_.end()) roots_.erase(it);
}

}  // namespace zarvel::platform
