#pragma once
#include "platform/core/Behaviour.h"

namespace zarvel::platform {
class Image;
class Text;
}  // namespace zarvel::platform

namespace zarvel {

// Quick match: joins any open room or makes one, waits for a second racer, counts down
// 3, 2, 1, 0 and asks the host to start the race.
class MessageFindOpponent : public platform::Behaviour {
public:
    platform::Image* myAvatar = nullptr;
    platform::Image* enemyAvatar = nullptr;
    platform::GameObject* iconLoading = nullptr;
    platform::Text* numLoading = nullptr;
    // Why the service turned us away, shown to the player.
    platform::Text* textReason = nullptr;
    // The dialog's heading and its way to the lobby.
    platform::Text* textTitle = nullptr;
    platform::Text* textLobby = nullptr;
    bool randomRoom = false;
    int countTime = 3;
    bool isClose = true;
    // The quick match's request for a room is on its way (not one of the lobby's).
    bool createPending = false;
    // The room is being left to look again (the other player went): the search goes on.
    bool rejoining = false;

    void CallStart();
    void ButtonCloseBox();
    // The service had no open room: this player hosts one.
    void OnRandomJoinFailed();
    // The room is being left before a race: the search starts over instead of closing.
    void KeepSearching();
    void ShowEnemyAvatar();
    void ShowReason(const std::string& reason);
    void UpdateLanguages();

private:
    void CheckRoom();
    void CountDown();
};

}  // namespace zarvel
