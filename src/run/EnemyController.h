#pragma once
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "run/StatusHero.h"

namespace zarvel::platform {
class Animation;
}

namespace zarvel {

class HeroController;

// The chaser: repeats the runner's sideways and vertical path a few physics steps late,
// closes in after a stumble and drops back out of sight when the runner keeps clean.
class EnemyController : public platform::Behaviour {
public:
    platform::Animation* aniEnemy = nullptr;
    std::string aniRun, aniJump, aniFall, aniStan, aniAttack, aniIdleStart;
    float numEditSpeed = 0.75f;
    StatusHero mesRunAniNow = StatusHero::run, mesRunAniOld = StatusHero::run;
    platform::Vec3 detalPoint{0};
    int timeDelayFollow = 10;
    bool playAudio = true;
    std::vector<platform::Vec3> stepHero;
    std::vector<StatusHero> aniHero;
    int speedMoveNearFar = 15;
    float pointZNear = -6, pointZFar = -20;
    float pointX = 0;
    int oldDistanceEnemy = 1;
    bool mesMoveNearFar = false;
    bool overGame = false;
    HeroController* myHero = nullptr;
    platform::Vec3 pointNewEnemy{0};
    float speedMove = 0;
    float pointFinalMove = 1.0f;
    int sightCheckMove = 1;

    void Start() override;
    void FixedUpdate() override;
    void Update() override;

    void ReStart(bool firstStart);
    void SetNearFarPoint(bool newPointX);
    void ShowMesh();
    void HideMesh();
    float CallAniMenu(const std::string& aniClip, float speedAni);
    // The kind of clip started last.
    StatusHero clipKind() const { return clipKind_; }
    // The chaser's part of the headless state dump.
    nlohmann::json DumpState() const;

private:
    bool Frozen() const;
    HeroController* Hero();
    void PlayAnimation(StatusHero kind);
    void CallAniNew(const std::string& clip, StatusHero kind, bool loop, float speedMore,
                    float speedAdd, float maxSpeed);
    void MoveNearFarFollow();
    void RunMoveNearFarFollow();
    void ReturnRunBasic();
    StatusHero clipKind_ = StatusHero::idle;
};

}  // namespace zarvel
