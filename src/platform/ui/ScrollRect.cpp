#include "platform/ui/ScrollRect.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectMask.h"

namespace zarvel::platform {

RectTransform* ScrollRect::view() const {
    return viewport ? viewport : gameObject()->GetComponent<RectTransform>();
}

void ScrollRect::Awake() {
    if (RectTransform* v = view(); v && !v->gameObject()->GetComponent<RectMask>())
        v->gameObject()->AddComponent<RectMask>();
}

float ScrollRect::CanvasScale() const {
    RectTransform* v = view();
    if (!v) return 1;
    RectTransform::Frame f = v->ComputeFrame();
    // The length of the matrix's first column is the number of screen pixels per viewport unit,
    // even when the viewport is rotated. The fallback of 1 keeps OnDrag from dividing by zero.
    float s = glm::length(Vec2(f.toScreen[0]));
    return s > 0 ? s : 1;
}

UiRect ScrollRect::ContentBounds(Vec2 contentPos) const {
    RectTransform* v = view();
    if (!content || !v) return {};
    // The content is moved for the measurement and put back at once, so callers can test a
    // position without committing to it or raising onValueChanged.
    Vec2 saved = content->anchoredPosition;
    content->anchoredPosition = contentPos;
    RectTransform::Frame cf = content->ComputeFrame();
    content->anchoredPosition = saved;
    UiMatrix toView = glm::inverse(v->ComputeFrame().toScreen) * cf.toScreen;
    // Two opposite corners are enough only while the content isn't rotated relative to the
    // viewport.
    Vec2 a = Apply(toView, cf.rect.min), b = Apply(toView, cf.rect.max());
    return {glm::min(a, b), glm::abs(b - a)};
}

Vec2 ScrollRect::Overshoot(Vec2 contentPos) const {
    RectTransform* v = view();
    if (!content || !v) return Vec2(0);
    UiRect vr = v->rect();
    UiRect cr = ContentBounds(contentPos);
    Vec2 off(0);
    if (vertical) {
        float top = vr.max().y, bottom = vr.min.y;
        // For a viewport from -100 to 100 and content 500 tall, a content top at 80 leaves a gap
        // and gives 20; a top at 300 puts the bottom at -200 and gives 0.
        if (cr.size.y <= vr.size.y || cr.max().y < top)
            off.y = top - cr.max().y;  // short lists stay at the top
        else if (cr.min.y > bottom)
            off.y = bottom - cr.min.y;
    }
    if (horizontal) {
        float left = vr.min.x, right = vr.max().x;
        if (cr.size.x <= vr.size.x || cr.min.x > left)
            off.x = left - cr.min.x;
        else if (cr.max().x < right)
            off.x = right - cr.max().x;
    }
    return off;
}

void ScrollRect::SetContentPosition(Vec2 p) {
    if (!content) return;
    // A locked axis keeps its current value, whatever the drag or glide computed for it.
    if (!vertical) p.y = content->anchoredPosition.y;
    if (!horizontal) p.x = content->anchoredPosition.x;
    if (p != content->anchoredPosition) {
        content->anchoredPosition = p;
        onValueChanged.Invoke(Vec2(0, verticalNormalizedPosition()));
    }
}

void ScrollRect::OnBeginDrag(const PointerEventData& e) {
    if (!content) return;
    dragging_ = true;
    velocity_ = Vec2(0);
    dragStartPointer_ = e.pressPosition;  // the list follows the finger from where it landed
    dragStartContent_ = prevContent_ = content->anchoredPosition;
}

void ScrollRect::OnDrag(const PointerEventData& e) {
    if (!dragging_ || !content) return;
    // Working from the start of the drag rather than the last event keeps the rubber-band damping
    // from being applied to its own result.
    Vec2 p = dragStartContent_ + (e.position - dragStartPointer_) / CanvasScale();
    Vec2 over = Overshoot(p);
    if (movementType == Movement::Clamped) {
        p += over;
    } else if (over != Vec2(0)) {
        // Past the ends the list follows at a fraction of the pointer, like a rubber band.
        RectTransform* v = view();
        Vec2 size = v ? v->rect().size : Vec2(1);
        for (int i = 0; i < 2; ++i)
            if (over[i] != 0 && size[i] > 0) {
                // Adding over returns the content to its edge, then damped lets it out again by
                // less. In a viewport 200 tall, a pull of 100 past the end shows as about 43, and
                // no pull can reach 200.
                float o = -over[i];
                float damped =
                    (1 - 1 / (std::abs(o) * 0.55f / size[i] + 1)) * size[i] * (o < 0 ? -1.f : 1.f);
                p[i] = p[i] + over[i] + damped;
            }
    }
    SetContentPosition(p);
}

void ScrollRect::OnEndDrag(const PointerEventData&) {
    dragging_ = false;
}

void ScrollRect::ForgetRect(const RectTransform* gone) {
    if (content == gone) {
        content = nullptr;
        dragging_ = false;
        velocity_ = Vec2(0);
    }
    if (viewport == gone) viewport = nullptr;
}

void ScrollRect::LateUpdate() {
    if (!content) return;
    float dt = Time::unscaledDeltaTime;
    // The drag speed below is divided by dt, so a frame without elapsed time is skipped.
    if (dt <= 0) return;
    Vec2 pos = content->anchoredPosition;
    // The mouse wheel over the list moves it by whole steps, never past its ends.
    if (!dragging_ && vertical && Input::scrollDelta() != 0 && view() &&
        view()->ContainsScreenPoint(Input::mousePosition())) {
        pos.y -= Input::scrollDelta() * wheelStep;
        pos.y += Overshoot(pos).y;
        velocity_ = Vec2(0);
    }
    if (!dragging_) {
        Vec2 over = Overshoot(pos);
        for (int i = 0; i < 2; ++i) {
            if (over[i] != 0 && movementType == Movement::Elastic) {
                // Spring back; the remaining gap shrinks by e every elasticity seconds.
                float k = 1 - std::exp(-dt / std::max(elasticity, 1e-3f));
                pos[i] += over[i] * k;
                // An exponential approach never quite arrives, so the last half unit is closed in
                // one step.
                if (std::abs(over[i] * (1 - k)) < 0.5f) pos[i] += over[i] * (1 - k);
                velocity_[i] = 0;
            } else if (over[i] != 0) {
                pos[i] += over[i];
                velocity_[i] = 0;
            } else if (inertia) {
                // Raising the rate to dt makes the slowdown independent of frame rate: two frames
                // of half the length multiply to the same factor as one.
                velocity_[i] *= std::pow(decelerationRate, dt);
                if (std::abs(velocity_[i]) < 1) velocity_[i] = 0;
                pos[i] += velocity_[i] * dt;
            } else {
                velocity_[i] = 0;
            }
        }
        SetContentPosition(pos);
    } else if (inertia) {
        Vec2 v = (pos - prevContent_) / dt;
        // Speed is blended over several frames, about a sixth of the new value at 60 frames per
        // second, so one jerky frame doesn't set the glide and holding still before release lets
        // it fade.
        velocity_ = glm::mix(velocity_, v, std::min(1.f, dt * 10));
    }
    prevContent_ = content->anchoredPosition;
}

float ScrollRect::verticalNormalizedPosition() const {
    RectTransform* v = view();
    if (!content || !v) return 1;
    UiRect vr = v->rect();
    UiRect cr = ContentBounds(content->anchoredPosition);
    float range = cr.size.y - vr.size.y;
    if (range <= 0) return 1;
    return std::clamp((vr.min.y - cr.min.y) / range, 0.f, 1.f);
}

void ScrollRect::SetVerticalNormalizedPosition(float t) {
    RectTransform* v = view();
    if (!content || !v) return;
    UiRect vr = v->rect();
    UiRect cr = ContentBounds(content->anchoredPosition);
    float range = cr.size.y - vr.size.y;
    if (range <= 0) return;
    t = std::clamp(t, 0.f, 1.f);
    float wantMinY = vr.min.y - t * range;
    // Writes the position directly, so onValueChanged isn't raised. Clearing the velocity stops an
    // earlier glide from carrying the list away from the requested place.
    content->anchoredPosition.y += wantMinY - cr.min.y;
    velocity_ = Vec2(0);
}

}  // namespace zarvel::platform
