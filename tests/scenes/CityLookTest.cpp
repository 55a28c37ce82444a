/*
 * Checks the sky, fog and sun that a city theme gives the scene, both as plain values from
 * CityLook::For and as global state after CityLook::Apply. Apply changes the static RenderSettings
 * and the main light, so the fixture shuts down the engine and resets the settings around each
 * test. One test compares the applied colours with those loaded from the track library, and the
 * other checks fog distances and what an unknown theme name gets.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/assets/AssetPaths.h"
#include "platform/core/Engine.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"
#include "run/TrackLibrary.h"
#include "scenes/CityLook.h"

namespace zarvel::test {
namespace {

using platform::RenderSettings;

class CityLookTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Engine::Shutdown();
        RenderSettings::Reset();
    }
    void TearDown() override {
        platform::Engine::Shutdown();
        RenderSettings::Reset();
    }
};

TEST_F(CityLookTest, ThemesTakeTheirSkyFogAndLightFromTheLibrary) {
    const std::string seg = platform::AssetPaths::FindSource("track/segments.json");
    TrackLibrary library;
    // Load takes the directory rather than the file and returns an error text, which is empty on
    // success.
    ASSERT_EQ(library.Load(std::filesystem::path(seg).parent_path().string()), "");
    ASSERT_FALSE(library.themes().empty());
    for (const auto& [name, theme] : library.themes()) {
        SCOPED_TRACE(name);
        platform::Light* sun = CityLook::Apply(name, &library);
        ASSERT_NE(sun, nullptr);
        EXPECT_EQ(platform::Light::Main(), sun);  // one sun, reused
        EXPECT_TRUE(RenderSettings::fog.enabled);
        EXPECT_TRUE(RenderSettings::bending.enabled);
        EXPECT_LT(RenderSettings::bending.bendY, 0);  // the horizon bends down
        EXPECT_LT(RenderSettings::fog.start, RenderSettings::fog.end);
        const auto& c = theme.colors;
        // A theme may leave colours out: fog then takes the horizon colour, and with neither given
        // no fog colour is checked.
        if (c.count("fog")) {
            EXPECT_EQ(RenderSettings::fog.color, c.at("fog"));
        } else if (c.count("horizon")) {
            EXPECT_EQ(RenderSettings::fog.color, c.at("horizon"));
        }
        if (c.count("horizon")) {
            EXPECT_EQ(RenderSettings::sky->horizon, c.at("horizon"));
        }
        if (c.count("sky")) {
            EXPECT_EQ(RenderSettings::sky->zenith, c.at("sky"));
        }
        if (c.count("light")) {
            EXPECT_EQ(sun->color, c.at("light"));
        }
    }
    // Still one light after a pass for each theme, so Apply added none along the way.
    EXPECT_EQ(platform::Light::All().size(), 1u);
}

TEST_F(CityLookTest, FogHidesTheFarEndOfTheRowAndThemesDiffer) {
    // The row shows four segments of up to 48 units ahead of a camera 9 units behind.
    for (const char* theme : {"downtown", "harbour", "evening", "bonusGold", "unknown"}) {
        SCOPED_TRACE(theme);
        const auto look = CityLook::For(theme);
        // The far end is 4 * 48 + 9 = 201 units from the camera, and fog must be complete by then
        // or segments would pop into view.
        EXPECT_LE(look.fogEnd, 4 * 48 + 9.0f);
        EXPECT_GE(look.fogStart, 30.0f);
        EXPECT_EQ(look.fog, look.horizon);
        // A far plane nearer than the end of the fog would cut off objects that still show through
        // it.
        EXPECT_GT(look.farClip(), look.fogEnd);
    }
    EXPECT_NE(CityLook::For("evening").zenith, CityLook::For("downtown").zenith);
    EXPECT_NE(CityLook::For("harbour").horizon, CityLook::For("downtown").horizon);
    EXPECT_EQ(CityLook::For("unknown").zenith, CityLook::For("downtown").zenith);
}

}  // namespace
}  // namespace zarvel::test
