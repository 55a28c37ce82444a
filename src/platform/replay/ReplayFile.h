#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/device/DateTime.h"
#include "platform/input/InputEvent.h"

namespace zarvel::platform {

// A recorded session, from start-up to the end of one run: what the game started from
// (version, seed, screen, the clock, the settings and saved values that change play), every
// frame's time and every outside input with the frame it arrived on, and that run's result.
//
// On disk: "ZRPL", the format version (2 bytes), flags (2 bytes), the compressed and the
// plain payload sizes (4 bytes each, little-endian), then the zlib-compressed payload.
// Everything read back is checked against the limits below; a file outside them is refused
// with the reason.
class ReplayFile {
public:
    static constexpr uint16_t kFormatVersion = 1;
    static constexpr size_t kHeaderBytes = 16;
    static constexpr size_t kMaxFileBytes = 1 << 20;
    static constexpr size_t kMaxPayloadBytes = 32u << 20;
    // Two hours at 240 frames a second.
    static constexpr uint32_t kMaxFrames = 1728000;
    static constexpr uint32_t kMaxEvents = 2000000;
    static constexpr uint32_t kMaxEventsPerFrame = 256;
    static constexpr uint32_t kMaxTickRate = 1000000;
    static constexpr size_t kMaxSettings = 16;
    static constexpr size_t kMaxStored = 96;
    static constexpr size_t kMaxKeyBytes = 64;
    static constexpr size_t kMaxValueBytes = 4096;
    static constexpr size_t kMaxTextBytes = 64;
    static constexpr int kMinScreen = 64, kMaxScreen = 8192;
    // The game that writes replays.
    static const char* GameVersion();

    // How the run ended.
    enum class End : uint8_t {
        Crash = 0,       // crashed for good (no more revives bought)
        Stopped = 1,     // stopped by the game (a race decided)
        Abandoned = 2,   // left for the menu from the pause
        Unfinished = 3,  // still running when the session ended
    };
    static constexpr int kEndCount = 4;
    static const char* EndName(End end);

    struct Stored {
        enum class Kind : uint8_t { Text = 0, Integer = 1 };
        Kind kind = Kind::Text;
        std::string key;
        std::string text;
        int64_t integer = 0;
        bool operator==(const Stored&) const = default;
    };
    struct Event {
        uint32_t frame = 0;
        InputEvent input;
        bool operator==(const Event&) const = default;
    };
    struct Result {
        uint32_t run = 1;  // which run of the session, from 1
        End end = End::Crash;
        float score = 0;
        int64_t coins = 0;
        float distance = 0;
        uint32_t frame = 0;  // the frame after which it was taken
        bool operator==(const Result&) const = default;
    };

    std::string gameVersion;
    uint64_t seed = 0;
    int screenWidth = 540, screenHeight = 960;
    DateTime start;
    uint32_t tickRate = 60;
    std::vector<std::pair<std::string, std::string>> settings;
    std::vector<Stored> stored;
    std::vector<uint32_t> frameTicks;
    std::vector<Event> events;  // in frame order
    Result result;

    // The whole file. Empty when the replay breaks a limit (error says which).
    std::string Encode(std::string* error = nullptr) const;
    // Empty on success, otherwise why the bytes are not a replay this game can play.
    static std::string Decode(std::string_view bytes, ReplayFile& out);
    static std::string Load(const std::string& path, ReplayFile& out);
    // Writes through a temporary file renamed into place, so a crash leaves the old file.
    static std::string Save(const std::string& path, std::string_view bytes);
    // Empty when every field is within its limits.
    std::string Check() const;
    // Seconds of play the frames cover.
    double Seconds() const;
    std::string SettingOr(std::string_view key, std::string_view fallback) const;
};

}  // namespace zarvel::platform
