#include <gtest/gtest.h>

#include "common/scorepost/AvatarPolicy.h"
#include "PostValidator.h"

namespace zarvel::score {
namespace {

TEST(PostValidatorTest, NamesCannotCarryFieldOrRowSeparators) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Ann", "Ann"}, {"a;b", "a,b"}, {"a\nb\r\tc", "a b  c"},
        {"\x7f", " "},  {"", "Null"},   {"J\xc3\xbcrgen", "J\xc3\xbcrgen"},
    };
    for (const auto& c : cases) EXPECT_EQ(PostValidator::NeutraliseName(c.in), c.out) << c.in;
    // The length is given because a plain C string would end at the zero byte and the test would
    // see just "a".
    EXPECT_EQ(PostValidator::NeutraliseName(std::string("a\0b", 3)), "a b");
}

TEST(PostValidatorTest, Utf8Check) {
    for (const char* good : {"", "abc", "\xc3\xbc", "\xe2\x82\xac", "\xf0\x9f\x98\x80"})
        EXPECT_TRUE(PostValidator::IsValidUtf8(good)) << good;
    // Besides stray and cut-off sequences, these hold an overlong slash (c0 af), a surrogate (ed
    // a0 80) and a code point past U+10FFFF (f4 90 80 80).
    for (const char* bad :
         {"\xff", "\xc3", "\xe2\x82", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "a\x80"})
        EXPECT_FALSE(PostValidator::IsValidUtf8(bad)) << bad;
}

TEST(PostValidatorTest, CountsAreDecimalDigitsWithinTheCap) {
    int64_t v = -1;
    EXPECT_TRUE(PostValidator::ParseCount("0", 10, v));
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(PostValidator::ParseCount("007", 10, v));
    EXPECT_EQ(v, 7);
    EXPECT_TRUE(PostValidator::ParseCount("1000000000", PostValidator::kMaxScore, v));
    // "11" is well formed and fails only because the cap here is 10.
    for (const char* bad : {"", "11", "-1", "+1", " 1", "1 ", "1.0", "1e1", "99999999999"})
        EXPECT_FALSE(PostValidator::ParseCount(bad, 10, v)) << bad;
}

TEST(AvatarPolicyTest, AllowsHttpAddressesOnListedHostsOnly) {
    const AvatarPolicy policy({"Graph.Facebook.com", "127.0.0.1:8780"});
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://graph.facebook.com/1/picture?g&width=128&height=128", true},
        {"http://graph.facebook.com:8080/1", false},
        {"http://graph.facebook.com:80/1", true},
        {"https://graph.facebook.com:443/1", true},
        {"https://graph.facebook.com:80/1", false},
        {"http://graph.facebook.com:443/1", false},
        {"http://graph.facebook.com:22/", false},
        {"http://127.0.0.1:8780/a.png", true},
        {"http://127.0.0.1:9999/a.png", false},
        {"http://127.0.0.1/a.png", false},
        {"https://graph.facebook.com", true},
        {"https://graph.facebook.com?x", true},
        {"https://graph.facebook.com:/1", false},
        {"https://graph.facebook.com:99999/1", false},
        {"https://user@graph.facebook.com/1", false},
        {"https://evil.example/#graph.facebook.com", false},
        {"https://evil.example\\@graph.facebook.com/", false},
        {"//graph.facebook.com/1", false},
        {"Null", false},
        {"https://graph.facebook.com/\"onload", false},
    };
    for (const auto& c : cases) EXPECT_EQ(policy.Allows(c.url), c.allowed) << c.url;
}

TEST(AvatarPolicyTest, TheServicesOwnEntryTakesTheBoundPort) {
    AvatarPolicy policy({"127.0.0.1:0"});
    EXPECT_FALSE(policy.Allows("http://127.0.0.1:0/a.png"));
    policy.BindPort(41234);
    EXPECT_TRUE(policy.Allows("http://127.0.0.1:41234/graph/1/picture"));
    EXPECT_FALSE(policy.Allows("http://127.0.0.1/graph/1/picture"));
    EXPECT_FALSE(policy.Allows("http://127.0.0.1:22/"));
}

}  // namespace
}  // namespace zarvel::score
