/*
 * Lets a test write or read a game's saved values directly, opening the store in the data
 * directory and closing it again within each call.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/prefs/PlayerPrefs.h"
#include "state/SaveLoadData.h"

// A headless game's saved values, read and written as the game does under its device key.
inline void SaveValues(const std::string& dataDir, const std::string& device,
                       const std::vector<std::pair<std::string, std::string>>& values) {
    if (auto err = zarvel::platform::PlayerPrefs::Open(dataDir); !err.empty()) {
        ADD_FAILURE() << err;
        return;
    }
    // The key is static and stays set after the call, so each call sets it for its own device:
    // "Sound1" gives "Sound".
    zarvel::SaveLoadData::khoaBiMat = device.substr(0, 5);
    for (const auto& [k, v] : values) zarvel::SaveLoadData::SaveData(k, v, true);
    zarvel::platform::PlayerPrefs::Close();
}

inline std::string LoadValue(const std::string& dataDir, const std::string& device,
                             const std::string& key) {
    if (auto err = zarvel::platform::PlayerPrefs::Open(dataDir); !err.empty()) {
        // The failure is non-fatal, so the caller goes on with the marker text as its value.
        ADD_FAILURE() << err;
        return "<no store>";
    }
    zarvel::SaveLoadData::khoaBiMat = device.substr(0, 5);
    std::string v = zarvel::SaveLoadData::LoadData(key, true);
    zarvel::platform::PlayerPrefs::Close();
    return v;
}
