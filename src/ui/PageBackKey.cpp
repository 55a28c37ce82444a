#include "ui/PageBackKey.h"

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "progression/MessageConfirmBuy.h"
#include "state/PageBehaviour.h"
#include "ui/BackKey.h"

namespace zarvel {

using namespace platform;

namespace {

bool Answers(PageBack back) {
    return back == PageBack::goHome || back == PageBack::tapToContinue;
}

}  // namespace

void PageBackKey::Update() {
    const PageBack back = PageTable::Of(page).back;
    if (!Answers(back) || !BackKey::Pressed()) return;
    Transform* container = transform().parent();
    PageBehaviour* behaviour = container ? PageBehaviour::Of(container->gameObject()) : nullptr;
    if (!behaviour) return;
    BackKey::Take();
    if (back == PageBack::tapToContinue) {
        behaviour->TapToContinue();
        return;
    }
    // A purchase being asked for is cancelled first.
    if (auto* confirm = MessageConfirmBuy::Open()) {
        confirm->ButtonNoClick();
        return;
    }
    behaviour->ButtonGoHomeClick();
}

void PageBackKey::AddToPages() {
    // The pages are built hidden, so they are looked for among all the scene's roots.
    const std::vector<Transform*> roots = SceneManager::GetActiveScene().roots();
    for (Transform* root : roots) {
        PageId id;
        if (!PageTable::FindByName(root->gameObject()->name(), id) ||
            !Answers(PageTable::Of(id).back))
            continue;
        if (Transform* camera = root->Find("MainCamera"))
            camera->gameObject()->AddComponent<PageBackKey>()->page = id;
    }
}

}  // namespace zarvel
