#pragma once
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "lang/TextKeys.h"
#include "platform/text/LanguageTable.h"

namespace zarvel::platform {
class Font;
struct Sprite;
}  // namespace zarvel::platform

namespace zarvel {

using TextList = std::vector<std::string>;  // one string per language
using TextFamily = std::vector<TextList>;   // one list per item

// Every shown text in every language, one list per text, always in the order of
// platform::LanguageTable (English, Russian, French, German, Spanish, Portuguese, Arabic,
// Japanese, Korean, Chinese, Vietnamese). A text is
// AllLanguages::<key>[Modules::indexLanguage]; an item of a family is
// AllLanguages::<family>[item][Modules::indexLanguage].
//
// The strings live in assets/lang/texts.json and are read once while the program starts
// (static initialisation of this class), so the lists are complete before main runs. Do
// not read them from another static initialiser.
class AllLanguages {
    enum class TextIndex : size_t {
#define ZARVEL_LANG_TEXT_INDEX(key) key,
#define ZARVEL_LANG_FAMILY_SKIP(key, count)
        ZARVEL_LANG_KEYS(ZARVEL_LANG_TEXT_INDEX, ZARVEL_LANG_FAMILY_SKIP) count
#undef ZARVEL_LANG_TEXT_INDEX
#undef ZARVEL_LANG_FAMILY_SKIP
    };
    enum class FamilyIndex : size_t {
#define ZARVEL_LANG_TEXT_SKIP(key)
#define ZARVEL_LANG_FAMILY_INDEX(key, items) key,
        ZARVEL_LANG_KEYS(ZARVEL_LANG_TEXT_SKIP, ZARVEL_LANG_FAMILY_INDEX) count
#undef ZARVEL_LANG_TEXT_SKIP
#undef ZARVEL_LANG_FAMILY_INDEX
    };

    static std::array<TextList, size_t(TextIndex::count)> texts_;
    static std::array<TextFamily, size_t(FamilyIndex::count)> families_;
    static std::string loadError_;
    static const bool builtAtStart_;
    static bool BuildAtStart();

public:
    // The languages and their order are platform::LanguageTable's.
    static constexpr int kLanguageCount = platform::LanguageTable::kCount;
    // The text table, relative to the source asset folders.
    static constexpr const char* kTextsFile = "lang/texts.json";
    // Coins per invited friend, joined into menuNoteInvite when the table is built at
    // start-up. It is also the registry's default for Modules::coinBonusInvite, so the text
    // shows what an invitation pays until the value is changed.
    static constexpr int kCoinBonusInviteDefault = 300;

    static const std::string gameName;
    // The two columns of the language table as lists.
    static const TextList listLanguage;    // each language's own name for itself
    static const TextList listLangShort;   // codes, also the saved language value
    static std::vector<bool> listSupport;  // whether a language may be chosen

    // Filled at start-up from the resources object, in language order.
    static std::vector<std::shared_ptr<platform::Sprite>> listIconLang;
    static std::vector<std::shared_ptr<platform::Font>> listFontLangA;  // headings, short values
    static std::vector<std::shared_ptr<platform::Font>> listFontLangB;  // notes

#define ZARVEL_LANG_DECLARE_TEXT(key) static const TextList& key;
#define ZARVEL_LANG_DECLARE_FAMILY(key, items) static const TextFamily& key;
    ZARVEL_LANG_KEYS(ZARVEL_LANG_DECLARE_TEXT, ZARVEL_LANG_DECLARE_FAMILY)
#undef ZARVEL_LANG_DECLARE_TEXT
#undef ZARVEL_LANG_DECLARE_FAMILY

    // One key of the table: a text (family null) or a family (text null) of `items` lists.
    struct Entry {
        const char* name;
        const TextList* text;
        const TextFamily* family;
        size_t items;
    };
    // Every key in build order.
    static const std::vector<Entry>& Entries();

    // Reads the table from `file` and joins gameName ("{gameName}") and coinBonusInvite
    // ("{coinBonusInvite}") into the strings that carry them. A missing file, bad JSON, a
    // missing or unknown key, a list that is not eleven non-empty strings or a family with
    // the wrong number of items is refused: the result names the file and the key, and the
    // table stays as it was. "" when the table was replaced.
    static std::string Load(const std::string& file, int coinBonusInvite);
    // Why the start-up load failed, "" when it succeeded. On failure every list holds
    // eleven empty strings so that no lookup goes out of range; the game should stop.
    static const std::string& LoadError();

    // Every key with its eleven strings as loaded (families as lists of lists), in build
    // order, as indented UTF-8 JSON: the same shape as the text file.
    static std::string DumpTexts();

    // The generated picture of language `index`'s icon, relative to the generated asset
    // folders ("ui/lang_00_EN.png"); "" for an index outside the list.
    static std::string IconFile(int index);
};

}  // namespace zarvel
