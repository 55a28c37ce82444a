#include "run/ShadowFixed.h"

#include "platform/core/GameObject.h"
#include "platform/core/Presentation.h"
#include "platform/physics/Physics.h"
#include "state/Modules.h"

namespace zarvel {

void ShadowFixed::Update() {
    // The shadow is an empty marker the renderer draws, and nothing reads where it lies:
    // a run that is not presented keeps none (and casts no ray for it).
    if (!platform::Presentation::on()) return;
    bool mainShown =
        Modules::containMainGame && Modules::containMainGame.get()->activeInHierarchy();
    bool highShown =
        Modules::containHighScore && Modules::containHighScore.get()->activeInHierarchy();
    if (!mainShown && !highShown) return;
    if (shadowShow && shadowShow->IsDestroyed()) shadowShow = nullptr;
    if (Modules::statusGame == StatusGame::bonusEffect) {
        SetActiveShadow(false);
        return;
    }
    platform::Vec3 o = (pointRaycast ? pointRaycast : gameObject())->transform().position();
    platform::RaycastHit hit;
    if (!platform::Physics::Raycast(o, {0, -1, 0}, hit, 50, colliderAllow,
                                    platform::QueryTriggers::Ignore)) {
        SetActiveShadow(false);
        return;
    }
    lastHit = hit.point;
    if (!shadowShow) {
        if (!fakeShadow) return;
        platform::GameObject* parent =
            highShown ? Modules::containHighScore.get() : Modules::containMainGame.get();
        shadowShow = platform::Instantiate(fakeShadow, &parent->transform(), hit.point);
    } else if (!shadowShow->activeSelf()) {
        shadowShow->SetActive(true);
    }
    shadowShow->transform().SetPosition(hit.point + platform::Vec3(0, 0.1f, 0));
}

void ShadowFixed::SetActiveShadow(bool value) {
    if (shadowShow && !shadowShow->IsDestroyed()) shadowShow->SetActive(value);
}

void ShadowFixed::RemoveShadow() {
    if (shadowShow && !shadowShow->IsDestroyed()) platform::GameObject::Destroy(shadowShow);
    shadowShow = nullptr;
}

void ShadowFixed::OnDestroy() {
    RemoveShadow();
}

}  // namespace zarvel
