#pragma once
// The client of the real-time room service (zarvel-rooms): connection to the best region,
// the lobby's room list, rooms of at most two members with a master client, remote calls by
// name, objects with a serialisation stream, and ping. Single-threaded: call Service() once
// a frame; every listener callback runs inside it.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rooms/RoomListener.h"
#include "platform/rooms/RoomTypes.h"
#include "platform/rooms/RoomValue.h"

namespace zarvel::platform {

class RoomClient {
public:
    explicit RoomClient(RoomClientSettings settings);
    ~RoomClient();
    RoomClient(const RoomClient&) = delete;
    RoomClient& operator=(const RoomClient&) = delete;

    void SetListener(RoomListener* listener);
    const RoomClientSettings& settings() const;
    void SetPlayerName(std::string name);

    // Starts connecting with the game version; false when already connected or there is no
    // region to try. The regions are probed by ping unless a best region is remembered.
    bool Connect(std::string_view gameVersion);
    void Disconnect();
    // Forgets the remembered best region: the next Connect() measures the regions again.
    void ForgetBestRegion();
    // The region in use or remembered (empty before the first connection).
    const std::string& BestRegion() const;

    // Sends, receives and runs the callbacks. waitMs > 0 blocks up to that long for traffic.
    void Service(int waitMs = 0);

    bool IsConnected() const;
    bool InLobby() const;
    bool InRoom() const;
    bool IsMasterClient() const;
    uint32_t LocalMemberId() const;

    // Requests; false when the client is not in a state to send them (nothing is sent).
    bool JoinLobby();
    bool LeaveLobby();
    // An empty name lets the service choose one. At most two members are allowed.
    bool CreateRoom(std::string_view name, int maxMembers = 2);
    bool JoinRoom(std::string_view name);
    bool JoinRandomRoom();
    // The quick match's one request: any open room with a free seat, or else a new room
    // named by the service (OnRoomCreated then OnRoomJoined, or OnRoomJoined alone).
    bool JoinOrCreateRoom();
    bool LeaveRoom();
    // Master client only: a closed room takes no more members.
    bool SetRoomOpen(bool open);

    // Open rooms of the lobby, in the service's order.
    const std::vector<RoomInfo>& RoomList() const;
    std::optional<RoomInfo> CurrentRoom() const;
    // Members of the current room, master first.
    const std::vector<RoomMember>& Members() const;

    // A call by name to the other member, the master or all members. False when not in a
    // room or the call exceeds the caps (name, argument count, size).
    bool RPC(std::string_view name, RpcTarget target, std::vector<RoomValue> args = {});

    // Creates an object from a template on every member of the room; this client owns it.
    // Answers its id at once; the others learn of it through OnObjectCreated.
    std::optional<uint32_t> CreateObject(std::string_view templateName);
    bool DestroyObject(uint32_t objectId);
    const std::vector<RoomObject>& Objects() const;
    const RoomObject* FindObject(std::string_view name) const;

    // Queues the next frame of an owned object's stream; frames go out at the send rate and
    // a newer frame replaces one not yet sent.
    bool SendStream(uint32_t objectId, std::vector<RoomValue> items);
    bool SendStream(uint32_t objectId, std::vector<uint8_t> bytes);
    void SetSendRate(int framesPerSecond);

    // Round trip to the service in milliseconds, smoothed; -1 before the first answer.
    int Ping() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zarvel::platform
