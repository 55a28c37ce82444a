#include "ui/KeyboardFocus.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/input/GestureSynth.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiShapes.h"
#include "state/DeactiveMessageBox.h"
#include "state/Modules.h"

namespace zarvel {

using namespace platform;

namespace {

constexpr float kMargin = 5;
constexpr const char* kRing = "FocusRing";

// Buttons and sliders can take the focus; other pointer targets are passed over even when active.
bool Pressable(PointerTarget* t) {
    if (!t->isActiveAndEnabled()) return false;
    if (auto* b = dynamic_cast<Button*>(t)) return b->IsInteractable();
    if (auto* s = dynamic_cast<Slider*>(t)) return s->interactable;
    return false;
}

UiRect RectOf(PointerTarget* t) {
    auto* rt = t->gameObject()->GetComponent<RectTransform>();
    return rt ? rt->CanvasRect() : UiRect{};
}

// A focused row of a scroll list is brought inside the list's view.
void ScrollIntoView(PointerTarget* t) {
    auto* list = t->gameObject()->GetComponentInParent<ScrollRect>();
    if (!list || !list->content) return;
    auto* view =
        list->viewport ? list->viewport : list->gameObject()->GetComponent<RectTransform>();
    if (!view) return;
    const UiRect r = RectOf(t), v = view->CanvasRect();
    // With a view from 0 to 100, a row whose top is at 130 gives a shift of 30 and the content
    // moves down by 30; a row whose bottom is at -20 moves it up by 20. A row sticking out at both
    // ends is aligned by its bottom, as the second test wins.
    float shift = 0;
    if (r.max().y > v.max().y) shift = r.max().y - v.max().y;
    if (r.min.y < v.min.y) shift = r.min.y - v.min.y;
    list->content->anchoredPosition.y -= shift;
    // Leftover scrolling speed would carry the row away again.
    list->StopMovement();
}

}  // namespace

GameObject* KeyboardFocus::Scope() const {
    // The top-most open dialog of the main page.
    if (mainCanvas && mainCanvas->activeInHierarchy()) {
        const auto& children = mainCanvas->transform().children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            GameObject* go = (*it)->gameObject();
            // The cheap test first: most of the canvas's children are closed.
            if (DeactiveMessageBox::IsOpen(go) && go->GetComponent<DeactiveMessageBox>()) return go;
        }
        if (Modules::statusGame != StatusGame::menu) return nullptr;
        return containUIMenu && containUIMenu->activeInHierarchy() ? containUIMenu : nullptr;
    }
    for (GameObject* page : pageCanvases)
        if (page && page->activeInHierarchy()) return page;
    return nullptr;
}

std::vector<PointerTarget*> KeyboardFocus::Candidates(GameObject* scope) const {
    std::vector<PointerTarget*> out;
    for (PointerTarget* t : scope->GetComponentsInChildren<PointerTarget>(false))
        if (Pressable(t)) out.push_back(t);
    // Reading order: rows from the top, then left to right.
    std::stable_sort(out.begin(), out.end(), [](PointerTarget* a, PointerTarget* b) {
        const Vec2 ca = RectOf(a).center(), cb = RectOf(b).center();
        // Centres no more than 8 units apart in height count as one row: 100 and 95 are ordered by
        // x, 100 and 80 by height.
        if (std::abs(ca.y - cb.y) > 8) return ca.y > cb.y;
        return ca.x < cb.x;
    });
    return out;
}

// Rings are deactivated, not destroyed, so ShowRing can find and reuse them.
void KeyboardFocus::HideRings() {
    for (GameObject* canvas : pageCanvases)
        if (canvas)
            if (auto* ring = canvas->transform().Find(kRing)) ring->gameObject()->SetActive(false);
    if (mainCanvas)
        if (auto* ring = mainCanvas->transform().Find(kRing)) ring->gameObject()->SetActive(false);
}

