// The room protocol's encoder and decoder, and the name and address checks beside them.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "platform/rooms/PacketReader.h"
#include "platform/rooms/PacketWriter.h"
#include "platform/rooms/RoomNames.h"
#include "platform/rooms/RoomProtocol.h"
#include "platform/rooms/SampleMessages.h"

namespace zarvel::testing {
namespace {

namespace wire = platform::rooms;
using platform::RoomValue;

// Variant indexes go into a set, so the final size matches only when the samples cover each
// alternative of Message; a second sample of the same kind does no harm.
TEST(RoomProtocol, EveryMessageSurvivesARoundTrip) {
    std::set<size_t> kinds;
    for (const auto& m : SampleMessages()) {
        SCOPED_TRACE(static_cast<int>(wire::CodeOf(m)));
        kinds.insert(m.index());
        auto bytes = wire::Encode(m);
        EXPECT_EQ(wire::PeekCode(bytes), wire::CodeOf(m));
        auto d = wire::Decode(bytes);
        // The comparison below needs a decoded message, so a failed status ends the whole test
        // here, not just this pass of the loop.
        ASSERT_EQ(d.status, wire::DecodeStatus::Ok);
        EXPECT_TRUE(d.message == m);
    }
    EXPECT_EQ(kinds.size(), std::variant_size_v<wire::Message>) << "a kind has no sample";
}

TEST(RoomProtocol, EveryCutShortOrLengthenedMessageIsMalformed) {
    for (const auto& m : SampleMessages()) {
        SCOPED_TRACE(static_cast<int>(wire::CodeOf(m)));
        auto bytes = wire::Encode(m);
        // Starts at 0, so the empty packet counts as Malformed too, not Unknown. No proper prefix
        // of a message may decode as a shorter valid one.
        for (size_t len = 0; len < bytes.size(); ++len) {
            std::span<const uint8_t> cut(bytes.data(), len);
            EXPECT_EQ(wire::Decode(cut).status, wire::DecodeStatus::Malformed) << len;
        }
        // A complete message with one spare byte must fail as well: the decoder has to use up the
        // packet exactly.
        bytes.push_back(0);
        EXPECT_EQ(wire::Decode(bytes).status, wire::DecodeStatus::Malformed);
    }
}

// The relay checks stream frames without decoding them: it must take exactly what the
// decoder takes.
TEST(RoomProtocol, TheRelaysStreamCheckAgreesWithTheDecoder) {
    using Kind = RoomValue::Kind;
    // Writes the stream header by hand and leaves the body to the callback. Nothing compares count
    // with what items writes, which is what lets the cases below claim one thing and carry
    // another.
    auto frame = [](uint8_t count, auto items) {
        platform::PacketWriter w;
        w.U8(static_cast<uint8_t>(wire::MessageCode::Stream));
        w.U32(7);
        w.U8(count);
        items(w);
        return w.Take();
    };
    // No packet here has an expected verdict beside it; the decoder's answer in the loop below is
    // the expectation. Ping is a sound message of the wrong kind, so it decodes with Ok but must
    // still be turned down by CheckStream.
    std::vector<std::vector<uint8_t>> packets = {
        wire::Encode(wire::msg::Stream{7, {}}),
        wire::Encode(wire::msg::Stream{7,
                                       {RoomValue(int32_t{1}), RoomValue(2.5f), RoomValue(true),
                                        RoomValue("é"), RoomValue(RoomValue::Bytes(900, 3))}}),
        wire::Encode(wire::msg::Ping{1}),
        frame(9,
              [](auto& w) {
                  for (int i = 0; i < 9; ++i) w.Value(RoomValue(int32_t{i}));
              }),
        frame(8,
              [](auto& w) {  // eight items of 1,100 bytes: over the frame's payload
                  for (int i = 0; i < 8; ++i) w.Value(RoomValue(RoomValue::Bytes(1100, 1)));
              }),
        frame(1, [](auto& w) { w.Value(RoomValue(RoomValue::Bytes(RoomValue::kMaxBytes + 1))); }),
        frame(1,
              [](auto& w) {
                  // An item is a kind byte, then for text a 16-bit length and the bytes. The
                  // length of 2 is right here, so only the text itself is at fault.
                  w.U8(static_cast<uint8_t>(Kind::String));
                  w.U16(2);
                  w.U8(0xC0);  // an overlong form
                  w.U8(0xAF);
              }),
        frame(
            1,
            [](auto& w) { w.Value(RoomValue(std::string(RoomValue::kMaxStringBytes + 1, 's'))); }),
        frame(1,
              [](auto& w) {
                  w.U8(static_cast<uint8_t>(Kind::Bool));
                  // A bool byte that is neither 0 nor 1.
                  w.U8(2);
              }),
        frame(1, [](auto& w) { w.U8(9); }),  // no such kind
        frame(1,
              [](auto& w) {
                  w.U8(static_cast<uint8_t>(Kind::Bytes));
                  w.U16(500);  // claims more than follows
              }),
    };
    for (size_t i = 0; i < packets.size(); ++i) {
        auto& bytes = packets[i];
        // Goes one past the full size: for a 10-byte packet, 0 to 9 are cuts, 10 is the packet
        // intact and 11 is the packet plus a zero byte.
        for (size_t len = 0; len <= bytes.size() + 1; ++len) {
            std::vector<uint8_t> b(bytes.begin(),
                                   bytes.begin() + long(std::min(len, bytes.size())));
            if (len > bytes.size()) b.push_back(0);
            auto decoded = wire::Decode(b);
            // The status is tested first so that CodeOf looks only at a message that was really
            // decoded.
            bool valid = decoded.status == wire::DecodeStatus::Ok &&
                         wire::CodeOf(decoded.message) == wire::MessageCode::Stream;
            auto checked = wire::CheckStream(b);
            ASSERT_EQ(checked.has_value(), valid) << "packet " << i << " cut to " << len;
            if (valid) {
                // This is the number written after the message code. Reading the optional is
                // allowed because the assertion above has matched has_value() with valid.
                EXPECT_EQ(*checked, 7u);
            }
        }
    }
    // Takes the stream with mixed items and pads it with zeros to one byte over kMaxPacket. Only
    // CheckStream is asked here, not the decoder.
    std::vector<uint8_t> huge = packets[1];
    huge.resize(wire::kMaxPacket + 1);
    EXPECT_FALSE(wire::CheckStream(huge));
}

TEST(RoomProtocol, EveryCodeRoundTripsThroughItsNameAndKeepsItsByte) {
    // The bytes on the wire: peers of other builds and recorded sessions rely on them.
    const std::pair<const char*, uint8_t> wireBytes[] = {
        {"Hello", 0x01},
        {"Ping", 0x02},
        {"JoinLobby", 0x03},
        {"LeaveLobby", 0x04},
        {"CreateRoom", 0x05},
        {"JoinRoom", 0x06},
        {"JoinRandomRoom", 0x07},
        {"LeaveRoom", 0x08},
        {"SetRoomOpen", 0x09},
        {"Call", 0x0A},
        {"CreateObject", 0x0B},
        {"DestroyObject", 0x0C},
        {"Stream", 0x0D},
        {"JoinOrCreateRoom", 0x0E},
        {"JoinClaimedRoom", 0x0F},
        {"Welcome", 0x41},
        {"Refused", 0x42},
        {"Pong", 0x43},
        {"LobbyJoined", 0x44},
        {"RoomList", 0x45},
        {"RoomJoined", 0x46},
        {"CreateRoomFailed", 0x47},
        {"JoinRoomFailed", 0x48},
        {"RandomJoinFailed", 0x49},
        {"MemberJoined", 0x4A},
        {"MemberLeft", 0x4B},
        {"RoomLeft", 0x4C},
        {"RoomChanged", 0x4D},
        {"CallReceived", 0x4E},
        {"ObjectCreated", 0x4F},
        {"ObjectDestroyed", 0x50},
        {"StreamReceived", 0x51},
        {"Redirect", 0x52},
    };
    std::set<std::string_view> named;
    for (const auto& [name, byte] : wireBytes) {
        SCOPED_TRACE(name);
        auto code = wire::MessageCodeNamed(name);
        ASSERT_TRUE(code);
        EXPECT_EQ(static_cast<uint8_t>(*code), byte);
        EXPECT_EQ(wire::NameOf(*code), name);
        std::vector<uint8_t> b{byte};
        EXPECT_EQ(wire::PeekCode(b), code);
        named.insert(name);
    }
    EXPECT_EQ(named.size(), wire::kMessageCodes.size()) << "a code of the table is not pinned";
    // Each sample is encoded under the code its entry gives, and the entry names it.
    for (const auto& m : SampleMessages()) {
        const auto& entry = wire::kMessageCodes[m.index()];
        SCOPED_TRACE(std::string(entry.name));
        EXPECT_EQ(wire::CodeOf(m), entry.code);
        EXPECT_EQ(wire::Encode(m).front(), static_cast<uint8_t>(entry.code));
    }
    for (const char* wrong : {"", "hello", "Hello ", "Calls", "Unknown"}) {
        EXPECT_FALSE(wire::MessageCodeNamed(wrong)) << wrong;
    }
    EXPECT_EQ(wire::NameOf(static_cast<wire::MessageCode>(0x40)), "");
}

TEST(RoomProtocol, CodesOutsideTheProtocolAreUnknown) {
    for (uint8_t code : {0x00, 0x10, 0x40, 0x53, 0xFF}) {
        std::vector<uint8_t> b{code, 0, 0};
        EXPECT_EQ(wire::Decode(b).status, wire::DecodeStatus::Unknown) << int(code);
        EXPECT_FALSE(wire::PeekCode(b));
    }
}

TEST(RoomProtocol, ValuesCarryTheirKindAndFallBackWhenAskedForAnother) {
    RoomValue text("SendSyncAvatar");  // a literal is text, not a bool
    EXPECT_TRUE(text.Is(RoomValue::Kind::String));
    // A value of another kind is not converted: AsInt hands back the caller's default, while
    // AsBytes and AsString without one give an empty result.
    EXPECT_EQ(text.AsInt(5), 5);
    EXPECT_TRUE(text.AsBytes().empty());
    EXPECT_TRUE(RoomValue(true).AsBool());
    // The double literal is read back as a float; 1.5 is exact in both, so plain equality works.
    EXPECT_EQ(RoomValue(1.5).AsFloat(), 1.5f);
    EXPECT_EQ(RoomValue(int32_t{3}).AsString(), "");
}

TEST(RoomNames, Utf8AndNameChecks) {
    struct Case {
        std::string text;
        bool utf8;
        bool name;  // within 8 bytes, no control characters
    };
    const Case cases[] = {
        {"Play12", true, true},
        {"Bảo", true, true},
        {"", true, true},
        {"\xC0\xAF", false, false},          // overlong slash
        {"\xED\xA0\x80", false, false},      // surrogate
        {"\xF4\x90\x80\x80", false, false},  // above U+10FFFF
        {"\xE2\x82", false, false},          // cut short
        {"a\tb", true, false},
        {"NineBytes", true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::IsValidUtf8(c.text), c.utf8) << c.text;
        // The limit counts bytes, not characters: "Bảo" takes 1 + 3 + 1 = 5 and fits in 8,
        // "NineBytes" takes 9 and does not.
        EXPECT_EQ(platform::IsValidName(c.text, 8), c.name) << c.text;
    }
}

// Where IsValidName rejects, CapName repairs: the line feed and the stray 0xC0 are dropped and the
// rest is kept.
TEST(RoomNames, CapNameKeepsWholeCharacters) {
    EXPECT_EQ(platform::CapName("Play12", 24), "Play12");
    EXPECT_EQ(platform::CapName("ab\ncd", 24), "abcd");
    // The last letter takes three bytes, so the text has six. A cut at 4 would keep one byte of
    // that letter, so the result stops at 3.
    EXPECT_EQ(platform::CapName("aaaả", 4), "aaa") << "no half character at the cut";
    EXPECT_EQ(platform::CapName("x\xC0y", 24), "xy");
}

TEST(RoomNames, HostAndPort) {
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        uint16_t port;
    };
    // Port 0 is accepted, but 65536 is one more than 16 bits hold and must be refused rather than
    // wrap round to 0. Host and port must both be present, and the port must be digits to its end.
    const Case cases[] = {
        {"127.0.0.1:8781", true, "127.0.0.1", 8781},
        {"rooms.example:0", true, "rooms.example", 0},
        {"127.0.0.1", false, "", 0},
        {":8781", false, "", 0},
        {"h:65536", false, "", 0},
        {"h:12x", false, "", 0},
        {"h:", false, "", 0},
    };
    for (const auto& c : cases) {
        std::string host;
        uint16_t port = 0;
        EXPECT_EQ(platform::SplitHostPort(c.text, host, port), c.ok) << c.text;
        // After a refusal the test expects nothing of host and port, so callers should not read
        // them.
        if (c.ok) {
            EXPECT_EQ(host, c.host);
            EXPECT_EQ(port, c.port);
        }
    }
}

}  // namespace
}  // namespace zarvel::testing
