#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Handle.h"
#include "platform/core/SceneManager.h"

using namespace zarvel::platform;

namespace {

struct Marker : Behaviour {};

class HandleTest : public ::testing::Test {
protected:
    void TearDown() override { Engine::Shutdown(); }
    static void Frame() { Engine::Get().Frame(1.0 / 60); }
};

// Each way an object goes: the handle to it, and to a component on it, lives until the
// object is deleted and is refused from then on, reported once, by name.
struct Ending {
    const char* how;
    // Puts the object (named "Target") out of the scene; returns whether it went at once.
    std::function<bool(GameObject* target)> end;
};

TEST_F(HandleTest, AHandleIsRefusedOnceItsObjectIsDestroyed) {
    const Ending endings[] = {
        {"destroyed", [](GameObject* t) { GameObject::Destroy(t); return false; }},
        {"its parent destroyed",
         [](GameObject* t) { GameObject::Destroy(t->transform().parent()->gameObject());
                             return false; }},
        {"its scene unloaded", [](GameObject*) { return SceneManager::LoadScene("Next"); }},
        {"the engine shut down", [](GameObject*) { Engine::Shutdown(); return true; }},
    };
    for (const auto& e : endings) {
        SCOPED_TRACE(e.how);
        SceneManager::RegisterScene("Next", [](Scene&) {});
        auto* parent = GameObject::Create("Holder");
        auto* target = GameObject::Create("Target", &parent->transform());
        Handle<GameObject> object = target;
        Handle<Marker> component = target->AddComponent<Marker>();
        Handle<GameObject> copy = object;
        bool atOnce = e.end(target);
        if (!atOnce) {
            // Destruction waits for the end of the frame; until then the object is there.
            EXPECT_EQ(object.get(), target);
            EXPECT_NE(component.get(), nullptr);
            Frame();
        }
        EXPECT_FALSE(object.alive());
        EXPECT_TRUE(object == nullptr);
        EXPECT_NONFATAL_FAILURE(EXPECT_EQ(object.get(), nullptr),
                                "GameObject 'Target' was used after the object was destroyed");
        EXPECT_NONFATAL_FAILURE(EXPECT_EQ(component.get(), nullptr), "Marker 'Target'");
        // A copy is a handle of its own, reported on its own.
        EXPECT_NONFATAL_FAILURE(EXPECT_EQ(copy.get(), nullptr), "'Target'");
        // Reported once per handle: the next use is refused quietly.
        EXPECT_EQ(object.get(), nullptr);
        Engine::Shutdown();
    }
}

TEST_F(HandleTest, AComponentDestroyedAloneLeavesItsObjectsHandleAlive) {
    auto* target = GameObject::Create("Target");
    Handle<GameObject> object = target;
    Handle<Marker> component = target->AddComponent<Marker>();
    GameObject::Destroy(component.get());
    Frame();
    EXPECT_EQ(object.get(), target);
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(component.get(), nullptr), "Marker 'Target'");
}

TEST_F(HandleTest, ANewObjectInTheOldOnesPlaceIsNotTheOldHandlesObject) {
    // Many deaths and births, so that freed memory and freed slots are both reused.
    Handle<GameObject> old = GameObject::Create("Old");
    GameObject* oldAddress = old.get();
    GameObject::Destroy(oldAddress);
    Frame();
    for (int i = 0; i < 64; ++i) {
        auto* fresh = GameObject::Create("Fresh");
        Handle<GameObject> freshHandle = fresh;
        EXPECT_EQ(freshHandle.get(), fresh);
        EXPECT_FALSE(old == fresh);
        EXPECT_FALSE(old.alive());
        GameObject::Destroy(fresh);
        Frame();
    }
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(old.get(), nullptr), "GameObject");
}

TEST_F(HandleTest, AnEmptyHandleIsNullWithoutAReport) {
    Handle<GameObject> empty;
    Handle<GameObject> fromNull = static_cast<GameObject*>(nullptr);
    EXPECT_EQ(empty.get(), nullptr);
    EXPECT_EQ(fromNull.get(), nullptr);
    EXPECT_TRUE(empty == fromNull);
    auto* live = GameObject::Create("Live");
    Handle<GameObject> h = live;
    EXPECT_TRUE(h == live);
    h.reset();
    EXPECT_EQ(h.get(), nullptr);
    EXPECT_EQ(live->name(), "Live");
}

}  // namespace
