#pragma once
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/core/Behaviour.h"

namespace zarvel::platform {

// Plays the states of a controller on its object: triggers start transitions, clips move
// interface properties, clip events call methods by name on the object. Turning the
// object on starts again from the controller's default state; triggers set before that
// are kept until a transition uses them or they are reset.
// A controller is bound to the object the first time it plays there: one whose clips call
// a method that no behaviour of the object answers is refused then, with an error naming
// it, and nothing of it plays (rather than an event lost every time it comes round).
class Animator : public Behaviour {
public:
    enum class UpdateMode { Normal, UnscaledTime };

    std::shared_ptr<const AnimatorController> controller;
    UpdateMode updateMode = UpdateMode::Normal;
    float speed = 1;

    // A dialog's animator on unscaled time, so it also plays while the game is paused.
    static Animator* AddDialogAnimator(GameObject* go);

    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;
    void Play(std::string_view state);

    const std::string& currentStateName() const { return state_; }
    bool IsInState(std::string_view name) const { return state_ == name; }
    float stateTime() const { return time_; }
    // 0 at the start of the clip, 1 at its end.
    float normalizedTime() const;

    // Advances by dt seconds (Update calls it with the frame time).
    void Step(float dt);

    // The events of the controller's clips that need a receiver and have none on the
    // object, as "clip 'Close' calls 'DeactiveBox'".
    std::vector<std::string> UnansweredEvents() const;
    // Why the last controller was refused; empty while it plays.
    const std::string& refusal() const { return refusal_; }
    // Binds every animator under root, inactive ones too, as a scene's load does: the
    // refusals, each also logged as an error.
    static std::vector<std::string> BindUnder(GameObject* root);

    void OnEnable() override;
    void Update() override;

private:
    // Binds the controller on first use; false when there is none or it was refused.
    bool Bind();
    const AnimatorController::State* current() const;
    void Enter(const std::string& state);
    // Follows trigger transitions; returns true when the state changed.
    bool TakeTriggers();
    void FireEvents(float from, float to, bool includeFrom);
    void ApplyPose();

    std::string state_;
    float time_ = 0;
    std::set<std::string, std::less<>> triggers_;
    int depth_ = 0;  // guards against transitions that loop within one step
    std::shared_ptr<const AnimatorController> bound_;  // the controller checked last
    std::string refusal_;
};

}  // namespace zarvel::platform
