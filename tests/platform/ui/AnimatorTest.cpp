#include "UiTestSupport.h"
#include "platform/anim/Animator.h"
#include "platform/core/Time.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "support/LogCapture.h"

namespace zarvel::platform {
namespace {

// What each dialog carries: the methods its animations call.
class DialogHooks : public Behaviour {
public:
    int shown = 0, closed = 0;
    void Awake() override {
        RegisterMethod("PlayAudioShow", [this] { ++shown; });
        // The closing event hides the dialog through this method, so a test sees both the call
        // count and the effect on activeSelf.
        RegisterMethod("DeactiveBox", [this] {
            ++closed;
            gameObject()->SetActive(false);
        });
    }
};

class DialogAnimator : public UiTest {
protected:
    // The hooks go on while the dialog is still active and before it is hidden. The Step at the
    // end runs one frame with it hidden, so each test begins from a settled, inactive dialog.
    void SetUp() override {
        UiTest::SetUp();
        canvas = MakeCanvas();
        dialog = MakeRect("MessageRate", canvas, Vec2(0), Vec2(300, 200));
        dialog->AddComponent<Image>();
        hooks = dialog->AddComponent<DialogHooks>();
        animator = Animator::AddDialogAnimator(dialog);
        dialog->SetActive(false);
        Step();
    }
    void Run(float seconds) {
        // One Step stands for a sixtieth of a second, so Run(0.5f) is about 30 steps. Rounding in
        // the float sum may add one, so checks after Run should not depend on an exact frame.
        for (float t = 0; t < seconds; t += 1.f / 60) Step();
    }
    GameObject *canvas, *dialog;
    DialogHooks* hooks;
    Animator* animator;
};

TEST_F(DialogAnimator, OpensThenClosesAndCallsTheClosingMethodOnce) {
    dialog->SetActive(true);
    animator->SetTrigger("TriOpen");
    EXPECT_EQ(animator->currentStateName(), "Open");
    EXPECT_EQ(hooks->shown, 1);
    // No Step has run since the trigger, so SetTrigger itself must enter the state, call the show
    // method and apply the first pose.
    EXPECT_LT(dialog->transform().localScale().x, 1);
    Run(0.5f);
    EXPECT_EQ(animator->currentStateName(), "Idle");
    EXPECT_FLOAT_EQ(dialog->transform().localScale().x, 1);
    EXPECT_FLOAT_EQ(dialog->GetComponent<CanvasGroup>()->alpha, 1);

    animator->SetTrigger("TriClose");
    EXPECT_EQ(animator->currentStateName(), "Close");
    // A tenth of a second is partway through closing: the alpha is already falling, but the method
    // that hides the dialog has not been called.
    Run(0.1f);
    EXPECT_TRUE(dialog->activeSelf());
    EXPECT_LT(dialog->GetComponent<CanvasGroup>()->alpha, 1);
    // Runs far past the end of the clip, so a closing method called again would show up as a count
    // above 1.
    Run(1);
    EXPECT_FALSE(dialog->activeSelf());
    EXPECT_EQ(hooks->closed, 1);
    EXPECT_EQ(hooks->shown, 1);
}

TEST_F(DialogAnimator, OpensWhicheverComesFirstTriggerOrActivation) {
    animator->SetTrigger("TriOpen");  // set while the dialog is still hidden
    dialog->SetActive(true);
    EXPECT_EQ(animator->currentStateName(), "Open");
    // Entering the state uses the trigger up. If it stayed set, it could open the dialog a second
    // time.
    EXPECT_FALSE(animator->IsTriggerSet("TriOpen"));
}

TEST_F(DialogAnimator, ResetTriggerCancelsAPendingOpen) {
    animator->SetTrigger("TriOpen");
    animator->ResetTrigger("TriOpen");
    dialog->SetActive(true);
    Run(0.1f);
    EXPECT_EQ(animator->currentStateName(), "Idle");
    EXPECT_EQ(hooks->shown, 0);
}

TEST_F(DialogAnimator, PlaysWhileTheGameIsPaused) {
    // With a time scale of 0 scaled time stands still, so reaching Idle shows that this animator
    // runs on unscaled time without being told to here.
    Time::timeScale = 0;
    dialog->SetActive(true);
    animator->SetTrigger("TriOpen");
    Run(0.5f);
    EXPECT_EQ(animator->currentStateName(), "Idle");
    animator->SetTrigger("TriClose");
    Run(0.5f);
    EXPECT_EQ(hooks->closed, 1);
}

TEST_F(DialogAnimator, ReopensAfterClosing) {
    for (int round = 1; round <= 2; ++round) {
        // The previous round ended with the dialog deactivated, so it has to be activated again
        // before it can open.
        dialog->SetActive(true);
        animator->SetTrigger("TriOpen");
        Run(0.4f);
        animator->SetTrigger("TriClose");
        Run(0.4f);
        EXPECT_EQ(hooks->closed, round);
        EXPECT_EQ(hooks->shown, round);
        EXPECT_FALSE(dialog->activeSelf());
    }
}

TEST_F(UiTest, ClosingWithoutAnAnsweringBehaviourDeactivatesTheDialog) {
    GameObject* canvas = MakeCanvas();
    GameObject* dialog = MakeRect("Box", canvas, Vec2(0), Vec2(100, 100));
    auto* animator = Animator::AddDialogAnimator(dialog);
    // There is no DialogHooks here to hide the box, so the animator must do it by itself when the
    // closing event finds no method.
    animator->SetTrigger("TriClose");
    for (int i = 0; i < 30; ++i) Step();
    EXPECT_FALSE(dialog->activeSelf());
}

TEST_F(UiTest, ClipEventsFireOncePerPassEvenWithLongFrames) {
    GameObject* go = GameObject::Create("Counter");
    struct Beat : Behaviour {
        int beats = 0;
        void Awake() override {
            RegisterMethod("UpdateValueCount", [this] { ++beats; });
        }
    };
    auto* beat = go->AddComponent<Beat>();
    auto clip = std::make_shared<AnimatorClip>();
    // The scale falls from 1.5 to 1 over one second, so halfway it is 1.25. The event sits at the
    // very end, where the loop wraps.
    clip->Add(AnimatorProperty::Scale, {{0, Vec4(1.5f)}, {1, Vec4(1)}}).On(1, "UpdateValueCount");
    clip->loop = true;
    auto controller = std::make_shared<AnimatorController>();
    controller->AddState("Count", clip);
    auto* animator = go->AddComponent<Animator>();
    animator->controller = controller;
    animator->Play("Count");
    // The animator is stepped directly, so the times are exact: 0.5, then 1.25, which wraps to
    // 0.25 after one event, then 0.75 with no further event.
    animator->Step(0.5f);
    EXPECT_EQ(beat->beats, 0);
    EXPECT_NEAR(go->transform().localScale().x, 1.25f, 1e-4);
    animator->Step(0.75f);  // crosses the end once
    EXPECT_EQ(beat->beats, 1);
    animator->Step(0.5f);
    EXPECT_EQ(beat->beats, 1);
    EXPECT_EQ(animator->currentStateName(), "Count");
}

TEST_F(UiTest, TransitionPanelClosesOverTheScreenAndStays) {
    GameObject* canvas = MakeCanvas();
    GameObject* panel = MakeFull("EffectPanel", canvas);
    GameObject* top = MakeFull("Top", panel);
    auto* animator = panel->AddComponent<Animator>();
    animator->controller = AnimatorController::TransitionPanel();
    animator->Play("Idle");
    EXPECT_FLOAT_EQ(panel->GetComponent<CanvasGroup>()->alpha, 0);
    EXPECT_FLOAT_EQ(top->transform().localScale().y, 0);
    animator->SetTrigger("TriClose");
    // Ninety steps are one and a half seconds. The state must still be Close afterwards, with the
    // child stretched to full height and the panel opaque.
    for (int i = 0; i < 90; ++i) Step();
    EXPECT_EQ(animator->currentStateName(), "Close");
    EXPECT_FLOAT_EQ(panel->GetComponent<CanvasGroup>()->alpha, 1);
    EXPECT_FLOAT_EQ(top->transform().localScale().y, 1);
}

}  // namespace
}  // namespace zarvel::platform

