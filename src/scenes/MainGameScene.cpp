#include "scenes/MainGameScene.h"

#include <algorithm>

#include "lang/AllLanguages.h"
#include "platform/anim/Animator.h"
#include "platform/app/Settings.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/Text.h"
#include "run/AutoPlayer.h"
#include "run/CameraController.h"
#include "run/ChangeHeightFog.h"
#include "run/CurvedController.h"
#include "run/PageMainGame.h"
#include "run/TerrainController.h"
#include "run/WorldBendState.h"
#include "scenes/AchievementPage.h"
#include "scenes/AirItemsBuilder.h"
#include "scenes/CityLook.h"
#include "scenes/GameContent.h"
#include "scenes/MenuPages.h"
#include "scenes/RunDialogs.h"
#include "scenes/UiArt.h"
#include "scenes/UiBuilder.h"
#include "services/CallNotifications.h"
#include "services/Recorder.h"
#include "startup/RunEffectPanel.h"
#include "state/Modules.h"
#include "ui/CheckActiveMain.h"
#include "ui/CurvedWorldView.h"
#include "ui/PageBackKey.h"
#include "ui/RotateSkyBox.h"

namespace zarvel {

using namespace platform;

namespace {

// Carries the page animator's end-of-transition event to the page.
class PageAnimationEvents : public Behaviour {
public:
    PageMainGame* page = nullptr;
    PageAnimationEvents() {
        RegisterMethod("StartMainGame", [this] {
            if (page) page->StartMainGame();
        });
    }
};

// The menu layer fades out on "TriPlay" and the run starts when it has; "TriReset" brings
// the menu back at once.
std::shared_ptr<const AnimatorController> PageController() {
    auto c = std::make_shared<AnimatorController>();
    auto play = std::make_shared<AnimatorClip>();
    play->name = "Play";
    play->length = 0.35f;
    play->Add(AnimatorProperty::Alpha, {{0, Vec4(1)}, {0.35f, Vec4(0)}}, AnimatorClip::Ease::Smooth,
              "ContainUIMenu");
    play->On(0.35f, "StartMainGame");
    auto menu = std::make_shared<AnimatorClip>();
    menu->name = "Menu";
    menu->length = 0.01f;
    menu->Add(AnimatorProperty::Alpha, {{0, Vec4(1)}, {0.01f, Vec4(1)}}, AnimatorClip::Ease::Linear,
              "ContainUIMenu");
    c->AddState("Menu", menu).AddState("Play", play).AddState("Running", nullptr);
    c->AddTransition("", "Play", "TriPlay").AddTransition("Play", "Running");
    c->AddTransition("", "Menu", "TriReset");
    c->defaultState = "Menu";
    return c;
}

Text* RunNumber(GameObject* parent, const char* name, Vec2 anchor, Vec2 pos, TextAlignH align) {
    auto* go = GameObject::Create(name, &parent->transform());
    go->AddComponent<RectTransform>()->Place(anchor, pos, {220, 44}, anchor);
    auto* text = UiBuilder::Label(go, "0", 30, Color::FromHex(0xffffff));
    text->alignH = align;
    go->AddComponent<Shadow>()->effectDistance = Vec2(2, -2);
    return text;
}

}  // namespace

void MainGameScene::Build(Scene&) {
    GameContent::Load();
    const auto& content = GameContent::characters();

    // The light, sky and fog of the scene the row starts in.
    const auto& track = GameContent::track();
    const auto& scenes = track.scenes();
    size_t sceneIndex = size_t(std::max(0, Modules::indexTypeTerrain));
    const auto look = CityLook::For(
        sceneIndex < scenes.size() ? scenes[sceneIndex].theme : std::string(), &track);
    CityLook::Apply(look);

    // The gameplay recorder: kept across scenes, once.
    if (!Recorder::Instance) {
        auto* recorder = GameObject::Create("Recorder");
        SceneManager::DontDestroyOnLoad(recorder);
        recorder->AddComponent<Recorder>();
    }

    // The reminder: replaced at every start of the scene. Every day allows one, at 19:00.
    auto* reminder = GameObject::Create("CallNotifications")->AddComponent<CallNotifications>();
    for (const char* day :
         {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"})
        reminder->dayOfWeek.push_back({day, true, "19:00"});

    // The main page's container: the characters live under it, and the pool is only live
    // while it is shown.
    auto* containMainGame = GameObject::Create(PageTable::ContainerName(PageId::mainGame));
    containMainGame->AddComponent<CheckActiveMain>();

    auto* parentCam = GameObject::Create("ParentCam");
    auto* camObject = GameObject::Create("Main Camera", &parentCam->transform());
    camObject->tag = "MainCamera";
    auto* camera = camObject->AddComponent<Camera>();
    camera->fieldOfView = 62;
    camera->nearClipPlane = 0.3f;
    camera->farClipPlane = look.farClip();  // the fog hides everything beyond
    camera->clearFlags = Camera::ClearFlags::Sky;
    auto* terrain = camObject->AddComponent<TerrainController>();
    GameContent::track().FillController(*terrain);
    auto* follow = camObject->AddComponent<CameraController>();
    follow->menuRunDone = [] { return Modules::statusGame != StatusGame::menu; };
    camObject->AddComponent<ChangeHeightFog>()->onChange = [](const ChangeHeightFog& f) {
        RenderSettings::fog.start = f.fogStart;
        RenderSettings::fog.end = f.fogEnd;
    };
    // The world bending lives on its own object: the setting switches that object off,
    // and the camera with the page must stay on.
    auto* curvedWorld = GameObject::Create("CurvedWorld");
    auto* bend = curvedWorld->AddComponent<WorldBendState>();
    curvedWorld->AddComponent<CurvedController>()->bend = bend;
    curvedWorld->AddComponent<CurvedWorldView>()->bend = bend;
    auto* page = camObject->AddComponent<PageMainGame>();
    page->parentCam = parentCam;
    page->catalogue = &content;
    page->enemyLeft = &content.chaser();
    // Beside the runner and as far from the camera, so the menu shows both whole; the
    // intro brings the chaser in along the next lane, clear of the runner.
    page->pointStartEnemyLeft = {-2.4f, 0, 0.8f};
    page->introEnemyOffsetX = -3.0f;
    page->policeCar = &content.policeCar();
    page->pointPoliceCar = {5.2f, 0, -2.5f};
    auto& p = page->published;
    p.containMainGame = containMainGame;
    // The power-ups' worn models.
    {
        const auto worn = content.MakeItemTemplates(nullptr);
        for (size_t i = 0; i < worn.size(); ++i) {
            const std::string& field = content.wornItems()[i].field;
            for (auto [name, slot] : {std::pair{"itemShoeLeft", &p.itemShoeLeft},
                                      {"itemShoeRight", &p.itemShoeRight},
                                      {"itemMagnet", &p.itemMagnet},
                                      {"itemRocket", &p.itemRocket},
                                      {"itemCable", &p.itemCable}})
                if (field == name) *slot = worn[i];
        }
    }

    // The page's interface.
    GameObject* canvas = UiBuilder::Canvas("Canvas");
    auto* inputArea = UiBuilder::Full("InputArea", canvas);
    inputArea->AddComponent<Image>()->color = Color{0, 0, 0, 0};
    auto* trigger = inputArea->AddComponent<EventTrigger>();
    trigger->onPointerDown.AddListener(
        [page](const PointerEventData&) { page->InputButtonDown(); });
    trigger->onPointerHeld.AddListener(
        [page](const PointerEventData&) { page->InputButtonStay(); });
    trigger->onPointerUp.AddListener([page](const PointerEventData&) { page->InputButtonUp(); });

    auto* menu = UiBuilder::Full("ContainUIMenu", canvas);
    page->containUIMenu = menu;
    auto* tap = UiBuilder::Rect("ButtonTapToPlay", menu, {0, 150}, {300, 84});
    UiBuilder::RoundedImage(tap, 24, Color::FromHex(0x38b000));
    tap->AddComponent<Button>()->onClick.AddListener([page] { page->ClickPlayGame(true); });
    auto* tapText = UiBuilder::Label(UiBuilder::Full("Text", tap),
                                     AllLanguages::menuTapToPlay[size_t(Modules::indexLanguage)],
                                     32, Color::FromHex(0xffffff));
    tapText->bestFit = true;
    tapText->gameObject()->AddComponent<Shadow>()->effectDistance = Vec2(2, -2);

    auto* play = UiBuilder::Full("ContainUIPlay", canvas);
    page->containUIPlay = play;
    p.textScorePlay = RunNumber(play, "TextScorePlay", {1, 1}, {-16, -16}, TextAlignH::Right);
    p.textScorePlay->SetText("0000000");
    // Right of the record button: a longer score shrinks rather than running into it.
    p.textScorePlay->gameObject()->GetComponent<RectTransform>()->sizeDelta.x = 116;
    p.textScorePlay->bestFit = true;
    // The run's coins: the number beside its coin.
    p.textCoinPlay = RunNumber(play, "TextCoinPlay", {1, 1}, {-60, -62}, TextAlignH::Right);
    auto* coin = GameObject::Create("IconCoin", &play->transform());
    coin->AddComponent<RectTransform>()->Place({1, 1}, {-16, -64}, {40, 40}, {1, 1});
    auto* coinImage = coin->AddComponent<Image>();
    if (auto sprite = UiArt::Get("icon_coin")) coinImage->sprite = *sprite;
    coinImage->preserveAspect = true;
    coinImage->raycastTarget = false;
    p.textXPointPlay = RunNumber(play, "TextXPointPlay", {0, 1}, {16, -16}, TextAlignH::Left);
    auto* beat = GameObject::Create("PanelHighScoreNow", &play->transform());
    // Left of the pause button.
    beat->AddComponent<RectTransform>()->Place({0, 1}, {16, -70}, {184, 64}, {0, 1});
    UiBuilder::RoundedImage(beat, 16, Color{0, 0, 0, 0.35f});
    // The rival's picture in a frame; the placeholder until a picture arrives.
    auto* frame = UiBuilder::Rect("AvatarFrame", beat, {-60, 0}, {52, 52});
    UiBuilder::RoundedImage(frame, 26, Color::FromHex(0xffd166));
    auto* avatar = UiBuilder::Rect("Avatar", frame, {0, 0}, {46, 46})->AddComponent<Image>();
    if (Modules::iconAvatarNull) avatar->sprite = *Modules::iconAvatarNull;
    avatar->preserveAspect = true;
    auto* rival = UiBuilder::Label(UiBuilder::Rect("TextHighScore", beat, {28, 12}, {120, 28}), "",
                                   20, Color::FromHex(0xffffff));
    rival->bestFit = true;
    p.textHighScore = UiBuilder::Label(UiBuilder::Rect("TextGap", beat, {28, -14}, {120, 28}), "",
                                       22, Color::FromHex(0xffd166));
    p.panelHighScoreNow = beat;
    beat->SetActive(false);

    auto* guide = UiBuilder::Full("PanelGameGuide", play);
    // High above the runner, clear of its highest jump and of the counters at the top.
    auto* guideText = UiBuilder::Label(UiBuilder::Rect("TextGuide", guide, {0, 220}, {440, 90}), "",
                                       34, Color::FromHex(0xffffff));
    guideText->gameObject()->AddComponent<Shadow>()->effectDistance = Vec2(2, -3);
    UiBuilder::Rect("ArrowGuide", guide, {0, 145}, {64, 64});
    // The head-start button's own icon: the guide's last step points to it.
    UiArt::Picture(guide, "IconItemBuy", "icon_headstart", {0, 95}, {64, 64});
    guide->SetActive(false);
    p.panelGameGuide = guide;
    p.containMesItems = UiBuilder::Full("ContainMesItems", play);
    p.containButtonBuy = UiBuilder::Full("ContainButtonBuy", play);
    p.containEffectAddPoint = UiBuilder::Full("ContainEffectAddPoint", play);

    RunDialogs::Build(canvas, play, p);
    AirItemsBuilder::Build(Modules::poolOthers.get());
    // On an object of its own: the pages that follow a run hide the main page's canvas.
    if (Settings::Get("autoplay") == "true")
        GameObject::Create("AutoPlayer")->AddComponent<AutoPlayer>();
    GameObject::Create("SkyBox")->AddComponent<RotateSkyBox>();
    MenuPages::Build({canvas, page, containMainGame, &content, curvedWorld});
    AchievementPage::Build({page, terrain, &content});
    PageBackKey::AddToPages();
    UiBuilder::ClearTitlesOfCloseButtons(canvas);

    auto* events = canvas->AddComponent<PageAnimationEvents>();
    events->page = page;
    auto* animator = canvas->AddComponent<Animator>();
    animator->controller = PageController();
    page->pageAnimator = animator;

    // The curtain of the loading scene opens on the menu from its first frame.
    auto* curtain = UiBuilder::Curtain(canvas, Color::FromHex(0x14202b));
    auto* curtainAnim = curtain->AddComponent<Animator>();
    curtainAnim->controller = AnimatorController::TransitionPanel();
    curtainAnim->Play("Close");
    curtain->AddComponent<RunEffectPanel>();
}

}  // namespace zarvel
