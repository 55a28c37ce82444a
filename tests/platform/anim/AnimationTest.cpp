#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/anim/Animation.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/assets/AssetPaths.h"
#include "platform/assets/GltfLoader.h"
#include "platform/assets/GltfModel.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

using namespace zarvel::platform;

namespace {

// The size in degrees of the turn that takes a to b: inverse(a) * b leaves only the difference, so
// equal rotations give 0.
float Angle(const Quat& a, const Quat& b) {
    return glm::degrees(glm::angle(glm::inverse(a) * b));
}

// The generated runner, instantiated with its clip player.
class GeneratedRunner : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp makes gtest skip the test body, so the tests can use root, anim and
    // legL without checking them again.
    void SetUp() override {
        Engine::Shutdown();
        std::string err;
        model = GltfLoader::Load(AssetPaths::FindGenerated("models/Hero001.glb"), err);
        ASSERT_TRUE(model) << err;
        root = ModelInstantiate(model);
        ASSERT_TRUE(root);
        // ModelInstantiate adds the clip player itself; the fixture only looks it up.
        anim = root->GetComponent<Animation>();
        ASSERT_TRUE(anim);
        legL = Find(&root->transform(), "legL");
        ASSERT_TRUE(legL);
    }
    void TearDown() override { Engine::Shutdown(); }
    // Searches depth first, starting with t itself, and returns the first transform of that name,
    // or null when there is none.
    static Transform* Find(Transform* t, const std::string& name) {
        if (t->gameObject()->name() == name) return t;
        for (auto* c : t->children())
            if (auto* f = Find(c, name)) return f;
        return nullptr;
    }
    // With the default step the frame count reads as tenths of a second: Run(5) is 0.5 s.
    void Run(int frames, double dt = 0.1) {
        for (int i = 0; i < frames; ++i) Engine::Get().Frame(dt);
    }
    // Kept for the test that reads the clips' channels directly.
    ModelDataPtr model;
    // This and the two pointers below refer to objects that live in the engine's scene; the
    // fixture does not own them.
    GameObject* root = nullptr;
    Animation* anim = nullptr;
    Transform* legL = nullptr;
};

TEST_F(GeneratedRunner, HasEveryClipTheRunnerPlays) {
    for (const char* name : {"aniRunNormal",
                             "aniRunMagnet",
                             "aniRunSkis",
                             "aniRunSkisMagnet",
                             "aniRunRocket",
                             "aniRunRocketMagnet",
                             "aniRunJumper",
                             "aniRunCable",
                             "aniRunCableMagnet",
                             "aniRunBonus",
                             "aniJumpNormal",
                             "aniJumpMagnet",
                             "aniJumpSkis",
                             "aniJumpSkisMagnet",
                             "aniJumpPower",
                             "aniJumpMagnetPower",
                             "aniJumpSkisPower",
                             "aniJumpSkisMagnetPower",
                             "aniDownNormal",
                             "aniDownMagnet",
                             "aniDownSkis",
                             "aniDownSkisMagnet",
                             "aniLeftNormal",
                             "aniRightNormal",
                             "aniLeftMagnet",
                             "aniRightMagnet",
                             "aniLeftRocket",
                             "aniRightRocket",
                             "aniLeftRocketMagnet",
                             "aniRightRocketMagnet",
                             "aniLeftSkis",
                             "aniRightSkis",
                             "aniLeftSkisMagnet",
                             "aniRightSkisMagnet",
                             "aniLeftCable",
                             "aniRightCable",
                             "aniLeftCableMagnet",
                             "aniRightCableMagnet",
                             "aniLeftSkisWall",
                             "aniRightSkisWall",
                             "aniLeftSkisWallMagnet",
                             "aniRightSkisWallMagnet",
                             "aniFallNormal",
                             "aniFallMagnet",
                             "aniFallSkis",
                             "aniFallSkisMagnet",
                             "aniFallRocket",
                             "aniFallJumper",
                             "aniFallCable",
                             "aniDieFront",
                             "aniDieBack",
                             "aniDieBackScene",
                             "aniDieCatch",
                             "aniMoveUp",
                             "aniMoveDown",
                             "aniDriver",
                             "aniIdleMenu",
                             "aniActionMenu",
                             "aniOhNoMenu",
                             "aniSideLeft",
                             "aniSideRight",
                             "aniCallSkis"}) {
        // The ASSERT stops at the first name the model lacks, before the null state would be used.
        const AnimationState* s = anim->GetState(name);
        ASSERT_TRUE(s) << name;
        EXPECT_GT(s->length(), 0) << name;
    }
    // Every clip poses every bone, so switching clips never leaves a limb behind.
    for (const auto& clip : model->clips)
        for (const char* bone : {"hips", "torso", "head", "armL", "forearmL", "armR", "forearmR",
                                 "legL", "shinL", "legR", "shinR", "footL", "footR"}) {
            // Only a rotation channel counts: a bone that a clip merely moves would keep the turn
            // given to it by the clip before.
            bool found = false;
            for (const auto& ch : clip.channels)
                found |= ch.node == bone && ch.path == AnimationChannel::Path::Rotation;
            EXPECT_TRUE(found) << clip.name << " leaves " << bone << " out";
        }
    // The wrap mode comes with the clip from the model; no test code has set it here.
    EXPECT_EQ(anim->GetState("aniRunNormal")->wrapMode, WrapMode::Loop);
    EXPECT_EQ(anim->GetState("aniJumpNormal")->wrapMode, WrapMode::Once);
}

