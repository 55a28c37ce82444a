#include "run/PanelShowUseItem.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "run/HeroController.h"
#include "run/PowerUp.h"
#include "state/Modules.h"

namespace zarvel {

using namespace platform;

namespace {

// Column x and row height of the timers, in reference units of the run display.
constexpr float kColumnX = 170, kRowHeight = 60, kFirstRowY = -230;

// The slot's parity picks the column and half the slot, rounded down, picks the row. Slot 3 lands
// at x 170 and y -230 + 60 * 1 = -170, one row above slot 1.
void PlaceSlot(GameObject* go, int slot) {
    if (auto* rt = go->GetComponent<RectTransform>())
        rt->Place({0.5f, 0.5f},
                  {slot % 2 ? kColumnX : -kColumnX, kFirstRowY + kRowHeight * float(slot / 2)},
                  {130, 48});
}

GameObject* Child(GameObject* parent, const char* name, Vec2 pos, Vec2 size) {
    auto* go = GameObject::Create(name, &parent->transform());
    go->AddComponent<RectTransform>()->Place({0.5f, 0.5f}, pos, size);
    return go;
}

// The timer's widgets: a dark plate with the power-up's icon, a fill bar and a count.
GameObject* BuildPanel(GameObject* parent, int slot) {
    auto* go = GameObject::Create(slot % 2 ? "PanelShowEatItemsRight" : "PanelShowEatItemsLeft",
                                  &parent->transform());
    go->AddComponent<RectTransform>();
    PlaceSlot(go, slot);
    go->AddComponent<Image>()->color = Color{0, 0, 0, 0.45f};
    // The child names Icon, RunTime and Number are looked up again by SetPanelShowItem and Start,
    // so a rename has to be made in both places.
    Child(go, "Icon", {-44, 0}, {40, 40})->AddComponent<Image>();
    auto* bar = Child(go, "RunTime", {20, -10}, {80, 10})->AddComponent<Image>();
    bar->color = Color::FromHex(0x80ed99);
    bar->type = Image::Type::Filled;
    bar->fillMethod = Image::FillMethod::Horizontal;
    auto* number = Child(go, "Number", {20, 10}, {80, 24})->AddComponent<Text>();
    number->fontSize = 20;
    number->bestFit = true;  // taller scripts shrink to the box
    number->minSize = 12;
    Animator::AddDialogAnimator(go)->controller = AnimatorController::Panel();
    return go;
}

void Trigger(GameObject* go, const char* name) {
    if (auto* a = go->GetComponent<Animator>()) a->SetTrigger(name);
}

}  // namespace

std::vector<PanelShowUseItem*> PanelShowUseItem::All() {
    std::vector<PanelShowUseItem*> out;
    if (!Modules::containMesItems) return out;
    for (auto* child : Modules::containMesItems.get()->transform().children())
        if (auto* p = child->gameObject()->GetComponent<PanelShowUseItem>()) out.push_back(p);
    return out;
}

// A timer that is playing its closing animation no longer counts as shown.
bool PanelShowUseItem::Shown(TypeItems codeItem) {
    for (auto* p : All())
        if (p->codeItemNow == codeItem && !p->closing_) return true;
    return false;
}

Vec2 PanelShowUseItem::GetTimeItemUse(TypeItems codeItem) {
    return PowerUp::Of(codeItem).TimeItemUse();
}

PanelShowUseItem* PanelShowUseItem::SetPanelShowItem(TypeItems codeItem,
                                                     const std::shared_ptr<Sprite>& icon) {
    GameObject* contain = Modules::containMesItems.get();
    if (!contain) return nullptr;
    std::vector<int> used;
    for (auto* p : All()) {
        if (p->codeItemNow == codeItem && !p->closing_) {
            // The same power-up again: its timer restarts with a new draw.
            if (auto* a = p->gameObject()->GetComponent<Animator>()) {
                a->ResetTrigger("TriOpen");
                a->ResetTrigger("TriClose");
                a->SetTrigger("TriOpen");
            }
            p->ResetTime(GetTimeItemUse(codeItem));
            return p;
        }
        used.push_back(p->numberSlot);
    }
    std::sort(used.begin(), used.end());
    // The booster buttons take the left column while the player has boosters.
    const bool boosters = Modules::totalHeadStart != 0 || Modules::totalScoreBooster != 0;
    const int last = used.empty() ? 0 : used.back() + 2;
    int slot = boosters ? 1 : 0;
    for (int s = 0; s <= last; ++s) {
        if (boosters && s % 2 == 0) continue;
        if (std::find(used.begin(), used.end(), s) == used.end()) {
            slot = s;
            break;
        }
    }
    GameObject* go = BuildPanel(contain, slot);
    auto* panel = go->AddComponent<PanelShowUseItem>();
    panel->numberSlot = slot;
    panel->codeItemNow = codeItem;
    panel->timeUseItem = GetTimeItemUse(codeItem);
    if (auto* t = go->transform().Find("Icon"))
        if (auto* img = t->gameObject()->GetComponent<Image>()) {
            if (icon)
                img->sprite = *icon;
            else
                img->color = Color::FromHex(
                    PowerUp::Of(codeItem).iconColor);  // no picture: the power-up's colour
        }
    if (auto* t = go->transform().Find("Number"))
        if (auto* text = t->gameObject()->GetComponent<Text>())
            text->SetText(codeItem == TypeItems::hoverboard ? std::to_string(Modules::totalSkis - 1)
                                                            : std::string());
    panel->Start();  // counts from the first physics step, like a woken timer
    Trigger(go, "TriOpen");
    return panel;
}

void PanelShowUseItem::Start() {
    // SetPanelShowItem calls Start by hand, so a set bar means the timer is already running; going
    // on would draw a new duration and restart the count.
    if (imgProgressBar) return;
    ResetTime(timeUseItem);
    if (auto* t = transform().Find("RunTime")) {
        imgProgressBar = t->gameObject()->GetComponent<Image>();
        if (imgProgressBar) imgProgressBar->SetFillAmount(1);
    }
}

void PanelShowUseItem::ResetTime(Vec2 newTime) {
    timeUseItem = newTime;
    const float seconds = Random::Range(newTime.x, newTime.y);
    // The draw is rounded to whole seconds before it becomes steps, so 7.6 counts as 8 seconds.
    totalTime = Modules::SecondsToTimePerFrame(int(std::lround(seconds)));
    runTimeCool = 0;
    closing_ = false;
}

// Only moves the count to its end; FixedUpdate does the closing. With false, DestroyPanel leaves
// the runner's power-up alone and just removes the panel.
void PanelShowUseItem::RemovePanel(bool handleContentInput) {
    handleContent = handleContentInput;
    runTimeCool = totalTime;
}

void PanelShowUseItem::RemoveProgress(TypeItems codeItem) {
    for (auto* p : All())
        if (p->codeItemNow == codeItem) p->RemovePanel(true);
}

void PanelShowUseItem::FixedUpdate() {
    if (Modules::statusGame == StatusGame::over) {
        // The run's end clears the power-ups itself.
        GameObject::Destroy(gameObject());
        return;
    }
    if (closing_) return;
    if (runTimeCool >= totalTime) {
        if (imgProgressBar) imgProgressBar->SetFillAmount(0);
        SetClosePanel();
        return;
    }
    const bool flightTimer = PowerUp::Of(codeItemNow).timerInFlight;
    if (flightTimer || (Modules::statusGame == StatusGame::play && !PowerUp::AnyFlight()))
        ++runTimeCool;
    if (imgProgressBar && totalTime > 0)
        imgProgressBar->SetFillAmount(float(totalTime - runTimeCool) / float(totalTime));
}

void PanelShowUseItem::SetClosePanel() {
    closing_ = true;
    Trigger(gameObject(), "TriClose");
    Invoke(&PanelShowUseItem::DestroyPanel, 0.3);
}

void PanelShowUseItem::DestroyPanel() {
    // The flights end with their fall, not here.
    const PowerUp& powerUp = PowerUp::Of(codeItemNow);
    if (handleContent && powerUp.timerEnds)
        if (auto* hero = HeroController::Main()) hero->EndPowerUp(powerUp, true);
    // The timers above in the same column move down a row.
    for (auto* p : All())
        if (p != this && p->numberSlot % 2 == numberSlot % 2 && p->numberSlot > numberSlot) {
            p->numberSlot -= 2;
            PlaceSlot(p->gameObject(), p->numberSlot);
        }
    // Out of the list at once; the object itself goes at the end of the frame.
    gameObject()->transform().SetParent(nullptr, false);
    GameObject::Destroy(gameObject());
}

}  // namespace zarvel