namespace zarvel::platform {
namespace {

TEST_F(UiTest, PanelCloseLeavesRemovalToItsOwner) {
    GameObject* canvas = MakeCanvas();
    GameObject* panel = MakeRect("Timer", canvas, Vec2(0), Vec2(100, 40));
    auto* animator = panel->AddComponent<Animator>();
    animator->controller = AnimatorController::Panel();
    animator->SetTrigger("TriOpen");
    for (int i = 0; i < 30; ++i) Step();
    animator->SetTrigger("TriClose");
    for (int i = 0; i < 30; ++i) Step();
    // Unlike the dialog, this controller leaves the object active after closing. It is merely
    // faded to alpha 0, and whoever owns it decides when to remove it.
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(animator->currentStateName(), "Close");
    EXPECT_FLOAT_EQ(panel->GetComponent<CanvasGroup>()->alpha, 0);
}

TEST_F(UiTest, CountdownBeatsOncePerSecondWhilePaused) {
    GameObject* number = GameObject::Create("Count");
    struct Counter : Behaviour {
        int beats = 0;
        void Awake() override {
            RegisterMethod("UpdateValueCount", [this] { ++beats; });
        }
    };
    auto* counter = number->AddComponent<Counter>();
    auto* animator = number->AddComponent<Animator>();
    animator->controller = AnimatorController::CountdownBeat();
    animator->updateMode = Animator::UpdateMode::UnscaledTime;
    Time::timeScale = 0;
    // Beats fall due at 1, 2 and 3 seconds. The extra half second keeps the end away from a beat,
    // so a small rounding error cannot change the count.
    for (int i = 0; i < 60 * 3 + 30; ++i) Step();  // three and a half seconds
    EXPECT_EQ(counter->beats, 3);
}

}  // namespace
}  // namespace zarvel::platform

