#include "startup/LoadController.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/ui/Image.h"
#include "run/CreatePoolTerrains.h"
#include "startup/RunEffectPanel.h"
#include "startup/StartupTiming.h"
#include "state/Modules.h"

namespace zarvel {

using namespace platform;

void LoadController::CallStart() {
    Modules::poolTerrains = poolTerrains;
    Modules::poolOthers = poolOthers;
    StartupTiming::Mark("pause");
    Invoke(&LoadController::CallRun, kPauseBeforeBuild);
}

void LoadController::CallRun() {
    StartupTiming::Mark("build");
    if (auto* pool = Modules::poolTerrains
                         ? Modules::poolTerrains.get()->GetComponent<CreatePoolTerrains>()
                         : nullptr)
        pool->CallStart();
    Invoke(&LoadController::CheckProgress, 0.02);
}

void LoadController::CheckProgress() {
    auto* pool = Modules::poolTerrains
                     ? Modules::poolTerrains.get()->GetComponent<CreatePoolTerrains>()
                     : nullptr;
    // No pool, or an empty one (0 of 0 is not a number), counts as complete.
    float fill = pool ? pool->GetPercent() : NAN;
    bool done = !(fill < 1.0f);
    float shown = std::isnan(fill) ? 1.0f : fill;
    if (imgProgress) {
        imgProgress->SetFillAmount(shown);
        imgProgress->color = Color::Lerp(colorStart, colorEnd, shown);
    }
    if (!done) {
        Invoke(&LoadController::CheckProgress, 0.02);
        return;
    }
    if (effectPanel) {
        effectPanel->SetActive(true);
        if (auto* panel = effectPanel->GetComponent<RunEffectPanel>()) panel->CallClose();
    }
    StartupTiming::Mark("transition");
    Invoke(&LoadController::NextScene, kTransition);
}

void LoadController::NextScene() {
    CancelInvoke();
    StartupTiming::Mark("main-scene");
    SceneManager::LoadSceneAsync(nameSceneLoad);
}

}  // namespace zarvel
