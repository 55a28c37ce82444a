#include "scenes/LayoutCheck.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "state/DeactiveMessageBox.h"

namespace zarvel {

using namespace platform;

namespace {

// Overlaps thinner than this (screen pixels, either way) are anti-aliasing, not layout.
constexpr float kSlack = 3;

struct Box {
    Vec2 lo{0}, hi{0};
    bool Empty() const { return hi.x - lo.x <= 0 || hi.y - lo.y <= 0; }
    float Area() const { return Empty() ? 0 : (hi.x - lo.x) * (hi.y - lo.y); }
};

bool Overlap(const Box& a, const Box& b) {
    return std::min(a.hi.x, b.hi.x) - std::max(a.lo.x, b.lo.x) > kSlack &&
           std::min(a.hi.y, b.hi.y) - std::max(a.lo.y, b.lo.y) > kSlack;
}

bool Inside(const Box& inner, const Box& outer) {
    return inner.lo.x >= outer.lo.x - kSlack && inner.lo.y >= outer.lo.y - kSlack &&
           inner.hi.x <= outer.hi.x + kSlack && inner.hi.y <= outer.hi.y + kSlack;
}

Box ToScreen(const UiMatrix& m, Vec2 a, Vec2 b) {
    Vec2 p[4] = {Apply(m, a), Apply(m, b), Apply(m, {a.x, b.y}), Apply(m, {b.x, a.y})};
    Box box{p[0], p[0]};
    for (const Vec2& q : p) {
        box.lo = glm::min(box.lo, q);
        box.hi = glm::max(box.hi, q);
    }
    return box;
}

Box Clip(Box box, const Canvas::Node& node) {
    if (!node.clipped) return box;
    box.lo = glm::max(box.lo, node.clip.min);
    box.hi = glm::min(box.hi, node.clip.max());
    return box;
}

bool IsAncestor(const GameObject* up, const GameObject* down) {
    for (const Transform* t = &down->transform(); t; t = t->parent())
        if (t->gameObject() == up) return true;
    return false;
}

// The dialog an object belongs to (its nearest ancestor that opens and closes as one), or
// null for the page itself: a dialog lies over the page, so only things of one layer meet.
const GameObject* LayerOf(const GameObject* go) {
    for (const Transform* t = &go->transform(); t; t = t->parent())
        if (t->gameObject()->GetComponent<DeactiveMessageBox>()) return t->gameObject();
    return nullptr;
}

struct Item {
    GameObject* object;
    const GameObject* layer;
    const Canvas* canvas;
    Box box;       // the rectangle, or for a text the drawn letters
    Text* text;    // texts
    Image* image;  // images drawn with some opacity
    bool button;
};

float Luminance(const Color& c) {
    auto lin = [](float v) {
        return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}

// The colour an image's pixels show behind a text: its tint, or nothing to judge by where
// it is mostly transparent.
const Item* BackgroundOf(const std::vector<Item>& items, size_t textAt) {
    const GameObject* go = items[textAt].object;
    for (size_t i = textAt; i-- > 0;) {
        const Item& it = items[i];
        if (it.image && it.image->color.a >= 0.8f && it.object != go && IsAncestor(it.object, go))
            return &it;
    }
    return nullptr;
}

}  // namespace

float LayoutCheck::Contrast(float a, float b) {
    return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f);
}

std::vector<LayoutCheck::Problem> LayoutCheck::Find() {
    std::vector<Problem> out;
    std::vector<Item> items;
    const float screenArea = float(Screen::width) * float(Screen::height);
    for (Canvas* canvas : Canvas::Active())
        canvas->Walk([&](const Canvas::Node& node) {
            GameObject* go = node.object;
            if (!node.rect || node.alpha < 0.3f) return;
            const UiRect r = node.frame.rect;
            Item it{go,      LayerOf(go),
                    canvas,  Clip(ToScreen(node.frame.toScreen, r.min, r.max()), node),
                    nullptr, nullptr,
                    false};
            if (auto* text = go->GetComponent<Text>();
                text && text->enabled() && !text->text.empty() && text->color.a > 0.3f) {
                const TextLayoutResult& lay = text->layout();
                if (lay.quads.empty()) return;
                Vec2 lo = lay.quads[0].min, hi = lay.quads[0].max;
                for (const auto& q : lay.quads) {
                    lo = glm::min(lo, glm::min(q.min, q.max));
                    hi = glm::max(hi, glm::max(q.min, q.max));
                }
                const Vec2 origin(r.min.x, r.max().y);
                it.box = Clip(ToScreen(node.frame.toScreen, origin + lo, origin + hi), node);
                it.text = text;
            } else if (auto* image = go->GetComponent<Image>();
                       image && image->enabled() && image->color.a * node.alpha > 0.3f) {
                it.image = image;
                if (!image->sprite && image->color.r > 0.9f && image->color.g > 0.9f &&
                    image->color.b > 0.9f && image->color.a > 0.5f)
                    out.push_back({"blankPicture", go->Path(), ""});
            } else {
                return;
            }
            if (auto* b = go->GetComponent<Button>(); b && b->enabled()) it.button = true;
            if (!it.box.Empty()) items.push_back(it);
        });

    for (size_t i = 0; i < items.size(); ++i) {
        const Item& a = items[i];
        if (a.text) {
            // A coloured word on the panel it stands on.
            const TextLayoutResult& lay = a.text->layout();
            if (const Item* bg = lay.colors.empty() ? nullptr : BackgroundOf(items, i))
                for (const Color& c : lay.colors) {
                    const Color shown = Text::ReadableMarkup(c, a.text->color);
                    if (Contrast(Luminance(shown), Luminance(bg->image->color)) < 3.f) {
                        out.push_back({"lowContrast", a.object->Path(), bg->object->Path()});
                        break;
                    }
                }
        }
        for (size_t j = i + 1; j < items.size(); ++j) {
            const Item& b = items[j];
            if (a.canvas != b.canvas || a.layer != b.layer || !Overlap(a.box, b.box)) continue;
            if (IsAncestor(a.object, b.object) || IsAncestor(b.object, a.object)) continue;
            if (a.text && b.text) {
                out.push_back({"textOverText", a.object->Path(), b.object->Path()});
            } else if ((a.text && b.button) || (b.text && a.button)) {
                out.push_back({"textIntoButton", (a.text ? a : b).object->Path(),
                               (a.text ? b : a).object->Path()});
            } else if (a.image && b.image && a.box.Area() < 0.6f * screenArea &&
                       b.box.Area() < 0.6f * screenArea &&
                       a.object->transform().parent() == b.object->transform().parent() &&
                       (a.button || !a.object->transform().children().empty()) &&
                       (b.button || !b.object->transform().children().empty())) {
                // Side by side under one parent: panels, frames and buttons.
                out.push_back({"boxesOverlap", a.object->Path(), b.object->Path()});
            }
        }
        // A button of a dialog stays on the dialog's panel.
        if (a.button && a.layer)
            for (const Transform* t = a.object->transform().parent(); t; t = t->parent()) {
                if (t->gameObject()->name() != "Panel") continue;
                auto found = std::find_if(items.begin(), items.end(), [&](const Item& p) {
                    return p.object == t->gameObject();
                });
                if (found != items.end() && !Inside(a.box, found->box))
                    out.push_back({"outsidePanel", a.object->Path(), found->object->Path()});
                break;
            }
    }
    return out;
}

nlohmann::json LayoutCheck::ToJson() {
    nlohmann::json list = nlohmann::json::array();
    for (const Problem& p : Find()) list.push_back({{"kind", p.kind}, {"a", p.a}, {"b", p.b}});
    return list;
}

}  // namespace zarvel
