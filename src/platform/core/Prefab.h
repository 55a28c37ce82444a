#pragma once
#include <functional>
#include <string>

#include "platform/core/Math.h"

namespace zarvel::platform {

class GameObject;
class Transform;

// A named factory for an object tree. The builder creates the root under the given
// parent and wires its own references; components wake after the builder returns.
class Prefab {
public:
    using Builder = std::function<GameObject*(Transform* parent)>;
    Prefab() = default;
    Prefab(std::string name, Builder builder)
        : name_(std::move(name)), builder_(std::move(builder)) {}

    const std::string& name() const { return name_; }
    explicit operator bool() const { return bool(builder_); }
    // Builds a tree named exactly as the prefab (no "(Clone)").
    GameObject* Build(Transform* parent) const;

private:
    std::string name_;
    Builder builder_;
};

// A copy named "<prefab name>(Clone)", placed at a world position and rotation.
GameObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr, Vec3 position = Vec3(0),
                        Quat rotation = Quat(1, 0, 0, 0));

}  // namespace zarvel::platform
