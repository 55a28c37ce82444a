/*
 * Tests the object model under the game: component callbacks, activation, fixed steps, transforms,
 * lookup, prefabs, scenes, shutdown and random draws. Recorder components append their callbacks
 * to a shared log, and the tests compare that log before and after a frame to see what happens at
 * once and what waits. Objects live in a global engine that the fixture shuts down after each
 * test, so pointers to them must not be used past that point.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Prefab.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"

using namespace zarvel::platform;

namespace {

// Shared by the Recorders of a test and cleared in SetUp, which also removes the entries that the
// previous test's shutdown added.
std::vector<std::string> calls;

struct Recorder : Behaviour {
    std::string tag;
    explicit Recorder(std::string t = "r") : tag(std::move(t)) {}
    void Awake() override { calls.push_back(tag + ".Awake"); }
    void OnEnable() override { calls.push_back(tag + ".OnEnable"); }
    void Start() override { calls.push_back(tag + ".Start"); }
    void Update() override { calls.push_back(tag + ".Update"); }
    // Counted instead of logged: how many fixed steps a frame holds varies, and entries for them
    // would upset the exact comparisons of calls.
    void FixedUpdate() override { ++fixedSteps; }
    void OnDisable() override { calls.push_back(tag + ".OnDisable"); }
    void OnDestroy() override { calls.push_back(tag + ".OnDestroy"); }
    int fixedSteps = 0;
};

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override { calls.clear(); }
    void TearDown() override { Engine::Shutdown(); }
    void Frame() { Engine::Get().Frame(1.0 / 60); }
};

TEST_F(CoreTest, LifecycleRunsInOrderAndDestroyIsDeferred) {
    auto* go = GameObject::Create("A");
    auto* r = go->AddComponent<Recorder>("a");
    // Awake and OnEnable run inside AddComponent, before it returns, while Start waits for the
    // first frame and comes just ahead of Update.
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update"}));
    calls.clear();
    GameObject::Destroy(go);
    // The flag is set immediately although the callbacks have yet to run, so the pointer can still
    // be read here, but not after the next frame.
    EXPECT_TRUE(r->IsDestroyed());
    EXPECT_TRUE(calls.empty()) << "destruction waits for the end of the frame";
    Frame();
    // The exact list also shows that a destroyed object gets no Update in the frame that removes
    // it.
    EXPECT_EQ(calls, (std::vector<std::string>{"a.OnDisable", "a.OnDestroy"}));
    EXPECT_EQ(Engine::Get().objectCount(), 0u);
}

TEST_F(CoreTest, InactiveObjectsGetNoCallbacksUntilActivated) {
    auto* parent = GameObject::Create("P");
    parent->SetActive(false);
    auto* child = GameObject::Create("C", &parent->transform());
    child->AddComponent<Recorder>("c");
    Frame();
    EXPECT_TRUE(calls.empty());
    parent->SetActive(true);
    // Awake was held back while the parent was inactive, and now runs within SetActive itself,
    // without a frame in between.
    EXPECT_EQ(calls, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    Frame();
    EXPECT_EQ(calls.back(), "c.Update");
    calls.clear();
    parent->SetActive(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"c.OnDisable"}));
    EXPECT_FALSE(child->activeInHierarchy());
    // activeSelf is the object's own flag, which the parent does not touch; activeInHierarchy also
    // takes the ancestors into account.
    EXPECT_TRUE(child->activeSelf());
}

TEST_F(CoreTest, FixedStepsFollowTheAccumulator) {
    auto* r = GameObject::Create("A")->AddComponent<Recorder>();
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_EQ(r->fixedSteps, 50) << "one second of 1/60 frames holds 50 steps of 0.02 s";
    Time::timeScale = 0;
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(r->fixedSteps, 50) << "a time scale of 0 freezes fixed steps";
}

TEST_F(CoreTest, TransformHierarchyComposesAndReparentKeepsWorldPose) {
    auto* a = GameObject::Create("A");
    auto* b = GameObject::Create("B", &a->transform());
    a->transform().SetLocalPosition({10, 0, 0});
    a->transform().SetLocalEulerAngles({0, 90, 0});
    b->transform().SetLocalPosition({0, 0, 1});
    // A turn of 90 degrees about y carries the child's local +z onto world +x, so (0, 0, 1)
    // becomes (1, 0, 0) and the parent's 10 makes it 11.
    Vec3 p = b->transform().position();
    EXPECT_NEAR(p.x, 11, 1e-5);
    EXPECT_NEAR(p.z, 0, 1e-5);
    auto stamp = b->transform().changeStamp();
    a->transform().SetLocalPosition({20, 0, 0});
    // Stamps are compared for difference only; no order between them is assumed.
    EXPECT_NE(b->transform().changeStamp(), stamp) << "moving a parent moves the child's stamp";
    b->transform().SetParent(nullptr);
    // Detaching must rewrite the local position from (0, 0, 1) to the world position, 20 + 1 = 21
    // in x. If the local values were kept, x would come out as 0.
    EXPECT_NEAR(b->transform().position().x, 21, 1e-5);
    EXPECT_EQ(a->transform().childCount(), 0);
}

TEST_F(CoreTest, FindByPathAndNames) {
    auto* canvas = GameObject::Create("Canvas");
    auto* menu = GameObject::Create("Menu", &canvas->transform());
    auto* button = GameObject::Create("ButtonShop", &menu->transform());
    EXPECT_EQ(GameObject::Find("/Canvas/Menu/ButtonShop"), button);
    EXPECT_EQ(button->Path(), "/Canvas/Menu/ButtonShop");
    // A search from a transform takes a path relative to it, so "Canvas" itself is left out.
    EXPECT_EQ(canvas->transform().Find("Menu/ButtonShop"), &button->transform());
    menu->SetActive(false);
    // The button's own flag is still on; switching off its ancestor is enough to hide it from the
    // search.
    EXPECT_EQ(GameObject::Find("/Canvas/Menu/ButtonShop"), nullptr) << "only active objects";
    EXPECT_EQ(GameObject::Find("/Canvas/Nothing"), nullptr);
}

TEST_F(CoreTest, PrefabCopiesAreNamedCloneAndWakeAfterWiring) {
    struct Wired : Behaviour {
        GameObject* target = nullptr;
        bool sawTarget = false;
        void Awake() override { sawTarget = target != nullptr; }
    };
    Prefab prefab("Coin", [](Transform* parent) {
        auto* root = GameObject::Create("Coin", parent);
        auto* w = root->AddComponent<Wired>();
        // Assigned after AddComponent, which would normally have run Awake already. Instantiate
        // has to hold Awake back until the builder returns, otherwise sawTarget stays false.
        w->target = GameObject::Create("Mesh", &root->transform());
        return root;
    });
    auto* copy = Instantiate(prefab, nullptr, {1, 2, 3});
    EXPECT_EQ(copy->name(), "Coin(Clone)");
    EXPECT_TRUE(copy->GetComponent<Wired>()->sawTarget);
    EXPECT_NEAR(copy->transform().position().y, 2, 1e-6);
}

TEST_F(CoreTest, SceneLoadKeepsOnlyDontDestroyOnLoadObjects) {
    GameObject* kept = nullptr;
    // The builder captures kept by reference, so this scene may be loaded only while the test's
    // locals are alive.
    SceneManager::RegisterScene("First", [&](Scene&) {
        kept = GameObject::Create("Pool");
        GameObject::Create("Temp")->AddComponent<Recorder>("t");
        SceneManager::DontDestroyOnLoad(kept);
    });
    SceneManager::RegisterScene("Second", [](Scene&) { GameObject::Create("Menu"); });
    ASSERT_TRUE(SceneManager::LoadScene("First"));
    auto op = SceneManager::LoadSceneAsync("Second");
    // The asynchronous load merely queues the switch: the first scene stays active until the next
    // frame carries it out, whereas LoadScene above has finished when it returns.
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "First");
    Frame();
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Second");
    EXPECT_EQ(GameObject::Find("Temp"), nullptr);
    EXPECT_EQ(GameObject::Find("Pool"), kept);
    EXPECT_NE(GameObject::Find("Menu"), nullptr);
    // Temp was not marked to survive, so the switch destroyed it and its last callback closes the
    // log.
    EXPECT_EQ(calls.back(), "t.OnDestroy");
    EXPECT_FALSE(SceneManager::LoadScene("Nowhere"));
}

// A behaviour that takes another object with it when it goes, as a runner's shadow does.
struct TakesAlong : Behaviour {
    GameObject* other = nullptr;
    // Destroys another object in the middle of a teardown, which is the situation the shutdown
    // test needs.
    void OnDestroy() override { GameObject::Destroy(other); }
};

TEST_F(CoreTest, ShutdownWithBehavioursDestroyingOthersLeavesNoEngineBehind) {
    // Both creation orders are tried, so the result cannot hinge on whether the shadow was made
    // before or after its owner.
    for (bool otherFirst : {false, true}) {
        GameObject* other = otherFirst ? GameObject::Create("Shadow") : nullptr;
        auto* owner = GameObject::Create("Runner")->AddComponent<TakesAlong>();
        owner->other = other ? other : GameObject::Create("Shadow");
        Frame();
        // The next boot must start from a fresh engine, not from one made during the
        // teardown that still holds the freed shadow in its destroy queue.
        Engine::Shutdown();
        // Asked before the next Create, which needs an engine and would bring one up.
        EXPECT_FALSE(Engine::Running()) << (otherFirst ? "shadow made first" : "runner first");
        auto* next = GameObject::Create("Next");
        Frame();
        EXPECT_EQ(GameObject::Find("Next"), next);
        EXPECT_FALSE(next->IsDestroyed());
        Engine::Shutdown();
    }
}

TEST_F(CoreTest, RandomDrawsStayInRangeAndRepeatWithTheSeed) {
    Random::InitState(7);
    std::vector<int> first;
    // Recorded straight after seeding. The replay at the end must likewise follow InitState
    // directly, as a draw in between would shift the sequence.
    for (int i = 0; i < 20; ++i) first.push_back(Random::Range(0, 3));
    bool sawLow = false;
    for (int i = 0; i < 2000; ++i) {
        int v = Random::Range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3) << "integer draws never reach the upper bound";
        sawLow |= v == 0;
        float f = Random::Range(1.f, 2.f);
        ASSERT_GE(f, 1.f);
        // The float form may return its upper bound, unlike the integer one.
        ASSERT_LE(f, 2.f);
    }
    EXPECT_TRUE(sawLow);
    // An empty integer range returns its lower bound instead of failing.
    EXPECT_EQ(Random::Range(5, 5), 5);
    Random::InitState(7);
    for (int v : first) EXPECT_EQ(Random::Range(0, 3), v);
}

}  // namespace
