// Every text draws with its language's fonts: no character of any language comes out as a
// missing-glyph box, with the heading font or with the note font.
#include <gtest/gtest.h>

#include "lang/TextFit.h"
#include "lang/TextTables.h"
#include "platform/text/FontLibrary.h"

namespace zarvel {
namespace {

using platform::FontLibrary;

constexpr size_t kArabic = 6;

TEST(TextGlyphs, EveryStringDrawsWithItsLanguagesFonts) {
    test::ForEachList([](const std::string& name, const TextList& list) {
        for (size_t lang = 0; lang < list.size(); ++lang) {
            auto fonts = FontLibrary::ForLanguage(int(lang));
            for (const auto& font : {fonts.headings, fonts.notes}) {
                ASSERT_TRUE(font) << test::LanguageName(lang);
                SCOPED_TRACE(name + " in " + test::LanguageName(lang) + " with " + font->family() +
                             ": " + list[lang]);
                auto r = TextFit::Measure(list[lang], font, 24);
                EXPECT_EQ(r.missingGlyphs, 0);
                // A character outside the language's own face would be drawn in another
                // style (a Chinese form in a Japanese text). The Arabic face has no Latin
                // letters, so names and units there come from a Latin face by design.
                if (lang != kArabic) {
                    EXPECT_EQ(r.fallbackGlyphs, 0);
                }
            }
        }
    });
}

TEST(TextGlyphs, MeasureFollowsLinesAndWrapping) {
    auto font = FontLibrary::ForLanguage(0).headings;
    ASSERT_TRUE(font);
    auto one = TextFit::Measure("Swipe left", font, 24);
    auto two = TextFit::Measure("Swipe\nleft", font, 24);
    EXPECT_EQ(one.lines, 1);
    EXPECT_EQ(two.lines, 2);
    EXPECT_GT(two.size.y, one.size.y);
    EXPECT_LT(two.size.x, one.size.x);
    EXPECT_EQ(TextFit::Measure("Swipe left", font, 24, one.size.x * 0.7f).lines, 2);
    EXPECT_TRUE(TextFit::Fits("Swipe left", font, 24, one.size + platform::Vec2(1)));
    EXPECT_FALSE(TextFit::Fits("Swipe left", font, 24, {one.size.x * 0.7f, one.size.y + 1}));
    // Mark-up takes no room.
    EXPECT_FLOAT_EQ(TextFit::Measure("<color=lime>Swipe</color> left", font, 24).size.x,
                    one.size.x);
    // A character no installed face has is counted as a box.
    EXPECT_GT(TextFit::Measure("\U0010FFFD", font, 24).missingGlyphs, 0);
}

}  // namespace
}  // namespace zarvel
