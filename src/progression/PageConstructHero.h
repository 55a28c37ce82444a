#pragma once
#include <set>
#include <string>
#include <vector>

#include "lang/AllLanguages.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Math.h"
#include "platform/core/Prefab.h"
#include "platform/ui/Sprite.h"
#include "state/PageBehaviour.h"

namespace zarvel::platform {
class AudioSource;
// Forward declarations are enough, since the header only holds pointers to these types. Sprite and
// Vec3 are stored by value and need their full headers.
class Image;
class ScrollRect;
class Text;
}  // namespace zarvel::platform

namespace zarvel {

class CharacterCatalogue;
class ChangeImageClick;
class CountUpText;
class PageMainGame;

// The characters page: every runner and every hoverboard design in a list with small
// models, the chosen one turning large with its description, bought with coins or chosen
// for the next run.
class PageConstructHero : public PageBehaviour {
public:
    platform::Text *textKey = nullptr, *textCoin = nullptr, *textHighScore = nullptr,
                   *textPlay = nullptr;
    CountUpText* countHighScore = nullptr;
    platform::Text *textCharactersA = nullptr, *textCharactersB = nullptr,
                   *textHoverboardA = nullptr, *textHoverboardB = nullptr;
    platform::GameObject *panelBuyHero = nullptr, *panelBuySkis = nullptr;

    platform::Text *textValueHero = nullptr, *textValueSkis = nullptr;
    platform::Text *textNoteHero = nullptr, *textNoteSkis = nullptr;
    platform::GameObject *contentHero = nullptr, *contentSkis = nullptr;
    platform::ScrollRect *scrollHero = nullptr, *scrollSkis = nullptr;
    const platform::Prefab *itemTempHero = nullptr, *itemTempSkis = nullptr;
    platform::Vec3 pointShowHero{0}, pointShowSkis{0};
    float scaleShowHero = 1, scaleShowSkis = 1;
    platform::Vec3 pointShowThumHero{0}, pointShowThumSkis{0};
    float scaleShowThumHero = 0.3f, scaleShowThumSkis = 0.3f;
    std::vector<float> valueScrollHero, valueScrollSkis;
    platform::Image *iconHeroSale = nullptr, *iconSkisSale = nullptr;
    platform::Color colorError{1, 0, 0, 1};
    // One voice clip per character in catalogue order, said when the character is shown, on
    // the page's own source.
    std::vector<platform::AudioClipPtr> audioHero;
    platform::AudioSource* audioSource = nullptr;

    // Catalogue data the templates do not carry here: the sale badge and the codes on sale.
    platform::Sprite iconSale;
    // Being a set, adding the same code twice has no effect, and whether a code is on sale is a
    // plain lookup.
    std::set<std::string> saleHero, saleSkis;
    // Turning speed of the showcase, degrees a second.
    float speedTurnShow = 40.0f;
    const CharacterCatalogue* catalogue = nullptr;
    PageMainGame* pageMainGame = nullptr;

    void CallStart() override;
    void ChangeAllLanguage() override;
    void FixedUpdate() override;
    void Update() override;

    void ButtonBuyHeroClick(bool playAudio);
    void ButtonBuySkisClick(bool playAudio);
    void ButtonHeroClick(const std::string& codeHero);
    void ButtonSkisClick(const std::string& codeSkis);
    void ButtonCoinHeroClick();
    void ButtonCoinSkisClick();
    void ButtonPlayClick();
    void ButtonGoHomeClick() override;
    void ButtonRankClick();
    void ResetValueOriginHero();
    void ResetValueOriginSkis();
    // What buying the chosen character (hero) or board costs now: its catalogue price, or
    // 0 when it is owned and choosing it is free.
    int ChosenPrice(bool hero);

    const std::string& codeHeroChoose() const { return codeHeroChoose_; }
    const std::string& codeSkisChoose() const { return codeSkisChoose_; }
    platform::GameObject* heroChooseShow() const { return heroChooseShow_; }
    platform::GameObject* skisChooseShow() const { return skisChooseShow_; }
    // The voice clips the page is saying now.
    std::vector<std::string> voicesPlaying() const;
    bool listBuilding() const { return mesLoadListHero_ || mesLoadListSkis_; }

private:
    // The two tabs share every step; these name one tab's fields.
    struct Tab;
    Tab HeroTab();
    Tab SkisTab();
    void LoadList(const Tab& tab);
    void BuildEntry(const Tab& tab, int i);
    void LoadHeroChoose();
    void LoadSkisChoose();
    void Choose(const Tab& tab, const std::string& code);
    void ShowChosen(const Tab& tab, platform::Image* badge, platform::Text* noteText,
                    const TextFamily& notes, int note, float cost);
    void ShowPrice(const Tab& tab, float cost);
    void BuyOrSelect(const Tab& tab);
    void ShowMessageError(const Tab& tab, const TextList& text);
    void ResetValueOrigin(const Tab& tab);
    platform::GameObject* MakeHeroCopy(const std::string& code, platform::Vec3 at, float scale);
    void RebuildHeroShowcase();

    // Codes are text, so the leading zeros count: "001" and "1" are different codes.
    std::string codeHeroChoose_ = "001", codeSkisChoose_ = "001";
    platform::GameObject *heroChooseShow_ = nullptr, *skisChooseShow_ = nullptr;
    int indexChooseHero_ = 0, indexChooseSkis_ = 0;
    bool mesLoadListHero_ = false, mesLoadListSkis_ = false;
    int runLoadListHero_ = 0, runLoadListSkis_ = 0;
    bool showErrorHero_ = false, showErrorSkis_ = false;
    platform::Color colorOriginButBuyHero_{1, 1, 1, 1}, colorOriginButBuySkis_{1, 1, 1, 1};
    // The original button value is kept as text, like the label it belongs to, not as a number to
    // calculate with.
    std::string valueOriginButBuyHero_ = "10000", valueOriginButBuySkis_ = "10000";
    float turned_ = 0;
};

}  // namespace zarvel
