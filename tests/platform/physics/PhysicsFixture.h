/*
 * Gives the physics tests a fresh world, short factories for scene objects and a listener that
 * writes down what physics reports. SetUp names the layers and adds a PhysicsWorld to the global
 * engine, and TearDown shuts that engine down, so scenes do not carry over between tests. A test
 * creates objects, adds bodies and a Recorder, calls Steps, then reads the Recorder or the
 * transforms.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace zarvel::test {
using namespace ::zarvel::platform;

// Counts what physics tells an object.
struct Recorder : Behaviour {
    int collisionEnters = 0, collisionExits = 0, triggerEnters = 0, triggerExits = 0;
    // Replaced at each collision enter. Exits and triggers leave it as it was.
    std::vector<ContactPoint> lastContacts;
    // The other collider of the latest callback of any kind. Not owned, so it may outlive its
    // target once a test destroys objects.
    Collider* lastOther = nullptr;
    std::vector<std::string> log;

    void OnCollisionEnter(const Collision& c) override {
        ++collisionEnters;
        lastContacts = c.contacts;
        lastOther = c.collider;
        // Tests compare these strings exactly. Collisions log "enter X" and triggers "trigger
        // enter X".
        log.push_back("enter " + c.gameObject->name());
    }
    void OnCollisionExit(const Collision& c) override {
        ++collisionExits;
        lastOther = c.collider;
        log.push_back("exit " + c.gameObject->name());
    }
    void OnTriggerEnter(Collider* other) override {
        ++triggerEnters;
        lastOther = other;
        log.push_back("trigger enter " + other->gameObject()->name());
    }
    void OnTriggerExit(Collider* other) override {
        ++triggerExits;
        lastOther = other;
        log.push_back("trigger exit " + other->gameObject()->name());
    }
};

class PhysicsTest : public ::testing::Test {
public:
    // Bit positions for layer masks: terrain is 1 << 8, that is 256.
    static constexpr int kTerrain = 8, kBarrier = 9, kHero = 10;

    void SetUp() override {
        Layers::Define(kTerrain, "MCG-Terrain");
        Layers::Define(kBarrier, "MCG-Barrier");
        Layers::Define(kHero, "MCG-Hero");
        Engine::Get().AddSystem<PhysicsWorld>();
    }
    void TearDown() override { Engine::Shutdown(); }

    // Runs fixed steps without a full frame. Tests that destroy something or look at interpolation
    // call Frame as well.
    static void Steps(int n) {
        for (int i = 0; i < n; ++i) Engine::Get().FixedStepOnly();
    }

    static GameObject* Box(const std::string& name, const Vec3& pos, const Vec3& size,
                           int layer = Layers::kDefault) {
        auto* go = GameObject::Create(name);
        go->SetLayer(layer);
        // Layer and position are set before the collider is added, so it does not start out at the
        // origin on the default layer.
        go->transform().SetPosition(pos);
        go->AddComponent<BoxCollider>()->SetSize(size);
        return go;
    }
    static GameObject* Sphere(const std::string& name, const Vec3& pos, float radius,
                              int layer = Layers::kDefault) {
        auto* go = GameObject::Create(name);
        go->SetLayer(layer);
        go->transform().SetPosition(pos);
        go->AddComponent<SphereCollider>()->SetRadius(radius);
        return go;
    }
    // A dynamic box body that cannot tip over.
    static Rigidbody* Body(GameObject* go, bool gravity = true) {
        auto* rb = go->AddComponent<Rigidbody>();
        rb->SetUseGravity(gravity);
        rb->SetFreezeRotation(true);
        return rb;
    }
};

}  // namespace zarvel::test
