#include "online/MessageFindOpponent.h"

#include "online/NetworkMagnager.h"
#include "platform/core/GameObject.h"
#include "platform/rooms/RoomClient.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "state/DeactiveMessageBox.h"
#include "state/LocalText.h"
#include "state/Modules.h"

namespace zarvel {

using namespace platform;

namespace {

void ShowSprite(Image* image, const SpriteRef& sprite) {
    if (!image) return;
    // A missing picture falls back to the placeholder icon, and to an empty sprite if that is
    // missing too.
    SpriteRef shown = sprite ? sprite : Modules::iconAvatarNull;
    image->sprite = shown ? *shown : Sprite{};
}

}  // namespace

void MessageFindOpponent::CallStart() {
    NetworkMagnager* net = NetworkMagnager::Current();
    if (!net) return;
    UpdateLanguages();
    net->Client().ForgetBestRegion();
    net->Connect();
    Modules::fbEnemyAvatar = nullptr;
    ShowSprite(myAvatar, Modules::fbMyAvatar);
    ShowSprite(enemyAvatar, nullptr);
    if (iconLoading) iconLoading->SetActive(true);
    if (numLoading) numLoading->gameObject()->SetActive(false);
    if (textReason) textReason->gameObject()->SetActive(false);
    randomRoom = false;
    rejoining = false;
    isClose = false;
    countTime = 3;
    CancelInvoke();
    CheckRoom();
}

void MessageFindOpponent::CheckRoom() {
    NetworkMagnager* net = NetworkMagnager::Current();
    if (!net || isClose) return;
    if (net->InRoom()) {
        rejoining = false;
        if (net->MemberCount() >= 2) {
            net->SyncAvatar();
            if (iconLoading) iconLoading->SetActive(false);
            if (numLoading) {
                numLoading->gameObject()->SetActive(true);
                numLoading->SetText(std::to_string(countTime));
            }
            Invoke(&MessageFindOpponent::CountDown, 1.0);
            return;
        }
    } else if (net->InLobby() && !randomRoom) {
        // Joining an open room and, failing that, making one is a single step of the
        // service, so two players who search at the same moment meet in one room.
        randomRoom = createPending = net->Client().JoinOrCreateRoom();
    }
    Invoke(&MessageFindOpponent::CheckRoom, 1.0);
}

void MessageFindOpponent::CountDown() {
    countTime -= 1;
    if (numLoading) numLoading->SetText(std::to_string(countTime));
    if (countTime >= 1) {
        Invoke(&MessageFindOpponent::CountDown, 1.0);
        return;
    }
    CancelInvoke();
    // Both racers count; only the host's call starts the race.
    if (auto* net = NetworkMagnager::Current()) net->StartGame();
}

void MessageFindOpponent::KeepSearching() {
    CancelInvoke();
    rejoining = true;
    randomRoom = false;
    countTime = 3;
    if (iconLoading) iconLoading->SetActive(true);
    if (numLoading) numLoading->gameObject()->SetActive(false);
    Invoke(&MessageFindOpponent::CheckRoom, 1.0);
}

void MessageFindOpponent::ButtonCloseBox() {
    DeactiveMessageBox::PlayButtonSound();
    CancelInvoke();
    DeactiveMessageBox::CloseBox(gameObject());
    if (auto* net = NetworkMagnager::Current()) net->CancelRoom();
    isClose = true;
}

void MessageFindOpponent::OnRandomJoinFailed() {
    // The failure may arrive after the player closed the dialog; a room made then would have
    // nobody waiting in it.
    if (isClose) return;
    if (auto* net = NetworkMagnager::Current()) createPending = net->Client().CreateRoom("", 2);
}

void MessageFindOpponent::ShowEnemyAvatar() {
    ShowSprite(enemyAvatar, Modules::fbEnemyAvatar);
}

void MessageFindOpponent::ShowReason(const std::string& reason) {
    if (!textReason) return;
    textReason->gameObject()->SetActive(true);
    LocalText::FontB(textReason);
    textReason->SetText(reason);
}

void MessageFindOpponent::UpdateLanguages() {
    LocalText::SetA(textTitle, AllLanguages::menuFindOpponents);
    LocalText::SetA(textLobby, AllLanguages::menuRooms);
}

}  // namespace zarvel
