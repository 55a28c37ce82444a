#include "platform/ui/RectTransform.h"

#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectReferrer.h"

namespace zarvel::platform {

RectTransform::~RectTransform() {
    RectReferrer::RectDeleted(this);
}

void RectTransform::Stretch(float left, float bottom, float right, float top) {
    anchorMin = Vec2(0);
    anchorMax = Vec2(1);
    pivot = Vec2(0.5f);
    // With left 10 and right 30 in a parent 200 wide, the width is 200 - 40 = 160 and the centre
    // moves by -10 to 90, so the rectangle spans 10 to 170.
    sizeDelta = Vec2(-(left + right), -(bottom + top));
    anchoredPosition = Vec2((left - right) * 0.5f, (bottom - top) * 0.5f);
}

void RectTransform::Place(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivotPoint) {
    anchorMin = anchorMax = anchor;
    anchoredPosition = position;
    sizeDelta = size;
    pivot = pivotPoint;
}

RectTransform* RectTransform::parentRect() const {
    Transform* p = gameObject()->transform().parent();
    for (; p; p = p->parent())
        if (auto* r = p->gameObject()->GetComponent<RectTransform>()) return r;
    return nullptr;
}

Canvas* RectTransform::canvas() const {
    return gameObject()->GetComponentInParent<Canvas>();
}

// An object with a Canvas takes the root frame and ignores its own anchors. Ancestors with neither
// a Canvas nor a RectTransform are skipped, so their position, scale and rotation have no effect.
RectTransform::Frame RectTransform::ComputeFrame() const {
    if (auto* c = gameObject()->GetComponent<Canvas>()) return c->RootFrame();
    for (Transform* p = gameObject()->transform().parent(); p; p = p->parent()) {
        GameObject* pg = p->gameObject();
        if (auto* c = pg->GetComponent<Canvas>()) return ChildFrame(c->RootFrame());
        if (auto* r = pg->GetComponent<RectTransform>()) return ChildFrame(r->ComputeFrame());
    }
    Frame screen;
    screen.rect = {Vec2(0), Vec2(float(Screen::width), float(Screen::height))};
    return ChildFrame(screen);
}

RectTransform::Frame RectTransform::ChildFrame(const Frame& parent) const {
    const UiRect& pr = parent.rect;
    Vec2 amin = pr.min + anchorMin * pr.size;
    Vec2 amax = pr.min + anchorMax * pr.size;
    Vec2 size = amax - amin + sizeDelta;
    const Transform& t = gameObject()->transform();
    // The pivot is placed within the span between the anchors, not within the final size; with
    // equal anchors that span is zero and the pivot starts at the anchor point.
    Vec2 pivotPos = amin + (amax - amin) * pivot + anchoredPosition +
                    Vec2(t.localPosition().x, t.localPosition().y);
    Vec3 scale = t.localScale();
    float angle = glm::eulerAngles(t.localRotation()).z;
    float c = std::cos(angle), s = std::sin(angle);
    // Columns of translate * rotate * scale.
    UiMatrix local(Vec3(c * scale.x, s * scale.x, 0), Vec3(-s * scale.y, c * scale.y, 0),
                   Vec3(pivotPos, 1));
    Frame f;
    f.toScreen = parent.toScreen * local;
    // The pivot is the local origin, so scale and rotation act around it. A centred pivot and a
    // size of 100 by 40 give a minimum of (-50, -20).
    f.rect = {-pivot * size, size};
    return f;
}

UiRect RectTransform::ScreenRect() const {
    // Rotation can make any corner the outermost one, so all four are mapped.
    Frame f = ComputeFrame();
    Vec2 a = Apply(f.toScreen, f.rect.min), b = Apply(f.toScreen, f.rect.max());
    Vec2 c = Apply(f.toScreen, Vec2(f.rect.min.x, f.rect.max().y));
    Vec2 d = Apply(f.toScreen, Vec2(f.rect.max().x, f.rect.min.y));
    Vec2 lo = glm::min(glm::min(a, b), glm::min(c, d)),
         hi = glm::max(glm::max(a, b), glm::max(c, d));
    return {lo, hi - lo};
}

UiRect RectTransform::CanvasRect() const {
    UiRect r = ScreenRect();
    float s = 1;
    if (Canvas* c = canvas()) s = c->scaleFactor();
    return {r.min / s, r.size / s};
}

Vec2 RectTransform::ScreenToLocal(Vec2 screen) const {
    Frame f = ComputeFrame();
    return Apply(glm::inverse(f.toScreen), screen);
}

bool RectTransform::ContainsScreenPoint(Vec2 screen) const {
    Frame f = ComputeFrame();
    return f.rect.Contains(Apply(glm::inverse(f.toScreen), screen));
}

std::optional<Vec2> ScreenCentreOf(GameObject* go) {
    if (!go || go->IsDestroyed()) return std::nullopt;
    auto* rt = go->GetComponent<RectTransform>();
    if (!rt) return std::nullopt;
    RectTransform::Frame f = rt->ComputeFrame();
    return Apply(f.toScreen, f.rect.center());
}

}  // namespace zarvel::platform
