/*
 * Passes a tap to networkManagerBox with the room's name, or does nothing when that pointer is
 * null.
 */
#include "online/ButtonRoom.h"

#include "online/MessageNetwork.h"

namespace zarvel {

void ButtonRoom::ClickButton() {
    if (networkManagerBox) networkManagerBox->ButtonJoinSelect(nameRoom);
}

}  // namespace zarvel
