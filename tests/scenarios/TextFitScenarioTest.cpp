// Every text the pages and dialogs show, in every language, fits its box and draws no
// missing-glyph box: the real game, headless, on each screen in turn.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "GameProcess.h"

namespace {

// One page to check: how long to run, what to click on the way and which options to add. The run
// has to last beyond the last click, or the page isn't open when the state is dumped: "languages"
// clicks at 5.0 and 6.0 and ends at 7.
struct Screen {
    const char* name;
    double seconds;
    const char* script;
    std::vector<std::string> extra;
};

const std::vector<Screen>& Screens() {
    // Built once and only read afterwards, so the threads of the test can share it; C++ makes the
    // first initialisation of a local static thread-safe.
    static const std::vector<Screen> screens = {
        {"menu", 6, "", {}},
        {"settings", 6, "5.0 click /Canvas/ContainUIMenu/ButtonSetting\n", {}},
        {"languages",
         7,
         "5.0 click /Canvas/ContainUIMenu/ButtonSetting\n"
         "6.0 click /Canvas/MesSetting/Panel/RowLanguage/ButtonValue\n",
         {}},
        {"run and pause",
         9,
         "4.0 click /Canvas/ContainUIMenu/ButtonTapToPlay\n"
         "8.0 click /Canvas/ContainUIPlay/ButtonPause\n",
         {}},
        {"end of run", 8, "", {"--show-page", "ContainHighScore"}},
    };
    return screens;
}

// The system locales the first launch takes each language from, in the game's order.
const char* kLocales[] = {"en_US", "ru_RU", "fr_FR", "de_DE", "es_ES", "pt_BR",
                          "ar_SA", "ja_JP", "ko_KR", "zh_CN", "vi_VN"};

// Returns the problems as text, empty if there are none, so that the worker threads make no
// assertions themselves. The index serves both as the position in kLocales and as the
// indexLanguage the game should report.
std::string CheckLanguage(int index) {
    std::string failures;
    for (const Screen& screen : Screens()) {
        // A new directory per screen makes each run a first launch, which takes its language from
        // the locale.
        TempDir dir;
        std::vector<std::string> args = {"--headless",
                                         "--data-dir",
                                         dir.path() + "/data",
                                         "--seconds",
                                         std::to_string(screen.seconds),
                                         "--input",
                                         dir.File("input.txt", screen.script),
                                         "--dump-state"};
        args.insert(args.end(), screen.extra.begin(), screen.extra.end());
        // The first three variables take precedence over LANG, so they are listed without a value
        // and only LANG gets one, such as ru_RU.UTF-8 for index 1.
        auto run = RunGame(args, {"LANGUAGE", "LC_ALL", "LC_MESSAGES",
                                  std::string("LANG=") + kLocales[index] + ".UTF-8"});
        const std::string where = std::string(kLocales[index]) + " " + screen.name + ": ";
        // A failed run may have no state to read, so it is noted and the next screen still gets
        // its turn.
        if (run.status != 0) {
            failures += where + "exit " + std::to_string(run.status) + " " + run.err + "\n";
            continue;
        }
        auto state = run.State();
        if (state["Modules"]["indexLanguage"] != index)
            failures += where + "language " + state["Modules"]["indexLanguage"].dump() + "\n";
        if (state["textStats"]["notdef"] != 0)
            failures += where + "missing glyphs " + state["textStats"]["notdef"].dump() + "\n";
        for (const auto& path : state["textStats"]["overflow"])
            failures += where + "overflows " + path.get<std::string>() + "\n";
    }
    return failures;
}

TEST(TextFitScenario, EveryScreenFitsItsTextsInEveryLanguage) {
    std::vector<std::future<std::string>> languages;
    // The count must match the length of kLocales.
    for (int i = 0; i < 11; ++i)
        languages.push_back(std::async(std::launch::async, CheckLanguage, i));
    std::string failures;
    // Each get waits for its thread, and reading them in order keeps the report in language order
    // whichever finishes first.
    for (auto& l : languages) failures += l.get();
    EXPECT_EQ(failures, "");
}

}  // namespace
