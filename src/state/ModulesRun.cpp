// The registry's run operations: the per-run reset and the shared sound routines.
#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/Text.h"
#include "state/Modules.h"
#include "state/RivalListSource.h"

namespace zarvel {

using namespace platform;

namespace {
void Hide(GameObject* go) {
    if (go) go->SetActive(false);
}
// Removes what the container holds but keeps the container itself; a null container is allowed.
void DestroyChildren(GameObject* go) {
    if (!go) return;
    for (auto* child : go->transform().children()) GameObject::Destroy(child->gameObject());
}
}  // namespace

void Modules::ResetGame() {
    statusGame = StatusGame::menu;
    startBonusRoad = false;
    speedGame = 0.78f;
    speedAddMoreUse = 1.0f;
    timePlayer = 0;
    coinPlayer = 0;
    scorePlayer = 0;
    distanceRun = 0;
    xPointPlayer = 1;
    numberXpoint = 1;
    useSkis = usePower = useMagnet = useRocket = useJumper = useXPoint = useCable = useBonus =
        false;
    allowUseHoverbike = true;
    distanceEnemy = 1;
    timeSaveMe = 0;
    totalMysteryBox = 0;
    pitchCoin = 0.95f;
    oldTime = 0;
    showScorePlay = runGameOverEffect = getPointFirst = false;
    // The mission's count and the challenge's letters start again with every run.
    ResetMissions();
    ResetChallenge();
    Hide(panelCrackGlass.get());
    if (auto* rivals =
            listResources ? listResources.get()->GetComponent<RivalListSource>() : nullptr)
        rivals->CallStart();
    for (auto* panel :
         {panelHighScoreNow.get(), panelViewEnemy.get(), panelBonus.get(), panelBGEffectBonus.get(),
          panelTextEffectBonus.get(), panelTextEffectWinLose.get(), parentResultOnline.get()})
        Hide(panel);
    if (gameGuide == GameGuide::YES) stepGuide = 0;
    if (gameGuide == GameGuide::YES && panelGameGuide) {
        for (auto* child : panelGameGuide.get()->transform().children())
            child->gameObject()->SetActive(true);
        if (auto* guide = panelGameGuide.get()->transform().Find("TextGuide"))
            if (auto* text = guide->gameObject()->GetComponent<Text>()) text->SetText("Swipe left");
        if (auto* arrow = panelGameGuide.get()->transform().Find("ArrowGuide"))
            arrow->SetLocalEulerAngles({0, 0, 0});
        if (auto* icon = panelGameGuide.get()->transform().Find("IconItemBuy"))
            if (auto* image = icon->gameObject()->GetComponent<Graphic>()) image->SetEnabled(false);
    }
    DestroyChildren(containButtonBuy.get());
    DestroyChildren(containMesItems.get());
    if (textXPointPlay) {
        std::string shown = "x";
        shown += std::to_string(xPointPlayer);
        textXPointPlay.get()->SetText(shown);
    }
    startViewOnline = false;
}

void Modules::PlayAudioClipFree(const AudioClipRef& audio, bool typeCoin) {
    if (!audio || volumeAction < 1) return;
    const float now = float(Time::time);
    if (typeCoin) {
        if (oldTimePlayCoin > 0 && now - oldTimePlayCoin < 0.1f) return;
        if (oldTime == 0 || now - oldTime >= 0.5f)
            pitchCoin = minPitchCoin;
        else
            pitchCoin = std::min(pitchCoin + numChangePith, maxPitchCoin);
        oldTime = now;
    }
    if (audioSource.empty()) return;
    AudioSource* source = audioSource.front().get();
    for (const auto& handle : audioSource)
        if (auto* s = handle.get(); s && !s->isPlaying()) {
            source = s;
            break;
        }
    if (!source) return;
    source->clip = audio;
    source->loop = false;
    source->pitch = typeCoin ? pitchCoin : 1.0f;
    if (typeCoin) oldTimePlayCoin = now;
    source->Play();
}

// Loops a clip on the object's own AudioSource, adding one only if it has none, so a second call
// changes the clip instead of layering another loop over it.
void Modules::PlayAudioClipLoop(const AudioClipRef& audio, Transform* tran) {
    if (!tran) return;
    auto* source = tran->gameObject()->GetComponent<AudioSource>();
    if (!source) source = tran->gameObject()->AddComponent<AudioSource>();
    source->clip = audio;
    // The level is read once here; a later change of volumeBackground does not reach this source
    // by itself.
    source->volume = float(volumeBackground);
    source->loop = true;
    source->Play();
}

}  // namespace zarvel
