/*
 * Walks interface trees from the root down, handing the visitor each object's frame, clip, alpha
 * and input flags. A node starts as a copy of its parent's, so what a parent sets reaches its
 * subtree but not its siblings. Enabled canvases keep themselves in one shared registry, from
 * which Active builds the sorted list that EventSystem goes through.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/UiDrawSystem.h"

namespace zarvel::platform {

namespace {
std::vector<Canvas*>& Registry() {
    static std::vector<Canvas*> list;
    return list;
}

void WalkObject(GameObject* go, const Canvas::Node& parent,
                const std::function<void(const Canvas::Node&)>& visit) {
    if (!go->activeInHierarchy() || go->IsDestroyed()) return;
    Canvas::Node node = parent;
    node.object = go;
    if (auto* rt = go->GetComponent<RectTransform>()) {
        node.frame = rt->ChildFrame(parent.frame);
        node.rect = rt;
    } else {
        // The copied pointer belongs to the parent and must not pass for this object's; the
        // parent's frame stays.
        node.rect = nullptr;
    }
    if (auto* g = go->GetComponent<CanvasGroup>(); g && g->enabled()) {
        node.alpha *= g->alpha;
        node.interactable = node.interactable && g->interactable;
        // A group faded out completely (an idle transition panel) lets the pointer through.
        node.blocksRaycasts = node.blocksRaycasts && g->blocksRaycasts && g->alpha > 0;
    }
    // Visited before the object's own mask is applied, so a mask cuts its descendants and not
    // itself.
    visit(node);
    if (auto* m = go->GetComponent<RectMask>(); m && m->enabled() && node.rect) {
        Vec2 a = Apply(node.frame.toScreen, node.frame.rect.min);
        Vec2 b = Apply(node.frame.toScreen, node.frame.rect.max());
        // min and abs keep the size positive when the frame mirrors the corners.
        UiRect r{glm::min(a, b), glm::abs(b - a)};
        // Nested masks narrow: only the overlap stays visible.
        node.clip = node.clipped ? node.clip.Intersect(r) : r;
        node.clipped = true;
    }
    for (Transform* c : go->transform().children()) WalkObject(c->gameObject(), node, visit);
}
}  // namespace

float Canvas::scaleFactor() const {
    float sx = float(Screen::width) / referenceResolution.x;
    float sy = float(Screen::height) / referenceResolution.y;
    float s = std::min(sx, sy);
    // A window of zero size would give 0, and RootFrame divides by this.
    return s > 0 ? s : 1;
}

RectTransform::Frame Canvas::RootFrame() const {
    float s = scaleFactor();
    RectTransform::Frame f;
    f.toScreen = UiMatrix(Vec3(s, 0, 0), Vec3(0, s, 0), Vec3(0, 0, 1));
    // At 1080 by 1920 the ratios are 2.25 and 2.4; 2.25 wins, and the root is 480 by about 853
    // units.
    f.rect = {Vec2(0), Vec2(float(Screen::width), float(Screen::height)) / s};
    return f;
}

void Canvas::Walk(const std::function<void(const Node&)>& visit) const {
    GameObject* go = gameObject();
    if (!go->activeInHierarchy()) return;
    Node root{
        go,           go->GetComponent<RectTransform>(), RootFrame(), {}, false, 1, true, true,
        scaleFactor()};
    if (auto* g = go->GetComponent<CanvasGroup>(); g && g->enabled()) {
        root.alpha = g->alpha;
        root.interactable = g->interactable;
        root.blocksRaycasts = g->blocksRaycasts && g->alpha > 0;
    }
    visit(root);
    for (Transform* c : go->transform().children()) WalkObject(c->gameObject(), root, visit);
}

std::vector<Canvas*> Canvas::Active() {
    std::vector<Canvas*> list;
    for (Canvas* c : Registry())
        if (c->isActiveAndEnabled()) list.push_back(c);
    // Stable, so canvases with equal sortingOrder keep the order in which they were enabled.
    std::stable_sort(list.begin(), list.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return list;
}

void Canvas::Awake() {
    Engine& e = Engine::Get();
    // Added only when absent, so several canvases share one of each system.
    if (!e.GetSystem<EventSystem>()) e.AddSystem<EventSystem>();
    if (!e.GetSystem<UiDrawSystem>()) e.AddSystem<UiDrawSystem>();
    if (!gameObject()->GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
}

void Canvas::OnEnable() {
    auto& r = Registry();
    // A canvas listed twice would be walked twice.
    if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
}

void Canvas::OnDisable() {
    std::erase(Registry(), this);
}

// Repeats the removal for a canvas destroyed without OnDisable, which would leave a dangling
// pointer in the registry.
Canvas::~Canvas() {
    std::erase(Registry(), this);
}

}  // namespace zarvel::platform
