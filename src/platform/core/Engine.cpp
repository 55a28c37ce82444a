#include "platform/core/Engine.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace zarvel::platform {
namespace {
std::unique_ptr<Engine>& Instance() {
    static std::unique_ptr<Engine> engine;
    return engine;
}
// Timers and waits compare game time with a little slack, so that a delay of 1.0 s is
// met on the 60th frame of 1/60 s and not one frame later through rounding.
constexpr double kTimeSlack = 1e-6;
// At most this many fixed steps catch up in one frame; a longer stall is dropped.
constexpr int kMaxStepsPerFrame = 8;
}  // namespace

Engine& Engine::Get() {
    auto& e = Instance();
    if (!e) e.reset(new Engine());
    return *e;
}

void Engine::Shutdown() {
    auto& e = Instance();
    // Torn down while it is still the engine: a behaviour that destroys another object in
    // its OnDestroy (a shadow, an item model) reaches this engine, which deletes that object
    // anyway. Reaching for a fresh one instead would start it with the dead object queued
    // for destruction, and whatever the next boot allocates at that address would go.
    if (e) e->TearDown();
    e.reset();
    Time::Reset();
}

bool Engine::Running() {
    return Instance() != nullptr;
}

Engine::Engine()
    : activeScene_(std::make_unique<Scene>("Untitled")),
      persistent_(std::make_unique<Scene>("DontDestroyOnLoad")) {}

Engine::~Engine() {
    TearDown();
}

void Engine::TearDown() {
    if (tearingDown_) return;
    tearingDown_ = true;
    // Like a scene unload: components see OnDisable/OnDestroy while systems still exist,
    // then everything is freed.
    for (auto& w : waiting_) w.handle.destroy();
    waiting_.clear();
    timers_.clear();
    auto roots = AllRoots();
    for (auto* r : roots) DestroyNow(r);
    for (auto* r : roots) DeleteTree(r);
    for (auto* go : std::vector<GameObject*>(objects_.begin(), objects_.end())) delete go;
    objects_.clear();
    destroyQueue_.clear();
    componentDestroyQueue_.clear();
    pendingAwake_.clear();
    pendingStart_.clear();
    systemList_.clear();
}

// By index: a hook may add a system (the first clip player or sound source created in a
// contact callback), which grows and re-sorts the list under the loop.
void Engine::ForEachSystem(void (EngineSystem::*hook)()) {
    for (size_t i = 0; i < systemList_.size(); ++i) (systemList_[i].get()->*hook)();
}

void Engine::SortSystems() {
    std::stable_sort(systemList_.begin(), systemList_.end(),
                     [](auto& a, auto& b) { return a->order() < b->order(); });
}

std::vector<GameObject*> Engine::AllRoots() const {
    std::vector<GameObject*> roots;
    for (auto* s : {activeScene_.get(), persistent_.get()})
        for (auto* t : s->roots()) roots.push_back(t->gameObject());
    return roots;
}

size_t Engine::behaviourCount() const {
    return size_t(std::count_if(behaviours_.begin(), behaviours_.end(), [](auto* b) { return b; }));
}

void Engine::OnObjectCreated(GameObject* go) {
    objects_.insert(go);
}

void Engine::OnComponentAdded(Component* c) {
    if (auto* b = dynamic_cast<Behaviour*>(c)) {
        if (b->slot_ == size_t(-1))
            RegisterBehaviour(b);
        else
            Woke(b);
    }
    if (deferDepth_ > 0) {
        pendingAwake_.push_back(c);
        return;
    }
    if (c->destroyed_ || !c->gameObject()->activeInHierarchy()) return;
    if (!c->awoken_) {
        c->awoken_ = true;
        c->Awake();
    }
    c->SyncEnabled();
}

void Engine::Woke(Component* c) {
    auto* b = dynamic_cast<Behaviour*>(c);
    if (!b || b->slot_ >= behaviours_.size() || behaviours_[b->slot_] != b) return;
    hooksLeft_[b->slot_] &= ~kAsleep;
    if (!b->started_) ++startWakes_;
}

void Engine::EndDeferAwake() {
    if (--deferDepth_ > 0) return;
    // Awake may create more components; they join the end of the list.
    for (size_t i = 0; i < pendingAwake_.size(); ++i) {
        Component* c = pendingAwake_[i];
        if (c->destroyed_ || !c->gameObject()->activeInHierarchy()) continue;
        if (!c->awoken_) {
            c->awoken_ = true;
            c->Awake();
        }
        c->SyncEnabled();
    }
    pendingAwake_.clear();
}

