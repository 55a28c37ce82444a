#pragma once
#include "platform/core/Behaviour.h"

namespace zarvel::platform {
class Text;
}

namespace zarvel {

class ButtonStatus;

// The room dialog: the room's name and fill, the other racer's name, and the host's
// kick and start buttons.
class MessageRoom : public platform::Behaviour {
public:
    platform::Text* textTitleMessage = nullptr;
    platform::Text* nameCompetitor = nullptr;
    ButtonStatus* butKick = nullptr;
    ButtonStatus* butStart = nullptr;
    platform::Text* textKick = nullptr;
    platform::Text* textStart = nullptr;

    void CallStart();
    void UpdateStatus();
    void ButtonKick();
    void ButtonStart();
    void ButtonClose();
    // Follows the room while open: names as they arrive, closed once the room is left.
    void Update() override;

private:
    void ResetState();
};

}  // namespace zarvel
