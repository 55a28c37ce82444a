/*
 * Saves values in the preference store and checks them on reading against an enciphered copy. The
 * cipher shifts each character along a fixed alphabet by the position of the matching key
 * character, the key being repeated over the text. Saving and loading both use khoaBiMat, so a
 * copy can be checked only while the key that wrote it is in place. Only text made wholly of
 * alphabet characters survives the round trip, as the cipher drops the others.
 */
#include "state/SaveLoadData.h"

#include "platform/core/Log.h"
#include "platform/prefs/PlayerPrefs.h"

namespace zarvel {
namespace {

using platform::PlayerPrefs;

constexpr int kAlphabetSize = int(SaveLoadData::banKyTu.size());

// The built-in key lives here and nowhere else; settings may replace it at start-up.
std::string& DefaultKeyStore() {
    static std::string key = SaveLoadData::kDefaultKey;
    return key;
}

// Alphabet position of every byte, -1 outside it.
constexpr std::array<int, 256> BuildIndex() {
    std::array<int, 256> index{};
    for (int& i : index) i = -1;
    for (int j = 0; j < kAlphabetSize; ++j)
        index[static_cast<unsigned char>(SaveLoadData::banKyTu[size_t(j)])] = j;
    return index;
}
constexpr std::array<int, 256> kIndex = BuildIndex();

std::string CopyKey(std::string_view varName) {
    std::string k(varName);
    k += "mh";
    return k;
}

}  // namespace

std::string SaveLoadData::khoaBiMat = SaveLoadData::kDefaultKey;

int SaveLoadData::IndexOf(char c) {
    return kIndex[static_cast<unsigned char>(c)];
}

bool SaveLoadData::IsValidKey(std::string_view key) {
    if (key.size() < 5) return false;
    for (char c : key)
        if (IndexOf(c) < 0) return false;
    return true;
}

std::string SaveLoadData::SetDefaultKey(std::string_view key) {
    if (!IsValidKey(key))
        return "The cipher key must have at least five characters, each a letter, a digit or "
               "one of , - . / ;";
    // Both keys change together, so a later ResetKey returns to this key and not to kDefaultKey.
    DefaultKeyStore() = std::string(key);
    khoaBiMat = DefaultKeyStore();
    return {};
}

const std::string& SaveLoadData::DefaultKey() {
    return DefaultKeyStore();
}

void SaveLoadData::ResetKey() {
    khoaBiMat = DefaultKeyStore();
}

// Gives the shift for each text position. With the key "Gf,-o" and seven characters of text the
// result is 0, 1, 2, 3, 4, 0, 1.
std::vector<int> SaveLoadData::ViTriPhanTuKhoa(std::string_view chuoi, std::string_view khoa) {
    const size_t length = chuoi.size();
    std::vector<int> positions(length, 0);
    // An empty key has nothing to stretch; every position stays 0.
    if (khoa.empty()) return positions;
    size_t w = 0;
    for (size_t i = 0; i < length; ++i) {
        // The key repeated over the text's length, then cut to it.
        const int j = IndexOf(khoa[i % khoa.size()]);
        if (j >= 0) positions[w++] = j;
    }
    return positions;
}

std::string SaveLoadData::MaHoaVigenere(std::string_view banro, std::string_view khoa) {
    const std::vector<int> p = ViTriPhanTuKhoa(banro, khoa);
    std::string result;
    result.reserve(banro.size());
    for (size_t i = 0; i < banro.size(); ++i) {
        const int j = IndexOf(banro[i]);
        // The sum wraps round the 67 characters: '.' at 66 shifted by 'f' at 1 gives 67 % 67 = 0,
        // which is 'G'.
        if (j >= 0) result += banKyTu[size_t((p[i] + j) % kAlphabetSize)];
    }
    return result;
}

std::string SaveLoadData::GiaiMaVigenere(std::string_view banma, std::string_view khoa) {
    const std::vector<int> p = ViTriPhanTuKhoa(banma, khoa);
    std::string result;
    result.reserve(banma.size());
    for (size_t i = 0; i < banma.size(); ++i) {
        const int j = IndexOf(banma[i]);
        if (j < 0) continue;
        int k = j - p[i];
        // Undoes the wrap: 'G' at 0 less the shift 1 gives -1, and adding 67 leads back to '.' at
        // 66.
        if (k < 0) k += kAlphabetSize;
        result += banKyTu[size_t(k)];
    }
    return result;
}

// MaHoa decides whether a copy is written, and must be given to LoadData in the same way: a value
// saved without a copy reads as empty when the check is asked for. A failed save is only logged.
void SaveLoadData::SaveData(std::string_view varName, std::string_view data, bool MaHoa) {
    {
        // Value and copy land together: a crash between them would read as absent.
        PlayerPrefs::Batch batch;
        PlayerPrefs::SetString(varName, data);
        if (MaHoa) PlayerPrefs::SetString(CopyKey(varName), MaHoaVigenere(data, khoaBiMat));
    }
    if (!PlayerPrefs::Save()) platform::Log::Get().error("saving '{}' failed", varName);
}

std::string SaveLoadData::LoadData(std::string_view varName, bool MaHoa) {
    std::string value = PlayerPrefs::GetString(varName, "");
    if (!MaHoa) return value;
    const std::string copy = PlayerPrefs::GetString(CopyKey(varName), "");
    // An absent value, a missing copy and a mismatch all give the same empty string, so callers
    // cannot tell them apart.
    if (value.empty() || copy.empty() || GiaiMaVigenere(copy, khoaBiMat) != value) return {};
    return value;
}

void SaveLoadData::DeleteVar(std::string_view varName) {
    {
        PlayerPrefs::Batch batch;
        PlayerPrefs::DeleteKey(varName);
        // The copy is deleted whether or not the value was saved with one.
        PlayerPrefs::DeleteKey(CopyKey(varName));
    }
    if (!PlayerPrefs::Save()) platform::Log::Get().error("deleting '{}' failed", varName);
}

// Clears the whole preference store, whatever name is passed.
void SaveLoadData::DeleteAllVar(std::string_view /*varName*/) {
    PlayerPrefs::DeleteAll();
    if (!PlayerPrefs::Save()) platform::Log::Get().error("clearing the saved data failed");
}

}  // namespace zarvel