void Engine::RegisterBehaviour(Behaviour* b) {
    b->slot_ = behaviours_.size();
    behaviours_.push_back(b);
    hooksLeft_.push_back(b->leftToBase_ | (b->started_ ? 0 : kNotStarted));
    pendingStart_.push_back(b);
    ++startWakes_;
}

void Engine::UnregisterBehaviour(Behaviour* b) {
    if (b->slot_ < behaviours_.size() && behaviours_[b->slot_] == b) {
        behaviours_[b->slot_] = nullptr;
        hooksLeft_[b->slot_] = 0xff;
    }
    std::erase(pendingStart_, b);
    CancelTimers(b, nullptr);
    StopTasks(b);
}

void Engine::QueueDestroy(GameObject* go) {
    go->MarkDestroyed();
    if (!tearingDown_) destroyQueue_.push_back(go);  // the teardown deletes it anyway
}

void Engine::QueueDestroy(Component* c) {
    ++GameObject::treeStamp_;
    c->destroyed_ = true;
    if (!tearingDown_) componentDestroyQueue_.push_back(c);
}

void Engine::RunStarts() {
    if (pendingStart_.empty()) return;
    // No behaviour waiting to start has woken since the last pass began: every one was found
    // inactive, and is so still (most are on hidden pages and pooled objects, thousands of
    // them, looked at twice a frame otherwise).
    if (startWakes_ == 0) return;
    startWakes_ = 0;
    // Start may add behaviours; those wait for the next pass.
    auto batch = std::move(pendingStart_);
    pendingStart_.clear();
    for (auto* b : batch) {
        if (!b) continue;
        if (b->IsDestroyed()) continue;
        if (!b->isActiveAndEnabled()) {
            pendingStart_.push_back(b);
            continue;
        }
        b->started_ = true;
        hooksLeft_[b->slot_] &= ~kNotStarted;
        b->Start();
    }
}

// In the order of registration. A behaviour not started yet, or one that leaves the hook to
// its base (known after the first call), is passed over by a look at the byte beside it in
// the list, not at the behaviour: there are thousands, most on hidden pages and pooled
// objects, or with one hook or none.
void Engine::RunHook(unsigned char hook, void (Behaviour::*call)()) {
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        if (hooksLeft_[i] & (hook | kNotStarted | kAsleep)) continue;
        Behaviour* b = behaviours_[i];
        if (!b || !b->started_) continue;
        if (!b->isActiveAndEnabled()) {
            // Until it is enabled or its object activated (Woke).
            hooksLeft_[i] |= kAsleep;
            continue;
        }
        (b->*call)();
        if (behaviours_[i] == b && (b->leftToBase_ & hook)) hooksLeft_[i] |= hook;
    }
}

void Engine::RunFixedStep() {
    Time::inFixedStep = true;
    float saved = Time::deltaTime;
    Time::deltaTime = Time::fixedDeltaTime;
    RunStarts();
    RunHook(Behaviour::kFixedUpdate, &Behaviour::FixedUpdate);
    ForEachSystem(&EngineSystem::FixedStep);
    Time::fixedTime += Time::fixedDeltaTime;
    Time::deltaTime = saved;
    Time::inFixedStep = false;
}

void Engine::FixedStepOnly() {
    RunFixedStep();
}

void Engine::Frame(double realDelta) {
    ++Time::frameCount;
    Time::unscaledDeltaTime = float(realDelta);
    Time::unscaledTime += realDelta;
    double scaled = realDelta * Time::timeScale;
    Time::deltaTime = float(scaled);
    Time::time += scaled;

    ForEachSystem(&EngineSystem::BeginFrame);

    fixedAccumulator_ += scaled;
    int steps = 0;
    while (fixedAccumulator_ + kTimeSlack >= Time::fixedDeltaTime && Time::fixedDeltaTime > 0) {
        fixedAccumulator_ -= Time::fixedDeltaTime;
        if (steps++ < kMaxStepsPerFrame) RunFixedStep();
    }
    if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;

    RunStarts();
    RunHook(Behaviour::kUpdate, &Behaviour::Update);
    RunTimers();
    RunTasks();
    ForEachSystem(&EngineSystem::AfterUpdate);
    RunHook(Behaviour::kLateUpdate, &Behaviour::LateUpdate);
    ForEachSystem(&EngineSystem::Render);

    ProcessDestroyed();
    if (!pendingScene_.empty()) {
        std::string name = std::move(pendingScene_);
        pendingScene_.clear();
        LoadSceneNow(name);
        for (auto& op : pendingOps_) {
            op->progress = 1;
            op->isDone = true;
        }
        pendingOps_.clear();
    }
    // Compact the behaviour list now and then.
    if (behaviours_.size() > 64 && behaviourCount() * 2 < behaviours_.size()) {
        std::erase(behaviours_, nullptr);
        hooksLeft_.resize(behaviours_.size());
        for (size_t i = 0; i < behaviours_.size(); ++i) {
            behaviours_[i]->slot_ = i;
            Behaviour* b = behaviours_[i];
            hooksLeft_[i] = b->leftToBase_ | (b->started_ ? 0 : kNotStarted);
        }
    }
    ForEachSystem(&EngineSystem::EndFrame);
}

