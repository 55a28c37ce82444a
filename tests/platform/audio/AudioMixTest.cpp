// The game's mix rendered in memory: a sine WAV played through the engine's sources comes
// out at its pitch and level, block by block of the frame's time.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SineTone.h"
#include "platform/assets/WavFile.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "support/TempDir.h"

using namespace zarvel::platform;
using zarvel::test::TempDir;

namespace {

constexpr double kToneHz = 440;
constexpr float kToneAmp = 0.5f;
constexpr int kRate = AudioSystem::kMixRate;

// A mono 16-bit sine file, loaded the way the game loads its sounds.
AudioClipPtr SineClip(const TempDir& dir, double seconds) {
    const int rate = 22050;
    const auto pcm = zarvel::test::SineSamples(kToneHz, seconds, kToneAmp, rate);
    const std::string path = dir / "sine.wav";
    std::string err;
    EXPECT_TRUE(WavFile::Write(path, pcm, 1, rate, err)) << err;
    auto clip = AudioClip::Load(path, &err);
    EXPECT_TRUE(clip) << err;
    return clip;
}

// The left channel of a stretch of the mix.
struct Heard {
    std::vector<float> left;
    double Rms(double from, double to) const {
        size_t a = size_t(from * kRate), b = std::min(left.size(), size_t(to * kRate));
        double sum = 0;
        for (size_t i = a; i < b; ++i) sum += double(left[i]) * left[i];
        return b > a ? std::sqrt(sum / double(b - a)) : 0;
    }
    // Upward zero crossings a second.
    double Frequency(double from, double to) const {
        size_t a = size_t(from * kRate), b = std::min(left.size(), size_t(to * kRate));
        int ups = 0;
        for (size_t i = a + 1; i < b; ++i) ups += left[i - 1] < 0 && left[i] >= 0;
        return b > a ? ups / (double(b - a) / kRate) : 0;
    }
};

class AudioMixTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Shutdown();
        source = GameObject::Create("Speaker")->AddComponent<AudioSource>();
        ASSERT_TRUE(AudioSystem::Ensure().mixes()) << "this OpenAL cannot mix into memory";
    }
    void TearDown() override {
        AudioSystem::Ensure().SetMasterVolume(1);
        Engine::Shutdown();
    }
    // Frames of 1/60 s; every one must be exactly its time of sound.
    Heard Run(double seconds) {
        Heard h;
        const int frames = int(std::lround(seconds * 60));
        for (int i = 0; i < frames; ++i) {
            Engine::Get().Frame(1.0 / 60);
            auto block = AudioSystem::Ensure().mixedBlock();
            EXPECT_EQ(block.size(), 800u * AudioSystem::kMixChannels) << "frame " << i;
            for (size_t k = 0; k < block.size(); k += 2) h.left.push_back(block[k]);
        }
        return h;
    }
    TempDir dir;
    AudioSource* source = nullptr;
};

TEST_F(AudioMixTest, TheClipIsHeardAtItsPitchAndVolume) {
    // A centred source reaches each ear about 4.5 dB down in OpenAL Soft's stereo mix.
    const double fullRms = kToneAmp / std::sqrt(2.0) * 0.6;
    struct Case {
        const char* name;
        float pitch, volume, master;
        bool mute;
        double hz, rms;
    } cases[] = {
        {"as recorded", 1, 1, 1, false, kToneHz, fullRms},
        {"twice the pitch", 2, 1, 1, false, 2 * kToneHz, fullRms},
        {"half the pitch", 0.5f, 1, 1, false, kToneHz / 2, fullRms},
        {"half the volume", 1, 0.5f, 1, false, kToneHz, fullRms / 2},
        {"volume 0", 1, 0, 1, false, 0, 0},
        {"muted", 1, 1, 1, true, 0, 0},
        {"sound turned down", 1, 1, 0, false, 0, 0},
    };
    auto clip = SineClip(dir, 2.0);
    ASSERT_TRUE(clip);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioSystem::Ensure().SetMasterVolume(c.master);
        source->clip = clip;
        source->pitch = c.pitch;
        source->volume = c.volume;
        source->mute = c.mute;
        source->Play();
        Heard h = Run(0.75);
        source->Stop();
        Run(0.1);  // what was left of the clip is stopped, not heard in the next case
        if (c.rms == 0) {
            EXPECT_LT(h.Rms(0, 0.75), 1e-4);
            continue;
        }
        EXPECT_NEAR(h.Rms(0.1, 0.7), c.rms, 0.15 * c.rms);
        EXPECT_NEAR(h.Frequency(0.1, 0.7), c.hz, 0.03 * c.hz);
    }
}

TEST_F(AudioMixTest, AClipEndsOnTimeAndALoopGoesOn) {
    auto clip = SineClip(dir, 0.5);
    ASSERT_TRUE(clip);
    for (bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "looping" : "once");
        source->clip = clip;
        source->loop = loop;
        source->pitch = 1;
        source->Play();
        Heard h = Run(1.5);
        source->Stop();
        Run(0.1);
        EXPECT_GT(h.Rms(0.05, 0.45), 0.1);
        if (loop)
            EXPECT_GT(h.Rms(0.55, 1.45), 0.1) << "the loop goes on";
        else
            EXPECT_LT(h.Rms(0.52, 1.5), 1e-4) << "nothing after the clip";
    }
}

TEST_F(AudioMixTest, ChangesWhilePlayingAreHeardFromTheNextFrame) {
    auto clip = SineClip(dir, 2.0);
    ASSERT_TRUE(clip);
    source->clip = clip;
    source->Play();
    Heard before = Run(0.3);
    source->pitch = 2;
    Heard faster = Run(0.3);
    source->volume = 0;
    Heard quiet = Run(0.2);
    EXPECT_NEAR(before.Frequency(0, 0.3), kToneHz, 0.03 * kToneHz);
    EXPECT_NEAR(faster.Frequency(0, 0.3), 2 * kToneHz, 0.03 * 2 * kToneHz);
    EXPECT_LT(quiet.Rms(0.02, 0.2), 1e-4);
}

// The mix follows the game's clock alone: the same plays give the same samples, and a
// paused system holds the clip where it was.
TEST_F(AudioMixTest, TheSameRunGivesTheSameSoundAndAPauseHoldsIt) {
    auto clip = SineClip(dir, 1.0);
    ASSERT_TRUE(clip);
    auto play = [&] {
        source->clip = clip;
        source->loop = false;
        source->Play();
        Heard h = Run(0.3);
        AudioSystem::Ensure().SetPaused(true);
        Heard held = Run(0.3);
        EXPECT_LT(held.Rms(0, 0.3), 1e-4) << "silent while paused";
        AudioSystem::Ensure().SetPaused(false);
        Heard rest = Run(0.8);
        h.left.insert(h.left.end(), rest.left.begin(), rest.left.end());
        source->Stop();
        Run(0.1);
        return h;
    };
    Heard first = play(), second = play();
    EXPECT_EQ(first.left, second.left);
    // 0.3 s before the pause and 0.7 s after it: the clip's second, then silence.
    EXPECT_GT(first.Rms(0.9, 0.98), 0.1);
    EXPECT_LT(first.Rms(1.02, 1.1), 1e-4);
}

}  // namespace
