#include <gtest/gtest.h>

#include "common/scorepost/ScoreSignature.h"

namespace zarvel::score {
namespace {

// Filled by position: table, idUser, name, avatar, score, country, win, lose, fail. The counts are
// text too, since the signature covers characters.
const ScorePostFields kFields{"useZarvel", "dev01", "Ann", "Null", "1234", "VN", "1", "0", "2"};

TEST(ScoreSignatureTest, HmacSha256MatchesTheRfc4231Vectors) {
    EXPECT_EQ(
        ScoreSignature::ToHex(ScoreSignature::HmacSha256("Jefe", "what do ya want for nothing?")),
        "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    EXPECT_EQ(
        ScoreSignature::ToHex(ScoreSignature::HmacSha256(std::string(20, '\x0b'), "Hi There")),
        "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
}

TEST(ScoreSignatureTest, CanonicalTextIsVersionedAndLengthPrefixed) {
    EXPECT_EQ(ScoreSignature::Canonical(kFields),
              "zarvel-score-post-v1\ntable=9:useZarvel\nidUser=5:dev01\nname=3:Ann\n"
              "avatar=4:Null\nscore=4:1234\ncountry=2:VN\nwin=1:1\nlose=1:0\nfail=1:2");
    // Moving bytes from one field into the next changes the text.
    ScorePostFields shifted = kFields;
    // The forged name imitates the avatar line, but its own prefix becomes name=17: and the
    // emptied avatar reads avatar=0:, so the two texts still differ.
    shifted.name = "Ann\navatar=4:Null";
    shifted.avatar = "";
    EXPECT_NE(ScoreSignature::Canonical(shifted), ScoreSignature::Canonical(kFields));
}

TEST(ScoreSignatureTest, SignatureBindsKeyAndEveryField) {
    const std::string key(64, 'a');
    const std::string sign = ScoreSignature::Sign(key, kFields);
    // The key is hex text that is decoded before use: 64 digits become 32 raw key bytes.
    EXPECT_EQ(sign, ScoreSignature::ToHex(ScoreSignature::HmacSha256(
                        *ScoreSignature::FromHex(key), ScoreSignature::Canonical(kFields))));
    EXPECT_TRUE(ScoreSignature::Check(key, kFields, sign));
    std::string upper = sign;
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(ScoreSignature::Check(key, kFields, upper));
    EXPECT_FALSE(ScoreSignature::Check(std::string(64, 'b'), kFields, sign));
    EXPECT_FALSE(ScoreSignature::Check(key, kFields, sign.substr(0, 62)));
    EXPECT_FALSE(ScoreSignature::Check(key, kFields, ""));
    // Walks the fields by member pointer, so a field added to the struct must be added here as
    // well. One appended digit, such as score 1234 becoming 12349, has to break the signature.
    for (std::string ScorePostFields::*field :
         {&ScorePostFields::table, &ScorePostFields::idUser, &ScorePostFields::name,
          &ScorePostFields::avatar, &ScorePostFields::score, &ScorePostFields::country,
          &ScorePostFields::win, &ScorePostFields::lose, &ScorePostFields::fail}) {
        ScorePostFields changed = kFields;
        changed.*field += "9";
        EXPECT_FALSE(ScoreSignature::Check(key, changed, sign)) << changed.*field;
    }
}

TEST(ScoreSignatureTest, DeviceKeysAndHex) {
    const std::string a = ScoreSignature::NewDeviceKey();
    EXPECT_EQ(a.size(), 64u);
    EXPECT_TRUE(ScoreSignature::IsDeviceKey(a));
    EXPECT_NE(a, ScoreSignature::NewDeviceKey());
    EXPECT_TRUE(ScoreSignature::IsDeviceKey(std::string(32, 'F')));
    EXPECT_FALSE(ScoreSignature::IsDeviceKey(std::string(30, 'f')));
    EXPECT_FALSE(ScoreSignature::IsDeviceKey(std::string(130, 'f')));
    EXPECT_FALSE(ScoreSignature::IsDeviceKey(std::string(63, 'f') + "g"));
    // An unusable key gives an empty signature instead of an error, and Check refuses an empty
    // signature above.
    EXPECT_EQ(ScoreSignature::Sign("short", kFields), "");
    // The explicit length 3 is needed because the first byte is zero; without it the string would
    // end up empty.
    EXPECT_EQ(ScoreSignature::FromHex("00ff7A"),
              std::optional<std::string>(std::string("\x00\xff\x7a", 3)));
    EXPECT_FALSE(ScoreSignature::FromHex("abc"));
    EXPECT_FALSE(ScoreSignature::FromHex("0x"));
}

}  // namespace
}  // namespace zarvel::score
