/*
 * Checks names and values against the limits of the room protocol and splits a region's address
 * into host and port. The functions keep no state. IsValidName() refuses bad text, while CapName()
 * repairs it, and its result passes IsValidName() with the same limit.
 */
#include "platform/rooms/RoomNames.h"

#include <charconv>

#include "platform/rooms/PacketReader.h"
#include "platform/rooms/RoomProtocol.h"

namespace zarvel::platform {

namespace {

bool HasControl(std::string_view s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

// Length of the UTF-8 sequence starting with this byte, 0 for a continuation byte.
size_t SequenceLength(unsigned char c) {
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0) return 2;
    if ((c & 0xF0) == 0xE0) return 3;
    if ((c & 0xF8) == 0xF0) return 4;
    // Bytes from 0xF8 up also end here, as they start no sequence.
    return 0;
}

}  // namespace

bool IsValidName(std::string_view name, size_t maxBytes) {
    return name.size() <= maxBytes && !HasControl(name) && IsValidUtf8(name);
}

std::string CapName(std::string_view name, size_t maxBytes) {
    std::string out;
    size_t i = 0;
    while (i < name.size()) {
        size_t len = SequenceLength(static_cast<unsigned char>(name[i]));
        if (len == 0 || i + len > name.size() || !IsValidUtf8(name.substr(i, len)) ||
            HasControl(name.substr(i, len))) {
            // Skips one byte, not len, so a valid character right after a broken start byte is
            // kept.
            ++i;
            continue;
        }
        // Stops before splitting a character: with a limit of 4, three letters and a two-byte
        // character give the three letters.
        if (out.size() + len > maxBytes) break;
        out.append(name.substr(i, len));
        i += len;
    }
    return out;
}

bool ValuesFit(const std::vector<RoomValue>& values, size_t maxPayload) {
    for (const auto& v : values) {
        if (v.Is(RoomValue::Kind::String) &&
            (v.AsString().size() > RoomValue::kMaxStringBytes || !IsValidUtf8(v.AsString())))
            return false;
        if (v.Is(RoomValue::Kind::Bytes) && v.AsBytes().size() > RoomValue::kMaxBytes) return false;
    }
    return rooms::PayloadSize(values) <= maxPayload;
}

bool SplitHostPort(std::string_view address, std::string& host, uint16_t& port) {
    // The last colon separates the port. On failure, host and port are left untouched.
    size_t colon = address.rfind(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    std::string_view digits = address.substr(colon + 1);
    unsigned value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Refuses "80x", where parsing stops early, and 70000, which fits value but not a port.
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty() ||
        value > 65535)
        return false;
    host = std::string(address.substr(0, colon));
    port = static_cast<uint16_t>(value);
    return true;
}

}  // namespace zarvel::platform
