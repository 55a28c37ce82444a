#pragma once
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Task.h"

namespace zarvel::platform {

class Behaviour;
class Component;
class GameObject;
class Scene;

// The one loop: objects, behaviours, timers, tasks, scenes and engine systems.
// One frame: BeginFrame, fixed steps (FixedUpdate, systems' FixedStep), Start, Update,
// timers, tasks, AfterUpdate, LateUpdate, Render, destruction, scene load, EndFrame.
class Engine {
public:
    static Engine& Get();
    // Destroys every object, timer, task, scene and system, and resets the clock.
    static void Shutdown();
    // Whether an engine exists: none after a shutdown until the next Get().
    static bool Running();

    void Frame(double realDelta);
    // Runs only the fixed steps and nothing else (tests of physics use it).
    void FixedStepOnly();

    // Systems are owned by the engine; one per type.
    template <class T, class... Args>
    T& AddSystem(Args&&... args) {
        auto s = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *s;
        systemList_.push_back(std::move(s));
        SortSystems();
        return ref;
    }
    template <class T>
    T* GetSystem() const {
        for (auto& s : systemList_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    // Awake/OnEnable of new components wait while any deferral is open, so builders can
    // wire references first, as a scene file would.
    void BeginDeferAwake() { ++deferDepth_; }
    void EndDeferAwake();

    Scene& activeScene() { return *activeScene_; }
    Scene& persistentScene() { return *persistent_; }
    std::vector<GameObject*> AllRoots() const;
    size_t objectCount() const { return objects_.size(); }
    size_t behaviourCount() const;

    // Internal hooks for GameObject, Behaviour and the awaitables.
    void OnObjectCreated(GameObject* go);
    void OnComponentAdded(Component* c);
    void QueueDestroy(GameObject* go);
    void QueueDestroy(Component* c);
    void ScheduleTask(Task::Handle h, double due, long frame, std::function<bool()> pred);
    void StartTask(Behaviour* owner, Task task);
    void StopTasks(Behaviour* owner);
    void AddTimer(Behaviour* owner, const std::string& name, double delay, double period);
    void CancelTimers(Behaviour* owner, const std::string* name);
    bool HasTimer(const Behaviour* owner, const std::string& name) const;
    // Timers naming a member function; they share one queue and one order with the named.
    using TimedMethod = void (Behaviour::*)();
    void AddTimedCall(Behaviour* owner, TimedMethod method, double delay, double period);
    void CancelTimedCalls(Behaviour* owner, TimedMethod method);
    bool HasTimedCall(const Behaviour* owner, TimedMethod method) const;
    void RegisterBehaviour(Behaviour* b);
    void UnregisterBehaviour(Behaviour* b);
    void RequestSceneLoad(const std::string& name, std::shared_ptr<AsyncOperation> op);
    bool LoadSceneNow(const std::string& name);
    void DontDestroyOnLoad(GameObject* go);
    std::unordered_map<std::string, SceneManager::Builder>& sceneBuilders() { return builders_; }
    std::vector<std::function<void(Scene&)>>& sceneLoadedCallbacks() { return loadedCallbacks_; }

    ~Engine();

private:
    Engine();
    void SortSystems();
    void ForEachSystem(void (EngineSystem::*hook)());
    void RunStarts();
    // Calls one per-frame hook (Update, FixedUpdate, LateUpdate) of every live behaviour.
    void RunHook(unsigned char hook, void (Behaviour::*call)());
    // A component enabled, or its object activated: a behaviour's hooks are looked at again.
    void Woke(Component* c);
    void RunFixedStep();
    void RunTimers();
    void RunTasks();
    void ProcessDestroyed();
    void DestroyNow(GameObject* go);
    void DeleteTree(GameObject* go);

    struct Timer {
        Behaviour* owner;
        std::string name;    // a named timer
        TimedMethod method;  // a typed one (null for a named timer)
        double due;
        double period;  // < 0: once
        uint64_t seq;
        bool cancelled = false;
    };
    struct Waiting {
        Task::Handle handle;
        double due;
        long frame;
        std::function<bool()> predicate;
    };

    std::unordered_set<GameObject*> objects_;
    std::vector<Behaviour*> behaviours_;
    // Beside each entry: the hooks its behaviour leaves to the base, whether it has yet to
    // start, and whether it was found not live and has not been woken since (everything for
    // an empty slot).
    static constexpr unsigned char kNotStarted = 0x80, kAsleep = 0x40;
    std::vector<unsigned char> hooksLeft_;
    std::vector<Behaviour*> pendingStart_;
    // Behaviours registered, or enabled or activated before they started, since the last pass
    // of RunStarts began.
    unsigned long long startWakes_ = 0;
    std::vector<Component*> pendingAwake_;
    int deferDepth_ = 0;
    void TearDown();
    bool tearingDown_ = false;
    std::vector<GameObject*> destroyQueue_;
    std::vector<Component*> componentDestroyQueue_;
    std::vector<Timer> timers_;
    uint64_t timerSeq_ = 0;
    std::vector<Waiting> waiting_;
    std::vector<Waiting> running_;  // the pass RunTasks is going through
    std::vector<std::unique_ptr<EngineSystem>> systemList_;
    std::unique_ptr<Scene> activeScene_;
    std::unique_ptr<Scene> persistent_;
    std::unordered_map<std::string, SceneManager::Builder> builders_;
    std::vector<std::function<void(Scene&)>> loadedCallbacks_;
    std::string pendingScene_;
    std::vector<std::shared_ptr<AsyncOperation>> pendingOps_;
    double fixedAccumulator_ = 0;

    friend class GameObject;
    friend class Component;
};

}  // namespace zarvel::platform
