#pragma once
#include <functional>

#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace zarvel {

// The main camera: a menu-to-run move, then a smoothed follow of the runner with a lower
// vertical response under ceilings, fixed shots and temporary targets.
class CameraController : public platform::Behaviour {
public:
    float timeFollow = 0.25f;
    float originTimeFollow = 0.25f;
    platform::Vec3 originDeltaPoint{0};
    // The menu's view (the pages' showcases are framed in it).
    platform::Vec3 originPoint{0, 7.5f, -11.f};
    platform::Vec3 originAngle{18, 0, 0};
    // The offset from the runner once the run has begun: higher and looking further down
    // than the menu's view, so the chaser close behind shows below the runner, not in front
    // of it; the follow's smoothing carries the camera from the one to the other.
    platform::Vec3 runPoint{0, 10.f, -12.f};
    platform::Vec3 runAngle{26, 0, 0};
    platform::Vec3 deltaPoint{0};
    platform::Vec3 deltaAngle{0};
    bool mesStartFollow = false;
    platform::Vec3 velocityPoint{0};
    platform::Vec3 velocityRotate{0};
    platform::Handle<platform::GameObject> objectFollow;
    float heightBasic = -1.0f;
    float heightUnder = -20.7f;
    float numConver = 2.5f;
    float heightMaxAllow = 15.0f;
    bool allowFollow = true;
    float roofClearance = 0.5f;  // how far under a roof overhead the camera keeps

    // Whether the menu-to-run camera move has reached its state "CameraMenuRun". The
    // scene's camera animator binds it; unbound, the move counts as done.
    std::function<bool()> menuRunDone;

    // The camera of the running game, for the runner and the crash flow.
    static CameraController* Current() { return current_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void LateUpdate() override;
    // The highest the camera may aim at without rising into a roof over the followed
    // object or over the aimed-at place.
    float UnderRoof(const platform::Vec3& followed, const platform::Vec3& aim) const;

    void CallStart();
    void ResetTimeFollow() { timeFollow = originTimeFollow; }
    void ResetDeltaPoint() { deltaPoint = originDeltaPoint; }
    void UpdateDeltaPoint(const platform::Vec3& addMore) { deltaPoint += addMore; }
    void SetObjectFollow(platform::GameObject* newObject) { objectFollow = newObject; }
    void ResetPointAngle();
    void SetPointAngle(const platform::Vec3& newPoint, const platform::Vec3& newAngle,
                       float timeStay, float newTimeFollow);
    void CheckDoneAnimation();

private:
    void AllowFollowAgain() { allowFollow = true; }
    bool awakeDone_ = false;
    static inline CameraController* current_ = nullptr;
};

// Smoothing toward a moving target with a critically damped spring (the usual "smooth
// damp"): reaches the target in about smoothTime, never overshoots a still target.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt);
platform::Vec3 SmoothDamp(const platform::Vec3& current, const platform::Vec3& target,
                          platform::Vec3& velocity, float smoothTime, float dt);
// The same for angles in degrees, along the shorter way round.
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float dt);

}  // namespace zarvel
