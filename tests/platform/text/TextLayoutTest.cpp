#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/text/FontLibrary.h"
#include "platform/text/TextLayout.h"
#include "platform/text/TextStats.h"
#include "platform/text/Utf8.h"

namespace zarvel::platform {
namespace {

// Language numbers, which also serve as indexes into the font lists and kSamples; the orders must
// agree.
constexpr int kArabic = 6, kJapanese = 7, kChinese = 9;

// With the default width of 0 the direction tests expect their text to stay on one line; wrapping
// tests pass a width.
TextLayoutSettings Settings(int language, float width = 0, bool headings = true) {
    TextLayoutSettings s;
    auto pair = FontLibrary::ForLanguage(language);
    s.font = headings ? pair.headings : pair.notes;
    s.fontSize = 24;
    s.width = width;
    return s;
}

// Every language's fonts are chosen at start-up, but a face holds its tables and its mapped
// file only once a text is shaped in it: the Korean faces stay closed while nothing Korean
// is shown, and the metrics read at loading are those of the open face.
TEST(FontLibrary, FacesOpenOnlyForTheTextsShown) {
    constexpr int kKorean = 8;
    auto korean = FontLibrary::ForLanguage(kKorean).notes;
    ASSERT_TRUE(korean);
    EXPECT_FALSE(korean->isOpen());
    const float ascender = korean->ascender(), lineHeight = korean->lineHeight();
    EXPECT_GT(ascender, 0.f);
    EXPECT_FALSE(korean->isOpen()) << "metrics come from loading, without opening";

    TextLayoutSettings s;
    s.font = korean;
    s.fontSize = 24;
    TextLayoutResult layout = TextLayout::Build("잠시 기다립니다", s);
    EXPECT_FALSE(layout.glyphs.empty());
    EXPECT_TRUE(korean->isOpen());
    EXPECT_FLOAT_EQ(korean->ascender(), ascender);
    EXPECT_FLOAT_EQ(korean->lineHeight(), lineHeight);
    EXPECT_FALSE(FontLibrary::ForLanguage(kKorean).headings->isOpen())
        << "the other style is a face of its own";
}

TEST(FontLibrary, EveryLanguageHasHeadingAndNoteFontsCoveringItsSample) {
    auto listA = FontLibrary::ListFontLangA();
    auto listB = FontLibrary::ListFontLangB();
    ASSERT_EQ(listA.size(), 11u);
    ASSERT_EQ(listB.size(), 11u);
    for (int i = 0; i < FontLibrary::kLanguageCount; ++i) {
        SCOPED_TRACE(FontLibrary::LanguageTag(i));
        // The pointers are checked first because the lines below dereference them.
        ASSERT_TRUE(listA[size_t(i)]);
        ASSERT_TRUE(listB[size_t(i)]);
        EXPECT_TRUE(listA[size_t(i)]->bold());
        EXPECT_FALSE(listB[size_t(i)]->bold());
        for (char32_t c : Utf8::Decode(FontLibrary::SampleText(i))) {
            if (c == U' ') continue;
            EXPECT_TRUE(listA[size_t(i)]->HasChar(c)) << "U+" << std::hex << unsigned(c);
            EXPECT_TRUE(listB[size_t(i)]->HasChar(c)) << "U+" << std::hex << unsigned(c);
        }
    }
    EXPECT_NE(listA[kArabic]->family().find("Arabic"), std::string::npos);
    // The CJK faces come from one collection file; each language gets its own face.
    EXPECT_EQ(listA[kJapanese]->path(), listA[kChinese]->path());
    EXPECT_NE(listA[kJapanese]->faceIndex(), listA[kChinese]->faceIndex());
}

// The glyph a letter takes when shaped alone.
uint32_t IsolatedGlyph(const FontPtr& font, char32_t c) {
    // Glyph numbers mean something only within one font, so the caller must pass the font the word
    // was shaped with. 0 comes back if the layout produced no glyph.
    TextLayoutSettings s;
    s.font = font;
    auto r = TextLayout::Build(Utf8::Encode(std::u32string(1, c)), s);
    return r.glyphs.empty() ? 0 : r.glyphs.front().id;
}

TEST(TextLayout, ArabicLettersJoinAndReadRightToLeft) {
    TextLayoutSettings s = Settings(kArabic);
    const std::string word = "لحظة";  // lam, hah, zah, teh marbuta: initial, medial, medial, final
    auto r = TextLayout::Build(word, s);
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_TRUE(r.lines[0].rtl);
    EXPECT_EQ(r.notdefCount, 0);
    // One glyph per letter is needed for the comparisons below; a ligature would merge two letters
    // into one glyph.
    ASSERT_EQ(r.glyphs.size(), 4u);
    for (const auto& g : r.glyphs) {
        uint32_t isolated = IsolatedGlyph(s.font, r.text[g.cluster]);
        EXPECT_NE(g.id, isolated) << "letter " << g.cluster << " kept its isolated form";
    }
    // Logical order runs from right to left on screen.
    auto byCluster = r.glyphs;
    // Sorted by place in the text, so that neighbours in the list are neighbours in the word,
    // whatever order the glyphs came in.
    std::sort(byCluster.begin(), byCluster.end(),
              [](auto& a, auto& b) { return a.cluster < b.cluster; });
    for (size_t i = 1; i < byCluster.size(); ++i)
        EXPECT_LT(byCluster[i].pen.x, byCluster[i - 1].pen.x);
}

TEST(TextLayout, MixedLineKeepsLatinLeftToRightAndArabicReversed) {
    TextLayoutSettings s = Settings(kArabic);
    auto r = TextLayout::Build("GO انتظر", s);
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_FALSE(r.lines[0].rtl);  // the first strong letter is Latin
    // Finds the pen position for a character index. G is 0, O is 1, the space is 2 and the Arabic
    // word runs from 3 to 7; -1 means that no glyph has that index.
    auto xOf = [&](uint32_t cluster) {
        for (auto& g : r.glyphs)
            if (g.cluster == cluster) return g.pen.x;
        return -1.f;
    };
    EXPECT_LT(xOf(0), xOf(1));  // G before O
    EXPECT_LT(xOf(1), xOf(3));  // the Arabic word follows on the right
    EXPECT_GT(xOf(3), xOf(7));  // and reads from right to left
}

TEST(TextLayout, ParagraphDirectionCanBeForced) {
    TextLayoutSettings s = Settings(kArabic);
    s.direction = TextDirection::LeftToRight;
    auto r = TextLayout::Build("...انتظر", s);
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_FALSE(r.lines[0].rtl);
    // The leading dots stay at the left; in an automatic paragraph they go to the right.
    auto dotsX = [](const TextLayoutResult& res) {
        for (auto& g : res.glyphs)
            if (g.cluster == 0) return g.pen.x;
        return -1.f;
    };
    float forced = dotsX(r);
    // Same text, only the direction changes. Dots have no strong direction, so the automatic
    // choice rests on the first Arabic letter and the line becomes right to left.
    s.direction = TextDirection::Auto;
    auto automatic = TextLayout::Build("...انتظر", s);
    EXPECT_TRUE(automatic.lines[0].rtl);
    EXPECT_LT(forced, dotsX(automatic));
}

TEST(TextLayout, LongLineWrapsAtWordBoundaries) {
    TextLayoutSettings s = Settings(0, 220);
    const std::string text =
        "While running, you will see different items on your way. Pick them up.";
    auto r = TextLayout::Build(text, s);
    ASSERT_GE(r.lines.size(), 3u);
    for (size_t i = 0; i < r.lines.size(); ++i) {
        const auto& line = r.lines[i];
        EXPECT_LE(line.width, s.width + 0.01f) << "line " << i;
        if (i + 1 < r.lines.size()) {
            // A line's end is the index of the space it broke at, and the next line begins just
            // after a space, so the space belongs to neither.
            EXPECT_EQ(r.text[line.end], U' ') << "line " << i << " ends inside a word";
            EXPECT_EQ(r.text[r.lines[i + 1].begin - 1], U' ');
        }
    }
    // Nothing lost: every letter is on some line.
    size_t letters = 0;
    for (auto& line : r.lines) letters += line.end - line.begin;
    // Each break drops one space. The text has 70 characters, so on four lines the ranges would
    // add up to 67, and the 3 breaks make up the rest.
    EXPECT_EQ(letters + r.lines.size() - 1, r.text.size() - 0);
}

TEST(TextLayout, WordLongerThanTheBoxIsCutInsideIt) {
    // The word has no space to break at, so it has to be split between letters to stay within 60.
    TextLayoutSettings s = Settings(0, 60);
    auto r = TextLayout::Build("Supercalifragilistic", s);
    ASSERT_GE(r.lines.size(), 2u);
    for (auto& line : r.lines) EXPECT_LE(line.width, 60.01f);
}

struct CjkCase {
    const char* name;
    int language;
    const char* text;
};

void PrintTo(const CjkCase& c, std::ostream* os) {
    *os << c.name;
}
class CjkWrap : public ::testing::TestWithParam<CjkCase> {};

TEST_P(CjkWrap, BreaksBetweenCharactersWithoutSpaces) {
    TextLayoutSettings s = Settings(GetParam().language, 130);
    auto r = TextLayout::Build(GetParam().text, s);
    EXPECT_EQ(r.notdefCount, 0);
    ASSERT_GE(r.lines.size(), 3u);
    // Closing punctuation that must not begin a line; the break has to move so that such a mark
    // stays with the character before it.
    static const std::u32string kNoStart = U"、。，！？）」";
    for (size_t i = 0; i < r.lines.size(); ++i) {
        EXPECT_LE(r.lines[i].width, s.width + 0.01f);
        if (i + 1 < r.lines.size()) {
            // Lines before the last must fill more than 0.6 of the box, here 78 of 130. A layout
            // that broke only at punctuation could fit the width and still fail this.
            EXPECT_GT(r.lines[i].width, s.width * 0.6f) << "line " << i << " broke early";
        }
        EXPECT_EQ(kNoStart.find(r.text[r.lines[i].begin]), std::u32string::npos) << "line " << i;
    }
    // The last line must reach the end of the text, so no tail is lost.
    EXPECT_EQ(r.lines.back().end, r.text.size());
}

INSTANTIATE_TEST_SUITE_P(
    TextLayout, CjkWrap,
    ::testing::Values(
        CjkCase{"Japanese", kJapanese,
                "あなたは最高になることができます。急いでテストにあなたのスキルを入れてください！"},
        CjkCase{"Chinese", kChinese, "你可以是最好的！快点回来，把你的技能测试！稍等片刻"}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST(TextLayout, LineBreaksAndAlignment) {
    TextLayoutSettings s = Settings(0, 300);
    s.alignH = TextAlignH::Center;
    auto r = TextLayout::Build("YOU\nWIN", s);
    ASSERT_EQ(r.lines.size(), 2u);
    float minX = 1e9f;
    for (auto& g : r.glyphs)
        if (g.line == 0) minX = std::min(minX, g.pen.x);
    EXPECT_NEAR(minX, (300 - r.lines[0].width) / 2, 0.01f);
    float y0 = 0, y1 = 0;
    // The conditional picks which variable to assign, so each line keeps the height of its last
    // glyph. Heights grow upwards.
    for (auto& g : r.glyphs) (g.line == 0 ? y0 : y1) = g.pen.y;
    EXPECT_LT(y1, y0);  // the second line is below the first
}

TEST(TextLayout, MissingCharactersFallBackToAnotherFont) {
    TextLayoutSettings s = Settings(0);
    auto r = TextLayout::Build("Score 日本 한 Ж", s);
    EXPECT_EQ(r.notdefCount, 0);
    std::set<const Font*> fonts;
    for (auto& g : r.glyphs) fonts.insert(g.font);
    // A notdefCount of 0 would also hold if one font had all the characters; two different font
    // pointers show that the fallback took place.
    EXPECT_GE(fonts.size(), 2u);
}

// Sample texts in the eleven languages: "Wait a moment...", "Tap to play" and the reminder.
const char* const kSamples[11] = {
    "Wait a moment... Tap to play. You can be the best! Hurry back and put your skills at test!",
    "Подождите минутку... Побежали! Ты можешь стать лучшим! Возвращайся поскорее и докажи это "
    "всем!",
    "Attendez un moment... Appuyez pour jouer. Tu peux être le meilleur! Dépêchez-vous et mettez "
    "vos compétences à l'épreuve!",
    "Moment mal... Tippen sie spielen. Du kannst der beste sein! Beeilen sie sich und setzen sie "
    "ihre fähigkeiten auf probe!",
    "Espera un momento... Toque para jugar. ¡Usted puede ser el mejor! Date prisa y pon tus "
    "habilidades a prueba!",
    "Espere um momento... Toque para jogar. Você pode ser o melhor! Apresse-se de volta e coloque "
    "suas habilidades em teste!",
    "...انتظر لحظة انقر للعب يمكنك أن تكون أفضل! عجلوا ووضع مهاراتك في الاختبار! الفوز ? مرات",
    "ちょっと 待って... タップして 再生する あなたは 最高になることができます！ 急いで "
    "テストにあなたの スキルを 入れてください！ニーズ：",
    "잠시 기다립니다... 재생하려면 탭하세요 당신은 최고가 될 수 있습니다! 다시 서둘러 테스트에서 "
    "실력을 넣어!",
    "稍等片刻... 点击播放 你可以是最好的！ 快点回来， 把你的技能测试！需要关键：",
    "Chờ giây lát... Táp để chơi. Bạn có thể là người chơi tốt nhất! Hãy quay lại và trải nghiệm! "
    "CHÌA KHÓA CẦN: THẮNG ? LẦN",
};

TEST(TextLayout, NoMissingGlyphBoxesInAnyLanguage) {
    // Other tests may already have raised the shared counter, so only its change matters.
    uint64_t before = TextStats::notdefCount();
    for (int lang = 0; lang < 11; ++lang)
        for (bool headings : {true, false}) {
            auto r = TextLayout::Build(kSamples[lang], Settings(lang, 300, headings));
            EXPECT_EQ(r.notdefCount, 0) << FontLibrary::LanguageTag(lang);
            // Without this an empty layout would pass, as it has no missing glyphs either.
            EXPECT_FALSE(r.quads.empty()) << FontLibrary::LanguageTag(lang);
        }
    EXPECT_EQ(TextStats::notdefCount(), before);
}

TEST(TextLayout, CharacterNoFontHasIsCountedAsMissing) {
    uint64_t before = TextStats::notdefCount();
    // U+10FFFD is a private-use character near the top of Unicode: valid to encode, but not
    // expected in a font. \U takes exactly eight digits, so the b after it is a letter of its own.
    auto r = TextLayout::Build(Utf8::Encode(U"a\U0010FFFDb"), Settings(0));
    EXPECT_EQ(r.notdefCount, 1);
    EXPECT_EQ(TextStats::notdefCount(), before + 1);
}

TEST(TextLayout, EmptyTextAndMissingFontGiveNothing) {
    EXPECT_TRUE(TextLayout::Build("", Settings(0)).glyphs.empty());
    // The font is left unset here, while the line above has a font but no text; both must give an
    // empty result.
    TextLayoutSettings s;
    EXPECT_TRUE(TextLayout::Build("abc", s).glyphs.empty());
}

}  // namespace
}  // namespace zarvel::platform

namespace zarvel::platform {
namespace {

// Text from outside can be anything: random bytes and mixed scripts never break the layout.
TEST(TextLayout, AnyBytesLayOutWithConsistentLines) {
    // Whole tags, parts of tags, a lone combining accent and cut UTF-8 sequences. Joined at random
    // they can also form new tags, such as "<color=" followed by "123" and ">".
    const char* pieces[] = {"a", " ",  "\n",       "<color=", "</color>",       ">",
                            "ل", "ح",  "日",       "ờ",       "\xff",           "\xe3\x81",
                            "!", "\t", "\xcc\x81", "123",     "<color=#00ff00>"};
    // The fixed seed makes a failure repeatable. Unsigned arithmetic wraps by definition, and the
    // shift drops the low bits, which repeat soonest in this kind of generator.
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int round = 0; round < 200; ++round) {
        std::string text;
        int n = int(next() % 40);
        for (int i = 0; i < n; ++i) text += pieces[next() % std::size(pieces)];
        TextLayoutSettings s = Settings(int(next() % 11), float(next() % 120));
        s.richText = next() % 2 == 0;
        auto r = TextLayout::Build(text, s);
        size_t last = 0;
        for (auto& line : r.lines) {
            ASSERT_LE(line.begin, line.end);
            ASSERT_LE(line.end, r.text.size());
            // Lines may leave gaps, as a break drops its space, but they must not overlap or run
            // backwards.
            ASSERT_GE(line.begin, last);
            last = line.end;
        }
        // Users of the result index r.text by cluster, as the Arabic test does, so one past the
        // end is already too far.
        for (auto& g : r.glyphs) ASSERT_LT(g.cluster, r.text.size());
    }
}

}  // namespace
}  // namespace zarvel::platform
