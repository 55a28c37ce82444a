/*
 * Decodes little-endian fields from a borrowed span of bytes into numbers, text and RoomValues.
 * Reads go through Need, directly or by way of Take, and pos_ moves only after it agrees, so once
 * ok_ is false nothing more is consumed. Text and Value are built from these smaller reads, so a
 * failure in a length or a payload ends up in the same flag. The message is not copied and must
 * stay alive while the reader is in use.
 */
#include "platform/rooms/PacketReader.h"

#include <algorithm>
#include <bit>

namespace zarvel::platform {

bool PacketReader::Need(size_t n) {
    // pos_ never passes the size, so this subtraction cannot wrap, whereas pos_ + n could overflow
    // for a huge n.
    if (!ok_ || data_.size() - pos_ < n) {
        ok_ = false;
        return false;
    }
    return true;
}

uint8_t PacketReader::U8() {
    if (!Need(1)) return 0;
    return data_[pos_++];
}

uint16_t PacketReader::U16() {
    if (!Need(2)) return 0;
    uint16_t v = static_cast<uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
}

uint32_t PacketReader::U32() {
    if (!Need(4)) return 0;
    uint32_t v = 0;
    // Goes from the last byte, the most significant, to the first: 01 02 00 00 gives 0x201, or
    // 513.
    for (int i = 3; i >= 0; --i) v = (v << 8) | data_[pos_ + i];
    pos_ += 4;
    return v;
}

float PacketReader::F32() {
    return std::bit_cast<float>(U32());
}

bool PacketReader::Flag() {
    uint8_t v = U8();
    // The byte is already consumed here; a 2 gives false and fails the whole message.
    if (v > 1) ok_ = false;
    return v == 1;
}

std::span<const uint8_t> PacketReader::Take(size_t len, size_t maxBytes) {
    // Need knows nothing of maxBytes, so ok_ is cleared below for a length over the limit even
    // when the bytes are there.
    if (len > maxBytes || !Need(len)) {
        ok_ = false;
        return {};
    }
    auto bytes = data_.subspan(pos_, len);
    pos_ += len;
    return bytes;
}

std::string PacketReader::Text(size_t len, size_t maxBytes, bool name) {
    auto bytes = Take(len, maxBytes);
    std::string s(bytes.begin(), bytes.end());
    // The cast matters where char is signed: bytes of multi-byte characters would be negative and
    // pass for control characters.
    bool control = name && std::any_of(s.begin(), s.end(), [](char ch) {
                       auto c = static_cast<unsigned char>(ch);
                       return c < 0x20 || c == 0x7f;
                   });
    if (control || !IsValidUtf8(s)) {
        ok_ = false;
        return {};
    }
    return s;
}

std::string PacketReader::Name(size_t maxBytes) {
    return Text(U8(), maxBytes, true);
}

std::string PacketReader::Text16(size_t maxBytes) {
    return Text(U16(), maxBytes, false);
}

RoomValue PacketReader::Value() {
    switch (U8()) {
        case static_cast<uint8_t>(RoomValue::Kind::Int):
            return RoomValue(static_cast<int32_t>(U32()));
        case static_cast<uint8_t>(RoomValue::Kind::Float):
            return RoomValue(F32());
        case static_cast<uint8_t>(RoomValue::Kind::Bool):
            return RoomValue(Flag());
        case static_cast<uint8_t>(RoomValue::Kind::String):
            return RoomValue(Text16(RoomValue::kMaxStringBytes));
        case static_cast<uint8_t>(RoomValue::Kind::Bytes): {
            auto bytes = Take(U16(), RoomValue::kMaxBytes);
            // A failed Take and a real value of length zero both give an empty span; only ok_
            // tells them apart.
            if (!ok_) return {};
            return RoomValue(RoomValue::Bytes(bytes.begin(), bytes.end()));
        }
        default:
            ok_ = false;
            return {};
    }
}

// Must refuse the same input as Value and move pos_ equally far, so a new kind or limit has to go
// into both.
void PacketReader::SkipValue() {
    switch (U8()) {
        case static_cast<uint8_t>(RoomValue::Kind::Int):
        case static_cast<uint8_t>(RoomValue::Kind::Float):
            U32();
            return;
        case static_cast<uint8_t>(RoomValue::Kind::Bool):
            Flag();
            return;
        case static_cast<uint8_t>(RoomValue::Kind::String): {
            auto text = Take(U16(), RoomValue::kMaxStringBytes);
            if (!IsValidUtf8({reinterpret_cast<const char*>(text.data()), text.size()}))
                ok_ = false;
            return;
        }
        case static_cast<uint8_t>(RoomValue::Kind::Bytes):
            Take(U16(), RoomValue::kMaxBytes);
            return;
        default:
            ok_ = false;
    }
}

// Takes the sequence length from the lead byte, gathers six bits from each following byte, then
// checks the code point.
bool IsValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        size_t extra;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The lead byte is still counted in what is left, so extra + 1 bytes are needed: E2 82 at
        // the end leaves 2 where 3 are required.
        if (s.size() - i <= extra) return false;
        for (size_t k = 1; k <= extra; ++k) {
            auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        static constexpr uint32_t kMinForLength[] = {0, 0x80, 0x800, 0x10000};
        // Refuses a value that a shorter form could hold: C0 80 decodes to 0, below the 0x80 that
        // two bytes start at.
        if (cp < kMinForLength[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

}  // namespace zarvel::platform
