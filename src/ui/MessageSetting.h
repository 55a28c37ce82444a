#pragma once
#include "platform/core/Behaviour.h"

namespace zarvel::platform {
class Image;
class Slider;
class Text;
}  // namespace zarvel::platform

namespace zarvel {

class PageMainGame;

// The settings dialog: every change is saved at once and in effect at once.
class MessageSetting : public platform::Behaviour {
public:
    platform::Text *valueLanguage = nullptr, *valueVolumeBG = nullptr, *valueVolumeAT = nullptr,
                   *valueReducedEffect = nullptr, *valueSkyEffect = nullptr,
                   *valueCountryEnemy = nullptr, *valueCurvedWorld = nullptr;
    platform::Image* iconFlag = nullptr;
    platform::Slider* sliderSensitivity = nullptr;
    platform::GameObject* listLanguages = nullptr;
    // Bends the world while it is active.
    platform::GameObject* curvedWorld = nullptr;
    platform::Text *textTitle = nullptr, *textLanguage = nullptr, *textBGMusic = nullptr,
                   *textAGMusic = nullptr, *textLevelEffect = nullptr, *textSkyEffect = nullptr,
                   *textSensitivity = nullptr, *textCompetitor = nullptr,
                   *textCurvedWorld = nullptr, *textButtonPrivacyPolicy = nullptr,
                   *textButtonQuitGame = nullptr;
    // The music plays on the main page; its swipe thresholds follow the sensitivity.
    PageMainGame* pageMainGame = nullptr;

    void Update() override;

    void StartShowMessage();
    void ButtonLanguageClick();
    void ButtonVolumeBGClick();
    void ButtonVolumeATClick();
    void ButtonReducedEffects();
    void ButtonSkyEffect();
    void SliderSensitivity();
    void ButtonCountryEnemy();
    void ButtonCurvedWorld();
    void ButtonPrivacyPolicy();
    void ButtonQuitGame();
    void ButtonCloseMessage();
};

}  // namespace zarvel
