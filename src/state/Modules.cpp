#include "state/Modules.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "lang/AllLanguages.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/device/Device.h"
#include "platform/prefs/PlayerPrefs.h"
#include "state/CountryCodes.h"
#include "state/SaveLoadData.h"

namespace zarvel {
namespace {

using platform::PlayerPrefs;

// A local static is built on the first call, so the base is ready even if a static initialiser
// asks for a link.
std::string& ScoreServiceBase() {
    static std::string base = Modules::kDefaultScoreServiceBase;
    return base;
}

std::string& LinkServiceBase() {
    static std::string base = Modules::kDefaultLinkServiceBase;
    return base;
}

// The stored value, or the fallback when it is absent or rejected.
std::string Read(std::string_view key, std::string_view fallback) {
    std::string v = SaveLoadData::LoadData(key, true);
    return v.empty() ? std::string(fallback) : v;
}

// The fallback is text because it goes through the same parser as a stored value.
int ReadInt(std::string_view key, std::string_view fallback) {
    return Modules::ParseStoredInt(Read(key, fallback));
}

// A stock or an upgrade level: plain decimal digits within 0..maxValue, else the default
// (a damaged value must not become a huge stock or an endless power-up).
int ReadCount(std::string_view key, int fallback, int maxValue = 1000000000) {
    const std::string v = SaveLoadData::LoadData(key, true);
    // Ten digits are enough for the default limit of 1000000000, and the length cap keeps n far
    // inside a long long.
    if (v.empty() || v.size() > 10) return fallback;
    long long n = 0;
    for (char c : v) {
        if (c < '0' || c > '9') return fallback;
        n = n * 10 + (c - '0');
    }
    // Above the limit the fallback is returned, not the limit: with fallback 0 and limit 6, a
    // stored 7 reads as 0.
    return n > maxValue ? fallback : int(n);
}

void Write(std::string_view key, const std::string& value) {
    SaveLoadData::SaveData(key, value, true);
}

void WriteInt(std::string_view key, long long value) {
    Write(key, std::to_string(value));
}

// Every piece between ";", empty ones included.
std::vector<std::string> Split(std::string_view text, char sep) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(sep, start);
        // For the last piece at is npos, and substr cuts the oversized length to the end of the
        // text.
        pieces.emplace_back(text.substr(start, at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return pieces;
}

std::string Join(const StringList& list, char sep) {
    std::string out;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i) out += sep;
        out += list[i];
    }
    return out;
}

// An unknown code gives -1, which LanguageSupported refuses and which callers must not use as an
// index.
int IndexOfLanguageCode(std::string_view code) {
    const auto& codes = AllLanguages::listLangShort;
    const auto it = std::find(codes.begin(), codes.end(), code);
    return it == codes.end() ? -1 : int(it - codes.begin());
}

bool LanguageSupported(int index) {
    return index >= 0 && size_t(index) < AllLanguages::listSupport.size() &&
           AllLanguages::listSupport[size_t(index)];
}

std::string RemoveSpaces(std::string s) {
    // std::remove only moves the kept characters forward; erase then cuts the leftover tail. Tabs
    // and other white space stay.
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
}

void SetLayerRecursive(platform::GameObject* obj, int layer, bool includeChildren) {
    obj->SetLayer(layer);
    if (!includeChildren) return;
    for (platform::Transform* child : obj->transform().children())
        SetLayerRecursive(child->gameObject(), layer, true);
}

}  // namespace

// Defines one static field for each entry of the header's lists. ResetToDefaults expands the same
// lists, so a new entry gets its initial value and its reset from one place.
#define ZARVEL_MODULES_DEFINE(type, name, value) type Modules::name = value;
ZARVEL_MODULES_VALUE_FIELDS(ZARVEL_MODULES_DEFINE)
ZARVEL_MODULES_REFERENCE_FIELDS(ZARVEL_MODULES_DEFINE)
#undef ZARVEL_MODULES_DEFINE

void Modules::ResetToDefaults() {
// Only the fields in memory are assigned. Nothing is written to storage here, and the two service
// bases keep their values.
#define ZARVEL_MODULES_RESET(type, name, value) name = value;
    ZARVEL_MODULES_VALUE_FIELDS(ZARVEL_MODULES_RESET)
    ZARVEL_MODULES_REFERENCE_FIELDS(ZARVEL_MODULES_RESET)
#undef ZARVEL_MODULES_RESET
}

