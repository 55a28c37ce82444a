/*
 * Appends fields to a byte buffer, least significant byte first, in the layout PacketReader
 * decodes. Value writes a kind byte and then the payload that kind calls for, with a two-byte
 * length ahead of strings and byte arrays.
 */
#include "platform/rooms/PacketWriter.h"

#include <bit>
#include <cstring>

namespace zarvel::platform {

void PacketWriter::U16(uint16_t v) {
    bytes_.push_back(static_cast<uint8_t>(v));
    bytes_.push_back(static_cast<uint8_t>(v >> 8));
}

void PacketWriter::U32(uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<uint8_t>(v >> shift));
}

void PacketWriter::F32(float v) {
    U32(std::bit_cast<uint32_t>(v));
}

void PacketWriter::Str8(std::string_view s) {
    // The size must be at most 255: the cast keeps the low eight bits, so 300 would be written as
    // 44.
    U8(static_cast<uint8_t>(s.size()));
    Raw(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

void PacketWriter::Str16(std::string_view s) {
    // Here the limit is 65535 bytes.
    U16(static_cast<uint16_t>(s.size()));
    Raw(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

void PacketWriter::Value(const RoomValue& v) {
    // The enumerator's number goes on the wire, so renumbering Kind changes the message format.
    U8(static_cast<uint8_t>(v.kind()));
    switch (v.kind()) {
        case RoomValue::Kind::Int:
            U32(static_cast<uint32_t>(v.AsInt()));
            break;
        case RoomValue::Kind::Float:
            F32(v.AsFloat());
            break;
        case RoomValue::Kind::Bool:
            U8(v.AsBool() ? 1 : 0);
            break;
        case RoomValue::Kind::String:
            Str16(v.AsString());
            break;
        case RoomValue::Kind::Bytes:
            U16(static_cast<uint16_t>(v.AsBytes().size()));
            Raw(v.AsBytes().data(), v.AsBytes().size());
            break;
    }
}

}  // namespace zarvel::platform
