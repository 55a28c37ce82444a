/*
 * Puts the engine and the shared registry into a known state around each test, and steps frames
 * until a pool or controller is ready to be looked at. A test builds the pool first, then the
 * controller; BuildPool registers the pool in Modules and FinishPool runs it to the end. RowCodes
 * and RowPositions read the members those calls set, so both need a controller, and RowPositions a
 * pool as well.
 */
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Prefab.h"
#include "platform/core/Random.h"
#include "platform/prefs/PlayerPrefs.h"
#include "run/CreatePoolTerrains.h"
#include "run/TerrainController.h"
#include "run/TerrainInformation.h"
#include "run/TrackLibrary.h"
#include "state/Modules.h"
#include "state/SaveLoadData.h"
#include "support/TempDir.h"

namespace zarvel::test {

// A fresh engine, registry and store, the game's layers named, and helpers that build a
// segment pool and a track controller the way the scenes do.
class TrackFixture : public ::testing::Test {
protected:
    // The state reset here is shared by the whole process, so an earlier test could otherwise leak
    // into this one. The fixed seed makes random choices repeat from run to run.
    void SetUp() override {
        platform::Engine::Shutdown();
        platform::Random::InitState(7);
        Modules::ResetToDefaults();
        Modules::gameGuide = "NO";  // the tutorial only where a test asks for it
        SaveLoadData::ResetKey();
        TrackDecoration::Publish(nullptr);
        platform::Layers::Define(8, "MCG-Terrain");
        platform::Layers::Define(9, "MCG-Barrier");
        // Opened in the test's own directory, so stored values do not carry over from one test to
        // the next.
        ASSERT_EQ(platform::PlayerPrefs::Open(dir.path()), "");
    }
    void TearDown() override {
        platform::PlayerPrefs::Close();
        // A test may publish a decoration that lives on its own stack, so the pointer is dropped
        // before a later build can call it.
        TrackDecoration::Publish(nullptr);
        Modules::ResetToDefaults();
        SaveLoadData::ResetKey();
        platform::Engine::Shutdown();
    }

    static void Frame(double seconds = 1.0 / 60) { platform::Engine::Get().Frame(seconds); }

    // A bare segment: only its TerrainInformation.
    static TerrainTemplate Segment(const std::string& code, float length, bool supportMenu = true,
                                   std::vector<std::string> ran = {}, int percentRan = 0) {
        // Captured by value because the prefab can be built long after the arguments of this call
        // are gone.
        return {code, platform::Prefab(code, [=](platform::Transform* parent) {
                    auto* root = platform::GameObject::Create(code, parent);
                    auto* info = root->AddComponent<TerrainInformation>();
                    info->codeTerrain = code;
                    info->lengthTerrain = length;
                    info->supportMenu = supportMenu;
                    info->listTerrainRan = ran;
                    info->percentRan = percentRan;
                    return root;
                })};
    }

    // Builds the pool one segment per physics step, as the loading scene does.
    CreatePoolTerrains* BuildPool(std::vector<TerrainTemplate> templates,
                                  const std::vector<std::vector<std::string>>& scenes) {
        auto* root = platform::GameObject::Create("PoolTerrains");
        pool = root->AddComponent<CreatePoolTerrains>();
        Modules::poolTerrains = root;
        pool->listTypeTerrain = std::move(templates);
        for (const auto& codes : scenes) pool->listSceneTerrain.push_back({codes});
        return FinishPool();
    }

    CreatePoolTerrains* BuildPool(const TrackLibrary& library) {
        auto* root = platform::GameObject::Create("PoolTerrains");
        pool = root->AddComponent<CreatePoolTerrains>();
        Modules::poolTerrains = root;
        library.FillPool(*pool);
        return FinishPool();
    }

    CreatePoolTerrains* FinishPool() {
        pool->CallStart();
        // Ends once runTime reaches totalObject, for example at 3 for the codes A00, B00, A00. The
        // cap of 100000 frames keeps a stalled pool from hanging the test.
        for (int i = 0; i < 100000 && pool->runTime < pool->totalObject; ++i) Frame(0.02);
        Frame();  // closes the last scene's list
        return pool;
    }

    TerrainController* MakeController(std::vector<int> normal, std::vector<int> bonus = {}) {
        auto* camera = platform::GameObject::Create("MainCamera");
        controller = camera->AddComponent<TerrainController>();
        controller->listIndexScenesNormal = std::move(normal);
        controller->listIndexScenesBonus = std::move(bonus);
        // The component starts in this frame, after its scene lists have been set.
        Frame();
        return controller;
    }

    // Codes of the shown row, rearmost first.
    std::vector<std::string> RowCodes() const {
        std::vector<std::string> codes;
        for (auto* s : controller->listShowTerrain)
            codes.push_back(s->GetComponent<TerrainInformation>()->codeTerrain);
        return codes;
    }
    // Pool positions of the shown row in the current scene.
    std::vector<int> RowPositions() const {
        std::vector<int> out;
        const auto& list = pool->listUseTerrain[size_t(controller->indexScenesNow)].listTerrain;
        // A segment outside the current scene's list gives the list's length, such as 3 for a list
        // of three. Unlike the codes, positions tell two instances of one template apart.
        for (auto* s : controller->listShowTerrain)
            out.push_back(int(std::find(list.begin(), list.end(), s) - list.begin()));
        return out;
    }
    static float Z(platform::GameObject* obj) { return obj->transform().position().z; }

    static std::string AssetDir() { return std::string(ZARVEL_SOURCE_ASSET_DIR) + "/track"; }

    TempDir dir;
    CreatePoolTerrains* pool = nullptr;
    TerrainController* controller = nullptr;
};

}  // namespace zarvel::test
