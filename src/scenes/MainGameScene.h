#pragma once

namespace zarvel::platform {
class Scene;
}

namespace zarvel {

// "MainGame": the camera rig with the page and the streaming, the light and the sky, the
// menu layer with "Tap to play", the run display and the gesture area.
class MainGameScene {
public:
    static void Build(platform::Scene& scene);
};

}  // namespace zarvel
