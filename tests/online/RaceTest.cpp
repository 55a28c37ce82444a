// The race's own parts: the member name list, the win milestones, the decoding of the
// other racer's frames, and the decision's counters and sound.
#include <gtest/gtest.h>

#include "online/NameList.h"
#include "online/RaceCall.h"
#include "online/RunEffectViewEnemy.h"
#include "online/SendViewEnemyNew.h"
#include "platform/assets/ImageCodec.h"
#include "platform/assets/WavFile.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"
#include "state/StateFixture.h"

namespace {

using namespace zarvel;
using platform::CpuImage;
using platform::ImageCodec;

// The trip is not exact for an empty list: Export({}) gives "", but Import("") gives one empty
// name, because n semicolons split into n + 1 pieces. By the same count "a;" comes back as "a" and
// an empty name.
TEST(RaceNameList, RoundTripKeepsEmptyPiecesAndSplitsOnSemicolons) {
    EXPECT_EQ(NameList::Export({"Play12", "Play873"}), "Play12;Play873");
    EXPECT_EQ(NameList::Export({}), "");
    struct Case {
        std::string text;
        std::vector<std::string> names;
    } cases[] = {
        {"Play12;Play873", {"Play12", "Play873"}},
        {"Play12", {"Play12"}},
        {"", {""}},
        {"a;;b", {"a", "", "b"}},
        {"a;", {"a", ""}},
        // Names are not escaped: one holding ";" comes back as two.
        {NameList::Export({"x;y", "z"}), {"x", "y", "z"}},
    };
    for (const auto& c : cases) EXPECT_EQ(NameList::Import(c.text), c.names) << c.text;
}

TEST(RaceCalls, EveryCallRoundTripsThroughItsWireName) {
    // The names the other racer's game sends and expects.
    const std::pair<RaceCall, const char*> onTheWire[] = {
        {RaceCall::AskJoinRoom, "AskJoinRoom"},       {RaceCall::SendJoinRoom, "SendJoinRoom"},
        {RaceCall::SendKickPlayer, "SendKickPlayer"}, {RaceCall::SendSyncAvatar, "SendSyncAvatar"},
        {RaceCall::SendNullAvatar, "SendNullAvatar"}, {RaceCall::SendSyncServer, "SendSyncServer"},
        {RaceCall::SendSyncClient, "SendSyncClient"}, {RaceCall::SendStartGame, "SendStartGame"},
    };
    ASSERT_EQ(std::size(onTheWire), kRaceCalls.size()) << "a call of the table is not pinned";
    for (const auto& [call, name] : onTheWire) {
        SCOPED_TRACE(name);
        EXPECT_EQ(WireName(call), name);
        EXPECT_EQ(RaceCallNamed(name), call);
        EXPECT_EQ(EntryOf(call).call, call);
    }
    for (const char* wrong :
         {"", "sendStartGame", "SendStartGame ", "SendStart", "PreSyncServer"}) {
        EXPECT_FALSE(RaceCallNamed(wrong)) << wrong;
    }
}

// The coins add up the milestones crossed since bonusBefore: 1000 at 3 wins, 5000 at 10 and 10000
// at 30. With nothing paid before, 10 wins give 1000 + 5000 = 6000; with one paid, 30 wins give
// 5000 + 10000 = 15000.
TEST(RaceMilestones, TablePaysSkippedMilestonesWithTheNext) {
    struct Case {
        int totalWin, bonusBefore, coins;
        // The highest milestone reached by this call, empty when nothing is due.
        std::string title;
        // The number of milestones paid so far. Handed back as bonusBefore it stops a second
        // payment: 5 wins with 1 already paid give 0 coins.
        int bonusAfter;
    } cases[] = {
        {1, 0, 0, "", 0},        {2, 0, 0, "", 0},        {3, 0, 1000, "3", 1},
        {9, 0, 1000, "3", 1},    {5, 1, 0, "", 1},        {10, 0, 6000, "10", 2},
        {10, 1, 5000, "10", 2},  {11, 2, 0, "", 2},       {29, 2, 0, "", 2},
        {30, 0, 16000, "30", 3}, {30, 1, 15000, "30", 3}, {30, 2, 10000, "30", 3},
        {100, 3, 0, "", 3},
    };
    for (const auto& c : cases) {
        auto m = RunEffectViewEnemy::MilestoneFor(c.totalWin, c.bonusBefore);
        EXPECT_EQ(m.coins, c.coins) << c.totalWin << "/" << c.bonusBefore;
        EXPECT_EQ(m.title, c.title) << c.totalWin << "/" << c.bonusBefore;
        EXPECT_EQ(m.bonusWin, c.bonusAfter) << c.totalWin << "/" << c.bonusBefore;
    }
}

// Encodes at the sender's own quality. The check is EXPECT and not ASSERT because gtest's ASSERT
// macros need a function that returns void.
std::vector<uint8_t> Jpeg(int w, int h) {
    CpuImage image(w, h);
    // The cast wraps at 256, so byte 37 becomes 259 - 256 = 3 and the picture varies instead of
    // being flat.
    for (size_t i = 0; i < image.rgba.size(); ++i) image.rgba[i] = uint8_t(i * 7);
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(ImageCodec::EncodeJpeg(image, SendViewEnemyNew::kQuality, &bytes, nullptr));
    return bytes;
}

TEST(RaceFrames, BadFramesAreRefusedWithoutHarm) {
    auto good = Jpeg(60, 80);
    auto truncated = std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2));
    auto garbage = std::vector<uint8_t>(600, 0xAB);
    auto header = std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10};
    std::vector<uint8_t> png;
    // A valid picture of the right size, so only its format can get it refused.
    ASSERT_TRUE(ImageCodec::EncodePng(CpuImage(60, 80), &png, nullptr));
    auto padded = good;
    // The picture at the front stays whole and zeros follow it up to one byte over the cap, so the
    // length alone decides this case.
    padded.resize(SendViewEnemyNew::kMaxFrameBytes + 1, 0);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool ok;
    } cases[] = {
        {"a 60x80 frame", good, true},
        {"empty", {}, false},
        {"garbage", garbage, false},
        {"a JPEG header only", header, false},
        // The decoder fills a cut-off picture in grey: shown, at the frame size.
        {"half a frame", truncated, true},
        {"a PNG", png, false},
        {"too wide", Jpeg(61, 80), false},
        {"too tall", Jpeg(60, 81), false},
        {"huge", Jpeg(2000, 2000), false},
        {"over the byte cap", padded, false},
    };
    for (const auto& c : cases) {
        // A new image for each case, so the size checks cannot pass on a frame left by an earlier
        // one.
        CpuImage out;
        EXPECT_EQ(SendViewEnemyNew::DecodeFrame(c.bytes, 60, 80, &out), c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(out.width, 60);
            EXPECT_EQ(out.height, 80);
        }
    }
}