void Modules::SetServiceBases(std::string scoreServiceBase, std::string linkServiceBase) {
    // A trailing slash would double the one every path starts with.
    while (!scoreServiceBase.empty() && scoreServiceBase.back() == '/') scoreServiceBase.pop_back();
    while (!linkServiceBase.empty() && linkServiceBase.back() == '/') linkServiceBase.pop_back();
    // Both bases must be stored before the links are built, since the link functions read them.
    // The link fields are finished strings, so a new base reaches them only by building them again
    // here.
    ScoreServiceBase() = std::move(scoreServiceBase);
    LinkServiceBase() = std::move(linkServiceBase);
    linkPost = ScoreServiceLink("/PostScoreZarvel.php");
    linkGet = ScoreServiceLink("/GetScoreZarvel.php");
    linkGetCountry = ScoreServiceLink("/GetScoreCountryZarvel.php");
    linkGetDataMultiplayer = ScoreServiceLink("/GetDataMultiplayerZarvel.php");
    linkGetMissions = ScoreServiceLink("/GetMissions.php");
    linkGetChallenge = ScoreServiceLink("/GetChallenge.php");
    linkIconGame = LinkServiceLink("/Others/Icons/IconPelmora.png");
    linkChange = LinkServiceLink("/Others/ChangeLink.php");
    linkPrivacyPolicy = LinkServiceLink("/Others/PrivacyPolicy.php");
}

std::string Modules::ScoreServiceLink(std::string_view path) {
    return ScoreServiceBase() + std::string(path);
}

std::string Modules::LinkServiceLink(std::string_view path) {
    return LinkServiceBase() + std::string(path);
}

// Converts seconds into physics steps, rounding a part step up so that the wait is not shorter
// than asked: with a step of 0.03 s, one second is 33.3 steps and gives 34.
int Modules::SecondsToTimePerFrame(int seconds) {
    const double step = platform::Time::fixedDeltaTime;
    // Negated so that a NaN step is caught along with zero and negative ones, before the division.
    if (!(step > 0)) {
        platform::Log::Get().error("physics step of {} s cannot count seconds", step);
        return 0;
    }
    const double steps = seconds / step;
    // The step is a float: 0.02f is a hair below 0.02, which must not turn 50 steps into 51.
    const double nearest = std::round(steps);
    // The tolerance grows with the count: a result within about a millionth of a whole number is
    // taken as that number, and anything else is rounded up.
    const double count = std::fabs(steps - nearest) <= 1e-6 * std::max(1.0, std::fabs(nearest))
                             ? nearest
                             : std::ceil(steps);
    // Clamped before the cast, because converting a double outside the range of int is undefined.
    return int(std::clamp(count, double(INT_MIN), double(INT_MAX)));
}

// Does no checking: an empty text gives 0, and a character that is not a digit still adds its code
// minus 48. A '-' would count as -3, which is why ParseStoredInt takes the sign off first.
int Modules::IntParseFast(std::string_view value) {
    // Wraps around like the 32-bit arithmetic it stands for instead of overflowing.
    uint32_t result = 0;
    for (char c : value) result = result * 10u + uint32_t(int(static_cast<unsigned char>(c)) - 48);
    // Values past the int range come out wrapped: "4294967295" reads as -1.
    return int32_t(result);
}

// Searches below obj depth first and returns the first match; obj itself is not compared. A whole
// branch is searched before the next sibling, so with duplicate names a deep match in an earlier
// branch wins over a direct child further on.
platform::GameObject* Modules::GetChildGameObject(platform::GameObject* obj,
                                                  std::string_view name) {
    if (!obj) return nullptr;
    for (platform::Transform* child : obj->transform().children()) {
        platform::GameObject* go = child->gameObject();
        if (go->name() == name) return go;
        if (child->childCount() > 0)
            if (platform::GameObject* found = GetChildGameObject(go, name)) return found;
    }
    return nullptr;
}

