#pragma once
#include <vector>

#include "platform/data/MeshData.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace zarvel::platform {

class GameObject;

// GPU-side meshes and materials of loaded models, made once per model and shared by every
// copy of it, so that a hundred coins are one group for the renderer. AddRenderers is the
// node hook of model instantiation: it gives a node's object one MeshRenderer per mesh.
class ModelMeshes {
public:
    static void AddRenderers(GameObject* node, const ModelData& model, const ModelNode& info);
    // Null for an index out of range.
    static MeshPtr MeshOf(const ModelData& model, int meshIndex);
    static MaterialPtr MaterialOf(const ModelData& model, int materialIndex);
    // Forgets every model (after models were unloaded).
    static void Clear();
};

}  // namespace zarvel::platform
