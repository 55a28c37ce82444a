#pragma once
#include "platform/core/Behaviour.h"

namespace zarvel::platform {
class Prefab;
}

namespace zarvel {

// Builds a copy of its template as its own child when it starts.
class AddChangeMesh : public platform::Behaviour {
public:
    const platform::Prefab* objectCheck = nullptr;

    void Start() override;
};

}  // namespace zarvel
