// The friends service's checks of what it is sent, its user codes and its HTML escaping.
#include <gtest/gtest.h>

#include <regex>

#include "FriendPicture.h"
#include "GraphInput.h"
#include "GraphSecrets.h"
#include "HtmlPage.h"

namespace zarvel::score {
namespace {

// One table drives IsText; the last three checks show that IsName is stricter, refusing an empty
// name and a leading space.
TEST(GraphInputTest, TextIsValidUtf8WithinItsCap) {
    struct Case {
        std::string text;
        size_t max;
        bool lines;
        bool ok;
    };
    // The cap is inclusive: 64 letters pass and 65 fail. The lines flag admits a newline but not
    // DEL. The literal with \x01 is split in two because a hex escape would otherwise take the b
    // as another digit.
    const Case cases[] = {
        {"Anna Maria Smith", 64, false, true},
        {"Nguy\xe1\xbb\x85n", 64, false, true},  // Vietnamese, 3-byte sequence
        {"\xf0\x9f\x8f\x83", 64, false, true},   // U+1F3C3, 4 bytes
        {std::string(64, 'a'), 64, false, true},
        {std::string(65, 'a'), 64, false, false},
        {"\xc3", 64, false, false},              // cut short
        {"\xc0\xaf", 64, false, false},          // overlong "/"
        {"\xe0\x80\xaf", 64, false, false},      // overlong, 3 bytes
        {"\xed\xa0\x80", 64, false, false},      // a UTF-16 surrogate
        {"\xf4\x90\x80\x80", 64, false, false},  // past U+10FFFF
        {"a\x01"
         "b",
         64, false, false},
        {"line\nline", 256, false, false},
        {"line\nline", 256, true, true},
        {"del\x7f", 256, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GraphInput::IsText(c.text, c.max, c.lines), c.ok)
            << testing::PrintToString(c.text);
    EXPECT_FALSE(GraphInput::IsName(""));
    EXPECT_FALSE(GraphInput::IsName(" Anna"));
    EXPECT_TRUE(GraphInput::IsName("Anna"));
}

TEST(GraphInputTest, NumbersAreDecimalAndInRange) {
    EXPECT_EQ(GraphInput::Decimal("0", 0, 2147483647), 0);
    EXPECT_EQ(GraphInput::Decimal("2147483647", 0, 2147483647), 2147483647);
    // 2147483648 is one past the maximum, and the twenty nines do not fit in 64 bits, so a parser
    // that wraps around would be caught.
    for (const char* bad :
         {"", "2147483648", "-1", "+1", " 1", "1 ", "1.0", "0x10", "1e3", "99999999999999999999"})
        EXPECT_FALSE(GraphInput::Decimal(bad, 0, 2147483647)) << bad;
    // The second argument is the fallback when no limit is given. A malformed or out-of-range
    // limit is refused and does not fall back to 7.
    EXPECT_EQ(GraphInput::UserLimit("score,user.limit(30)", 7), 30);
    EXPECT_EQ(GraphInput::UserLimit("score", 7), 7);
    EXPECT_EQ(GraphInput::UserLimit("", 7), 7);
    for (const char* bad : {"user.limit(0)", "user.limit(101)", "user.limit()", "user.limit(5",
                            "user.limit(x)", "user.limit(-1)"})
        EXPECT_FALSE(GraphInput::UserLimit(bad, 7)) << bad;
    EXPECT_TRUE(GraphInput::IsLink(""));
    EXPECT_TRUE(GraphInput::IsLink("https://zarvel.example/Others/ChangeLink.php?index=0"));
    EXPECT_FALSE(GraphInput::IsLink("javascript:alert(1)"));
    EXPECT_FALSE(GraphInput::IsLink("https://a b"));
    // The 8 characters of the scheme and 505 letters make 513, which must be too long.
    EXPECT_FALSE(GraphInput::IsLink("https://" + std::string(505, 'a')));
}

TEST(GraphInputTest, UserCodesMatchWithoutCaseOrDash) {
    EXPECT_EQ(GraphSecrets::NormalUserCode("BCDF-GHJK"), "BCDFGHJK");
    EXPECT_EQ(GraphSecrets::NormalUserCode("bcdfghjk"), "BCDFGHJK");
    EXPECT_EQ(GraphSecrets::NormalUserCode(" bcdf ghjk"), "BCDFGHJK");
    // These are empty, one letter short, one letter long, with a vowel, with a digit and with an
    // underscore for the dash.
    for (const char* bad : {"", "BCDF-GHJ", "BCDF-GHJKL", "ABCD-GHJK", "BCDF-GHJ1", "BCDF_GHJK"})
        EXPECT_EQ(GraphSecrets::NormalUserCode(bad), "") << bad;
    const std::regex shown("[BCDFGHJKLMNPQRSTVWXZ]{4}-[BCDFGHJKLMNPQRSTVWXZ]{4}");
    const std::regex id("[1-9][0-9]{14}");
    // The codes are random, so 50 rounds are tried. Showing a code and normalising it again must
    // give back the same code.
    for (int i = 0; i < 50; ++i) {
        const std::string code = GraphSecrets::RandomUserCode();
        EXPECT_TRUE(std::regex_match(GraphSecrets::ShownUserCode(code), shown)) << code;
        EXPECT_EQ(GraphSecrets::NormalUserCode(GraphSecrets::ShownUserCode(code)), code);
        EXPECT_TRUE(std::regex_match(GraphSecrets::RandomId(), id));
    }
    EXPECT_EQ(GraphSecrets::RandomSecret().size(), 43u);  // 32 bytes in base64url
    // The bits 111110 111111 1111 are padded with two zeros to the values 62, 63 and 60, which are
    // "-", "_" and "8"; no "=" follows.
    EXPECT_EQ(GraphSecrets::Base64Url("\xfb\xff"), "-_8");
}

TEST(GraphInputTest, PagesEscapeEveryText) {
    EXPECT_EQ(HtmlPage::Escape("<b>\"Tom\" & 'Jerry'</b>"),
              "&lt;b&gt;&quot;Tom&quot; &amp; &#39;Jerry&#39;&lt;/b&gt;");
    // Four of the arguments carry mark-up. The one starting with a quote would close an attribute
    // value if it were copied unescaped.
    const std::string page =
        HtmlPage::SignInForm("<h x>", "<p x>", "/graph/device", true, "\"><script>", "<n x>");
    for (const char* raw : {"<h x>", "<p x>", "\"><script>", "<n x>"})
        EXPECT_EQ(page.find(raw), std::string::npos) << raw;
}

TEST(GraphInputTest, InitialIsTheFirstCharacterCapitalised) {
    EXPECT_EQ(FriendPicture::Initial("anna"), uint32_t('A'));
    EXPECT_EQ(FriendPicture::Initial("\xc3\xa9mile"), 0xC9u);       // é -> É
    EXPECT_EQ(FriendPicture::Initial("\xd0\xb0\xd0\xbd"), 0x410u);  // а -> А
    EXPECT_EQ(FriendPicture::Initial("\xe5\xb1\xb1"), 0x5C71u);     // 山 stays
    EXPECT_EQ(FriendPicture::Initial(""), 0u);
    // 0x80 can only continue a UTF-8 sequence, so this text has no valid first character and gives
    // 0, like the empty one.
    EXPECT_EQ(FriendPicture::Initial("\x80x"), 0u);
}

}  // namespace
}  // namespace zarvel::score
