// What travels inside a room: remote calls by name with their arguments to the other member,
// the master or everyone, and objects with their serialisation streams.
#include <gtest/gtest.h>

#include "server/rooms/RawPeer.h"
#include "server/rooms/RoomsFixture.h"

namespace zarvel::testing {
namespace {

using platform::RoomValue;
using platform::RpcTarget;

// Gives each test a room that already holds two members, with host as its master and guest as the
// one who joined.
class RoomTraffic : public RoomsFixture {
protected:
    void SetUp() override {
        RoomsFixture::SetUp();
        host = Connected("Host");
        guest = Connected("Guest");
        Meet(*host, *guest);
    }
    // Members of this class are destroyed before those of the base, so both players go while the
    // service object still exists.
    std::unique_ptr<Player> host;
    std::unique_ptr<Player> guest;
};

TEST_F(RoomTraffic, CallsReachTheirTargetsWithTheirArguments) {
    // One value of each kind used here: a negative integer, a float that binary holds exactly, so
    // equality is fair, a flag, a text and raw bytes. The zero byte in the middle would cut the
    // data short if it were handled as a C string.
    const std::vector<RoomValue> args = {RoomValue(int32_t{-7}), RoomValue(2.5f), RoomValue(true),
                                         RoomValue("Play12;Play873"),
                                         RoomValue(RoomValue::Bytes{0xFF, 0xD8, 0x00, 0xD9})};
    struct Case {
        const char* name;
        bool fromHost;
        RpcTarget target;
        bool hostHears;
        bool guestHears;
    };
    // Host is the master, so a call from host to Master has to come back to its own sender, while
    // Others leaves the sender out.
    const Case cases[] = {
        {"HostToOthers", true, RpcTarget::Others, false, true},
        {"HostToMaster", true, RpcTarget::Master, true, false},
        {"HostToAll", true, RpcTarget::All, true, true},
        {"GuestToOthers", false, RpcTarget::Others, true, false},
        {"GuestToMaster", false, RpcTarget::Master, true, false},
        {"GuestToAll", false, RpcTarget::All, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The counts below are exact, so calls from the previous case must be gone.
        host->calls.clear();
        guest->calls.clear();
        Player& sender = c.fromHost ? *host : *guest;
        ASSERT_TRUE(sender.client.RPC(c.name, c.target, args));
        // A marker call to everyone, sent after: once it arrives, the first one had its chance.
        ASSERT_TRUE(sender.client.RPC("Marker", RpcTarget::All));
        ASSERT_TRUE(PumpUntil({host.get(), guest.get()}, [&] {
            return !host->calls.empty() && host->calls.back().name == "Marker" &&
                   !guest->calls.empty() && guest->calls.back().name == "Marker";
        }));
        for (Player* p : {host.get(), guest.get()}) {
            bool wanted = p == host.get() ? c.hostHears : c.guestHears;
            // A member that should hear the call holds it and the marker, 2 in all; otherwise just
            // the marker. For GuestToOthers the host has 2 and the guest 1. Being fatal, this
            // check also guards the indexing below.
            ASSERT_EQ(p->calls.size(), wanted ? 2u : 1u);
            if (!wanted) continue;
            EXPECT_EQ(p->calls[0].name, c.name);
            EXPECT_EQ(p->calls[0].args, args);
            EXPECT_EQ(p->calls[0].senderId, sender.client.LocalMemberId());
        }
    }
}

// Follows one object from creation to destruction on both members. The frame counts build on each
// other: 1 from the replaced pair, 5 from the loop and 1 large frame make the 7 that the service
// is later asked about.
TEST_F(RoomTraffic, ObjectsAppearOnTheOtherMemberAndStreamTheirFrames) {
    auto id = host->client.CreateObject("PreSyncServer");
    ASSERT_TRUE(id);
    // The owner finds the object at once, without pumping, and under the name with "(Clone)"
    // added, as the other member does.
    ASSERT_NE(host->client.FindObject("PreSyncServer(Clone)"), nullptr);
    ASSERT_TRUE(PumpUntil({host.get(), guest.get()},
                          [&] { return guest->Heard("object:PreSyncServer(Clone)"); }));
    const platform::RoomObject* copy = guest->client.FindObject("PreSyncServer(Clone)");
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->isMine);
    EXPECT_EQ(copy->ownerId, host->client.LocalMemberId());
    // Only the owner writes into an object's stream.
    EXPECT_FALSE(guest->client.SendStream(copy->id, std::vector<uint8_t>{1}));

    // A frame queued behind another before it went out replaces it.
    std::vector<uint8_t> stale(900, 0x11), frame(1000, 0x42);
    // Nothing is pumped between the two sends, so the first is still queued when the second comes.
    // Length and fill differ, which shows which one arrived.
    ASSERT_TRUE(host->client.SendStream(*id, stale));
    ASSERT_TRUE(host->client.SendStream(*id, frame));
    ASSERT_TRUE(PumpUntil({host.get(), guest.get()}, [&] { return !guest->streams.empty(); }));
    // Extra time for a second frame to turn up, so that the count of exactly 1 means something.
    PumpFor({host.get(), guest.get()}, 150);
    ASSERT_EQ(guest->streams.size(), 1u);
    EXPECT_EQ(guest->streams[0].objectName, "PreSyncServer(Clone)");
    ASSERT_EQ(guest->streams[0].items.size(), 1u);
    EXPECT_EQ(guest->streams[0].items[0].AsBytes(), frame);

    // Frames keep flowing at the send rate, several items to a frame.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(host->client.SendStream(*id, {RoomValue(int32_t{i}), RoomValue(frame)}));
        // Lets each frame go out before the next is queued; sent back to back, later frames would
        // replace earlier ones as above.
        PumpFor({host.get(), guest.get()}, 110);
    }
    PumpFor({host.get(), guest.get()}, 100);
    // Six would have arrived if none were lost (1 + 5), so this allows for one missing frame. The
    // last one must be there, carrying 4 as its number.
    ASSERT_GE(guest->streams.size(), 5u);  // loopback loses nothing in practice
    EXPECT_EQ(guest->streams.back().items[0].AsInt(), 4);
    EXPECT_EQ(guest->streams.back().items[1].AsBytes(), frame);
    // A frame larger than a datagram goes through ENet's fragments both ways, whole.
    std::vector<uint8_t> large(6000);
    // The values wrap at 256: index 36 gives 252 and index 37 gives 3. Swapped or shifted pieces
    // would show, which a constant fill would hide.
    for (size_t i = 0; i < large.size(); ++i) large[i] = uint8_t(i * 7);
    // Taken before the send, because streams already holds frames and the wait must see a new one.
    size_t before = guest->streams.size();
    ASSERT_TRUE(host->client.SendStream(*id, large));
    ASSERT_TRUE(
        PumpUntil({host.get(), guest.get()}, [&] { return guest->streams.size() > before; }));
    EXPECT_EQ(guest->streams.back().items[0].AsBytes(), large);

