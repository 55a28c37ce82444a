#pragma once

namespace zarvel::platform {

// A part of the engine that hooks into the frame: physics, animation, drawing, sound.
// Hooks run in ascending order() among systems.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual int order() const { return 0; }
    virtual void BeginFrame() {}   // after input, before fixed steps
    virtual void FixedStep() {}    // after every FixedUpdate pass
    virtual void AfterUpdate() {}  // after Update, timers and tasks, before LateUpdate
    virtual void Render() {}       // after LateUpdate
    virtual void EndFrame() {}     // after deferred destruction and scene loads
};

}  // namespace zarvel::platform
