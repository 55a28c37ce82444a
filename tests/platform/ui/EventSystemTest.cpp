/*
 * Sends simulated taps, presses and drags through the UI and checks which widget receives them.
 * The fixture stacks an input area, a lower button and an upper button as siblings in that order,
 * and listeners add to counters in the fixture. Each test changes one thing, such as visibility,
 * canvas order, screen size or an added cover, then compares the counters or asks EventSystem
 * directly. A gesture belongs to the widget it was pressed on, so several tests also check that
 * the input area counted nothing.
 */
#include "UiTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollRect.h"

namespace zarvel::platform {
namespace {

struct Counts {
    int down = 0, held = 0, up = 0, click = 0;
};

// A menu page: a full-screen input area under two overlapping buttons.
class PointerRouting : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        canvas = MakeCanvas();
        area = MakeFull("InputArea", canvas);
        // An Image with zero alpha in its colour still catches the pointer. That differs from a
        // CanvasGroup with zero alpha, which lets it through.
        area->AddComponent<Image>()->color = {0, 0, 0, 0};
        auto* trigger = area->AddComponent<EventTrigger>();
        trigger->onPointerDown.AddListener([this](auto&) { ++input.down; });
        trigger->onPointerHeld.AddListener([this](auto&) { ++input.held; });
        trigger->onPointerUp.AddListener([this](auto&) { ++input.up; });
        trigger->onPointerClick.AddListener([this](auto&) { ++input.click; });
        lower = MakeButton("Lower", Vec2(0, 0), &lowerClicks);
        upper = MakeButton("Upper", Vec2(60, 0), &upperClicks);  // overlaps the right part of lower
    }
    // The listener keeps the raw counter pointer, so the counter must outlive the button. Fixture
    // members do.
    GameObject* MakeButton(const char* name, Vec2 pos, int* clicks) {
        GameObject* go = MakeRect(name, canvas, pos, Vec2(100, 50));
        go->AddComponent<Image>();
        go->AddComponent<Button>()->onClick.AddListener([clicks] { ++*clicks; });
        return go;
    }
    // Screen point of a canvas point given from the screen centre (one pixel per unit here).
    static Vec2 At(float x, float y) { return Vec2(240 + x, 400 + y); }

    GameObject *canvas, *area, *lower, *upper;
    Counts input;
    int lowerClicks = 0, upperClicks = 0;
};

TEST_F(PointerRouting, TopMostButtonTakesTheClickAndTheInputAreaTheRest) {
    Step();
    // The lower button spans x from -50 to 50 and the upper from 10 to 110, so they share 10 to
    // 50.
    Tap(At(30, 0));  // inside both buttons: the later sibling is on top
    EXPECT_EQ(upperClicks, 1);
    EXPECT_EQ(lowerClicks, 0);
    Tap(At(-30, 0));  // only the lower button
    EXPECT_EQ(lowerClicks, 1);
    EXPECT_EQ(upperClicks, 1);
    EXPECT_EQ(input.down, 0);
    Tap(At(0, 200));  // nothing but the input area
    EXPECT_EQ(input.down, 1);
    EXPECT_EQ(input.up, 1);
    EXPECT_EQ(input.click, 1);
    EXPECT_EQ(lowerClicks + upperClicks, 2);
}

TEST_F(PointerRouting, HeldComesEveryFrameUntilRelease) {
    Step();
    Press(At(0, 200));
    // Each Move runs one frame, so three moves and one Step give four held calls. The press itself
    // adds none.
    for (int i = 0; i < 3; ++i) Move(At(float(i) * 5, 200));
    Step();  // still held without moving
    EXPECT_EQ(input.held, 4);
    Release();
    Step();
    EXPECT_EQ(input.held, 4);
    EXPECT_EQ(input.up, 1);
}

TEST_F(PointerRouting, ReleaseAwayFromThePressedButtonIsNoClick) {
    Step();
    // The release lands on the input area, yet neither side gets a click: the button because the
    // pointer left it, the area because the press did not start there.
    Press(At(-30, 0));
    Move(At(0, 200));
    Release();
    EXPECT_EQ(lowerClicks, 0);
    EXPECT_EQ(input.down + input.up + input.click, 0);  // the gesture belonged to the button
}

TEST_F(PointerRouting, DisabledButtonStillCoversTheInputArea) {
    // A button that is not interactable still takes the pointer and drops the click, so a tap on
    // it does not fall through to what lies behind.
    lower->GetComponent<Button>()->interactable = false;
    Step();
    Tap(At(-30, 0));
    EXPECT_EQ(lowerClicks, 0);
    EXPECT_EQ(input.click, 0);
}

TEST_F(PointerRouting, HiddenOrTransparentToRaycastsLetsThePointerThrough) {
    // The tapped point lies in both buttons, so both must step aside: one by being inactive, the
    // other by its group refusing raycasts.
    upper->SetActive(false);
    lower->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    Step();
    Tap(At(30, 0));
    EXPECT_EQ(upperClicks + lowerClicks, 0);
    EXPECT_EQ(input.click, 1);
}

TEST_F(PointerRouting, FadedOutPanelDoesNotCatchThePointer) {
    GameObject* panel = MakeFull("EffectPanel", canvas);
    panel->AddComponent<Image>();
    auto* group = panel->AddComponent<CanvasGroup>();
    Step();
    Tap(At(-30, 0));
    EXPECT_EQ(lowerClicks, 0);  // the panel covers the button
    // The panel stays active and keeps its Image; the group's alpha alone takes it out of the way.
    group->alpha = 0;
    Tap(At(-30, 0));
    EXPECT_EQ(lowerClicks, 1);
}

