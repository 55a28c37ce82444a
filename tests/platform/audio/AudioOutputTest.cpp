// The sound card's side of the mixer, with OpenAL Soft's wave writer standing in for the
// card: what the game mixes is what the card plays. Frames run at the card's own pace, as
// in a window, so this takes a second of real time.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "SineTone.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "support/TempDir.h"

using namespace zarvel::platform;
using zarvel::test::TempDir;

namespace {

TEST(AudioOutput, TheCardPlaysTheMix) {
    TempDir dir;
    const std::string played = dir / "card.wav";
    // Read by OpenAL Soft on its first call, which comes below.
    const std::string conf = dir.File("alsoft.conf",
                                      "[general]\ndrivers = wave\nchannels = stereo\n"
                                      "sample-type = int16\nfrequency = 48000\n"
                                      "[wave]\nfile = " +
                                          played + "\n");
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
    Engine::Shutdown();
    AudioSystem::SetSoundEnabled(true);
    auto* source = GameObject::Create("Speaker")->AddComponent<AudioSource>();
    ASSERT_TRUE(AudioSystem::Ensure().mixes());
    ASSERT_TRUE(AudioSystem::Ensure().hasSpeakers()) << "the wave writer opens as the card";

    source->clip = AudioClip::FromWav("tone", zarvel::test::SineWav(600, 2, 0.37f, 48000));
    source->loop = true;
    source->Play();
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    for (int i = 1; i <= 60; ++i) {
        Engine::Get().Frame(1.0 / 60);
        std::this_thread::sleep_until(start + std::chrono::microseconds(i * 16667));
    }
    Engine::Shutdown();
    AudioDevice::Close();  // the wave writer completes its file

    // The writer's header is the extensible kind; its data chunk holds 16-bit stereo frames.
    std::ifstream in(played, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t data = bytes.find("data");
    ASSERT_NE(data, std::string::npos) << "no sound was written";
    std::vector<float> left;
    for (size_t i = data + 8; i + 3 < bytes.size(); i += 4)
        left.push_back(float(int16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8)) / 32768.f);
    // The loudest tenth of a second is the tone at its own pitch.
    const size_t window = 4800;
    double best = 0;
    size_t at = 0;
    for (size_t a = 0; a + window <= left.size(); a += window / 2) {
        double sum = 0;
        for (size_t i = a; i < a + window; ++i) sum += double(left[i]) * left[i];
        if (sum > best) best = sum, at = a;
    }
    ASSERT_GT(std::sqrt(best / window), 0.05) << "the tone reached the card";
    int ups = 0;
    for (size_t i = at + 1; i < at + window; ++i) ups += left[i - 1] < 0 && left[i] >= 0;
    EXPECT_NEAR(ups * 10, 600, 20);
}

}  // namespace
