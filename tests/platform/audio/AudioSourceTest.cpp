/*
 * Tests the playback state of AudioSource by the engine's clock instead of by listening. The
 * fixture starts each test on a fresh engine with one source, and the tests start clips of known
 * length, advance frames of chosen duration and ask whether the source still plays and at what
 * time. Since time moves only through Engine::Frame, the results do not depend on how long the
 * test really takes.
 */
#include <gtest/gtest.h>

#include "platform/assets/AssetPaths.h"
#include "platform/assets/WavFile.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

using namespace zarvel::platform;

namespace {

// Builds a square wave with a period of 40 frames, 200 Hz at the default rate. Only the high byte
// of each little-endian sample is set: 0x20 gives 8192 and 0xe0 gives -8192.
AudioClipPtr Tone(double seconds, int rate = 8000) {
    WavFile w;
    w.channels = 1;
    w.sampleRate = rate;
    w.bitsPerSample = 16;
    w.pcm.assign(size_t(seconds * rate) * 2, 0);
    for (size_t i = 0; i < w.pcm.size(); i += 2)
        w.pcm[i + 1] = uint8_t((i / 2) % 40 < 20 ? 0x20 : 0xe0);
    return AudioClip::FromWav("tone", std::move(w));
}

class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Drops any engine an earlier test left running, so its objects and clock cannot leak into
        // this one.
        Engine::Shutdown();
        source = GameObject::Create("Speaker")->AddComponent<AudioSource>();
    }
    void TearDown() override { Engine::Shutdown(); }
    // Frames of 0.1 s.
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) Engine::Get().Frame(0.1);
    }
    AudioSource* source = nullptr;
};

TEST_F(AudioSourceTest, PlaysForTheClipLengthDividedByPitch) {
    source->clip = Tone(0.5);
    EXPECT_FLOAT_EQ(source->clip->length(), 0.5f);
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    Run(4);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.4f, 1e-4);
    // Now at 0.6 s, past the clip's 0.5 s. The checks sit a frame to either side of the end, so
    // rounding in the summed 0.1 s steps cannot tip them.
    Run(2);
    EXPECT_FALSE(source->isPlaying());

    source->pitch = 2;  // twice as fast: over after 0.25 s
    source->Play();
    Run(2);
    EXPECT_TRUE(source->isPlaying());
    Run(1);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, LoopKeepsPlayingAndStopEndsIt) {
    source->clip = Tone(0.5);
    source->loop = true;
    source->Play();
    Run(13);  // 1.3 s: the third time round
    EXPECT_TRUE(source->isPlaying());
    // Two full rounds of 0.5 s are taken off: 1.3 - 1.0 = 0.3.
    EXPECT_NEAR(source->time(), 0.3f, 1e-3);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, OneShotsLayerOverTheMainClip) {
    // The source has no main clip here, so isPlaying can be true only through the one-shots. At
    // 0.4 s the 0.3 s one is over, and at 0.7 s both are.
    source->PlayOneShot(Tone(0.3));
    source->PlayOneShot(Tone(0.6));
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->playingOneShots(), 2);
    Run(4);
    EXPECT_EQ(source->playingOneShots(), 1);
    EXPECT_TRUE(source->isPlaying());
    Run(3);
    EXPECT_FALSE(source->isPlaying());
    for (int i = 0; i < AudioSource::kMaxOneShots + 3; ++i) source->PlayOneShot(Tone(0.3));
    EXPECT_EQ(source->playingOneShots(), AudioSource::kMaxOneShots);
}

TEST_F(AudioSourceTest, InactiveSourcesAndMissingClipsStaySilent) {
    source->Play();  // no clip
    EXPECT_FALSE(source->isPlaying());
    source->clip = Tone(1.0);
    source->Play();
    source->gameObject()->SetActive(false);
    // No frame has run since SetActive, so deactivation must silence the source at once.
    EXPECT_FALSE(source->isPlaying());
    source->Play();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, GeneratedClipsPlayTheirWholeLength) {
    std::string err;
    auto clip = AudioClip::Load(AssetPaths::FindGenerated("sounds/audioButton.wav"), &err);
    ASSERT_TRUE(clip) << err;
    source->clip = clip;
    source->Play();
    // The two steps add up to 1.1 clip lengths, putting one check before the end and one after it
    // whatever the sound's length.
    Engine::Get().Frame(clip->length() * 0.9);
    EXPECT_TRUE(source->isPlaying());
    Engine::Get().Frame(clip->length() * 0.2);
    EXPECT_FALSE(source->isPlaying());
    // With the null driver of the tests a device opens; without one the same holds.
    SUCCEED() << "device: " << (AudioSystem::Ensure().hasDevice() ? "open" : "none");
}

}  // namespace
