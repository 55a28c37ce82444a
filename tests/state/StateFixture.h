#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "lang/AllLanguages.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/device/Device.h"
#include "platform/prefs/PlayerPrefs.h"
#include "state/Modules.h"
#include "state/SaveLoadData.h"
#include "support/TempDir.h"

namespace zarvel::test {

// A fresh store in its own directory, the registry at its defaults, and a device whose
// id, language and clock the test decides.
class StateFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Engine::Shutdown();
        platform::Random::InitState(7);
        Modules::ResetToDefaults();
        SaveLoadData::ResetKey();
        AllLanguages::listSupport.assign(AllLanguages::kLanguageCount, true);
        platform::Device::ResetSources();
        platform::Device::SetDeviceIdOverride("Dev1ceAbc");
        SetLocale("en_US.UTF-8");
        SetToday({2026, 12, 23, 10, 30, 15});
        ASSERT_EQ(platform::PlayerPrefs::Open(dir.path()), "");
    }
    void TearDown() override {
        platform::PlayerPrefs::Close();
        platform::Device::ResetSources();
        AllLanguages::listSupport.assign(AllLanguages::kLanguageCount, true);
        Modules::ResetToDefaults();
        SaveLoadData::ResetKey();
        platform::Engine::Shutdown();
    }
    void SetLocale(const std::string& lang) {
        platform::Device::SetEnvironment([lang](const char* name) -> std::optional<std::string> {
            if (std::string(name) == "LANG") return lang;
            return std::nullopt;
        });
    }
    void SetToday(platform::DateTime now) {
        today = now;
        platform::Device::SetClock([this] { return today; });
    }
    // One launch as start-up does it: fresh registry, built-in key, then the load.
    void Launch() {
        Modules::ResetToDefaults();
        SaveLoadData::ResetKey();
        Modules::LoadDataSave();
    }
    // What the store holds for a key, read with the device key.
    static std::string Stored(const std::string& key) { return SaveLoadData::LoadData(key, true); }

    TempDir dir;
    platform::DateTime today;
};

}  // namespace zarvel::test
