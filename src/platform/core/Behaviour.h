#pragma once
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Task.h"

namespace zarvel::platform {

class Collider;
struct Collision;

// The base of game code: per-frame and per-step callbacks, physics callbacks, timers by
// method name and step-wise tasks.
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

    // Timed methods are registered by name, then called through the timers below or
    // through GameObject::SendMessage (animation events use that).
    void RegisterMethod(std::string name, std::function<void()> method);
    bool HasMethod(std::string_view name) const;
    bool CallMethod(std::string_view name);

    void Invoke(const std::string& name, double delay);
    void InvokeRepeating(const std::string& name, double delay, double period);
    void CancelInvoke(const std::string& name);
    void CancelInvoke();
    bool IsInvoking(const std::string& name) const;

    void StartTask(Task task);
    void StopAllTasks();

    bool started() const { return started_; }

private:
    friend class Engine;
    std::map<std::string, std::function<void()>, std::less<>> methods_;
    enum : unsigned char { kUpdate = 1, kFixedUpdate = 2, kLateUpdate = 4 };
    unsigned char leftToBase_ = 0;
    bool started_ = false;
    size_t slot_ = size_t(-1);  // index in the engine's behaviour list; -1 before registration
};

}  // namespace zarvel::platform
