/*
 * Turns a string into positioned glyphs, textured quads and line records. Build strips the
 * mark-up, then takes each paragraph through bidi levels, font and script choice, and shaping of
 * uniform runs, adding up the advance of every code point. Line breaks are chosen from those
 * advances in logical order. Once all paragraphs are planned, a second pass orders the runs of
 * each line visually, aligns them and fetches glyph pictures from the shared atlas. Code point
 * indexes into the plain text tie the stages together: runs, clusters, colours and line ranges all
 * use them.
 */
#include "platform/text/TextLayout.h"

#include <fribidi.h>

#include <algorithm>
#include <cmath>

#include "platform/text/FontImpl.h"
#include "platform/text/FontLibrary.h"
#include "platform/text/GlyphAtlas.h"
#include "platform/text/Markup.h"
#include "platform/text/TextStats.h"

namespace zarvel::platform {

namespace {

bool IsSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == 0x00a0 || c == 0x3000 || (c >= 0x2000 && c <= 0x200a);
}

// Characters that draw nothing and so never count as missing.
bool IsInvisible(char32_t c) {
    return c < 0x20 || IsSpace(c) || (c >= 0x200b && c <= 0x200f) || (c >= 0x2028 && c <= 0x202e) ||
           (c >= 0x2060 && c <= 0x2064) || c == 0xfeff || (c >= 0xfe00 && c <= 0xfe0f);
}

// Japanese and Chinese lines may break between any two of these.
bool IsIdeographic(char32_t c) {
    // Kana and fullwidth forms count as well. Hangul syllables lie outside these ranges, so Korean
    // words break at spaces.
    return (c >= 0x2e80 && c <= 0x2fdf) || (c >= 0x3000 && c <= 0x30ff) ||
           (c >= 0x3100 && c <= 0x31ff) || (c >= 0x3400 && c <= 0x4dbf) ||
           (c >= 0x4e00 && c <= 0x9fff) || (c >= 0xf900 && c <= 0xfaff) ||
           (c >= 0xff00 && c <= 0xff60) || (c >= 0x20000 && c <= 0x2fa1f);
}

// Closing punctuation, small kana and similar signs that should not start a line. Consulted just
// for breaks next to an ideograph, where no space marks the place.
bool NoBreakBefore(char32_t c) {
    static constexpr std::u32string_view kChars =
        U"、。，．・：；？！ー」』）】〉》〕］｝ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ々…‥"
        U".,!?:;)]}%";
    return kChars.find(c) != std::u32string_view::npos;
}

// Opening brackets and quotes, which should not be left at the end of a line.
bool NoBreakAfter(char32_t c) {
    static constexpr std::u32string_view kChars = U"「『（【〈《〔［｛([{";
    return kChars.find(c) != std::u32string_view::npos;
}

// A stretch of one paragraph with a single bidi level, font and script, shaped once. It may later
// be spread over several lines.
struct Run {
    size_t begin, end;  // code points
    int level;
    const Font* font;
    std::vector<TextLayoutResult::Glyph> glyphs;  // visual order within the run
};

}  // namespace

