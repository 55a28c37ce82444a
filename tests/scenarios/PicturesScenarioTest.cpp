// Every picture the pages and dialogs show exists: the real game, headless and in this
// process, after the loading scene and the menu have been built.
#include <gtest/gtest.h>

#include <string>

#include "GameBoot.h"
#include "lang/AllLanguages.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/prefs/PlayerPrefs.h"
#include "scenes/UiArt.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace zarvel::test {
namespace {

class PicturesScenario : public ::testing::Test {
protected:
    void SetUp() override {
        std::string err;
        ASSERT_TRUE(bench::Boot(dir.path() + "/data", false, err)) << err;
    }
    void TearDown() override {
        platform::Engine::Shutdown();
        platform::PlayerPrefs::Close();
    }
    TempDir dir;
};

TEST_F(PicturesScenario, EveryPictureAskedForWasLoaded) {
    for (const auto& missing : UiArt::Missing()) ADD_FAILURE() << "missing picture " << missing;
    ASSERT_EQ(AllLanguages::listIconLang.size(), size_t(AllLanguages::kLanguageCount));
    for (int i = 0; i < AllLanguages::kLanguageCount; ++i)
        EXPECT_TRUE(AllLanguages::listIconLang[size_t(i)]) << "no badge for language " << i;
}

TEST(PicturesLog, AMissingPictureIsAWarningThatNamesIt) {
    LogCapture log;
    EXPECT_FALSE(UiArt::Get("icon_that_was_never_drawn"));
    EXPECT_TRUE(log.Contains("ui/icon_that_was_never_drawn.png")) << "the log names it";
    ASSERT_FALSE(UiArt::Missing().empty());
    EXPECT_EQ(UiArt::Missing().back(), "ui/icon_that_was_never_drawn.png");
}

}  // namespace
}  // namespace zarvel::test
