#pragma once
// Checks and caps on names and values shared by the room client and the room service.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rooms/RoomValue.h"

namespace zarvel::platform {

// A name the protocol accepts: at most maxBytes of UTF-8 without control characters.
bool IsValidName(std::string_view name, size_t maxBytes);
// Drops control characters and invalid bytes and cuts to maxBytes at a character boundary.
std::string CapName(std::string_view name, size_t maxBytes);
// Every value within its own cap and the whole list within maxPayload bytes.
bool ValuesFit(const std::vector<RoomValue>& values, size_t maxPayload);
// "host:port" with a port of 0 to 65535.
bool SplitHostPort(std::string_view address, std::string& host, uint16_t& port);

}  // namespace zarvel::platform
