// The menu, its dialogs and the pause through the real game, headless, by click paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "GameProcess.h"
#include "lang/AllLanguages.h"
#include "platform/prefs/PlayerPrefs.h"
#include "state/SaveLoadData.h"

namespace {

using zarvel::AllLanguages;
using zarvel::TextList;

// Goes to the game as its device id in each run, and its first five characters, "Shell", become
// khoaBiMat in SetUp, so the save the test writes and the game that reads it work from one id.
constexpr const char* kDevice = "ShellTest01";
constexpr const char* kMenu = "/Canvas/ContainUIMenu/";
constexpr const char* kSetting = "/Canvas/MesSetting/Panel/";
// An index into the text lists of AllLanguages, and also the number the game reports as
// indexLanguage once the language is chosen.
constexpr int kJapanese = 7;

// Fixture that plays the real game as a child process and judges it by the state it dumps at the
// end. A test can't look into a running game, so it looks at a later moment by launching again
// with the same script and a longer time. The runs of one test share one data directory: what one
// run saves, the next one loads. That is what the relaunch tests rely on, and why a test that
// needs a fresh save must wipe it itself.
class ShellScenario : public ::testing::Test {
protected:
    // A player who rated the game already: the rate prompt, which opens from the third
    // launch on, stays out of the way.
    void SetUp() override {
        // A short launch leaves a store on disk, which the test then opens and edits while no game
        // is running.
        Run(0.5);
        ASSERT_EQ(zarvel::platform::PlayerPrefs::Open(data()), "");
        // Has to be set before SaveData, which works with this static of the test process; the
        // game started by Run is another process and gets the device id on its command line.
        zarvel::SaveLoadData::khoaBiMat = std::string(kDevice).substr(0, 5);
        zarvel::SaveLoadData::SaveData("SaveRateGame", "1", true);
        // Closed before the test's first launch, so that the test and the game don't hold the same
        // store at once.
        zarvel::platform::PlayerPrefs::Close();
    }
    // A directory below the temporary one, so a test can delete the whole save and still have a
    // place for its input script.
    std::string data() const { return dir.path() + "/data"; }
    // Starts the game on the shared save, lets it play the script and returns the state at the
    // end. Script lines read "time action target", with the time in seconds since launch, so a
    // line later than the given seconds never takes effect. The extra arguments go after the
    // standard ones. A bad exit status is an EXPECT, so the test goes on and still tries to read
    // the state.
    nlohmann::json Run(double seconds, const std::string& script = "",
                       const std::vector<std::string>& more = {}) {
        auto input = dir.File("input.txt", script);
        auto args = ScriptedRunArgs(data(), kDevice, seconds, input);
        args.insert(args.end(), more.begin(), more.end());
        auto run = RunGame(args);
        EXPECT_EQ(run.status, 0) << run.err;
        return run.State();
    }
    // Turns a JSON list into strings so that EXPECT_EQ compares the whole list, its order
    // included; an extra open dialog or page fails such a check.
    static std::vector<std::string> Names(const nlohmann::json& list) {
        return list.get<std::vector<std::string>>();
    }
    // True if the dialog is among the open ones, whatever else is open. Tests that must rule out
    // other dialogs compare the whole list through Names instead.
    static bool IsOpen(const nlohmann::json& s, const std::string& dialog) {
        auto open = Names(s["shell"]["openDialogs"]);
        return std::find(open.begin(), open.end(), dialog) != open.end();
    }
    // A path that isn't shown gives "<hidden>" rather than an exception, so the failed comparison
    // names the problem.
    static std::string Shown(const nlohmann::json& s, const std::string& path) {
        auto& texts = s["shell"]["visibleTexts"];
        return texts.contains(path) ? texts[path].get<std::string>() : std::string("<hidden>");
    }
    // Google Test builds a new fixture object for each test, so tests don't see one another's
    // saves.
    TempDir dir;
};

// The page expected when a case names none: dialogs open on top of it and leave it active.
const std::vector<std::string> kMainOnly = {"ContainMainGame"};

TEST_F(ShellScenario, EachMenuButtonLeavesExactlyOnePageShown) {
    // TOP RUN opens the rankings, ONLINE the quick match; the shop and characters pages
    // have scenarios of their own.
    struct Case {
        const char* button;
        const char* dialog;  // opened by the press, or null
        // Cases that leave this out keep the main page; the rankings are the one case here that
        // replaces it.
        std::vector<std::string> pages = kMainOnly;
    } cases[] = {
        {"ButtonTopRun", nullptr, {"ContainAchievement"}},
        {"ButtonMissions", "MissionsBox"},
        {"ButtonChallenge", "ChallengeBox"},
        {"ButtonOnline", "FindOpponentsBox"},
        {"ButtonSkis", "GetSkisBox"},
        {"ButtonKey", "GetKeysBox"},
        {"ButtonSetting", "MesSetting"},
    };
    // A launch for each button, since a dialog left open by one press would change what the next
    // press meets.
    for (const auto& c : cases) {
        auto s = Run(5, std::string("4.0 click ") + kMenu + c.button + "\n");
        EXPECT_EQ(Names(s["shell"]["activePages"]), c.pages) << c.button;
        auto open = Names(s["shell"]["openDialogs"]);
        if (c.dialog)
            EXPECT_EQ(open, std::vector<std::string>{c.dialog}) << c.button;
        else
            EXPECT_TRUE(open.empty()) << c.button << ": " << s["shell"]["openDialogs"];
        // Neither a dialog nor the rankings page takes the game out of its menu state.
        EXPECT_EQ(s["Modules"]["statusGame"], "menu") << c.button;
    }
}

// Tap at 4, playing from about 7; pause at 8; resume at 9 starts the countdown 3, 2, 1.
const std::string kPlay = "4.0 click /Canvas/ContainUIMenu/ButtonTapToPlay\n";
// The three scripts build on one another, so kResume holds the tap, the pause and the resume. They
// are initialised in the order they stand here; moved above kPlay, this one would append to a
// string not yet built.
const std::string kPause = kPlay + "8.0 click /Canvas/ContainUIPlay/ButtonPause\n";
const std::string kResume = kPause + "9.0 click /Canvas/MesPauseGame/Panel/ButtonResume\n";

// Compares separate launches for exact equality of game time and score, so it depends on headless
// runs of one script repeating exactly up to the pause at 8.
TEST_F(ShellScenario, PauseStopsTheRunAndTheCountdownResumesItAfterThreeBeats) {
    auto paused = Run(8.5, kPause);
    // A pause doesn't change statusGame: the run stays in "play" and is frozen by a time scale of
    // 0. The later checks mean nothing without a run in progress, hence the ASSERT.
    ASSERT_EQ(paused["Modules"]["statusGame"], "play");
    EXPECT_TRUE(IsOpen(paused, "MesPauseGame"));
    EXPECT_EQ(paused["shell"]["timeScale"], 0.0);
    const double stopped = paused["shell"]["gameTime"];
    const double score = paused["Modules"]["scorePlayer"];

    // The same script looked at 1.3 seconds later. Nothing is added to game time at scale 0, so
    // the doubles may be compared without a tolerance.
    auto still = Run(9.8, kPause);
    EXPECT_EQ(still["shell"]["gameTime"].get<double>(), stopped) << "game time stands still";
    EXPECT_EQ(still["Modules"]["scorePlayer"].get<double>(), score);

    struct Beat {
        double at;
        const char* shown;
    } beats[] = {{9.5, "3"}, {10.5, "2"}, {11.5, "1"}};
    // Resume is pressed at 9.0 and a beat lasts a second, so 9.5, 10.5 and 11.5 fall in the middle
    // of the three beats, well away from the changes of number.
    for (const auto& b : beats) {
        auto s = Run(b.at, kResume);
        EXPECT_EQ(s["shell"]["countdown"], b.shown) << b.at;
        EXPECT_TRUE(IsOpen(s, "MesCountTime")) << b.at;
        EXPECT_EQ(s["shell"]["timeScale"], 0.0) << b.at;
        // The countdown moves on while game time stands still, so it can't be driven by game time:
        // at scale 0 it would never get past 3.
        EXPECT_EQ(s["shell"]["gameTime"].get<double>(), stopped)
            << "still while counting, " << b.at;
        EXPECT_FALSE(IsOpen(s, "MesPauseGame")) << "the pause dialog closed, " << b.at;
    }

    // The third beat ends at 12.0. The remaining 0.6 seconds let game time move past the value it
    // stopped at.
    auto resumed = Run(12.6, kResume);
    EXPECT_EQ(resumed["shell"]["timeScale"], 1.0);
    EXPECT_TRUE(Names(resumed["shell"]["openDialogs"]).empty()) << resumed["shell"]["openDialogs"];
    EXPECT_GT(resumed["shell"]["gameTime"].get<double>(), stopped);
    EXPECT_EQ(resumed["Modules"]["statusGame"], "play");
}

TEST_F(ShellScenario, HomeFromThePauseCreditsTheRunAndReturnsToTheMenu) {
    auto s = Run(9.5, kPause + "8.6 click /Canvas/MesPauseGame/Panel/ButtonHome\n");
    EXPECT_EQ(s["Modules"]["statusGame"], "menu");
    // The pause had set the scale to 0; going home has to undo that as well as close the dialog.
    EXPECT_EQ(s["shell"]["timeScale"], 1.0);
    EXPECT_TRUE(Names(s["shell"]["openDialogs"]).empty());
    EXPECT_EQ(Shown(s, "/Canvas/ContainUIMenu/ButtonTapToPlay/Text"), "Tap to play");
}

// The back key depends on what is in front: ignored in the intro, pause during play, resume on the
// pause dialog, settings in the bare menu, and otherwise close the topmost dialog.
TEST_F(ShellScenario, TheBackKeyPausesARunOpensTheSettingsInTheMenuAndClosesOnlyTheTopDialog) {
    // The tap is at 4.0 and play begins at about 7, so a key at 4.5 falls in the intro.
    auto intro = Run(4.6, kPlay + "4.5 key back\n");
    EXPECT_TRUE(Names(intro["shell"]["openDialogs"]).empty()) << "nothing during the intro";

    auto paused = Run(8.5, kPlay + "8.0 key back\n");
    EXPECT_TRUE(IsOpen(paused, "MesPauseGame"));
    EXPECT_EQ(paused["shell"]["timeScale"], 0.0);
    // The second press at 8.6 starts the countdown; at 9.2 it is 0.6 seconds in and still on its
    // first number.
    auto counting = Run(9.2, kPlay + "8.0 key back\n8.6 key back\n");
    EXPECT_TRUE(IsOpen(counting, "MesCountTime")) << "back on the pause dialog resumes";
    EXPECT_EQ(counting["shell"]["countdown"], "3");

    auto settings = Run(4.8, "4.5 key back\n");
    EXPECT_EQ(Names(settings["shell"]["openDialogs"]), std::vector<std::string>{"MesSetting"});
    // The same key opens and then closes the settings; a second press must not open them again.
    auto closed = Run(6, "4.5 key back\n5.0 key back\n");
    EXPECT_TRUE(Names(closed["shell"]["openDialogs"]).empty());

    const std::string list = std::string("4.0 click ") + kMenu + "ButtonSetting\n4.5 click " +
                             kSetting + "RowLanguage/ButtonValue\n";
    // The settings open at 4.0 and the language list above them at 4.5, so one press at 5.0 has
    // two dialogs to choose from.
    auto listOpen = Run(5.5, list + "5.0 key back\n");
    EXPECT_EQ(Names(listOpen["shell"]["openDialogs"]), std::vector<std::string>{"MesSetting"})
        << "only the list closes";
}

// The back key closes the top dialog as its close button does, whichever dialog it is;
// what was open beneath it stays open.
TEST_F(ShellScenario, TheBackKeyClosesEveryDialogLikeItsCloseButton) {
    const std::string find = std::string("4.0 click ") + kMenu + "ButtonOnline\n";
    struct Case {
        const char* dialog;
        std::string open;  // the script that opens it (the rate prompt opens by itself)
        bool rate = false;
    } cases[] = {
        {"MissionsBox", std::string("4.0 click ") + kMenu + "ButtonMissions\n"},
        {"ChallengeBox", std::string("4.0 click ") + kMenu + "ButtonChallenge\n"},
        {"GetSkisBox", std::string("4.0 click ") + kMenu + "ButtonSkis\n"},
        {"GetKeysBox", std::string("4.0 click ") + kMenu + "ButtonKey\n"},
        {"ShareFBBox", std::string("4.0 click ") + kMenu + "ButtonShareFB\n"},
        {"InviteFBBox", std::string("4.0 click ") + kMenu + "ButtonInviteFB\n"},
        {"FindOpponentsBox", find},
        {"NetworkBox", find + "4.8 click /Canvas/FindOpponentsBox/Panel/ButtonLobby\n"},
        {"RateBox", "", true},
    };
    for (const auto& c : cases) {
        // A player on the third launch who has not rated yet sees the rate prompt.
        ASSERT_EQ(zarvel::platform::PlayerPrefs::Open(data()), "");
        zarvel::SaveLoadData::SaveData("SaveRateGame", c.rate ? "0" : "1", true);
        zarvel::platform::PlayerPrefs::SetInt("SaveTotalUseGame", 5);
        zarvel::platform::PlayerPrefs::Close();
        auto before = Run(8, c.open);
        ASSERT_TRUE(IsOpen(before, c.dialog)) << c.dialog << before["shell"]["openDialogs"];
        auto after = Run(8, c.open + "6.6 key back\n");
        auto expected = Names(before["shell"]["openDialogs"]);
        std::erase(expected, std::string(c.dialog));
        EXPECT_EQ(Names(after["shell"]["openDialogs"]), expected) << c.dialog;
        EXPECT_EQ(after["Modules"]["statusGame"], "menu") << c.dialog;
        if (c.rate) {
            EXPECT_EQ(after["Modules"]["clickRate"], 0) << "closed, not rated";
        }
    }
}

// Three launches on one save: the first shows the starting values, the second presses the rows and
// checks the immediate effect, the third has no script and so can know the changes from the save
// alone.
TEST_F(ShellScenario, SettingsPersistAcrossARelaunchAndTakeEffect) {
    auto fresh = Run(5);
    EXPECT_EQ(fresh["shell"]["music"]["volume"], 1.0);
    EXPECT_TRUE(fresh["shell"]["music"]["playing"]);
    EXPECT_TRUE(fresh["shell"]["bending"]["enabled"]);
    EXPECT_EQ(fresh["shell"]["skyRotation"], 0.0) << "sky effects start off";

    const std::string row = std::string("click ") + kSetting;
    // The dialog gets half a second to open, then one row is pressed every tenth of a second, the
    // last at 5.0, just before the run ends at 5.1.
    const std::string script = std::string("4.0 click ") + kMenu + "ButtonSetting\n" +  //
                               "4.5 " + row + "RowVolumeBG/ButtonValue\n" +             //
                               "4.6 " + row + "RowCurvedWorld/ButtonValue\n" +          //
                               "4.7 " + row + "RowSkyEffect/ButtonValue\n" +            //
                               "4.8 " + row + "RowCountryEnemy/ButtonValue\n" +         //
                               "4.9 " + row + "RowVolumeAT/ButtonValue\n" +             //
                               "5.0 " + row + "RowSensitivity/SliderSensitivity\n";
    auto changed = Run(5.1, script);
    EXPECT_EQ(changed["shell"]["music"]["volume"], 0.0) << "music off silences the music";
    EXPECT_TRUE(changed["shell"]["music"]["playing"]) << "the track plays on silently";
    EXPECT_FALSE(changed["shell"]["bending"]["enabled"]) << "bending off flattens the world";

    auto relaunched = Run(6);
    const auto& m = relaunched["Modules"];
    EXPECT_EQ(m["volumeBackground"], 0);
    EXPECT_EQ(m["volumeAction"], 0);
    EXPECT_EQ(m["curvedWorld"], 0);
    EXPECT_EQ(m["skyEffect"], 1);
    EXPECT_EQ(m["countryEnemy"], 0);
    EXPECT_EQ(m["valueSensitivity"], 50) << "the slider pressed at its middle";
    // The one value in this group whose row the script didn't press, so a press that spills over
    // into a neighbouring setting would show here.
    EXPECT_EQ(m["reducedEffect"], 0);
    EXPECT_EQ(relaunched["shell"]["music"]["volume"], 0.0);
    EXPECT_FALSE(relaunched["shell"]["bending"]["enabled"]);
    EXPECT_GT(relaunched["shell"]["skyRotation"].get<double>(), 1.0) << "the sky drifts";
}

TEST_F(ShellScenario, TheEffectsRowStepsFromHighToLowMediumHigh) {
    const std::string value = std::string(kSetting) + "RowReducedEffect/ButtonValue";
    std::string script = std::string("4.0 click ") + kMenu + "ButtonSetting\n";
    const char* expected[] = {"High", "Low", "Medium", "High"};
    // The script grows by one press a round, and each round plays it from the start: round 0 shows
    // the starting value, round 3 has gone all the way around to "High".
    for (int presses = 0; presses < 4; ++presses) {
        // Puts the presses at 4.4, 4.6 and 4.8, after the dialog has opened at 4.0 and before the
        // run ends at 5.2.
        if (presses > 0) script += std::to_string(4.2 + 0.2 * presses) + " click " + value + "\n";
        auto s = Run(5.2, script);
        EXPECT_EQ(Shown(s, value + "/Text"), expected[presses]) << presses << " presses";
        // Each run saved its presses; the next one starts over from a fresh store.
        std::filesystem::remove_all(data());
        // Called by hand because the framework calls it once per test; it puts the rating back
        // into the store just emptied.
        SetUp();
    }
}

TEST_F(ShellScenario, PrivacyAndRateOpenTheirAddressesInTheBrowser) {
    auto s = Run(5, std::string("4.0 click ") + kMenu + "ButtonSetting\n4.5 click " + kSetting +
                        "ButtonPrivacyPolicy\n");
    // The expected address comes from the same state, so the test holds no copy of it. The whole
    // list is compared, so a second opened address would fail too.
    EXPECT_EQ(s["shell"]["openedUrls"], nlohmann::json::array({s["Modules"]["linkPrivacyPolicy"]}));
}

TEST_F(ShellScenario, QuitGameEndsTheProgram) {
    // Quitting is pressed at 4.5 of the 30 seconds allowed. Run also expects exit status 0, so an
    // early end by a crash doesn't pass.
    auto s = Run(30, std::string("4.0 click ") + kMenu + "ButtonSetting\n4.5 click " + kSetting +
                         "ButtonQuitGame\n");
    EXPECT_LT(s["time"].get<double>(), 5.0) << "ended long before the 30 seconds";
}

TEST_F(ShellScenario, TheLanguageListSwitchesEveryVisibleTextAtOnce) {
    const std::string script =
        std::string("4.0 click ") + kMenu + "ButtonSetting\n4.5 click " + kSetting +
        "RowLanguage/ButtonValue\n"
        "5.0 click /Canvas/ListLanguageBox/Panel/ScrollView/Content/ItemJP\n";
    // Stops before the click at 5.0, while the list is still open; the run below goes on through
    // the choice with the same script.
    auto list = Run(4.9, script);
    ASSERT_TRUE(IsOpen(list, "ListLanguageBox"));
    // Each row shows its language's own name.
    EXPECT_EQ(Shown(list, "/Canvas/ListLanguageBox/Panel/ScrollView/Content/ItemSA/Name"),
              AllLanguages::listLanguage[6]);

    // Choosing a language closes the list and leaves the settings open, so menu and dialog texts
    // can both be checked in one state.
    auto s = Run(5.6, script);
    EXPECT_EQ(s["Modules"]["indexLanguage"], kJapanese);
    EXPECT_EQ(Names(s["shell"]["openDialogs"]), std::vector<std::string>{"MesSetting"});
    struct Expect {
        const char* path;
        // A reference to the static list, so the check follows the translations and holds no
        // Japanese text of its own.
        const TextList& key;
    } shown[] = {
        {"/Canvas/ContainUIMenu/ButtonTapToPlay/Text", AllLanguages::menuTapToPlay},
        {"/Canvas/ContainUIMenu/ButtonShop/Text", AllLanguages::menuShop},
        {"/Canvas/ContainUIMenu/ButtonTopRun/Text", AllLanguages::menuTopRun},
        {"/Canvas/MesSetting/Panel/TextTitle", AllLanguages::menuSetting},
        {"/Canvas/MesSetting/Panel/RowVolumeBG/Caption", AllLanguages::menuBGMusic},
        {"/Canvas/MesSetting/Panel/RowVolumeBG/ButtonValue/Text", AllLanguages::menuOn},
        {"/Canvas/MesSetting/Panel/ButtonQuitGame/Text", AllLanguages::menuQuitGame},
        {"/Canvas/MesSetting/Panel/RowLanguage/ButtonValue/Text", AllLanguages::listLangShort},
    };
    for (const auto& e : shown) EXPECT_EQ(Shown(s, e.path), e.key[kJapanese]) << e.path;
    // No shown text of the menu, its settings or the pause is left in English.
    const TextList* keys[] = {
        &AllLanguages::menuTapToPlay,     &AllLanguages::menuTopRun,
        &AllLanguages::menuShop,          &AllLanguages::menuHero,
        &AllLanguages::menuMissions,      &AllLanguages::menuChallenge,
        &AllLanguages::menuOnline,        &AllLanguages::menuSetting,
        &AllLanguages::menuLanguage,      &AllLanguages::menuBGMusic,
        &AllLanguages::menuActionSound,   &AllLanguages::menuOn,
        &AllLanguages::menuOff,           &AllLanguages::menuHigh,
        &AllLanguages::menuCountry,       &AllLanguages::menuSkyEffect,
        &AllLanguages::menuCurvedWorld,   &AllLanguages::menuQuitGame,
        &AllLanguages::menuPrivacyPolicy,
    };
    // Compares each shown text as a whole with entry 0, the English one, of the keys above. An
    // English word inside a longer text isn't noticed, and a new menu text is covered once its key
    // is added to the list.
    for (auto& [path, text] : s["shell"]["visibleTexts"].items())
        for (const TextList* key : keys)
            EXPECT_NE(text.get<std::string>(), (*key)[0]) << path << " is still in English";

    auto relaunched = Run(5);
    EXPECT_EQ(relaunched["Modules"]["indexLanguage"], kJapanese);
    EXPECT_EQ(Shown(relaunched, "/Canvas/ContainUIMenu/ButtonTapToPlay/Text"),
              AllLanguages::menuTapToPlay[kJapanese]);
}

// Starts from an untouched save: the empty SetUp writes no rating and makes no launch, so the
// first Run of the test is launch 1 in the game's own count.
class RateScenario : public ShellScenario {
protected:
    void SetUp() override {}
};

TEST_F(RateScenario, TheRatePromptOpensFromTheThirdLaunchUntilRated) {
    // Each Run is a launch on the same save and raises totalUseGame by one. An additional Run put
    // in here would shift all the launches after it.
    for (int launch = 1; launch <= 2; ++launch) {
        auto s = Run(6.5);
        EXPECT_EQ(s["Modules"]["totalUseGame"], launch);
        EXPECT_FALSE(IsOpen(s, "RateBox")) << "launch " << launch;
    }
    // At 6.5 the prompt is already open, so the clicks at 7.0 in the next two launches find it
    // there.
    auto third = Run(6.5);
    EXPECT_EQ(third["Modules"]["totalUseGame"], 3);
    EXPECT_TRUE(IsOpen(third, "RateBox"));
    EXPECT_EQ(Shown(third, "/Canvas/RateBox/Panel/TextTitle"), "REVIEW");

    // Closed without rating: it comes back at the next launch.
    auto closed = Run(7.5, "7.0 click /Canvas/RateBox/Panel/ButtonClose\n");
    EXPECT_EQ(closed["Modules"]["clickRate"], 0);
    // The fifth launch. That its click counts also shows the prompt came back after the fourth
    // launch closed it.
    auto rated = Run(7.5, "7.0 click /Canvas/RateBox/Panel/ButtonRate\n");
    EXPECT_EQ(rated["Modules"]["clickRate"], 1);
    // The opened address is linkChange followed directly by linkStoreGame, both read from the
    // state.
    std::string store = rated["Modules"]["linkChange"].get<std::string>() +
                        rated["Modules"]["linkStoreGame"].get<std::string>();
    EXPECT_EQ(rated["shell"]["openedUrls"], nlohmann::json::array({store}));
    auto after = Run(6.5);
    EXPECT_FALSE(IsOpen(after, "RateBox")) << "never again once rated";
}

}  // namespace

