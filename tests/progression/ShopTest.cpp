#include <gtest/gtest.h>

#include "platform/core/GameObject.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "progression/ButtonBuyItem.h"
#include "progression/ButtonDownItem.h"
#include "progression/ButtonUpgradesItem.h"
#include "progression/ChangeMeshHoverboard.h"
#include "progression/ShopCatalogue.h"
#include "progression/ShopLedger.h"
#include "progression/UpgradesController.h"
#include "run/PanelShowUseItem.h"
#include "state/LocalText.h"
#include "state/PageBehaviour.h"
#include "state/SaveLoadData.h"
#include "ui/UiFixture.h"

namespace zarvel {
namespace {

using namespace platform;
using R = ShopLedger::Result;

class Shop : public test::UiFixture {
protected:
    // The RectTransform is added before the Text, as the label is laid out through it. Without a
    // parent the label becomes a root object.
    static Text* MakeText(const std::string& name, GameObject* parent = nullptr) {
        auto* go = GameObject::Create(name, parent ? &parent->transform() : nullptr);
        go->AddComponent<RectTransform>();
        return go->AddComponent<Text>();
    }
};

TEST_F(Shop, GoodsStopAtTheirCapsAndTheExactPriceLeavesNothing) {
    struct Case {
        int code;
        // Points straight at the total in Modules, so one loop can set and check all three goods.
        int* count;
        int cap;
    } cases[] = {{2, &Modules::totalSkis, Modules::maxHoverboard},
                 {4, &Modules::totalHeadStart, Modules::maxHeadstart},
                 {5, &Modules::totalScoreBooster, Modules::maxScorebooster}};
    for (const Case& c : cases) {
        *c.count = c.cap - 1;
        // One below the cap and exactly the price: both limits are met to the unit, so a strict
        // comparison in either place would fail here.
        Modules::totalCoin = 700;
        EXPECT_EQ(ShopLedger::BuyGood(c.code, 700), R::bought) << c.code;
        EXPECT_EQ(*c.count, c.cap);
        EXPECT_EQ(Modules::totalCoin, 0);
        EXPECT_EQ(SaveLoadData::LoadData("SaveCoin", true), "0");
        Modules::totalCoin = 5000;
        EXPECT_EQ(ShopLedger::BuyGood(c.code, 700), R::atMaximum) << "one past the cap: " << c.code;
        EXPECT_EQ(*c.count, c.cap);
        EXPECT_EQ(Modules::totalCoin, 5000);
    }
    // Too few coins is said before the cap.
    Modules::totalCoin = 10;
    // Head starts are still at their cap from the loop, so both refusals would apply. With 10
    // coins against a price of 700, the lack of coins wins.
    EXPECT_EQ(ShopLedger::BuyGood(4, 700), R::notEnough);
    EXPECT_EQ(SaveLoadData::LoadData("SaveHeadStart", true), std::to_string(Modules::maxHeadstart));
}

TEST_F(Shop, UpgradePricesDoubleUpToTheCapAndTheTopLevelIsRefused) {
    // The price is 500 doubled once per level: level 5 gives 500 * 32 = 16000 and level 9 gives
    // 256000. Level 10 has no next step, and its price stays at that of level 9.
    const std::pair<int, const char*> prices[] = {{0, "500"},    {1, "1000"},   {5, "16000"},
                                                  {8, "128000"}, {9, "256000"}, {10, "256000"}};
    for (auto [level, shown] : prices)
        EXPECT_EQ(UpgradesController::PriceText(ShopLedger::UpgradePrice(level)), shown) << level;

    // The last step, from 9 to 10, takes the full 256000. The purchase after it is refused because
    // of the level, although 300000 coins would cover it.
    Modules::levelUpgradeMagnet = 9;
    Modules::totalCoin = 256000;
    EXPECT_EQ(ShopLedger::BuyUpgrade(2, 256000), R::bought);
    EXPECT_EQ(Modules::levelUpgradeMagnet, 10);
    EXPECT_EQ(Modules::totalCoin, 0);
    EXPECT_EQ(SaveLoadData::LoadData("SaveLevelMagnet", true), "10");
    Modules::totalCoin = 300000;
    EXPECT_EQ(ShopLedger::BuyUpgrade(2, 256000), R::atMaximum);
    EXPECT_EQ(Modules::totalCoin, 300000);

    // Each level adds its seconds to the power-up's duration.
    Modules::levelUpgradeMagnet = 0;
    EXPECT_EQ(ShopLedger::BuyUpgrade(2, 500), R::bought);
    EXPECT_EQ(PanelShowUseItem::GetTimeItemUse(TypeItems::magnet),
              Modules::timeUseMagnet + Vec2(Modules::timeAddPerLevel));
}

TEST_F(Shop, CharactersAreBoughtOnceAndChosenFreeAfterwards) {
    Modules::totalCoin = 6000;
    EXPECT_EQ(ShopLedger::BuyHero("002", 6000), R::bought);
    EXPECT_EQ(Modules::totalCoin, 0);
    EXPECT_EQ(Modules::codeHeroUse, "002");
    EXPECT_EQ(SaveLoadData::LoadData("SaveHeroUnlock", true), "001;002");
    EXPECT_EQ(SaveLoadData::LoadData("SaveBodyHero", true), "002");
    // There are 0 coins left and the price is absurd, so this passes only if ownership is looked
    // at before coins.
    EXPECT_EQ(ShopLedger::BuyHero("001", 99999), R::bought) << "owned: chosen for free";
    EXPECT_EQ(Modules::codeHeroUse, "001");
    // A refusal must change neither the list nor the character in use, which the next two checks
    // confirm.
    EXPECT_EQ(ShopLedger::BuyHero("003", 9000), R::notEnough);
    EXPECT_EQ(Modules::listHeroUnlock, (StringList{"001", "002"}));
    EXPECT_EQ(Modules::codeHeroUse, "001");

    Modules::totalCoin = 4000;
    // Boards have their own list and their own saved keys. "003" can be bought without "002", so
    // the catalogue order is not enforced.
    EXPECT_EQ(ShopLedger::BuySkis("003", 4000), R::bought);
    EXPECT_EQ(SaveLoadData::LoadData("SaveSkisUnlock", true), "001;003");
    EXPECT_EQ(SaveLoadData::LoadData("SaveSkisHero", true), "003");
}

// The label only shows a price: one that says less (an old label, or one a language wrote
// in its own digits) must not make the good cheaper.
TEST_F(Shop, TheBuyButtonChargesTheCataloguePriceAndShowsARefusalForASecond) {
    auto* row = GameObject::Create("Row");
    Text* cost = MakeText("TextCost", row);
    Text* note = MakeText("TextTotal", row);
    Text* coins = MakeText("TextCoin", row);
    const int price = ShopLedger::GoodPrice(5);
    ASSERT_GT(price, 300) << ShopCatalogue::LoadError();
    cost->text = std::to_string(price - 300);
    note->color = Color{0.2f, 0.4f, 0.6f, 1};
    auto* buy = row->AddComponent<ButtonBuyItem>();
    buy->codeItem = 5;
    buy->textCost = cost;
    buy->textNote = note;
    buy->textCoin = coins;
    Frames(1);
    Modules::totalScoreBooster = 2;
    Modules::totalCoin = price - 1;
    buy->ButtonClick();
    EXPECT_EQ(note->text, LocalText::Of(AllLanguages::shopNotEnough));
    EXPECT_EQ(note->color, buy->colorNotCoin);
    EXPECT_EQ(Modules::totalScoreBooster, 2);
    Seconds(1.1);
    EXPECT_EQ(note->text, LocalText::Of(AllLanguages::shopTotal) + " 2");
    EXPECT_EQ(note->color, (Color{0.2f, 0.4f, 0.6f, 1}));

    Modules::totalCoin = price + 100;
    buy->ButtonClick();
    EXPECT_EQ(Modules::totalScoreBooster, 3);
    EXPECT_EQ(coins->text, "100");
    EXPECT_EQ(note->text, LocalText::Of(AllLanguages::shopTotal) + " 3");
}

// Stands in for the mystery box page: counts its starts.
class BoxPage : public PageBehaviour {
public:
    int starts = 0;
    void CallStart() override { ++starts; }
};

TEST_F(Shop, ABoughtBoxOpensOnTheBoxPageOrWaitsWhenThereIsNone) {
    auto* row = GameObject::Create("Row");
    Text* cost = MakeText("TextCost", row);
    cost->text = "500";
    auto* buy = row->AddComponent<ButtonBuyItem>();
    buy->codeItem = 3;
    buy->textCost = cost;
    Frames(1);

    // No box page yet: the box is kept with the ones found in runs.
    Modules::totalCoin = 800;
    // The price is taken and saved even without a page, and the box is added to totalMysteryBox,
    // so the player does not lose it.
    buy->ButtonClick();
    EXPECT_EQ(Modules::totalCoin, 300);
    EXPECT_EQ(Modules::totalMysteryBox, 1);
    EXPECT_EQ(SaveLoadData::LoadData("SaveCoin", true), "300");

    auto* shop = GameObject::Create("ContainShopItem");
    auto* box = GameObject::Create("ContainOpenBox");
    auto* page = GameObject::Create("MainCamera", &box->transform())->AddComponent<BoxPage>();
    // Hidden at first, so the check that it is active proves that the click opened it.
    box->SetActive(false);
    Modules::containShopItem = shop;
    Modules::containOpenBox = box;
    // Clears the box kept by the first half; otherwise the final check for 0 could not tell
    // whether the new one was counted too.
    Modules::totalMysteryBox = 0;
    Modules::totalCoin = 500;
    buy->ButtonClick();
    EXPECT_EQ(Modules::totalCoin, 0);
    EXPECT_EQ(page->starts, 1) << "opened at once";
    EXPECT_TRUE(box->activeSelf());
    EXPECT_FALSE(shop->activeSelf());
    EXPECT_EQ(Modules::nextPageOpenBox, "ShopItems");
    EXPECT_EQ(Modules::totalMysteryBox, 0) << "the page opens the bought box, not a found one";
}

TEST_F(Shop, AnUpgradeShowsTheNextPriceAndARefusalInPlaceOfTheBar) {
    auto* row = GameObject::Create("Row");
    row->AddComponent<RectTransform>();
    // The nesting matters: the button finds its row through two parents, from ButtonUpgrade to
    // AllElements to Row.
    auto* all = GameObject::Create("AllElements", &row->transform());
    Text* cost = MakeText("TextCost", all);
    Text* note = MakeText("TextNote", all);
    auto* bar = GameObject::Create("ProgressBox", &all->transform());
    auto* fill = bar->AddComponent<Image>();
    auto* controller = row->AddComponent<UpgradesController>();
    // Row and button carry the same code. Code 0 is the rocket, as the level checked below shows.
    controller->codeItem = 0;
    controller->progressBox = fill;
    controller->textCost = cost;
    controller->textNote = note;
    auto* buttonGo = GameObject::Create("ButtonUpgrade", &all->transform());
    auto* upgrade = buttonGo->AddComponent<ButtonUpgradesItem>();
    upgrade->codeItem = 0;
    upgrade->progressBox = bar;
    upgrade->textCost = cost;
    upgrade->textNote = note;
    Frames(1);
    EXPECT_EQ(upgrade->row, controller) << "found two levels up";
    EXPECT_EQ(cost->text, "500");
    EXPECT_FALSE(note->gameObject()->activeSelf());

    // 1600 coins pay for 500 and then 1000, which leaves 100. The label must follow after each
    // click, since the second one has to pay the new price.
    Modules::totalCoin = 1600;
    upgrade->ButtonClick();
    upgrade->ButtonClick();
    EXPECT_EQ(Modules::levelUpgradeRocket, 2);
    EXPECT_EQ(Modules::totalCoin, 100);
    EXPECT_EQ(cost->text, "2000");
    // Level 2 out of 10 fills a fifth of the bar.
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0.2f);