TEST_F(PointerRouting, ScriptedClickAtTheScreenCentreReachesTheWidget) {
    // The canvas scale follows the width here: 1080 / 480 is 2.25, whereas the height would give
    // 2.4.
    Screen::width = 1080;  // not the reference size: the centre must be scaled
    Screen::height = 1920;
    Step();
    auto centre = ScreenCentreOf(lower);
    ASSERT_TRUE(centre);
    EXPECT_NEAR(centre->x, 540, 0.01);
    EXPECT_NEAR(centre->y, 960, 0.01);
    // The visible part of the lower button, left of the upper one.
    auto left = ScreenCentreOf(lower).value() - Vec2(40 * 2.25f, 0);
    // 40 canvas units are 90 pixels at this scale. The point is at canvas x -40, inside the lower
    // button and clear of the upper one, which starts at 10.
    EXPECT_EQ(EventSystem::TargetAt(left), lower->GetComponent<Button>());
    EXPECT_EQ(EventSystem::TargetAt(*ScreenCentreOf(upper)), upper->GetComponent<Button>());
    Tap(*ScreenCentreOf(upper));
    EXPECT_EQ(upperClicks, 1);
    EXPECT_FALSE(ScreenCentreOf(nullptr));
}

TEST_F(PointerRouting, PressReachesOnlyWidgetsThatAreNotCovered) {
    GameObject* label = MakeFull("Label", upper);
    label->AddComponent<Image>();  // a raycast target inside the button
    EXPECT_TRUE(EventSystem::PressReaches(upper));
    EXPECT_TRUE(EventSystem::PressReaches(label));  // its press goes to its button
    // A later sibling reaching from -200 to 200 both ways, so it lies over the centres of both
    // buttons.
    GameObject* cover = MakeRect("Cover", canvas, Vec2(0), Vec2(400, 400));
    cover->AddComponent<Image>();
    EXPECT_FALSE(EventSystem::PressReaches(upper));
    cover->SetActive(false);
    upper->SetActive(false);
    EXPECT_FALSE(EventSystem::PressReaches(upper));
    EXPECT_TRUE(EventSystem::PressReaches(lower));
}

TEST_F(PointerRouting, HigherSortingOrderCanvasIsOnTop) {
    GameObject* popup = MakeCanvas("Popup");
    popup->GetComponent<Canvas>()->sortingOrder = 5;
    int popupClicks = 0;
    // Spans x from -50 to -10, wholly inside the lower button, so the canvas order decides who
    // gets the tap.
    GameObject* b = MakeRect("Ok", popup, Vec2(-30, 0), Vec2(40, 40));
    b->AddComponent<Image>();
    b->AddComponent<Button>()->onClick.AddListener([&] { ++popupClicks; });
    Step();
    Tap(At(-30, 0));
    EXPECT_EQ(popupClicks, 1);
    EXPECT_EQ(lowerClicks, 0);
}

TEST_F(PointerRouting, DraggingAListTakesTheGestureFromItsButton) {
    GameObject* list = MakeRect("List", canvas, Vec2(0, -200), Vec2(200, 200));
    list->AddComponent<Image>();
    auto* scroll = list->AddComponent<ScrollRect>();
    GameObject* content = GameObject::Create("Content", &list->transform());
    auto* crt = content->AddComponent<RectTransform>();
    // The content hangs from the top edge of the list and takes its width. It is 600 tall in a
    // view of 200, so it can scroll by 400.
    crt->anchorMin = Vec2(0, 1);
    crt->anchorMax = Vec2(1, 1);
    crt->pivot = Vec2(0.5f, 1);
    crt->sizeDelta = Vec2(0, 600);
    scroll->content = crt;
    int rowClicks = 0;
    GameObject* row = GameObject::Create("Row", &content->transform());
    auto* rrt = row->AddComponent<RectTransform>();
    rrt->Place(Vec2(0.5f, 1), Vec2(0, -50), Vec2(180, 60));
    row->AddComponent<Image>();
    row->AddComponent<Button>()->onClick.AddListener([&] { ++rowClicks; });
    Step();
    Vec2 rowCentre = *ScreenCentreOf(row);
    Tap(rowCentre);
    EXPECT_EQ(rowClicks, 1);
    Press(rowCentre);
    // Eight moves of 10 pixels give 80, and the list must have moved by all of it, with nothing
    // lost to a drag threshold.
    for (int i = 1; i <= 8; ++i) Move(rowCentre + Vec2(0, 10.f * float(i)));
    EXPECT_NEAR(crt->anchoredPosition.y, 80, 0.01);  // the list follows the finger
    Release();
    // The row moved along with the finger, so the release is still over it. The drag alone keeps
    // it from counting as a click.
    EXPECT_EQ(rowClicks, 1);
    // Inertia carries the list on after the release, and it stops inside its bounds.
    float afterRelease = crt->anchoredPosition.y;
    // The release runs a frame too, so inertia has already carried the list a little past 80.
    EXPECT_GT(afterRelease, 80);
    for (int i = 0; i < 240; ++i) Step();
    EXPECT_GT(crt->anchoredPosition.y, afterRelease);
    // The scroll range ends at 400; the extra half unit is tolerance.
    EXPECT_LE(crt->anchoredPosition.y, 400.5f);
    EXPECT_EQ(input.down, 0);
}

}  // namespace
}  // namespace zarvel::platform
