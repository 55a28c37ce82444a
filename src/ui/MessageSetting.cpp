#include "ui/MessageSetting.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/device/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "run/PageMainGame.h"
#include "state/DeactiveMessageBox.h"
#include "state/LocalText.h"
#include "state/Modules.h"
#include "ui/BackKey.h"
#include "ui/MessageListLanguage.h"

namespace zarvel {

using namespace platform;

namespace {

const TextList& OnOff(int value) {
    return value >= 1 ? AllLanguages::menuOn : AllLanguages::menuOff;
}
// The scale counts reduction, so it runs backwards: 0 or less is High, 1 is Medium, 2 or more is
// Low.
const TextList& EffectName(int value) {
    if (value <= 0) return AllLanguages::menuHigh;
    if (value == 1) return AllLanguages::menuMedium;
    return AllLanguages::menuLow;
}
const TextList& RivalName(int value) {
    return value >= 1 ? AllLanguages::menuCountry : AllLanguages::menuFriend;
}
// An on/off value's button: green when on, slate when off, so the state reads at a glance.
void Tint(Text* value, int on) {
    // The image to colour sits on the text's parent; a missing text, parent or image leaves the
    // colour alone.
    Transform* button = value ? value->gameObject()->transform().parent() : nullptr;
    if (auto* image = button ? button->gameObject()->GetComponent<Image>() : nullptr)
        image->color = on >= 1 ? Color::FromHex(0x38b000) : Color::FromHex(0x5c677d);
}
// Rows read from the right in Arabic: the caption at the right end, its value at the left.
void MirrorRow(Text* caption, bool rightToLeft) {
    Transform* row = caption ? caption->gameObject()->transform().parent() : nullptr;
    if (!row) return;
    for (Transform* child : row->children()) {
        auto* rect = child->gameObject()->GetComponent<RectTransform>();
        if (!rect) continue;
        const bool isCaption = child == &caption->gameObject()->transform();
        // The caption takes the left (-1) and the other children the right (+1), and right-to-left
        // swaps them.
        const float side = (isCaption ? -1.0f : 1.0f) * (rightToLeft ? -1.0f : 1.0f);
        // Taking the absolute value first makes repeated calls harmless: a caption at -200 goes to
        // 200 in Arabic, stays there on a second call, and returns to -200 in another language.
        rect->anchoredPosition.x = std::abs(rect->anchoredPosition.x) * side;
    }
    caption->alignH = rightToLeft ? TextAlignH::Right : TextAlignH::Left;
}
}  // namespace

void MessageSetting::Update() {
    // The language list over the dialog takes the key first.
    if (!BackKey::Pressed() || DeactiveMessageBox::IsOpen(listLanguages)) return;
    // Taken here so that one press closes one dialog.
    BackKey::Take();
    ButtonCloseMessage();
}

void MessageSetting::StartShowMessage() {
    LocalText::SetA(textTitle, AllLanguages::menuSetting);
    LocalText::SetA(textLanguage, AllLanguages::menuLanguage);
    LocalText::SetA(textBGMusic, AllLanguages::menuBGMusic);
    LocalText::SetA(textAGMusic, AllLanguages::menuActionSound);
    LocalText::SetA(textLevelEffect, AllLanguages::menuLevelEffect);
    LocalText::SetA(textSkyEffect, AllLanguages::menuSkyEffect);
    LocalText::SetA(textSensitivity, AllLanguages::menuSensitivity);
    LocalText::SetA(textCompetitor, AllLanguages::menuCompititor);
    LocalText::SetA(textCurvedWorld, AllLanguages::menuCurvedWorld);
    LocalText::SetA(textButtonPrivacyPolicy, AllLanguages::menuPrivacyPolicy);
    LocalText::SetA(textButtonQuitGame, AllLanguages::menuQuitGame);
    const size_t lang = Modules::indexLanguage >= 0 ? size_t(Modules::indexLanguage) : 0;
    if (iconFlag && lang < AllLanguages::listIconLang.size() && AllLanguages::listIconLang[lang])
        iconFlag->sprite = *AllLanguages::listIconLang[lang];
    LocalText::SetValueA(valueLanguage, LocalText::Of(AllLanguages::listLangShort));
    LocalText::SetA(valueVolumeBG, OnOff(Modules::volumeBackground));
    LocalText::SetA(valueVolumeAT, OnOff(Modules::volumeAction));
    LocalText::SetA(valueReducedEffect, EffectName(Modules::reducedEffect));
    LocalText::SetA(valueSkyEffect, OnOff(Modules::skyEffect));
    LocalText::SetA(valueCountryEnemy, RivalName(Modules::countryEnemy));
    LocalText::SetA(valueCurvedWorld, OnOff(Modules::curvedWorld));
    Tint(valueVolumeBG, Modules::volumeBackground);
    Tint(valueVolumeAT, Modules::volumeAction);
    Tint(valueSkyEffect, Modules::skyEffect);
    Tint(valueCurvedWorld, Modules::curvedWorld);
    if (sliderSensitivity)
        sliderSensitivity->SetValueWithoutNotify(float(Modules::valueSensitivity) / 100.0f);
    const bool rightToLeft = platform::LanguageTable::At(Modules::indexLanguage).rightToLeft;
    for (Text* caption : {textLanguage, textBGMusic, textAGMusic, textLevelEffect, textSkyEffect,
                          textSensitivity, textCompetitor, textCurvedWorld})
        MirrorRow(caption, rightToLeft);
}

void MessageSetting::ButtonLanguageClick() {
    DeactiveMessageBox::PlayButtonSound();
    if (!listLanguages) return;
    DeactiveMessageBox::OpenBox(listLanguages);
    if (auto* list = listLanguages->GetComponent<MessageListLanguage>()) list->StartShowMessage();
}

namespace {
// Each toggle writes its value, then its text, then saves: a change survives a quit at
// once.
void Flip(int& value, Text* shown, const TextList& (*name)(int)) {
    // Anything from 1 up becomes 0, and anything else becomes 1, so a stored 2 or -1 is brought
    // back into range.
    value = value >= 1 ? 0 : 1;
    LocalText::SetA(shown, name(value));
    // Rows that flip between two names, such as the rival choice, pass another function and keep
    // their colour.
    if (name == OnOff) Tint(shown, value);
}
void SaveAndSound() {
    Modules::SaveSettingValue();
    DeactiveMessageBox::PlayButtonSound();
}
}  // namespace

void MessageSetting::ButtonVolumeBGClick() {
    Flip(Modules::volumeBackground, valueVolumeBG, OnOff);
    // Called after the flip, whether the music was turned on or off, so the player function meets
    // the new volume value.
    if (pageMainGame)
        Modules::PlayAudioClipLoop(Modules::audioBackgrond, &pageMainGame->transform());
    SaveAndSound();
}

void MessageSetting::ButtonVolumeATClick() {
    Flip(Modules::volumeAction, valueVolumeAT, OnOff);
    SaveAndSound();
}

// Counts down and wraps: 2 (Low) goes to 1 (Medium), then 0 (High), then back to 2.
void MessageSetting::ButtonReducedEffects() {
    // Low -> Medium -> High -> Low.
    Modules::reducedEffect = Modules::reducedEffect <= 0 ? 2 : Modules::reducedEffect - 1;
    LocalText::SetA(valueReducedEffect, EffectName(Modules::reducedEffect));
    SaveAndSound();
}

void MessageSetting::ButtonSkyEffect() {
    Flip(Modules::skyEffect, valueSkyEffect, OnOff);
    SaveAndSound();
}

void MessageSetting::SliderSensitivity() {
    if (!sliderSensitivity) return;
    // Stored as whole hundredths, rounded to the nearest: 0.456 becomes 46, where a plain cast
    // would give 45.
    Modules::valueSensitivity = int(std::lround(sliderSensitivity->value() * 100.0f));
    if (pageMainGame) pageMainGame->UpdateValueSensitivity();
    // Saves without the button sound, unlike the toggles.
    Modules::SaveSettingValue();
}

void MessageSetting::ButtonCountryEnemy() {
    // Saved at once; the rival list is only loaded at start.
    Flip(Modules::countryEnemy, valueCountryEnemy, RivalName);
    SaveAndSound();
}

void MessageSetting::ButtonCurvedWorld() {
    Flip(Modules::curvedWorld, valueCurvedWorld, OnOff);
    // The object is switched along with the value, so the change shows during play; a
    // CurvedWorldView on it would set or clear the renderer's bend.
    if (curvedWorld) curvedWorld->SetActive(Modules::curvedWorld >= 1);
    SaveAndSound();
}

void MessageSetting::ButtonPrivacyPolicy() {
    DeactiveMessageBox::PlayButtonSound();
    Device::OpenURL(Modules::linkPrivacyPolicy);
}

void MessageSetting::ButtonQuitGame() {
    DeactiveMessageBox::PlayButtonSound();
    // Nothing is saved here, because each handler above stores its change when it is made.
    Device::Quit();
}

void MessageSetting::ButtonCloseMessage() {
    DeactiveMessageBox::PlayButtonSound();
    DeactiveMessageBox::CloseBox(gameObject());
}

}  // namespace zarvel
