/*
 * Creates the advertising controller and fills it from the settings: the provider, then the unit
 * names for banner, interstitial, rewarded and native adverts. Build hands the provider name on
 * unchecked, so CheckProvider is the place where a wrong setting is reported.
 */
#include "scenes/AdvertsBuilder.h"

#include "platform/ads/LocalAdProvider.h"
#include "platform/app/Settings.h"
#include "platform/assets/AssetPaths.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "services/ADSController.h"
#include "state/Modules.h"

namespace zarvel {

using namespace platform;

namespace {
// Pictures that cannot be found are left out, so the look may hold fewer than six. The link is
// composed once, from the value linkChange has at that moment.
HouseAdvertLook HouseLook() {
    HouseAdvertLook look;
    look.title = "Zarvel";
    look.tagline = "Run the city. Ride the boards. Race a friend.";
    for (const char* art : {"ui/icon_hoverboard.png", "ui/icon_jetpack.png", "ui/icon_magnet.png",
                            "ui/icon_coin.png", "ui/icon_mysterybox.png", "ui/icon_trophy.png"})
        if (auto path = AssetPaths::FindGenerated(art); !path.empty())
            look.pictures.push_back(path);
    look.linkUrl = Modules::linkChange + "?index=0";
    return look;
}
}  // namespace

const char* AdvertsBuilder::CheckProvider() {
    const auto& name = Settings::Get("ads");
    return name == "local" || name == "none" ? "" : "the ads setting is 'local' or 'none'";
}

void AdvertsBuilder::Build() {
    // An existing controller is kept, along with its provider.
    if (ADSController::Instance) return;
    auto* go = GameObject::Create("ADSController");
    SceneManager::DontDestroyOnLoad(go);
    auto* ads = go->AddComponent<ADSController>();
    ads->provider = MakeAdProvider(Settings::Get("ads"), HouseLook());
    // Both platforms get the same setting.
    ads->bannerAndroid = ads->bannerIOS = Settings::Get("ads-banner");
    ads->interstitialAndroid = ads->interstitialIOS = Settings::Get("ads-interstitial");
    ads->rewardAndroid = ads->rewardIOS = Settings::Get("ads-rewarded");
    ads->nativeAndroid = ads->nativeIOS = Settings::Get("ads-native");
}

}  // namespace zarvel
