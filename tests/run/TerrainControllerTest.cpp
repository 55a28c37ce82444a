#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "TrackFixture.h"
#include "lang/AllLanguages.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/Gradient.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "run/HeroController.h"

namespace zarvel::test {
namespace {

using platform::GameObject;

class TerrainControllerTest : public TrackFixture {
protected:
    // Scene 0: six codes of length 10 with their own names, so positions read as codes.
    void SixCodeScene() {
        BuildPool({Segment("C0", 10), Segment("C1", 10), Segment("C2", 10), Segment("C3", 10),
                   Segment("C4", 10), Segment("C5", 10)},
                  {{"C0", "C1", "C2", "C3", "C4", "C5"}});
        MakeController({0});
        controller->numEditSpeed = 60;
    }
    // Runs frames in play until the controller has placed `count` more segments.
    std::vector<std::string> PlacedWhilePlaying(int count) {
        std::vector<std::string> placed;
        Modules::statusGame = StatusGame::play;
        for (int i = 0; i < 10000 && int(placed.size()) < count; ++i) {
            GameObject* before = controller->listShowTerrain.back();
            Frame();
            if (controller->listShowTerrain.back() != before) placed.push_back(RowCodes().back());
        }
        return placed;
    }
    static platform::Text* RealText(const char* name) {
        return GameObject::Create(name)->AddComponent<platform::Text>();
    }
    static GameObject* Named(GameObject* parent, const char* name) {
        return parent->transform().Find(name)->gameObject();
    }
    static std::string TextOf(GameObject* go) { return go->GetComponent<platform::Text>()->text; }
};

// Records the pictures asked for.
struct Downloads : AvatarDownloader {
    std::vector<std::string> urls;
    void Download(const std::string& url,
                  std::function<void(std::shared_ptr<platform::Sprite>)>) override {
        urls.push_back(url);
    }
};

// The banner as the run display has it: a title and, in its second child, two lines with
// gradients.
GameObject* BannerPanel() {
    auto* panel = GameObject::Create("TextEffectBonus");
    GameObject::Create("Title", &panel->transform());
    auto* lines = GameObject::Create("Lines", &panel->transform());
    for (const char* n : {"Top", "Down"}) {
        auto* line = GameObject::Create(n, &lines->transform());
        line->AddComponent<platform::Text>();
        line->AddComponent<platform::Gradient>();
    }
    return panel;
}

TEST_F(TerrainControllerTest, ResetPlacesTheRowFromTheSavedProgress) {
    SixCodeScene();
    Modules::indexRunTerrain = 2;
    Modules::pointRunTerrain = -3;
    controller->ResetTerrain();
    EXPECT_EQ(RowCodes(), (std::vector<std::string>{"C2", "C3", "C4", "C5"}));
    const float zs[] = {-3, 7, 17, 27};
    for (size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(Z(controller->listShowTerrain[i]), zs[i]);
    // Only the rearmost segment is reset at once; the others spread over frames.
    EXPECT_FALSE(controller->listShowTerrain[0]->GetComponent<TerrainInformation>()->startReset);
    EXPECT_TRUE(controller->listShowTerrain[1]->GetComponent<TerrainInformation>()->startReset);
    EXPECT_EQ(controller->runCodeTerrain, 6);
    EXPECT_TRUE(controller->IsInvoking(&TerrainController::UpdateSpeedMap));
}

TEST_F(TerrainControllerTest, TrackStateListsTheRowInOrder) {
    SixCodeScene();
    Modules::indexRunTerrain = 1;
    controller->ResetTerrain();
    const auto state = controller->TrackState();
    EXPECT_EQ(state["indexScenesNow"], 0);
    EXPECT_EQ(state["runCodeTerrain"], 5);
    EXPECT_EQ(state["runFront"], 1);
    ASSERT_EQ(state["segments"].size(), 4u);
    EXPECT_EQ(state["segments"][0]["code"], "C1");
    EXPECT_EQ(state["segments"][3]["code"], "C4");
    EXPECT_FLOAT_EQ(state["segments"][3]["z"].get<float>(), 30);
}

TEST_F(TerrainControllerTest, ASavedSceneThatNoLongerExistsStartsOver) {
    SixCodeScene();
    Modules::indexTypeTerrain = 9;
    Modules::indexRunTerrain = 4;
    Modules::listCodeTerrain = "C4;C5";
    controller->ResetTerrain();
    EXPECT_EQ(controller->indexScenesNow, 0);
    EXPECT_EQ(RowCodes(), (std::vector<std::string>{"C0", "C1", "C2", "C3"}));
}

TEST_F(TerrainControllerTest, TutorialCyclesTheFirstCodesOfTheScene) {
    SixCodeScene();
    Modules::gameGuide = "YES";
    Modules::indexRunTerrain = 5;  // wraps into the tutorial's first codes
    controller->ResetTerrain();
    EXPECT_EQ(RowCodes(), (std::vector<std::string>{"C0", "C1", "C2", "C3"}));
    EXPECT_EQ(PlacedWhilePlaying(6),
              (std::vector<std::string>{"C0", "C1", "C2", "C3", "C0", "C1"}));
    EXPECT_FLOAT_EQ(Modules::scorePlayer, 0);  // no score in the tutorial
}

TEST_F(TerrainControllerTest, OutsideTheTutorialTheWholeSceneRepeats) {
    SixCodeScene();
    Modules::gameGuide = "NO";
    controller->ResetTerrain();
    EXPECT_EQ(PlacedWhilePlaying(4), (std::vector<std::string>{"C4", "C5", "C0", "C1"}));
}

TEST_F(TerrainControllerTest, PercentRanDecidesWhetherAReplacementIsTried) {
    // Position 0 may be replaced by B; free Bs wait at positions 5 to 9.
    for (auto [percent, expectB] : {std::pair{0, false}, std::pair{100, true}}) {
        platform::Engine::Shutdown();
        Modules::ResetToDefaults();
        BuildPool({Segment("A", 10, true, {"B"}, percent), Segment("N", 10), Segment("B", 10)},
                  {{"A", "N", "N", "N", "N", "B", "B", "B", "B", "B"}});
        MakeController({0});
        for (int round = 0; round < 40; ++round) {
            Modules::indexRunTerrain = 0;
            controller->ResetTerrain();
            EXPECT_EQ(RowCodes().front(), expectB ? "B" : "A") << percent;
            if (expectB) {
                EXPECT_EQ(RowPositions().front(), 5);
            }
        }
    }
}

TEST_F(TerrainControllerTest, ReplacementsNeverTakeUpcomingPositions) {
    // The only B sits at position 2, inside the row about to be placed: the natural A stays.
    BuildPool({Segment("A", 10, true, {"B"}, 100), Segment("N", 10), Segment("B", 10)},
              {{"A", "N", "B", "N", "N", "N"}});
    MakeController({0});
    controller->ResetTerrain();
    EXPECT_EQ(RowCodes(), (std::vector<std::string>{"A", "N", "B", "N"}));
}

TEST_F(TerrainControllerTest, SavedCodeListIsReplayed) {
    struct Case {
        const char* saved;
        const char* first;
    };
    // A replacement of the natural segment comes back; any other code gives the natural one.
    const Case cases[] = {{"B;N;N;N", "B"}, {"A;N;N;N", "A"}, {"X;N;N;N", "A"}};
    for (const auto& c : cases) {
        platform::Engine::Shutdown();
        Modules::ResetToDefaults();
        BuildPool({Segment("A", 10, true, {"B"}, 0), Segment("N", 10), Segment("B", 10)},
                  {{"A", "N", "N", "N", "N", "B", "B"}});
        MakeController({0});
        Modules::listCodeTerrain = c.saved;
        controller->ResetTerrain();
        EXPECT_EQ(RowCodes(), (std::vector<std::string>{c.first, "N", "N", "N"})) << c.saved;
        EXPECT_EQ(controller->listCodeTerrain, "") << c.saved;
    }
}

TEST_F(TerrainControllerTest, ScoreTextHasAtLeastSevenDigits) {
    const std::pair<float, const char*> cases[] = {
        {0, "0000000"},    {7, "0000007"},       {9.4f, "0000009"},     {9.6f, "0000010"},
        {1234, "0001234"}, {1234567, "1234567"}, {12345678, "12345678"}};
    for (auto [score, text] : cases) EXPECT_EQ(TerrainController::ScoreText(score), text) << score;
}

TEST_F(TerrainControllerTest, ScoreCountsTheDistanceTimesTheMultiplier) {
    for (int multiplier : {1, 2}) {
        platform::Engine::Shutdown();
        Modules::ResetToDefaults();
        SixCodeScene();
        Modules::textScorePlay = RealText("TextScorePlay");
        Modules::gameGuide = "NO";
        Modules::speedGame = 1;
        Modules::xPointPlayer = multiplier;
        controller->pointBySpeed = 0.5f;
        controller->ResetTerrain();
        Modules::statusGame = StatusGame::play;
        for (int i = 0; i < 60; ++i) Frame();  // one second: 60 units at speed 1
        EXPECT_NEAR(Modules::scorePlayer, 30.0f * float(multiplier), 0.01f);
        EXPECT_EQ(Modules::textScorePlay.get()->text, multiplier == 1 ? "0000030" : "0000060");
        EXPECT_EQ(controller->lastScoreText, Modules::textScorePlay.get()->text);
    }
}

TEST_F(TerrainControllerTest, StreamingStopsOutsideThePlay) {
    struct Case {
        StatusGame status;
        bool bonusPanel;
        bool afterDown;
        bool moves;
    };
    const Case cases[] = {
        {StatusGame::menu, false, false, false}, {StatusGame::pause, false, false, false},
        {StatusGame::play, false, false, true},  {StatusGame::bonusEffect, false, false, true},
        {StatusGame::play, true, false, false},  {StatusGame::play, true, true, true}};
    SixCodeScene();
    auto* panel = GameObject::Create("BGEffectBonus");
    Modules::panelBGEffectBonus = panel;
    for (const auto& c : cases) {
        Modules::statusGame = StatusGame::menu;
        controller->ResetTerrain();
        panel->SetActive(c.bonusPanel);
        Modules::runAffterDownBonus = c.afterDown;
        Modules::statusGame = c.status;
        const float before = Z(controller->listShowTerrain.front());
        Frame();
        EXPECT_EQ(Z(controller->listShowTerrain.front()) < before, c.moves) << int(c.status);
    }
}

TEST_F(TerrainControllerTest, AtMostOneSegmentIsRecycledPerFrame) {
    BuildPool({Segment("S", 1)}, {{"S", "S", "S", "S", "S", "S", "S", "S"}});
    MakeController({0});
    controller->destanShowMore = 0;
    controller->ResetTerrain();
    controller->numEditSpeed = 6000;  // 100 units a frame: the whole row is far behind at once
    Modules::speedGame = 1;
    Modules::statusGame = StatusGame::play;
    for (int frame = 0; frame < 6; ++frame) {
        const int before = controller->runCodeTerrain;
        GameObject* rear = controller->listShowTerrain.front();
        Frame();
        EXPECT_EQ((controller->runCodeTerrain - before + 8) % 8, 1) << frame;
        EXPECT_NE(controller->listShowTerrain.front(), rear);
        EXPECT_FALSE(rear->activeSelf());
        EXPECT_EQ(controller->listShowTerrain.size(), 4u);
    }
}

TEST_F(TerrainControllerTest, SpeedRampStepsWhilePlayingAndStopsPastTheMaximum) {
    SixCodeScene();
    controller->timeChangeSpeed = 2;
    controller->stepSpeedMove = 0.5f;
    Modules::speedGame = 0.78f;
    Modules::maxSpeedGame = 1.5f;
    controller->ResetTerrain();
    Modules::statusGame = StatusGame::menu;
    for (int i = 0; i < 130; ++i) Frame();  // menu: no change, the timer keeps going
    EXPECT_FLOAT_EQ(Modules::speedGame, 0.78f);
    EXPECT_TRUE(controller->IsInvoking(&TerrainController::UpdateSpeedMap));
    Modules::statusGame = StatusGame::play;
    const float expected[] = {1.28f, 1.78f, 1.5f, 1.5f};
    for (float speed : expected) {
        for (int i = 0; i < 120; ++i) Frame();
        EXPECT_NEAR(Modules::speedGame, speed, 1e-4f);
    }
    EXPECT_FALSE(controller->IsInvoking(&TerrainController::UpdateSpeedMap));
    controller->ResetTerrain();  // every reset restarts the ramp
    EXPECT_TRUE(controller->IsInvoking(&TerrainController::UpdateSpeedMap));
}

TEST_F(TerrainControllerTest, GameOverSlideRunsItsDistanceThenSignals) {
    SixCodeScene();
    controller->ResetTerrain();
    Modules::statusGame = StatusGame::over;
    const float start = Z(controller->listShowTerrain.front());
    int frames = 0;
    while (!Modules::runGameOverEffect && frames < 100) {
        Frame();
        ++frames;
    }
    EXPECT_TRUE(Modules::getPointFirst);
    EXPECT_FLOAT_EQ(controller->pointFirst, start);
    EXPECT_EQ(frames, 13);  // 0.25 a frame, until past 3
    Frame();
    EXPECT_NEAR(Z(controller->listShowTerrain.front()), start + 13 * 0.25f, 1e-4f);
}

TEST_F(TerrainControllerTest, SetNewSceneNeverDrawsTheCurrentSceneAndEndsWithOnlyOne) {
    std::vector<TerrainTemplate> t = {Segment("A", 10), Segment("B", 10), Segment("C", 10)};
    BuildPool(t, {{"A", "A", "A", "A", "A"}, {"B", "B", "B", "B", "B"}, {"C", "C", "C", "C", "C"}});
    MakeController({0, 1, 2});
    controller->ResetTerrain();
    std::set<int> seen;
    for (int i = 0; i < 30; ++i) {
        const int before = controller->indexScenesNow;
        controller->SetNewScene(-1);
        EXPECT_NE(controller->indexScenesNow, before);
        seen.insert(controller->indexScenesNow);
        EXPECT_EQ(controller->listShowTerrain.size(), 4u);
        EXPECT_FLOAT_EQ(Z(controller->listShowTerrain.front()), 0);
    }
    EXPECT_EQ(seen.size(), 3u);
    const int current = controller->indexScenesNow;
    controller->SetNewScene(7);  // no such scene: stay and keep a row
    EXPECT_EQ(controller->indexScenesNow, current);
    EXPECT_EQ(controller->listShowTerrain.size(), 4u);
    controller->listIndexScenesNormal = {1};  // no other scene to go to
    controller->indexScenesNow = 1;
    controller->SetNewScene(-1);
    EXPECT_EQ(controller->indexScenesNow, 1);
    EXPECT_EQ(RowCodes(), (std::vector<std::string>{"B", "B", "B", "B"}));
}

TEST_F(TerrainControllerTest, BonusSceneStreamsBackwardsThenTurnsAndReturns) {
    BuildPool({Segment("N", 10), Segment("G", 10)},
              {{"N", "N", "N", "N", "N", "N"}, {"G", "G", "G", "G", "G", "G", "G"}});
    MakeController({0}, {1});
    controller->numEditSpeed = 6;
    Modules::panelTextEffectBonus = BannerPanel();
    auto* gradient =
        Modules::panelTextEffectBonus.get()->GetComponentInChildren<platform::Gradient>(true);
    Modules::panelTextEffectBonus.get()->SetActive(false);
    controller->ResetTerrain();
    Modules::speedGame = 1.1f;
    Modules::statusGame = StatusGame::bonusEffect;
    controller->SetBonusScene();
    EXPECT_EQ(controller->indexScenesNow, 1);
    EXPECT_EQ(controller->oldIndexScenesNow, 0);
    EXPECT_EQ(controller->runFront, -1);
    EXPECT_EQ(controller->maxShowTerrainFront, 5);
    EXPECT_EQ(RowPositions(), (std::vector<int>{6, 5, 4, 3, 2}));
    const float zs[] = {0, -10, -20, -30, -40};
    for (size_t i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(Z(controller->listShowTerrain[i]), zs[i]);
    EXPECT_FLOAT_EQ(Modules::speedGame, 0);

    for (int i = 0; i < 20000 && controller->runFront == -1; ++i) Frame();
    ASSERT_EQ(controller->runFront, 1);
    EXPECT_FLOAT_EQ(Modules::speedGame, 1.1f);
    EXPECT_TRUE(Modules::startBonusRoad);
    EXPECT_FALSE(controller->IsInvoking(&TerrainController::UpdateSpeedBack));
    EXPECT_EQ(gradient->colorEnd, (platform::Color{1, 0.59f, 0, 1})) << "the bonus road's orange";
    EXPECT_EQ(Modules::oldTypeMessage, 2);
    EXPECT_TRUE(Modules::panelTextEffectBonus.get()->activeSelf());
    // The row now runs forwards, rearmost first.
    for (size_t i = 1; i < controller->listShowTerrain.size(); ++i)
        EXPECT_LT(Z(controller->listShowTerrain[i - 1]), Z(controller->listShowTerrain[i]));

    controller->SetNewScene(-1);
    EXPECT_EQ(controller->indexScenesNow, 0);
    EXPECT_EQ(controller->oldIndexScenesNow, -1);
    EXPECT_EQ(controller->maxShowTerrainFront, 4);
}

TEST_F(TerrainControllerTest, BonusRoadRunsOutAtTheEndOfItsCodes) {
    BuildPool({Segment("N", 10), Segment("G", 10)},
              {{"N", "N", "N", "N", "N"}, {"G", "G", "G", "G", "G", "G"}});
    MakeController({0}, {1});
    controller->ResetTerrain();
    controller->SetBonusScene();
    controller->indexScenesNow = 1;
    controller->runFront = 1;
    controller->runCodeTerrain = 6;
    Modules::useBonus = true;
    const size_t shown = controller->listShowTerrain.size();
    controller->AddNewTerrain(true);
    EXPECT_EQ(controller->listShowTerrain.size(), shown);
    Modules::useBonus = false;
    controller->listShowTerrain.front()->SetActive(false);
    controller->listShowTerrain.erase(controller->listShowTerrain.begin());
    controller->AddNewTerrain(true);  // without the bonus road the scene wraps round
    EXPECT_EQ(controller->runCodeTerrain, 1);
}

TEST_F(TerrainControllerTest, SpeedBackClimbsToTen) {
    SixCodeScene();
    Modules::speedGame = 0;
    controller->UpdateSpeedBack();
    EXPECT_FLOAT_EQ(Modules::speedGame, 0.75f);
    for (int i = 0; i < 60 * 5; ++i) Frame();
    EXPECT_FLOAT_EQ(Modules::speedGame, 10.5f);  // 14 steps: the first at or above 10 ends it
    EXPECT_FALSE(controller->IsInvoking(&TerrainController::UpdateSpeedBack));
}

TEST_F(TerrainControllerTest, PointRunTerrainTellsWhereTheRowCanStandUnderTheMenu) {
    // scene 0: M = menu-fit, X = not.
    BuildPool({Segment("M", 10, true), Segment("X", 10, false)},
              {{"M", "X", "M", "X", "X", "M", "X"}});
    MakeController({0});
    // The runner's ground probe finds the floor's top at 1.5.
    platform::Engine::Get().AddSystem<platform::PhysicsWorld>();
    auto* ground = GameObject::Create("Ground");
    ground->SetLayer(8);
    ground->transform().SetPosition({0, 1.0f, 0});
    ground->AddComponent<platform::BoxCollider>()->SetSize({30, 1, 400});
    auto* hero = GameObject::Create("Runner");
    hero->transform().SetPosition({0, 1.6f, 0});
    hero->AddComponent<HeroController>();
    Modules::mainCharacter = hero;
    struct Case {
        int runFrom;
        float shift;  // moved toward -z after placing
        platform::Vec4 expected;
        const char* codes;
    };
    const Case cases[] = {
        // fit: s0 M, s1 X far enough ahead
        {0, -15, {0, 0, 15, 1.5f}, "M;X;M;X"},
        // s0 M, s1 X close: re-created from s0 at z 0
        {2, 10, {0, 2, 0, 0}, "M;X;X;M"},
        // s0 X: back to the nearest menu-fit position before it
        {4, 0, {0, 2, 0, 0}, ""},
        // s0 X at position 1: position 0 is fit
        {1, 0, {0, 0, 0, 0}, ""},
        // the rearmost position wraps round the end of the scene
        {6, 0, {0, 5, 0, 0}, ""},
    };
    for (const auto& c : cases) {
        Modules::indexRunTerrain = c.runFrom;
        controller->ResetTerrain();
        for (auto* s : controller->listShowTerrain) s->transform().Translate({0, 0, -c.shift});
        EXPECT_EQ(controller->GetPointRunTerrain(), c.expected) << c.runFrom;
        EXPECT_EQ(controller->listCodeTerrain, c.codes) << c.runFrom;
    }
    controller->listIndexScenesNormal = {};
    EXPECT_EQ(controller->GetPointRunTerrain(), platform::Vec4(0));  // not a normal scene
}

TEST_F(TerrainControllerTest, UpdateIndexRunTerrainSavesZerosDuringABonusScene) {
    BuildPool({Segment("N", 10), Segment("G", 10)},
              {{"N", "N", "N", "N", "N"}, {"G", "G", "G", "G", "G", "G"}});
    MakeController({0}, {1});
    controller->ResetTerrain();
    controller->SetBonusScene();
    Modules::indexTypeTerrain = 3;
    Modules::indexRunTerrain = 4;
    Modules::pointRunTerrain = 2.5f;
    Modules::pointHeroTerrain = 1.25f;
    Modules::listCodeTerrain = "N;N";
    SaveLoadData::SaveData("SaveIndexRunTerrain", "4", true);
    Modules::UpdateIndexRunTerrain();
    EXPECT_EQ(Modules::indexTypeTerrain, 0);
    EXPECT_EQ(Modules::indexRunTerrain, 0);
    EXPECT_FLOAT_EQ(Modules::pointRunTerrain, 0);
    EXPECT_FLOAT_EQ(Modules::pointHeroTerrain, 0);
    EXPECT_EQ(Modules::listCodeTerrain, "");
    for (const char* key : {"SaveIndexTypeTerrain", "SaveIndexRunTerrain", "SavePointRunTerrain",
                            "SavePointHeroTerrain"})
        EXPECT_EQ(SaveLoadData::LoadData(key, true), "0") << key;
}

TEST_F(TerrainControllerTest, NothingIsSavedWhenNoMenuPositionExists) {
    BuildPool({Segment("X", 10, false)}, {{"X", "X", "X", "X", "X"}});
    MakeController({0});
    controller->ResetTerrain();
    Modules::indexRunTerrain = 3;
    Modules::UpdateIndexRunTerrain();
    EXPECT_EQ(Modules::indexRunTerrain, 3);
    EXPECT_EQ(SaveLoadData::LoadData("SaveIndexRunTerrain", true), "");
}

TEST_F(TerrainControllerTest, RowSavedOnLeavingIsRecreatedAtTheNextReset) {
    TrackLibrary library;
    ASSERT_EQ(library.Load(AssetDir()), "");
    BuildPool(library);
    MakeController({});
    library.FillController(*controller);
    Modules::gameGuide = "NO";
    controller->ResetTerrain();
    // Leave the run at many moments; each time the next reset must give the saved row back.
    int replayed = 0, fallback = 0;
    for (int stop = 0; stop < 24; ++stop) {
        Modules::statusGame = StatusGame::play;
        for (int i = 0; i < 37 + stop * 11; ++i) Frame();
        if (stop % 8 == 7) controller->SetNewScene(-1);
        Modules::statusGame = StatusGame::over;
        Modules::UpdateIndexRunTerrain();
        const std::string saved = Modules::listCodeTerrain;
        EXPECT_EQ(SaveLoadData::LoadData("SaveCodeRunTerrain", true), saved);
        EXPECT_EQ(SaveLoadData::LoadData("SaveIndexTypeTerrain", true),
                  std::to_string(Modules::indexTypeTerrain));
        const float savedZ = Modules::pointRunTerrain;
        Modules::statusGame = StatusGame::menu;
        controller->ResetTerrain();
        const auto* first = controller->listShowTerrain.front()->GetComponent<TerrainInformation>();
        EXPECT_TRUE(first->supportMenu) << stop;
        EXPECT_NEAR(Z(controller->listShowTerrain.front()), savedZ, 1e-3f);
        if (!saved.empty()) {
            std::string now;
            for (const auto& code : RowCodes()) now += (now.empty() ? "" : ";") + code;
            EXPECT_EQ(now, saved) << stop;
            ++replayed;
        } else {
            ++fallback;
        }
    }
    EXPECT_GT(replayed, 0);
}

TEST_F(TerrainControllerTest, RealContentStreamsAsOneUnbrokenRow) {
    TrackLibrary library;
    ASSERT_EQ(library.Load(AssetDir()), "");
    BuildPool(library);
    MakeController({});
    library.FillController(*controller);
    controller->ResetTerrain();
    auto check = [&](int frame) {
        const auto& row = controller->listShowTerrain;
        const size_t expected = size_t(controller->runFront == 1 ? controller->maxShowTerrainFront
                                                                 : controller->maxShowTerrainBack);
        ASSERT_EQ(row.size(), expected) << frame;
        for (size_t i = 1; i < row.size(); ++i) {
            ASSERT_TRUE(std::find(row.begin(), row.begin() + long(i), row[i]) ==
                        row.begin() + long(i));
            const float l0 = row[i - 1]->GetComponent<TerrainInformation>()->lengthTerrain;
            const float l1 = row[i]->GetComponent<TerrainInformation>()->lengthTerrain;
            ASSERT_NEAR(std::fabs(Z(row[i]) - Z(row[i - 1])), 0.5f * (l0 + l1), 1e-2f) << frame;
            ASSERT_TRUE(row[i]->activeSelf());
        }
    };
    Modules::statusGame = StatusGame::play;
    int recycled = 0;
    for (int frame = 0; frame < 6000; ++frame) {
        if (frame == 2000) {
            Modules::statusGame = StatusGame::bonusEffect;
            controller->SetBonusScene();
        }
        if (frame == 3500) {
            Modules::statusGame = StatusGame::play;
            controller->SetNewScene(-1);
        }
        GameObject* rear = controller->listShowTerrain.front();
        Frame();
        recycled += controller->listShowTerrain.front() != rear;
        check(frame);
    }
    EXPECT_GT(recycled, 60);
    const auto& normal = controller->listIndexScenesNormal;
    EXPECT_NE(std::find(normal.begin(), normal.end(), controller->indexScenesNow), normal.end());
}

TEST_F(TerrainControllerTest, RivalAheadCountsDownAndOvertakesOneRivalAtATime) {
    SixCodeScene();
    auto* panel = GameObject::Create("PanelHighScoreNow");
    GameObject::Create("Avatar", &panel->transform())->AddComponent<platform::Image>();
    GameObject::Create("TextHighScore", &panel->transform())->AddComponent<platform::Text>();
    Modules::panelHighScoreNow = panel;
    Modules::textHighScore = RealText("TextGap");
    controller->pointBySpeed = 0;
    Downloads downloads;
    controller->avatarDownloader = &downloads;
    auto* container = GameObject::Create("ContainEffectAvatar");
    controller->containEffectAvatar = container;
    controller->effectAvatar = platform::Prefab("EffectAvatar", [](platform::Transform* parent) {
        auto* root = GameObject::Create("EffectAvatar", parent);
        GameObject::Create("Avatar", &root->transform())->AddComponent<platform::Image>();
        GameObject::Create("TextHighScore", &root->transform())->AddComponent<platform::Text>();
        return root;
    });
    Modules::fbNameEnemy = {"bob", "amy"};
    Modules::fbAvatarEnemy = {"http://a/bob.png", "http://a/amy.png"};
    Modules::fbHighScore = {300, 200};
    Modules::totalScoreNow = 200;
    Named(panel, "TextHighScore")->GetComponent<platform::Text>()->SetText("AMY");
    Modules::gameGuide = "NO";
    controller->ResetTerrain();
    for (int i = 0; i < 30; ++i) Frame();  // well past the first 0.2 s of game time

    Modules::statusGame = StatusGame::play;
    Modules::scorePlayer = 150;
    Frame();
    EXPECT_EQ(Modules::textHighScore.get()->text, "50");
    EXPECT_EQ(controller->lastHighScoreText, "50");

    Modules::scorePlayer = 250;  // amy overtaken: bob is next
    Frame();
    EXPECT_EQ(Modules::totalScoreNow, 300);
    EXPECT_EQ(Modules::fbHighScore, (FloatList{300}));
    EXPECT_EQ(Modules::fbNameEnemy, (StringList{"bob"}));
    EXPECT_EQ(TextOf(Named(panel, "TextHighScore")), "BOB");
    EXPECT_EQ(downloads.urls, (std::vector<std::string>{"http://a/bob.png"}));
    ASSERT_EQ(container->transform().childCount(), 1);
    EXPECT_EQ(TextOf(container->transform().GetChild(0)->Find("TextHighScore")->gameObject()),
              "AMY");

    Modules::scorePlayer = 350;  // bob too, within 0.2 s: no second avatar
    Frame();
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(Modules::fbHighScore.empty());
    EXPECT_EQ(container->transform().childCount(), 1);
    for (int i = 0; i < 70; ++i) Frame();
    EXPECT_EQ(container->transform().childCount(), 0);  // each avatar lives one second
}

TEST_F(TerrainControllerTest, OwnBestOvertakenShowsTheLocalisedTitle) {
    SixCodeScene();
    auto* panel = GameObject::Create("PanelHighScoreNow");
    Modules::panelHighScoreNow = panel;
    Modules::indexLanguage = 3;
    std::vector<std::string> names;
    auto* container = GameObject::Create("ContainEffectAvatar");
    controller->containEffectAvatar = container;
    controller->effectAvatar = platform::Prefab("EffectAvatar", [](platform::Transform* parent) {
        auto* root = GameObject::Create("EffectAvatar", parent);
        GameObject::Create("TextHighScore", &root->transform())->AddComponent<platform::Text>();
        return root;
    });
    Modules::totalScoreNow = 100;
    Modules::gameGuide = "NO";
    controller->ResetTerrain();
    for (int i = 0; i < 30; ++i) Frame();
    Modules::statusGame = StatusGame::play;
    Modules::scorePlayer = 101;
    Frame();
    ASSERT_EQ(container->transform().childCount(), 1);
    EXPECT_EQ(TextOf(container->transform().GetChild(0)->Find("TextHighScore")->gameObject()),
              AllLanguages::playHighScore[3]);
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(TerrainControllerTest, BonusBannerKeepsAWinOrLoseMessage) {
    auto* panel = BannerPanel();
    Modules::panelTextEffectBonus = panel;
    auto* gradient = panel->GetComponentInChildren<platform::Gradient>(true);
    const platform::Color green{0, 1, 0, 1}, orange{1, 0.59f, 0, 1}, red{1, 0, 0, 1};
    panel->SetActive(false);
    TerrainController::ShowMessageBonusRoad(0);  // win
    EXPECT_EQ(gradient->colorEnd, green);
    TerrainController::ShowMessageBonusRoad(2);  // refused while the win shows
    EXPECT_EQ(gradient->colorEnd, green);
    panel->SetActive(false);
    TerrainController::ShowMessageBonusRoad(2);
    EXPECT_EQ(gradient->colorEnd, orange);
    TerrainController::ShowMessageBonusRoad(1);  // a bonus banner may be replaced
    EXPECT_EQ(gradient->colorEnd, red);
    EXPECT_EQ(Modules::oldTypeMessage, 1);
}

}  // namespace
}  // namespace zarvel::test
