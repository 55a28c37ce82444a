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
    static const TextList menuGetFree;
    static const TextList menuOn;
    static const TextList menuOff;
    static const TextList menuLow;
    static const TextList menuMedium;
    static const TextList menuHigh;
    static const TextList menuFriend;
    static const TextList menuCountry;
    static const TextList menuUpVideo;
    static const TextList menuMissions;
    static const TextList menuChallenge;
    static const TextList menuTopRun;
    static const TextList menuHero;
    static const TextList menuShop;
    static const TextList menuOnline;
    static const TextList menuPlay;
    static const TextList menuRate;
    static const TextList menuButtonRate;
    static const TextList menuNoteRate;
    static const TextList menuSetting;
    static const TextList menuLanguage;
    static const TextList menuBGMusic;
    static const TextList menuActionSound;
    static const TextList menuLevelEffect;
    static const TextList menuSkyEffect;
    static const TextList menuSensitivity;
    static const TextList menuCompititor;
    static const TextList menuCurvedWorld;
    static const TextList menuPrivacyPolicy;
    static const TextList menuQuitGame;
    static const TextList playSetting;
    static const TextList playGoHome;
    static const TextList playStartIn;
    static const TextList playKeyNeed;
    static const TextList otherNewHighScore;
    static const TextList otherTapContinue;
};

}  // namespace zarvel
