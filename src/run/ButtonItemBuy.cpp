#include "run/ButtonItemBuy.h"

#include "lang/AllLanguages.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "run/HeroController.h"
#include "run/PageMainGame.h"
#include "state/Modules.h"

namespace zarvel {

using namespace platform;

namespace {

GameObject* Child(GameObject* parent, const char* name, Vec2 pos, Vec2 size) {
    auto* go = GameObject::Create(name, &parent->transform());
    go->AddComponent<RectTransform>()->Place({0.5f, 0.5f}, pos, size);
    return go;
}

// One booster button: a round plate with the booster's icon, the count, and the lock shown
// while the head start may not be used.
void CreateButton(const char* code, const SpriteRef& icon, int count, int index) {
    GameObject* parent = Modules::containButtonBuy.get();
    auto* go = GameObject::Create(code, &parent->transform());
    go->AddComponent<RectTransform>()->Place({0.5f, 0.5f}, {-170, -230 + 120.0f * float(index)},
                                             {96, 96});
    auto* plate = go->AddComponent<Image>();
    plate->color = Color::FromHex(0x1d3557);
    auto* iconImage = Child(go, "Icon", {0, 6}, {64, 64})->AddComponent<Image>();
    if (icon)
        iconImage->sprite = *icon;
    else
        iconImage->color = Color::FromHex(std::string(code) == "headStart" ? 0xff9f1c : 0xffd60a);
    auto* number = Child(go, "Number", {28, -34}, {48, 30})->AddComponent<Text>();
    number->fontSize = 22;
    number->bestFit = true;  // taller scripts shrink to the box
    number->minSize = 12;
    auto* lock = Child(go, "IconLock", {0, 0}, {96, 96});
    auto* lockImage = lock->AddComponent<Image>();
    lockImage->color = Color{0, 0, 0, 0.55f};
    lockImage->SetEnabled(!Modules::allowUseHoverbike && std::string(code) == "headStart");
    auto* button = go->AddComponent<ButtonItemBuy>();
    button->codeItem = code;
    number->SetText(std::to_string(count));
    go->AddComponent<Button>()->onClick.AddListener([button] { button->ClickButton(); });
    Animator::AddDialogAnimator(go);
    if (auto* a = go->GetComponent<Animator>()) a->SetTrigger("TriOpen");
}

}  // namespace

void ButtonItemBuy::CreateButtonItemBuys() {
    if (!Modules::containButtonBuy) return;
    int index = 0;
    if (Modules::totalHeadStart >= 1)
        CreateButton("headStart", Modules::iconHeadStart, Modules::totalHeadStart, index++);
    // Without a head start index is still 0 here, so this button takes the lower place instead of
    // leaving a gap.
    if (Modules::totalScoreBooster >= 1)
        CreateButton("scoreBooster", Modules::iconScoreBooster, Modules::totalScoreBooster, index);
    Modules::SetAllowHoverbike(false);
}

void ButtonItemBuy::ReCreateButtonItemBuys() {
    if (!Modules::containButtonBuy) return;
    for (auto* child : Modules::containButtonBuy.get()->transform().children()) {
        child->gameObject()->SetActive(false);
        GameObject::Destroy(child->gameObject());
    }
    CreateButtonItemBuys();
}

void ButtonItemBuy::ShowCount(int count) {
    if (auto* t = transform().Find("Number"))
        if (auto* text = t->gameObject()->GetComponent<Text>())
            text->SetText(std::to_string(count));
    // Using up the last one closes the button through its animator; the object itself is not
    // destroyed here.
    if (count <= 0)
        if (auto* a = gameObject()->GetComponent<Animator>()) a->SetTrigger("TriClose");
}

void ButtonItemBuy::ClickButton() {
    if (Modules::statusGame != StatusGame::play) return;
    HeroController* hero = HeroController::Main();
    if (codeItem == "headStart") {
        if (!Modules::allowUseHoverbike) return;
        if (Modules::gameGuide == GameGuide::YES) {
            if (Modules::stepGuide != 5) return;
            // The tutorial's last step: the head start.
            Modules::stepGuide = 6;
            if (GameObject* panel = Modules::panelGameGuide.get()) {
                if (auto* t = panel->transform().Find("TextGuide"))
                    if (auto* text = t->gameObject()->GetComponent<Text>())
                        text->SetText(AllLanguages::playBeginMove[std::min(
                            size_t(Modules::indexLanguage),
                            AllLanguages::playBeginMove.size() - 1)]);
                if (auto* icon = panel->transform().Find("IconItemBuy"))
                    if (auto* g = icon->gameObject()->GetComponent<Graphic>()) g->SetEnabled(false);
            }
            Modules::gameGuide = GameGuide::NO;
            Modules::SaveGameGuide();
            Invoke(&ButtonItemBuy::RemoveGuide, 1.0);
        }
        if (Modules::totalHeadStart < 1) return;
        Modules::totalHeadStart -= 1;
        Modules::SaveHeadStart();
        ShowCount(Modules::totalHeadStart);
        if (hero) hero->RunFunctionItem(TypeItems::hoverbike, hero->transform().position().x, true);
        return;
    }
    if (Modules::gameGuide == GameGuide::YES || Modules::totalScoreBooster < 1) return;
    Modules::totalScoreBooster -= 1;
    Modules::SaveScoreBooster();
    ShowCount(Modules::totalScoreBooster);
    if (hero) hero->RunFunctionItem(TypeItems::scoreBooster, hero->transform().position().x, true);
}

void ButtonItemBuy::RemoveGuide() {
    if (auto* panelGameGuide = Modules::panelGameGuide.get()) panelGameGuide->SetActive(false);
    if (auto* page = PageMainGame::Current()) page->ShowMissionsChallenge();
}

}  // namespace zarvel
