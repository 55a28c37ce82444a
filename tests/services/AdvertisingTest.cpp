/*
 * Drives the advertising controller through whole load, show and close cycles with a real
 * provider, moving the engine forward in fixed frames instead of waiting on the clock. Each test
 * builds a controller with Make, requests adverts, steps time and then checks the controller's
 * state, the advert object and the callback results. The interstitial pace is kept in Modules,
 * outside the controller, so SetUp resets it along with the engine and time.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/ads/LocalAdProvider.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "services/ADSController.h"
#include "state/Modules.h"

namespace zarvel::test {
namespace {

using namespace platform;

// The advertising front on a real provider, stepped frame by frame.
class AdvertisingTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Shutdown();
        Time::Reset();
        Modules::ResetToDefaults();
    }
    void TearDown() override { Engine::Shutdown(); }

    ADSController* Make(const std::string& provider) {
        auto* ads = GameObject::Create("ADSController")->AddComponent<ADSController>();
        ads->provider = MakeAdProvider(provider, {});
        Frames(1);
        return ads;
    }
    static void Frames(int n) {
        // Each frame is a sixtieth of a second of game time, so the tests run as fast as the
        // frames compute.
        for (int i = 0; i < n; ++i) Engine::Get().Frame(1.0 / 60);
    }
    // The cast drops fractions: 2.1f * 60 falls just under 126 and becomes 125, and the extra
    // frame makes up for it.
    static void Seconds(float s) { Frames(int(s * 60) + 1); }
    static HouseAdvert* House(AdObject* ad) { return dynamic_cast<HouseAdvert*>(ad); }
};

TEST_F(AdvertisingTest, InterstitialsShowAtEverySecondRunEnd) {
    auto* ads = Make("local");
    std::vector<int> shownAfter;
    for (int run = 1; run <= 4; ++run) {
        // With false the advert is loaded but not shown; showing it is left to CheckShowAds. After
        // an odd run nothing was shown, and the repeated request must still find the state at
        // Loaded.
        ads->RequestInterstitial(false);  // preloaded at every game reset
        Seconds(0.6f);
        ASSERT_EQ(ads->interstitialState, AdsState::Loaded) << "run " << run;
        Modules::CheckShowAds();
        if (House(ads->interstitialObject())->showing()) {
            shownAfter.push_back(run);
            // Showing uses up the loaded advert, so the next run has to request another.
            EXPECT_EQ(ads->interstitialState, AdsState::None);
            // Skippable once the first moment has passed.
            House(ads->interstitialObject())->Skip();
            // The immediate Skip is ignored; the same call succeeds after 2.1 seconds.
            EXPECT_TRUE(House(ads->interstitialObject())->showing());
            Seconds(2.1f);
            House(ads->interstitialObject())->Skip();
            EXPECT_FALSE(House(ads->interstitialObject())->showing());
        }
    }
    EXPECT_EQ(shownAfter, (std::vector<int>{2, 4}));
}

TEST_F(AdvertisingTest, ADueInterstitialThatHasNotLoadedStillRestartsThePace) {
    auto* ads = Make("local");
    Modules::CheckShowAds();
    Modules::CheckShowAds();  // due, but nothing has loaded
    // The count goes back to zero even though nothing was shown, so a missed advert is not made up
    // at the next run end.
    EXPECT_EQ(Modules::runTimeShowInterstitial, 0);
    EXPECT_EQ(ads->interstitialObject(), nullptr);
}

TEST_F(AdvertisingTest, RewardedVideoPaysOnlyWhenWatchedToTheEnd) {
    auto* ads = Make("local");
    std::vector<bool> first, second;
    ads->RequestRewardBasedVideo(true, [&](bool r) { first.push_back(r); });
    // A second request while it loads starts no second load: it only takes over.
    ads->RequestRewardBasedVideo(true, [&](bool r) { second.push_back(r); });
    EXPECT_EQ(ads->rewardState, AdsState::Loading);
    Seconds(0.6f);
    EXPECT_TRUE(first.empty());
    // The callback fires twice in a full viewing: false when the video has loaded, true when it
    // has been watched. A lone false therefore does not mean the request failed.
    ASSERT_EQ(second, std::vector<bool>{false});  // loaded: false, then shown at once
    auto* video = House(ads->rewardObject());
    ASSERT_TRUE(video->showing());
    // The two steps bracket the end of the video: no reward after 5 seconds, a reward by about
    // 10.5.
    Seconds(5);
    EXPECT_EQ(second, std::vector<bool>{false});
    Seconds(5.5f);
    EXPECT_EQ(second, (std::vector<bool>{false, true}));
    EXPECT_FALSE(video->showing());

    // Closed before its end: no reward.
    std::vector<bool> third;
    ads->RequestRewardBasedVideo(true, [&](bool r) { third.push_back(r); });
    Seconds(0.6f);
    // The pointer taken at the first showing is used again, so this also relies on the controller
    // keeping the same advert object.
    ASSERT_TRUE(video->showing());
    Seconds(3);
    video->Skip();
    // With the 3 seconds before the skip this makes 11, longer than the full viewing above needed,
    // so a late reward would be caught.
    Seconds(8);
    EXPECT_EQ(third, std::vector<bool>{false});
}

TEST_F(AdvertisingTest, WithNoAdvertsEveryRequestFailsAndTheCallerHearsFalse) {
    auto* ads = Make("none");
    std::vector<bool> results;
    ads->RequestRewardBasedVideo(true, [&](bool r) { results.push_back(r); });
    ads->RequestInterstitial(true);
    Frames(3);
    // One false, the same value a loaded video reports; only rewardState tells the two apart.
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_EQ(ads->rewardState, AdsState::Error);
    EXPECT_EQ(ads->interstitialState, AdsState::Error);
    // An unknown provider name gives null, unlike "none", which gives a provider whose requests
    // fail.
    EXPECT_EQ(MakeAdProvider("elsewhere", {}), nullptr);
}

}  // namespace
}  // namespace zarvel::test
