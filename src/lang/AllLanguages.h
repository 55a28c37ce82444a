#pragma once
#include <memory>
#include <string>
#include <vector>

namespace zarvel::platform {
class Font;
struct Sprite;
}  // namespace zarvel::platform

namespace zarvel {

using TextList = std::vector<std::string>;

// Every shown text in eleven languages, one list per text, always in the language order
// English, Russian, French, German, Spanish, Portuguese, Arabic, Japanese, Korean, Chinese,
// Vietnamese. A text is AllLanguages::<key>[Modules::indexLanguage].
class AllLanguages {
public:
    static constexpr int kLanguageCount = 11;

    static const std::string gameName;
    static const TextList listLanguage;    // each language's own name for itself
    static const TextList listLangShort;   // codes, also the saved language value
    static std::vector<bool> listSupport;  // whether a language may be chosen

    // Filled at start-up from the resources object, in language order.
    static std::vector<std::shared_ptr<platform::Sprite>> listIconLang;
    static std::vector<std::shared_ptr<platform::Font>> listFontLangA;  // headings, short values
    static std::vector<std::shared_ptr<platform::Font>> listFontLangB;  // notes

    static const TextList menuWaitMoment;
    static const TextList topNoName;
    static const TextList topLoading;
    static const TextList menuTapToPlay;
    static const TextList playHighScore;
    static const TextList playSwipeLeft;
    static const TextList playSwipeRight;
    static const TextList playSwipeUp;
    static const TextList playSwipeDown;
    static const TextList playUseHoverboard;
    static const TextList playUseHoverbike;
    static const TextList playBeginMove;
};

}  // namespace zarvel