    // The service timed every copy it relayed.
    auto relayed = service.WaitForStats([](const auto& s) { return s["framesRelayed"] >= 7; });
    uint64_t timed = 0;
    // Adds up the counts in the array; their sum must equal the number of frames relayed.
    for (uint64_t n : relayed["relayUs"].get<std::vector<uint64_t>>()) timed += n;
    EXPECT_EQ(timed, relayed["framesRelayed"].get<uint64_t>());

    ASSERT_TRUE(host->client.DestroyObject(*id));
    ASSERT_TRUE(PumpUntil({host.get(), guest.get()},
                          [&] { return guest->Heard("object-gone:PreSyncServer(Clone)"); }));
    EXPECT_EQ(guest->client.FindObject("PreSyncServer(Clone)"), nullptr);
    // Once destroyed, the id is refused even for its former owner.
    EXPECT_FALSE(host->client.SendStream(*id, frame));
}

TEST_F(RoomTraffic, ALateJoinerSeesTheObjectsAlreadyThere) {
    ASSERT_TRUE(guest->client.LeaveRoom());
    // The guest must be gone before the object is made, or it could hear of the creation as a
    // member instead of on joining.
    ASSERT_TRUE(
        PumpUntil({host.get(), guest.get()}, [&] { return host->client.Members().size() == 1; }));
    ASSERT_TRUE(host->client.CreateObject("PreSyncClient"));
    // Host and guest use separate connections, with no order between them. This gives the creation
    // time to reach the service before the guest asks to join.
    PumpFor({host.get()}, 50);
    ASSERT_TRUE(guest->client.JoinRoom(host->client.CurrentRoom()->name));
    ASSERT_TRUE(PumpUntil({host.get(), guest.get()}, [&] { return guest->client.InRoom(); }));
    // There is no pumping after InRoom holds, so the existing objects must be in place by the time
    // the join is complete.
    EXPECT_NE(guest->client.FindObject("PreSyncClient(Clone)"), nullptr);
}

TEST_F(RoomTraffic, OnlyTheMasterOpensAndClosesTheRoom) {
    EXPECT_FALSE(guest->client.SetRoomOpen(false));
    ASSERT_TRUE(host->client.SetRoomOpen(false));
    // A "changed" event does not say what changed, so the guest's own view of the room is checked
    // as well.
    ASSERT_TRUE(PumpUntil({host.get(), guest.get()}, [&] {
        return guest->Heard("changed") && !guest->client.CurrentRoom()->open;
    }));
}

// A room holds at most sixteen objects, whoever makes them: one more is denied, a member
// who joins later is told of all sixteen (a seventeenth would make its welcome unreadable),
// and a place that frees is taken again.
TEST(RoomObjects, ARoomHoldsSixteenObjectsAndALateJoinerSeesThemAll) {
    namespace wire = platform::rooms;
    namespace msg = wire::msg;
    ServiceProcess service;
    ASSERT_TRUE(service.running());
    // A bare peer: the game's client would not even ask for a seventeenth.
    RawPeer raw(service.address());
    ASSERT_TRUE(raw.connected());
    raw.Send(msg::Hello{wire::kProtocolVersion, "v1.0", "Maker"});
    auto welcome = raw.WaitFor(wire::MessageCode::Welcome);
    ASSERT_TRUE(welcome);
    uint32_t member = std::get<msg::Welcome>(*welcome).memberId;
    raw.Send(msg::CreateRoom{"Full", 2});
    ASSERT_TRUE(raw.WaitFor(wire::MessageCode::RoomJoined));
    auto id = [&](uint32_t n) { return (member << 16) | n; };
    for (uint32_t n = 1; n <= wire::kMaxRoomObjects + 1; ++n)
        raw.Send(msg::CreateObject{id(n), "Obj" + std::to_string(n)});
    raw.Send(msg::Ping{1});
    ASSERT_TRUE(raw.WaitFor(wire::MessageCode::Pong));
    EXPECT_EQ(service.WaitForStats([](const auto& s) { return s["denied"] == 1; })["denied"], 1);

    Player guest(service.address(), "Late");
    ASSERT_TRUE(guest.client.Connect("v1.0"));
    ASSERT_TRUE(PumpUntil({&guest}, [&] { return guest.client.InLobby(); }));
    ASSERT_TRUE(guest.client.JoinRoom("Full"));
    ASSERT_TRUE(PumpUntil({&guest}, [&] {
        return guest.client.InRoom() || guest.Heard("disconnected");
    }));
    ASSERT_TRUE(guest.client.InRoom()) << guest.disconnectReason;
    for (uint32_t n = 1; n <= wire::kMaxRoomObjects; ++n)
        EXPECT_NE(guest.client.FindObject("Obj" + std::to_string(n) + "(Clone)"), nullptr) << n;
    EXPECT_EQ(guest.client.FindObject("Obj17(Clone)"), nullptr);
    EXPECT_FALSE(guest.client.CreateObject("Mine")) << "the room is full";

    raw.Send(msg::DestroyObject{id(1)});
    ASSERT_TRUE(PumpUntil({&guest}, [&] { return guest.Heard("object-gone:Obj1(Clone)"); }));
    raw.Send(msg::CreateObject{id(18), "Obj18"});
    EXPECT_TRUE(PumpUntil({&guest}, [&] { return guest.Heard("object:Obj18(Clone)"); }));
    raw.Pump(10);
}

}  // namespace
}  // namespace zarvel::testing