void Engine::AddTimer(Behaviour* owner, const std::string& name, double delay, double period) {
    timers_.push_back(
        {owner, name, nullptr, Time::time + std::max(0.0, delay), period, timerSeq_++});
}

void Engine::AddTimedCall(Behaviour* owner, TimedMethod method, double delay, double period) {
    timers_.push_back({owner, {}, method, Time::time + std::max(0.0, delay), period, timerSeq_++});
}

void Engine::CancelTimedCalls(Behaviour* owner, TimedMethod method) {
    for (auto& t : timers_)
        if (t.owner == owner && t.method && t.method == method) t.cancelled = true;
}

bool Engine::HasTimedCall(const Behaviour* owner, TimedMethod method) const {
    for (auto& t : timers_)
        if (t.owner == owner && !t.cancelled && t.method && t.method == method) return true;
    return false;
}

void Engine::CancelTimers(Behaviour* owner, const std::string* name) {
    for (auto& t : timers_)
        if (t.owner == owner && (!name || (!t.method && t.name == *name))) t.cancelled = true;
}

bool Engine::HasTimer(const Behaviour* owner, const std::string& name) const {
    for (auto& t : timers_)
        if (t.owner == owner && !t.cancelled && !t.method && t.name == name) return true;
    return false;
}

void Engine::RunTimers() {
    // Fire every due timer in due order; a timer set while firing waits for the next frame
    // unless its delay is zero.
    for (;;) {
        Timer* next = nullptr;
        for (auto& t : timers_)
            if (!t.cancelled && t.due <= Time::time + kTimeSlack &&
                (!next || t.due < next->due || (t.due == next->due && t.seq < next->seq)))
                next = &t;
        if (!next) break;
        Behaviour* owner = next->owner;
        std::string name = next->name;
        TimedMethod method = next->method;
        if (next->period >= 0) {
            next->due += std::max(next->period, double(Time::fixedDeltaTime) * 0.5);
            // A repeating timer fires at most once per frame.
            if (next->due <= Time::time + kTimeSlack) next->due = Time::time + 1e-3;
        } else {
            next->cancelled = true;
        }
        if (method)
            (owner->*method)();
        else
            owner->CallMethod(name);
    }
    std::erase_if(timers_, [](const Timer& t) { return t.cancelled; });
}

void Engine::ScheduleTask(Task::Handle h, double due, long frame, std::function<bool()> pred) {
    waiting_.push_back({h, due, frame, std::move(pred)});
}

void Engine::StartTask(Behaviour* owner, Task task) {
    auto h = task.Release();
    if (!h) return;
    h.promise().owner = owner;
    h.resume();
    if (h.done()) h.destroy();
}

void Engine::StopTasks(Behaviour* owner) {
    // Tasks of the pass now running are stopped too, so none resumes after its owner.
    for (auto* list : {&waiting_, &running_})
        for (auto& w : *list)
            if (w.handle && w.handle.promise().owner == owner) {
                w.handle.destroy();
                w.handle = {};
            }
    std::erase_if(waiting_, [](const Waiting& w) { return !w.handle; });
}

void Engine::RunTasks() {
    running_ = std::move(waiting_);
    waiting_.clear();
    for (size_t i = 0; i < running_.size(); ++i) {
        Waiting& w = running_[i];
        if (!w.handle) continue;
        bool go = w.predicate ? w.predicate()
                              : (w.frame >= 0 ? Time::frameCount > w.frame
                                              : w.due <= Time::time + kTimeSlack);
        if (!go || !w.handle) continue;
        auto h = w.handle;
        w.handle = {};
        h.resume();
        if (h.done()) h.destroy();
    }
    // Tasks that suspended again while resuming are in waiting_ already; the rest wait on.
    for (auto& w : running_)
        if (w.handle) waiting_.push_back(std::move(w));
    running_.clear();
}