void Modules::SetLayer(platform::GameObject* parent, std::string_view layerName,
                       bool includeChildren) {
    if (!parent) return;
    const int layer = platform::Layers::NameToLayer(layerName);
    if (layer < 0) {
        platform::Log::Get().warn("no layer named '{}'; '{}' keeps its layer", layerName,
                                  parent->name());
        return;
    }
    SetLayerRecursive(parent, layer, includeChildren);
}

void Modules::SaveNewDateTime(const std::string& firstSave) {
    // The clock is read once, so the six parts belong to one moment even when midnight passes in
    // between.
    const platform::DateTime now = platform::Device::Now();
    {
        // All six or none: a stamp half old and half new would be a date nobody saved.
        PlayerPrefs::Batch batch;
        PlayerPrefs::SetInt(firstSave + "Year", now.year);
        PlayerPrefs::SetInt(firstSave + "Month", now.month);
        PlayerPrefs::SetInt(firstSave + "Day", now.day);
        PlayerPrefs::SetInt(firstSave + "Hour", now.hour);
        PlayerPrefs::SetInt(firstSave + "Minute", now.minute);
        PlayerPrefs::SetInt(firstSave + "Second", now.second);
    }
    // Stands after the inner block, so the batch has ended before the preferences are saved.
    if (!PlayerPrefs::Save()) platform::Log::Get().error("saving the {} stamp failed", firstSave);
}

platform::DateTime Modules::LoadOldDateTime(const std::string& firstSave) {
    const platform::DateTime now = platform::Device::Now();
    // A missing part takes its value from now, so a stamp that was never saved reads as the
    // current time and no time seems to have passed since.
    platform::DateTime stamp{PlayerPrefs::GetInt(firstSave + "Year", now.year),
                             PlayerPrefs::GetInt(firstSave + "Month", now.month),
                             PlayerPrefs::GetInt(firstSave + "Day", now.day),
                             PlayerPrefs::GetInt(firstSave + "Hour", now.hour),
                             PlayerPrefs::GetInt(firstSave + "Minute", now.minute),
                             PlayerPrefs::GetInt(firstSave + "Second", now.second)};
    if (!stamp.IsValid()) {
        platform::Log::Get().warn("the {} stamp is not a real date; using the current time",
                                  firstSave);
        return now;
    }
    return stamp;
}

long long Modules::RoundHalfEven(double value) {
    if (std::isnan(value)) return 0;
    // Limits the result, infinities included, to the int range, so that the stored number can be
    // read back by ParseStoredInt.
    value = std::clamp(value, double(INT_MIN), double(INT_MAX));
    const double floor = std::floor(value);
    const double diff = value - floor;
    double r = floor;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(floor, 2.0) != 0.0)) r = floor + 1;
    return std::clamp(static_cast<long long>(r), static_cast<long long>(INT_MIN),
                      static_cast<long long>(INT_MAX));
}

int Modules::ParseStoredInt(std::string_view value) {
    if (value.empty() || value.front() != '-') return IntParseFast(value);
    const uint32_t magnitude = uint32_t(IntParseFast(value.substr(1)));
    // Negated as unsigned, which wraps instead of overflowing, so "-2147483648" is read correctly
    // although its magnitude does not fit an int.
    return int32_t(0u - magnitude);
}

std::string Modules::TerrainPointToText(float value) {
    // Stored as whole thousandths, which needs no decimal separator: 12.3456 is written as "12346"
    // and comes back as 12.346.
    return std::to_string(RoundHalfEven(value * 1000.0f));
}

float Modules::TerrainPointFromText(std::string_view text) {
    std::string digits(text);
    const bool negative = !digits.empty() && digits.front() == '-';
    // Each '-' has to go before IntParseFast, which would count it as a digit. "-1500" is parsed
    // as 1500, divided to 1.5 and negated at the end.
    if (negative) digits.erase(std::remove(digits.begin(), digits.end(), '-'), digits.end());
    const float v = float(IntParseFast(digits)) / 1000.0f;
    return negative ? -v : v;
}