TEST_F(GeneratedRunner, OnceClipRunsToItsEndHoldsTheLastPoseAndReportsFinished) {
    AnimationState* jump = anim->GetState("aniJumpNormal");
    ASSERT_TRUE(jump);
    EXPECT_FLOAT_EQ(jump->length(), 3.0f);
    // At double speed two clip seconds pass per game second, so the 3 s clip lasts 1.5 s. The
    // first five frames bring its time to 0.5 * 2 = 1.
    jump->speed = 2;
    jump->time = 0;
    jump->wrapMode = WrapMode::Once;
    ASSERT_TRUE(anim->Play("aniJumpNormal"));
    Run(5);  // 0.5 s at double speed
    EXPECT_NEAR(jump->time, 1.0f, 1e-4);
    EXPECT_TRUE(anim->IsPlaying("aniJumpNormal"));
    EXPECT_FALSE(anim->IsFinished("aniJumpNormal"));
    // Sixteen frames in all make 1.6 s, or 3.2 clip seconds, but the time stops at the length, 3.
    // From then on IsPlaying is false and IsFinished true.
    Run(11);  // past 1.5 s
    EXPECT_FALSE(anim->IsPlaying("aniJumpNormal"));
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_TRUE(anim->IsFinished("aniJumpNormal"));
    EXPECT_FLOAT_EQ(jump->time, 3.0f);
    // The landing pose of the clip: left leg forward 25 degrees, and it stays there.
    EXPECT_LT(Angle(legL->localRotation(), EulerDegrees({-25, 0, 0})), 0.1f);
    // More frames after the end must not put the bone back to its rest pose.
    Run(3);
    EXPECT_LT(Angle(legL->localRotation(), EulerDegrees({-25, 0, 0})), 0.1f);
    // Played again, it starts over.
    anim->Play("aniJumpNormal");
    // Play itself clears the finished state and sets the time to 0; no frame has run in between.
    EXPECT_FALSE(anim->IsFinished("aniJumpNormal"));
    EXPECT_FLOAT_EQ(jump->time, 0);
}

TEST_F(GeneratedRunner, LoopWrapsItsTimeAndDrivesTheBones) {
    AnimationState* run = anim->GetState("aniRunNormal");
    EXPECT_FLOAT_EQ(run->length(), 2.0f);
    run->speed = 1;
    anim->Play("aniRunNormal");
    Run(25);  // 2.5 s: half a second into the second cycle
    EXPECT_TRUE(anim->IsPlaying("aniRunNormal"));
    EXPECT_FALSE(anim->IsFinished("aniRunNormal"));
    // The 2.5 s played are 0.5 s past the 2 s length. The tolerance allows for the rounding that
    // 25 added steps of 0.1 collect.
    EXPECT_NEAR(run->time, 0.5f, 1e-3);
    EXPECT_LT(Angle(legL->localRotation(), EulerDegrees({10, 0, 0})), 0.5f);  // the passing pose
    Transform* hips = Find(&root->transform(), "hips");
    // The hips are moved as well as turned, so this covers the translation channel besides the
    // rotation read above.
    EXPECT_NEAR(hips->localPosition().y, 0.93f, 2e-3);
}

