/*
 * Keeps the room dialog current by polling. Update reads the member names and the host role,
 * rewrites the captions and closes the dialog once the client is out of the room. The buttons pass
 * their requests to the network manager, whose callbacks change that shared state.
 */
#include "online/MessageRoom.h"

#include "online/NetworkMagnager.h"
#include "platform/core/GameObject.h"
#include "platform/rooms/RoomClient.h"
#include "platform/ui/Text.h"
#include "state/ButtonStatus.h"
#include "state/DeactiveMessageBox.h"
#include "state/LocalText.h"
#include "state/Modules.h"

namespace zarvel {

namespace {

// Falls back to the name stored on this device when the client has no current room to ask.
std::string RoomName() {
    auto* net = NetworkMagnager::Current();
    if (!net || !net->InRoom()) return Modules::nameRoomOnline;
    auto room = net->Client().CurrentRoom();
    return room ? room->name : Modules::nameRoomOnline;
}

}  // namespace

void MessageRoom::CallStart() {
    LocalText::SetA(textKick, AllLanguages::menuKick);
    LocalText::SetA(textStart, AllLanguages::menuStart);
    LocalText::FontA(textTitleMessage);
    ResetState();
}

// The state with one racer present: there is nobody to kick or to race, so both buttons are off.
void MessageRoom::ResetState() {
    if (textTitleMessage) textTitleMessage->SetText(RoomName() + " (1/2)");
    LocalText::SetA(nameCompetitor, AllLanguages::menuCompetitor);
    if (butKick) butKick->Disable();
    if (butStart) butStart->Disable();
}

void MessageRoom::UpdateStatus() {
    const auto& names = Modules::listNamePlayer;
    if (names.size() < 2) return ResetState();
    if (textTitleMessage) textTitleMessage->SetText(RoomName() + " (2/2)");
    auto* net = NetworkMagnager::Current();
    // The host is first in the list. With "Ann" and "Bo", host Ann sees Bo and guest Bo sees Ann;
    // the guest's buttons stay as ResetState left them.
    if (net && net->IsHost()) {
        if (nameCompetitor) nameCompetitor->SetText(names[1]);
        if (butKick) butKick->Enable();
        if (butStart) butStart->Enable();
    } else if (nameCompetitor) {
        nameCompetitor->SetText(names[0]);
    }
}

void MessageRoom::Update() {
    auto* net = NetworkMagnager::Current();
    if (!net || !net->InRoom()) {
        // Kicked, left or disconnected: nothing to show.
        if (DeactiveMessageBox::IsOpen(gameObject())) DeactiveMessageBox::CloseBox(gameObject());
        return;
    }
    UpdateStatus();
}

void MessageRoom::ButtonKick() {
    DeactiveMessageBox::PlayButtonSound();
    if (auto* net = NetworkMagnager::Current()) net->KickPlayer();
}

void MessageRoom::ButtonStart() {
    if (auto* net = NetworkMagnager::Current()) net->StartGame();
}

void MessageRoom::ButtonClose() {
    DeactiveMessageBox::PlayButtonSound();
    // Without leaving the room, the lobby's next refresh would open this dialog again.
    if (auto* net = NetworkMagnager::Current()) net->CancelRoom();
    DeactiveMessageBox::CloseBox(gameObject());
}

}  // namespace zarvel
