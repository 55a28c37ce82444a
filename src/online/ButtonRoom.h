#pragma once
#include <string>

#include "platform/core/Behaviour.h"

namespace zarvel {

class MessageNetwork;

// One row of the lobby's room list: a tap joins that room.
class ButtonRoom : public platform::Behaviour {
public:
    std::string nameRoom = "Room1";
    MessageNetwork* networkManagerBox = nullptr;
    void ClickButton();
};

}  // namespace zarvel