void Modules::LoadDataSave() {
    // 1. The device key replaces the built-in one before anything is read.
    const std::string deviceId = platform::Device::UniqueIdentifier();
    if (deviceId.size() >= 5)
        SaveLoadData::khoaBiMat = deviceId.substr(0, 5);
    else
        platform::Log::Get().warn("device id '{}' is too short; keeping the built-in key",
                                  deviceId);

    // 2-5. Balances, choices and upgrade levels.
    if (std::string score = SaveLoadData::LoadData("SaveScore", true); !score.empty())
        totalScore = float(ParseStoredInt(score));
    totalCoin = ReadInt("SaveCoin", "0");
    totalKey = ReadCount("SaveKey", 0);
    totalSkis = ReadCount("SaveSkis", 5);
    totalHeadStart = ReadCount("SaveHeadStart", 3);
    totalScoreBooster = ReadCount("SaveScoreBooster", 0);
    codeHeroUse = Read("SaveBodyHero", "001");
    codeSkisUse = Read("SaveSkisHero", "001");
    levelUpgradeRocket = ReadCount("SaveLevelRocket", 0, maxLevelItem);
    levelUpgradePower = ReadCount("SaveLevelPower", 0, maxLevelItem);
    levelUpgradeMagnet = ReadCount("SaveLevelMagnet", 0, maxLevelItem);
    levelUpgradeXPoint = ReadCount("SaveLevelXPoint", 0, maxLevelItem);
    levelUpgradeCable = ReadCount("SaveLevelCable", 0, maxLevelItem);
    levelUpgradeSkis = ReadCount("SaveLevelSkis", 0, maxLevelItem);

    // 6-7. Unlocked characters and boards, share reward.
    listHeroUnlock = Split(Read("SaveHeroUnlock", "001"), ';');
    listSkisUnlock = Split(Read("SaveSkisUnlock", "001"), ';');
    bonusFacebook = Read("SaveBonusFacebook", "No");

    // 8. Language: the device's language until that once succeeds, then the saved choice.
    autoCheckLang = ReadInt("SaveCheckLanguage", "1");
    bool chosen = false;
    if (autoCheckLang == 1) {
        const std::string code = CountryCodes::ToCountryCode(platform::Device::GetSystemLanguage());
        const int index = IndexOfLanguageCode(code);
        if (LanguageSupported(index)) {
            indexLanguage = index;
            autoCheckLang = 0;
            SaveCheckLanguage();
            Write("SaveSetLanguage", AllLanguages::listLangShort[size_t(index)]);
            chosen = true;
        }
    }
    if (!chosen) {
        const int index = std::max(0, IndexOfLanguageCode(Read("SaveSetLanguage", "EN")));
        if (LanguageSupported(index)) indexLanguage = index;
    }

    // 9. The no-name text of the chosen language stands in for a missing name.
    if (indexLanguage < 0) indexLanguage = 0;
    if (fbName == "Null" && size_t(indexLanguage) < AllLanguages::topNoName.size())
        fbName = AllLanguages::topNoName[size_t(indexLanguage)];

    // 10-11. Settings. The sky effects are a working toggle, so their choice is read back too.
    volumeBackground = ReadInt("SaveSetVolumeBG", "1");
    volumeAction = ReadInt("SaveSetVolumeAT", "1");
    reducedEffect = ReadInt("SaveReducedEffect", "0");
    skyEffect = ReadInt("SaveSkyEffect", "0");
    valueSensitivity = ReadInt("SaveSensitivity", "60");
    countryEnemy = ReadInt("SaveCountryEnemy", "1");
    curvedWorld = ReadInt("SaveCurvedWorld", "1");
    clickRate = ReadInt("SaveRateGame", "0");
    coinMaxInvite = ReadInt("SaveCheckInviteFB", "5000");

    // 12. A different saved layout drops the saved track row, keeping the runner's height.
    if (PlayerPrefs::GetInt("SaveVersionCode", 0) != versionCode) {
        // One transaction: a crash half-way must not leave the new version over old keys.
        PlayerPrefs::Batch batch;
        PlayerPrefs::SetInt("SaveVersionCode", versionCode);
        SaveLoadData::DeleteVar("SaveIndexTypeTerrain");
        SaveLoadData::DeleteVar("SaveIndexRunTerrain");
        SaveLoadData::DeleteVar("SavePointRunTerrain");
        SaveLoadData::DeleteVar("SaveCodeRunTerrain");
    }

    // 13-16. Track progress and tutorial.
    indexTypeTerrain = ReadInt("SaveIndexTypeTerrain", "0");
    indexRunTerrain = ReadInt("SaveIndexRunTerrain", "0");
    pointRunTerrain = TerrainPointFromText(Read("SavePointRunTerrain", "0"));
    pointHeroTerrain = TerrainPointFromText(Read("SavePointHeroTerrain", "0"));
    listCodeTerrain = SaveLoadData::LoadData("SaveCodeRunTerrain", true);
    gameGuide = Read("SaveGameGuide", "YES");

    // 17. New day: fresh missions and challenge, invitation coins restored.
    const std::vector<std::string> day = Split(Read("SaveOldDay", "1;1;2000"), ';');
    const platform::DateTime today = platform::Device::Now();
    // A stamp of fewer than three pieces matches no day.
    const bool sameDay = day.size() >= 3 && ParseStoredInt(day[0]) == today.day &&
                         ParseStoredInt(day[1]) == today.month &&
                         ParseStoredInt(day[2]) == today.year;
    if (sameDay) {
        newMissions = false;
        newChallenge = false;
    } else {
        newMissions = true;
        newChallenge = true;
        Write("SaveOldDay", std::to_string(today.day) + ";" + std::to_string(today.month) + ";" +
                                std::to_string(today.year));
        coinMaxInvite = 5000;
        SaveCheckInviteFB();
    }

    // 18. Missions and challenge records.
    dataMissionsUse = SaveLoadData::LoadData("SaveDataMissions", true);
    dataChallengeUse = SaveLoadData::LoadData("SaveDataChallenge", true);
    dataMissionsOld = SaveLoadData::LoadData("SaveDataMissionsOld", true);
    dataChallengeOld = SaveLoadData::LoadData("SaveDataChallengeOld", true);

    // 19. Online names; generated ones are saved only when the player keeps them.
    // Both numbers are drawn whether or not a name is saved, so the random source is at the
    // same point afterwards either way (a replay's re-run has no saved names).
    const int playNumber = platform::Random::Range(0, 1000);
    const int roomNumber = platform::Random::Range(0, 1000);
    namePlayOnline = RemoveSpaces(SaveLoadData::LoadData("NetworkNamePlay", true));
    if (namePlayOnline.empty()) namePlayOnline = "Play" + std::to_string(playNumber);
    nameRoomOnline = RemoveSpaces(SaveLoadData::LoadData("NetworkNameRoom", true));
    if (nameRoomOnline.empty()) nameRoomOnline = "Room" + std::to_string(roomNumber);

    // 20. One-time bonus, online-win bonus and wins; missing pieces count as 0.
    const std::vector<std::string> bonus = Split(Read("SaveBonusWinFirst", "0;0;0"), ';');
    auto piece = [&](size_t i) { return i < bonus.size() ? ParseStoredInt(bonus[i]) : 0; };
    bonusFirst = piece(0);
    bonusWin = piece(1);
    totalWin = piece(2);
}