class RaceDecision : public zarvel::test::StateFixture {};

// The first decision of a race counts and sounds through a free effect player, unless the
// game sounds are off; a second decision in the same race changes nothing.
TEST_F(RaceDecision, FirstDecisionCountsAndSoundsOnlyWithGameSounds) {
    using platform::AudioSource;
    platform::WavFile wav;
    wav.channels = 1;
    wav.sampleRate = 8000;
    wav.bitsPerSample = 16;
    // 8000 samples of one 16-bit channel take 8000 * 2 = 16000 bytes.
    wav.pcm.assign(8000 * 2, 0x10);  // a second
    // Made before the next clip, which moves the samples out of wav.
    auto effect = platform::AudioClip::FromWav("result", wav);
    auto music = platform::AudioClip::FromWav("other", std::move(wav));
    struct Case {
        int volumeAction;
        bool win;
        bool sounds;
    } cases[] = {{1, true, true}, {1, false, true}, {0, true, false}, {0, false, false}};
    for (const auto& c : cases) {
        // The counters are static; without this reset the second case would start from the first
        // one's win.
        Modules::ResetToDefaults();
        Modules::volumeAction = c.volumeAction;
        // One player busy with another sound: the effect takes the free one.
        auto* busy = platform::GameObject::Create("Busy")->AddComponent<AudioSource>();
        busy->clip = music;
        busy->Play();
        auto* free = platform::GameObject::Create("Free")->AddComponent<AudioSource>();
        // The busy player stands first, so simply taking the first entry would replace the music
        // and fail the check on busy->clip.
        Modules::audioSource = {busy, free};
        auto* view =
            platform::GameObject::Create("PanelViewEnemy")->AddComponent<RunEffectViewEnemy>();
        view->audioEffect = effect;

        view->StartView(c.win);
        // The second call brings the opposite result on purpose: if it counted, the other counter
        // would rise to 1 and mesWin would flip.
        view->StartView(!c.win);
        const std::string what =
            std::string(c.win ? "win" : "loss") + " at volume " + std::to_string(c.volumeAction);
        EXPECT_EQ(Modules::winNow, c.win ? 1 : 0) << what;
        EXPECT_EQ(Modules::loseNow, c.win ? 0 : 1) << what;
        EXPECT_EQ(view->mesWin, c.win) << what;
        EXPECT_EQ(free->clip == effect && free->isPlaying(), c.sounds) << what;
        EXPECT_EQ(busy->clip, music) << what;
        for (auto* go : {busy->gameObject(), free->gameObject(), view->gameObject()})
            platform::GameObject::Destroy(go);
        // The list still names the two players just handed to Destroy, so it is emptied before the
        // next case.
        Modules::audioSource.clear();
    }
}

// A win that reaches a milestone pays its coins at the decision, with the win count, so a
// game closed while the result animates keeps them; the banner afterwards pays nothing more.
TEST_F(RaceDecision, AMilestonesCoinsAreSavedWithTheWinAndPaidOnce) {
    Launch();
    Modules::totalCoin = 200;
    Modules::totalWin = 2;
    Modules::SaveCoin();
    Modules::SaveBonusWinFirst();
    // The banner as the run display has it: the panel, then its caption, title and coins.
    auto* panel = platform::GameObject::Create("PanelTextEffectWinLose");
    platform::GameObject::Create("Back", &panel->transform());
    auto* texts = platform::GameObject::Create("Texts", &panel->transform());
    for (const char* name : {"Caption", "Title", "Bonus"})
        platform::GameObject::Create(name, &texts->transform())->AddComponent<platform::Text>();
    Modules::panelTextEffectWinLose = panel;
    auto* view = platform::GameObject::Create("PanelViewEnemy")->AddComponent<RunEffectViewEnemy>();

    view->StartView(true);
    EXPECT_EQ(Modules::totalCoin, 1200);
    EXPECT_EQ(Stored("SaveCoin"), "1200") << "saved before the animation ends";
    EXPECT_EQ(Stored("SaveBonusWinFirst"), "0;1;3");
    view->HideEffect();
    EXPECT_EQ(Modules::totalCoin, 1200) << "the banner shows the coins, it does not pay again";
    auto* bonus = texts->transform().GetChild(2)->gameObject();
    EXPECT_TRUE(bonus->activeSelf());
    EXPECT_NE(bonus->GetComponent<platform::Text>()->text.find("1000"), std::string::npos);
    Launch();
    EXPECT_EQ(Modules::totalCoin, 1200);
    EXPECT_EQ(Modules::bonusWin, 1);
}

}  // namespace
