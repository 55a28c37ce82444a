// Loading the text table: a broken file is refused with the file and the key named, and the
// table the game is showing stays as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "lang/TextTables.h"
#include "support/TempDir.h"

namespace zarvel {
namespace {

using nlohmann::json;

// Each case starts from a parsed copy of the game's text file and a dump of the table in use, then
// loads its own file from a temporary folder. AllLanguages keeps one table for the whole program,
// so the dump shows whether a refused load touched it, and TearDown has to load the real file
// again.
class TextLoad : public ::testing::Test {
protected:
    void SetUp() override {
        // Without a loaded table the dump below would be no use for comparing, so the case stops
        // here.
        ASSERT_EQ(AllLanguages::LoadError(), "");
        std::ifstream in(test::TextFilePath());
        good = json::parse(in);
        before = AllLanguages::DumpTexts();
    }
    void TearDown() override {
        // Whatever a case did, the next one starts from the game's own table.
        EXPECT_EQ(AllLanguages::Load(test::TextFilePath(), AllLanguages::kCoinBonusInviteDefault),
                  "");
    }
    std::string Write(const std::string& text) {
        // The stream is a temporary and closes at the end of this statement, so the text is on
        // disk before the path is returned. Each call overwrites the same file.
        std::ofstream(dir / "texts.json", std::ios::binary) << text;
        return dir / "texts.json";
    }

    test::TempDir dir;
    json good;
    std::string before;
};

// One way to break the table: change alters a copy of the good one, and every word in named must
// turn up in the message.
struct BrokenFile {
    const char* name;
    std::function<void(json&)> change;
    std::vector<std::string> named;  // besides the file, what the message must name
};

TEST_F(TextLoad, RefusesABrokenTableNamingTheFileAndTheKey) {
    // Indexes count from zero and also decide the language to be named: 3 is DE, 4 is ES and 9 is
    // CN. A full list has 11 strings, so ShortList leaves 10 and LongList makes 12.
    const BrokenFile cases[] = {
        {"MissingKey", [](json& j) { j.erase("menuTapToPlay"); }, {"menuTapToPlay", "missing"}},
        {"ShortList", [](json& j) { j["menuOn"].erase(10); }, {"menuOn", "10", "11"}},
        {"LongList", [](json& j) { j["playCoins"].push_back("more"); }, {"playCoins", "12"}},
        {"NotAList", [](json& j) { j["topScore"] = "SCORE"; }, {"topScore"}},
        {"NumberForAString", [](json& j) { j["shopTotal"][3] = 3; }, {"shopTotal", "DE"}},
        {"EmptyString", [](json& j) { j["menuShop"][9] = ""; }, {"menuShop", "CN", "empty"}},
        {"FamilyItemMissing", [](json& j) { j["heroInfoHero"].erase(6); }, {"heroInfoHero", "7"}},
        {"FamilyItemShort",
         [](json& j) { j["otherInfoItemBonus"][2].erase(0); },
         {"otherInfoItemBonus[2]"}},
        {"FamilyOfStrings",
         [](json& j) { j["otherNameItemBonus"] = j["menuOn"]; },
         {"otherNameItemBonus"}},
        {"MisspeltKey",
         [](json& j) { j["menuTapToPaly"] = j["menuTapToPlay"]; },
         {"menuTapToPaly"}},
        {"UnknownPlaceholder",
         [](json& j) { j["menuInforDetail"][4] = "{gameNmae} es divertido."; },
         {"menuInforDetail", "ES", "{gameNmae}"}},
        {"LanguagesReordered",
         [](json& j) { std::swap(j["_languages"][1], j["_languages"][2]); },
         {"_languages"}},
        {"NoLanguageList", [](json& j) { j.erase("_languages"); }, {"_languages"}},
        {"NotAnObject", [](json& j) { j = json::array({j}); }, {"object"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case keeps one break from adding to the next.
        json broken = good;
        c.change(broken);
        const std::string file = Write(broken.dump());
        const std::string err = AllLanguages::Load(file, 300);
        // An empty result means the load succeeded, and then there would be no message to search
        // below.
        ASSERT_FALSE(err.empty());
        EXPECT_NE(err.find(file), std::string::npos) << err;
        for (const auto& word : c.named) EXPECT_NE(err.find(word), std::string::npos) << err;
        EXPECT_EQ(AllLanguages::DumpTexts(), before) << "a refused file changes nothing";
    }
}

TEST_F(TextLoad, RefusesAFileThatIsNotJsonOrCannotBeRead) {
    const std::string text = good.dump();
    // Half a document, no document, and bytes that never occur in UTF-8 must all be reported as a
    // JSON problem with the file named.
    const std::pair<const char*, std::string> cases[] = {
        {"Truncated", text.substr(0, text.size() / 2)},
        {"Empty", ""},
        {"BrokenUtf8", "{\"_languages\": [\"\xff\xfe\"]}"},
    };
    for (const auto& [name, data] : cases) {
        SCOPED_TRACE(name);
        const std::string file = Write(data);
        const std::string err = AllLanguages::Load(file, 300);
        EXPECT_NE(err.find(file), std::string::npos) << err;
        EXPECT_NE(err.find("JSON"), std::string::npos) << err;
    }
    const std::string missing = dir / "none.json";
    EXPECT_NE(AllLanguages::Load(missing, 300).find(missing), std::string::npos);
    // Not found in any asset folder: the name the game looked for.
    EXPECT_NE(AllLanguages::Load("", 300).find(AllLanguages::kTextsFile), std::string::npos);
    // This makes 5 MiB of spaces, 5,242,880 bytes. Finding "MiB" in the message shows that the
    // size was the reason and not the content.
    std::string huge(5u << 20, ' ');
    EXPECT_NE(AllLanguages::Load(Write(huge), 300).find("MiB"), std::string::npos);
    EXPECT_EQ(AllLanguages::DumpTexts(), before);
}

TEST_F(TextLoad, JoinsTheCoinsPerFriendAndTheGameNameGivenAtLoad) {
    ASSERT_EQ(AllLanguages::Load(test::TextFilePath(), 750), "");
    EXPECT_NE(AllLanguages::menuNoteInvite[0].find("<color=green>(750 coins/ friend)</color>"),
              std::string::npos);
    // Looking for 750 in every language and for 300 in none catches a translation with the number
    // written into it in place of the slot.
    for (const std::string& s : AllLanguages::menuNoteInvite) {
        EXPECT_NE(s.find("750"), std::string::npos) << s;
        EXPECT_EQ(s.find("300"), std::string::npos) << s;
    }
    // The slots are filled wherever they stand, as often as they stand.
    json twice = good;
    // The name stands twice, so a replacement that stopped after the first match would fail here.
    twice["menuInforDetail"][0] = "{gameName}, {gameName}: {coinBonusInvite}";
    ASSERT_EQ(AllLanguages::Load(Write(twice.dump()), 5), "");
    EXPECT_EQ(AllLanguages::menuInforDetail[0], "Zarvel, Zarvel: 5");
}

}  // namespace
}  // namespace zarvel
