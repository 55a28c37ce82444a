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
#include "state/PageTable.h"
#include "ui/KeyboardFocus.h"

namespace zarvel {

using namespace platform;

namespace {

// A function-local static, built on first use; Install and Section both reach the same list
// through this reference.
std::vector<std::string>& OpenedUrls() {
    static std::vector<std::string> urls;
    return urls;
}

nlohmann::json Section() {
    nlohmann::json pages = nlohmann::json::array();
    for (const PageTable::Entry& entry : PageTable::kPages)
        if (GameObject* page = PageTable::Container(entry.id);
            page && !page->IsDestroyed() && page->activeInHierarchy())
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

// Every page but the main one can be reached from the main page.
bool ShellState::IsShowablePage(const std::string& container) {
    PageId id;
    return PageTable::FindByName(container, id) && id != PageId::mainGame;
}

std::string ShellState::ShowablePages() {
    std::string list;
    for (const PageTable::Entry& entry : PageTable::kPages)
        if (entry.id != PageId::mainGame)
            list += (list.empty() ? "" : ", ") + std::string(entry.container);
    return list;
}

bool ShellState::ShowPage(const std::string& container) {
    PageId id;
    if (!PageTable::FindByName(container, id) || id == PageId::mainGame) return false;
    GameObject* page = PageTable::Container(id);
    if (!page || page->name() != container) return false;
    return PageBehaviour::SwitchPage(PageTable::Container(PageId::mainGame), page);
}

void ShellState::Install(bool headless) {
    OpenedUrls().clear();
    // Without headless the current opener stays in place and nothing adds to the list, so
    // openedUrls stays empty.
    if (headless)
        Device::SetUrlOpener([](const std::string& url) {
            OpenedUrls().push_back(url);
            return true;
        });
    StateDump::AddSection("shell", Section);
}

}  // namespace zarvel
