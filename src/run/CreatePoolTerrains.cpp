/*
 * Builds the pooled track segments one per physics step, so the work is spread out and progress
 * can be read meanwhile. CallStart counts the codes and opens the gate; FixedUpdate then calls
 * BuildOne until runTime reaches totalObject. indexI and indexJ mark the next scene and code, and
 * listTerrainNow gathers a scene's instances until they move to listUseTerrain.
 */
#include "run/CreatePoolTerrains.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "run/TerrainInformation.h"

namespace zarvel {

using namespace platform;

void CreatePoolTerrains::Awake() {
    SceneManager::DontDestroyOnLoad(gameObject());
}

void CreatePoolTerrains::CallStart() {
    indexI = indexJ = totalObject = runTime = 0;
    listTerrainNow.clear();
    for (auto& scene : listSceneTerrain) totalObject += int(scene.listTerrain.size());
    mesStart = true;
}

float CreatePoolTerrains::GetPercent() const {
    // 0 of 0 is not a number: the loading controller reads that as complete.
    return float(runTime) / float(totalObject);
}

void CreatePoolTerrains::FixedUpdate() {
    if (mesStart && runTime < totalObject) BuildOne();
}

void CreatePoolTerrains::BuildOne() {
    // Scenes with no codes are closed at once so that indexI always names a scene that
    // still has a code to build.
    while (indexI < int(listSceneTerrain.size()) &&
           indexJ >= int(listSceneTerrain[size_t(indexI)].listTerrain.size())) {
        listUseTerrain.push_back({std::move(listTerrainNow)});
        listTerrainNow.clear();
        indexJ = 0;
        ++indexI;
    }
    // Without this stop, trailing empty scenes would leave indexI past the end for the lookup
    // below.
    if (indexI >= int(listSceneTerrain.size())) return;
    const std::string& code = listSceneTerrain[size_t(indexI)].listTerrain[size_t(indexJ)];
    GameObject* instance = nullptr;
    for (auto& t : listTypeTerrain)
        if (t.codeTerrain == code) {
            instance = Instantiate(t.prefab, &transform());
            break;
        }
    if (instance) {
        // GetStart runs while the instance is still active, before it is put away in the pool.
        if (auto* info = instance->GetComponent<TerrainInformation>()) info->GetStart();
        instance->SetActive(false);
    } else {
        Log::Get().error("segment code '{}' has no template", code);
    }
    // A null is stored for an unknown code too, so instances keep the same positions as their
    // codes and runTime still reaches the total.
    listTerrainNow.push_back(instance);
    ++runTime;
    if (++indexJ >= int(listSceneTerrain[size_t(indexI)].listTerrain.size())) {
        listUseTerrain.push_back({std::move(listTerrainNow)});
        listTerrainNow.clear();
        indexJ = 0;
        ++indexI;
    }
}

}  // namespace zarvel
