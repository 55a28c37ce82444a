#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/assets/AssetPaths.h"
#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "progression/PageConstructHero.h"
#include "progression/ShopCatalogue.h"
#include "progression/ShopLedger.h"
#include "run/SkisController.h"
#include "state/SaveLoadData.h"
#include "ui/UiFixture.h"

namespace zarvel {
namespace {

using namespace platform;

class ShopPrice : public test::UiFixture {
protected:
    static GameObject* Board(const std::string& id, float cost) {
        auto* go = GameObject::Create("Hoverboard" + id);
        auto* skis = go->AddComponent<SkisController>();
        skis->idSkis = id;
        skis->costSkis = cost;
        go->SetActive(false);
        return go;
    }
};

// A board of a million coins: its label reads "1000000" and a million is charged. Read back
// from a label written as "1e+06", the price was a few tens of thousands.
TEST_F(ShopPrice, ABoardOfAMillionCoinsCostsAMillion) {
    Modules::listSkisUse = {Board("001", 0), Board("002", 1000000)};
    auto* pageGo = GameObject::Create("MainCamera");
    auto* valueGo = GameObject::Create("TextValue", &pageGo->transform());
    valueGo->AddComponent<RectTransform>();
    auto* page = pageGo->AddComponent<PageConstructHero>();
    page->textValueSkis = valueGo->AddComponent<Text>();
    Frames(1);

    page->ButtonSkisClick("002");
    EXPECT_EQ(page->textValueSkis->text, "1000000");
    EXPECT_EQ(page->ChosenPrice(false), 1000000);

    Modules::totalCoin = 999999;
    page->ButtonCoinSkisClick();
    EXPECT_EQ(Modules::totalCoin, 999999) << "one coin short of a million buys nothing";
    EXPECT_EQ(Modules::listSkisUnlock, (StringList{"001"}));

    Seconds(1.1);  // the refusal's second
    Modules::totalCoin = 1000250;
    page->ButtonCoinSkisClick();
    EXPECT_EQ(Modules::totalCoin, 250);
    EXPECT_EQ(Modules::listSkisUnlock, (StringList{"001", "002"}));
    EXPECT_EQ(SaveLoadData::LoadData("SaveCoin", true), "250");
    EXPECT_EQ(page->ChosenPrice(false), 0) << "owned: choosing it again is free";
}

// A catalogue the shop cannot trust is refused whole, and the prices stay as they were.
TEST_F(ShopPrice, AMalformedCatalogueIsRefusedAndThePricesStay) {
    const int hoverboard = ShopLedger::GoodPrice(2);
    ASSERT_GT(hoverboard, 0) << ShopCatalogue::LoadError();
    const std::string good3 = R"({"codeItem": 3, "price": 500}, {"codeItem": 4, "price": 2000},
                                 {"codeItem": 5, "price": 1500})";
    const struct {
        const char* why;
        std::string text;
        const char* says;
    } cases[] = {
        {"not JSON", "{goods", "not valid JSON"},
        {"no goods", R"({"_about": "x"})", "no list of goods"},
        {"a price in words", R"({"goods": [{"codeItem": 2, "price": "1e+06"}, )" + good3 + "]}",
         "good 2 has no whole positive price"},
        {"a fractional price", R"({"goods": [{"codeItem": 2, "price": 99.5}, )" + good3 + "]}",
         "good 2 has no whole positive price"},
        {"a free good", R"({"goods": [{"codeItem": 2, "price": 0}, )" + good3 + "]}",
         "good 2 has no whole positive price"},
        {"an unknown code", R"({"goods": [{"codeItem": 9, "price": 10}, )" + good3 + "]}",
         "codeItem 9 is not a good"},
        {"a good twice",
         R"({"goods": [{"codeItem": 2, "price": 10}, {"codeItem": 2, "price": 20}, )" + good3 +
             "]}",
         "good 2 is listed twice"},
        {"a good missing", "{\"goods\": [" + good3 + "]}", "good 2 is missing"},
    };
    for (const auto& c : cases) {
        const std::string file = dir.path() + "/catalogue.json";
        std::ofstream(file) << c.text;
        const std::string err = ShopCatalogue::Load(file);
        EXPECT_NE(err.find(c.says), std::string::npos) << c.why << ": " << err;
        EXPECT_EQ(ShopLedger::GoodPrice(2), hoverboard) << c.why;
    }
    EXPECT_NE(ShopCatalogue::Load(dir.path() + "/none.json").find("cannot be read"),
              std::string::npos);

    // A good catalogue replaces the prices, and the ledger charges the new one.
    const std::string file = dir.path() + "/catalogue.json";
    std::ofstream(file) << R"({"goods": [{"codeItem": 2, "price": 3000000}, )" + good3 + "]}";
    ASSERT_EQ(ShopCatalogue::Load(file), "");
    Modules::totalCoin = 3000100;
    EXPECT_EQ(ShopLedger::BuyGood(2), ShopLedger::Result::bought);
    EXPECT_EQ(Modules::totalCoin, 100);
    ASSERT_EQ(ShopCatalogue::Load(AssetPaths::FindSource(ShopCatalogue::kFile)), "");
    EXPECT_EQ(ShopLedger::GoodPrice(2), hoverboard);
}

}  // namespace
}  // namespace zarvel
