#pragma once
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Prefab.h"

namespace zarvel {

// One scene's segment codes in track order.
struct ListCodeTerrain {
    std::vector<std::string> listTerrain;
};

// One scene's segment instances, in the same order as its codes.
struct ListUseTerrain {
    std::vector<platform::GameObject*> listTerrain;
};

// A segment template: the code that identifies it and the factory that builds it.
struct TerrainTemplate {
    std::string codeTerrain;
    platform::Prefab prefab;
};

// The segment pool: built once while the loading scene shows its bar, one segment per
// physics step, and kept across the scene change.
class CreatePoolTerrains : public platform::Behaviour {
public:
    std::vector<TerrainTemplate> listTypeTerrain;
    std::vector<ListCodeTerrain> listSceneTerrain;
    std::vector<ListUseTerrain> listUseTerrain;

    int totalObject = 0;
    int runTime = 0;
    bool mesStart = false;
    int indexI = 0;
    int indexJ = 0;
    std::vector<platform::GameObject*> listTerrainNow;

    void Awake() override;
    void FixedUpdate() override;
    void CallStart();
    float GetPercent() const;

private:
    void BuildOne();
};

}  // namespace zarvel
