// Fuzz entry for the room protocol's decoder: any bytes must decode or be refused without a
// crash, and whatever decodes must encode back to exactly the bytes it came from (bytes,
// not values, are compared: a float may be NaN). The relay's own check of stream frames
// must take exactly the frames the decoder takes.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/rooms/RoomProtocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace wire = zarvel::platform::rooms;
    std::span<const uint8_t> input(data, size);
    auto first = wire::Decode(input);
    bool stream = first.status == wire::DecodeStatus::Ok &&
                  wire::CodeOf(first.message) == wire::MessageCode::Stream;
    auto checked = wire::CheckStream(input);
    if (checked.has_value() != stream ||
        (stream && *checked != std::get<wire::msg::Stream>(first.message).objectId))
        std::abort();
    if (first.status != wire::DecodeStatus::Ok) return 0;
    std::vector<uint8_t> bytes = wire::Encode(first.message);
    // A hello of another protocol keeps only its version; every other message is canonical.
    const auto* hello = std::get_if<wire::msg::Hello>(&first.message);
    bool foreign = hello && hello->protocol != wire::kProtocolVersion;
    if (!foreign && !std::equal(bytes.begin(), bytes.end(), input.begin(), input.end()))
        std::abort();
    auto again = wire::Decode(bytes);
    if (again.status != wire::DecodeStatus::Ok || wire::Encode(again.message) != bytes)
        std::abort();
    return 0;
}
