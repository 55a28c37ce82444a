// The registry's end-of-crash operations: the paid revive, the game over and the saved
// track position. The run itself is reached through Modules::runWorld.
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Graphic.h"
#include "state/Modules.h"
#include "state/PageBehaviour.h"
#include "state/PageTable.h"
#include "state/RaceSession.h"
#include "state/RunWorld.h"
#include "state/TrackPosition.h"

namespace zarvel {

using namespace platform;

namespace {

// Shows a page container and starts its page; false when that page is not in the scene.
bool OpenPage(GameObject* container) {
    if (!container) return false;
    GameObject* camera = Modules::GetChildGameObject(container, "MainCamera");
    auto* page = camera ? camera->GetComponent<PageBehaviour>() : nullptr;
    if (!page) return false;
    container->SetActive(true);
    if (auto* containMainGame = Modules::containMainGame.get()) containMainGame->SetActive(false);
    page->CallStart();
    return true;
}

}  // namespace

void NoRaceSession::ResetRoom() {
    Modules::startViewOnline = false;
}

void NoRaceSession::CancelRoom() {
    Modules::startViewOnline = false;
    Modules::HandleGameOver();
}

RaceSession& Modules::Race() {
    static NoRaceSession single;
    if (auto* session = raceSession.get()) return *session;
    return single;
}

void Modules::UpdateIndexRunTerrain() {
    TrackPosition* track = trackPosition.get();
    if (!track) return;
    const Vec4 v = track->GetPointRunTerrain();
    if (RoundHalfEven(v.y) < 0) return;
    indexTypeTerrain = int(RoundHalfEven(v.x));
    indexRunTerrain = int(RoundHalfEven(v.y));
    pointRunTerrain = v.z;
    pointHeroTerrain = v.w;
    listCodeTerrain = track->CodeRunTerrain();
    SaveIndexTypeTerrain();
    SaveIndexRunTerrain();
    SavePointRunTerrain();
    SavePointHeroTerrain();
    SaveCodeRunTerrain();
}

bool Modules::HandleReborn() {
    // 2^n keys for the n-th revive of the run; far beyond any balance once n is large.
    const long long price = timeSaveMe >= 31 ? (1LL << 31) : (1LL << timeSaveMe);
    if (totalKey < price) return false;
    totalKey -= int(price);
    SaveKey();
    if (auto* world = runWorld.get())
        world->RebornRunner();
    else
        RebornGame();
    return true;
}

void Modules::RebornGame() {
    statusGame = StatusGame::play;
    speedAddMoreUse = 1;
    useSkis = usePower = useMagnet = useRocket = useJumper = useXPoint = useCable = useBonus =
        false;
    distanceEnemy = 2;
    timeSaveMe += 1;
    if (panelCrackGlass) panelCrackGlass.get()->SetActive(false);
    runGameOverEffect = false;
    getPointFirst = false;
}

void Modules::HandleGameOver() {
    ++gameOvers;
    CheckShowAds();
    UpdateIndexRunTerrain();
    showScorePlay = true;
    totalCoin += coinPlayer;
    SaveCoin();
    bool opened = false;
    if (scorePlayer > totalScore) {
        totalScore = scorePlayer;
        SaveScore();
        opened = OpenPage(containHighScore.get());
    } else if (totalMysteryBox >= 1) {
        nextPageOpenBox = PageId::achievement;
        opened = OpenPage(containOpenBox.get());
    } else {
        opened = OpenPage(containAchievement.get());
    }
    if (opened) return;
    // The page that follows a run is not in this build: straight back to the menu, so the
    // next run can start.
    Log::Get().info("game over: no result page in the scene, back to the menu");
    if (auto* world = runWorld.get()) world->ReturnToMenu();
}

void Modules::SetAllowHoverbike(bool valueSet) {
    if (allowUseHoverbike == valueSet) return;
    allowUseHoverbike = valueSet;
    if (!containButtonBuy) return;
    Transform* button = containButtonBuy.get()->transform().Find("headStart");
    Transform* lock = button ? button->Find("IconLock") : nullptr;
    if (!lock) return;
    if (auto* g = lock->gameObject()->GetComponent<Graphic>()) g->SetEnabled(!valueSet);
    for (auto* child : lock->children()) child->gameObject()->SetActive(!valueSet);
}

}  // namespace zarvel
