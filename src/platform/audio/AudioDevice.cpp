#include "platform/audio/AudioDevice.h"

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

}  // namespace

void AudioDevice::Open(bool enabled) {
    auto& s = State();
    if (s.tried) return;
    s.tried = true;
    if (!enabled) {
        Log::Get().info("sound off: sources play silently");
        return;
    }
    s.device = alcOpenDevice(nullptr);
    if (!s.device) {
        Log::Get().info("no sound device: the game plays without sound");
        return;
    }
    s.context = alcCreateContext(s.device, nullptr);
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
