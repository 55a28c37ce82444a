#pragma once
#include "platform/core/Behaviour.h"

namespace zarvel {

// The dialog of the one-time first game over bonus; closing it runs the game over.
class MessageBonusFirst : public platform::Behaviour {
public:
    void ButtonCloseBox();
};

}  // namespace zarvel
