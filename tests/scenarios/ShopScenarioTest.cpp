// The shop and the characters page through the real game, headless, by click paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "GameProcess.h"
#include "platform/prefs/PlayerPrefs.h"
#include "state/SaveLoadData.h"

namespace {

// The device id of each run, the plain magnet runs included; its first five characters, "ShopT",
// are khoaBiMat when Seed writes the save.
constexpr const char* kDevice = "ShopTest01";
constexpr const char* kShop = "/ContainShopItem/Canvas/";
constexpr const char* kHero = "/ContainHeroConstruct/Canvas/";

// Fixture that writes a save, launches the real game on it and checks the dumped state. It has no
// SetUp: a test calls Seed first with the coins and items it needs. The runs of one test share the
// save, so a purchase in one launch is what the next launch loads, and several tests replay a
// script to see what it does the second time.
class ShopScenario : public ::testing::Test {
protected:
    // A player who rated the game already (no rate prompt), with the given saved values.
    void Seed(const std::map<std::string, std::string>& values) {
        // The order matters: a launch leaves the store, the test opens it, sets khoaBiMat, writes
        // the values and closes the store before the game is launched again.
        Run(0.5);
        ASSERT_EQ(zarvel::platform::PlayerPrefs::Open(data()), "");
        zarvel::SaveLoadData::khoaBiMat = std::string(kDevice).substr(0, 5);
        zarvel::SaveLoadData::SaveData("SaveRateGame", "1", true);
        // Values are given as the save holds them, as text; lists are joined with semicolons, such
        // as "001;009".
        for (const auto& [key, value] : values) zarvel::SaveLoadData::SaveData(key, value, true);
        zarvel::platform::PlayerPrefs::Close();
    }
    std::string data() const { return dir.path() + "/data"; }
    nlohmann::json Run(double seconds, const std::string& script = "",
                       const std::vector<std::string>& extra = {}) {
        auto input = dir.File("input.txt", script);
        auto args = ScriptedRunArgs(data(), kDevice, seconds, input);
        args.insert(args.end(), extra.begin(), extra.end());
        auto run = RunGame(args);
        EXPECT_EQ(run.status, 0) << run.err;
        return run.State();
    }
    // Reads the texts listed under "progression", where the shop and character pages are reported,
    // and gives "<hidden>" for a path not shown.
    static std::string Shown(const nlohmann::json& s, const std::string& path) {
        auto& texts = s["progression"]["visibleTexts"];
        return texts.contains(path) ? texts[path].get<std::string>() : std::string("<hidden>");
    }
    TempDir dir;
};

TEST_F(ShopScenario, AHoverboardIsBoughtWithEnoughCoinsAndRefusedWithTooFew) {
    Seed({{"SaveCoin", "1500"}, {"SaveSkis", "5"}});
    const std::string row = std::string(kShop) + "PanelBuyItem/ItemHoverboard/";
    const std::string buy =
        "4.0 click /Canvas/ContainUIMenu/ButtonShop\n4.5 click " + row + "ButtonBuy\n";
    auto s = Run(5, buy);
    EXPECT_EQ(s["shell"]["activePages"], nlohmann::json::array({"ContainShopItem"}));
    // 1500 coins less the price of 1000 leave 500, and the count goes from 5 to 6. Both are
    // checked, since a fault could take the coins without giving the board.
    EXPECT_EQ(s["Modules"]["totalCoin"], 500);
    EXPECT_EQ(s["Modules"]["totalSkis"], 6);
    EXPECT_EQ(Shown(s, row + "TextTotal"), "Total: 6");
    EXPECT_EQ(Shown(s, kShop + std::string("PanelTop/TextCoin")), "500");

    // 500 coins left, the board costs 1000: refused, said so for a second, nothing changed.
    s = Run(5, buy);
    // The second launch replays the same script on the save left by the first, which also shows
    // that the purchase was saved.
    EXPECT_EQ(s["Modules"]["totalCoin"], 500);
    EXPECT_EQ(s["Modules"]["totalSkis"], 6);
    EXPECT_EQ(Shown(s, row + "TextTotal"), "Not enough coin");
    // A third launch, refused again at 4.5. At 5 the refusal was still shown; at 6, a second and a
    // half after the click, it has gone.
    s = Run(6, buy);
    EXPECT_EQ(Shown(s, row + "TextTotal"), "Total: 6") << "the count comes back after a second";
    EXPECT_EQ(s["Modules"]["totalCoin"], 500);
}

// A press the coins cannot pay for is seen and heard: the button shakes and its price turns
// red for a second, beside the row's message; then everything is as it was.
TEST_F(ShopScenario, ARefusedPurchaseShakesTheButtonAndReddensThePrice) {
    Seed({{"SaveCoin", "400"}});
    const std::string row = std::string(kShop) + "PanelBuyItem/ItemHoverboard/";
    const std::string buy =
        "4.0 click /Canvas/ContainUIMenu/ButtonShop\n4.5 click " + row + "ButtonBuy\n";
    float maxOffset = 0;
    for (double at : {4.58, 4.62, 4.66}) {
        SCOPED_TRACE(at);
        auto s = Run(at, buy);
        const auto& refused = s["progression"]["purchase"]["refused"];
        ASSERT_TRUE(refused.contains(row + "ButtonBuy")) << refused.dump();
        const auto& b = refused[row + "ButtonBuy"];
        EXPECT_EQ(b["refusals"], 1);
        EXPECT_EQ(b["showing"], true);
        EXPECT_GT(b["priceColor"][0].get<float>(), 0.8f) << "red";
        EXPECT_LT(b["priceColor"][1].get<float>(), 0.5f) << "red";
        maxOffset = std::max(maxOffset, std::abs(b["offsetX"].get<float>()));
        EXPECT_EQ(s["Modules"]["totalCoin"], 400);
    }
    EXPECT_GT(maxOffset, 2.f) << "the button shakes";
    auto s = Run(6, buy);
    const auto& b = s["progression"]["purchase"]["refused"][row + "ButtonBuy"];
    EXPECT_EQ(b["showing"], false);
    EXPECT_FLOAT_EQ(b["offsetX"].get<float>(), 0.f) << "back in its place";
    EXPECT_GT(b["priceColor"][1].get<float>(), 0.5f) << "the price in its own colour again";
    EXPECT_EQ(Shown(s, row + "TextTotal").rfind("Total: ", 0), 0u) << "the row's count again";
}

// A costly purchase is asked for first: nothing is spent until BUY, Cancel and the back key
// leave everything as it was; a cheap one goes through at once.
TEST_F(ShopScenario, ACostlyUpgradeAsksBeforeSpending) {
    Seed({{"SaveCoin", "40000"}, {"SaveLevelMagnet", "5"}});  // the next level costs 16000
    const std::string up = std::string(kShop) + "PanelUpgrades/ScrollView/ListItems/ItemMagnet/";
    const std::string ask = "4.0 click /Canvas/ContainUIMenu/ButtonShop\n4.5 click " +
                            std::string(kShop) + "ButtonUpgrades\n5.0 click " + up +
                            "AllElements/ButtonUpgrade\n";
    const std::string box = std::string(kShop) + "ConfirmBuyBox/Panel/";
    // With ZARVEL_SHOT_DIR set, the question is kept there as a picture.
    std::vector<std::string> shot;
    if (const char* keep = std::getenv("ZARVEL_SHOT_DIR"))
        shot = {"--screenshot", std::string(keep) + "/shop-confirm.png"};
    auto s = Run(5.8, ask, shot);
    EXPECT_EQ(s["progression"]["purchase"]["confirm"]["shown"], true);
    EXPECT_EQ(s["progression"]["purchase"]["confirm"]["price"], "16000");
    EXPECT_EQ(s["layout"], nlohmann::json::array()) << "the question is laid out cleanly";
    EXPECT_EQ(s["Modules"]["totalCoin"], 40000) << "nothing spent yet";
    EXPECT_EQ(s["Modules"]["levelUpgradeMagnet"], 5);

    s = Run(7, ask + "6.0 click " + box + "ButtonNo\n");
    EXPECT_EQ(s["progression"]["purchase"]["confirm"]["shown"], false);
    EXPECT_EQ(s["Modules"]["totalCoin"], 40000);
    EXPECT_EQ(s["Modules"]["levelUpgradeMagnet"], 5);

    s = Run(7, ask + "6.0 key back\n");
    EXPECT_EQ(s["progression"]["purchase"]["confirm"]["shown"], false);
    EXPECT_EQ(s["shell"]["activePages"], nlohmann::json::array({"ContainShopItem"}))
        << "the back key closed the question, not the shop";
    EXPECT_EQ(s["Modules"]["totalCoin"], 40000);

    s = Run(7, ask + "6.0 click " + box + "ButtonYes\n");
    EXPECT_EQ(s["progression"]["purchase"]["confirm"]["shown"], false);
    EXPECT_EQ(s["Modules"]["totalCoin"], 24000);
    EXPECT_EQ(s["Modules"]["levelUpgradeMagnet"], 6);
    EXPECT_EQ(Shown(s, up + "AllElements/TextCost"), "32000");
}

// A costly character is asked for as well; the cheaper ones are bought at once (above).
TEST_F(ShopScenario, ACostlyCharacterAsksBeforeSpending) {
    Seed({{"SaveCoin", "15000"}});
    const std::string heroes = std::string(kHero) + "PanelBuyHero/";
    const std::string ask = "4.0 click /Canvas/ContainUIMenu/ButtonHero\n4.5 click " + heroes +
                            "PanelList/ScrollView/Content/Item004\n5.0 click " + heroes +
                            "ButtonCoin\n";
    auto s = Run(5.8, ask);
    EXPECT_EQ(s["progression"]["purchase"]["confirm"]["shown"], true);
    EXPECT_EQ(s["progression"]["purchase"]["confirm"]["price"], "12000");
    EXPECT_EQ(s["Modules"]["totalCoin"], 15000);
    s = Run(7, ask + "6.0 click " + std::string(kHero) + "ConfirmBuyBox/Panel/ButtonYes\n");
    EXPECT_EQ(s["Modules"]["totalCoin"], 3000);
    EXPECT_EQ(s["Modules"]["listHeroUnlock"], nlohmann::json::array({"001", "004"}));
}

// Too few coins for a character: its button shakes beside the page's message.
TEST_F(ShopScenario, TooFewCoinsForACharacterShakesItsButton) {
    Seed({{"SaveCoin", "100"}});
    const std::string heroes = std::string(kHero) + "PanelBuyHero/";
    auto s =
        Run(5.1, "4.0 click /Canvas/ContainUIMenu/ButtonHero\n4.5 click " + heroes +
                     "PanelList/ScrollView/Content/Item002\n5.0 click " + heroes + "ButtonCoin\n");
    const auto& refused = s["progression"]["purchase"]["refused"];
    ASSERT_TRUE(refused.contains(heroes + "ButtonCoin")) << refused.dump();
    EXPECT_EQ(refused[heroes + "ButtonCoin"]["refusals"], 1);
    EXPECT_EQ(refused[heroes + "ButtonCoin"]["showing"], true);
}

TEST_F(ShopScenario, AMagnetUpgradeLengthensTheNextRunsMagnet) {
    // The same seeded run from two copies of one save; the second copy first buys a magnet
    // level. The first moment of a few seeded runs at which a magnet runs is looked for in
    // the plain copy, so the test does not hang on where the track puts its magnets.
    auto magnetOf = [](const nlohmann::json& s) -> nlohmann::json {
        // Gives the first running magnet, or null when none is running at the moment the state was
        // dumped.
        for (auto& p : s["progression"]["powerUps"])
            if (p["codeItem"] == "magnet") return p;
        return nullptr;
    };
    Seed({{"SaveCoin", "600"}});
    const std::string plain = dir.path() + "/plain";
    // Copied before the purchase, so the two saves differ by the upgrade and what it cost, not by
    // how they were made.
    std::filesystem::copy(data(), plain, std::filesystem::copy_options::recursive);

    const std::string up = std::string(kShop) + "PanelUpgrades/ScrollView/ListItems/ItemMagnet/";
    auto s =
        Run(5.5, "4.0 click /Canvas/ContainUIMenu/ButtonShop\n4.5 click " + std::string(kShop) +
                     "ButtonUpgrades\n5.0 click " + up + "AllElements/ButtonUpgrade\n");
    // The first level costs 500 of the 600 coins, and the row then shows the price of the next
    // one.
    EXPECT_EQ(s["Modules"]["levelUpgradeMagnet"], 1);
    EXPECT_EQ(s["Modules"]["totalCoin"], 100);
    EXPECT_EQ(Shown(s, up + "AllElements/TextCost"), "1000");

    nlohmann::json normal;
    std::vector<std::string> autoplay;
    double at = 0;
    for (const char* seed : {"4", "1", "2", "3", "5", "6"}) {
        // A state shows one moment of a run, so several moments of each seed are tried until a
        // magnet is running; seed and time are kept to repeat that run exactly.
        for (double t : {20.0, 28.0, 36.0, 44.0, 52.0}) {
            // Each try gets a new copy of the save. A run writes to its save, and a used one would
            // no longer be the plain starting point.
            std::filesystem::remove_all(plain + "-try");
            std::filesystem::copy(plain, plain + "-try", std::filesystem::copy_options::recursive);
            // Launched directly instead of through Run, which always plays on the fixture's own
            // save.
            auto base = RunGame({"--headless", "--data-dir", plain + "-try", "--device-id", kDevice,
                                 "--seconds", std::to_string(t), "--autoplay", "--seed", seed,
                                 "--dump-state"});
            ASSERT_EQ(base.status, 0) << base.err;
            normal = magnetOf(base.State());
            if (!normal.is_null()) {
                autoplay = {"--autoplay", "--seed", seed};
                at = t;
                break;
            }
        }
        // The break above leaves the loop over the times; this one ends the loop over the seeds.
        if (!normal.is_null()) break;
    }
    ASSERT_FALSE(normal.is_null()) << "no magnet in any of the seeded runs";
    // The upgraded save plays the same seed up to the same moment, so the magnet found before is
    // expected here too.
    auto upgraded = magnetOf(Run(at, "", autoplay));
    ASSERT_FALSE(upgraded.is_null());
    EXPECT_EQ(normal["timeUseItem"], nlohmann::json::array({5.0, 10.0}));
    EXPECT_EQ(upgraded["timeUseItem"], nlohmann::json::array({8.0, 13.0}));
    // The same draw, three seconds more of magnet.
    EXPECT_EQ(upgraded["totalTime"].get<int>() - normal["totalTime"].get<int>(), 150);
}

TEST_F(ShopScenario, ABoughtCharacterAndBoardRunTheNextRun) {
    Seed({{"SaveCoin", "10000"}});
    const std::string heroes = std::string(kHero) + "PanelBuyHero/";
    const std::string boards = std::string(kHero) + "PanelBuySkis/";
    // Picking an entry in the list just highlights it; ButtonCoin then buys or selects it.
    // Character 002 is bought at 5.0 and, after the switch to the boards, board 003 at 6.5.
    const std::string script =
        "4.0 click /Canvas/ContainUIMenu/ButtonHero\n"
        "4.5 click " +
        heroes +
        "PanelList/ScrollView/Content/Item002\n"
        "5.0 click " +
        heroes +
        "ButtonCoin\n"
        "5.5 click " +
        std::string(kHero) +
        "ButtonHoverboard\n"
        "6.0 click " +
        boards +
        "PanelList/ScrollView/Content/Item003\n"
        "6.5 click " +
        boards + "ButtonCoin\n";
    auto s = Run(6.8, script);
    EXPECT_EQ(s["Modules"]["totalCoin"], 0) << "6000 for Stella and 4000 for the board";
    EXPECT_EQ(s["Modules"]["codeHeroUse"], "002");
    EXPECT_EQ(s["Modules"]["codeSkisUse"], "003");
    EXPECT_EQ(s["Modules"]["listHeroUnlock"], nlohmann::json::array({"001", "002"}));
    EXPECT_EQ(s["Modules"]["listSkisUnlock"], nlohmann::json::array({"001", "003"}));
    EXPECT_EQ(Shown(s, boards + "ButtonCoin/Text"), "SELECTED");
    auto& page = s["progression"]["heroPage"];
    EXPECT_EQ(page["skisChooseShow"], "Skis");
    // The highlighted board is on the layer "Default" and the others on "MCG-Night", so exactly
    // the front entry may be on the first.
    for (auto& e : page["entriesSkis"])
        EXPECT_EQ(e["layer"], e["front"].get<bool>() ? "Default" : "MCG-Night") << e;

    // PLAY: the next run is Stella on board 003.
    s = Run(9, script + "7.0 click " + std::string(kHero) + "ButtonPlay\n");
    // The replayed script presses ButtonCoin again on what is already owned. No coins are left, so
    // this works because selecting costs nothing.
    EXPECT_EQ(s["shell"]["activePages"], nlohmann::json::array({"ContainMainGame"}));
    // Two seconds after PLAY the run may be in its intro or already in play; either will do, as
    // long as the menu is left.
    EXPECT_NE(s["Modules"]["statusGame"], "menu");
    EXPECT_EQ(s["progression"]["runner"]["idHero"], "002");
    EXPECT_EQ(s["progression"]["runner"]["idSkis"], "003");

    // After a restart the menu's runner is still Stella on her board.
    s = Run(5);
    EXPECT_EQ(s["Modules"]["statusGame"], "menu");
    EXPECT_EQ(s["progression"]["runner"]["idHero"], "002");
    EXPECT_EQ(s["progression"]["runner"]["idSkis"], "003");

    // Choosing Max again is free, and HOME brings him to the menu.
    s = Run(6,
            "4.0 click /Canvas/ContainUIMenu/ButtonHero\n"
            "4.5 click " +
                heroes +
                "PanelList/ScrollView/Content/Item001\n"
                "5.0 click " +
                heroes +
                "ButtonCoin\n"
                "5.5 click " +
                std::string(kHero) + "ButtonHome\n");
    EXPECT_EQ(s["Modules"]["codeHeroUse"], "001");
    // Buying with 0 coins would be refused, so the change back to 001 shows that an owned
    // character is chosen without a price.
    EXPECT_EQ(s["Modules"]["totalCoin"], 0);
    EXPECT_EQ(s["Modules"]["statusGame"], "menu");
    EXPECT_EQ(s["progression"]["runner"]["idHero"], "001");
}

// The disk refuses the board's transaction: the page says it was not saved and nothing
// changes. Once the disk takes bytes again a character costs only its own price, and a
// restart finds exactly what the screen showed (the board's 4000 coins are still there).
TEST_F(ShopScenario, APurchaseTheDiskRefusesChangesNothingAndSaysSo) {
    Seed({{"SaveCoin", "10000"}});
    const std::string heroes = std::string(kHero) + "PanelBuyHero/";
    const std::string boards = std::string(kHero) + "PanelBuySkis/";
    const std::string boardOnAFullDisk = "4.0 click /Canvas/ContainUIMenu/ButtonHero\n"
                                         "4.5 click " +
                                         std::string(kHero) +
                                         "ButtonHoverboard\n"
                                         "5.0 click " +
                                         boards +
                                         "PanelList/ScrollView/Content/Item003\n"
                                         "5.4 disk full\n"
                                         "5.5 click " +
                                         boards + "ButtonCoin\n";
    const std::string seeded = dir.path() + "/seeded";
    std::filesystem::copy(data(), seeded, std::filesystem::copy_options::recursive);

    auto s = Run(5.8, boardOnAFullDisk);
    EXPECT_EQ(Shown(s, boards + "ButtonCoin/Text"), "Could not save");
    EXPECT_EQ(Shown(s, std::string(kHero) + "PanelTop/TextCoin"), "10000");
    EXPECT_EQ(s["Modules"]["totalCoin"], 10000);
    EXPECT_EQ(s["Modules"]["listSkisUnlock"], nlohmann::json::array({"001"}));
    EXPECT_EQ(s["Modules"]["codeSkisUse"], "001");

    std::filesystem::remove_all(data());
    std::filesystem::copy(seeded, data(), std::filesystem::copy_options::recursive);
    s = Run(7.6, boardOnAFullDisk + "6.0 disk free\n6.6 click " + std::string(kHero) +
                     "ButtonCharacters\n7.0 click " + heroes +
                     "PanelList/ScrollView/Content/Item002\n7.3 click " + heroes +
                     "ButtonCoin\n");
    EXPECT_EQ(s["Modules"]["totalCoin"], 4000) << "6000 for Stella and nothing for the board";
    EXPECT_EQ(s["Modules"]["listHeroUnlock"], nlohmann::json::array({"001", "002"}));
    EXPECT_EQ(s["Modules"]["listSkisUnlock"], nlohmann::json::array({"001"}));
    EXPECT_EQ(Shown(s, heroes + "ButtonCoin/Text"), "SELECTED");

    s = Run(4.5);
    EXPECT_EQ(s["Modules"]["totalCoin"], 4000);
    EXPECT_EQ(s["Modules"]["codeHeroUse"], "002");
    EXPECT_EQ(s["Modules"]["listHeroUnlock"], nlohmann::json::array({"001", "002"}));
    EXPECT_EQ(s["Modules"]["listSkisUnlock"], nlohmann::json::array({"001"}));
    EXPECT_EQ(s["Modules"]["codeSkisUse"], "001");
}

// The shop's goods and upgrades alike: refused by the disk, said so on the row, unchanged.
TEST_F(ShopScenario, AShopPurchaseTheDiskRefusesIsShownAsNotSaved) {
    Seed({{"SaveCoin", "1500"}, {"SaveSkis", "5"}});
    const std::string row = std::string(kShop) + "PanelBuyItem/ItemHoverboard/";
    const std::string up = std::string(kShop) + "PanelUpgrades/ScrollView/ListItems/ItemMagnet/";
    auto s = Run(4.8, "4.0 click /Canvas/ContainUIMenu/ButtonShop\n4.2 disk full\n4.5 click " +
                          row + "ButtonBuy\n");
    EXPECT_EQ(Shown(s, row + "TextTotal"), "Could not save");
    EXPECT_EQ(Shown(s, std::string(kShop) + "PanelTop/TextCoin"), "1500");
    EXPECT_EQ(s["Modules"]["totalCoin"], 1500);
    EXPECT_EQ(s["Modules"]["totalSkis"], 5);
    s = Run(5.3, "4.0 click /Canvas/ContainUIMenu/ButtonShop\n4.2 disk full\n4.5 click " +
                     std::string(kShop) + "ButtonUpgrades\n5.0 click " + up +
                     "AllElements/ButtonUpgrade\n");
    EXPECT_EQ(Shown(s, up + "AllElements/TextNote"), "Could not save");
    EXPECT_EQ(s["Modules"]["totalCoin"], 1500);
    EXPECT_EQ(s["Modules"]["levelUpgradeMagnet"], 0);
    s = Run(4.5);
    EXPECT_EQ(s["Modules"]["totalCoin"], 1500);
    EXPECT_EQ(s["Modules"]["totalSkis"], 5);
}

// Each character shown says its own voice line; with the effects off, nothing is said.
TEST_F(ShopScenario, TheShownCharacterSaysItsOwnVoiceLine) {
    Seed({});
    const std::string list =
        std::string(kHero) + "PanelBuyHero/PanelList/ScrollView/Content/";
    const std::string script = "4.0 click /Canvas/ContainUIMenu/ButtonHero\n4.5 click " + list +
                               "Item004\n";
    auto s = Run(4.7, script);
    EXPECT_EQ(s["progression"]["heroPage"]["voicesPlaying"],
              nlohmann::json::array({"audioHero3"}));
    s = Run(4.2, "4.0 click /Canvas/ContainUIMenu/ButtonHero\n");
    EXPECT_EQ(s["progression"]["heroPage"]["voicesPlaying"],
              nlohmann::json::array({"audioHero0"}))
        << "the character in use greets on entry";
    Seed({{"SaveSetVolumeAT", "0"}});
    s = Run(4.7, script);
    EXPECT_EQ(s["progression"]["heroPage"]["voicesPlaying"], nlohmann::json::array());
}

TEST_F(ShopScenario, TooFewCoinsForACharacterSaysSoAndChangesNothing) {
    // One coin short of the price of 6000, so a comparison that is off by one would let the
    // purchase through.
    Seed({{"SaveCoin", "5999"}});
    const std::string heroes = std::string(kHero) + "PanelBuyHero/";
    const std::string script =
        "4.0 click /Canvas/ContainUIMenu/ButtonHero\n"
        "4.5 click " +
        heroes +
        "PanelList/ScrollView/Content/Item002\n"
        "5.0 click " +
        heroes + "ButtonCoin\n";
    // 0.3 seconds after the click the refusal stands in place of the price; the run to 6.3 sees
    // the price again.
    auto s = Run(5.3, script);
    EXPECT_EQ(Shown(s, heroes + "ButtonCoin/Text"), "NOT ENOUGH");
    EXPECT_EQ(s["Modules"]["totalCoin"], 5999);
    EXPECT_EQ(s["Modules"]["codeHeroUse"], "001");
    s = Run(6.3, script);
    EXPECT_EQ(Shown(s, heroes + "ButtonCoin/Text"), "6000");
    // The refused character stays highlighted while 001 stays in use: choosing and using are
    // separate values.
    EXPECT_EQ(s["progression"]["heroPage"]["codeHeroChoose"], "002");
}

TEST_F(ShopScenario, TheBoardListScrollsToTheBoardInUseAndOnlyItTurns) {
    Seed({{"SaveSkisUnlock", "001;009"}, {"SaveSkisHero", "009"}});
    auto s = Run(6, "4.0 click /Canvas/ContainUIMenu/ButtonHero\n4.5 click " + std::string(kHero) +
                        "ButtonHoverboard\n");
    auto& page = s["progression"]["heroPage"];
    EXPECT_EQ(page["codeSkisChoose"], "009");
    // The list must be finished before its position and entries mean anything.
    EXPECT_FALSE(page["listBuilding"]);
    // Board 009 is in the third and last row of four: the list stands at its bottom.
    EXPECT_NEAR(page["scrollSkis"].get<double>(), 0.0, 0.01);
    // Ten boards in rows of four make 4, 4 and 2, which puts 009 in the last row. The ASSERT keeps
    // the loop below from passing on an empty list.
    ASSERT_EQ(page["entriesSkis"].size(), 10u);
    for (auto& e : page["entriesSkis"]) {
        const bool chosen = e["code"] == "009";
        EXPECT_EQ(e["front"], chosen) << e;
        EXPECT_EQ(e["layer"], chosen ? "Default" : "MCG-Night") << e;
        EXPECT_EQ(e["turned"].get<double>() > 0, chosen)
            << "only the highlighted board turns: " << e;
        // The first row is scrolled out of view, and its models with it.
        if (e["code"] == "001") {
            EXPECT_FALSE(e["thumbnailShown"]) << e;
        }
    }
    EXPECT_EQ(Shown(s, std::string(kHero) + "PanelBuySkis/ButtonCoin/Text"), "SELECTED");
}

TEST_F(ShopScenario, BackAndPlayLeaveTheShop) {
    // No values of its own: this writes the rating alone, so the rate prompt can't cover the shop.
    Seed({});
    auto s = Run(5, "4.0 click /Canvas/ContainUIMenu/ButtonShop\n4.5 key back\n");
    EXPECT_EQ(s["shell"]["activePages"], nlohmann::json::array({"ContainMainGame"}));
    EXPECT_EQ(s["Modules"]["statusGame"], "menu");
    EXPECT_TRUE(s["shell"]["openDialogs"].empty()) << "the key went home, not to the settings";

    s = Run(5, "4.0 click /Canvas/ContainUIMenu/ButtonShop\n4.5 click " + std::string(kShop) +
                   "ButtonPlay\n");
    EXPECT_EQ(s["shell"]["activePages"], nlohmann::json::array({"ContainMainGame"}));
    // Half a second after the click the run is in its intro, with no tap on the menu in between.
    EXPECT_EQ(s["Modules"]["statusGame"], "start") << "PLAY starts the run at once";
}

}  // namespace
