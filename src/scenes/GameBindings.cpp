#include "scenes/GameBindings.h"

#include <map>
#include <string_view>

#include "lang/AllLanguages.h"
#include "platform/app/StateDump.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "run/EnemyController.h"
#include "run/HeroController.h"
#include "run/HeroControllerHooks.h"
#include "run/TerrainController.h"
#include "state/Modules.h"

namespace zarvel {

using namespace platform;

namespace {

const TextList* GuideText(std::string_view key) {
    static const std::map<std::string_view, const TextList*> table = {
        {"playSwipeLeft", &AllLanguages::playSwipeLeft},
        {"playSwipeRight", &AllLanguages::playSwipeRight},
        {"playSwipeUp", &AllLanguages::playSwipeUp},
        {"playSwipeDown", &AllLanguages::playSwipeDown},
        {"playUseHoverboard", &AllLanguages::playUseHoverboard},
        {"playUseHoverbike", &AllLanguages::playUseHoverbike},
        {"playBeginMove", &AllLanguages::playBeginMove},
    };
    auto it = table.find(key);
    return it == table.end() ? nullptr : it->second;
}

std::string Localised(const TextList& list) {
    size_t i = size_t(Modules::indexLanguage);
    return i < list.size() ? list[i] : list.front();
}

Text* TextOn(GameObject* go) {
    return go ? go->GetComponent<Text>() : nullptr;
}

nlohmann::json TextOf(Text* t) {
    return t ? nlohmann::json(t->text) : nlohmann::json(nullptr);
}

}  // namespace

void GameBindings::Install() {
    TerrainController::setText = [](Text* t, const std::string& s) {
        if (t) t->SetText(s);
    };
    TerrainController::setObjectText = [](GameObject* go, const std::string& s) {
        if (auto* t = TextOn(go)) t->SetPlainText(s);
    };
    TerrainController::getObjectText = [](GameObject* go) {
        auto* t = TextOn(go);
        return t ? t->text : std::string();
    };
    TerrainController::setPicture = [](GameObject* go, TerrainController::SpriteRef sprite) {
        if (auto* img = go ? go->GetComponent<Image>() : nullptr; img && sprite)
            img->sprite = *sprite;
    };
    TerrainController::getPicture = [](GameObject* go) -> TerrainController::SpriteRef {
        auto* img = go ? go->GetComponent<Image>() : nullptr;
        return img && img->sprite ? std::make_shared<Sprite>(img->sprite) : nullptr;
    };
    TerrainController::groundNear = [] {
        auto* hero = Modules::mainCharacter ? Modules::mainCharacter->GetComponent<HeroController>()
                                            : nullptr;
        return hero ? hero->GetGroundNear() : 0.0f;
    };
    TerrainController::textPlayHighScore = [] { return Localised(AllLanguages::playHighScore); };

    HeroControllerHooks::playAudioClipFree = [](const std::shared_ptr<AudioClip>& clip, bool coin) {
        Modules::PlayAudioClipFree(clip, coin);
    };
    HeroControllerHooks::setGuideText = [](GameObject* textGuide, std::string_view key) {
        auto* list = GuideText(key);
        if (auto* t = TextOn(textGuide); t && list) t->SetText(Localised(*list));
    };

    StateDump::AddSection("hero", []() -> nlohmann::json {
        auto* hero = Modules::mainCharacter ? Modules::mainCharacter->GetComponent<HeroController>()
                                            : nullptr;
        return hero ? hero->DumpState() : nlohmann::json(nullptr);
    });
    StateDump::AddSection("enemy", []() -> nlohmann::json {
        auto enemies = Modules::containMainGame
                           ? Modules::containMainGame->GetComponentsInChildren<EnemyController>()
                           : std::vector<EnemyController*>{};
        return enemies.empty() ? nlohmann::json(nullptr) : enemies.front()->DumpState();
    });
    StateDump::AddSection("track", []() -> nlohmann::json {
        auto* t = TerrainController::Main();
        return t ? t->TrackState() : nlohmann::json(nullptr);
    });
    StateDump::AddSection("texts", [] {
        return nlohmann::json{{"textScorePlay", TextOf(Modules::textScorePlay)},
                              {"textCoinPlay", TextOf(Modules::textCoinPlay)},
                              {"textXPointPlay", TextOf(Modules::textXPointPlay)},
                              {"textHighScore", TextOf(Modules::textHighScore)}};
    });
}

}  // namespace zarvel
