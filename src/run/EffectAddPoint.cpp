#include "run/EffectAddPoint.h"

#include <string>

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/Text.h"

namespace zarvel {

using namespace platform;

void EffectAddPoint::DestroySelf() {
    GameObject::Destroy(gameObject());
}

GameObject* EffectAddPoint::Show(int pointAdd, Vec3 location, GameObject* parent,
                                 float timeDestroy) {
    if (!parent) return nullptr;
    auto* go = GameObject::Create("PanelEffectAddPoint", &parent->transform());
    go->AddComponent<RectTransform>()->Place({0, 1}, {location.x, location.y}, {120, 48}, {0, 1});
    auto* text = GameObject::Create("TextXPoint", &go->transform());
    text->AddComponent<RectTransform>()->Stretch();
    auto* label = text->AddComponent<Text>();
    label->fontSize = 30;
    label->color = Color::FromHex(0xffd60a);
    std::string shown = "+";
    shown += std::to_string(pointAdd);
    label->SetText(shown);
    text->AddComponent<Shadow>()->effectDistance = Vec2(2, -2);
    go->AddComponent<EffectAddPoint>()->Invoke(&EffectAddPoint::DestroySelf, double(timeDestroy));
    return go;
}

}  // namespace zarvel
