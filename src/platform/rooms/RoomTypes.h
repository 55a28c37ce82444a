#pragma once
// Plain records of the room client: members, rooms, objects, calls and settings.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/rooms/RoomValue.h"

namespace zarvel::platform {

// Who receives a remote call. All includes the sender; the call still goes through the
// service, so every member sees the calls of a room in the same order.
enum class RpcTarget : uint8_t { Others = 0, Master = 1, All = 2 };

enum class RoomDisconnect : uint8_t {
    Closed,         // Disconnect() was called
    ConnectFailed,  // no region answered, or the address is wrong
    Refused,        // the service refused this client (reason given)
    Lost,           // the connection timed out or the service went away
};

struct RoomMember {
    uint32_t id = 0;
    std::string name;
    bool isMaster = false;
};

struct RoomInfo {
    std::string name;
    int memberCount = 0;
    int maxMembers = 0;
    bool open = true;
};

struct RoomObject {
    uint32_t id = 0;
    uint32_t ownerId = 0;
    std::string templateName;
    // The name a created copy bears: its template's name followed by "(Clone)".
    std::string name;
    bool isMine = false;
};

struct RoomCall {
    uint32_t senderId = 0;
    std::string name;
    std::vector<RoomValue> args;
};

struct RoomClientSettings {
    // Service addresses, "host:port"; the one that answers a ping fastest is used.
    std::vector<std::string> regions;
    // Shown to the other member; cut to the protocol's cap at a character boundary.
    std::string playerName;
    // Join the lobby right after connecting and after leaving a room.
    bool autoJoinLobby = true;
    // Stream frames per second; 0 sends each frame at the next Service().
    int sendRate = 10;
    int pingIntervalMs = 1000;
    // Silence after which the service counts as lost.
    int timeoutMs = 10000;
    // How long to wait for the regions to answer the first ping.
    int regionProbeMs = 2000;
};

}  // namespace zarvel::platform
