#include <gtest/gtest.h>

#include <regex>

#include "StateFixture.h"
#include "online/GetCountryPlayer.h"
#include "state/ModulesToJson.h"
#include "state/SaveEverything.h"

namespace zarvel {
namespace {

using platform::PlayerPrefs;
using LoadDataSaveTest = test::StateFixture;

// Nothing is stored yet, so each field shows the default chosen by the load, which can differ from
// its static initial value, as totalKey does.
TEST_F(LoadDataSaveTest, FirstLaunchOnAFreshStore) {
    Launch();
    // The key is taken from the device during launch; entries written under another key read as
    // empty.
    EXPECT_EQ(SaveLoadData::khoaBiMat, "Dev1c");
    EXPECT_EQ(Modules::totalCoin, 0);
    EXPECT_EQ(Modules::totalKey, 0) << "not the static 10";
    EXPECT_EQ(Modules::totalSkis, 5);
    EXPECT_EQ(Modules::totalHeadStart, 3);
    EXPECT_EQ(Modules::totalScoreBooster, 0);
    EXPECT_EQ(Modules::totalScore, 100.0f);
    EXPECT_EQ(Modules::codeHeroUse, "001");
    EXPECT_EQ(Modules::codeSkisUse, "001");
    EXPECT_EQ(Modules::listHeroUnlock, StringList{"001"});
    EXPECT_EQ(Modules::listSkisUnlock, StringList{"001"});
    EXPECT_EQ(Modules::gameGuide, "YES");
    EXPECT_EQ(Modules::bonusFacebook, "No");
    EXPECT_EQ(Modules::valueSensitivity, 60);
    EXPECT_EQ(Modules::countryEnemy, 1);
    EXPECT_EQ(Modules::coinMaxInvite, 5000);
    EXPECT_TRUE(Modules::newMissions);
    EXPECT_TRUE(Modules::newChallenge);
    // The day is stored as day;month;year without padding, and later launches compare against it.
    EXPECT_EQ(Stored("SaveOldDay"), "23;12;2026");
    EXPECT_EQ(Stored("SaveCheckInviteFB"), "5000");
    EXPECT_EQ(PlayerPrefs::GetInt("SaveVersionCode"), 2);
    EXPECT_EQ(Modules::fbName, "No name");
    // Generated names are random, so just their form can be checked: the prefix and one to three
    // digits.
    EXPECT_TRUE(std::regex_match(Modules::namePlayOnline, std::regex("Play[0-9]{1,3}")))
        << Modules::namePlayOnline;
    EXPECT_TRUE(std::regex_match(Modules::nameRoomOnline, std::regex("Room[0-9]{1,3}")))
        << Modules::nameRoomOnline;
    EXPECT_EQ(Stored("NetworkNamePlay"), "") << "generated names are not written back";
    // One sum covers three fields that should all be 0.
    EXPECT_EQ(Modules::bonusFirst + Modules::bonusWin + Modules::totalWin, 0);
}

TEST_F(LoadDataSaveTest, SecondLaunchTheSameDayKeepsTheDayAndTheInviteCoins) {
    Launch();
    // A value other than the daily 5000 shows whether the next launch reloads the coins or refills
    // them.
    Modules::coinMaxInvite = 1200;
    Modules::SaveCheckInviteFB();
    // The last second of the same day: the date decides, not the time passed.
    SetToday({2026, 12, 23, 23, 59, 59});
    Launch();
    EXPECT_FALSE(Modules::newMissions);
    EXPECT_FALSE(Modules::newChallenge);
    EXPECT_EQ(Modules::coinMaxInvite, 1200);

    // Two seconds later the date differs, which is enough to renew missions, challenge and invite
    // coins.
    SetToday({2026, 12, 24, 0, 0, 1});
    Launch();
    EXPECT_TRUE(Modules::newMissions);
    EXPECT_EQ(Modules::coinMaxInvite, 5000);
    EXPECT_EQ(Stored("SaveCheckInviteFB"), "5000");
    EXPECT_EQ(Stored("SaveOldDay"), "24;12;2026");

    // Same day and month of another year is another day.
    SetToday({2027, 12, 24, 9, 0, 0});
    Launch();
    EXPECT_TRUE(Modules::newMissions);
}

// Gives the persisted fields values that differ from their defaults where it can, saves them,
// reopens the store and compares whole dumps, so a field that is saved but not loaded, or stored
// under a wrong key, is reported by name.
TEST_F(LoadDataSaveTest, EverySavedValueLoadsBack) {
    Launch();
    // 4321.5 lies midway between 4321 and 4322 and is stored as 4322; the expected dump is
    // corrected to match below.
    Modules::totalScore = 4321.5f;  // halves go to the even neighbour
    Modules::totalCoin = 98765;
    Modules::totalKey = 12;
    Modules::totalSkis = 9999;
    Modules::totalHeadStart = 10;
    Modules::totalScoreBooster = 7;
    Modules::codeHeroUse = "004";
    Modules::codeSkisUse = "007";
    Modules::levelUpgradeRocket = 1;
    Modules::levelUpgradePower = 2;
    Modules::levelUpgradeMagnet = 3;
    Modules::levelUpgradeXPoint = 4;
    Modules::levelUpgradeCable = 5;
    Modules::levelUpgradeSkis = 6;
    Modules::listHeroUnlock = {"001", "004", "002"};
    Modules::listSkisUnlock = {"001", "007"};
    Modules::bonusFacebook = "Yes";
    Modules::clickRate = 2;
    Modules::indexLanguage = 3;
    Modules::volumeBackground = 0;
    Modules::volumeAction = 0;
    Modules::reducedEffect = 2;
    Modules::skyEffect = 1;
    Modules::valueSensitivity = 35;
    Modules::countryEnemy = 0;
    Modules::curvedWorld = 0;
    Modules::indexTypeTerrain = 2;
    Modules::indexRunTerrain = 17;
    // Stored as thousandths, 123456, so three decimals survive the trip.
    Modules::pointRunTerrain = 123.456f;
    Modules::pointHeroTerrain = -1.5f;
    Modules::listCodeTerrain = "0,1;2,3";
    Modules::gameGuide = "NO";
    Modules::dataMissionsUse = "1;20;5;0;300";
    Modules::dataChallengeUse = "Z;A;R";
    Modules::dataMissionsOld = "2;10";
    Modules::dataChallengeOld = "V;E;L";
    Modules::namePlayOnline = "Ana";
    Modules::nameRoomOnline = "Room7";
    Modules::bonusFirst = 1;
    Modules::bonusWin = 0;
    Modules::totalWin = 3;
    test::SaveEverything();
    // The dump is taken before the relaunch, since loading overwrites these same static fields.
    nlohmann::json saved = ModulesToJson();
    saved["totalScore"] = 4322.0;
    saved["pointRunTerrain"] = 123.456;
    // These follow from the date or the language at load, so they need not equal the earlier
    // values.
    for (const char* notSaved : {"newMissions", "newChallenge", "fbName"}) saved.erase(notSaved);
    // Closing and reopening makes the second launch read what reached the disk.
    PlayerPrefs::Close();
    ASSERT_EQ(PlayerPrefs::Open(dir.path()), "");

    Launch();
    const nlohmann::json loaded = ModulesToJson();
    // Walks the saved side, so the keys erased above are skipped although the loaded dump still
    // has them.
    for (const auto& [key, value] : saved.items()) EXPECT_EQ(loaded.at(key), value) << key;
    EXPECT_EQ(Stored("SaveBonusWinFirst"), "1;0;3");
    EXPECT_EQ(Stored("SaveHeroUnlock"), "001;004;002");
    EXPECT_EQ(Stored("SaveSkyEffect"), "1");
    EXPECT_EQ(Stored("SaveScore"), "4322");
}

// -0.2504 becomes -250.4 thousandths, is stored as -250 and comes back as -0.25. The minus needs
// its own handling, because IntParseFast counts it as a digit.
TEST_F(LoadDataSaveTest, NegativeTerrainPointKeepsItsSign) {
    Launch();
    Modules::pointRunTerrain = -0.2504f;
    Modules::SavePointRunTerrain();
    EXPECT_EQ(PlayerPrefs::GetString("SavePointRunTerrain"), "-250");
    Launch();
    EXPECT_FLOAT_EQ(Modules::pointRunTerrain, -0.25f);
}

TEST_F(LoadDataSaveTest, NegativeBalancesKeepTheirSign) {
    Launch();
    Modules::totalCoin = -5;
    Modules::SaveCoin();
    Launch();
    EXPECT_EQ(Modules::totalCoin, -5);
}

// The saved position within the track is dropped when the stored version is 1, while the hero's
// own point is kept.
TEST_F(LoadDataSaveTest, VersionOneDropsTheSavedTrackRowButNotTheRunnerHeight) {
    Launch();
    Modules::indexTypeTerrain = 3;
    Modules::indexRunTerrain = 12;
    Modules::pointRunTerrain = 40.5f;
    Modules::pointHeroTerrain = 2.25f;
    Modules::listCodeTerrain = "1,2,3";
    Modules::SaveIndexTypeTerrain();
    Modules::SaveIndexRunTerrain();
    Modules::SavePointRunTerrain();
    Modules::SavePointHeroTerrain();
    Modules::SaveCodeRunTerrain();
    // Set after the saves, because the first launch has already stored version 2; the next launch
    // then meets old data.
    PlayerPrefs::SetInt("SaveVersionCode", 1);

    Launch();
    EXPECT_EQ(PlayerPrefs::GetInt("SaveVersionCode"), 2);
    EXPECT_EQ(Modules::indexTypeTerrain, 0);
    EXPECT_EQ(Modules::indexRunTerrain, 0);
    EXPECT_EQ(Modules::pointRunTerrain, 0.0f);
    EXPECT_EQ(Modules::listCodeTerrain, "");
    EXPECT_FLOAT_EQ(Modules::pointHeroTerrain, 2.25f);
    for (const char* key : {"SaveIndexTypeTerrain", "SaveIndexRunTerrain", "SavePointRunTerrain",
                            "SaveCodeRunTerrain"}) {
        // Both halves of an entry must go: the plain value and its enciphered copy under the name
        // with "mh" added.
        EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;
        EXPECT_FALSE(PlayerPrefs::HasKey(std::string(key) + "mh")) << key;
    }

    // The same version again keeps what is saved.
    Modules::indexTypeTerrain = 1;
    Modules::SaveIndexTypeTerrain();
    Launch();
    EXPECT_EQ(Modules::indexTypeTerrain, 1);
}

// One starting situation, made of device locale, stored entries and an optional disabled language,
// with the outcome expected from it.
struct LanguageCase {
    const char* name;
    const char* locale;
    const char* storedCheck;  // nullptr: absent
    const char* storedLanguage;
    int unsupported;  // index made unavailable, or -1
    int index;
    // 1 leaves the automatic choice open for later launches; 0 means that the language is settled.
    int autoCheck;
    const char* savedLanguage;  // "" when it must stay absent
    const char* fbName;
};

// Found by GoogleTest through its name, so failures show the case name instead of the raw bytes of
// the struct.
void PrintTo(const LanguageCase& c, std::ostream* os) {
    *os << c.name;
}

class LanguageChoiceTest : public test::StateFixture,
                           public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(LanguageChoiceTest, PicksTheLanguage) {
    const LanguageCase& c = GetParam();
    SetLocale(c.locale);
    // Set before the entries are written: the launch that normally sets it comes later, and
    // entries under a different key would be ignored.
    SaveLoadData::khoaBiMat = "Dev1c";
    if (c.storedCheck) SaveLoadData::SaveData("SaveCheckLanguage", c.storedCheck, true);
    if (c.storedLanguage) SaveLoadData::SaveData("SaveSetLanguage", c.storedLanguage, true);
    // Disables one language after the fixture's setup and before the launch that consults the
    // table.
    if (c.unsupported >= 0) AllLanguages::listSupport[size_t(c.unsupported)] = false;
    Launch();
    EXPECT_EQ(Modules::indexLanguage, c.index);
    EXPECT_EQ(Modules::autoCheckLang, c.autoCheck);
    // Compares the stored code as well as the index, since the two can differ: an unknown "XX"
    // gives index 0 but stays in the store.
    EXPECT_EQ(Stored("SaveSetLanguage"), c.savedLanguage);
    EXPECT_EQ(Modules::fbName, c.fbName);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageChoiceTest,
    ::testing::Values(
        LanguageCase{"RussianDevice", "ru_RU.UTF-8", nullptr, nullptr, -1, 1, 0, "RU", "Без имени"},
        LanguageCase{"EnglishDeviceHasNoListedCode", "en_US.UTF-8", nullptr, nullptr, -1, 0, 1, "",
                     "No name"},
        LanguageCase{"CLocale", "C", nullptr, nullptr, -1, 0, 1, "", "No name"},
        LanguageCase{"TraditionalChinese", "zh_TW", nullptr, nullptr, -1, 9, 0, "CN", "无名"},
        LanguageCase{"ManualChoiceKept", "fr_FR", "0", "DE", -1, 3, 0, "DE", "Kein Name"},
        LanguageCase{"LaterSupportedDevice", "ja_JP", "1", "DE", -1, 7, 0, "JP", "名前なし"},
        LanguageCase{"UnknownSavedCode", "en_US", "0", "XX", -1, 0, 0, "XX", "No name"},
        LanguageCase{"UnsupportedDeviceLanguage", "ru_RU", nullptr, "ES", 1, 4, 1, "ES",
                     "Sin nombre"},
        LanguageCase{"UnsupportedSavedLanguage", "en_US", "0", "ES", 4, 0, 0, "ES", "No name"}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// The first launch finds no listed language and leaves the choice open, so the Korean launch
// settles it. That save must not carry default settings over the stored ones, which is why three
// settings are given unusual values first.
TEST_F(LoadDataSaveTest, AutomaticChoiceWritesOnlyTheLanguageKeys) {
    SetLocale("en_US");
    Launch();
    Modules::volumeBackground = 0;
    Modules::valueSensitivity = 20;
    Modules::curvedWorld = 0;
    Modules::SaveSettingValue();
    ASSERT_EQ(Modules::autoCheckLang, 1);

    SetLocale("ko_KR.UTF-8");
    Launch();
    EXPECT_EQ(Modules::indexLanguage, 8);
    EXPECT_EQ(Stored("SaveCheckLanguage"), "0");
    EXPECT_EQ(Stored("SaveSetLanguage"), "KR");
    EXPECT_EQ(Modules::volumeBackground, 0);
    EXPECT_EQ(Modules::valueSensitivity, 20);
    EXPECT_EQ(Modules::curvedWorld, 0);
}

// A placeholder name replaces the default name, not one already set. Without that rule the Russian
// locale would turn "Ana" into its own placeholder.
TEST_F(LoadDataSaveTest, StoredNameIsKept) {
    Modules::fbName = "Ana";
    SetLocale("ru_RU");
    Modules::LoadDataSave();
    EXPECT_EQ(Modules::fbName, "Ana");
}

// A trailing semicolon yields an empty last element, and a text without one is a list of one.
TEST_F(LoadDataSaveTest, UnlockListsSplitAtEverySemicolon) {
    SaveLoadData::khoaBiMat = "Dev1c";
    const std::pair<const char*, StringList> cases[] = {
        {"001;004", {"001", "004"}},
        {"001;", {"001", ""}},
        {"004", {"004"}},
    };
    for (const auto& [stored, list] : cases) {
        SaveLoadData::SaveData("SaveHeroUnlock", stored, true);
        Launch();
        EXPECT_EQ(Modules::listHeroUnlock, list) << stored;
    }
    // Changes the plain value but not its copy, so the two no longer agree and the default list is
    // used.
    PlayerPrefs::SetString("SaveHeroUnlock", "001;002;003");  // edited by hand
    Launch();
    EXPECT_EQ(Modules::listHeroUnlock, StringList{"001"});
}

// Each entry is checked by itself: editing the coins resets the coins to 0, while the skis saved
// beside them keep their 40.
TEST_F(LoadDataSaveTest, TamperedOrForeignValuesFallBackToDefaults) {
    Launch();
    Modules::totalCoin = 1500;
    Modules::totalSkis = 40;
    Modules::SaveCoin();
    Modules::SaveSkis();
    PlayerPrefs::SetString("SaveCoin", "999999");
    Launch();
    EXPECT_EQ(Modules::totalCoin, 0);
    EXPECT_EQ(Modules::totalSkis, 40);

    // The same store on another device reads as a fresh one.
    platform::Device::SetDeviceIdOverride("OtherDevice");
    Launch();
    EXPECT_EQ(Modules::totalSkis, 5);
}

// The cipher drops the space, so the copy decodes to "BobSmith", differs from the plain text, and
// the entry reads as empty. "Room42" lies wholly within the alphabet and is kept.
TEST_F(LoadDataSaveTest, NamesWithSpacesAreReplacedByGeneratedOnes) {
    Launch();
    SaveLoadData::SaveData("NetworkNamePlay", "Bob Smith", true);
    SaveLoadData::SaveData("NetworkNameRoom", "Room42", true);
    Launch();
    EXPECT_TRUE(std::regex_match(Modules::namePlayOnline, std::regex("Play[0-9]{1,3}")));
    EXPECT_EQ(Modules::nameRoomOnline, "Room42");
}

// Records with too few parts: missing numbers load as 0, and a date without its year counts as
// another day and is then rewritten in full.
TEST_F(LoadDataSaveTest, ShortRecordsDoNotBreakTheLoad) {
    SaveLoadData::khoaBiMat = "Dev1c";
    SaveLoadData::SaveData("SaveBonusWinFirst", "1", true);
    SaveLoadData::SaveData("SaveOldDay", "23;12", true);
    Launch();
    EXPECT_EQ(Modules::bonusFirst, 1);
    EXPECT_EQ(Modules::bonusWin, 0);
    EXPECT_EQ(Modules::totalWin, 0);
    EXPECT_TRUE(Modules::newMissions);
    EXPECT_EQ(Stored("SaveOldDay"), "23;12;2026");
}

// Flags and numbers are stored as decimal text, the language as its short code rather than its
// index.
TEST_F(LoadDataSaveTest, SettingsAreWrittenInTheirForms) {
    Launch();
    Modules::indexLanguage = 10;
    Modules::reducedEffect = 1;
    Modules::SaveSettingValue();
    const std::pair<const char*, const char*> expected[] = {
        {"SaveSetLanguage", "VN"},  {"SaveSetVolumeBG", "1"}, {"SaveSetVolumeAT", "1"},
        {"SaveReducedEffect", "1"}, {"SaveSkyEffect", "0"},   {"SaveSensitivity", "60"},
        {"SaveCountryEnemy", "1"},  {"SaveCurvedWorld", "1"}};
    for (const auto& [key, value] : expected) EXPECT_EQ(Stored(key), value) << key;

    // 11 is one past the last of the eleven languages, so the save has to check the range before
    // looking up a code; it stores "EN".
    Modules::indexLanguage = 11;
    Modules::SaveSettingValue();
    EXPECT_EQ(Stored("SaveSetLanguage"), "EN");
}

// Pins the codes exactly as the table holds them, so a changed entry fails here. Several languages
// may share one code, as Basque and English share "US".
TEST(CountryCodes, FollowTheTable) {
    using L = platform::SystemLanguage;
    EXPECT_EQ(GetCountryPlayer::COUTRY_CODES.size(), 43u);
    const std::pair<L, const char*> cases[] = {{L::Afrikaans, "ZA"},  {L::Bulgarian, "BJ"},
                                               {L::Czech, "HK"},      {L::Faroese, "FU"},
                                               {L::Greek, "JR"},      {L::SerboCroatian, "SP"},
                                               {L::Basque, "US"},     {L::English, "US"},
                                               {L::Vietnamese, "VN"}, {L::ChineseTraditional, "CN"},
                                               {L::Unknown, "Null"}};
    for (const auto& [language, code] : cases)
        EXPECT_EQ(GetCountryPlayer::ToCountryCode(language), code) << int(language);
    // A number outside the enumeration gives the same "Null" as Unknown.
    EXPECT_EQ(GetCountryPlayer::ToCountryCode(L(99)), "Null");
    EXPECT_EQ(GetCountryPlayer::nameVarCodeCountry, "CodeCountry");
}

// indexLanguage is a position in these lists, so their order is part of the saved-language
// contract and their lengths must agree: inserting a language in the middle would shift the texts
// after it.
TEST(LanguageTable, HasElevenLanguagesInOrder) {
    EXPECT_EQ(AllLanguages::gameName, "Zarvel");
    const StringList codes = {"EN", "RU", "FR", "DE", "ES", "PT", "SA", "JP", "KR", "CN", "VN"};
    EXPECT_EQ(AllLanguages::listLangShort, codes);
    for (const TextList* list : {&AllLanguages::listLanguage, &AllLanguages::menuWaitMoment,
                                 &AllLanguages::topNoName, &AllLanguages::topLoading}) {
        ASSERT_EQ(list->size(), 11u);
        for (const auto& text : *list) EXPECT_FALSE(text.empty());
    }
    EXPECT_EQ(AllLanguages::menuWaitMoment[3], "Moment mal...");
    EXPECT_EQ(AllLanguages::topLoading[0], "Loading");
    EXPECT_EQ(AllLanguages::topNoName[0], "No name");
    EXPECT_EQ(AllLanguages::listLanguage[10], "Tiếng Việt");
}

}  // namespace
}  // namespace zarvel
