#pragma once

namespace zarvel::platform {
class GameObject;
}

namespace zarvel {

// The pools of air coins and air power-ups for flights, under the shared pool object.
class AirItemsBuilder {
public:
    static void Build(platform::GameObject* poolOthers);
};

}  // namespace zarvel