namespace {

class HighScoreScenario : public ShellScenario {
protected:
    // Opens the game on the high score page by a command line switch, without playing a run to
    // reach it.
    nlohmann::json Page(double seconds, const std::string& script = "") {
        return Run(seconds, script, {"--show-page", "ContainHighScore"});
    }
};

const std::string kScore = "/ContainHighScore/Canvas/PanelScore/TextHighScore";

TEST_F(HighScoreScenario, TheBestScoreCountsUpAndEveryWayOutLeadsToOnePage) {
    // Early enough to catch the number on its way up; the same page at 6 seconds shows the final
    // value.
    auto counting = Page(4.2);
    EXPECT_EQ(Names(counting["shell"]["activePages"]),
              std::vector<std::string>{"ContainHighScore"});
    const int best = int(counting["Modules"]["totalScore"].get<double>());
    // If the score isn't shown, stoi throws on "<hidden>" and the test fails here.
    const int partial = std::stoi(Shown(counting, kScore));
    EXPECT_GT(partial, 0);
    EXPECT_LT(partial, best) << "still counting";
    EXPECT_EQ(Shown(Page(6), kScore), std::to_string(best));
    EXPECT_EQ(Shown(Page(6), "/ContainHighScore/Canvas/PanelScore/TextTitleHighScore"),
              "NEW HIGH SCORE");

    // Home goes to the menu, a tap or the back key on to the rankings; PLAY starts a run.
    struct Case {
        const char* script;
        const char* status;
        // Home and PLAY both end on the main page, so for them it is statusGame that tells the
        // menu from a run.
        std::vector<std::string> pages = kMainOnly;
    } cases[] = {
        {"5.0 click /ContainHighScore/Canvas/ButtonHome\n", "menu"},
        {"5.0 key back\n", "menu", {"ContainAchievement"}},
        {"5.0 click /ContainHighScore/Canvas/ButtonTapToContinue\n",
         "menu",
         {"ContainAchievement"}},
        {"5.0 click /ContainHighScore/Canvas/ButtonPlay\n", "start"},
    };
    for (const auto& c : cases) {
        // Looks 0.8 seconds after the way out is taken. After PLAY that is still the intro, hence
        // "start" and not yet "play".
        auto s = Page(5.8, c.script);
        EXPECT_EQ(Names(s["shell"]["activePages"]), c.pages) << c.script;
        EXPECT_EQ(s["Modules"]["statusGame"], c.status) << c.script;
        EXPECT_FALSE(s["Modules"]["autoTapPlay"]) << c.script;
    }
}

}  // namespace