TextLayoutResult TextLayout::Build(std::string_view utf8, const TextLayoutSettings& st) {
    TextLayoutResult out;
    TextStats::CountLayout();
    Markup::Result mk = Markup::Parse(utf8, st.richText);
    out.text = std::move(mk.text);
    const std::u32string& text = out.text;
    // Colour index per code point, -1 where no tag applies. Colours do not split runs, so letters
    // still join or form ligatures across a colour change.
    std::vector<int> colorOf(text.size(), -1);
    for (auto& span : mk.spans) {
        int idx = int(out.colors.size());
        out.colors.push_back(span.color);
        for (size_t i = span.begin; i < span.end && i < text.size(); ++i) colorOf[i] = idx;
    }
    const FontPtr& primary = st.font;
    // Without a font, text or a positive size the result holds just the plain text and its
    // colours, with no lines and size 0.
    if (!primary || text.empty() || st.fontSize <= 0) return out;
    out.fonts.push_back(primary);

    const float fs = st.fontSize;
    const bool wrap = st.wrap && st.width > 0;
    // Width per code point. A ligature's whole advance sits on its first code point and the others
    // stay 0.
    std::vector<float> adv(text.size(), 0.f);
    hb_unicode_funcs_t* ufuncs = hb_unicode_funcs_get_default();
    hb_buffer_t* buf = hb_buffer_create();

    struct LinePlan {
        size_t begin, end;
        size_t paragraph;
    };
    std::vector<std::vector<Run>> paragraphs;
    std::vector<bool> paragraphRtl;
    std::vector<LinePlan> plans;

    size_t p0 = 0;
    // The test is <= so that a final newline yields one more, empty line: "a\n" makes two lines.
    while (p0 <= text.size()) {
        size_t p1 = text.find(U'\n', p0);
        if (p1 == std::u32string::npos) p1 = text.size();
        size_t n = p1 - p0;
        const char32_t* para = text.data() + p0;
        std::vector<Run> runs;
        bool rtl = false;
        if (n > 0) {
            // Bidi levels of the paragraph; its direction comes from its first strong letter.
            std::vector<FriBidiCharType> types(n);
            std::vector<FriBidiBracketType> brackets(n);
            std::vector<FriBidiLevel> levels(n);
            auto* fchars = reinterpret_cast<const FriBidiChar*>(para);
            fribidi_get_bidi_types(fchars, FriBidiStrIndex(n), types.data());
            fribidi_get_bracket_types(fchars, FriBidiStrIndex(n), types.data(), brackets.data());
            FriBidiParType base = st.direction == TextDirection::LeftToRight   ? FRIBIDI_PAR_LTR
                                  : st.direction == TextDirection::RightToLeft ? FRIBIDI_PAR_RTL
                                                                               : FRIBIDI_PAR_ON;
            // If FriBidi fails, the paragraph is laid out at level 0, left to right.
            if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(),
                                                     FriBidiStrIndex(n), &base, levels.data()))
                std::fill(levels.begin(), levels.end(), FriBidiLevel(0));
            rtl = FRIBIDI_IS_RTL(base);

            // Font and script of every character, then runs where all three stay the same.
            std::vector<const Font*> fontOf(n);
            std::vector<hb_script_t> scriptOf(n);
            const Font* prev = nullptr;
            for (size_t i = 0; i < n; ++i) {
                char32_t c = para[i];
                const Font* f = nullptr;
                hb_unicode_general_category_t gc = hb_unicode_general_category(ufuncs, c);
                bool mark = gc == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
                            gc == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK;
                // Combining marks stay in the font of the letter before them when it has them,
                // because a font change would split the run and the mark could not be placed on
                // its base. Invisible characters stay with the previous font too, so a space does
                // not cut a fallback run.
                if ((IsInvisible(c) || mark) && prev && (prev->HasChar(c) || IsInvisible(c)))
                    f = prev;
                else if (primary->HasChar(c) || IsInvisible(c))
                    f = primary.get();
                else if (FontPtr fb = FontLibrary::Fallback(c, primary->bold())) {
                    // Runs and glyphs hold raw pointers; out.fonts carries the ownership that
                    // keeps them valid in the result.
                    f = fb.get();
                    if (std::find(out.fonts.begin(), out.fonts.end(), fb) == out.fonts.end())
                        out.fonts.push_back(fb);
                } else {
                    // No font has the character, so it stays with the primary one and shows that
                    // font's missing-glyph picture.
                    f = primary.get();
                }
                fontOf[i] = prev = f;
                scriptOf[i] = hb_unicode_script(ufuncs, c);
            }
            // Common and inherited characters take the script around them.
            hb_script_t last = HB_SCRIPT_INVALID;
            for (size_t i = 0; i < n; ++i) {
                hb_script_t s = scriptOf[i];
                if (s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN) {
                    if (last != HB_SCRIPT_INVALID) scriptOf[i] = last;
                } else {
                    // Neutral characters before the first real script take that script: in "(abc"
                    // the bracket becomes Latin and makes no run of its own.
                    if (last == HB_SCRIPT_INVALID)
                        for (size_t k = 0; k < i; ++k) scriptOf[k] = s;
                    last = s;
                }
            }
            size_t r0 = 0;
            // i goes up to n so that the last run is closed by the same code.
            for (size_t i = 1; i <= n; ++i) {
                if (i < n && levels[i] == levels[r0] && fontOf[i] == fontOf[r0] &&
                    scriptOf[i] == scriptOf[r0])
                    continue;
                Run run{p0 + r0, p0 + i, int(levels[r0]), fontOf[r0], {}};
                hb_buffer_clear_contents(buf);
                // The whole paragraph is passed with the run's offset and length, so HarfBuzz sees
                // the neighbouring letters, which Arabic joining depends on. Clusters then count
                // from the paragraph start, hence the p0 added below.
                hb_buffer_add_utf32(buf, reinterpret_cast<const uint32_t*>(para), int(n),
                                    unsigned(r0), int(i - r0));
                hb_buffer_set_direction(buf,
                                        (levels[r0] & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
                if (scriptOf[r0] != HB_SCRIPT_INVALID) hb_buffer_set_script(buf, scriptOf[r0]);
                // Fills in just what is still unset. Clearing the buffer also dropped direction
                // and script, so they are set anew for each run.
                hb_buffer_guess_segment_properties(buf);
                hb_shape(run.font->impl().hbFont, buf, nullptr, 0);
                unsigned count = 0;
                hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
                hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
                // HarfBuzz works in font units here: with upem 1000 and size 24, an advance of 500
                // becomes 12 canvas units.
                float k = fs / float(run.font->impl().upem);
                for (unsigned g = 0; g < count; ++g) {
                    TextLayoutResult::Glyph gl;
                    gl.id = info[g].codepoint;
                    gl.font = run.font;
                    gl.cluster = uint32_t(p0 + info[g].cluster);
                    gl.advance = float(pos[g].x_advance) * k;
                    gl.pen = Vec2(float(pos[g].x_offset) * k, float(pos[g].y_offset) * k);
                    char32_t c = text[gl.cluster];
                    if (IsInvisible(c)) {
                        gl.id = 0;  // drawn as nothing, whatever the font mapped it to
                        if (c != U' ' && c != 0x3000 && c != 0xa0 && c != U'\t') gl.advance = 0;
                        // A tab is one font size wide wherever it stands; there are no tab stops.
                        if (c == U'\t') gl.advance = fs;
                    } else if (gl.id == 0) {
                        ++out.notdefCount;
                    }
                    // Several glyphs may share a cluster, so their advances are added up.
                    adv[gl.cluster] += gl.advance;
                    run.glyphs.push_back(gl);
                }
                runs.push_back(std::move(run));
                r0 = i;
            }
        }

        // Line breaks: at spaces, between ideographs, and inside a word only when the word
        // alone is wider than the box.
        size_t a = p0;
        // Spaces at a wrapped line's start are skipped, while those opening a paragraph stay as
        // indentation. With advances of 10 per letter and 5 for the space, "ab cd" in a width of
        // 30 overflows at 'c' (25 + 10), goes back to the break at 3 and gives the lines "ab" and
        // "cd".
        while (true) {
            while (a < p1 && IsSpace(text[a]) && a > p0 && wrap) ++a;
            size_t end = p1;
            if (wrap) {
                float w = 0;
                size_t lastBreak = 0;  // break position (exclusive end), 0: none yet
                for (size_t i = a; i < p1; ++i) {
                    char32_t c = text[i];
                    if (i > a) {
                        char32_t before = text[i - 1];
                        bool can = (IsSpace(before) && !IsSpace(c)) ||
                                   ((IsIdeographic(before) || IsIdeographic(c)) &&
                                    !NoBreakBefore(c) && !NoBreakAfter(before) && !IsSpace(c));
                        if (can) lastBreak = i;
                    }
                    // A space never overflows, so trailing spaces hang past the edge instead of
                    // starting a line. Requiring i > a puts at least one character on each line,
                    // without which a narrow box would loop forever. The 0.01 absorbs float
                    // rounding in a box of exactly the text's width.
                    if (!IsSpace(c) && w + adv[i] > st.width + 0.01f && i > a) {
                        end = lastBreak > a ? lastBreak : i;
                        break;
                    }
                    w += adv[i];
                }
            }
            size_t visibleEnd = end;
            while (visibleEnd > a && IsSpace(text[visibleEnd - 1])) --visibleEnd;
            // paragraphs.size() is the index this paragraph is about to get, so the plans have to
            // be added before its runs are moved in.
            plans.push_back({a, visibleEnd, paragraphs.size()});
            if (end >= p1) break;
            a = end;
        }
        paragraphs.push_back(std::move(runs));
        paragraphRtl.push_back(rtl);
        if (p1 >= text.size()) break;
        p0 = p1 + 1;
    }
    hb_buffer_destroy(buf);
    TextStats::AddNotdef(uint64_t(out.notdefCount));

    // Place the lines: visual order of runs by bidi level, then alignment in the box.
    const float lineH = primary->lineHeight() * fs * st.lineSpacing;
    const float asc = primary->ascender() * fs;
    const float totalH =
        plans.empty() ? 0 : asc - primary->descender() * fs + lineH * float(plans.size() - 1);
    float yShift = 0;
    if (st.alignV == TextAlignV::Middle) yShift = (st.height - totalH) * 0.5f;
    if (st.alignV == TextAlignV::Bottom) yShift = st.height - totalH;
    // Glyphs are drawn at a whole pixel size. Size 24 at scale 1.3 is 31.2, so 31; ratio is then
    // 31/24, and a bitmap 31 pixels wide comes out 24 canvas units wide. Dividing by the rounded
    // ratio also keeps the size right when the clamp applies.
    const int px = std::clamp(int(std::lround(fs * st.pixelScale)), 1, GlyphAtlas::kMaxPixelSize);
    const float ratio = float(px) / fs;
    GlyphAtlas& atlas = GlyphAtlas::Shared();

    for (size_t li = 0; li < plans.size(); ++li) {
        const LinePlan& lp = plans[li];
        auto& runs = paragraphs[lp.paragraph];
        struct Piece {
            const Run* run;
            int level;
        };
        std::vector<Piece> pieces;
        // A run that crosses a break is a piece of both lines; its glyphs are sorted out by
        // cluster below.
        for (auto& r : runs)
            if (r.end > lp.begin && r.begin < lp.end) pieces.push_back({&r, r.level});
        int maxLevel = 0, minOdd = 255;
        for (auto& p : pieces) {
            maxLevel = std::max(maxLevel, p.level);
            if (p.level & 1) minOdd = std::min(minOdd, p.level);
        }
        // Reverses every stretch at or above each level, from the highest down to the lowest odd
        // one. Levels 0 1 2 1 for A B C D become A D C B. Glyphs inside a run are already in
        // visual order and are not reversed again. With no odd level minOdd stays 255 and nothing
        // moves.
        for (int lvl = maxLevel; lvl >= minOdd && lvl > 0; --lvl) {
            for (size_t i = 0; i < pieces.size();) {
                if (pieces[i].level < lvl) {
                    ++i;
                    continue;
                }
                size_t j = i;
                while (j < pieces.size() && pieces[j].level >= lvl) ++j;
                std::reverse(pieces.begin() + long(i), pieces.begin() + long(j));
                i = j;
            }
        }
        size_t firstGlyph = out.glyphs.size();
        float x = 0;
        for (auto& p : pieces)
            for (auto& g : p.run->glyphs) {
                if (g.cluster < lp.begin || g.cluster >= lp.end) continue;
                TextLayoutResult::Glyph gl = g;
                gl.line = int(li);
                gl.pen.x += x;
                x += g.advance;
                out.glyphs.push_back(gl);
            }
        float lineW = x;
        float dx = 0;
        // With no box width the line serves as its own box, so dx is 0 for every alignment. A line
        // wider than its box gets a negative dx and sticks out evenly when centred, to the left
        // when right-aligned.
        float boxW = st.width > 0 ? st.width : lineW;
        if (st.alignH == TextAlignH::Center) dx = (boxW - lineW) * 0.5f;
        if (st.alignH == TextAlignH::Right) dx = boxW - lineW;
        // y grows upwards, so baselines are negative: with an ascent of 20 and a line height of
        // 30, the second line of a top-aligned text sits at -50.
        float baseline = -asc - lineH * float(li) - yShift;
        for (size_t g = firstGlyph; g < out.glyphs.size(); ++g) {
            auto& gl = out.glyphs[g];
            gl.pen.x += dx;
            gl.pen.y += baseline;
            // A missing glyph of a visible character also has id 0 but is still drawn; just the
            // invisible ones are skipped.
            if (!st.makeQuads || (gl.id == 0 && IsInvisible(text[gl.cluster]))) continue;
            const GlyphAtlas::Glyph& ag = atlas.Get(*gl.font, gl.id, px);
            if (ag.page < 0) continue;
            TextLayoutResult::Quad q;
            q.min.x = gl.pen.x + float(ag.left) / ratio;
            q.max.x = q.min.x + float(ag.width) / ratio;
            q.max.y = gl.pen.y + float(ag.top) / ratio;
            q.min.y = q.max.y - float(ag.height) / ratio;
            // Atlas rows run downwards while y runs up, so uvMin.y belongs to the quad's top edge,
            // max.y.
            q.uvMin = ag.uvMin;
            q.uvMax = ag.uvMax;
            q.page = ag.page;
            // A ligature takes the colour of its first code point.
            q.color = colorOf[gl.cluster];
            out.quads.push_back(q);
        }
        out.lines.push_back({lp.begin, lp.end, bool(paragraphRtl[lp.paragraph]), lineW});
        out.size.x = std::max(out.size.x, lineW);
    }
    out.size.y = totalH;
    return out;
}

}  // namespace zarvel::platform