TEST_F(GeneratedRunner, PlayingAClipStopsTheOthersAndAPausedGameFreezesIt) {
    anim->Play("aniRunNormal");
    Run(3);
    anim->Play("aniDownNormal");
    EXPECT_FALSE(anim->IsPlaying("aniRunNormal"));
    EXPECT_TRUE(anim->IsPlaying("aniDownNormal"));
    EXPECT_EQ(anim->currentClip(), "aniDownNormal");
    // The clip that was replaced is rewound, not paused where it stood after 0.3 s.
    EXPECT_FLOAT_EQ(anim->GetState("aniRunNormal")->time, 0);
    // The scale multiplies the frame time, so the five frames below still run but bring the clip
    // no further.
    Time::timeScale = 0;
    float before = anim->GetState("aniDownNormal")->time;
    Run(5);
    EXPECT_FLOAT_EQ(anim->GetState("aniDownNormal")->time, before);
    // timeScale is static and would otherwise stay 0 beyond this point.
    Time::timeScale = 1;
    // An unknown name is refused without stopping the clip already playing.
    EXPECT_FALSE(anim->Play("noSuchClip"));
    EXPECT_TRUE(anim->IsPlaying("aniDownNormal"));
}

TEST_F(GeneratedRunner, CrossFadeBlendsFromTheCurrentPose) {
    anim->Play("aniIdleMenu");
    Run(1);
    // A copy, because the fade goes on to overwrite the bone's rotation.
    Quat idle = legL->localRotation();
    ASSERT_TRUE(anim->CrossFade("aniDownSkis", 1.0f));
    Run(5);                                     // halfway through the fade
    Quat target = EulerDegrees({-60, 0, -12});  // the crouch of the clip at 0.5 s
    // Halfway through, the leg has to lie between the two poses: still more than 5 degrees from
    // the target, yet nearer to the idle pose than the target is. A jump to either end fails one
    // of the two checks.
    float mid = Angle(legL->localRotation(), target);
    EXPECT_GT(mid, 5.f);
    EXPECT_LT(Angle(legL->localRotation(), idle), Angle(idle, target));
    // Eleven frames make 1.1 s, past the 1 s fade, so nothing of the idle pose may remain.
    Run(6);
    EXPECT_LT(Angle(legL->localRotation(), EulerDegrees({-60, 0, -12})), 0.5f);
}

// A clip built by hand: bones found by name below the player, none elsewhere.
TEST(Animation, DrivesDescendantsByNameOnly) {
    Engine::Shutdown();
    GameObject* a = GameObject::Create("A");
    GameObject* bone = GameObject::Create("bone", &a->transform());
    GameObject* other = GameObject::Create("bone");  // same name, not below A
    AnimationClipData clip{"slide", 1.0f, false, {}};
    // The keys run straight from x = 0 at 0 s to x = 4 at 1 s. Five frames of 0.05 s reach 0.25 s,
    // so the bone stands at 4 * 0.25 = 1. A translation leaves the fourth number of each value
    // unused.
    clip.channels.push_back(
        {"bone", AnimationChannel::Path::Translation, false, {0, 1}, {{0, 0, 0, 0}, {4, 0, 0, 0}}});
    auto* anim = a->AddComponent<Animation>();
    anim->AddClip(clip);
    anim->Play("slide");
    for (int i = 0; i < 5; ++i) Engine::Get().Frame(0.05);
    EXPECT_NEAR(bone->transform().localPosition().x, 1.0f, 1e-4);
    EXPECT_FLOAT_EQ(other->transform().localPosition().x, 0);
    a->SetActive(false);  // an inactive player does not advance
    for (int i = 0; i < 5; ++i) Engine::Get().Frame(0.05);
    // Still the 0.25 s from before the player was switched off; had it gone on, it would be 0.5 s.
    EXPECT_NEAR(anim->GetState("slide")->time, 0.25f, 1e-4);
    Engine::Shutdown();
}

// The tree below a playing clip changes between frames: the bone it drives from then on is
// the first one of its name below the player, as if looked up afresh.
struct TreeChange {
    const char* name;
    // The player A holds "bone" and "spare"; "stray" is a root named "bone" elsewhere.
    std::function<void(GameObject* a, GameObject* bone, GameObject* spare, GameObject* stray)>
        change;
    int driven;               // 0 bone, 1 spare, 2 stray, -1 none of them
    bool bonePlayer = false;  // "bone" starts with a clip player of its own
    bool boneGone = false;    // the change destroys "bone"
};

