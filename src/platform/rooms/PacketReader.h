#pragma once
// Reads one message of the room protocol. Every read is bounds-checked: a short or
// oversized field puts the reader in the failed state and later reads give zeros, so a
// decoder checks ok() once at the end.
#include <cstdint>
#include <span>
#include <string>

#include "platform/rooms/RoomValue.h"

namespace zarvel::platform {

class PacketReader {
public:
    explicit PacketReader(std::span<const uint8_t> data) : data_(data) {}

    uint8_t U8();
    uint16_t U16();
    uint32_t U32();
    float F32();
    // A name: at most maxBytes of UTF-8 without control characters.
    std::string Name(size_t maxBytes);
    // Text of a two-byte length, valid UTF-8, at most maxBytes.
    std::string Text16(size_t maxBytes);
    RoomValue Value();
    // Checks a value as Value() does and steps over it, building nothing.
    void SkipValue();
    // A boolean byte must be 0 or 1.
    bool Flag();

    void Fail() { ok_ = false; }
    bool ok() const { return ok_; }
    bool AtEnd() const { return pos_ == data_.size(); }
    // The whole message was read and nothing is left over.
    bool Finished() const { return ok_ && AtEnd(); }
    size_t position() const { return pos_; }

private:
    bool Need(size_t n);
    // len bytes of UTF-8 text; a name also refuses control characters.
    std::string Text(size_t len, size_t maxBytes, bool name);
    // The next len bytes, when there are that many and len is within maxBytes.
    std::span<const uint8_t> Take(size_t len, size_t maxBytes);

    std::span<const uint8_t> data_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(std::string_view s);

}  // namespace zarvel::platform
