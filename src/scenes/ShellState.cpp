#include "scenes/ShellState.h"

#include <string>
#include <vector>

#include "platform/app/StateDump.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/device/Device.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "state/DeactiveMessageBox.h"
#include "state/Modules.h"
#include "state/PageBehaviour.h"
#include "ui/KeyboardFocus.h"

namespace zarvel {

using namespace platform;

namespace {

std::vector<std::string>& OpenedUrls() {
    static std::vector<std::string> urls;
    return urls;
}

nlohmann::json Section() {
    nlohmann::json pages = nlohmann::json::array();
    for (GameObject* page : {Modules::containMainGame.get(), Modules::containHeroConstruct.get(),
                             Modules::containShopItem.get(), Modules::containAchievement.get(),
                             Modules::containHighScore.get(), Modules::containOpenBox.get()})
        if (page && !page->IsDestroyed() && page->activeInHierarchy())
            pages.push_back(page->name());

    // Every dialog carries DeactiveMessageBox; the open ones are those shown.
    nlohmann::json dialogs = nlohmann::json::array();
    if (auto* canvas = GameObject::Find("/Canvas"))
        for (auto* box : canvas->GetComponentsInChildren<DeactiveMessageBox>(false))
            dialogs.push_back(box->gameObject()->name());
    if (auto* count = GameObject::Find("/Canvas/MesCountTime"); count && count->activeInHierarchy())
        dialogs.push_back(count->name());

    nlohmann::json music = nullptr;
    if (auto* camera = GameObject::Find("/ParentCam/Main Camera"))
        if (auto* source = camera->GetComponent<AudioSource>())
            music = {{"playing", source->isPlaying()},
                     {"volume", source->volume},
                     {"loop", source->loop},
                     {"hasClip", source->clip != nullptr}};

    const auto& b = RenderSettings::bending;
    nlohmann::json countdown = nullptr;
    if (auto* number = GameObject::Find("/Canvas/MesCountTime/EffectCount(Clone)"))
        if (auto* text = number->GetComponent<Text>()) countdown = text->text;

    // Every shown text of the interface, by path, as the player reads it.
    nlohmann::json texts = nlohmann::json::object();
    for (auto* canvas : {GameObject::Find("/Canvas"), GameObject::Find("/ContainHighScore/Canvas")})
        if (canvas && canvas->activeInHierarchy())
            for (auto* text : canvas->GetComponentsInChildren<Text>(false))
                if (!text->text.empty()) texts[text->gameObject()->Path()] = text->text;

    // Scroll lists by path: 1 at the top, 0 at the bottom.
    nlohmann::json lists = nlohmann::json::object();
    if (auto* canvas = GameObject::Find("/Canvas"))
        for (auto* list : canvas->GetComponentsInChildren<ScrollRect>(false))
            lists[list->gameObject()->Path()] = list->verticalNormalizedPosition();

    std::string focus;
    if (auto* camera = GameObject::Find("/ParentCam/Main Camera"))
        if (auto* keys = camera->GetComponent<KeyboardFocus>()) focus = keys->focusPath();

    return {{"activePages", pages},
            {"openDialogs", dialogs},
            {"timeScale", Time::timeScale},
            {"gameTime", Time::time},
            {"countdown", countdown},
            {"music", music},
            {"bending", {{"enabled", b.enabled}, {"bendX", b.bendX}, {"bendY", b.bendY}}},
            {"skyRotation", RenderSettings::sky ? RenderSettings::sky->rotation : 0.0f},
            {"openedUrls", OpenedUrls()},
            {"focus", focus},
            {"lists", lists},
            {"visibleTexts", texts}};
}

}  // namespace

bool ShellState::MenuIsUp() {
    return Modules::statusGame == StatusGame::menu && Modules::containMainGame &&
           Modules::containMainGame.get()->activeInHierarchy() && Modules::mainCharacter.get();
}

namespace {
// The page containers a page switch from the main page can reach.
constexpr const char* kShowablePages[] = {"ContainHeroConstruct", "ContainShopItem",
                                          "ContainAchievement", "ContainHighScore",
                                          "ContainOpenBox"};
}  // namespace

bool ShellState::IsShowablePage(const std::string& container) {
    for (const char* name : kShowablePages)
        if (container == name) return true;
    return false;
}

std::string ShellState::ShowablePages() {
    std::string list;
    for (const char* name : kShowablePages) list += (list.empty() ? "" : ", ") + std::string(name);
    return list;
}

bool ShellState::ShowPage(const std::string& container) {
    for (GameObject* page : {Modules::containHeroConstruct.get(), Modules::containShopItem.get(),
                             Modules::containAchievement.get(), Modules::containHighScore.get(),
                             Modules::containOpenBox.get()})
        if (page && page->name() == container)
            return PageBehaviour::SwitchPage(Modules::containMainGame.get(), page);
    return false;
}

void ShellState::Install(bool headless) {
    OpenedUrls().clear();
    if (headless)
        Device::SetUrlOpener([](const std::string& url) {
            OpenedUrls().push_back(url);
            return true;
        });
    StateDump::AddSection("shell", Section);
}

}  // namespace zarvel
