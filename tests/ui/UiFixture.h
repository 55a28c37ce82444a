/*
 * Lets a test drive the engine by hand: SetUp clears the shared state and opens a store in the
 * test's own directory, the test builds its objects and moves time on with Frames or Seconds, and
 * TearDown resets the shared state for the next test.
 */
#pragma once
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/RenderSettings.h"
#include "state/Modules.h"
#include "support/TempDir.h"

namespace zarvel::test {

// A clean engine and registry, a store of its own, frames of 1/60 s.
class UiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Engine::Shutdown();
        platform::Time::Reset();
        platform::Input::Reset();
        platform::RenderSettings::Reset();
        platform::Random::InitState(3);
        Modules::ResetToDefaults();
        ASSERT_EQ(platform::PlayerPrefs::Open(dir.path()), "");
    }
    void TearDown() override {
        platform::Engine::Shutdown();
        platform::PlayerPrefs::Close();
        platform::Time::Reset();
        platform::Input::Reset();
        platform::RenderSettings::Reset();
        Modules::ResetToDefaults();
        // SetUp leaves the screen size alone, so a test that changes it depends on this to restore
        // portrait.
        platform::Screen::width = 540;
        platform::Screen::height = 960;
    }
    static void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) {
            platform::Input::BeginFrame();
            platform::Engine::Get().Frame(1.0 / 60);
        }
    }
    // Rounded to the nearest whole frame: 0.35 s is 21 frames.
    static void Seconds(double s) { Frames(int(s * 60 + 0.5)); }
    TempDir dir;
};

}  // namespace zarvel::test
