#include "platform/text/FontLibrary.h"

#include <fontconfig/fontconfig.h>

#include <array>
#include <map>

#include "platform/core/Log.h"
#include "platform/text/Utf8.h"

namespace zarvel::platform {

namespace {

// Loads the configuration on first use. A null result is kept too, so a failed load is logged once
// and not tried again.
FcConfig* Config() {
    static FcConfig* config = [] {
        FcConfig* c = FcInitLoadConfigAndFonts();
        if (!c) Log::Get().error("fontconfig found no configuration");
        return c;
    }();
    return config;
}

// Adds fontconfig's substitutions to the caller's pattern, which the caller still owns. Both
// substitution calls have to come before FcFontMatch.
FontPtr LoadMatch(FcPattern* pattern) {
    FcConfig* config = Config();
    if (!config) return nullptr;
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FontPtr font;
    if (match) {
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            // The file string belongs to match, so the face is loaded before match is destroyed.
            // The index picks a face inside a font collection and stays 0 when the match names
            // none.
            font = Font::Load(reinterpret_cast<const char*>(file), index);
        }
        FcPatternDestroy(match);
    }
    return font;
}

}  // namespace

const char* FontLibrary::LanguageTag(int index) {
    return LanguageTable::At(index).tag;
}

const char* FontLibrary::SampleText(int index) {
    return LanguageTable::At(index).sample;
}

FontPtr FontLibrary::Match(std::string_view lang, bool bold, std::u32string_view sample,
                           const char* family) {
    FcPattern* pattern = FcPatternCreate();
    // fontconfig needs a terminated string, which a string_view does not promise.
    std::string tag(lang);
    if (!tag.empty()) {
        FcLangSet* ls = FcLangSetCreate();
        FcLangSetAdd(ls, reinterpret_cast<const FcChar8*>(tag.c_str()));
        FcPatternAddLangSet(pattern, FC_LANG, ls);
        FcLangSetDestroy(ls);
    }
    if (family) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    if (!sample.empty()) {
        FcCharSet* cs = FcCharSetCreate();
        // Spaces and control characters are left out so that they do not influence the match.
        for (char32_t c : sample)
            if (c > 0x20) FcCharSetAddChar(cs, FcChar32(c));
        FcPatternAddCharSet(pattern, FC_CHARSET, cs);
        FcCharSetDestroy(cs);
    }
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FontPtr font = LoadMatch(pattern);
    FcPatternDestroy(pattern);
    return font;
}

FontLibrary::Pair FontLibrary::ForLanguage(int index) {
    if (index < 0 || index >= kLanguageCount) index = 0;
    static std::array<Pair, kLanguageCount> cache;
    Pair& p = cache[size_t(index)];
    if (!p.headings || !p.notes) {
        const LanguageTable::Entry& info = LanguageTable::At(index);
        std::u32string sample = Utf8::Decode(info.sample);
        if (!p.headings) p.headings = Match(info.tag, true, sample, info.family);
        if (!p.notes) p.notes = Match(info.tag, false, sample, info.family);
        if (!p.headings) p.headings = p.notes;
        if (!p.notes) p.notes = p.headings;
        if (!p.headings) Log::Get().error("no font at all for language '{}'", info.tag);
    }
    return p;
}

std::vector<FontPtr> FontLibrary::ListFontLangA() {
    std::vector<FontPtr> list;
    for (int i = 0; i < kLanguageCount; ++i) list.push_back(ForLanguage(i).headings);
    return list;
}

std::vector<FontPtr> FontLibrary::ListFontLangB() {
    std::vector<FontPtr> list;
    for (int i = 0; i < kLanguageCount; ++i) list.push_back(ForLanguage(i).notes);
    return list;
}

FontPtr FontLibrary::Fallback(char32_t c, bool bold) {
    static std::map<std::pair<char32_t, bool>, FontPtr> cache;
    auto key = std::make_pair(c, bold);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    std::u32string one(1, c);
    FontPtr font = Match("", bold, one);
    if (font && !font->HasChar(c)) font = nullptr;
    // A null is stored as well, so a character that no font has costs one search per weight.
    cache[key] = font;
    return font;
}

}  // namespace zarvel::platform
