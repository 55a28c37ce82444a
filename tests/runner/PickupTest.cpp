// Pickups on the runner: coins by contact and by magnet, the multiplier, the timers, the
// booster buttons.
#include "lang/AllLanguages.h"
#include "platform/physics/BoxCollider.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "run/ButtonItemBuy.h"
#include "run/ItemInformation.h"
#include "run/PanelShowUseItem.h"
#include "runner/RunnerFixture.h"

namespace zarvel::test {
namespace {

class Pickups : public RunnerTest {
public:
    void SetUp() override {
        // The base set-up has to come first: it resets Modules to its defaults, and the objects
        // below are stored there.
        RunnerTest::SetUp();
        Modules::containMesItems = platform::GameObject::Create("ContainMesItems");
        Modules::textCoinPlay =
            platform::GameObject::Create("TextCoinPlay")->AddComponent<platform::Text>();
        Modules::textXPointPlay =
            platform::GameObject::Create("TextXPointPlay")->AddComponent<platform::Text>();
    }
    // A coin as the track has it: a trigger with its visible part as its first child,
    // placed during the run so it waits to be revealed.
    ItemInformation* Coin(platform::Vec3 at) {
        auto* go = platform::GameObject::Create("Coin");
        go->transform().SetPosition(at);
        auto* box = go->AddComponent<platform::BoxCollider>();
        box->SetSize({1, 1, 0.2f});
        box->SetTrigger(true);
        platform::GameObject::Create("Mesh", &go->transform());
        auto* item = go->AddComponent<ItemInformation>();
        // Start is run by hand, so a test can read checkShowItems and Collectable() right after
        // Coin returns, before any frame passes.
        item->CallStart();
        return item;
    }
    // Moves pickups toward the runner as the track does.
    static void Stream(std::initializer_list<ItemInformation*> items, int frames) {
        // Each pass moves the coins 0.5 towards negative z and then runs one frame, which makes 30
        // units a second at 60 frames. Inactive coins are skipped, and so are pulled ones, so that
        // this movement is not added to the magnet's.
        for (int i = 0; i < frames; ++i) {
            for (auto* it : items)
                if (it->gameObject()->activeSelf() && !it->pulled)
                    it->transform().Translate({0, 0, -0.5f});
            Frames(1);
        }
    }
};

TEST_F(Pickups, ACoinInTheLaneIsCountedOnceRevealed) {
    SpawnRunner();
    auto* coin = Coin({0, 1, 20});
    EXPECT_TRUE(coin->checkShowItems) << "waits to be revealed";
    EXPECT_FALSE(coin->Collectable());
    Stream({coin}, 60);
    EXPECT_FALSE(coin->gameObject()->activeSelf());
    EXPECT_EQ(Modules::coinPlayer, 1);
    EXPECT_EQ(Modules::textCoinPlay.get()->text, "1");
}

// Twenty frames carry the coin 10 units, from z 3 to z -7, straight through the runner's place, so
// a count of zero comes from the missing reveal and not from a missed contact.
TEST_F(Pickups, AnUnrevealedCoinIsNotCollected) {
    SpawnRunner();
    auto* coin = Coin({0, 1, 3});
    Modules::rangeShowCoin = 0;  // never comes into sight
    Stream({coin}, 20);
    EXPECT_EQ(Modules::coinPlayer, 0);
}

// Stream changes z alone, so coins at x -5 and 5 would pass by a runner in lane 0. A count of 2
// therefore shows that the magnet brought both in.
TEST_F(Pickups, TheMagnetPullsCoinsFromTheOtherLanes) {
    HeroController* hero = SpawnRunner();
    hero->RunFunctionItem(TypeItems::magnet, 0, false);
    EXPECT_TRUE(Modules::useMagnet);
    EXPECT_TRUE(PanelShowUseItem::Shown(TypeItems::magnet));
    auto* left = Coin({-5, 1, 8});
    auto* right = Coin({5, 1, 12});
    Frames(1);  // revealed within sight
    Stream({left, right}, 200);
    EXPECT_EQ(Modules::coinPlayer, 2);
    EXPECT_FALSE(left->gameObject()->activeSelf());
    EXPECT_FALSE(left->pulled);
}

TEST_F(Pickups, TheMagnetInTheRunnersHandPullsCoinsToTheHand) {
    const auto worn = catalogue.MakeItemTemplates(nullptr);
    // Template i belongs to entry i of wornItems(), so the magnet's template is found by the field
    // name at the same index.
    for (size_t i = 0; i < worn.size(); ++i)
        if (catalogue.wornItems()[i].field == "itemMagnet") Modules::itemMagnet = worn[i];
    ASSERT_NE(Modules::itemMagnet, nullptr);
    HeroController* hero = SpawnRunner();
    hero->RunFunctionItem(TypeItems::magnet, 0, false);
    platform::GameObject* magnet = Modules::GetChildGameObject(hero->gameObject(), "Magnet");
    ASSERT_NE(magnet, nullptr);
    ASSERT_EQ(magnet->transform().parent()->gameObject()->name(), "handR");
    auto* left = Coin({-5, 1, 8});
    Frames(1);
    Stream({left}, 200);
    EXPECT_EQ(Modules::coinPlayer, 1) << "it reached the hand and counted";
    EXPECT_FALSE(left->pulled);
}

TEST_F(Pickups, CoinsInFlightGoBackUncountedWhenTheRunEnds) {
    HeroController* hero = SpawnRunner();
    hero->RunFunctionItem(TypeItems::magnet, 0, false);
    auto* segment = platform::GameObject::Create("Segment");
    auto* coin = Coin({5, 1, 8});
    coin->transform().SetParent(&segment->transform(), true);
    // Twelve frames, 0.2 s, are enough for the coin to be revealed and pulled but too few for it
    // to arrive. The assertion on pulled guards that timing: without a coin in flight the checks
    // below would prove nothing.
    Frames(12);
    ASSERT_TRUE(coin->pulled);
    Modules::statusGame = StatusGame::over;
    Frames(2);
    EXPECT_EQ(Modules::coinPlayer, 0);
    EXPECT_EQ(coin->transform().parent(), &segment->transform());
    EXPECT_FALSE(coin->pulled);
}

TEST_F(Pickups, TheMultiplierDoublesWhatTheBoosterMadeAndGivesItBack) {
    HeroController* hero = SpawnRunner();
    Modules::timeUseXPoint = {1, 1};
    hero->RunFunctionItem(TypeItems::scoreBooster, 0, true);
    EXPECT_EQ(Modules::xPointPlayer, 2);
    Modules::containEffectAddPoint = platform::GameObject::Create("ContainEffectAddPoint");
    hero->RunFunctionItem(TypeItems::xpoint, 0, false);
    EXPECT_EQ(Modules::xPointPlayer, 4);
    auto* popup = Modules::GetChildGameObject(Modules::containEffectAddPoint.get(), "TextXPoint");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetComponent<platform::Text>()->text, "+2");
    hero->RunFunctionItem(TypeItems::xpoint, 0, false);  // again: only the timer restarts
    EXPECT_EQ(Modules::xPointPlayer, 4);
    Frames(30);
    EXPECT_EQ(Modules::textXPointPlay.get()->text, "x4");
    EXPECT_EQ(Modules::containEffectAddPoint.get()->transform().childCount(), 0)
        << "gone after 0.3 s";
    Frames(60);
    EXPECT_EQ(Modules::xPointPlayer, 2);
    EXPECT_EQ(Modules::textXPointPlay.get()->text, "x2");
    EXPECT_FALSE(PanelShowUseItem::Shown(TypeItems::xpoint));
}

TEST_F(Pickups, TimersStandStillDuringAFlightButTheFlightsOwnRuns) {
    HeroController* hero = SpawnRunner();
    hero->RunFunctionItem(TypeItems::magnet, 0, false);
    hero->RunFunctionItem(TypeItems::jetpack, 0, false);
    EXPECT_TRUE(Modules::useRocket);
    EXPECT_FLOAT_EQ(Modules::speedAddMoreUse, 2.0f);
    auto timers = PanelShowUseItem::All();
    ASSERT_EQ(timers.size(), 2u);
    EXPECT_NE(timers[0]->numberSlot, timers[1]->numberSlot);
    Frames(30);
    for (auto* t : PanelShowUseItem::All()) {
        // The panels are told apart by code, so their order does not matter. The magnet's counter
        // must be exactly 0, while the jetpack's has only to be past 20 after 30 frames, which
        // leaves some slack in the timing.
        if (t->codeItemNow == TypeItems::magnet)
            EXPECT_EQ(t->runTimeCool, 0) << "the magnet's timer waits";
        else
            EXPECT_GT(t->runTimeCool, 20) << "the jetpack's counts";
    }
    EXPECT_GT(hero->transform().position().y, 5.0f) << "up in the air";
}

TEST_F(Pickups, StockPickupsAreCapped) {
    HeroController* hero = SpawnRunner();
    Modules::totalHeadStart = Modules::maxHeadstart;
    Modules::totalScoreBooster = 0;
    Modules::totalKey = 0;
    hero->RunFunctionItem(TypeItems::headStart, 0, false);
    // With false as the last argument the booster is added to the stock and xPointPlayer stays 1;
    // with true, as in the multiplier test, it takes effect at once and gives 2.
    hero->RunFunctionItem(TypeItems::scoreBooster, 0, false);
    hero->RunFunctionItem(TypeItems::key, 0, false);
    EXPECT_EQ(Modules::totalHeadStart, Modules::maxHeadstart);
    EXPECT_EQ(Modules::totalScoreBooster, 1);
    EXPECT_EQ(Modules::totalKey, 1);
    EXPECT_EQ(Modules::xPointPlayer, 1) << "a booster from the track goes to the stock";
}

TEST_F(Pickups, TheHeadStartButtonEndsTheTutorialAndStartsTheHoverbike) {
    Modules::containButtonBuy = platform::GameObject::Create("ContainButtonBuy");
    auto* panel = platform::GameObject::Create("PanelGameGuide");
    auto* text = platform::GameObject::Create("TextGuide", &panel->transform())
                     ->AddComponent<platform::Text>();
    auto* icon = platform::GameObject::Create("IconItemBuy", &panel->transform())
                     ->AddComponent<platform::Image>();
    Modules::panelGameGuide = panel;
    Modules::gameGuide = "YES";
    Modules::totalHeadStart = 2;
    Modules::totalScoreBooster = 1;
    HeroController* hero = SpawnRunner();
    ButtonItemBuy::CreateButtonItemBuys();
    auto* headStart = Modules::containButtonBuy.get()->transform().Find("headStart");
    ASSERT_NE(headStart, nullptr);
    ASSERT_NE(Modules::containButtonBuy.get()->transform().Find("scoreBooster"), nullptr);
    EXPECT_FALSE(Modules::allowUseHoverbike);
    auto* button = headStart->gameObject()->GetComponent<ButtonItemBuy>();
    button->ClickButton();
    EXPECT_EQ(Modules::totalHeadStart, 2) << "locked until the tutorial gets there";
    Modules::stepGuide = 4;
    Modules::totalSkis = 1;
    hero->UseSkis();  // step 4 to 5 with boosters: on to the head start
    EXPECT_EQ(Modules::stepGuide, 5);
    EXPECT_TRUE(icon->enabled());
    EXPECT_TRUE(Modules::allowUseHoverbike);
    button->ClickButton();
    EXPECT_EQ(Modules::gameGuide, "NO");
    EXPECT_EQ(text->text, AllLanguages::playBeginMove[0]);
    EXPECT_FALSE(icon->enabled());
    EXPECT_EQ(Modules::totalHeadStart, 1);
    EXPECT_TRUE(Modules::useCable) << "the head start is a hoverbike flight";
    Frames(70);
    EXPECT_FALSE(panel->activeSelf());
}

}  // namespace
}  // namespace zarvel::test