namespace {

TEST_F(ShellScenario, MenusWorkFromTheKeyboardAndTheWheelScrollsTheLanguageList) {
    // Tab shows the focus on the first button (settings, top left), Enter presses it.
    auto focused = Run(4.3, "4.0 key tab\n");
    EXPECT_EQ(focused["shell"]["focus"], "/Canvas/ContainUIMenu/ButtonSetting");
    auto onward = Run(4.3, "4.0 key tab\n4.1 key right\n");
    // Right moves the focus on from the settings button, which shows that an arrow starts from the
    // focused button.
    EXPECT_EQ(onward["shell"]["focus"], "/Canvas/ContainUIMenu/ButtonSkis");
    const std::string open = "4.0 key tab\n4.1 key enter\n";
    auto settings = Run(4.6, open);
    EXPECT_EQ(Names(settings["shell"]["openDialogs"]), std::vector<std::string>{"MesSetting"});
    // Inside the dialog the focus stays in it: close, then the language row.
    auto inside = Run(4.9, open + "4.7 key tab\n4.8 key down\n");
    // Tab lands on the dialog's close button and Down goes to the language row; the menu buttons
    // behind the dialog are out of reach.
    EXPECT_EQ(inside["shell"]["focus"], "/Canvas/MesSetting/Panel/RowLanguage/ButtonValue");
    auto list = Run(5.6, open + "4.7 key tab\n4.8 key down\n4.9 key enter\n");
    ASSERT_TRUE(IsOpen(list, "ListLanguageBox"));
    const std::string view = "/Canvas/ListLanguageBox/Panel/ScrollView";
    // A list's position runs from 1 at the top to 0 at the end, so scrolling down lowers it.
    EXPECT_NEAR(list["shell"]["lists"][view].get<double>(), 1.0, 1e-3) << "at the top";

    // The pointer over the list: the wheel scrolls it, no further than its end.
    const int h = 960;
    // The pointer must be moved over the list before the wheel turns; half the height of 960 puts
    // it at y 480.
    const std::string over = "5.6 move 270 " + std::to_string(h / 2) + "\n";
    auto wheeled =
        Run(6.2, open + "4.7 key tab\n4.8 key down\n4.9 key enter\n" + over + "5.8 wheel -1\n");
    const double once = wheeled["shell"]["lists"][view];
    // One notch has to move the list visibly yet not take it to the end, so that the 30 notches
    // below test the stop at 0.
    EXPECT_LT(once, 0.99);
    EXPECT_GT(once, 0.0);
    auto end =
        Run(6.2, open + "4.7 key tab\n4.8 key down\n4.9 key enter\n" + over + "5.8 wheel -30\n");
    EXPECT_NEAR(end["shell"]["lists"][view].get<double>(), 0.0, 1e-3);

    // Escape still closes the top dialog.
    auto closed = Run(6.5, open + "5.5 key back\n");
    EXPECT_TRUE(Names(closed["shell"]["openDialogs"]).empty());
}

TEST_F(ShellScenario, DuringARunTheArrowsSteerTheRunner) {
    auto s = Run(9.5, "4.0 click /Canvas/ContainUIMenu/ButtonTapToPlay\n8.5 key left\n");
    // The key comes at 8.5, after play has begun at about 7. In the menus the same arrows move the
    // focus; here it stays empty, so the key went to the runner alone.
    EXPECT_EQ(s["hero"]["numberLaneNew"], -1);
    EXPECT_EQ(s["shell"]["focus"], "");
}

}  // namespace
