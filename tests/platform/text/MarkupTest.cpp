#include <gtest/gtest.h>

#include "platform/text/Markup.h"
#include "platform/text/Utf8.h"

namespace zarvel::platform {
namespace {

struct SpanCase {
    const char* name;
    const char* input;
    bool rich;
    const char* shown;
    // Expected spans: begin, end, colour as 0xrrggbb.
    std::vector<std::tuple<size_t, size_t, unsigned>> spans;
};

// GoogleTest finds this through the argument's namespace, so it must stay beside SpanCase. Without
// it a failing case would be printed as raw bytes.
void PrintTo(const SpanCase& c, std::ostream* os) {
    *os << c.name;
}

class MarkupCases : public ::testing::TestWithParam<SpanCase> {};

TEST_P(MarkupCases, ShowsTextAndColours) {
    const SpanCase& c = GetParam();
    Markup::Result r = Markup::Parse(c.input, c.rich);
    // The parser gives code points, so they are encoded again to compare with the UTF-8 literal.
    EXPECT_EQ(Utf8::Encode(r.text), c.shown);
    // Stops here on a mismatch, since the loop indexes r.spans by the expected count.
    ASSERT_EQ(r.spans.size(), c.spans.size());
    for (size_t i = 0; i < c.spans.size(); ++i) {
        auto [b, e, rgb] = c.spans[i];
        EXPECT_EQ(r.spans[i].begin, b) << "span " << i;
        EXPECT_EQ(r.spans[i].end, e) << "span " << i;
        EXPECT_EQ(r.spans[i].color, Color::FromHex(rgb)) << "span " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Markup, MarkupCases,
    ::testing::Values(
        SpanCase{"Plain", "Tap to play", true, "Tap to play", {}},
        SpanCase{"Named",
                 "<color=green>Rate</color> and review.",
                 true,
                 "Rate and review.",
                 {{0, 4, 0x008000}}},
        SpanCase{"OrangeAndLime",
                 "a<color=orange>KEYS</color>b<color=lime>x</color>",
                 true,
                 "aKEYSbx",
                 {{1, 5, 0xffa500}, {6, 7, 0x00ff00}}},
        SpanCase{"Hex", "<color=#12ab9F>ok</color>", true, "ok", {{0, 2, 0x12ab9f}}},
        SpanCase{"Nested",
                 "<color=green>a<color=#ff0000>b</color>c</color>d",
                 true,
                 "abcd",
                 {{0, 1, 0x008000}, {1, 2, 0xff0000}, {2, 3, 0x008000}}},
        SpanCase{"UnclosedColoursTheRest", "x<color=lime>yz", true, "xyz", {{1, 3, 0x00ff00}}},
        SpanCase{"StrayClosingIsText", "a</color>b", true, "a</color>b", {}},
        SpanCase{"UnknownColourIsText",
                 "<color=sparkly>a</color>",
                 true,
                 "<color=sparkly>a</color>",
                 {}},
        SpanCase{"BadHexIsText", "<color=#12345>a", true, "<color=#12345>a", {}},
        SpanCase{"LonelyLessThan", "1 < 2 and 3 > 2", true, "1 < 2 and 3 > 2", {}},
        SpanCase{"CodePointsNotBytes", "Чё<color=green>ờ</color>", true, "Чёờ", {{2, 3, 0x008000}}},
        SpanCase{
            "PlayerTextIsPlain", "<color=red>Bob</color>", false, "<color=red>Bob</color>", {}},
        SpanCase{"PlayerLessThan", "<3 me", false, "<3 me", {}}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// 0xFF can never occur in UTF-8 and 0xC3 lacks its second byte; each becomes one U+FFFD, giving
// three characters with the a.
TEST(Markup, BrokenUtf8BecomesReplacementCharacters) {
    Markup::Result r = Markup::Parse("a\xff\xc3", true);
    ASSERT_EQ(r.text.size(), 3u);
    EXPECT_EQ(r.text[1], U'\xfffd');
    EXPECT_EQ(r.text[2], U'\xfffd');
}

TEST(Markup, HexWithAlpha) {
    Color c;
    ASSERT_TRUE(Markup::ParseColor("#ff000080", c));
    EXPECT_FLOAT_EQ(c.r, 1);
    // The last two digits are alpha: 0x80 is 128, about 0.502 of 255.
    EXPECT_NEAR(c.a, 128 / 255.f, 1e-6);
    EXPECT_FALSE(Markup::ParseColor("#ff00zz", c));
}

}  // namespace
}  // namespace zarvel::platform
