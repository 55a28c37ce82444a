#include "scenes/FriendsPages.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <type_traits>

#include "online/FacebookController.h"
#include "online/MessageInviteFB.h"
#include "online/MessageShareFB.h"
#include "online/PageAchievement.h"
#include "online/SocialTokenPrefs.h"
#include "platform/anim/Animator.h"
#include "platform/app/StateDump.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/social/SocialClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/Text.h"
#include "run/PageMainGame.h"
#include "scenes/PageStyle.h"
#include "scenes/UiBuilder.h"
#include "state/ButtonStatus.h"
#include "state/DeactiveMessageBox.h"
#include "state/Modules.h"
#include "ui/PageMainMenu.h"

namespace zarvel {

using namespace platform;

namespace {

using namespace pagestyle;
const Color kPanel = Color::FromHex(0x1d3557);
const Color kNetwork = Color::FromHex(0x3b5998);
const Color kInk = Color::FromHex(0x1d3557);

Text* Words(GameObject* parent, const std::string& name, Vec2 offset, Vec2 size, float fontSize,
            Color color) {
    return UiBuilder::FitLabel(parent, name, offset, size, fontSize, color, 10);
}

// A dialog as the menu's others: shade, panel, opening and closing animations, hidden.
GameObject* Dialog(GameObject* canvas, const std::string& name, GameObject** panelOut) {
    auto* box = UiBuilder::Full(name, canvas);
    UiBuilder::Full("Shade", box)->AddComponent<Image>()->color = Color{0.02f, 0.05f, 0.1f, 0.55f};
    auto* panel = UiBuilder::Rect("Panel", box, {0, 0}, {400, 380});
    UiBuilder::RoundedImage(panel, 28, Color{kPanel.r, kPanel.g, kPanel.b, 0.96f});
    panel->AddComponent<Shadow>()->effectDistance = Vec2(0, -6);
    Animator::AddDialogAnimator(box);
    box->AddComponent<DeactiveMessageBox>();
    box->SetActive(false);
    *panelOut = panel;
    return box;
}

template <class M>
M* MessageBox(GameObject* canvas, const std::string& name, const std::string& buttonName,
              GameObject*& boxOut) {
    GameObject* panel = nullptr;
    boxOut = Dialog(canvas, name, &panel);
    auto* m = boxOut->AddComponent<M>();
    Text* title = Words(panel, "TextTitle", {0, 135}, {320, 62}, 32, kGold);
    title->gameObject()->AddComponent<Shadow>()->effectDistance = Vec2(2, -2);
    m->textTitle = title;
    m->textNote = Words(panel, "TextNote", {0, 20}, {340, 150}, 22, kWhite);
    auto* close = UiBuilder::Rect("ButtonClose", panel, {170, 160}, {56, 56});
    UiBuilder::RoundedImage(close, 24, kRed);
    Words(close, "Text", {0, 0}, {40, 40}, 28, kWhite)->SetPlainText("X");
    close->AddComponent<Button>()->onClick.AddListener([m] { m->ButtonCloseClick(); });
    auto* go = UiBuilder::Rect(buttonName, panel, {0, -125}, {260, 70});
    UiBuilder::RoundedImage(go, 18, kNetwork);
    m->textButton = Words(go, "Text", {0, 0}, {240, 60}, 26, kWhite);
    auto* button = go->AddComponent<Button>();
    if constexpr (std::is_same_v<M, MessageShareFB>)
        button->onClick.AddListener([m] { m->ButtonShareClick(); });
    else
        button->onClick.AddListener([m] { m->ButtonInviteClick(); });
    return m;
}

nlohmann::json Section() {
    SocialClient* client = SocialClient::Current();
    auto* fb = FacebookController::Current();
    const bool loggedIn = FacebookController::IsLoggedIn();
    nlohmann::json pages = {{"login", client && client->loginPage()},
                            {"share", client && client->sharePage()},
                            {"invite", client && client->invitePage()}};
    nlohmann::json friends = nullptr;
    if (fb) {
        friends = nlohmann::json::array();
        for (const FriendScore& f : fb->scoresList)
            friends.push_back({{"name", FacebookController::FirstName(f.name)},
                               {"score", f.score},
                               {"id", f.id}});
    }
    // The token never leaves the client; the code is on the screen anyway.
    return {{"loggedIn", loggedIn},
            {"userId", loggedIn ? nlohmann::json(Modules::fbID) : nlohmann::json(nullptr)},
            {"firstName", Modules::fbName},
            {"avatar", Modules::fbMyAvatar != nullptr},
            {"friendsCount", fb ? nlohmann::json(fb->scoresList.size()) : nlohmann::json(nullptr)},
            {"friends", friends},
            {"rivals", Modules::fbNameEnemy},
            {"rivalScores", Modules::fbHighScore},
            {"loginCode", client && !client->userCode().empty() ? nlohmann::json(client->userCode())
                                                                : nlohmann::json(nullptr)},
            {"pages", pages},
            {"clipboard", client ? client->lastClipboard() : std::string()},
            {"bonusFacebook", std::string(Modules::bonusFacebook.Text())},
            {"coinMaxInvite", Modules::coinMaxInvite}};
}

}  // namespace

void FriendsPages::Install(const std::string& graphBase, const std::string& dataDir) {
    if (!SocialClient::Current())
        Engine::Get().AddSystem<SocialClient>(graphBase,
                                              std::make_unique<SocialTokenPrefs>(dataDir));
    StateDump::AddSection("social", Section);
}

void FriendsPages::BuildDialogs(GameObject* canvas, PageMainGame* page, PageMainMenu* menu) {
    // Made with the first main scene, once the saved data (and the store's key) is loaded;
    // it stays for the rest of the game.
    if (!FacebookController::Current()) {
        auto* go = GameObject::Create("FacebookController");
        SceneManager::DontDestroyOnLoad(go);
        go->AddComponent<FacebookController>();
    }
    MessageBox<MessageShareFB>(canvas, "ShareFBBox", "ButtonShare", menu->shareFBBox);
    MessageBox<MessageInviteFB>(canvas, "InviteFBBox", "ButtonInvite", menu->inviteFBBox);

    // Under the key and hoverboard counters on the menu's right.
    GameObject* root = page->containUIMenu;
    auto place = [root](const char* name, float y) {
        auto* go = GameObject::Create(name, &root->transform());
        go->AddComponent<RectTransform>()->Place({1, 1}, {-16, y}, {190, 48}, {1, 1});
        return go;
    };
    auto button = [&](const char* name, float y, Text*& caption, void (PageMainMenu::*click)()) {
        auto* go = place(name, y);
        auto* bg = UiBuilder::RoundedImage(go, 18, kNetwork);
        go->AddComponent<Button>()->onClick.AddListener([menu, click] { (menu->*click)(); });
        caption = Words(go, "Text", {0, 0}, {174, 40}, 20, kWhite);
        caption->gameObject()->AddComponent<Shadow>()->effectDistance = Vec2(1.5f, -2);
        auto* status = go->AddComponent<ButtonStatus>();
        status->myBackground = bg;
        status->myText = caption;
        status->enableColorBackground = kNetwork;
    };
    button("ButtonShareFB", -92, menu->textButShareFB, &PageMainMenu::ButtonShareFBClick);
    button("ButtonInviteFB", -148, menu->textButInviteFB, &PageMainMenu::ButtonInviteFBClick);
}

void FriendsPages::BuildFriendsTab(PageAchievement* p) {
    if (!p->parentListFriend) return;
    // The player's own row stays at the foot of the tab, over the scrolling friends.
    auto* row = UiBuilder::Rect("PanelMyRow", p->parentListFriend, {0, -153}, {420, 52});
    UiBuilder::RoundedImage(row, 12, Color::FromHex(0xffe8a3))->raycastTarget = false;
    p->fbIndex = Words(row, "Index", {-182, 0}, {44, 40}, 22, kInk);
    p->fbAvatar = UiBuilder::Rect("Avatar", row, {-130, 0}, {44, 44})->AddComponent<Image>();
    if (Modules::iconAvatarNull) p->fbAvatar->sprite = *Modules::iconAvatarNull;
    p->fbAvatar->preserveAspect = true;
    p->fbAvatar->raycastTarget = false;
    p->fbName = Words(row, "Name", {-6, 0}, {190, 40}, 22, kInk);
    p->fbName->alignH = TextAlignH::Left;
    p->fbScore = Words(row, "Score", {150, 0}, {110, 40}, 22, kInk);
    p->fbScore->alignH = TextAlignH::Right;
}

}  // namespace zarvel
