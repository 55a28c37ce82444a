#include "platform/rooms/SampleMessages.h"

namespace zarvel::testing {

std::vector<platform::rooms::Message> SampleMessages() {
    namespace msg = platform::rooms::msg;
    using platform::RoomValue;
    using platform::rooms::CallTarget;
    const std::vector<RoomValue> args = {RoomValue(int32_t{-123456}), RoomValue(0.25f),
                                         RoomValue(false), RoomValue("Play12;Play873"),
                                         RoomValue(RoomValue::Bytes{0xFF, 0xD8, 0xFF, 0xD9})};
    return {
        msg::Hello{platform::rooms::kProtocolVersion, "v1.0", "Play12"},
        msg::Ping{77},
        msg::JoinLobby{},
        msg::LeaveLobby{},
        msg::CreateRoom{"Room7", 2},
        msg::JoinRoom{"Room7"},
        msg::JoinRandomRoom{},
        msg::JoinOrCreateRoom{},
        msg::LeaveRoom{},
        msg::SetRoomOpen{false},
        msg::Call{"AskJoinRoom", CallTarget::Master, args},
        msg::CreateObject{3, "PreSyncServer"},
        msg::DestroyObject{3},
        msg::Stream{3, {RoomValue(RoomValue::Bytes(1000, 0x5A))}},
        msg::Welcome{41},
        msg::Refused{platform::rooms::RefuseCause::Version, "Game version v0.9 is not served"},
        msg::Pong{77},
        msg::LobbyJoined{},
        msg::RoomList{{{"Room1", 1, 2}, {"Bảo", 1, 2}}},
        msg::RoomJoined{true,
                        "Room7",
                        2,
                        true,
                        41,
                        {{41, "Play12"}, {42, "Play873"}},
                        {{3, 41, "PreSyncServer"}}},
        msg::CreateRoomFailed{"Room name already exists"},
        msg::JoinRoomFailed{"The room is full"},
        msg::RandomJoinFailed{},
        msg::MemberJoined{{42, "Play873"}},
        msg::MemberLeft{41, true},
        msg::RoomLeft{},
        msg::RoomChanged{false},
        msg::CallReceived{41, "SendJoinRoom", {RoomValue("Play12;Play873")}},
        msg::ObjectCreated{{1, 42, "PreSyncClient"}},
        msg::ObjectDestroyed{42, 1},
        msg::StreamReceived{1, 42, {RoomValue(int32_t{9}), RoomValue(RoomValue::Bytes(64, 1))}},
        msg::JoinClaimedRoom{"Room-12", 0x8000000100000002ull,
                             platform::rooms::SeatRequest::OrCreate},
        msg::Redirect{"127.0.0.1:8782", "Room-12", 0xFEDCBA9876543210ull,
                      platform::rooms::SeatRequest::Random},
    };
}

}  // namespace zarvel::testing
