#include "scenes/GameBindings.h"

#include <map>
#include <string_view>

#include "lang/AllLanguages.h"
#include "platform/app/StateDump.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "run/AutoPlayer.h"
#include "run/BarrierInformation.h"
#include "run/EnemyController.h"
#include "run/HeroController.h"
#include "run/MessageSaveMe.h"
#include "run/PageMainGame.h"
#include "run/PanelShowUseItem.h"
#include "run/TerrainController.h"
#include "services/Recorder.h"
#include "state/Modules.h"

namespace zarvel {

using namespace platform;

namespace {

nlohmann::json TextOf(Text* t) {
    return t ? nlohmann::json(t->text) : nlohmann::json(nullptr);
}

}  // namespace

void GameBindings::Install() {
    StateDump::AddSection("recording", []() -> nlohmann::json {
        auto* rec = Recorder::Instance;
        if (!rec) return nullptr;
        auto* page = PageMainGame::Current();
        return {{"enabled", rec->enabled()},
                {"recording", rec->isRecording()},
                {"paused", rec->isPaused()},
                {"availableVideo", rec->isAvailableVideo},
                {"statusRecord", page ? page->statusRecord : 0},
                {"lastVideo", rec->lastVideo()},
                {"shareWindow", rec->shareWindow().isOpen()}};
    });
    StateDump::AddSection("hero", []() -> nlohmann::json {
        auto* hero = HeroController::Main();
        return hero ? hero->DumpState() : nlohmann::json(nullptr);
    });
    StateDump::AddSection("autoplay", []() -> nlohmann::json {
        GameObject* player = GameObject::Find("/AutoPlayer");
        auto* a = player ? player->GetComponent<AutoPlayer>() : nullptr;
        if (!a) return nullptr;
        return {{"runsStarted", a->runsStarted},
                {"gestures", a->gestures},
                {"crashes", a->crashes},
                {"revives", a->revives},
                {"crashReports", a->crashReports}};
    });
    StateDump::AddSection("run", [] {
        nlohmann::json items = nlohmann::json::object();
        for (auto* p : PanelShowUseItem::All())
            items[std::string(TypeItemsName(p->codeItemNow))] = p->StepsLeft();
        auto* hero = HeroController::Main();
        auto* mes = Modules::mesSaveMeBox
                        ? Modules::mesSaveMeBox.get()->GetComponent<MessageSaveMe>()
                        : nullptr;
        nlohmann::json typeDie = nullptr;
        if (hero && hero->lastTypeDie)
            typeDie = std::string(kTypeFallingNames[int(*hero->lastTypeDie)]);
        return nlohmann::json{
            {"coinPlayer", Modules::coinPlayer},
            {"xPointPlayer", Modules::xPointPlayer},
            {"powerUps", std::move(items)},
            {"distanceEnemy", Modules::distanceEnemy},
            {"typeDie", std::move(typeDie)},
            {"saveMe", mes ? mes->DumpState() : nlohmann::json{{"shown", false}}}};
    });
    StateDump::AddSection("enemy", []() -> nlohmann::json {
        auto enemies =
            Modules::containMainGame
                ? Modules::containMainGame.get()->GetComponentsInChildren<EnemyController>()
                : std::vector<EnemyController*>{};
        return enemies.empty() ? nlohmann::json(nullptr) : enemies.front()->DumpState();
    });
    StateDump::AddSection("track", []() -> nlohmann::json {
        auto* t = TerrainController::Main();
        return t ? t->TrackState() : nlohmann::json(nullptr);
    });
    StateDump::AddSection("texts", [] {
        return nlohmann::json{{"textScorePlay", TextOf(Modules::textScorePlay.get())},
                              {"textCoinPlay", TextOf(Modules::textCoinPlay.get())},
                              {"textXPointPlay", TextOf(Modules::textXPointPlay.get())},
                              {"textHighScore", TextOf(Modules::textHighScore.get())}};
    });
}

}  // namespace zarvel
