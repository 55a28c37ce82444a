#include "run/CameraController.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Time.h"
#include "platform/physics/Physics.h"
#include "run/HeroController.h"
#include "run/PowerUp.h"
#include "state/Modules.h"

namespace zarvel {

using platform::Vec3;

// From rest at 0 toward 10, with smoothTime 0.25 and dt 0.02, omega is 8, x is 0.16 and exp about
// 0.852, so the first step reaches only about 0.11 while velocity climbs to about 10.9.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    // Also keeps the division by dt below from dividing by zero.
    if (dt <= 0) return current;
    float omega = 2.f / smoothTime;
    float x = omega * dt;
    float exp = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * exp;
    float out = target + (change + temp) * exp;
    // Never past a target we were heading for.
    if ((target - current > 0) == (out > target)) {
        out = target;
        velocity = (out - target) / dt;
    }
    return out;
}

Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime,
                float dt) {
    return {SmoothDamp(current.x, target.x, velocity.x, smoothTime, dt),
            SmoothDamp(current.y, target.y, velocity.y, smoothTime, dt),
            SmoothDamp(current.z, target.z, velocity.z, smoothTime, dt)};
}

float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float dt) {
    // remainder gives the signed shorter turn: from 350 to 10 it is 20, so the result heads for
    // 370 and may leave the 0 to 360 range.
    float delta = std::remainder(target - current, 360.f);
    return SmoothDamp(current, current + delta, velocity, smoothTime, dt);
}

void CameraController::Awake() {
    current_ = this;
    originTimeFollow = timeFollow;
    awakeDone_ = true;
}

void CameraController::OnEnable() {
    if (awakeDone_) Invoke(&CameraController::CheckDoneAnimation, 0.1);
}

void CameraController::OnDisable() {
    CancelInvoke();
}

void CameraController::OnDestroy() {
    // A newer camera may already have taken the slot, so only its own entry is cleared.
    if (current_ == this) current_ = nullptr;
}

void CameraController::CallStart() {
    CancelInvoke();
    deltaPoint = Vec3(0);
    deltaAngle = Vec3(0);
    allowFollow = true;
    mesStartFollow = false;
    ResetPointAngle();
    timeFollow = originTimeFollow;
    Invoke(&CameraController::CheckDoneAnimation, 0.1);
}

void CameraController::ResetPointAngle() {
    transform().SetLocalPosition(originPoint);
    transform().SetLocalEulerAngles(originAngle);
}

void CameraController::CheckDoneAnimation() {
    if (menuRunDone && !menuRunDone()) {
        Invoke(&CameraController::CheckDoneAnimation, 0.1);
        return;
    }
    objectFollow = Modules::mainCharacter;
    deltaPoint = originDeltaPoint = runPoint;
    deltaAngle = runAngle;
    mesStartFollow = true;
}

void CameraController::SetPointAngle(const Vec3& newPoint, const Vec3& newAngle, float timeStay,
                                     float newTimeFollow) {
    timeFollow = newTimeFollow;
    allowFollow = false;
    transform().SetLocalPosition(newPoint);
    transform().SetLocalEulerAngles(newAngle);
    CancelInvoke(&CameraController::AllowFollowAgain);
    Invoke(&CameraController::AllowFollowAgain, timeStay);
}

float CameraController::UnderRoof(const Vec3& followed, const Vec3& aim) const {
    // A roof over the runner or over the camera's place (a tunnel's): the run's view is
    // higher than a tunnel is tall, so there the camera keeps under the roof.
    static const uint32_t terrain = 1u << platform::Layers::NameToLayer("MCG-Terrain");
    float cap = aim.y;
    for (const Vec3& from : {followed + Vec3(0, 0.5f, 0), Vec3(aim.x, followed.y + 0.5f, aim.z)}) {
        if (aim.y <= from.y) continue;
        platform::RaycastHit hit;
        if (platform::Physics::Raycast(from, {0, 1, 0}, hit, aim.y - from.y + roofClearance,
                                       terrain, platform::QueryTriggers::Ignore))
            cap = std::min(cap, hit.point.y - roofClearance);
    }
    return cap;
}

void CameraController::LateUpdate() {
    // A full page in front of the main one (the rankings after a run, say) frames its
    // showcase from the menu's view, wherever the run left the camera.
    if (Modules::containMainGame && !Modules::containMainGame.get()->activeInHierarchy()) {
        if (mesStartFollow) {
            mesStartFollow = false;
            ResetPointAngle();
        }
        return;
    }
    if (!mesStartFollow) return;
    platform::GameObject* follow = objectFollow.get();
    if (!follow || follow->IsDestroyed() || !allowFollow) return;
    Vec3 d = deltaPoint;
    Vec3 target = follow->transform().position();
    // Under a roof the camera rises less than the runner, so the ceiling stays in view.
    const HeroController* hero = follow->GetComponent<HeroController>();
    bool hidden = hero && hero->hideMeshBonus;
    if (!PowerUp::AnyFlight() && Modules::statusGame != StatusGame::flyScene && !hidden && !Modules::allowUseHoverbike) {
        float y = target.y;
        float g = y < heightBasic ? heightUnder : heightBasic;
        if (y < g + heightMaxAllow) d.y = deltaPoint.y - (y - g) / numConver;
    }
    float dt = platform::Time::deltaTime;
    Vec3 place = target + d;
    place.y = std::min(place.y, UnderRoof(target, place));
    transform().SetPosition(
        SmoothDamp(transform().position(), place, velocityPoint, timeFollow, dt));
    Vec3 now = transform().localEulerAngles();
    Vec3 aim = follow->transform().localEulerAngles() + deltaAngle;
    transform().SetLocalEulerAngles(
        {SmoothDampAngle(now.x, aim.x, velocityRotate.x, timeFollow, dt),
         SmoothDampAngle(now.y, aim.y, velocityRotate.y, timeFollow, dt),
         SmoothDampAngle(now.z, aim.z, velocityRotate.z, timeFollow, dt)});
}

}  // namespace zarvel
