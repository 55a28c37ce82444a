#include "scenes/LoadingScene.h"

#include <functional>

#include "lang/AllLanguages.h"
#include "online/GetCountryPlayer.h"
#include "online/LoadListEnemy.h"
#include "platform/anim/Animator.h"
#include "platform/app/Settings.h"
#include "platform/assets/AssetPaths.h"
#include "platform/assets/ImageCodec.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/text/FontLibrary.h"
#include "platform/ui/Gradient.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "progression/ListCharacterUse.h"
#include "run/CreatePoolTerrains.h"
#include "run/PowerUp.h"
#include "run/TrackDecoration.h"
#include "run/TrackLibrary.h"
#include "scenes/GameContent.h"
#include "scenes/UiArt.h"
#include "scenes/UiBuilder.h"
#include "startup/ListResourcesGame.h"
#include "startup/LoadController.h"
#include "startup/LoadDataGame.h"
#include "startup/RunEffectPanel.h"
#include "startup/SplashManager.h"
#include "startup/StartupTiming.h"

namespace zarvel {

using namespace platform;

namespace {

// Starts the loading sequence once every object of the scene has woken.
class LoadingStarter : public Behaviour {
public:
    LoadController* controller = nullptr;
    void Start() override {
        if (controller) controller->CallStart();
    }
};

const Color kSkyTop = Color::FromHex(0x3a8fd9);
const Color kSkyLow = Color::FromHex(0xfbd38d);
const Color kBarStart = Color::FromHex(0xffb020);
const Color kBarEnd = Color::FromHex(0x48d17a);
const Color kCurtain = Color::FromHex(0x14202b);

GameObject* BuildCurtain(GameObject* canvas) {
    GameObject* panel = UiBuilder::Curtain(canvas, kCurtain);
    auto* animator = panel->AddComponent<Animator>();
    animator->controller = AnimatorController::TransitionPanel();
    // The shutters take the whole wait before the scene change to meet, so the screen is
    // never a still, empty curtain.
    animator->speed = 0.4f;
    panel->AddComponent<RunEffectPanel>()->startOpen = false;
    panel->SetActive(false);
    return panel;
}

// The clips of the registry from the generated sounds, and the sources that play them:
// one for the music, the rest for one-shots.
void LoadSounds(ListResourcesGame* resources) {
    auto load = [](const char* name) {
        std::string err;
        std::string path = AssetPaths::FindGenerated(std::string("sounds/") + name + ".wav");
        auto clip = path.empty() ? nullptr : AudioClip::Load(path, &err);
        if (!clip)
            Log::Get().warn("sound {} unavailable: {}", name, path.empty() ? "not found" : err);
        return clip;
    };
#define ZARVEL_LOAD_CLIP(type, name, value) resources->name = load(#name);
    ZARVEL_MODULES_AUDIO_CLIPS(ZARVEL_LOAD_CLIP)
#undef ZARVEL_LOAD_CLIP
    for (const char* name : {"Music", "Effects"}) {
        auto* go = GameObject::Create(name, &resources->transform());
        resources->audioSource.push_back(go->AddComponent<AudioSource>());
    }
}

}  // namespace

void LoadingScene::Build(Scene&) {
    // Objects that the main scene needs survive the switch.
    auto* resources = GameObject::Create("Resources");
    SceneManager::DontDestroyOnLoad(resources);
    auto* listResources = resources->AddComponent<ListResourcesGame>();
    resources->AddComponent<LoadListEnemy>();
    // The player's country, once per start: the language guess, then geocoding where the
    // player gave a location.
    auto* country = GameObject::Create("GetCountryPlayer")->AddComponent<GetCountryPlayer>();
    country->geocodeBase = Settings::Get("geocode-url").empty() ? Settings::Get("score-url")
                                                                : Settings::Get("geocode-url");
    while (!country->geocodeBase.empty() && country->geocodeBase.back() == '/')
        country->geocodeBase.pop_back();
    SceneManager::DontDestroyOnLoad(country->gameObject());
    // The language list's badges, drawn by the asset generator; a missing one shows the
    // language's name alone (and is logged).
    UiArt::LanguageFlags(listResources->listIconLang);
    // The power-up timers' icons, each at its row's place, the rewards' (coins, keys,
    // hoverboards, head starts, score boosters), the boosters' and the placeholder avatar.
    for (const PowerUp& powerUp : PowerUp::All()) {
        if (powerUp.iconIndex < 0 || !powerUp.iconArt) continue;
        auto& icons = listResources->listIconItem;
        if (icons.size() <= size_t(powerUp.iconIndex)) icons.resize(size_t(powerUp.iconIndex) + 1);
        icons[size_t(powerUp.iconIndex)] = UiArt::Get(powerUp.iconArt);
    }
    for (const char* art :
         {"icon_coin", "icon_key", "icon_hoverboard", "icon_headstart", "icon_scorebooster"})
        listResources->listIconBonus.push_back(UiArt::Get(art));
    // Each challenge letter shows its own model, made by the track's decorator when a
    // letter pickup takes it.
    for (char c = 'A'; c <= 'Z'; ++c) {
        const std::string letter(1, c);
        listResources->listChallenge.push_back(
            {letter, Prefab("Letter" + letter, [letter](Transform* parent) {
                 auto* go = GameObject::Create("Letter" + letter, parent);
                 TrackObjectDesc d;
                 d.kind = TrackKind::letter;
                 d.name = "Letter" + letter;
                 d.size = {1.3f, 1.3f, 0.4f};
                 TrackDecoration::Apply(go, d);
                 return go;
             })});
    }
    listResources->iconHeadStart = UiArt::Get("icon_headstart");
    listResources->iconScoreBooster = UiArt::Get("icon_scorebooster");
    listResources->iconAvatarNull = UiArt::Get("icon_avatar");
    for (int i = 0; i < FontLibrary::kLanguageCount; ++i) {
        auto pair = FontLibrary::ForLanguage(i);
        listResources->listFontLangA.push_back(pair.headings);
        listResources->listFontLangB.push_back(pair.notes);
    }
    StartupTiming::Mark("fonts");
    LoadSounds(listResources);
    StartupTiming::Mark("sounds");
    GameContent::Load();
    StartupTiming::Mark("content");
    auto* characters = resources->AddComponent<ListCharacterUse>();
    characters->listHeroUse = GameContent::characters().MakeTemplates(&resources->transform());
    characters->listSkisUse = GameContent::characters().MakeBoardTemplates(&resources->transform());
    characters->CopyToModules();  // the menus are built before it starts
    auto* pool = GameObject::Create("PoolTerrains");
    GameContent::track().FillPool(*pool->AddComponent<CreatePoolTerrains>());
    StartupTiming::Mark("characters");
    auto* others = GameObject::Create("PoolOthers");
    SceneManager::DontDestroyOnLoad(others);

    GameObject::Create("Splash")->AddComponent<SplashManager>();
    auto* load = GameObject::Create("LoadDataGame")->AddComponent<LoadDataGame>();
    load->listResources = resources;

    // The page: sky, title, bar, caption, and the curtain that closes before the switch.
    GameObject* canvas = UiBuilder::Canvas("Canvas");
    auto* sky = UiBuilder::Full("Background", canvas)->AddComponent<Image>();
    auto* gradient = sky->gameObject()->AddComponent<Gradient>();
    gradient->colorStart = kSkyTop;
    gradient->colorEnd = kSkyLow;
    auto* title = UiBuilder::Label(UiBuilder::Rect("Title", canvas, {0, 150}, {440, 140}),
                                   AllLanguages::gameName, 84, Color::FromHex(0xffffff));
    title->gameObject()->AddComponent<Shadow>()->effectDistance = Vec2(3, -5);

    GameObject* track = UiBuilder::Rect("BarTrack", canvas, {0, -230}, {368, 30});
    UiBuilder::RoundedImage(track, 15, {0, 0, 0, 0.3f});
    GameObject* barObject = UiBuilder::Rect("ImgProgress", track, {0, 0}, {358, 20});
    auto* bar = UiBuilder::RoundedImage(barObject, 10, kBarStart);
    bar->type = Image::Type::Filled;
    bar->fillMethod = Image::FillMethod::Horizontal;
    bar->SetFillAmount(0);

    auto* caption =
        UiBuilder::Label(UiBuilder::Rect("TextWaitAMoment", canvas, {0, -280}, {440, 44}), "", 26,
                         Color::FromHex(0xffffff));
    // An outline keeps the caption readable over the pale lower sky.
    auto* outline = caption->gameObject()->AddComponent<Shadow>();
    outline->outline = true;
    outline->effectColor = Color{0.08f, 0.12f, 0.2f, 0.75f};
    listResources->textWaitAMoment = caption;

    auto* controller = GameObject::Create("LoadController")->AddComponent<LoadController>();
    controller->poolTerrains = pool;
    controller->poolOthers = others;
    controller->imgProgress = bar;
    controller->colorStart = kBarStart;
    controller->colorEnd = kBarEnd;
    controller->effectPanel = BuildCurtain(canvas);
    GameObject::Create("Starter")->AddComponent<LoadingStarter>()->controller = controller;
}

}  // namespace zarvel
