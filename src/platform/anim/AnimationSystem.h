#pragma once
#include <cstddef>
#include <vector>

#include "platform/core/EngineSystem.h"

namespace zarvel::platform {

class Animation;

// Plays every enabled Animation after Update, timers and tasks (AfterUpdate), in game
// time: a time scale of 0 freezes the poses.
class AnimationSystem : public EngineSystem {
public:
    static AnimationSystem& Ensure();
    int order() const override { return 10; }
    void AfterUpdate() override;
    size_t animationCount() const { return list_.size(); }

private:
    friend class Animation;
    void Add(Animation* a);
    void Remove(Animation* a);
    std::vector<Animation*> list_;
    bool iterating_ = false;
    bool removed_ = false;
};

}  // namespace zarvel::platform
