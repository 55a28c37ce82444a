#include "platform/audio/AudioDevice.h"

#include <AL/alext.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/audio/AudioOutput.h"
#include "platform/core/Log.h"

namespace zarvel::platform {
namespace {

// The game's sound is mixed by OpenAL Soft into memory (its loopback device), one block of
// the frame's own time each frame, and the output stage plays those blocks on the card. So
// the recorder gets exactly what the player hears, with one set of sources and buffers, in
// headless runs without a card too, and driven by the game's clock, not the card's: the
// same run gives the same samples. (Two contexts, one on the card and one for recording,
// would keep every source and buffer twice and drift apart.) An OpenAL without loopback
// plays straight on the card and recordings are silent.
struct DeviceState {
    ALCdevice* device = nullptr;  // the mixer (loopback) or, as a fallback, the card
    ALCcontext* context = nullptr;
    bool loopback = false;
    AudioOutput output;
    LPALCRENDERSAMPLESSOFT render = nullptr;
    bool tried = false;
    uint64_t generation = 0;
    void Release() {
        output.Close();
        if (context) {
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
        context = nullptr;
        device = nullptr;
        loopback = false;
        render = nullptr;
    }
    ~DeviceState() { Release(); }
};
DeviceState& State() {
    static DeviceState s;
    return s;
}

// ALSA and OpenAL Soft write their own complaints straight to stderr while a device is
// looked for (nine lines on a machine without a sound card). Catch them in a file for the
// log's debug lines and tell the player once.
class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        file_ = std::tmpfile();
        saved_ = dup(STDERR_FILENO);
        if (file_ && saved_ >= 0) dup2(fileno(file_), STDERR_FILENO);
    }
    ~QuietStderr() { Restore(); }
    // Puts stderr back and returns what was written meanwhile.
    std::string Restore() {
        std::string text;
        if (saved_ < 0) return text;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
        if (file_) {
            std::rewind(file_);
            char buf[512];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, file_)) > 0 && text.size() < 8192)
                text.append(buf, n);
            std::fclose(file_);
            file_ = nullptr;
        }
        return text;
    }

private:
    std::FILE* file_ = nullptr;
    int saved_ = -1;
};

// A context on the loopback device rendering 48 kHz stereo floats, or why not.
std::string OpenMixer(DeviceState& s) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return "no ALC_SOFT_loopback";
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !supported || !render) return "the loopback functions are missing";
    ALCdevice* device = open(nullptr);
    if (!device) return "the loopback device does not open";
    if (!supported(device, AudioDevice::kMixRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
        alcCloseDevice(device);
        return "no 48 kHz stereo float rendering";
    }
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                            ALC_STEREO_SOFT,
                            ALC_FORMAT_TYPE_SOFT,
                            ALC_FLOAT_SOFT,
                            ALC_FREQUENCY,
                            AudioDevice::kMixRate,
                            0};
    ALCcontext* context = alcCreateContext(device, attrs);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return "the loopback device has no usable context";
    }
    s.device = device;
    s.context = context;
    s.loopback = true;
    s.render = render;
    return {};
}

}  // namespace

void AudioDevice::Open(bool speakers) {
    auto& s = State();
    if (s.tried) return;
    s.tried = true;
    if (auto why = OpenMixer(s); !why.empty())
        Log::Get().info("sound cannot be mixed for videos ({}): they are recorded without sound",
                        why);
    if (!speakers) {
        Log::Get().info("sound off: nothing is heard");
    } else {
        QuietStderr quiet;
        ALCdevice* card = alcOpenDevice(nullptr);
        bool ok = false;
        if (card && s.loopback) {
            ok = s.output.Open(card, s.context);
        } else if (card) {
            s.context = alcCreateContext(card, nullptr);
            ok = s.context && alcMakeContextCurrent(s.context);
            if (ok) {
                s.device = card;
            } else {
                if (s.context) alcDestroyContext(s.context);
                s.context = nullptr;
                alcCloseDevice(card);
            }
        }
        if (auto said = quiet.Restore(); !said.empty())
            Log::Get().debug("sound libraries said: {}", said);
        if (!card)
            Log::Get().info("no sound device: the game plays without sound");
        else if (!ok)
            Log::Get().info("sound device has no usable context: the game plays without sound");
    }
    if (s.context) ++s.generation;
}

void AudioDevice::Close() {
    auto& s = State();
    s.Release();
    s.tried = false;
}

bool AudioDevice::available() {
    return State().context != nullptr;
}

bool AudioDevice::mixes() {
    return State().loopback;
}

bool AudioDevice::speakers() {
    auto& s = State();
    return s.loopback ? s.output.open() : s.context != nullptr;
}

void AudioDevice::Render(float* out, int frames) {
    auto& s = State();
    if (s.loopback && frames > 0) s.render(s.device, out, frames);
}

void AudioDevice::Play(std::span<const float> block) {
    auto& s = State();
    if (s.loopback) s.output.Queue(block, kMixRate);
}

uint64_t AudioDevice::generation() {
    return State().generation;
}

}  // namespace zarvel::platform
