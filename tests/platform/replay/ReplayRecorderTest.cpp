// Recording a session, playing it back through the input tap, the frame clock's ticks and
// the replays folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Screen.h"
#include "platform/input/GestureSynth.h"
#include "platform/input/Input.h"
#include "platform/input/InputTap.h"
#include "platform/replay/FrameClock.h"
#include "platform/replay/ReplayFolder.h"
#include "platform/replay/ReplayPlayer.h"
#include "platform/replay/ReplayRecorder.h"
#include "support/TempDir.h"

namespace {

using namespace zarvel::platform;
using K = InputEvent::Kind;

ReplayFile Start() {
    ReplayFile f;
    f.gameVersion = ReplayFile::GameVersion();
    f.tickRate = 60;
    return f;
}

class ReplayRecording : public ::testing::Test {
protected:
    void SetUp() override {
        Input::Reset();
        GestureSynth::Reset();
        InputTap::Reset();
    }
    void TearDown() override {
        InputTap::Reset();
        Input::Reset();
        GestureSynth::Reset();
    }
};

// Only what comes in between Open and Close is heard: the game's own gestures are not.
TEST_F(ReplayRecording, HearsOnlyTheOutsideInputOfEachFrame) {
    ReplayRecorder rec;
    rec.Begin(Start());
    InputTap::SetListener([&](const InputEvent& e) { rec.Note(e); });
    InputTap::Open();
    Input::PointerDown({10, 20});
    GestureSynth::QueueSwipe(GestureSynth::Swipe::Left);
    InputTap::Close();
    GestureSynth::ApplyFrame();  // the swipe's own pointer events
    GestureSynth::QueueTap({1, 2});  // the autoplay player's
    rec.EndFrame(1);
    InputTap::Open();
    Input::KeyDown(Key::Back);
    Input::TextTyped(std::string(150, 'z'));
    InputTap::Close();
    rec.EndFrame(1);
    const ReplayFile f = rec.Build({});
    ASSERT_EQ(f.frameTicks.size(), 2u);
    std::vector<K> kinds;
    for (auto& e : f.events) kinds.push_back(e.input.kind);
    EXPECT_EQ(kinds, (std::vector<K>{K::PointerDown, K::QueueSwipe, K::KeyDown, K::Text, K::Text,
                                     K::Text}));
    EXPECT_EQ(f.events[0].frame, 0u);
    EXPECT_EQ(f.events[2].frame, 1u);
    std::string joined;
    for (size_t i = 3; i < 6; ++i) joined += f.events[i].input.text;
    EXPECT_EQ(joined, std::string(150, 'z')) << "long text goes in pieces a replay accepts";
    EXPECT_FALSE(f.Encode().empty());
}

// While a replay plays, the window's own input is dropped and the replay's goes in instead.
TEST_F(ReplayRecording, PlaybackFeedsTheRecordedInputAndDropsLiveInput) {
    ReplayFile f = Start();
    f.frameTicks = {1, 2, 3};
    f.events = {{1, InputEvent(K::PointerDown, 5, 6)}, {1, InputEvent(K::Resize, 0, 0, 640, 480)},
                {2, InputEvent(K::KeyDown, 0, 0, int(Key::Back))}};
    const int w = Screen::width, h = Screen::height;
    ReplayPlayer player(f);
    InputTap::SetLiveBlocked(true);
    std::vector<uint32_t> ticks;
    for (int frame = 0; frame < 3; ++frame) {
        Input::BeginFrame();
        InputTap::Open();
        Input::PointerDown({100, 100});  // the player's hand on the window
        player.ApplyEvents();
        InputTap::Close();
        if (frame == 0) {
            EXPECT_FALSE(Input::GetMouseButtonDown());
        }
        if (frame == 1) {
            EXPECT_TRUE(Input::GetMouseButtonDown());
            EXPECT_EQ(Input::mousePosition().x, 5);
            EXPECT_EQ(Screen::width, 640);
        }
        if (frame == 2) {
            EXPECT_TRUE(Input::GetKeyDown(Key::Back));
        }
        uint32_t t = 0;
        ASSERT_TRUE(player.NextTicks(t));
        ticks.push_back(t);
    }
    uint32_t t = 0;
    EXPECT_FALSE(player.NextTicks(t));
    EXPECT_TRUE(player.finished());
    EXPECT_EQ(ticks, (std::vector<uint32_t>{1, 2, 3}));
    // Outside the window (the game's own gestures) input still goes through.
    Input::BeginFrame();
    Input::PointerDown({7, 7});
    EXPECT_TRUE(Input::GetMouseButtonDown());
    Screen::width = w;
    Screen::height = h;
}

TEST_F(ReplayRecording, StopsAtTheLimitsInsteadOfGrowing) {
    ReplayRecorder rec;
    rec.Begin(Start());
    for (uint32_t i = 0; i <= ReplayFile::kMaxEventsPerFrame; ++i)
        rec.Note(InputEvent(K::PointerMove, 1, 1));
    EXPECT_FALSE(rec.recording());
    EXPECT_NE(rec.stopped().find("in one frame"), std::string::npos);
    std::string error;
    EXPECT_TRUE(rec.Encode({}, &error).empty());
    EXPECT_EQ(error, rec.stopped());
}

// Frame times become whole ticks; what a tick leaves over is carried, so no time is lost.
TEST(FrameClock, CarriesWhatATickLeavesOver) {
    FrameClock window(10000);
    uint64_t sum = 0;
    for (int i = 0; i < 1000; ++i) sum += window.Ticks(0.01666666);
    EXPECT_EQ(sum, 166667u);
    FrameClock sixty(60);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(sixty.Ticks(1.0 / 60), 1u);
    FrameClock odd(10000);
    EXPECT_EQ(odd.Ticks(-1), 0u);
    EXPECT_EQ(odd.Ticks(std::numeric_limits<double>::quiet_NaN()), 0u);
    EXPECT_EQ(odd.Ticks(50), 10000u) << "a frame counts a second at most";
}

std::string Bytes(float score, ReplayFile& f) {
    f = Start();
    f.frameTicks = {1};
    f.result.score = score;
    return f.Encode();
}

// The last ten runs stay, numbered in order, and the best run so far as best.zrpl.
TEST(ReplayFolder, KeepsTheLastTenAndTheBest) {
    zarvel::test::TempDir dir;
    ReplayFolder folder(dir / "replays");
    const float scores[] = {5, 90, 3, 4, 8, 1, 2, 7, 6, 9, 10, 11, 12};
    for (float s : scores) {
        ReplayFile f;
        const std::string bytes = Bytes(s, f);
        ASSERT_EQ(folder.Store(f, bytes), "");
    }
    const auto list = folder.List();
    ASSERT_EQ(list.size(), ReplayFolder::kKeepLast);
    EXPECT_EQ(std::filesystem::path(list.front()).filename(), "000004.zrpl");
    EXPECT_EQ(std::filesystem::path(list.back()).filename(), "000013.zrpl");
    ReplayFile best;
    ASSERT_EQ(ReplayFile::Load(dir / "replays/best.zrpl", best), "");
    EXPECT_EQ(best.result.score, 90) << "the best run outlives the last ten";

    // A damaged best is replaced by the next run.
    std::filesystem::resize_file(dir / "replays/best.zrpl", 5);
    ReplayFile f;
    ASSERT_EQ(folder.Store(f, Bytes(1, f)), "");
    ASSERT_EQ(ReplayFile::Load(dir / "replays/best.zrpl", best), "");
    EXPECT_EQ(best.result.score, 1);
}

}  // namespace
