#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/Font.h"
#include "platform/text/LanguageTable.h"

namespace zarvel::platform {

// Finds the system fonts for the game's languages (LanguageTable, in its order) and for
// characters a chosen face lacks.
class FontLibrary {
public:
    static constexpr int kLanguageCount = LanguageTable::kCount;

    struct Pair {
        FontPtr headings;  // bold: titles, buttons, short values
        FontPtr notes;     // regular: long notes and descriptions
    };

    // The language tag fontconfig knows (an index outside the table gives English).
    static const char* LanguageTag(int index);
    // A few characters typical of the language, to match a face that covers them.
    static const char* SampleText(int index);

    // Found once and kept; either font may be null only when the system has none at all.
    static Pair ForLanguage(int index);
    static std::vector<FontPtr> ListFontLangA();
    static std::vector<FontPtr> ListFontLangB();

    // Best face for a language that covers every character of sample; family, when
    // given, is preferred over the language.
    static FontPtr Match(std::string_view lang, bool bold, std::u32string_view sample,
                         const char* family = nullptr);
    // A face that has c, for characters missing from the chosen one; null when none has.
    static FontPtr Fallback(char32_t c, bool bold);
};

}  // namespace zarvel::platform
