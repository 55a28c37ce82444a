#pragma once
// Builds one message of the room protocol: little-endian integers, length-prefixed text.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/rooms/RoomValue.h"

namespace zarvel::platform {

class PacketWriter {
public:
    explicit PacketWriter(size_t reserve = 64) { bytes_.reserve(reserve); }

    void U8(uint8_t v) { bytes_.push_back(v); }
    void U16(uint16_t v);
    void U32(uint32_t v);
    void F32(float v);
    // Short text with a one-byte length: names. The caller keeps it under 256 bytes.
    void Str8(std::string_view s);
    // Longer text with a two-byte length: reasons and string values.
    void Str16(std::string_view s);
    void Raw(const uint8_t* data, size_t size) { bytes_.insert(bytes_.end(), data, data + size); }
    void Value(const RoomValue& v);

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::vector<uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace zarvel::platform
