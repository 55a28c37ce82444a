#pragma once
// One game client in a test: the real RoomClient with a listener that writes down what
// it hears, in order.
#include <functional>
#include <string>
#include <vector>

#include "platform/rooms/RoomClient.h"

namespace zarvel::testing {

struct HeardStream {
    std::string objectName;
    std::vector<platform::RoomValue> items;
};

class Player : public platform::RoomListener {
public:
    Player(const std::string& address, const std::string& name,
           platform::RoomClientSettings settings = {});

    platform::RoomClient client;
    std::vector<std::string> events;
    std::vector<platform::RoomCall> calls;
    std::vector<HeardStream> streams;
    platform::RoomDisconnect disconnectCause = platform::RoomDisconnect::Closed;
    std::string disconnectReason;
    // Runs inside OnMemberLeft, as the game's own handler would.
    std::function<void()> onMemberLeft;

    bool Heard(const std::string& event) const;
    size_t Count(const std::string& event) const;

    void OnConnected() override { events.push_back("connected"); }
    void OnJoinedLobby() override { events.push_back("lobby"); }
    void OnRoomListUpdated() override { events.push_back("list"); }
    void OnRoomCreated() override { events.push_back("created"); }
    void OnCreateRoomFailed(const std::string& reason) override {
        events.push_back("create-failed:" + reason);
    }
    void OnRoomJoined() override { events.push_back("joined"); }
    void OnJoinRoomFailed(const std::string& reason) override {
        events.push_back("join-failed:" + reason);
    }
    void OnRandomJoinFailed() override { events.push_back("random-failed"); }
    void OnRoomLeft() override { events.push_back("left"); }
    void OnMemberJoined(const platform::RoomMember& m) override {
        events.push_back("member-joined:" + m.name);
    }
    void OnMemberLeft(const platform::RoomMember& m) override;
    void OnRoomChanged() override { events.push_back("changed"); }
    void OnDisconnected(platform::RoomDisconnect cause, const std::string& reason) override;
    void OnRpcReceived(const platform::RoomCall& call) override;
    void OnObjectCreated(const platform::RoomObject& o) override {
        events.push_back("object:" + o.name);
    }
    void OnObjectDestroyed(const platform::RoomObject& o) override {
        events.push_back("object-gone:" + o.name);
    }
    void OnStreamReceived(const platform::RoomObject& o,
                          std::span<const platform::RoomValue> items) override;
};

// Services every client until the check holds or the time is up; answers the check.
bool PumpUntil(const std::vector<Player*>& players, const std::function<bool()>& check,
               int timeoutMs = 3000);
// Services every client for a while.
void PumpFor(const std::vector<Player*>& players, int ms);

}  // namespace zarvel::testing
