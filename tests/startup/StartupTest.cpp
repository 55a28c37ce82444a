/*
 * Runs the startup components on simulated frames and checks what they leave in the static game
 * state, the preference store and the scene. Time moves only when a test steps the engine, so each
 * expected moment is a frame count at 60 frames per second. The loading tests wire a pool, a
 * progress bar and a controller by hand, start the controller, and detect the scene switch through
 * a registered "MainGame" callback. The launch test instead repeats a launch against one store, so
 * later launches see what earlier ones saved.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "run/CreatePoolTerrains.h"
#include "startup/LoadController.h"
#include "startup/LoadDataGame.h"
#include "startup/TextLoading.h"
#include "state/StateFixture.h"

namespace zarvel {
namespace {

using namespace platform;

class StartupTest : public test::StateFixture {
protected:
    // Advances simulated time by n/60 s: 15 frames are 0.25 s and 60 are one second.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Engine::Get().Frame(1.0 / 60);
    }
    // Resets the statics and the cipher key before adding the component, so a value carried from
    // one launch to the next can only have come through the store.
    void LaunchScene() {
        Modules::ResetToDefaults();
        SaveLoadData::ResetKey();
        GameObject::Create("LoadDataGame")->AddComponent<LoadDataGame>();
    }
};

TEST_F(StartupTest, LaunchCounterStampsTheFirstLaunchAndStopsAtTheCap) {
    LaunchScene();
    EXPECT_EQ(Modules::totalUseGame, 1);
    EXPECT_EQ(PlayerPrefs::GetInt("SaveTotalUseGame", -1), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("GetSkisYear", 0), 2026);
    EXPECT_EQ(PlayerPrefs::GetInt("GetKeyDay", 0), 23);

    // A later date on the second launch tells a stamp that was kept from one that was rewritten.
    SetToday({2027, 1, 2, 8, 0, 0});
    LaunchScene();
    EXPECT_EQ(Modules::totalUseGame, 2);
    EXPECT_EQ(PlayerPrefs::GetInt("GetSkisYear", 0), 2026) << "stamps only at the first launch";

    // Around the cap: 999 still counts up to 1000, 1000 stays, and a stored 5000 is pulled down to
    // 1000 and saved that way.
    struct Case {
        int stored, expected;
    } cases[] = {{999, 1000}, {1000, 1000}, {5000, 1000}};
    for (auto c : cases) {
        PlayerPrefs::SetInt("SaveTotalUseGame", c.stored);
        LaunchScene();
        EXPECT_EQ(Modules::totalUseGame, c.expected) << c.stored;
        EXPECT_EQ(PlayerPrefs::GetInt("SaveTotalUseGame", -1), c.expected);
    }
}

// A pool of three scenes of 5, 7 and 8 codes built under the bar, then the switch.
TEST_F(StartupTest, BarFillsOneSegmentPerStepAndTheMainSceneFollows) {
    bool mainLoaded = false;
    double mainLoadedAt = 0;
    // The callback holds references to locals, so the scene may be loaded only while this test
    // body runs.
    SceneManager::RegisterScene("MainGame", [&](Scene&) {
        mainLoaded = true;
        mainLoadedAt = Time::time;
    });
    auto* poolObject = GameObject::Create("PoolTerrains");
    auto* pool = poolObject->AddComponent<CreatePoolTerrains>();
    pool->listTypeTerrain.push_back(
        {"A00", Prefab("A00", [](Transform* p) { return GameObject::Create("A00", p); })});
    for (int n : {5, 7, 8})
        pool->listSceneTerrain.push_back({std::vector<std::string>(size_t(n), "A00")});
    auto* barObject = GameObject::Create("Bar");
    auto* bar = barObject->AddComponent<Image>();
    // The bar starts empty, so a later reading of 1 has to come from the controller.
    bar->SetFillAmount(0);
    auto* curtain = GameObject::Create("Curtain");
    curtain->SetActive(false);
    auto* controller = GameObject::Create("LoadController")->AddComponent<LoadController>();
    controller->poolTerrains = poolObject;
    controller->imgProgress = bar;
    controller->colorStart = Color{1, 0, 0, 1};
    controller->colorEnd = Color{0, 0, 1, 1};
    controller->effectPanel = curtain;
    controller->CallStart();
    EXPECT_EQ(Modules::poolTerrains, poolObject);

    // The loading scene's objects go with the switch; read them while they live.
    double fullAt = -1;
    Color fullColor;
    bool curtainShown = false;
    // The expected run is about 2.6 s, or 156 frames; 400 frames bound the loop if the switch
    // never comes.
    for (int i = 0; i < 400 && !mainLoaded; ++i) {
        Frames(1);
        // The switch can happen inside the frame just run, after which bar and curtain may no
        // longer be read.
        if (mainLoaded) break;
        if (fullAt < 0 && bar->fillAmount() >= 1.0f) {
            fullAt = Time::time;
            fullColor = bar->color;
            curtainShown = curtain->activeSelf();
        }
    }
    // 5 + 7 + 8 codes make 20 objects, and the same number of build steps.
    EXPECT_EQ(pool->totalObject, 20);
    EXPECT_EQ(pool->runTime, 20);
    ASSERT_EQ(pool->listUseTerrain.size(), 3u);
    EXPECT_EQ(pool->listUseTerrain[2].listTerrain.size(), 8u);
    EXPECT_EQ(poolObject->transform().childCount(), 20);
    // 1 s pause, then 20 steps of 0.02 s: the bar is full 0.4 s after the build began.
    EXPECT_NEAR(fullAt, 1.0 + 0.4, 0.05);
    EXPECT_EQ(fullColor, (Color{0, 0, 1, 1}));
    EXPECT_TRUE(curtainShown);
    ASSERT_TRUE(mainLoaded);
    EXPECT_NEAR(mainLoadedAt - fullAt, 1.2, 0.05);
    EXPECT_EQ(poolObject->scene(), &Engine::Get().persistentScene()) << "the pool survives";
}

// With no terrains listed the progress ratio would be 0/0, so completion has to be decided without
// that division.
TEST_F(StartupTest, AnEmptyPoolCountsAsComplete) {
    bool mainLoaded = false;
    SceneManager::RegisterScene("MainGame", [&](Scene&) { mainLoaded = true; });
    auto* poolObject = GameObject::Create("PoolTerrains");
    poolObject->AddComponent<CreatePoolTerrains>();
    auto* bar = GameObject::Create("Bar")->AddComponent<Image>();
    bar->SetFillAmount(0);
    auto* controller = GameObject::Create("LoadController")->AddComponent<LoadController>();
    controller->poolTerrains = poolObject;
    controller->imgProgress = bar;
    controller->CallStart();
    Frames(62);  // the first progress check, 1.02 s in
    EXPECT_FLOAT_EQ(bar->fillAmount(), 1.0f) << "0 of 0 shows as a full bar, not as NaN";
    // 72 frames are the 1.2 s between a full bar and the scene switch.
    Frames(72);
    EXPECT_TRUE(mainLoaded);
}

TEST_F(StartupTest, LoadingDotsCycleAndRestart) {
    Modules::indexLanguage = 0;
    auto* go = GameObject::Create("Caption");
    auto* text = go->AddComponent<Text>();
    auto* dots = go->AddComponent<TextLoading>();
    dots->textLoading = text;
    dots->CallStart();
    // One dot is due at 0.25 s. The later checks at 1.25 s and 3.25 s fit one change per second:
    // two dots, then three, then none.
    Frames(15);  // 0.25 s
    EXPECT_EQ(text->text, AllLanguages::topLoading[0] + ".");
    Frames(60);
    EXPECT_EQ(text->text, AllLanguages::topLoading[0] + "..");
    Frames(120);
    EXPECT_EQ(text->text, AllLanguages::topLoading[0]) << "after three dots comes none";
    // Starting again must drop the old timing as well as the old count: 14 frames fall just short
    // of 0.25 s, and the fifteenth reaches it.
    dots->CallStart();
    Frames(14);
    EXPECT_EQ(dots->numDots, 0);
    Frames(1);
    EXPECT_EQ(text->text, AllLanguages::topLoading[0] + ".")
        << "a restart shows one dot after 0.25 s";
}

}  // namespace
}  // namespace zarvel
