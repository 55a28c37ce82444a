#pragma once
// The binary protocol spoken between the game's room client and zarvel-rooms over ENet.
// Every packet is one message: a code byte followed by its fields (little-endian). Calls,
// room events and object announcements travel on the reliable ordered channel; stream
// frames on the unreliable sequenced one.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/rooms/RoomValue.h"

namespace zarvel::platform::rooms {

// Bumped on any change of the wire format. A client of an older version still served is
// seated only in rooms of the service it reached (it cannot follow a redirect); any other
// version is refused.
inline constexpr uint16_t kProtocolVersion = 3;
inline constexpr uint16_t kOldestServedProtocol = 2;

inline constexpr uint8_t kReliableChannel = 0;
inline constexpr uint8_t kStreamChannel = 1;
inline constexpr uint8_t kChannelCount = 2;

// Caps, checked by the decoder on both sides.
inline constexpr size_t kMaxPlayerName = 24;
inline constexpr size_t kMaxRoomName = 32;
inline constexpr size_t kMaxGameVersion = 16;
inline constexpr size_t kMaxCallName = 32;
inline constexpr size_t kMaxTemplateName = 32;
inline constexpr size_t kMaxReason = 256;
inline constexpr size_t kMaxCallArgs = 8;
inline constexpr size_t kMaxStreamItems = 8;
inline constexpr size_t kMaxStreamPayload = 8192;
inline constexpr size_t kMaxCallPayload = 24 * 1024;
inline constexpr size_t kMaxPacket = 32 * 1024;
inline constexpr uint8_t kMaxMembers = 2;
inline constexpr size_t kMaxListedRooms = 50;
inline constexpr size_t kMaxRoomObjects = 16;
// "host:port" of another instance of the service, in a redirect.
inline constexpr size_t kMaxAddress = 64;

// How often each end of a connection sends ENet's keep-alive, for a connection given up after
// timeoutMs of silence. ENet's own half second means four extra datagrams a second per
// player on the service, a third of a racer's traffic; a few per timeout still notice a
// dead end in time. `spread` (any number, different per connection) stretches the interval
// by up to a quarter: players who connected in one instant, as they all do after the
// service restarts, do not keep sending their keep-alives in one burst.
inline uint32_t KeepAliveIntervalMs(int timeoutMs, uint32_t spread) {
    auto base = static_cast<uint32_t>(std::clamp(timeoutMs / 5, 500, 2000));
    return base + spread % (base / 4 + 1);
}

enum class MessageCode : uint8_t {
    // client to service
    Hello = 0x01,
    Ping = 0x02,
    JoinLobby = 0x03,
    LeaveLobby = 0x04,
    CreateRoom = 0x05,
    JoinRoom = 0x06,
    JoinRandomRoom = 0x07,
    LeaveRoom = 0x08,
    SetRoomOpen = 0x09,
    Call = 0x0A,
    CreateObject = 0x0B,
    DestroyObject = 0x0C,
    Stream = 0x0D,
    JoinOrCreateRoom = 0x0E,
    JoinClaimedRoom = 0x0F,
    // service to client
    Welcome = 0x41,
    Refused = 0x42,
    Pong = 0x43,
    LobbyJoined = 0x44,
    RoomList = 0x45,
    RoomJoined = 0x46,
    CreateRoomFailed = 0x47,
    JoinRoomFailed = 0x48,
    RandomJoinFailed = 0x49,
    MemberJoined = 0x4A,
    MemberLeft = 0x4B,
    RoomLeft = 0x4C,
    RoomChanged = 0x4D,
    CallReceived = 0x4E,
    ObjectCreated = 0x4F,
    ObjectDestroyed = 0x50,
    StreamReceived = 0x51,
    Redirect = 0x52,
};

// Every message code with its name, in the order of the Message alternatives below: the one
// list that the encoder and decoder, the service's dispatch and the logs go by.
struct MessageCodeEntry {
    MessageCode code;
    std::string_view name;
};
inline constexpr std::array<MessageCodeEntry, 33> kMessageCodes{{
    {MessageCode::Hello, "Hello"},
    {MessageCode::Ping, "Ping"},
    {MessageCode::JoinLobby, "JoinLobby"},
    {MessageCode::LeaveLobby, "LeaveLobby"},
    {MessageCode::CreateRoom, "CreateRoom"},
    {MessageCode::JoinRoom, "JoinRoom"},
    {MessageCode::JoinRandomRoom, "JoinRandomRoom"},
    {MessageCode::LeaveRoom, "LeaveRoom"},
    {MessageCode::SetRoomOpen, "SetRoomOpen"},
    {MessageCode::Call, "Call"},
    {MessageCode::CreateObject, "CreateObject"},
    {MessageCode::DestroyObject, "DestroyObject"},
    {MessageCode::Stream, "Stream"},
    {MessageCode::Welcome, "Welcome"},
    {MessageCode::Refused, "Refused"},
    {MessageCode::Pong, "Pong"},
    {MessageCode::LobbyJoined, "LobbyJoined"},
    {MessageCode::RoomList, "RoomList"},
    {MessageCode::RoomJoined, "RoomJoined"},
    {MessageCode::CreateRoomFailed, "CreateRoomFailed"},
    {MessageCode::JoinRoomFailed, "JoinRoomFailed"},
    {MessageCode::RandomJoinFailed, "RandomJoinFailed"},
    {MessageCode::MemberJoined, "MemberJoined"},
    {MessageCode::MemberLeft, "MemberLeft"},
    {MessageCode::RoomLeft, "RoomLeft"},
    {MessageCode::RoomChanged, "RoomChanged"},
    {MessageCode::CallReceived, "CallReceived"},
    {MessageCode::ObjectCreated, "ObjectCreated"},
    {MessageCode::ObjectDestroyed, "ObjectDestroyed"},
    {MessageCode::StreamReceived, "StreamReceived"},
    {MessageCode::JoinOrCreateRoom, "JoinOrCreateRoom"},
    {MessageCode::JoinClaimedRoom, "JoinClaimedRoom"},
    {MessageCode::Redirect, "Redirect"},
}};

// The name of a code of the protocol; empty for a byte that names none.
constexpr std::string_view NameOf(MessageCode code) {
    for (const auto& e : kMessageCodes)
        if (e.code == code) return e.name;
    return {};
}
constexpr std::optional<MessageCode> MessageCodeNamed(std::string_view name) {
    for (const auto& e : kMessageCodes)
        if (e.name == name) return e.code;
    return std::nullopt;
}

enum class CallTarget : uint8_t { Others = 0, Master = 1, All = 2 };

// Why the service refused or cut off a client.
enum class RefuseCause : uint8_t {
    Version = 1,
    Protocol = 2,
    Name = 3,
    Full = 4,
    Flooding = 5,
    Idle = 6
};

// What a player asked for when the service sent it to another instance for its seat: a
// seat that is gone by the time it arrives is answered as that request would have been.
enum class SeatRequest : uint8_t { ByName = 0, Random = 1, OrCreate = 2 };

struct WireMember {
    uint32_t id = 0;
    std::string name;
    bool operator==(const WireMember&) const = default;
};

struct WireObject {
    uint32_t id = 0;
    uint32_t owner = 0;
    std::string templateName;
    bool operator==(const WireObject&) const = default;
};

struct WireRoom {
    std::string name;
    uint8_t members = 0;
    uint8_t maxMembers = 0;
    bool operator==(const WireRoom&) const = default;
};

namespace msg {
struct Hello {
    uint16_t protocol = kProtocolVersion;
    std::string gameVersion;
    std::string playerName;
    bool operator==(const Hello&) const = default;
};
struct Ping {
    uint32_t token = 0;
    bool operator==(const Ping&) const = default;
};
struct JoinLobby {
    bool operator==(const JoinLobby&) const = default;
};
struct LeaveLobby {
    bool operator==(const LeaveLobby&) const = default;
};
struct CreateRoom {
    std::string name;  // empty: the service picks one
    uint8_t maxMembers = kMaxMembers;
    bool operator==(const CreateRoom&) const = default;
};
struct JoinRoom {
    std::string name;
    bool operator==(const JoinRoom&) const = default;
};
struct JoinRandomRoom {
    bool operator==(const JoinRandomRoom&) const = default;
};
struct LeaveRoom {
    bool operator==(const LeaveRoom&) const = default;
};
// Joins the oldest open room with a free seat, or else creates one named by the service,
// in one step: two players asking at the same moment end up in one room.
struct JoinOrCreateRoom {
    bool operator==(const JoinOrCreateRoom&) const = default;
};
// After a redirect: the seat the service held for this client in a room of this instance.
struct JoinClaimedRoom {
    std::string name;
    uint64_t ticket = 0;
    SeatRequest request = SeatRequest::ByName;
    bool operator==(const JoinClaimedRoom&) const = default;
};
struct SetRoomOpen {
    bool open = true;
    bool operator==(const SetRoomOpen&) const = default;
};
struct Call {
    std::string name;
    CallTarget target = CallTarget::Others;
    std::vector<RoomValue> args;
    bool operator==(const Call&) const = default;
};
struct CreateObject {
    uint32_t id = 0;  // the owner's member id in the high half, its own counter below
    std::string templateName;
    bool operator==(const CreateObject&) const = default;
};
struct DestroyObject {
    uint32_t id = 0;
    bool operator==(const DestroyObject&) const = default;
};
struct Stream {
    uint32_t objectId = 0;
    std::vector<RoomValue> items;
    bool operator==(const Stream&) const = default;
};
struct Welcome {
    uint32_t memberId = 0;
    bool operator==(const Welcome&) const = default;
};
struct Refused {
    RefuseCause cause = RefuseCause::Version;
    std::string reason;
    bool operator==(const Refused&) const = default;
};
struct Pong {
    uint32_t token = 0;
    bool operator==(const Pong&) const = default;
};
struct LobbyJoined {
    bool operator==(const LobbyJoined&) const = default;
};
struct RoomList {
    std::vector<WireRoom> rooms;
    bool operator==(const RoomList&) const = default;
};
struct RoomJoined {
    bool created = false;
    std::string name;
    uint8_t maxMembers = kMaxMembers;
    bool open = true;
    uint32_t masterId = 0;
    std::vector<WireMember> members;
    std::vector<WireObject> objects;
    bool operator==(const RoomJoined&) const = default;
};
struct CreateRoomFailed {
    std::string reason;
    bool operator==(const CreateRoomFailed&) const = default;
};
struct JoinRoomFailed {
    std::string reason;
    bool operator==(const JoinRoomFailed&) const = default;
};
struct RandomJoinFailed {
    bool operator==(const RandomJoinFailed&) const = default;
};
struct MemberJoined {
    WireMember member;
    bool operator==(const MemberJoined&) const = default;
};
struct MemberLeft {
    uint32_t memberId = 0;
    bool roomEnded = false;
    bool operator==(const MemberLeft&) const = default;
};
struct RoomLeft {
    bool operator==(const RoomLeft&) const = default;
};
struct RoomChanged {
    bool open = true;
    bool operator==(const RoomChanged&) const = default;
};
struct CallReceived {
    uint32_t sender = 0;
    std::string name;
    std::vector<RoomValue> args;
    bool operator==(const CallReceived&) const = default;
};
struct ObjectCreated {
    WireObject object;
    bool operator==(const ObjectCreated&) const = default;
};
struct ObjectDestroyed {
    uint32_t owner = 0;
    uint32_t id = 0;
    bool operator==(const ObjectDestroyed&) const = default;
};
struct StreamReceived {
    uint32_t objectId = 0;
    uint32_t sender = 0;
    std::vector<RoomValue> items;
    bool operator==(const StreamReceived&) const = default;
};
// The seat asked for is in a room of another instance of the service, held there for this
// client under `ticket` for a few seconds: connect to `address` and ask for it.
struct Redirect {
    std::string address;
    std::string name;
    uint64_t ticket = 0;
    SeatRequest request = SeatRequest::ByName;
    bool operator==(const Redirect&) const = default;
};
}  // namespace msg

using Message =
    std::variant<msg::Hello, msg::Ping, msg::JoinLobby, msg::LeaveLobby, msg::CreateRoom,
                 msg::JoinRoom, msg::JoinRandomRoom, msg::LeaveRoom, msg::SetRoomOpen, msg::Call,
                 msg::CreateObject, msg::DestroyObject, msg::Stream, msg::Welcome, msg::Refused,
                 msg::Pong, msg::LobbyJoined, msg::RoomList, msg::RoomJoined, msg::CreateRoomFailed,
                 msg::JoinRoomFailed, msg::RandomJoinFailed, msg::MemberJoined, msg::MemberLeft,
                 msg::RoomLeft, msg::RoomChanged, msg::CallReceived, msg::ObjectCreated,
                 msg::ObjectDestroyed, msg::StreamReceived, msg::JoinOrCreateRoom,
                 msg::JoinClaimedRoom, msg::Redirect>;

enum class DecodeStatus : uint8_t { Ok, Unknown, Malformed };

struct Decoded {
    DecodeStatus status = DecodeStatus::Malformed;
    Message message;
};

// The code of a packet, if it names a message of the protocol.
std::optional<MessageCode> PeekCode(std::span<const uint8_t> packet);
MessageCode CodeOf(const Message& m);
// Checks lengths, caps, tags and that nothing trails the last field.
Decoded Decode(std::span<const uint8_t> packet);
// The relay's way through a stream frame: the same checks as Decode, without building the
// items. The object id when the packet is a well-formed Stream, nothing otherwise.
std::optional<uint32_t> CheckStream(std::span<const uint8_t> packet);
std::vector<uint8_t> Encode(const Message& m);

// Total wire size of a list of values, for the payload caps.
size_t PayloadSize(const std::vector<RoomValue>& values);

}  // namespace zarvel::platform::rooms
