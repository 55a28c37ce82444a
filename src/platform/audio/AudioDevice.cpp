#include "platform/audio/AudioDevice.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/Log.h"

namespace zarvel::platform {
namespace {

struct DeviceState {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool tried = false;
    uint64_t generation = 0;
    ~DeviceState() {
        if (context) {
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
    }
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

}  // namespace

void AudioDevice::Open(bool enabled) {
    auto& s = State();
    if (s.tried) return;
    s.tried = true;
    if (!enabled) {
        Log::Get().info("sound off: sources play silently");
        return;
    }
    QuietStderr quiet;
    s.device = alcOpenDevice(nullptr);
    if (s.device) s.context = alcCreateContext(s.device, nullptr);
    if (auto said = quiet.Restore(); !said.empty())
        Log::Get().debug("sound libraries said: {}", said);
    if (!s.device) {
        Log::Get().info("no sound device: the game plays without sound");
        return;
    }
    if (!s.context || !alcMakeContextCurrent(s.context)) {
        Log::Get().info("sound device has no usable context: the game plays without sound");
        if (s.context) alcDestroyContext(s.context);
        alcCloseDevice(s.device);
        s.context = nullptr;
        s.device = nullptr;
        return;
    }
    ++s.generation;
}

void AudioDevice::Close() {
    auto& s = State();
    if (s.context) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(s.context);
    }
    if (s.device) alcCloseDevice(s.device);
    s.context = nullptr;
    s.device = nullptr;
    s.tried = false;
}

bool AudioDevice::available() {
    return State().context != nullptr;
}
uint64_t AudioDevice::generation() {
    return State().generation;
}

}  // namespace zarvel::platform