void Modules::SaveScore() {
    WriteInt("SaveScore", RoundHalfEven(totalScore));
}
void Modules::SaveCoin() {
    WriteInt("SaveCoin", totalCoin);
}
void Modules::SaveKey() {
    WriteInt("SaveKey", totalKey);
}
void Modules::SaveSkis() {
    WriteInt("SaveSkis", totalSkis);
}
void Modules::SaveHeadStart() {
    WriteInt("SaveHeadStart", totalHeadStart);
}
void Modules::SaveScoreBooster() {
    WriteInt("SaveScoreBooster", totalScoreBooster);
}
void Modules::SaveBodyHero() {
    Write("SaveBodyHero", codeHeroUse);
}
void Modules::SaveSkisHero() {
    Write("SaveSkisHero", codeSkisUse);
}
void Modules::SaveLevelRocket() {
    WriteInt("SaveLevelRocket", levelUpgradeRocket);
}
void Modules::SaveLevelPower() {
    WriteInt("SaveLevelPower", levelUpgradePower);
}
void Modules::SaveLevelMagnet() {
    WriteInt("SaveLevelMagnet", levelUpgradeMagnet);
}
void Modules::SaveLevelXPoint() {
    WriteInt("SaveLevelXPoint", levelUpgradeXPoint);
}
void Modules::SaveLevelCable() {
    WriteInt("SaveLevelCable", levelUpgradeCable);
}
void Modules::SaveLevelSkis() {
    WriteInt("SaveLevelSkis", levelUpgradeSkis);
}
void Modules::SaveListHeroUnlock() {
    Write("SaveHeroUnlock", Join(listHeroUnlock, ';'));
}
void Modules::SaveListSkisUnlock() {
    Write("SaveSkisUnlock", Join(listSkisUnlock, ';'));
}
void Modules::SaveGameGuide() {
    Write("SaveGameGuide", std::string(gameGuide.Text()));
}
void Modules::SaveRateGame() {
    WriteInt("SaveRateGame", clickRate);
}
void Modules::SaveCheckLanguage() {
    WriteInt("SaveCheckLanguage", autoCheckLang);
}
void Modules::SaveCheckInviteFB() {
    WriteInt("SaveCheckInviteFB", coinMaxInvite);
}
void Modules::SaveBonusFacebook() {
    Write("SaveBonusFacebook", std::string(bonusFacebook.Text()));
}
void Modules::SaveBonusWinFirst() {
    Write("SaveBonusWinFirst", std::to_string(bonusFirst) + ";" + std::to_string(bonusWin) + ";" +
                                   std::to_string(totalWin));
}
void Modules::SaveNetworkNamePlay() {
    Write("NetworkNamePlay", namePlayOnline);
}
void Modules::SaveNetworkNameRoom() {
    Write("NetworkNameRoom", nameRoomOnline);
}
void Modules::SaveIndexTypeTerrain() {
    WriteInt("SaveIndexTypeTerrain", indexTypeTerrain);
}
void Modules::SaveIndexRunTerrain() {
    WriteInt("SaveIndexRunTerrain", indexRunTerrain);
}
void Modules::SavePointRunTerrain() {
    Write("SavePointRunTerrain", TerrainPointToText(pointRunTerrain));
}
void Modules::SavePointHeroTerrain() {
    Write("SavePointHeroTerrain", TerrainPointToText(pointHeroTerrain));
}
void Modules::SaveCodeRunTerrain() {
    Write("SaveCodeRunTerrain", listCodeTerrain);
}
void Modules::SaveDataMissions() {
    Write("SaveDataMissions", dataMissionsUse);
}
void Modules::SaveDataChallenge() {
    Write("SaveDataChallenge", dataChallengeUse);
}
void Modules::SaveDataMissionsOld() {
    Write("SaveDataMissionsOld", dataMissionsOld);
}
void Modules::SaveDataChallengeOld() {
    Write("SaveDataChallengeOld", dataChallengeOld);
}

