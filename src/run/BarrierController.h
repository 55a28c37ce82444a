#pragma once
#include <memory>

#include "platform/core/Behaviour.h"

namespace zarvel::platform {
class AudioClip;
class GameObject;
}  // namespace zarvel::platform

namespace zarvel {

// The root of a barrier or a train. This slice carries its data and the placement entry
// point that the track calls; the placement rules (tutorial, take-off range, alternative
// content), the drive toward the runner and the horn come with the obstacles' own work.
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

    // Called by the track each time its segment puts the obstacle in place.
    void CallStart();
    void ResetBarrier() { startNow = false; }
};

}  // namespace zarvel
