// A headless run recorded from the command line while the autoplay player collects coins:
// the video carries the game's sound, as the music and sound settings have it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "GameProcess.h"
#include "SavedValues.h"
#include "platform/recording/VideoFileReader.h"

namespace {

using zarvel::platform::VideoFileReader;
using zarvel::platform::VideoInfo;

double Rms(const std::vector<float>& s) {
    double sum = 0;
    for (float v : s) sum += double(v) * v;
    return s.empty() ? 0 : std::sqrt(sum / double(s.size()));
}

TEST(RecordingSoundScenario, TheVideoCarriesTheSoundTheSettingsAllow) {
    struct Case {
        const char* name;
        const char* music;   // the settings as saved: "1" on, "0" off
        const char* sounds;  // coins, buttons, the run's effects
        bool heard;
    } cases[] = {
        {"music and sounds", "1", "1", true},
        {"sounds alone", "0", "1", true},
        {"all off", "0", "0", false},
    };
    std::vector<double> rms;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string data = dir.path() + "/data", device = "Sound1";
        SaveValues(data, device, {{"SaveSetVolumeBG", c.music}, {"SaveSetVolumeAT", c.sounds}});
        const std::string file = dir.path() + "/run.mp4";
        auto args = ScriptedRunArgs(data, device, 16, dir.File("input.txt", "# autoplay\n"));
        for (const char* a : {"--autoplay", "--seed", "3", "--screen", "180x320", "--record"})
            args.push_back(a);
        args.push_back(file);
        auto run = RunGame(args, {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_GT(run.State()["Modules"]["coinPlayer"].get<int>(), 0) << "coins were collected";

        VideoInfo info;
        std::string err;
        ASSERT_TRUE(VideoFileReader::Probe(file, &info, &err)) << err;
        EXPECT_EQ(info.videoCodec, "h264");
        // The track is there even with everything off: a setting turned on during the
        // recording is heard from that moment.
        ASSERT_TRUE(info.hasAudio);
        EXPECT_EQ(info.audioCodec, "aac");
        EXPECT_EQ(info.audioRate, 48000);
        EXPECT_EQ(info.audioChannels, 2);
        std::vector<float> sound;
        ASSERT_TRUE(VideoFileReader::DecodeSound(file, 30, &sound, &info, &err)) << err;
        const double seconds = double(sound.size()) / 2 / info.audioRate;
        const double pictures = double(info.frames) / info.fps;
        EXPECT_NEAR(pictures, 16, 0.25);
        EXPECT_NEAR(seconds, pictures, 0.1) << "as long as the picture";
        float peak = 0;
        for (float v : sound) peak = std::max(peak, std::abs(v));
        rms.push_back(Rms(sound));
        if (c.heard)
            EXPECT_GT(rms.back(), 0.02);
        else
            EXPECT_LT(peak, 1e-4f) << "silent";
    }
    ASSERT_EQ(rms.size(), 3u);
    EXPECT_GT(rms[0], rms[1] * 1.1) << "the music is heard over the sounds";
}

}  // namespace
