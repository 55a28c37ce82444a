/*
 * Checks the cipher for saved values and the storage built on it. A protected value is stored
 * twice, as plain text and as a copy enciphered with the current key; loading returns the text
 * only if the two still agree, and an empty string otherwise. The cipher tests work on strings
 * alone, while the storage tests use the fixture's preference store. The key is shared static
 * state, so a test that replaces it restores it before going on.
 */
#include <gtest/gtest.h>

#include <set>

#include "StateFixture.h"
#include "state/SaveLoadData.h"

namespace zarvel {
namespace {

using platform::PlayerPrefs;
using Fixture = test::StateFixture;

// Position of a character in the cipher alphabet, or -1 if it is not there; the cipher does its
// arithmetic on these positions.
int Index(char c) {
    for (size_t j = 0; j < SaveLoadData::banKyTu.size(); ++j)
        if (SaveLoadData::banKyTu[j] == c) return int(j);
    return -1;
}

std::string WholeAlphabet() {
    return std::string(SaveLoadData::banKyTu.begin(), SaveLoadData::banKyTu.end());
}

// 10 digits, 52 letters and 5 marks make 67. A duplicate would make decoding ambiguous, so the set
// must be as large as the string.
TEST(CipherAlphabet, HoldsDigitsLettersAndFivePunctuationMarksOnce) {
    const std::string all = WholeAlphabet();
    EXPECT_EQ(all.size(), 67u);
    EXPECT_EQ(std::set<char>(all.begin(), all.end()).size(), 67u);
    for (char c :
         std::string("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ,-./;"))
        EXPECT_GE(Index(c), 0) << c;
}

// Combines ordinary values, the empty string, the full alphabet and a value far longer than any
// key with keys of one to six characters.
TEST(Cipher, RoundTripsEveryValueOfTheAlphabet) {
    const std::string values[] = {"0",        "",       "120",
                                  "001;004",  "Play42", WholeAlphabet(),
                                  "1;1;2000", "-250",   std::string(300, '.')};
    const std::string keys[] = {"Zq7;Kp", "Dev1c", "GGGGG", "a", ".,-/;"};
    for (const auto& key : keys)
        for (const auto& value : values) {
            const std::string enc = SaveLoadData::MaHoaVigenere(value, key);
            EXPECT_EQ(enc.size(), value.size());
            EXPECT_EQ(SaveLoadData::GiaiMaVigenere(enc, key), value) << key << " / " << value;
        }
}

// The expected characters are taken from the alphabet's ends, so the test holds for any order of
// its characters. Shifting the last one by one wraps to the first, and decoding wraps back.
TEST(Cipher, ShiftsByTheKeyPositionAndWraps) {
    const char first = SaveLoadData::banKyTu.front();
    const char second = SaveLoadData::banKyTu[1];
    const char last = SaveLoadData::banKyTu.back();
    const std::string shiftByOne(5, second);
    const std::string identity(5, first);
    EXPECT_EQ(SaveLoadData::MaHoaVigenere("abc", identity), "abc");
    EXPECT_EQ(SaveLoadData::MaHoaVigenere(std::string(1, first), shiftByOne),
              std::string(1, second));
    EXPECT_EQ(SaveLoadData::MaHoaVigenere(std::string(1, last), shiftByOne), std::string(1, first));
    EXPECT_EQ(SaveLoadData::GiaiMaVigenere(std::string(1, first), shiftByOne),
              std::string(1, last));
}

TEST(Cipher, SixthCharacterUsesTheFirstKeyCharacterAgain) {
    const std::string key = "Dev1c";
    const std::string value = "abcdef";
    const std::string enc = SaveLoadData::MaHoaVigenere(value, key);
    for (size_t i = 0; i < value.size(); ++i) {
        // The shift is the sum of both positions modulo 67: positions 60 and 10 would give 70,
        // which wraps to 3. At i = 5 the five-character key starts over.
        const int expected = (Index(key[i % key.size()]) + Index(value[i])) % 67;
        EXPECT_EQ(enc[i], SaveLoadData::banKyTu[size_t(expected)]) << i;
    }
}

// A dropped character shortens the result, so such a value does not survive the round trip;
// storage relies on this mismatch to reject it.
TEST(Cipher, CharactersOutsideTheAlphabetAreDropped) {
    EXPECT_EQ(SaveLoadData::MaHoaVigenere("a b", "GGGGG"), "ab");
    // The accented letter is two bytes in UTF-8, and neither is in the alphabet.
    EXPECT_EQ(SaveLoadData::GiaiMaVigenere("a\xc3\xa9", "GGGGG"), "a");
    // Key characters outside the alphabet place nothing; later positions move down.
    const std::vector<int> p = SaveLoadData::ViTriPhanTuKhoa("abcd", "f f f");
    const int f = Index('f');
    // Four key characters are used for four positions: two are "f" and two are spaces. The two
    // valid shifts move to the front, and the unfilled places stay 0, which means no shift.
    EXPECT_EQ(p, (std::vector<int>{f, f, 0, 0}));
    EXPECT_EQ(SaveLoadData::ViTriPhanTuKhoa("", "abcde"), std::vector<int>{});
    EXPECT_EQ(SaveLoadData::ViTriPhanTuKhoa("ab", ""), (std::vector<int>{0, 0}));
}

// A key needs at least five characters, all from the alphabet. Setting one returns an empty string
// on success and a non-empty one on refusal.
TEST(CipherKey, DefaultKeyIsASettingThatMustBeValid) {
    EXPECT_TRUE(SaveLoadData::IsValidKey(SaveLoadData::kDefaultKey));
    EXPECT_EQ(std::string(SaveLoadData::kDefaultKey).size(), 6u);
    const std::pair<const char*, bool> cases[] = {
        {"abcde", true}, {"Zq7;Kp", true}, {"abcd", false}, {"", false}, {"abc de", false}};
    for (const auto& [key, valid] : cases) {
        EXPECT_EQ(SaveLoadData::SetDefaultKey(key).empty(), valid) << key;
        // An accepted key is in use at once; after a refusal the default set before stays in
        // force.
        EXPECT_EQ(SaveLoadData::khoaBiMat, valid ? std::string(key) : SaveLoadData::DefaultKey());
    }
    // The default is static as well, so it is restored before ResetKey copies it into use.
    EXPECT_EQ(SaveLoadData::SetDefaultKey(SaveLoadData::kDefaultKey), "");
    SaveLoadData::ResetKey();
    EXPECT_EQ(SaveLoadData::khoaBiMat, SaveLoadData::kDefaultKey);
}

using SaveLoadDataTest = Fixture;

TEST_F(SaveLoadDataTest, StoresThePlainValueBesideItsCopy) {
    SaveLoadData::SaveData("SaveCoin", "0", true);
    EXPECT_EQ(SaveLoadData::LoadData("SaveCoin", true), "0");
    EXPECT_EQ(PlayerPrefs::GetString("SaveCoin"), "0");
    EXPECT_EQ(PlayerPrefs::GetString("SaveCoinmh"),
              SaveLoadData::MaHoaVigenere("0", SaveLoadData::khoaBiMat));
    // Without protection no copy is written, so a space is allowed and nothing is compared on
    // loading.
    SaveLoadData::SaveData("Plain", "x y", false);
    EXPECT_FALSE(PlayerPrefs::HasKey("Plainmh"));
    EXPECT_EQ(SaveLoadData::LoadData("Plain", false), "x y");
}

// Each case damages or bypasses the pair in another way. The caller sees the same empty string
// throughout and cannot tell tampering from a value never written.
TEST_F(SaveLoadDataTest, RejectedValuesReadAsEmpty) {
    struct Case {
        const char* name;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"space in the value", [] { SaveLoadData::SaveData("K", "Bob Smith", true); }},
        {"empty value", [] { SaveLoadData::SaveData("K", "", true); }},
        {"plain value edited",
         [] {
             SaveLoadData::SaveData("K", "1500", true);
             PlayerPrefs::SetString("K", "9500");
         }},
        {"copy removed",
         [] {
             SaveLoadData::SaveData("K", "1500", true);
             PlayerPrefs::DeleteKey("Kmh");
         }},
        {"written under another key",
         [] {
             // Writes under a different key and then restores the old one, so plain text and copy
             // are both present but the copy decodes to something else.
             const std::string mine = SaveLoadData::khoaBiMat;
             SaveLoadData::khoaBiMat = "Other";
             SaveLoadData::SaveData("K", "1500", true);
             SaveLoadData::khoaBiMat = mine;
         }},
        {"never written", [] {}},
    };
    for (const auto& c : cases) {
        // All cases share the name "K", so remains of the previous one must be cleared first.
        PlayerPrefs::DeleteAll();
        c.act();
        EXPECT_EQ(SaveLoadData::LoadData("K", true), "") << c.name;
    }
}

TEST_F(SaveLoadDataTest, DeleteVarRemovesBothEntriesAndNothingElse) {
    SaveLoadData::SaveData("A", "1", true);
    SaveLoadData::SaveData("B", "2", true);
    SaveLoadData::DeleteVar("A");
    EXPECT_FALSE(PlayerPrefs::HasKey("A"));
    EXPECT_FALSE(PlayerPrefs::HasKey("Amh"));
    // Deleting an unknown name must leave the other entries alone.
    SaveLoadData::DeleteVar("NeverWritten");
    EXPECT_EQ(SaveLoadData::LoadData("B", true), "2");
    // The argument plays no part: the whole store is cleared, including "B" and its copy.
    SaveLoadData::DeleteAllVar("ignored");
    EXPECT_FALSE(PlayerPrefs::HasKey("B"));
    EXPECT_FALSE(PlayerPrefs::HasKey("Bmh"));
}

}  // namespace
}  // namespace zarvel
