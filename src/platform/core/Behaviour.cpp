#include "platform/core/Behaviour.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace zarvel::platform {

Behaviour::Behaviour() = default;

Behaviour::~Behaviour() {
    // A behaviour that was not registered skips this, as Engine::Get() would create an engine if
    // none exists.
    if (slot_ != size_t(-1)) Engine::Get().UnregisterBehaviour(this);
}

void Behaviour::RegisterMethod(std::string name, std::function<void()> method) {
    methods_[std::move(name)] = std::move(method);
}

bool Behaviour::HasMethod(std::string_view name) const {
    return methods_.find(name) != methods_.end();
}

bool Behaviour::CallMethod(std::string_view name) {
    auto it = methods_.find(name);
    if (it == methods_.end()) return false;
    auto fn = it->second;  // the method may re-register itself
    fn();
    return true;
}

void Behaviour::Invoke(const std::string& name, double delay) {
    if (!HasMethod(name)) {
        Log::Get().error("{}: no method '{}' to invoke", gameObject() ? gameObject()->name() : "?",
                         name);
        return;
    }
    // A period of -1 marks a timer that fires once.
    Engine::Get().AddTimer(this, name, delay, -1);
}

void Behaviour::InvokeRepeating(const std::string& name, double delay, double period) {
    if (!HasMethod(name)) {
        Log::Get().error("{}: no method '{}' to invoke", gameObject() ? gameObject()->name() : "?",
                         name);
        return;
    }
    // A negative period would mean a single shot, so it becomes 0, which the engine raises to half
    // a fixed step.
    Engine::Get().AddTimer(this, name, delay, period < 0 ? 0 : period);
}

void Behaviour::AddTimedCall(TimedMethod method, double delay, double period) {
    Engine::Get().AddTimedCall(this, method, delay, period);
}

void Behaviour::CancelTimedCall(TimedMethod method) {
    Engine::Get().CancelTimedCalls(this, method);
}

bool Behaviour::HasTimedCall(TimedMethod method) const {
    return Engine::Get().HasTimedCall(this, method);
}

void Behaviour::RefuseTimedCall() const {
    Log::Get().error("{}: a timer names a method of another class: not set",
                     gameObject() ? gameObject()->name() : "?");
}

void Behaviour::CancelInvoke(const std::string& name) {
    Engine::Get().CancelTimers(this, &name);
}

void Behaviour::CancelInvoke() {
    Engine::Get().CancelTimers(this, nullptr);
}

bool Behaviour::IsInvoking(const std::string& name) const {
    return Engine::Get().HasTimer(this, name);
}

void Behaviour::StartTask(Task task) {
    if (!gameObject() || !gameObject()->activeInHierarchy() || IsDestroyed()) {
        Log::Get().warn("task not started: '{}' is inactive",
                        gameObject() ? gameObject()->name() : "?");
        return;
    }
    // The task runs at once up to its first wait, before this call returns.
    Engine::Get().StartTask(this, std::move(task));
}

void Behaviour::StopAllTasks() {
    Engine::Get().StopTasks(this);
}

}  // namespace zarvel::platform