    // 100 coins do not cover 2000. The note takes the place of the bar, and after a second the two
    // swap back with the level unchanged.
    upgrade->ButtonClick();
    EXPECT_FALSE(bar->activeSelf());
    EXPECT_TRUE(note->gameObject()->activeSelf());
    EXPECT_EQ(note->text, LocalText::Of(AllLanguages::shopNotEnough));
    Seconds(1.1);
    EXPECT_TRUE(bar->activeSelf());
    EXPECT_FALSE(note->gameObject()->activeSelf());
    EXPECT_EQ(Modules::levelUpgradeRocket, 2);
}

TEST_F(Shop, OpeningARowClosesTheOtherAndTheRowsBelowFollow) {
    auto* list = GameObject::Create("ListItems");
    list->AddComponent<RectTransform>();
    std::vector<ButtonDownItem*> downs;
    std::vector<RectTransform*> rows;
    for (int i = 0; i < 3; ++i) {
        auto* row = GameObject::Create("Row" + std::to_string(i), &list->transform());
        auto* rt = row->AddComponent<RectTransform>();
        rt->sizeDelta = {400, 80};
        auto* all = GameObject::Create("AllElements", &row->transform());
        auto* but = GameObject::Create("ButDown", &all->transform());
        auto* down = but->AddComponent<ButtonDownItem>();
        down->listItems = list;
        // Without gaps, each position below is just the sum of the heights above it.
        down->spaceItem = 0;
        downs.push_back(down);
        rows.push_back(rt);
    }
    Frames(1);
    downs[0]->ButtonClick();
    // Rows open and close over time, so half a second passes before sizes are compared.
    Seconds(0.5);
    EXPECT_TRUE(downs[0]->statusOpen);
    // An open row is twice as high, 160 in place of 80, which pushes the row below it to -160.
    EXPECT_FLOAT_EQ(rows[0]->sizeDelta.y, 160);
    EXPECT_FLOAT_EQ(rows[1]->anchoredPosition.y, -160);

    downs[2]->ButtonClick();
    Seconds(0.5);
    EXPECT_FALSE(downs[0]->statusOpen) << "one open row at a time";
    EXPECT_TRUE(downs[2]->statusOpen);
    EXPECT_FLOAT_EQ(rows[0]->sizeDelta.y, 80);
    // Row 0 is back at 80 and row 1 is 80 high, so row 2 starts at -160. The list grows to 80 + 80
    // + 160 = 320.
    EXPECT_FLOAT_EQ(rows[2]->anchoredPosition.y, -160);
    EXPECT_FLOAT_EQ(list->GetComponent<RectTransform>()->sizeDelta.y, 320);

    downs[2]->ButtonClick();
    Seconds(0.5);
    EXPECT_FALSE(downs[2]->statusOpen);
    EXPECT_FLOAT_EQ(rows[2]->sizeDelta.y, 80);
}

TEST_F(Shop, ABoardTakesTheLookOfTheDesignInUseWhenItShows) {
    auto meshA = std::make_shared<Mesh>(), meshB = std::make_shared<Mesh>();
    auto matA = std::make_shared<Material>(), matB = std::make_shared<Material>();
    auto* board = GameObject::Create("Board");
    auto* renderer = board->AddComponent<MeshRenderer>();
    auto* holder = GameObject::Create("ChangeMesh", &board->transform());
    // Hidden before the component is added, so the look is applied only when the holder is shown,
    // with the list and the code already set.
    holder->SetActive(false);
    auto* change = holder->AddComponent<ChangeMeshHoverboard>();
    change->listHoverboard = {{"001", meshA, matA}, {"003", meshB, matB}};

    Modules::codeSkisUse = "003";
    holder->SetActive(true);
    EXPECT_EQ(renderer->mesh, meshB);
    EXPECT_EQ(renderer->material, matB);
    // Changing the code alone is not enough: the look is taken when the holder becomes active, so
    // it is hidden and shown again.
    holder->SetActive(false);
    Modules::codeSkisUse = "001";
    holder->SetActive(true);
    EXPECT_EQ(renderer->mesh, meshA);
    Modules::codeSkisUse = "999";
    holder->SetActive(false);
    holder->SetActive(true);
    EXPECT_EQ(renderer->mesh, meshA) << "an unknown design leaves the look alone";
}

}  // namespace
}  // namespace zarvel
