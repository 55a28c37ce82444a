#include "scenes/StoredPlayValues.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "platform/device/Device.h"
#include "platform/prefs/PlayerPrefs.h"
#include "state/SaveLoadData.h"

namespace zarvel {

using platform::PlayerPrefs;
using Stored = platform::ReplayFile::Stored;

namespace {

// Enciphered text values.
constexpr const char* kTexts[] = {
    "SaveScore",          "SaveCoin",           "SaveKey",
    "SaveSkis",           "SaveHeadStart",      "SaveScoreBooster",
    "SaveBodyHero",       "SaveSkisHero",       "SaveLevelRocket",
    "SaveLevelPower",     "SaveLevelMagnet",    "SaveLevelXPoint",
    "SaveLevelCable",     "SaveLevelSkis",      "SaveHeroUnlock",
    "SaveSkisUnlock",     "SaveBonusFacebook",  "SaveCheckLanguage",
    "SaveSetLanguage",    "SaveSetVolumeBG",    "SaveSetVolumeAT",
    "SaveReducedEffect",  "SaveSkyEffect",      "SaveSensitivity",
    "SaveCountryEnemy",   "SaveCurvedWorld",    "SaveRateGame",
    "SaveCheckInviteFB",  "SaveIndexTypeTerrain", "SaveIndexRunTerrain",
    "SavePointRunTerrain", "SavePointHeroTerrain", "SaveCodeRunTerrain",
    "SaveGameGuide",      "SaveOldDay",         "SaveDataMissions",
    "SaveDataChallenge",  "SaveDataMissionsOld", "SaveDataChallengeOld",
    "SaveBonusWinFirst",
};

// Plain integers: the launch count, the saved layout and the free-reward date stamps.
std::vector<std::string> Integers() {
    std::vector<std::string> keys = {"SaveTotalUseGame", "SaveVersionCode"};
    for (const char* prefix : {"GetSkis", "GetKey"})
        for (const char* part : {"Year", "Month", "Day", "Hour", "Minute", "Second"})
            keys.push_back(std::string(prefix) + part);
    return keys;
}

// The key start-up deciphers with (the device's), as it sets it before reading.
std::string DeviceKey() {
    const std::string id = platform::Device::UniqueIdentifier();
    return id.size() >= 5 ? id.substr(0, 5) : SaveLoadData::DefaultKey();
}

}  // namespace

bool StoredPlayValues::Known(std::string_view key, Stored::Kind kind) {
    if (kind == Stored::Kind::Text)
        return std::find(std::begin(kTexts), std::end(kTexts), key) != std::end(kTexts);
    const auto ints = Integers();
    return std::find(ints.begin(), ints.end(), key) != ints.end();
}

std::vector<Stored> StoredPlayValues::Read() {
    std::vector<Stored> out;
    const std::string before = SaveLoadData::khoaBiMat;
    SaveLoadData::khoaBiMat = DeviceKey();
    for (const char* key : kTexts) {
        std::string v = SaveLoadData::LoadData(key, true);
        if (v.empty() || v.size() > platform::ReplayFile::kMaxValueBytes) continue;
        out.push_back({Stored::Kind::Text, key, std::move(v), 0});
    }
    SaveLoadData::khoaBiMat = before;
    for (const auto& key : Integers())
        if (PlayerPrefs::HasKey(key))
            out.push_back({Stored::Kind::Integer, key, {}, PlayerPrefs::GetInt(key)});
    return out;
}

void StoredPlayValues::Write(const std::vector<Stored>& values) {
    const std::string before = SaveLoadData::khoaBiMat;
    SaveLoadData::khoaBiMat = DeviceKey();
    PlayerPrefs::Batch batch;
    for (const auto& v : values) {
        if (!Known(v.key, v.kind)) continue;
        if (v.kind == Stored::Kind::Text)
            SaveLoadData::SaveData(v.key, v.text, true);
        else
            PlayerPrefs::SetInt(v.key, int(v.integer));
    }
    batch.Commit();
    SaveLoadData::khoaBiMat = before;
}

}  // namespace zarvel
