// The shared dialog behaviour, page switching, the menu's counters and rate prompt, and
// the pause and settings operations, on small scenes of their own.
#include <string>

#include "UiFixture.h"
#include "platform/anim/Animator.h"
#include "platform/device/Device.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "run/PageMainGame.h"
#include "state/ButtonStatus.h"
#include "state/DeactiveMessageBox.h"
#include "state/PageBehaviour.h"
#include "state/SaveLoadData.h"
#include "ui/MessagePauseGame.h"
#include "ui/MessageRate.h"
#include "ui/MessageSetting.h"
#include "ui/PageMainMenu.h"

namespace zarvel::test {
namespace {

using namespace platform;

// Builds a dialog in its closed state: the animator and the box behaviour are in place but the
// object is inactive, so a test has to go through OpenBox to show it.
GameObject* MakeDialog(const char* name) {
    auto* box = GameObject::Create(name);
    box->AddComponent<RectTransform>();
    Animator::AddDialogAnimator(box);
    box->AddComponent<DeactiveMessageBox>();
    box->SetActive(false);
    return box;
}

// Counts its starts, so a test can tell that a switch started the page once and did not merely
// show it.
class CountingPage : public PageBehaviour {
public:
    int starts = 0;
    void CallStart() override { ++starts; }
};

using Dialogs = UiFixture;

// Closing is not immediate: the box stays active while its animation plays and is hidden at the
// end of it. The waits here sit on either side of that moment.
TEST_F(Dialogs, ADialogOpensAndItsClosingAnimationHidesIt) {
    auto* box = MakeDialog("MessageRate");
    DeactiveMessageBox::OpenBox(box);
    EXPECT_TRUE(DeactiveMessageBox::IsOpen(box));
    // Thirty frames, enough for the opening animation to run out and leave the animator in Idle.
    Seconds(0.5);
    EXPECT_EQ(box->GetComponent<Animator>()->currentStateName(), "Idle");
    DeactiveMessageBox::CloseBox(box);
    // Two frames are about 0.033 s, too short for the closing animation, so the box must still
    // count as open.
    Frames(2);
    EXPECT_TRUE(DeactiveMessageBox::IsOpen(box)) << "still closing";
    Time::timeScale = 0;  // dialogs animate on real time
    Seconds(0.4);
    EXPECT_FALSE(box->activeSelf());
    // The time scale is still 0, so opening has to work on real time too. The wait is as long as
    // the one that hid the box, which would show up a close left over from before.
    DeactiveMessageBox::OpenBox(box);
    Seconds(0.4);
    EXPECT_TRUE(box->activeSelf()) << "opens again after a close";
}

// Disable and Enable must change two things together: whether the button reacts, and the colours
// of all three parts wired to the status.
TEST_F(Dialogs, ADisabledButtonCannotBePressedAndLooksDisabled) {
    auto* go = GameObject::Create("ButtonPause");
    go->AddComponent<RectTransform>();
    auto* background = go->AddComponent<Image>();
    auto* button = go->AddComponent<Button>();
    auto* label = GameObject::Create("Text", &go->transform());
    label->AddComponent<RectTransform>();
    auto* text = label->AddComponent<Text>();
    auto* icon = GameObject::Create("Icon", &go->transform())->AddComponent<Image>();
    auto* status = go->AddComponent<ButtonStatus>();
    status->myBackground = background;
    status->myText = text;
    status->myIcon = icon;
    status->Disable();
    EXPECT_FALSE(button->IsInteractable());
    EXPECT_EQ(background->color, status->disableColorBackground);
    EXPECT_EQ(text->color, status->disableColorText);
    // The icon has no colours of its own; it takes those of the text in both states.
    EXPECT_EQ(icon->color, status->disableColorText);
    status->Enable();
    EXPECT_TRUE(button->IsInteractable());
    EXPECT_EQ(background->color, status->enableColorBackground);
    EXPECT_EQ(icon->color, status->enableColorText);
}

// SwitchPage is given the containers, while the page behaviour sits on a child of the container,
// as it does here for the shop.
TEST_F(Dialogs, APageSwitchShowsExactlyTheTargetAndStartsIt) {
    auto* main = GameObject::Create("ContainMainGame");
    auto* shop = GameObject::Create("ContainShopItem");
    auto* page = GameObject::Create("MainCamera", &shop->transform())->AddComponent<CountingPage>();
    auto* empty = GameObject::Create("ContainAchievement");
    // This container has the child but no page behaviour on it, which is the case that must be
    // refused.
    GameObject::Create("MainCamera", &empty->transform());
    shop->SetActive(false);
    empty->SetActive(false);

    // A refused switch returns false and leaves both sides as they were. Hiding the old page
    // before checking the new one would leave the player with no page at all.
    EXPECT_FALSE(PageBehaviour::SwitchPage(main, empty)) << "a page without its behaviour";
    EXPECT_FALSE(PageBehaviour::SwitchPage(main, nullptr));
    EXPECT_TRUE(main->activeSelf());
    EXPECT_FALSE(empty->activeSelf());

    EXPECT_TRUE(PageBehaviour::SwitchPage(main, shop));
    EXPECT_FALSE(main->activeSelf());
    EXPECT_TRUE(shop->activeSelf());
    EXPECT_EQ(page->starts, 1);
}

// A menu cut down to what these tests use. Its fields are filled before the first frame runs, so
// the menu does not run a frame with its counters, boxes or page still null.
class MenuTest : public UiFixture {
protected:
    void SetUp() override {
        // This resets the registry, so whatever the test sets on Modules has to come after it.
        UiFixture::SetUp();
        Modules::containMainGame = GameObject::Create("ContainMainGame");
        auto* camera = GameObject::Create("Main Camera");
        menu = camera->AddComponent<PageMainMenu>();
        auto* skis = GameObject::Create("ButtonSkis");
        skis->AddComponent<RectTransform>();
        menu->parentSkis = skis;
        menu->textSkis = MakeText("TextSkis");
        menu->textKey = MakeText("TextKey");
        menu->rateBox = MakeDialog("RateBox");
        menu->rateBox->AddComponent<MessageRate>();
        menu->mesSetting = MakeDialog("MesSetting");
        auto* pageObject = GameObject::Create("PageMainGame");
        pageObject->SetActive(false);  // only its menu layer is read here
        menu->pageMainGame = pageObject->AddComponent<PageMainGame>();
        menu->pageMainGame->containUIMenu = GameObject::Create("ContainUIMenu");
        Frames(1);
    }
    static Text* MakeText(const char* name) {
        auto* go = GameObject::Create(name);
        go->AddComponent<RectTransform>();
        return go->AddComponent<Text>();
    }
    // Destroyed effects are left out, because a destroyed object may still be listed among its
    // parent's children.
    int Effects() const {
        int n = 0;
        for (Transform* c : menu->parentSkis->transform().children())
            n += !c->gameObject()->IsDestroyed() && c->gameObject()->name() == "EffectAddPoint";
        return n;
    }
    PageMainMenu* menu = nullptr;
};

// The counters are compared once per period, not on each change. The gains come at about 2.1 s and
// 2.6 s, both after the check at 2 s and before the one at 4 s, so they are shown together as 1 +
// 2 = 3.
TEST_F(MenuTest, TwoGainsWithinOnePeriodShowOneEffectWithTheirSum) {
    Seconds(2.1);
    EXPECT_EQ(Effects(), 0) << "nothing changed";
    Modules::totalSkis += 1;
    Seconds(0.5);
    Modules::totalSkis += 2;
    Seconds(1.5);  // the check at 4 s
    ASSERT_EQ(Effects(), 1);
    auto* effect = menu->parentSkis->transform().children().back()->gameObject();
    EXPECT_EQ(effect->GetComponent<Text>()->text, "+3");
    Seconds(0.35);
    EXPECT_EQ(menu->textSkis->text, std::to_string(Modules::totalSkis)) << "the total follows";
    EXPECT_EQ(Effects(), 0) << "the effect is gone";
    Modules::statusGame = StatusGame::play;
    Modules::totalKey += 4;
    // Longer than a whole period, so a check falls due during play and has to leave the key
    // counter alone.
    Seconds(2.1);
    EXPECT_EQ(menu->textKey->text, "") << "counters wait for the menu";
}

// The second row is the one that opens the prompt. Each other row fails for its own reason: too
// few launches, already rated, settings open, or a run in progress.
TEST_F(MenuTest, TheRatePromptWaitsForTheThirdLaunchAnIdleMenuAndNoRating) {
    struct Case {
        int launches, clickRate;
        bool settingsOpen;
        StatusGame status;
        bool opens;
    } cases[] = {
        {2, 0, false, StatusGame::menu, false}, {3, 0, false, StatusGame::menu, true},
        {3, 1, false, StatusGame::menu, false}, {3, 0, true, StatusGame::menu, false},
        {9, 0, false, StatusGame::play, false},
    };
    for (const auto& c : cases) {
        // The cases share one menu, so the box is hidden again first; otherwise the one opened by
        // the second row would still be showing in the third.
        menu->rateBox->SetActive(false);
        menu->mesSetting->SetActive(c.settingsOpen);
        Modules::totalUseGame = c.launches;
        Modules::clickRate = c.clickRate;
        // The menu is always started in menu status and the case's status is set afterwards, so
        // the last row covers a run that begins during the 1.1 s wait.
        Modules::statusGame = StatusGame::menu;
        menu->CallStart();
        Modules::statusGame = c.status;
        Seconds(1.1);
        EXPECT_EQ(menu->rateBox->activeSelf(), c.opens)
            << c.launches << " launches, rated " << c.clickRate << ", settings " << c.settingsOpen;
    }
}

// The two results are treated differently: the score of 812 replaces the lower 500, while the 7
// coins are added to the 40. No frame runs after the click, so all of it has to happen inside the
// call.
TEST_F(Dialogs, HomeFromThePauseKeepsABetterScoreAndTheRunsCoins) {
    auto* box = MakeDialog("MesPauseGame");
    auto* pause = box->AddComponent<MessagePauseGame>();
    DeactiveMessageBox::OpenBox(box);
    pause->ShowMessageBox();
    EXPECT_EQ(Time::timeScale, 0);
    Modules::totalScore = 500;
    Modules::scorePlayer = 812;
    Modules::totalCoin = 40;
    Modules::coinPlayer = 7;
    pause->ButtonHomeClick();
    // Showing the box stopped game time. Leaving it at 0 would freeze whatever runs on scaled time
    // after the pause.
    EXPECT_EQ(Time::timeScale, 1);
    EXPECT_FALSE(box->activeSelf()) << "at once, no animation";
    EXPECT_EQ(Modules::totalScore, 812);
    EXPECT_EQ(Modules::totalCoin, 47);
    // Read back from the store and not from the registry, so a total changed only in memory would
    // fail here.
    EXPECT_EQ(SaveLoadData::LoadData("SaveScore", true), "812") << "saved";
    EXPECT_EQ(SaveLoadData::LoadData("SaveCoin", true), "47");
}

// The listener is wired by hand, so SetValue alone must raise the change and bring the new
// sensitivity to the registry, the page and the store. No frame is run in between.
TEST_F(Dialogs, TheSliderAtItsRightEndGivesSensitivityHundredAndLowerThresholds) {
    auto* pageObject = GameObject::Create("Main Camera");
    pageObject->SetActive(false);  // the page's own start is not part of this
    auto* page = pageObject->AddComponent<PageMainGame>();
    auto* go = GameObject::Create("SliderSensitivity");
    go->AddComponent<RectTransform>();
    auto* slider = go->AddComponent<Slider>();
    auto* setting = GameObject::Create("MesSetting")->AddComponent<MessageSetting>();
    setting->sliderSensitivity = slider;
    setting->pageMainGame = page;
    slider->onValueChanged.AddListener([setting](float) { setting->SliderSensitivity(); });
    slider->SetValue(1);
    EXPECT_EQ(Modules::valueSensitivity, 100);
    // Full sensitivity takes 10 off the original distance on both axes. The originals stay as the
    // base, so repeated changes do not add up.
    EXPECT_FLOAT_EQ(page->minSwipeDistX, page->originSwipeDistX - 10);
    EXPECT_FLOAT_EQ(page->minSwipeDistY, page->originSwipeDistY - 10);
    // 0.333 of the range is 33.3, kept as the whole number 33.
    slider->SetValue(0.333f);
    EXPECT_EQ(Modules::valueSensitivity, 33);
    EXPECT_EQ(SaveLoadData::LoadData("SaveSensitivity", true), "33") << "saved at once";
}

}  // namespace
}  // namespace zarvel::test

namespace zarvel::test {
namespace {

// Only http and https addresses with a host and no space may reach the opener. The check belongs
// to OpenURL, since the opener set here accepts whatever it is given.
TEST_F(Dialogs, TheBrowserIsOnlyHandedWebAddresses) {
    std::vector<std::string> opened;
    platform::Device::SetUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    struct Case {
        const char* url;
        bool opens;
    } cases[] = {
        {"http://127.0.0.1:8780/Others/PrivacyPolicy.php", true},
        {"https://example.org/store?index=0", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"http://host/a b", false},
        {"--help", false},
        {"http://", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::Device::OpenURL(c.url), c.opens) << c.url;
    // Two rows are expected to open, so a count of two shows that the refused ones were stopped
    // before the opener and did not just return false.
    EXPECT_EQ(opened.size(), 2u);
    // The opener refers to the local vector, so it must be removed before the test returns.
    platform::Device::SetUrlOpener(nullptr);
}

}  // namespace
}  // namespace zarvel::test
