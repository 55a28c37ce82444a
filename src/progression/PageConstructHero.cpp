#include "progression/PageConstructHero.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "progression/BuyFeedback.h"
#include "progression/ChangeImageClick.h"
#include "progression/CountUpText.h"
#include "progression/PageExit.h"
#include "progression/ShopLedger.h"
#include "progression/UpgradesController.h"
#include "run/CharacterCatalogue.h"
#include "run/HeroController.h"
#include "run/SkisController.h"
#include "state/DeactiveMessageBox.h"
#include "state/LocalText.h"
#include "state/Modules.h"

namespace zarvel {

using namespace platform;

struct PageConstructHero::Tab {
    bool hero;
    GameObject* content;
    const Prefab* item;
    ScrollRect* scroll;
    const std::vector<float>* valueScroll;
    Text* textValue;
    std::string* choose;
    int* index;
    bool* mesLoad;
    int* runLoad;
    bool* showError;
    Color* colorOrigin;
    std::string* valueOrigin;
    const GameObjectList* templates;
    const std::set<std::string>* sale;
    const char* entryClick;
    void (PageConstructHero::*reset)();  // puts the price back after a refusal
};

namespace {

// A template with neither component, like a null one, yields an empty code.
std::string CodeOf(GameObject* t) {
    if (!t) return {};
    if (auto* hero = t->GetComponent<HeroController>()) return hero->idHero;
    if (auto* skis = t->GetComponent<SkisController>()) return skis->idSkis;
    return {};
}

int IndexOf(const GameObjectList& list, const std::string& code) {
    for (size_t i = 0; i < list.size(); ++i)
        if (CodeOf(list[i].get()) == code) return int(i);
    return -1;
}

const Prefab* BoardPrefab(const CharacterCatalogue* catalogue, const std::string& code) {
    if (!catalogue) return nullptr;
    for (const auto& b : catalogue->boards())
        if (b.id == code) return &b.prefab;
    return nullptr;
}

void ShowBadge(Image* image, const Sprite& sprite, bool onSale) {
    if (!image) return;
    if (sprite) image->sprite = sprite;
    // The badge is hidden through its alpha and its object stays active. Without a sprite it stays
    // transparent even on sale, so no blank square appears.
    image->color.a = onSale && sprite ? 1.0f : 0.0f;
}

bool Contains(const StringList& list, const std::string& code) {
    return std::find(list.begin(), list.end(), code) != list.end();
}

}  // namespace

PageConstructHero::Tab PageConstructHero::HeroTab() {
    return {true,
            contentHero,
            itemTempHero,
            scrollHero,
            &valueScrollHero,
            textValueHero,
            &codeHeroChoose_,
            &indexChooseHero_,
            &mesLoadListHero_,
            &runLoadListHero_,
            &showErrorHero_,
            &colorOriginButBuyHero_,
            &valueOriginButBuyHero_,
            &Modules::listHeroUse,
            &saleHero,
            "ButtonHeroClick",
            &PageConstructHero::ResetValueOriginHero};
}

PageConstructHero::Tab PageConstructHero::SkisTab() {
    return {false,
            contentSkis,
            itemTempSkis,
            scrollSkis,
            &valueScrollSkis,
            textValueSkis,
            &codeSkisChoose_,
            &indexChooseSkis_,
            &mesLoadListSkis_,
            &runLoadListSkis_,
            &showErrorSkis_,
            &colorOriginButBuySkis_,
            &valueOriginButBuySkis_,
            &Modules::listSkisUse,
            &saleSkis,
            "ButtonSkisClick",
            &PageConstructHero::ResetValueOriginSkis};
}

void PageConstructHero::CallStart() {
    ChangeAllLanguage();
    // The normal colours are read before a refused purchase can paint a label with colorError;
    // ResetValueOrigin puts them back later.
    if (textValueHero) colorOriginButBuyHero_ = textValueHero->color;
    if (textValueSkis) colorOriginButBuySkis_ = textValueSkis->color;
    if (textKey) textKey->SetText(std::to_string(Modules::totalKey));
    if (textCoin) textCoin->SetText(std::to_string(Modules::totalCoin));
    // Set before the tab opens, because the showcase and BuildEntry both look for these codes.
    codeHeroChoose_ = Modules::codeHeroUse;
    codeSkisChoose_ = Modules::codeSkisUse;
    if (countHighScore) countHighScore->CountTo(Modules::totalScore);
    ButtonBuyHeroClick(false);
}

void PageConstructHero::ChangeAllLanguage() {
    for (Text* t : {textCharactersA, textCharactersB})
        LocalText::SetA(t, AllLanguages::heroCharacters);
    for (Text* t : {textHoverboardA, textHoverboardB})
        LocalText::SetA(t, AllLanguages::heroHoverboard);
    LocalText::SetA(textPlay, AllLanguages::menuPlay);
    for (Text* t : {textKey, textCoin, textHighScore, textValueHero, textValueSkis})
        LocalText::FontA(t);
    for (Text* t : {textNoteHero, textNoteSkis}) LocalText::FontB(t);
}

void PageConstructHero::ButtonBuyHeroClick(bool playAudio) {
    if (playAudio) DeactiveMessageBox::PlayButtonSound();
    if (panelBuyHero) panelBuyHero->SetActive(true);
    if (panelBuySkis) panelBuySkis->SetActive(false);
    LoadList(HeroTab());
    LoadHeroChoose();
}

void PageConstructHero::ButtonBuySkisClick(bool playAudio) {
    if (playAudio) DeactiveMessageBox::PlayButtonSound();
    if (panelBuyHero) panelBuyHero->SetActive(false);
    if (panelBuySkis) panelBuySkis->SetActive(true);
    LoadList(SkisTab());
    LoadSkisChoose();
}

// Only empties the list and rewinds the counter; FixedUpdate does the building. Calling it in the
// middle of a load starts again at entry 0.
void PageConstructHero::LoadList(const Tab& tab) {
    if (tab.content)
        for (Transform* child : tab.content->transform().children())
            GameObject::Destroy(child->gameObject());
    *tab.mesLoad = true;
    *tab.runLoad = 0;
}

void PageConstructHero::FixedUpdate() {
    // One entry a physics step, so opening a tab never stalls a frame.
    for (const Tab& tab : {HeroTab(), SkisTab()}) {
        if (!*tab.mesLoad) continue;
        // The counter moves on even when BuildEntry returns early, so a missing item prefab cannot
        // keep the load running for ever.
        if (*tab.runLoad < int(tab.templates->size())) BuildEntry(tab, (*tab.runLoad)++);
        // Tested again after the increment: with three templates, the third step builds entry 2,
        // raises the counter to 3 and finishes. An empty list finishes in its first step.
        if (*tab.runLoad >= int(tab.templates->size())) {
            *tab.mesLoad = false;
            // The scroll position waits for the last entry, since BuildEntry finds the index of
            // the chosen one on the way. An index outside valueScroll leaves the list where it is.
            if (tab.scroll && size_t(*tab.index) < tab.valueScroll->size())
                tab.scroll->SetVerticalNormalizedPosition((*tab.valueScroll)[size_t(*tab.index)]);
        }
    }
}

void PageConstructHero::BuildEntry(const Tab& tab, int i) {
    if (!tab.item || !*tab.item || !tab.content) return;
    GameObject* entry = tab.item->Build(&tab.content->transform());
    if (!entry) return;
    const std::string code = CodeOf((*tab.templates)[size_t(i)].get());
    entry->SetName(entry->name() + code);  // "Item002": one path per entry
    auto* click = entry->GetComponent<ChangeImageClick>();
    if (click) {
        click->codeObject = code;
        click->page = this;
    }

    const Prefab* prefab =
        tab.hero ? (catalogue ? catalogue->PrefabOf((*tab.templates)[size_t(i)].get()) : nullptr)
                 : BoardPrefab(catalogue, code);
    Transform* world =
        Modules::containHeroConstruct ? &Modules::containHeroConstruct.get()->transform() : nullptr;
    if (prefab && *prefab && click) {
        GameObject* thumb =
            Instantiate(*prefab, world, tab.hero ? pointShowThumHero : pointShowThumSkis,
                        EulerDegrees({0, 180, 0}));
        const float scale = tab.hero ? scaleShowThumHero : scaleShowThumSkis;
        thumb->transform().SetLocalScale(Vec3(scale));
        if (auto* hero = thumb->GetComponent<HeroController>()) {
            hero->SetupShowMenu(2);
            hero->CallAniMenu(hero->aniActionMenu, 1.0f, true);
        }
        click->thumbnail = thumb;
        click->turnWhenFront = !tab.hero;
    }
    if (!entry->transform().children().empty())
        ShowBadge(entry->transform().children()[0]->gameObject()->GetComponent<Image>(), iconSale,
                  tab.sale->count(code) > 0);
    if (!click) return;
    if (code == *tab.choose) {
        click->OpenImageFront();
        *tab.index = i;
    } else {
        click->CloseImageFront();
    }
}

GameObject* PageConstructHero::MakeHeroCopy(const std::string& code, Vec3 at, float scale) {
    const int i = IndexOf(Modules::listHeroUse, code);
    const Prefab* prefab =
        i >= 0 && catalogue ? catalogue->PrefabOf(Modules::listHeroUse[size_t(i)].get()) : nullptr;
    if (!prefab || !*prefab) return nullptr;
    Transform* world =
        Modules::containHeroConstruct ? &Modules::containHeroConstruct.get()->transform() : nullptr;
    GameObject* copy = Instantiate(*prefab, world, at, EulerDegrees({0, 180, 0}));
    copy->transform().SetLocalScale(Vec3(scale));
    Modules::SetLayer(copy, "MCG-Hero", true);
    if (auto* hero = copy->GetComponent<HeroController>()) {
        hero->SetupShowMenu(2);
        hero->CallAniMenu(hero->aniActionMenu, 1.0f, true);
    }
    return copy;
}

void PageConstructHero::RebuildHeroShowcase() {
    // The pointer may outlast its object, so it is checked before a second Destroy.
    if (heroChooseShow_ && !heroChooseShow_->IsDestroyed()) GameObject::Destroy(heroChooseShow_);
    heroChooseShow_ = MakeHeroCopy(codeHeroChoose_, pointShowHero, scaleShowHero);
    // The board pointer belongs to the figure just replaced and must not outlive it.
    skisChooseShow_ = nullptr;
    turned_ = 0;
}

void PageConstructHero::LoadHeroChoose() {
    RebuildHeroShowcase();
    const int i = IndexOf(Modules::listHeroUse, codeHeroChoose_);
    auto* hero =
        i >= 0 ? Modules::listHeroUse[size_t(i)].get()->GetComponent<HeroController>() : nullptr;
    if (hero)
        ShowChosen(HeroTab(), iconHeroSale, textNoteHero, AllLanguages::heroInfoHero,
                   hero->noteHero, hero->costHero);
    // The character says hello, unless the player turned the effects off.
    if (i >= 0 && size_t(i) < audioHero.size() && audioHero[size_t(i)] && audioSource &&
        Modules::volumeAction >= 1)
        audioSource->PlayOneShot(audioHero[size_t(i)]);
}

std::vector<std::string> PageConstructHero::voicesPlaying() const {
    return audioSource ? audioSource->playingOneShotNames() : std::vector<std::string>{};
}

void PageConstructHero::LoadSkisChoose() {
    // The character last shown carries the board.
    if (!heroChooseShow_ || heroChooseShow_->IsDestroyed())
        heroChooseShow_ = MakeHeroCopy(codeHeroChoose_, pointShowSkis, scaleShowSkis);
    turned_ = 0;
    if (heroChooseShow_) {
        Transform& t = heroChooseShow_->transform();
        t.SetPosition(pointShowSkis);
        t.SetLocalScale(Vec3(scaleShowSkis));
        t.SetLocalEulerAngles({20, 180, 0});
        Modules::RemoveModelUseItem(&t, "Skis");
        skisChooseShow_ = nullptr;
        const int board = IndexOf(Modules::listSkisUse, codeSkisChoose_);
        auto* hero = heroChooseShow_->GetComponent<HeroController>();
        if (board >= 0 && hero)
            skisChooseShow_ = Modules::SetModelUseItem(
                &t, hero->codeBody, Modules::listSkisUse[size_t(board)].get(), "Skis", true);
        Modules::SetLayer(heroChooseShow_, "MCG-Hero", true);
        if (hero)
            for (GameObject* go : hero->listObjectHide)
                if (go) go->SetActive(false);
    }
    const int i = IndexOf(Modules::listSkisUse, codeSkisChoose_);
    auto* skis =
        i >= 0 ? Modules::listSkisUse[size_t(i)].get()->GetComponent<SkisController>() : nullptr;
    if (skis)
        ShowChosen(SkisTab(), iconSkisSale, textNoteSkis, AllLanguages::heroInfoHoverboard,
                   skis->noteSkis, skis->costSkis);
}

void PageConstructHero::ShowChosen(const Tab& tab, Image* badge, Text* noteText,
                                   const TextFamily& notes, int note, float cost) {
    ShowBadge(badge, iconSale, tab.sale->count(*tab.choose) > 0);
    // A note number outside the list keeps the previous text.
    if (noteText && note >= 0 && size_t(note) < notes.size())
        LocalText::SetB(noteText, notes[size_t(note)]);
    ShowPrice(tab, cost);
}

void PageConstructHero::ShowPrice(const Tab& tab, float cost) {
    std::string label = UpgradesController::PriceText(cost);
    const std::string& inUse = tab.hero ? Modules::codeHeroUse : Modules::codeSkisUse;
    const StringList& unlocked = tab.hero ? Modules::listHeroUnlock : Modules::listSkisUnlock;
    // The order matters: the code in use shows as selected even if it is also in the unlocked
    // list, and the price remains only for a code that is neither.
    if (*tab.choose == inUse)
        label = LocalText::Of(AllLanguages::heroSelected);
    else if (Contains(unlocked, *tab.choose))
        label = LocalText::Of(AllLanguages::heroUnlocked);
    *tab.valueOrigin = label;
    // Choosing another entry during the error second stores its label in valueOrigin, and
    // ResetValueOrigin writes it when the second is over.
    if (*tab.showError) return;  // the error's second ends with this label
    LocalText::SetValueA(tab.textValue, label);
}

void PageConstructHero::Update() {
    // The showcase turns slowly on the spot.
    GameObject* shown = heroChooseShow_;
    if (!shown || shown->IsDestroyed()) return;
    // The remainder keeps the angle below a full turn: 355 plus a step of 10 becomes 5, so the
    // value does not grow while the page stays open.
    turned_ = std::fmod(turned_ + speedTurnShow * Time::deltaTime, 360.0f);
    const bool boards = panelBuySkis && panelBuySkis->activeSelf();
    shown->transform().SetLocalEulerAngles({boards ? 20.0f : 0.0f, 180 + turned_, 0});
}

void PageConstructHero::ButtonHeroClick(const std::string& codeHero) {
    Choose(HeroTab(), codeHero);
}

void PageConstructHero::ButtonSkisClick(const std::string& codeSkis) {
    Choose(SkisTab(), codeSkis);
}

// The code is stored before the showcase is rebuilt, because LoadHeroChoose and LoadSkisChoose
// read it from the page and take no argument.
void PageConstructHero::Choose(const Tab& tab, const std::string& code) {
    DeactiveMessageBox::PlayButtonSound();
    *tab.choose = code;
    if (tab.hero)
        LoadHeroChoose();
    else
        LoadSkisChoose();
    // Closes the other entries of the tab, so that one at most stays open. The chosen entry is not
    // opened here.
    if (tab.content)
        for (auto* click : tab.content->GetComponentsInChildren<ChangeImageClick>(true))
            if (click->codeObject != code) click->CloseImageFront();
}

void PageConstructHero::ButtonCoinHeroClick() {
    BuyOrSelect(HeroTab());
}

void PageConstructHero::ButtonCoinSkisClick() {
    BuyOrSelect(SkisTab());
}

void PageConstructHero::BuyOrSelect(const Tab& tab) {
    if (*tab.showError) return;
    DeactiveMessageBox::PlayButtonSound();
    const int price = ChosenPrice(tab.hero);
    const auto result = tab.hero ? ShopLedger::BuyHero(*tab.choose, price)
                                 : ShopLedger::BuySkis(*tab.choose, price);
    if (result != ShopLedger::Result::bought) {
        ShowMessageError(tab, result == ShopLedger::Result::notSaved ? AllLanguages::shopNotSaved
                                                                     : AllLanguages::heroNotEnough);
        return;
    }
    if (textCoin) textCoin->SetText(std::to_string(Modules::totalCoin));
    *tab.valueOrigin = LocalText::Of(AllLanguages::heroSelected);
    LocalText::SetValueA(tab.textValue, *tab.valueOrigin);
    // The main page builds the new runner when it shows again.
    Modules::statusGame = StatusGame::over;
}

int PageConstructHero::ChosenPrice(bool hero) {
    const Tab tab = hero ? HeroTab() : SkisTab();
    const StringList& unlocked = hero ? Modules::listHeroUnlock : Modules::listSkisUnlock;
    if (Contains(unlocked, *tab.choose)) return 0;
    const int i = IndexOf(*tab.templates, *tab.choose);
    if (i < 0) return 0;
    GameObject* t = (*tab.templates)[size_t(i)].get();
    float cost = 0;
    // A template gone with its scene is never sold (and never given away).
    if (!t) return std::numeric_limits<int>::max();
    if (auto* h = t->GetComponent<HeroController>())
        cost = h->costHero;
    else if (auto* s = t->GetComponent<SkisController>())
        cost = s->costSkis;
    return int(std::lround(std::clamp(cost, 0.0f, 2e9f)));
}

void PageConstructHero::ShowMessageError(const Tab& tab, const TextList& text) {
    if (tab.textValue) {
        LocalText::SetValueA(tab.textValue, LocalText::Of(text));
        tab.textValue->color = colorError;
        if (Transform* button = tab.textValue->transform().parent())
            if (auto* feedback = button->gameObject()->GetComponent<BuyFeedback>())
                feedback->Refuse();
    }
    *tab.showError = true;
    Invoke(tab.reset, 1.0);
}

// Restores text and colour before clearing the flag, which reopens the button and direct label
// updates. Each tab has its own flag, label and timer, so an error on one does not block the
// other.
void PageConstructHero::ResetValueOrigin(const Tab& tab) {
    if (tab.textValue) {
        LocalText::SetValueA(tab.textValue, *tab.valueOrigin);
        tab.textValue->color = *tab.colorOrigin;
    }
    *tab.showError = false;
}

void PageConstructHero::ResetValueOriginHero() {
    ResetValueOrigin(HeroTab());
}

void PageConstructHero::ResetValueOriginSkis() {
    ResetValueOrigin(SkisTab());
}

void PageConstructHero::ButtonPlayClick() {
    DeactiveMessageBox::PlayButtonSound();
    PageExit::Play(Modules::containHeroConstruct.get(), pageMainGame);
}

void PageConstructHero::ButtonGoHomeClick() {
    PageExit::GoHome(Modules::containHeroConstruct.get(), pageMainGame);
}

void PageConstructHero::ButtonRankClick() {
    DeactiveMessageBox::PlayButtonSound();
    PageBehaviour::SwitchPage(Modules::containHeroConstruct.get(),
                              Modules::containAchievement.get());
}

}  // namespace zarvel
