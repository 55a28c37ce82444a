#pragma once
// The remote calls between the two racers of a room, each with its name on the wire (what
// the other racer's game expects, whatever its build) and whether only the host may send
// it. A call is sent and answered through this table, so a misspelt call does not compile.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zarvel {

enum class RaceCall : uint8_t {
    AskJoinRoom,     // a joiner's name, to the host
    SendJoinRoom,    // the host's list of the room's players
    SendKickPlayer,  // the host sends a player away
    SendSyncAvatar,  // a racer's picture (JPEG bytes)
    SendNullAvatar,  // a racer without a picture
    SendSyncServer,  // the host's stream is up: make yours
    SendSyncClient,  // the guest's stream is up: start
    SendStartGame,   // the race starts, with the seed of its track
};

struct RaceCallEntry {
    RaceCall call;
    std::string_view wireName;
    // The host runs the room: a guest sending one of these is ignored.
    bool hostOnly;
};

inline constexpr std::array<RaceCallEntry, 8> kRaceCalls{{
    {RaceCall::AskJoinRoom, "AskJoinRoom", false},
    {RaceCall::SendJoinRoom, "SendJoinRoom", true},
    {RaceCall::SendKickPlayer, "SendKickPlayer", true},
    {RaceCall::SendSyncAvatar, "SendSyncAvatar", false},
    {RaceCall::SendNullAvatar, "SendNullAvatar", false},
    {RaceCall::SendSyncServer, "SendSyncServer", true},
    {RaceCall::SendSyncClient, "SendSyncClient", false},
    {RaceCall::SendStartGame, "SendStartGame", true},
}};

constexpr bool RaceCallsInOrder() {
    for (size_t i = 0; i < kRaceCalls.size(); ++i) {
        if (static_cast<size_t>(kRaceCalls[i].call) != i) return false;
        for (size_t j = 0; j < i; ++j)
            if (kRaceCalls[i].wireName == kRaceCalls[j].wireName) return false;
    }
    return true;
}
static_assert(RaceCallsInOrder(), "one entry per call, in the order of the enum, names distinct");

constexpr const RaceCallEntry& EntryOf(RaceCall call) {
    return kRaceCalls[static_cast<size_t>(call)];
}
constexpr std::string_view WireName(RaceCall call) {
    return EntryOf(call).wireName;
}
// The call a name on the wire stands for; nothing for a name of no call.
constexpr std::optional<RaceCall> RaceCallNamed(std::string_view name) {
    for (const auto& e : kRaceCalls)
        if (e.wireName == name) return e.call;
    return std::nullopt;
}

}  // namespace zarvel
