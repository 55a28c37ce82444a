#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/ads/AdProvider.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "services/AdsState.h"
#include "state/AdvertFront.h"

namespace zarvel {

// The game's single front for advertising: interstitials at the registry's pace, rewarded
// videos on demand, and the banner and native adverts the service offers.
class ADSController : public platform::Behaviour, public AdvertFront {
public:
    static ADSController* Instance;

    // Ad unit ids; the Android ones are used (settings ads-banner, ads-interstitial,
    // ads-rewarded, ads-native).
    std::string bannerAndroid, interstitialAndroid, nativeAndroid, rewardAndroid;
    std::string bannerIOS, interstitialIOS, nativeIOS, rewardIOS;

    bool interstitialAutoShow = false;
    AdsState interstitialState = AdsState::None;
    AdsState nativeState = AdsState::None;
    bool rewardVideoAutoShow = false;
    AdsState rewardState = AdsState::None;
    std::function<void(bool)> callBack;

    // The service the adverts come from; set before the controller wakes.
    std::unique_ptr<platform::AdProvider> provider;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void RequestInterstitial(bool autoShow) override;
    void ShowInterstitial() override;
    void DestroyInterstitial();
    void RequestRewardBasedVideo(bool autoShow, std::function<void(bool)> callBack) override;
    void ShowRewardBasedVideo();
    void RequestBanner();
    void ShowBanner();
    void HideBanner();
    void DestroyBanner();
    void RequestNativeExpressAdView(platform::Vec4 rect);
    void ShowNativeExpress();
    void HideNativeExpress();
    void DestroyNativeExpress();

    platform::AdObject* interstitialObject() const { return interstitial.get(); }
    platform::AdObject* rewardObject() const { return rewardBasedVideo; }

private:
    void HandleInterstitial(platform::AdEvent e);
    void HandleReward(platform::AdEvent e);
    void HandleBanner(platform::AdEvent e);
    void HandleNative(platform::AdEvent e);

    std::unique_ptr<platform::AdObject> bannerView, interstitial, nativeExpressAdView;
    platform::AdObject* rewardBasedVideo = nullptr;
    bool rewardHandlersAttached = false;
};

}  // namespace zarvel
