#pragma once
// What the room client tells the game. Every callback runs inside RoomClient::Service()
// on the caller's thread; each has an empty default so a listener overrides what it uses.
#include <cstdint>
#include <span>
#include <string>

#include "platform/rooms/RoomTypes.h"
#include "platform/rooms/RoomValue.h"

namespace zarvel::platform {

class RoomListener {
public:
    virtual ~RoomListener() = default;

    // The service accepted this client (right version, region chosen).
    virtual void OnConnected() {}
    virtual void OnJoinedLobby() {}
    // The list of open rooms changed (RoomClient::RoomList()).
    virtual void OnRoomListUpdated() {}
    // This client created the room it is now in; OnRoomJoined follows.
    virtual void OnRoomCreated() {}
    virtual void OnCreateRoomFailed(const std::string& reason) { (void)reason; }
    virtual void OnRoomJoined() {}
    virtual void OnJoinRoomFailed(const std::string& reason) { (void)reason; }
    virtual void OnRandomJoinFailed() {}
    virtual void OnRoomLeft() {}
    virtual void OnMemberJoined(const RoomMember& member) { (void)member; }
    virtual void OnMemberLeft(const RoomMember& member) { (void)member; }
    // The room was opened or closed by its master client.
    virtual void OnRoomChanged() {}
    // The connection ended: refused (reason from the service), lost, or closed by us.
    virtual void OnDisconnected(RoomDisconnect cause, const std::string& reason) {
        (void)cause;
        (void)reason;
    }
    virtual void OnRpcReceived(const RoomCall& call) { (void)call; }
    virtual void OnObjectCreated(const RoomObject& object) { (void)object; }
    virtual void OnObjectDestroyed(const RoomObject& object) { (void)object; }
    // One frame of an object's serialisation stream, from the object's owner.
    virtual void OnStreamReceived(const RoomObject& object, std::span<const RoomValue> items) {
        (void)object;
        (void)items;
    }
};

}  // namespace zarvel::platform
