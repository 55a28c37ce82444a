#include "services/ADSController.h"

#include "platform/core/Log.h"

namespace zarvel {

using platform::AdEvent;
using platform::AdKind;

ADSController* ADSController::Instance = nullptr;

namespace {
// The handlers' debug lines, one per advert kind and event.
struct LogLines {
    const char* loaded;
    const char* failed;
    const char* opened;
    const char* closed;
    const char* left;
};
constexpr LogLines kBanner{"Banner: loaded", "Banner: failed to load", "Banner: shown",
                           "Banner: closed", "Banner: left the game"};
constexpr LogLines kInterstitial{"Interstitial: loaded", "Interstitial: failed to load",
                                 "Interstitial: shown", "Interstitial: closed",
                                 "Interstitial: left the game"};
constexpr LogLines kNative{"Native express: loaded", "Native express: failed to load",
                           "Native express: shown", "Native express: closed",
                           "Native express: left the game"};
constexpr LogLines kReward{"Rewarded video: loaded", "Rewarded video: failed to load",
                           "Rewarded video: opened", "Rewarded video: closed",
                           "Rewarded video: left the game"};
constexpr const char* kRewardStarted = "Rewarded video: started";
constexpr const char* kRewardRewarded = "Rewarded video: watched to the end, paying the reward";

void Say(const LogLines& lines, AdEvent e) {
    const char* text = nullptr;
    switch (e) {
        case AdEvent::Loaded:
            text = lines.loaded;
            break;
        case AdEvent::FailedToLoad:
            text = lines.failed;
            break;
        case AdEvent::Opened:
            text = lines.opened;
            break;
        case AdEvent::Closed:
            text = lines.closed;
            break;
        case AdEvent::LeftApplication:
            text = lines.left;
            break;
        // Started and Rewarded take their text from the reward constants whichever set of lines is
        // passed in, since LogLines has no slot for them.
        case AdEvent::Started:
            text = kRewardStarted;
            break;
        case AdEvent::Rewarded:
            text = kRewardRewarded;
            break;
    }
    platform::Log::Get().debug("{}", text);
}
}  // namespace

void ADSController::Awake() {
    Instance = this;
    current_ = this;
}

void ADSController::OnDestroy() {
    // Another controller may have taken these pointers in its own Awake; clearing them without the
    // check would cut that one off.
    if (Instance == this) Instance = nullptr;
    if (current_ == this) current_ = nullptr;
}

void ADSController::Start() {
    // A repeated call does nothing once the handler is attached, which lets
    // RequestRewardBasedVideo call this itself when a request comes before the normal start.
    if (!provider || rewardHandlersAttached) return;
    // The provider hands out a reference, so this pointer is not owned here and is neither
    // destroyed nor replaced, unlike the other three adverts.
    rewardBasedVideo = &provider->RewardedVideo(rewardAndroid);
    rewardBasedVideo->onEvent = [this](AdEvent e) { HandleReward(e); };
    rewardHandlersAttached = true;
}

// ---- interstitial

void ADSController::RequestInterstitial(bool autoShow) {
    if (!provider) return;
    // A loaded advert is shown if asked for, one still loading is left to finish, and one loaded
    // but not asked for is kept. Otherwise a fresh object replaces the old one and starts loading.
    if (interstitialState == AdsState::Loaded && autoShow) {
        ShowInterstitial();
    } else if (interstitialState != AdsState::Loading &&
               !(interstitial && interstitial->IsLoaded())) {
        if (interstitial) interstitial->Destroy();
        interstitial = provider->Create(AdKind::Interstitial, interstitialAndroid);
        // The handler is set before Load, so an event raised during loading has somewhere to go.
        interstitial->onEvent = [this](AdEvent e) { HandleInterstitial(e); };
        interstitial->Load();
        interstitialState = AdsState::Loading;
    }
    // Written even when a load is already under way, so the latest request decides: asking with
    // false and then with true before the advert arrives shows it on arrival.
    interstitialAutoShow = autoShow;
}

void ADSController::ShowInterstitial() {
    if (!interstitial || !interstitial->IsLoaded()) return;
    interstitial->Show();
    interstitialAutoShow = false;
    // None marks the advert as used, so a later request does not take the branch that shows a
    // loaded one.
    interstitialState = AdsState::None;
}

void ADSController::DestroyInterstitial() {
    if (interstitial) interstitial->Destroy();
    interstitial.reset();
    interstitialState = AdsState::None;
}

void ADSController::HandleInterstitial(AdEvent e) {
    Say(kInterstitial, e);
    if (e == AdEvent::Loaded) {
        interstitialState = AdsState::Loaded;
        if (interstitialAutoShow) ShowInterstitial();
    } else if (e == AdEvent::FailedToLoad) {
        interstitialState = AdsState::Error;
    }
}

// ---- rewarded video

void ADSController::RequestRewardBasedVideo(bool autoShow, std::function<void(bool)> action) {
    // Stored before the checks, so the new caller gets the answer even when there is no video; the
    // previous caller's callback is dropped.
    callBack = std::move(action);
    if (!rewardBasedVideo) Start();
    if (!rewardBasedVideo) {
        if (callBack) callBack(false);
        return;
    }
    if (rewardState == AdsState::Loaded && autoShow) {
        ShowRewardBasedVideo();
    } else if (rewardState != AdsState::Loading) {
        // A video already loaded but not to be shown yet is loaded again here, whereas a loaded
        // interstitial is kept.
        rewardBasedVideo->Load();
        rewardState = AdsState::Loading;
    }
    rewardVideoAutoShow = autoShow;
}

void ADSController::ShowRewardBasedVideo() {
    if (!rewardBasedVideo || !rewardBasedVideo->IsLoaded()) return;
    rewardBasedVideo->Show();
    rewardState = AdsState::None;
    rewardVideoAutoShow = false;
}

// One request can call back more than once: false when the video has loaded or failed, then true
// when the reward is earned. False therefore does not end the exchange, and closing the video
// sends nothing.
void ADSController::HandleReward(AdEvent e) {
    Say(kReward, e);
    switch (e) {
        case AdEvent::Loaded:
            rewardState = AdsState::Loaded;
            if (callBack) callBack(false);
            // The callback runs first and sees the state Loaded; ShowRewardBasedVideo then sets it
            // back to None.
            if (rewardVideoAutoShow) ShowRewardBasedVideo();
            break;
        case AdEvent::FailedToLoad:
            rewardState = AdsState::Error;
            if (callBack) callBack(false);
            break;
        case AdEvent::Rewarded:
            if (callBack) callBack(true);
            break;
        default:
            break;
    }
}

// ---- banner and native

void ADSController::RequestBanner() {
    if (!provider) return;
    // Banners have no state to guard them: a request drops the current one and loads another, even
    // in the middle of a load.
    if (bannerView) bannerView->Destroy();
    bannerView = provider->Create(AdKind::Banner, bannerAndroid);
    bannerView->onEvent = [this](AdEvent e) { HandleBanner(e); };
    bannerView->Load();
}

void ADSController::ShowBanner() {
    if (bannerView && bannerView->IsLoaded()) bannerView->Show();
}

void ADSController::HideBanner() {
    if (bannerView) bannerView->Hide();
}

void ADSController::DestroyBanner() {
    // The advert is told to go while the pointer still holds it; after the reset, ShowBanner and
    // HideBanner do nothing until the next request.
    if (bannerView) bannerView->Destroy();
    bannerView.reset();
}

void ADSController::HandleBanner(AdEvent e) {
    Say(kBanner, e);
}

void ADSController::RequestNativeExpressAdView(platform::Vec4) {
    // Once loaded, a native advert blocks further requests until DestroyNativeExpress resets the
    // state; after an error a new request goes through.
    if (!provider || nativeState == AdsState::Loading || nativeState == AdsState::Loaded) return;
    if (nativeExpressAdView) nativeExpressAdView->Destroy();
    nativeExpressAdView = provider->Create(AdKind::Native, nativeAndroid);
    nativeExpressAdView->onEvent = [this](AdEvent e) { HandleNative(e); };
    nativeExpressAdView->Load();
    nativeState = AdsState::Loading;
}

void ADSController::ShowNativeExpress() {
    if (nativeExpressAdView && nativeExpressAdView->IsLoaded()) nativeExpressAdView->Show();
}

void ADSController::HideNativeExpress() {
    if (nativeExpressAdView) nativeExpressAdView->Hide();
}

void ADSController::DestroyNativeExpress() {
    if (nativeExpressAdView) nativeExpressAdView->Destroy();
    nativeExpressAdView.reset();
    nativeState = AdsState::None;
}

// Opening, closing and leaving are just logged, so nativeState stays Loaded after the advert has
// been shown.
void ADSController::HandleNative(AdEvent e) {
    Say(kNative, e);
    if (e == AdEvent::Loaded) nativeState = AdsState::Loaded;
    if (e == AdEvent::FailedToLoad) nativeState = AdsState::Error;
}

}  // namespace zarvel
