#pragma once
// Private to the audio folder: the one OpenAL device and context of the process.
#include <AL/al.h>
#include <AL/alc.h>

#include <cstdint>

namespace zarvel::platform {

class AudioDevice {
public:
    // Opens the default device once; with enabled false, or when no device exists, the
    // game runs without sound and every source only keeps its own clock.
    static void Open(bool enabled);
    static void Close();
    static bool available();
    // Changes whenever a device is opened, so buffers of an older device are never freed
    // on a newer one.
    static uint64_t generation();
};

}  // namespace zarvel::platform
