#pragma once
// One argument of a remote call or one item of an object stream: a small tagged value.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zarvel::platform {

class RoomValue {
public:
    enum class Kind : uint8_t { Int = 0, Float = 1, Bool = 2, String = 3, Bytes = 4 };
    using Bytes = std::vector<uint8_t>;

    // Caps on one value; the decoder refuses anything larger.
    static constexpr size_t kMaxStringBytes = 1024;
    static constexpr size_t kMaxBytes = 16384;

    RoomValue() : value_(int32_t{0}) {}
    RoomValue(int32_t v) : value_(v) {}
    RoomValue(float v) : value_(v) {}
    RoomValue(double v) : value_(static_cast<float>(v)) {}
    RoomValue(bool v) : value_(v) {}
    RoomValue(std::string v) : value_(std::move(v)) {}
    RoomValue(std::string_view v) : value_(std::string(v)) {}
    // Without this a string literal would pick the bool constructor.
    RoomValue(const char* v) : value_(std::string(v)) {}
    RoomValue(Bytes v) : value_(std::move(v)) {}

    Kind kind() const { return static_cast<Kind>(value_.index()); }
    bool Is(Kind k) const { return kind() == k; }

    // Each accessor answers the fallback when the value is of another kind, so a peer
    // sending the wrong kind cannot crash a handler.
    int32_t AsInt(int32_t fallback = 0) const;
    float AsFloat(float fallback = 0.0f) const;
    bool AsBool(bool fallback = false) const;
    const std::string& AsString() const;
    const Bytes& AsBytes() const;

    // Bytes this value takes on the wire.
    size_t EncodedSize() const;

    bool operator==(const RoomValue& other) const = default;

private:
    std::variant<int32_t, float, bool, std::string, Bytes> value_;
};

}  // namespace zarvel::platform
