#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace zarvel::platform {

Animator* Animator::AddDialogAnimator(GameObject* go) {
    auto* a = go->AddComponent<Animator>();
    a->controller = AnimatorController::Dialog();
    a->updateMode = UpdateMode::UnscaledTime;
    if (a->isActiveAndEnabled() && a->Bind()) a->Enter(a->controller->defaultState);
    return a;
}

std::vector<std::string> Animator::UnansweredEvents() const {
    std::vector<std::string> missing;
    if (!controller || !gameObject()) return missing;
    auto answered = [this](const std::string& method) {
        for (const auto& c : gameObject()->components())
            if (auto* b = dynamic_cast<const Behaviour*>(c.get()); b && b->HasMethod(method))
                return true;
        return false;
    };
    for (const auto& s : controller->states) {
        if (!s.clip) continue;
        for (const auto& ev : s.clip->events) {
            if (!ev.NeedsReceiver() || answered(ev.method)) continue;
            std::string line = "clip '" + s.clip->name + "' calls '" + ev.method + "'";
            if (std::find(missing.begin(), missing.end(), line) == missing.end())
                missing.push_back(std::move(line));
        }
    }
    return missing;
}

bool Animator::Bind() {
    if (!controller) return false;
    if (controller == bound_) return true;
    auto missing = UnansweredEvents();
    if (missing.empty()) {
        bound_ = controller;
        refusal_.clear();
        return true;
    }
    refusal_ = "animator of '" + gameObject()->Path() + "' refused: ";
    for (size_t i = 0; i < missing.size(); ++i) refusal_ += (i ? ", " : "") + missing[i];
    refusal_ += ", which no behaviour of the object answers";
    Log::Get().error("{}", refusal_);
    controller.reset();
    bound_.reset();
    state_.clear();
    time_ = 0;
    return false;
}

std::vector<std::string> Animator::BindUnder(GameObject* root) {
    std::vector<std::string> refused;
    if (!root) return refused;
    for (auto* a : root->GetComponentsInChildren<Animator>(true))
        if (a->controller && !a->Bind()) refused.push_back(a->refusal_);
    return refused;
}

const AnimatorController::State* Animator::current() const {
    return controller ? controller->FindState(state_) : nullptr;
}

float Animator::normalizedTime() const {
    const auto* s = current();
    // A state without a clip, or with an empty one, counts as being at its end.
    if (!s || !s->clip || s->clip->length <= 0) return 1;
    return time_ / s->clip->length;
}

void Animator::SetTrigger(std::string_view name) {
    triggers_.emplace(name);
    if (!isActiveAndEnabled() || !Bind()) return;
    if (state_.empty()) Enter(controller->defaultState);
    TakeTriggers();
}

void Animator::ResetTrigger(std::string_view name) {
    if (auto it = triggers_.find(name); it != triggers_.end()) triggers_.erase(it);
}

bool Animator::IsTriggerSet(std::string_view name) const {
    return triggers_.count(name) > 0;
}

void Animator::Play(std::string_view state) {
    if (Bind() && controller->FindState(state)) Enter(std::string(state));
}

void Animator::ApplyPose() {
    if (const auto* s = current(); s && s->clip) s->clip->Apply(gameObject(), time_);
}

void Animator::Enter(const std::string& state) {
    state_ = state;
    time_ = 0;
    ApplyPose();
    // The window from 0 to 0 with its start included fires just the events at time 0. Step's
    // following window leaves its start out, so they are not sent again.
    FireEvents(0, 0, true);
}

bool Animator::TakeTriggers() {
    bool changed = false;
    for (int guard = 0; guard < 8 && isActiveAndEnabled(); ++guard) {
        const AnimatorController::Transition* take = nullptr;
        for (const auto& t : controller->transitions) {
            if (t.trigger.empty() || !triggers_.count(t.trigger)) continue;
            // An empty from matches any state, and the first match in the list wins. A trigger
            // that matches nothing stays set for later.
            if (!t.from.empty() && t.from != state_) continue;
            take = &t;
            break;
        }
        if (!take) break;
        // Used up before Enter, whose events may call SetTrigger and come back here; a trigger
        // still set could then be taken a second time.
        triggers_.erase(take->trigger);
        Enter(take->to);
        changed = true;
    }
    return changed;
}

void Animator::FireEvents(float from, float to, bool includeFrom) {
    const auto* s = current();
    if (!s || !s->clip) return;
    std::string stateAtStart = state_;
    for (const auto& ev : s->clip->events) {
        // Start excluded, end included: over steps from 0 to 0.1 and 0.1 to 0.2, an event at 0.1
        // fires only in the first.
        bool inside = (includeFrom ? ev.time >= from : ev.time > from) && ev.time <= to;
        if (!inside) continue;
        bool answered = gameObject()->SendMessage(ev.method);
        if (!answered && ev.deactivateIfUnanswered) gameObject()->SetActive(false);
        // The method may have switched the object off or moved the animator elsewhere.
        if (!isActiveAndEnabled() || state_ != stateAtStart) return;
    }
}

void Animator::Step(float dt) {
    if (!isActiveAndEnabled() || !Bind()) return;
    if (state_.empty()) Enter(controller->defaultState);
    TakeTriggers();
    for (int guard = 0; guard < 8 && isActiveAndEnabled(); ++guard) {
        const auto* s = current();
        if (!s) return;
        float length = s->clip ? s->clip->length : 0;
        float prev = time_;
        time_ += dt * speed * s->speed;
        dt = 0;
        if (s->clip && s->clip->loop && length > 0) {
            if (time_ > length) {
                FireEvents(prev, length, false);
                if (!isActiveAndEnabled() || current() != s) return;
                time_ = std::fmod(time_, length);
                FireEvents(0, time_, true);
            } else {
                FireEvents(prev, time_, false);
            }
            ApplyPose();
            return;
        }
        if (time_ > length) time_ = length;
        if (time_ > prev) FireEvents(prev, time_, false);
        if (!isActiveAndEnabled() || current() != s) return;
        ApplyPose();
        if (time_ < length) return;
        const AnimatorController::Transition* exit = nullptr;
        for (const auto& t : controller->transitions)
            if (t.trigger.empty() && t.from == state_) {
                exit = &t;
                break;
            }
        if (!exit) return;
        Enter(exit->to);
    }
}

void Animator::OnEnable() {
    if (!Bind()) return;
    Enter(controller->defaultState);
    TakeTriggers();
}

void Animator::Update() {
    Step(updateMode == UpdateMode::UnscaledTime ? Time::unscaledDeltaTime : Time::deltaTime);
}

}  // namespace zarvel::platform
