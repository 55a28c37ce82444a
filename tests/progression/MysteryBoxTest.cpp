// The mystery box page: one box per tap-to-open, one reward each, then the next page.
#include <gtest/gtest.h>

#include "platform/core/Prefab.h"
#include "platform/ui/Text.h"
#include "progression/ItemBonusInformation.h"
#include "progression/PageOpenMysteryBox.h"
#include "state/PageBehaviour.h"
#include "state/SaveLoadData.h"
#include "ui/UiFixture.h"

namespace zarvel::test {
namespace {

using namespace platform;

// A page that follows the boxes: counts its starts.
class FollowingPage : public PageBehaviour {
public:
    // Counting, and not just setting a flag, lets a test notice a page that is started twice.
    void CallStart() override { ++starts; }
    int starts = 0;
};

class MysteryBox : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        Modules::containOpenBox = Container("ContainOpenBox");
        page = Modules::containOpenBox.get()
                   ->transform()
                   .Find("MainCamera")
                   ->gameObject()
                   ->AddComponent<PageOpenMysteryBox>();
        for (int kind = 0; kind < 5; ++kind) {
            rewards[kind] = Prefab("Reward", [kind](Transform* parent) {
                auto* go = GameObject::Create("Reward", parent);
                auto* info = go->AddComponent<ItemBonusInformation>();
                info->codeItem = kind;
                info->indexInfo = kind;
                info->valueItem = kind == 0 ? Vec2(250, 250) : Vec2(2, 2);
                return go;
            });
            page->listItemBonus.push_back(&rewards[kind]);
        }
        box = Prefab("Box", [](Transform* parent) { return GameObject::Create("Box", parent); });
        page->mysteryBox = &box;
        page->containItemBonus = GameObject::Create("ContainItemBonus");
        page->textTitleItem = GameObject::Create("Title")->AddComponent<Text>();
        page->textStatus = GameObject::Create("Status")->AddComponent<Text>();
        page->textBox = GameObject::Create("Boxes")->AddComponent<Text>();
    }
    static GameObject* Container(const std::string& name) {
        auto* c = GameObject::Create(name);
        GameObject::Create("MainCamera", &c->transform());
        c->SetActive(false);
        return c;
    }
    // Everything the player owns that a box can pay.
    static long long Owned() {
        return Modules::totalCoin + Modules::totalKey + Modules::totalSkis +
               Modules::totalHeadStart + Modules::totalScoreBooster;
    }
    void Enter() {
        Modules::containOpenBox.get()->SetActive(true);
        page->CallStart();
    }
    // A tap, then long enough for the box to open and taps to be taken again.
    void Tap() {
        page->TapScene();
        Seconds(1.1);
    }
    static std::string Stored(const std::string& key) { return SaveLoadData::LoadData(key, true); }
    PageOpenMysteryBox* page = nullptr;
    Prefab rewards[5], box;
};

TEST_F(MysteryBox, ThreeBoxesFromARunTakeSixTapsAndEndOnTheRankings) {
    Modules::containAchievement = Container("ContainAchievement");
    auto* rankings = Modules::containAchievement.get()
                         ->transform()
                         .Find("MainCamera")
                         ->gameObject()
                         ->AddComponent<FollowingPage>();
    Modules::totalMysteryBox = 3;
    Modules::nextPageOpenBox = "ShowAchievement";
    Modules::totalCoin = 0, Modules::totalKey = 0, Modules::totalSkis = 0;
    Enter();
    EXPECT_EQ(page->textBox->text, "3");
    EXPECT_EQ(page->textStatus->text, AllLanguages::otherTapOpen[0]);
    for (int i = 0; i < 3; ++i) {
        const long long before = Owned();
        page->TapScene();
        page->TapScene();  // taps while it opens are ignored
        Seconds(1.1);
        ASSERT_TRUE(page->openDone) << i;
        ASSERT_NE(page->itemBonus, nullptr);
        EXPECT_EQ(Owned() - before, page->lastKind == 0 ? 200 : 2) << "kind " << page->lastKind;
        EXPECT_EQ(Modules::totalMysteryBox, 2 - i);
        EXPECT_EQ(rankings->starts, 0);
        Tap();  // continue
        if (i < 2) {
            EXPECT_FALSE(page->openDone) << "the next box waits";
        }
    }
    EXPECT_EQ(rankings->starts, 1);
    EXPECT_TRUE(Modules::containAchievement.get()->activeSelf());
    EXPECT_FALSE(Modules::containOpenBox.get()->activeSelf());
    EXPECT_EQ(Stored("SaveCoin"), std::to_string(Modules::totalCoin));
}

TEST_F(MysteryBox, ABoxFromTheShopGoesBackToTheShopAndNeverCountsBelowZero) {
    Modules::containShopItem = Container("ContainShopItem");
    auto* shop = Modules::containShopItem.get()
                     ->transform()
                     .Find("MainCamera")
                     ->gameObject()
                     ->AddComponent<FollowingPage>();
    Modules::totalMysteryBox = 0;
    Modules::nextPageOpenBox = "ShopItems";
    Enter();
    Tap();
    EXPECT_TRUE(page->openDone);
    EXPECT_EQ(Modules::totalMysteryBox, 0);
    Tap();
    EXPECT_EQ(shop->starts, 1);
    EXPECT_FALSE(Modules::containOpenBox.get()->activeSelf());
}

}  // namespace
}  // namespace zarvel::test
