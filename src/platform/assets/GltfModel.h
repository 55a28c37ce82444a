#pragma once
#include <functional>

#include "platform/data/MeshData.h"

namespace zarvel::platform {

class GameObject;
class Transform;

// Called for every node of an instantiated model, right after its object exists (and
// before any Awake), so the renderer can add its mesh renderers.
using ModelNodeHook = std::function<void(GameObject*, const ModelData&, const ModelNode&)>;

struct ModelInstantiateOptions {
    ModelNodeHook onNodeCreated;  // in addition to the global hook
    bool addAnimation = true;     // an Animation with the model's clips on the root
};

// The global hook, set once by the renderer; every ModelInstantiate calls it.
void SetModelNodeHook(ModelNodeHook hook);

// Builds the model's node tree as GameObjects with the nodes' names and local TRS,
// under parent (or as a root). A model with one root node returns that node's object;
// with several, a new object named after the model holds them. Returns null for a
// null or empty model.
GameObject* ModelInstantiate(const ModelDataPtr& model, Transform* parent = nullptr,
                             const ModelInstantiateOptions& options = {});

}  // namespace zarvel::platform