void Engine::DestroyNow(GameObject* go) {
    // Children first see their own OnDisable/OnDestroy, then the parent.
    for (auto* ch : std::vector<Transform*>(go->transform().children()))
        DestroyNow(ch->gameObject());
    ++GameObject::treeStamp_;
    go->destroyed_ = true;
    for (auto& c : go->components_) {
        c->destroyed_ = true;
        if (c->live_) {
            c->live_ = false;
            c->OnDisable();
        }
        if (c->awoken_) c->OnDestroy();
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) UnregisterBehaviour(b);
    }
}

void Engine::DeleteTree(GameObject* go) {
    for (auto* ch : go->transform().children()) DeleteTree(ch->gameObject());
    objects_.erase(go);
    delete go;
}

void Engine::ProcessDestroyed() {
    while (!componentDestroyQueue_.empty()) {
        auto list = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        for (auto* c : list) {
            GameObject* go = c->gameObject();
            if (go->destroyed_ &&
                std::find(destroyQueue_.begin(), destroyQueue_.end(), go) != destroyQueue_.end())
                continue;  // goes with its object
            if (c->live_) {
                c->live_ = false;
                c->OnDisable();
            }
            if (c->awoken_) c->OnDestroy();
            if (auto* b = dynamic_cast<Behaviour*>(c)) UnregisterBehaviour(b);
            std::erase(pendingAwake_, c);
            auto& comps = go->components_;
            ++GameObject::treeStamp_;
            comps.erase(
                std::find_if(comps.begin(), comps.end(), [c](auto& p) { return p.get() == c; }));
        }
    }
    while (!destroyQueue_.empty()) {
        auto list = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto* go : list) {
            if (!objects_.count(go)) continue;  // already gone with a parent
            DestroyNow(go);
        }
        for (auto* go : list) {
            if (!objects_.count(go)) continue;
            // Skip objects whose ancestor is also in this batch: it deletes them.
            bool ancestorQueued = false;
            for (Transform* p = go->transform().parent(); p; p = p->parent())
                if (std::find(list.begin(), list.end(), p->gameObject()) != list.end())
                    ancestorQueued = true;
            if (ancestorQueued) continue;
            ++GameObject::treeStamp_;
            if (Transform* p = go->transform().parent()) {
                auto& ch = p->children_;
                ch.erase(std::find(ch.begin(), ch.end(), &go->transform()));
            } else {
                go->scene()->RemoveRoot(&go->transform());
            }
            std::erase_if(pendingAwake_, [go](Component* c) {
                return c->gameObject()->transform().IsChildOf(&go->transform());
            });
            DeleteTree(go);
        }
    }
}

void Engine::RequestSceneLoad(const std::string& name, std::shared_ptr<AsyncOperation> op) {
    pendingScene_ = name;
    if (op) pendingOps_.push_back(std::move(op));
}

bool Engine::LoadSceneNow(const std::string& name) {
    auto it = builders_.find(name);
    if (it == builders_.end()) {
        Log::Get().error("scene '{}' is not registered", name);
        return false;
    }
    // Unload: every root of the active scene goes, now.
    auto roots = activeScene_->roots();
    std::vector<GameObject*> objs;
    for (auto* t : roots) objs.push_back(t->gameObject());
    for (auto* go : objs) DestroyNow(go);
    for (auto* go : objs) DeleteTree(go);
    std::erase_if(pendingAwake_, [this](Component* c) { return !objects_.count(c->gameObject()); });
    activeScene_ = std::make_unique<Scene>(name);
    BeginDeferAwake();
    it->second(*activeScene_);
    EndDeferAwake();
    for (auto& cb : std::vector(loadedCallbacks_)) cb(*activeScene_);
    return true;
}

void Engine::DontDestroyOnLoad(GameObject* go) {
    while (go->transform().parent()) go = go->transform().parent()->gameObject();
    if (go->scene_ == persistent_.get()) return;
    go->scene_->RemoveRoot(&go->transform());
    persistent_->AddRoot(&go->transform());
    std::vector<GameObject*> stack{go};
    while (!stack.empty()) {
        auto* g = stack.back();
        stack.pop_back();
        g->scene_ = persistent_.get();
        for (auto* ch : g->transform().children()) stack.push_back(ch->gameObject());
    }
}

}  // namespace zarvel::platform