void KeyboardFocus::ShowRing(PointerTarget* target) {
    Canvas* canvas = target->gameObject()->GetComponentInParent<Canvas>();
    if (!canvas) return;
    GameObject* root = canvas->gameObject();
    Transform* found = root->transform().Find(kRing);
    GameObject* ring = found ? found->gameObject() : nullptr;
    if (!ring) {
        ring = GameObject::Create(kRing, &root->transform());
        ring->AddComponent<RectTransform>();
        auto* image = ring->AddComponent<Image>();
        image->sprite = UiShapes::RoundedRect(20);
        image->type = Image::Type::Sliced;
        image->color = Color{1.0f, 0.84f, 0.2f, 0.45f};
        // The ring lies over the button, so it must let pointer presses through.
        image->raycastTarget = false;
    }
    ring->SetActive(true);
    // Over everything of its canvas but the scene curtain.
    auto* curtain = root->transform().Find("EffectPanel");
    ring->transform().SetAsLastSibling();
    if (curtain) curtain->SetAsLastSibling();
    const UiRect r = RectOf(target);
    // The margin goes on each side: a 100 by 40 button at (10, 10) gets a 110 by 50 ring at (5,
    // 5).
    ring->GetComponent<RectTransform>()->Place(Vec2(0), r.min - Vec2(kMargin),
                                               r.size + Vec2(2 * kMargin), Vec2(0));
}

void KeyboardFocus::Update() {
    GameObject* scope = Scope();
    // In a run with no dialog open the arrows steer the runner.
    KeyboardGestures::enabled = scope == nullptr;
    if (Input::GetMouseButtonDown()) shown_ = false;
    if (!scope) {
        shown_ = false;
        HideRings();
        return;
    }
    std::vector<PointerTarget*> targets = Candidates(scope);
    if (targets.empty()) {
        HideRings();
        return;
    }
    auto it = std::find_if(targets.begin(), targets.end(),
                           [&](PointerTarget* t) { return t->gameObject()->Path() == focus_; });
    int index = it == targets.end() ? -1 : int(it - targets.begin());
    auto* slider = index >= 0 ? dynamic_cast<Slider*>(targets[size_t(index)]) : nullptr;

    int move = 0;
    if (Input::GetKeyDown(Key::Tab) || Input::GetKeyDown(Key::Down)) move = 1;
    if (Input::GetKeyDown(Key::Up)) move = -1;
    // On a slider, left and right are kept for its value, so they don't become moves.
    if (!slider && Input::GetKeyDown(Key::Right)) move = 1;
    if (!slider && Input::GetKeyDown(Key::Left)) move = -1;
    const bool key = move != 0 || Input::GetKeyDown(Key::Enter) ||
                     (slider && (Input::GetKeyDown(Key::Left) || Input::GetKeyDown(Key::Right)));
    bool justShown = false;
    if (key && (!shown_ || index < 0)) {
        // The first key only shows where the focus is.
        shown_ = justShown = true;
        // With no remembered target, Up starts from the last one and other keys from the first.
        if (index < 0) index = move < 0 ? int(targets.size()) - 1 : 0;
        move = 0;
    } else if (key && move != 0) {
        const int n = int(targets.size());
        // Adding n before the second remainder keeps the index positive: from 0 of 4, Up gives (-1
        // + 4) % 4 = 3.
        index = ((index + move) % n + n) % n;
    } else if (key && shown_ && slider) {
        // A step is a twentieth of the slider's range; both keys pressed in the same frame cancel
        // out.
        const float step = (Input::GetKeyDown(Key::Right) ? 0.05f : 0.0f) -
                           (Input::GetKeyDown(Key::Left) ? 0.05f : 0.0f);
        if (step != 0) slider->SetNormalizedValue(slider->normalizedValue() + step);
    }
    if (!shown_ || index < 0) {
        HideRings();
        return;
    }
    PointerTarget* target = targets[size_t(index)];
    focus_ = target->gameObject()->Path();
    // Done on a move alone, so a list scrolled by hand isn't pulled back on each frame.
    if (move != 0) ScrollIntoView(target);
    ShowRing(target);
    // The Enter that reveals the focus doesn't also press the button.
    if (Input::GetKeyDown(Key::Enter) && !justShown)
        if (auto* button = dynamic_cast<Button*>(target)) button->onClick.Invoke();
}

}  // namespace zarvel