namespace zarvel::platform {
namespace {

// A clip's event names a method; the object's behaviours must answer it, or the animator
// refuses the controller the first time it plays there, before anything of it shows.
struct Receiver : Behaviour {
    int calls = 0;
    void Awake() override {
        RegisterMethod("HideEffect", [this] { ++calls; });
    }
};

std::shared_ptr<const AnimatorController> Pop(const char* method, bool deactivate,
                                              bool ifAnswered) {
    auto clip = std::make_shared<AnimatorClip>();
    clip->name = "Win";
    clip->Add(AnimatorProperty::Scale, {{0, Vec4(0.5f)}, {0.5f, Vec4(2)}});
    if (ifAnswered)
        clip->OnIfAnswered(0.5f, method);
    else
        clip->On(0.5f, method, deactivate);
    auto c = std::make_shared<AnimatorController>();
    c->AddState("Win", clip);
    return c;
}

TEST_F(UiTest, AnEventNoBehaviourAnswersIsRefusedBeforeItPlays) {
    test::LogCapture log;
    GameObject* panel = GameObject::Create("PanelViewEnemy");
    auto* receiver = panel->AddComponent<Receiver>();
    auto* animator = panel->AddComponent<Animator>();
    animator->controller = Pop("HideEfect", false, false);  // one letter short
    for (int i = 0; i < 60; ++i) Step();
    EXPECT_TRUE(log.Contains("'HideEfect'")) << "the error names the method";
    EXPECT_TRUE(log.Contains("PanelViewEnemy")) << "and the object";
    EXPECT_EQ(animator->currentStateName(), "") << "nothing of the controller played";
    EXPECT_FLOAT_EQ(panel->transform().localScale().x, 1);
    EXPECT_EQ(receiver->calls, 0);
}

TEST_F(UiTest, ControllersAreCheckedAgainstTheirObjectWhenTheyFirstPlay) {
    struct Case {
        const char* what;
        const char* method;
        bool deactivate, ifAnswered, withReceiver;
        bool refused;
        int calls;  // answers after a second of play
    };
    const Case cases[] = {
        {"answered", "HideEffect", false, false, true, false, 1},
        {"misspelt", "HideEfect", false, false, true, true, 0},
        {"no receiver at all", "HideEffect", false, false, false, true, 0},
        {"case matters", "hideEffect", false, false, true, true, 0},
        {"deactivates when unanswered", "DeactiveBox", true, false, false, false, 0},
        {"may go unanswered", "PlayAudioShow", false, true, false, false, 0},
        {"may go unanswered, answered", "HideEffect", false, true, true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* go = GameObject::Create("Animated");
        Receiver* receiver = c.withReceiver ? go->AddComponent<Receiver>() : nullptr;
        auto* animator = go->AddComponent<Animator>();
        animator->controller = Pop(c.method, c.deactivate, c.ifAnswered);
        EXPECT_EQ(animator->UnansweredEvents().empty(), !c.refused);
        for (int i = 0; i < 60; ++i) Step();
        EXPECT_EQ(!animator->refusal().empty(), c.refused) << animator->refusal();
        EXPECT_EQ(animator->controller == nullptr, c.refused);
        EXPECT_EQ(animator->currentStateName(), c.refused ? "" : "Win");
        if (receiver) {
            EXPECT_EQ(receiver->calls, c.calls);
        }
        if (c.refused) {
            EXPECT_NE(animator->refusal().find(std::string("clip 'Win' calls '") + c.method + "'"),
                      std::string::npos);
        }
        EXPECT_EQ(go->activeSelf(), !c.deactivate);
        GameObject::Destroy(go);
        Step();
    }
}

TEST_F(UiTest, AControllerPutInPlaceOfABoundOneIsCheckedAgain) {
    GameObject* go = GameObject::Create("Animated");
    go->AddComponent<Receiver>();
    auto* animator = go->AddComponent<Animator>();
    animator->controller = Pop("HideEffect", false, false);
    Step();
    ASSERT_EQ(animator->currentStateName(), "Win");
    animator->controller = Pop("ShowEffect", false, false);
    animator->Play("Win");
    EXPECT_EQ(animator->controller, nullptr);
    EXPECT_NE(animator->refusal().find("'ShowEffect'"), std::string::npos);
    // A good one after the refusal plays again.
    animator->controller = Pop("HideEffect", false, false);
    animator->Play("Win");
    EXPECT_EQ(animator->currentStateName(), "Win");
    EXPECT_TRUE(animator->refusal().empty());
}

}  // namespace
}  // namespace zarvel::platform
