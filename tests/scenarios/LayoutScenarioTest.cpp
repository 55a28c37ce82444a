// The shown layout of every page and dialog in every language: no text over another text
// or into a button it is not on, no dialog button off its panel, no two panels or buttons
// side by side overlapping, no coloured word faint on its panel, no blank white picture.
// The real game, headless, on each screen in turn; the game's own check reads the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LanguageScreens.h"

namespace {

using zarvel::test::Screen;

const std::vector<Screen>& Screens() {
    static const std::vector<Screen> screens = {
        {"menu", 6, "", {}},
        {"settings", 6, "5.0 click /Canvas/ContainUIMenu/ButtonSetting\n", {}},
        {"languages",
         7,
         "5.0 click /Canvas/ContainUIMenu/ButtonSetting\n"
         "6.0 click /Canvas/MesSetting/Panel/RowLanguage/ButtonValue\n",
         {}},
        {"pause",
         9,
         "4.0 click /Canvas/ContainUIMenu/ButtonTapToPlay\n"
         "8.0 click /Canvas/ContainUIPlay/ButtonPause\n",
         {}},
        {"free hoverboard", 6, "5.0 click /Canvas/ContainUIMenu/ButtonSkis\n", {}},
        {"free keys", 6, "5.0 click /Canvas/ContainUIMenu/ButtonKey\n", {}},
        {"find opponents", 6, "5.0 click /Canvas/ContainUIMenu/ButtonOnline\n", {}},
        {"lobby",
         7,
         "5.0 click /Canvas/ContainUIMenu/ButtonOnline\n"
         "5.8 click /Canvas/FindOpponentsBox/Panel/ButtonLobby\n",
         {}},
        {"share", 6, "5.0 click /Canvas/ContainUIMenu/ButtonShareFB\n", {}},
        {"invite", 6, "5.0 click /Canvas/ContainUIMenu/ButtonInviteFB\n", {}},
        {"missions", 6, "5.0 click /Canvas/ContainUIMenu/ButtonMissions\n", {}},
        {"shop", 6, "5.0 click /Canvas/ContainUIMenu/ButtonShop\n", {}},
        {"characters", 6.5, "5.0 click /Canvas/ContainUIMenu/ButtonHero\n", {}},
        {"rankings", 7, "", {"--show-page", "ContainAchievement"}},
        {"end of run", 8, "", {"--show-page", "ContainHighScore"}},
        // The guide's last step, which points to the head-start button by its icon.
        {"guide's last step", 11.4, "", {"--autoplay", "--seed", "2"}},
    };
    return screens;
}

// What the game's own layout check found on the screen.
std::string Check(const std::string& where, const nlohmann::json& state) {
    std::string failures;
    for (const auto& p : state["layout"])
        failures += where + p["kind"].get<std::string>() + " " + p["a"].get<std::string>() +
                    " " + p["b"].get<std::string>() + "\n";
    return failures;
}

TEST(LayoutScenario, NoScreenShowsABrokenLayoutInAnyLanguage) {
    EXPECT_EQ(zarvel::test::CheckEveryLanguage(Screens(), Check), "");
}

}  // namespace
