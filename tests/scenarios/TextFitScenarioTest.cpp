// Every text the pages and dialogs show, in every language, fits its box and draws no
// missing-glyph box: the real game, headless, on each screen in turn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LanguageScreens.h"

namespace {

using zarvel::test::Screen;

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

// Missing glyphs and texts that need more room than their box.
std::string Check(const std::string& where, const nlohmann::json& state) {
    std::string failures;
    if (state["textStats"]["notdef"] != 0)
        failures += where + "missing glyphs " + state["textStats"]["notdef"].dump() + "\n";
    for (const auto& path : state["textStats"]["overflow"])
        failures += where + "overflows " + path.get<std::string>() + "\n";
    return failures;
}

TEST(TextFitScenario, EveryScreenFitsItsTextsInEveryLanguage) {
    EXPECT_EQ(zarvel::test::CheckEveryLanguage(Screens(), Check), "");
}

}  // namespace
