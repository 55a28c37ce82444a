#include "scenes/UiBuilder.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiShapes.h"

namespace zarvel {

using namespace platform;

GameObject* UiBuilder::Canvas(const std::string& name, int sortingOrder) {
    auto* go = GameObject::Create(name);
    go->SetLayer(5);  // "UI"
    go->AddComponent<platform::Canvas>()->sortingOrder = sortingOrder;
    go->AddComponent<RectTransform>();
    return go;
}

GameObject* UiBuilder::Full(const std::string& name, GameObject* parent) {
    auto* go = GameObject::Create(name, &parent->transform());
    go->AddComponent<RectTransform>()->Stretch();
    return go;
}

GameObject* UiBuilder::Rect(const std::string& name, GameObject* parent, Vec2 offset, Vec2 size) {
    auto* go = GameObject::Create(name, &parent->transform());
    go->AddComponent<RectTransform>()->Place(Vec2(0.5f), offset, size);
    return go;
}

Image* UiBuilder::RoundedImage(GameObject* go, int radius, Color color) {
    auto* img = go->AddComponent<Image>();
    img->sprite = UiShapes::RoundedRect(radius);
    // Sliced drawing keeps the corners at the given radius while the middle stretches to the
    // object's size.
    img->type = Image::Type::Sliced;
    img->color = color;
    return img;
}

Text* UiBuilder::Label(GameObject* go, const std::string& text, float size, Color color) {
    auto* t = go->AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->color = color;
    t->alignH = TextAlignH::Center;
    t->alignV = TextAlignV::Middle;
    return t;
}

Text* UiBuilder::FitLabel(GameObject* parent, const std::string& name, Vec2 offset, Vec2 size,
                          float fontSize, Color color, float minSize) {
    auto* t = Label(Rect(name, parent, offset, size), "", fontSize, color);
    t->bestFit = true;
    // Zero keeps the minimum size the text component starts with.
    if (minSize > 0) t->minSize = minSize;
    t->raycastTarget = false;
    return t;
}

GameObject* UiBuilder::Curtain(GameObject* canvas, Color color) {
    GameObject* panel = Full("EffectPanel", canvas);
    // Both shutters begin stretched over the whole panel and are then cut to one half by their
    // anchors: Top spans heights 0.5 to 1, Bottom 0 to 0.5.
    for (const char* name : {"Top", "Bottom"}) {
        GameObject* s = Full(name, panel);
        auto* rt = s->GetComponent<RectTransform>();
        // The first letter picks the half, so renaming a shutter can move it.
        bool top = name[0] == 'T';
        rt->anchorMin = Vec2(0, top ? 0.5f : 0);
        rt->anchorMax = Vec2(1, top ? 1 : 0.5f);
        // The pivot sits on the outer edge, so scaling a shutter's height to zero draws it back to
        // that edge and not to its own middle.
        rt->pivot = Vec2(0.5f, top ? 1 : 0);
        s->AddComponent<Image>()->color = color;
    }
    return panel;
}

namespace {

// A child's rectangle in its parent's frame, centred on the parent's centre (children
// anchored to one point of a parent of fixed size).
struct LocalBox {
    platform::Vec2 lo, hi;
};

LocalBox BoxIn(const platform::RectTransform& child, platform::Vec2 parentSize) {
    const platform::Vec2 anchor = (child.anchorMin - platform::Vec2(0.5f)) * parentSize;
    const platform::Vec2 lo = anchor + child.anchoredPosition - child.pivot * child.sizeDelta;
    return {lo, lo + child.sizeDelta};
}

}  // namespace

void UiBuilder::ClearTitlesOfCloseButtons(platform::GameObject* root) {
    using namespace platform;
    constexpr float kGap = 8;
    for (auto* panelRect : root->GetComponentsInChildren<RectTransform>(true)) {
        GameObject* panel = panelRect->gameObject();
        if (panel->name() != "Panel") continue;
        Transform* close = panel->transform().Find("ButtonClose");
        auto* closeRect = close ? close->gameObject()->GetComponent<RectTransform>() : nullptr;
        if (!closeRect || closeRect->anchorMin != closeRect->anchorMax) continue;
        const LocalBox x = BoxIn(*closeRect, panelRect->sizeDelta);
        for (Transform* child : panel->transform().children()) {
            if (child->gameObject()->name() != "TextTitle") continue;
            auto* title = child->gameObject()->GetComponent<RectTransform>();
            if (!title || title->anchorMin != title->anchorMax) continue;
            const LocalBox t = BoxIn(*title, panelRect->sizeDelta);
            if (t.hi.y <= x.lo.y || t.lo.y >= x.hi.y) continue;  // above or below it
            const float centre = (t.lo.x + t.hi.x) * 0.5f;
            // Clear of the button on its side, the same distance from the centre on the other.
            const float half = x.lo.x > centre ? x.lo.x - kGap - centre : centre - x.hi.x - kGap;
            if (half > 0 && 2 * half < title->sizeDelta.x) title->sizeDelta.x = 2 * half;
        }
    }
}

}  // namespace zarvel