// Writes the language and all seven settings in one call, whichever of them changed. The flag
// autoCheckLang is not among them: while it is stored as 1, a launch tries the device's language
// before the one saved here.
void Modules::SaveSettingValue() {
    const auto& codes = AllLanguages::listLangShort;
    // The sign is tested before the cast, since a negative index would otherwise become a huge
    // one.
    if (indexLanguage >= 0 && size_t(indexLanguage) < codes.size()) {
        Write("SaveSetLanguage", codes[size_t(indexLanguage)]);
    } else {
        // Never index past the table; the saved language falls back to the first one.
        platform::Log::Get().warn("language index {} out of range; saving {}", indexLanguage,
                                  codes.front());
        // Needs at least one entry in the table, as front() on an empty one is undefined.
        Write("SaveSetLanguage", codes.front());
    }
    WriteInt("SaveSetVolumeBG", volumeBackground);
    WriteInt("SaveSetVolumeAT", volumeAction);
    WriteInt("SaveReducedEffect", reducedEffect);
    WriteInt("SaveSkyEffect", skyEffect);
    WriteInt("SaveSensitivity", valueSensitivity);
    WriteInt("SaveCountryEnemy", countryEnemy);
    WriteInt("SaveCurvedWorld", curvedWorld);
}

}  // namespace zarvel
