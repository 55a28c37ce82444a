#pragma once
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/core/Component.h"
#include "platform/core/Task.h"

namespace zarvel::platform {

class Collider;
struct Collision;

// The base of game code: per-frame and per-step callbacks, physics callbacks, timers that
// name a member function and step-wise tasks.
class Behaviour : public Component {
public:
    Behaviour();
    ~Behaviour() override;

    virtual void Start() {}
    // A behaviour that leaves one of these to this base is passed over by the engine's
    // loops after its first call: the base marks it so.
    virtual void Update() { leftToBase_ |= kUpdate; }
    virtual void FixedUpdate() { leftToBase_ |= kFixedUpdate; }
    virtual void LateUpdate() { leftToBase_ |= kLateUpdate; }
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnTriggerEnter(Collider*) {}
    virtual void OnTriggerExit(Collider*) {}

    // A member function without arguments, as the timers hold it: a timer is known by
    // its owner and this pointer.
    using TimedMethod = void (Behaviour::*)();

    // Timers naming a member function of the behaviour itself, in game time:
    // Invoke(&PageMainGame::HideCarPolice, 5.0). The compiler refuses a method the class
    // does not have, and a method of another class is refused when set.
    template <class T>
    void Invoke(void (T::*method)(), double delay) {
        if (Accepts<T>()) AddTimedCall(static_cast<TimedMethod>(method), delay, -1);
    }
    template <class T>
    void InvokeRepeating(void (T::*method)(), double delay, double period) {
        if (Accepts<T>())
            AddTimedCall(static_cast<TimedMethod>(method), delay, period < 0 ? 0 : period);
    }
    template <class T>
    void CancelInvoke(void (T::*method)()) {
        CancelTimedCall(static_cast<TimedMethod>(method));
    }
    template <class T>
    bool IsInvoking(void (T::*method)()) const {
        return HasTimedCall(static_cast<TimedMethod>(method));
    }
    // Every timer of this behaviour, typed or named.
    void CancelInvoke();

    // Methods registered by name answer GameObject::SendMessage (animation events name
    // their method in the clip) and the named timers below.
    void RegisterMethod(std::string name, std::function<void()> method);
    bool HasMethod(std::string_view name) const;
    bool CallMethod(std::string_view name);

    // Named timers, for behaviours not yet moved to the typed ones above.
    void Invoke(const std::string& name, double delay);
    void InvokeRepeating(const std::string& name, double delay, double period);
    void CancelInvoke(const std::string& name);
    bool IsInvoking(const std::string& name) const;

    void StartTask(Task task);
    void StopAllTasks();

    bool started() const { return started_; }

private:
    friend class Engine;
    template <class T>
    bool Accepts() {
        static_assert(std::is_base_of_v<Behaviour, T>, "timers call methods of behaviours");
        if (dynamic_cast<T*>(this)) return true;
        RefuseTimedCall();
        return false;
    }
    void AddTimedCall(TimedMethod method, double delay, double period);
    void CancelTimedCall(TimedMethod method);
    bool HasTimedCall(TimedMethod method) const;
    void RefuseTimedCall() const;
    std::map<std::string, std::function<void()>, std::less<>> methods_;
    enum : unsigned char { kUpdate = 1, kFixedUpdate = 2, kLateUpdate = 4 };
    unsigned char leftToBase_ = 0;
    bool started_ = false;
    size_t slot_ = size_t(-1);  // index in the engine's behaviour list; -1 before registration
};

}  // namespace zarvel::platform
