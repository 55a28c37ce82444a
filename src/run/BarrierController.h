#pragma once
#include <memory>

#include "platform/core/Behaviour.h"

namespace zarvel::platform {
class AudioClip;
class GameObject;
}  // namespace zarvel::platform

namespace zarvel {

// The root of a barrier or a train: decides at placement whether it shows or its
// alternative does, and drives a train toward the runner with its horn and lights.
class BarrierController : public platform::Behaviour {
public:
    float lengthBarrier = 0;
    int percentShow = 100;
    float speedMove = 0;
    platform::GameObject* objectOther = nullptr;
    float farMoreHide = 0;
    platform::GameObject* listLights = nullptr;
    std::shared_ptr<platform::AudioClip> audioHorn;
    int percentPlay = 100;
    float distancePlay = 70;
    bool statusPlay = false;
    bool startNow = false;
    // Placements since the object was built; lets the track's callers see each call.
    int countCallStart = 0;

    // Horn and lights fired for this placement.
    bool hornPlayed = false;

    // Called by the track each time its segment puts the obstacle in place.
    void CallStart();
    void FixedUpdate() override;
    void ResetBarrier() { startNow = false; }

    // Whether anything placed with its near end at nearZ may show now (not in the
    // tutorial, and beyond the take-off range before the run is under way).
    static bool PlacementShows(float nearZ);
    // Shows alternative content: an obstacle, a pickup, or a group of them.
    static void StartOther(platform::GameObject* other);
};

}  // namespace zarvel
