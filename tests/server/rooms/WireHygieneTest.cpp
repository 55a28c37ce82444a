// Packets no honest client sends: each is dropped and counted, the peer and the service
// go on; a flooding peer is cut off.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/rooms/PacketWriter.h"
#include "server/rooms/RawPeer.h"
#include "server/rooms/RoomsFixture.h"

namespace zarvel::testing {
namespace {

namespace wire = platform::rooms;
namespace msg = wire::msg;
using platform::PacketWriter;
using Bytes = std::vector<uint8_t>;

Bytes Code(wire::MessageCode code) {
    return {static_cast<uint8_t>(code)};
}

// A call header: code, name, target.
PacketWriter CallHead(const std::string& name = "Go", uint8_t target = 0) {
    PacketWriter w;
    w.U8(static_cast<uint8_t>(wire::MessageCode::Call));
    w.Str8(name);
    w.U8(target);
    return w;
}

Bytes CallWithArgs(uint8_t count, const std::function<void(PacketWriter&)>& values) {
    PacketWriter w = CallHead();
    w.U8(count);
    values(w);
    return w.Take();
}

struct BadPacket {
    const char* what;
    Bytes bytes;
    const char* counter;
};

std::vector<BadPacket> BadPackets() {
    std::vector<BadPacket> cases;
    cases.push_back({"empty packet", {}, "malformed"});
    cases.push_back({"unknown code", {0xEE, 1, 2, 3}, "unknown"});
    cases.push_back({"a code only the service sends", Code(wire::MessageCode::Welcome), "unknown"});
    cases.push_back({"hello again inside a room",
                     wire::Encode(msg::Hello{wire::kProtocolVersion, "v1.0", "Again"}),
                     "outOfState"});
    cases.push_back({"join while in a room", wire::Encode(msg::JoinRandomRoom{}), "outOfState"});
    {
        PacketWriter w;
        w.U8(static_cast<uint8_t>(wire::MessageCode::Call));
        w.U8(10);  // a name of ten bytes, three present
        w.Raw(reinterpret_cast<const uint8_t*>("abc"), 3);
        cases.push_back({"truncated call name", w.Take(), "malformed"});
    }
    {
        PacketWriter w = CallHead(std::string(200, 'n'));
        w.U8(0);
        cases.push_back({"call name over its cap", w.Take(), "malformed"});
    }
    {
        PacketWriter w = CallHead("");
        w.U8(0);
        cases.push_back({"call without a name", w.Take(), "malformed"});
    }
    {
        PacketWriter w = CallHead("Go", 3);
        w.U8(0);
        cases.push_back({"call to an unknown target", w.Take(), "malformed"});
    }
    cases.push_back({"nine arguments",
                     CallWithArgs(9,
                                  [](PacketWriter& w) {
                                      for (int i = 0; i < 9; ++i)
                                          w.Value(platform::RoomValue(int32_t{i}));
                                  }),
                     "malformed"});
    cases.push_back({"argument count larger than the arguments",
                     CallWithArgs(3, [](PacketWriter& w) { w.Value(platform::RoomValue(true)); }),
                     "malformed"});
    cases.push_back(
        {"unknown value tag", CallWithArgs(1, [](PacketWriter& w) { w.U8(7); }), "malformed"});
    cases.push_back({"bool that is neither 0 nor 1",
                     CallWithArgs(1,
                                  [](PacketWriter& w) {
                                      w.U8(static_cast<uint8_t>(platform::RoomValue::Kind::Bool));
                                      w.U8(2);
                                  }),
                     "malformed"});
    cases.push_back({"string that is not UTF-8",
                     CallWithArgs(1,
                                  [](PacketWriter& w) {
                                      w.U8(static_cast<uint8_t>(platform::RoomValue::Kind::String));
                                      w.U16(2);
                                      w.U8(0xC0);
                                      w.U8(0xAF);
                                  }),
                     "malformed"});
    cases.push_back(
        {"string over its cap",
         CallWithArgs(1,
                      [](PacketWriter& w) {
                          w.Str16(std::string(platform::RoomValue::kMaxStringBytes + 1, 's'));
                      }),
         "malformed"});
    {
        Bytes b = CallWithArgs(0, [](PacketWriter&) {});
        b.push_back(0);
        cases.push_back({"a byte after the last field", b, "malformed"});
    }
    {
        PacketWriter w;
        w.U8(static_cast<uint8_t>(wire::MessageCode::Stream));
        w.U32(1);
        w.U8(9);
        for (int i = 0; i < 9; ++i) w.Value(platform::RoomValue(int32_t{i}));
        cases.push_back({"stream frame of nine items", w.Take(), "malformed"});
    }
    {
        PacketWriter w;
        w.U8(static_cast<uint8_t>(wire::MessageCode::Stream));
        w.U32(1);
        w.U8(1);
        w.U8(static_cast<uint8_t>(platform::RoomValue::Kind::Bytes));
        w.U16(static_cast<uint16_t>(platform::RoomValue::kMaxBytes + 1));
        w.Raw(Bytes(platform::RoomValue::kMaxBytes + 1).data(), platform::RoomValue::kMaxBytes + 1);
        cases.push_back({"stream item over its cap", w.Take(), "malformed"});
    }
    {
        PacketWriter w = CallHead();
        w.U8(1);
        w.Value(platform::RoomValue(Bytes(100)));
        Bytes b = w.Take();
        b.resize(40 * 1024, 0);
        cases.push_back({"packet of 40 KB", b, "malformed"});
    }
    {
        PacketWriter w;
        w.U8(static_cast<uint8_t>(wire::MessageCode::Stream));
        w.U32(99);  // no such object
        w.U8(0);
        cases.push_back({"stream of an object it does not own", w.Take(), "denied"});
    }
    return cases;
}

using WireHygiene = RoomsFixture;

TEST_F(WireHygiene, BadPacketsAreDroppedAndCountedAndThePeerGoesOn) {
    RawPeer raw(service.address());
    ASSERT_TRUE(raw.connected());
    raw.Send(msg::Hello{wire::kProtocolVersion, "v1.0", "Raw"});
    ASSERT_TRUE(raw.WaitFor(wire::MessageCode::Welcome));
    raw.Send(msg::CreateRoom{"Raw", 2});
    ASSERT_TRUE(raw.WaitFor(wire::MessageCode::RoomJoined));

    for (const auto& c : BadPackets()) {
        SCOPED_TRACE(c.what);
        auto before = service.Stats();
        ASSERT_FALSE(before.empty());
        raw.SendBytes(c.bytes);
        // A ping behind the packet: its answer means the packet was handled.
        raw.Send(msg::Ping{42});
        ASSERT_TRUE(raw.WaitFor(wire::MessageCode::Pong));
        auto after = service.WaitForStats(
            [&](const auto& s) {
                return s[c.counter] == before[c.counter].template get<int>() + 1;
            },
            1000);
        EXPECT_EQ(after[c.counter], before[c.counter].get<int>() + 1);
        for (const char* other : {"malformed", "unknown", "outOfState", "denied"}) {
            if (std::string(other) != c.counter) {
                EXPECT_EQ(after[other], before[other]) << other;
            }
        }
    }
    EXPECT_FALSE(raw.disconnected());
    EXPECT_EQ(service.Stats()["cutOff"], 0);
    // The room still works for a real client.
    auto guest = std::make_unique<Player>(service.address(), "Guest");
    ASSERT_TRUE(guest->client.Connect("v1.0"));
    ASSERT_TRUE(PumpUntil({guest.get()}, [&] { return guest->client.InLobby(); }));
    ASSERT_TRUE(guest->client.JoinRoom("Raw"));
    EXPECT_TRUE(PumpUntil({guest.get()}, [&] { return guest->client.InRoom(); }));
}

TEST_F(WireHygiene, AnotherProtocolVersionIsRefusedWithItsReason) {
    RawPeer raw(service.address());
    ASSERT_TRUE(raw.connected());
    PacketWriter w;
    w.U8(static_cast<uint8_t>(wire::MessageCode::Hello));
    w.U16(wire::kProtocolVersion + 1);
    w.U32(0xDEADBEEF);  // fields of a future protocol
    raw.SendBytes(w.Take());
    auto refused = raw.WaitFor(wire::MessageCode::Refused);
    ASSERT_TRUE(refused);
    auto& r = std::get<msg::Refused>(*refused);
    EXPECT_EQ(r.cause, wire::RefuseCause::Protocol);
    EXPECT_NE(r.reason.find("protocol"), std::string::npos) << r.reason;
}

// Stream frames skip ENet's queues on the service: a datagram that looks like one is still
// taken only from the peer's own address, and anything the socket layer cannot use is
// dropped without harm.
TEST(WireFrames, AFrameDatagramIsRelayedOnlyFromItsPeersOwnAddress) {
    // One host on the port: the stranger's datagrams meet the peer's host, not another.
    ServiceProcess service({"--shards", "1"});
    ASSERT_TRUE(service.running());
    RawPeer raw(service.address());
    ASSERT_TRUE(raw.connected());
    raw.Send(msg::Hello{wire::kProtocolVersion, "v1.0", "Raw"});
    auto welcome = raw.WaitFor(wire::MessageCode::Welcome);
    ASSERT_TRUE(welcome);
    uint32_t member = std::get<msg::Welcome>(*welcome).memberId;
    raw.Send(msg::CreateRoom{"Raw", 2});
    ASSERT_TRUE(raw.WaitFor(wire::MessageCode::RoomJoined));
    auto guest = std::make_unique<Player>(service.address(), "Guest");
    ASSERT_TRUE(guest->client.Connect("v1.0"));
    ASSERT_TRUE(PumpUntil({guest.get()}, [&] { return guest->client.InLobby(); }));
    ASSERT_TRUE(guest->client.JoinRoom("Raw"));
    ASSERT_TRUE(PumpUntil({guest.get()}, [&] { return guest->client.InRoom(); }));
    uint32_t object = (member << 16) | 1;
    raw.Send(msg::CreateObject{object, "Frame"});
    ASSERT_TRUE(PumpUntil({guest.get()}, [&] { return guest->Heard("object:Frame(Clone)"); }));

    Bytes picture(600, 0x5A);
    Bytes frame = wire::Encode(msg::Stream{object, {platform::RoomValue(picture)}});
    // The same bytes from another socket: the peer's slot and session, not its address.
    int spoof = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(spoof, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port =
        htons(uint16_t(std::stoi(service.address().substr(service.address().rfind(':') + 1))));
    auto sendFromSpoof = [&](const Bytes& datagram) {
        sendto(spoof, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to),
               sizeof to);
    };
    sendFromSpoof(raw.LoneStreamDatagram(frame, 100));
    sendFromSpoof(Bytes(9000, 0xEE));  // longer than any datagram of ENet's
    sendFromSpoof(Bytes(1, 0x00));
    PumpFor({guest.get()}, 300);
    raw.Pump(50);
    EXPECT_TRUE(guest->streams.empty());

    raw.SendDatagram(raw.LoneStreamDatagram(frame, 101));
    ASSERT_TRUE(PumpUntil({guest.get()}, [&] { return !guest->streams.empty(); }));
    ASSERT_EQ(guest->streams[0].items.size(), 1u);
    EXPECT_EQ(guest->streams[0].items[0].AsBytes(), picture);
    close(spoof);

    // The peer and the service go on; the frame was timed on its way through.
    raw.Send(msg::Ping{7});
    EXPECT_TRUE(raw.WaitFor(wire::MessageCode::Pong));
    auto stats = service.WaitForStats([](const auto& s) { return s["framesRelayed"] == 1; });
    EXPECT_EQ(stats["framesRelayed"], 1);
    uint64_t timed = 0;
    for (uint64_t n : stats["relayUs"].get<std::vector<uint64_t>>()) timed += n;
    EXPECT_EQ(timed, 1u);
    EXPECT_EQ(stats["malformed"], 0);
}

TEST(WireFlooding, AFloodingPeerIsCutOffAndOthersCarryOn) {
    ServiceProcess service({"--flood-messages", "50", "--flood-message-burst", "40"});
    ASSERT_TRUE(service.running());
    RawPeer flooder(service.address());
    ASSERT_TRUE(flooder.connected());
    flooder.Send(msg::Hello{wire::kProtocolVersion, "v1.0", "Flood"});
    ASSERT_TRUE(flooder.WaitFor(wire::MessageCode::Welcome));
    for (int i = 0; i < 300; ++i) flooder.Send(msg::Ping{uint32_t(i)});
    auto refused = flooder.WaitFor(wire::MessageCode::Refused);
    ASSERT_TRUE(refused);
    EXPECT_EQ(std::get<msg::Refused>(*refused).cause, wire::RefuseCause::Flooding);
    auto stats = service.WaitForStats([](const auto& s) { return s["cutOff"] == 1; });
    EXPECT_EQ(stats["cutOff"], 1);

    Player calm(service.address(), "Calm");
    ASSERT_TRUE(calm.client.Connect("v1.0"));
    EXPECT_TRUE(PumpUntil({&calm}, [&] { return calm.client.InLobby(); }));
}

TEST(WireIdle, APeerThatNeverSaysHelloIsClosed) {
    ServiceProcess service({"--hello-timeout-ms", "200"});
    ASSERT_TRUE(service.running());
    RawPeer silent(service.address());
    ASSERT_TRUE(silent.connected());
    auto refused = silent.WaitFor(wire::MessageCode::Refused, 3000);
    ASSERT_TRUE(refused);
    EXPECT_EQ(std::get<msg::Refused>(*refused).cause, wire::RefuseCause::Idle);
    EXPECT_EQ(
        service.WaitForStats([](const auto& s) { return s["idleClosed"] == 1; })["idleClosed"], 1);
}

}  // namespace
}  // namespace zarvel::testing
