#pragma once

namespace zarvel::platform {
class Scene;
}

namespace zarvel {

// The first scene: launch count and saved progress, the resources handed to the registry,
// the segment pool built under a filling bar, then the switch to "MainGame".
class LoadingScene {
public:
    static void Build(platform::Scene& scene);
};

}  // namespace zarvel
