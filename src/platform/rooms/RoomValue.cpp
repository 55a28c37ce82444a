/*
 * Reads a RoomValue as one requested type without converting: AsFloat on an integer 3 gives the
 * fallback, not 3.0. EncodedSize mirrors the wire layout.
 */
#include "platform/rooms/RoomValue.h"

namespace zarvel::platform {

namespace {
// Returned by reference when the kind differs, so they must outlive the call.
const std::string kEmptyString;
const RoomValue::Bytes kEmptyBytes;
}  // namespace

int32_t RoomValue::AsInt(int32_t fallback) const {
    const auto* v = std::get_if<int32_t>(&value_);
    return v ? *v : fallback;
}

float RoomValue::AsFloat(float fallback) const {
    const auto* v = std::get_if<float>(&value_);
    return v ? *v : fallback;
}

bool RoomValue::AsBool(bool fallback) const {
    const auto* v = std::get_if<bool>(&value_);
    return v ? *v : fallback;
}

const std::string& RoomValue::AsString() const {
    const auto* v = std::get_if<std::string>(&value_);
    return v ? *v : kEmptyString;
}

const RoomValue::Bytes& RoomValue::AsBytes() const {
    const auto* v = std::get_if<Bytes>(&value_);
    return v ? *v : kEmptyBytes;
}

size_t RoomValue::EncodedSize() const {
    switch (kind()) {
        case Kind::Int:
        case Kind::Float:
            return 1 + 4;
        case Kind::Bool:
            return 1 + 1;
        case Kind::String:
            // A tag byte, a two-byte length, then the content: "abc" takes 6.
            return 1 + 2 + AsString().size();
        case Kind::Bytes:
            return 1 + 2 + AsBytes().size();
    }
    return 1;
}

}  // namespace zarvel::platform
