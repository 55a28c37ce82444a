// The free keys and hoverboards: a cooldown on the device clock, then a rewarded video.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "progression/CooldownKey.h"
#include "progression/CooldownSkis.h"
#include "state/AdvertFront.h"
#include "state/StateFixture.h"

namespace zarvel::test {
namespace {

using namespace platform;

// Records the video requests; the test decides whether each was watched.
class FakeAdverts : public AdvertFront {
public:
    // Constructing the fake makes it the current advert front and destroying it clears that again.
    // As a member of the fixture it is in place for each test body. Two at once would not work,
    // since the first to go clears the pointer for both.
    FakeAdverts() { current_ = this; }
    ~FakeAdverts() override { current_ = nullptr; }
    void RequestInterstitial(bool) override {}
    void ShowInterstitial() override {}
    void RequestRewardBasedVideo(bool, std::function<void(bool)> callBack) override {
        // The callback is stored, not called, so a test can check the state between request and
        // answer and can answer more than once.
        requests.push_back(std::move(callBack));
    }
    std::vector<std::function<void(bool)>> requests;
};

class FreeReward : public StateFixture {
protected:
    // Builds just the widgets these tests read on a dialog of type C, with a 15 second cooldown.
    template <class C>
    C* Dialog() {
        auto* c = GameObject::Create("MainCamera")->AddComponent<C>();
        c->runProgress = GameObject::Create("Fill")->AddComponent<Image>();
        c->textStatus = GameObject::Create("Status")->AddComponent<Text>();
        c->textNumMenu = GameObject::Create("Count")->AddComponent<Text>();
        c->secondsCooldown = 15;
        return c;
    }
    // Puts the clock at 10:30:00 plus the given seconds: At(100) is 10:31:40. Minutes do not carry
    // into hours, so values must stay from 0 to 1799.
    void At(int second) {
        SetToday({2026, 12, 23, 10, 30, 0});
        today.second = second % 60;
        today.minute += second / 60;
    }
    FakeAdverts ads;
};

TEST_F(FreeReward, AKeyComesOnlyAfterTheCooldownAndAWatchedVideo) {
    At(0);
    // The stamp is taken at second 0, so the click at 14 is one second early and the one at 15 is
    // just in time.
    Modules::SaveNewDateTime("GetKey");
    auto* keys = Dialog<CooldownKey>();
    keys->ShowMessageBox();
    Modules::totalKey = 10;

    At(14);
    keys->ButtonViewAdsClick();
    EXPECT_TRUE(ads.requests.empty()) << "14 s after the last one";
    EXPECT_FLOAT_EQ(keys->runProgress->fillAmount(), 14.0f / 15);
    EXPECT_EQ(keys->textStatus->text, AllLanguages::menuPleaseWait[0]);

    At(15);
    keys->ButtonViewAdsClick();
    ASSERT_EQ(ads.requests.size(), 1u);
    EXPECT_EQ(Modules::itemBonusViewAds, "Key");
    EXPECT_EQ(Modules::LoadOldDateTime("GetKey").second, 15) << "the cooldown starts again";
    ads.requests[0](false);  // loaded, not yet watched
    EXPECT_EQ(Modules::totalKey, 10);
    // The same callback is called a second time: false left the request open, and only true pays
    // the key.
    ads.requests[0](true);
    EXPECT_EQ(Modules::totalKey, 11);
    EXPECT_EQ(Stored("SaveKey"), "11");
    EXPECT_EQ(keys->textNumMenu->text, "11");

    // The stamp moved to 15 with the click, so at 20 only 5 seconds have passed and at 30 the full
    // 15.
    At(20);
    keys->ButtonViewAdsClick();
    EXPECT_EQ(ads.requests.size(), 1u) << "cooling down again";
    At(30);
    keys->UpdateTime();
    EXPECT_TRUE(keys->allowClick);
    EXPECT_FLOAT_EQ(keys->runProgress->fillAmount(), 1.0f);
    EXPECT_EQ(keys->textStatus->text, AllLanguages::menuClickView[0]);
}

// A clock set back before the stamp restarts the cooldown from the new time (no reward comes
// sooner for turning the clock about) and closes the dialog; the boards owned stay.
TEST_F(FreeReward, AnUnwatchedVideoPaysNothingAndAClockSetBackOnlyRestartsTheCooldown) {
    At(100);
    Modules::SaveNewDateTime("GetSkis");
    auto* skis = Dialog<CooldownSkis>();
    At(200);
    Modules::totalSkis = 4;
    skis->ButtonViewAdsClick();
    ASSERT_EQ(ads.requests.size(), 1u);
    EXPECT_EQ(Modules::itemBonusViewAds, "Skis");
    ads.requests[0](false);
    EXPECT_EQ(Modules::totalSkis, 4);

    Modules::SaveSkis();
    At(50);  // before the stamp
    skis->UpdateTime();
    EXPECT_EQ(Modules::totalSkis, 4);
    EXPECT_EQ(Stored("SaveSkis"), "4");
    EXPECT_EQ(Modules::LoadOldDateTime("GetSkis").second, 50);
    EXPECT_EQ(skis->textNumMenu->text, "4");
    At(64);
    skis->ButtonViewAdsClick();
    EXPECT_EQ(ads.requests.size(), 1u) << "14 s after the clock was set back";
    At(65);
    skis->ButtonViewAdsClick();
    EXPECT_EQ(ads.requests.size(), 2u) << "a whole cooldown after it";
}

TEST(CooldownClockTest, SecondsCountAcrossDaysMonthsAndYears) {
    using D = DateTime;
    EXPECT_EQ(CooldownReward::SecondsBetween(D{2026, 12, 31, 23, 59, 50}, D{2027, 1, 1, 0, 0, 5}),
              15);
    // 2024 is a leap year, so 29 February lies between the dates and makes it two days.
    EXPECT_EQ(CooldownReward::SecondsBetween(D{2024, 2, 28, 12, 0, 0}, D{2024, 3, 1, 12, 0, 0}),
              2 * 86400);
    // The result is signed: an end one second before the start gives -1, not 0, which keeps a
    // clock set back distinguishable from no time passed.
    EXPECT_EQ(CooldownReward::SecondsBetween(D{2026, 5, 1, 0, 0, 1}, D{2026, 5, 1, 0, 0, 0}), -1);
}

}  // namespace
}  // namespace zarvel::test