const TreeChange kTreeChanges[] = {
    {"Unchanged", [](GameObject*, GameObject*, GameObject*, GameObject*) {}, 0},
    {"Renamed",
     [](GameObject*, GameObject* bone, GameObject* spare, GameObject*) {
         bone->SetName("old");
         spare->SetName("bone");
     },
     1},
    {"Destroyed",
     [](GameObject*, GameObject* bone, GameObject*, GameObject*) { GameObject::Destroy(bone); }, -1,
     false, true},
    {"DestroyedAndAnotherNamed",
     [](GameObject*, GameObject* bone, GameObject* spare, GameObject*) {
         GameObject::Destroy(bone);
         spare->SetName("bone");
     },
     1, false, true},
    {"MovedInAndOut",
     [](GameObject* a, GameObject* bone, GameObject*, GameObject* stray) {
         bone->transform().SetParent(nullptr);
         stray->transform().SetParent(&a->transform());
     },
     2},
    {"Reordered",
     [](GameObject*, GameObject*, GameObject* spare, GameObject*) {
         spare->SetName("bone");
         spare->transform().SetSiblingIndex(0);
     },
     1},
    {"GivenAPlayerOfItsOwn",
     [](GameObject*, GameObject* bone, GameObject*, GameObject*) {
         bone->AddComponent<Animation>();
     },
     -1},
    {"ItsOwnPlayerDestroyed",
     [](GameObject*, GameObject* bone, GameObject*, GameObject*) {
         GameObject::Destroy(bone->GetComponent<Animation>());
     },
     0, true},
};

class AnimationTreeChange : public ::testing::TestWithParam<TreeChange> {};

TEST_P(AnimationTreeChange, NextFrameDrivesTheBoneNowNamed) {
    const TreeChange& c = GetParam();
    Engine::Shutdown();
    GameObject* a = GameObject::Create("A");
    GameObject* bone = GameObject::Create("bone", &a->transform());
    GameObject* spare = GameObject::Create("spare", &a->transform());
    GameObject* stray = GameObject::Create("bone");
    if (c.bonePlayer) bone->AddComponent<Animation>();
    AnimationClipData clip{"slide", 1.0f, true, {}};
    clip.channels.push_back(
        {"bone", AnimationChannel::Path::Translation, false, {0, 1}, {{1, 0, 0, 0}, {5, 0, 0, 0}}});
    auto* anim = a->AddComponent<Animation>();
    anim->AddClip(clip);
    anim->Play("slide");
    for (int i = 0; i < 3; ++i) Engine::Get().Frame(0.05);
    c.change(a, bone, spare, stray);
    // What the change destroyed is deleted at the end of its frame.
    GameObject* objects[] = {c.boneGone ? nullptr : bone, spare, stray};
    // The frame of the change ends with what it destroyed gone; the one after is judged.
    for (int frame = 0; frame < 2; ++frame) {
        for (GameObject* o : objects)
            if (o) o->transform().SetLocalPosition({-1, 0, 0});
        Engine::Get().Frame(0.05);
    }
    for (int i = 0; i < 3; ++i) {
        if (!objects[i]) continue;
        const float x = objects[i]->transform().localPosition().x;
        if (i == c.driven)
            EXPECT_GT(x, 0) << "not driven: " << objects[i]->name() << " #" << i;
        else
            EXPECT_EQ(x, -1) << "driven: " << objects[i]->name() << " #" << i;
    }
    Engine::Shutdown();
}

INSTANTIATE_TEST_SUITE_P(Changes, AnimationTreeChange, ::testing::ValuesIn(kTreeChanges),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

}  // namespace

namespace {

// A system whose step creates the first clip player, as a contact callback might.
struct Counting : EngineSystem {
    int steps = 0;
    void FixedStep() override { ++steps; }
};
// Creating the first Animation brings the AnimationSystem into the engine, here while the engine
// is walking its list of systems. The walk therefore has to cope with a list that grows, and
// perhaps moves in memory, under it.
class SpawnsAnimation : public EngineSystem {
public:
    void FixedStep() override {
        // Only the first step spawns; later ones would add another player and eight more systems.
        if (added) return;
        GameObject::Create("Spawned")->AddComponent<Animation>();
        // Enough systems to make the list grow under the loop.
        for (int i = 0; i < 8; ++i) added = &Engine::Get().AddSystem<Counting>();
    }
    // Points at the last of the eight systems, and once set also marks the work as done.
    Counting* added = nullptr;
};

TEST(Animation, FirstPlayerMayBeCreatedInsideAnEngineHook) {
    Engine::Shutdown();
    // The reference is used again after the list has grown, so a system must keep its address
    // while others are added.
    auto& spawner = Engine::Get().AddSystem<SpawnsAnimation>();
    // Exactly one pass, so the counts below can be exact.
    Engine::Get().FixedStepOnly();
    ASSERT_TRUE(Engine::Get().GetSystem<AnimationSystem>());
    EXPECT_EQ(Engine::Get().GetSystem<AnimationSystem>()->animationCount(), 1u);
    ASSERT_TRUE(spawner.added);
    EXPECT_EQ(spawner.added->steps, 1);  // systems added by a hook join that same pass
    Engine::Shutdown();
}

}  // namespace
