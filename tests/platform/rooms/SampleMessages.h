#pragma once
// One filled-in message of every kind of the room protocol: round-trip cases for the tests
// and seeds for the decoder's fuzz driver.
#include <vector>

#include "platform/rooms/RoomProtocol.h"

namespace zarvel::testing {

std::vector<platform::rooms::Message> SampleMessages();

}  // namespace zarvel::testing
