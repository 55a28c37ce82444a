#include "platform/rooms/RoomProtocol.h"

#include <array>

#include "platform/rooms/PacketReader.h"
#include "platform/rooms/PacketWriter.h"

namespace zarvel::platform::rooms {

namespace {

constexpr bool CodesAndNamesDistinct() {
    for (size_t i = 0; i < kMessageCodes.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (kMessageCodes[i].code == kMessageCodes[j].code ||
                kMessageCodes[i].name == kMessageCodes[j].name)
                return false;
    return true;
}
static_assert(CodesAndNamesDistinct(), "a code or a name given twice");

// The code of each message, in the order of the Message alternatives.
static_assert(kMessageCodes.size() == std::variant_size_v<Message>,
              "one code for each message of the protocol");
constexpr std::array<MessageCode, std::variant_size_v<Message>> kCodes = [] {
    std::array<MessageCode, std::variant_size_v<Message>> codes{};
    for (size_t i = 0; i < codes.size(); ++i) codes[i] = kMessageCodes[i].code;
    return codes;
}();

// Index of the alternative for each code byte, or -1.
constexpr std::array<int, 256> kIndexOfCode = [] {
    std::array<int, 256> table{};
    // Index 0 belongs to Hello, so bytes that name no message need -1 to stay apart from it.
    table.fill(-1);
    // For example Stream is byte 0x0D and the 13th alternative, so table[0x0D] is 12; Welcome,
    // byte 0x41, follows with 13.
    for (size_t i = 0; i < kCodes.size(); ++i) table[static_cast<uint8_t>(kCodes[i])] = int(i);
    return table;
}();

// Turns a runtime index into a compile-time one by trying I = 0, 1, 2 and so on until it matches,
// because a variant can only be built from a constant index. The alternative is
// default-constructed, ready for its Get.
template <size_t I = 0>
Message MakeAlternative(size_t index) {
    if constexpr (I < std::variant_size_v<Message>) {
        if (index == I) return Message(std::in_place_index<I>);
        return MakeAlternative<I + 1>(index);
    } else {
        // Ends the recursion for an index past the last alternative. Decode passes indexes from
        // kIndexOfCode only, so it does not get here.
        return Message{};
    }
}

void PutValues(PacketWriter& w, const std::vector<RoomValue>& values) {
    // The count has one byte, so the list must hold at most 255 values; the caps of 8 on arguments
    // and stream items lie well below that.
    w.U8(static_cast<uint8_t>(values.size()));
    for (const auto& v : values) w.Value(v);
}

// A count of values, each read by `read`, within the caps on their number and their bytes.
template <typename ReadOne>
void ReadValues(PacketReader& r, size_t maxCount, size_t maxPayload, ReadOne read) {
    size_t count = r.U8();
    // Refused before the first value is read, so a large count cannot make the caller's list grow.
    if (count > maxCount) {
        r.Fail();
        return;
    }
    // Taken after the count byte, so the payload cap covers the values with their tags and lengths
    // but not the count. PayloadSize adds up the same bytes on the sending side.
    size_t start = r.position();
    // A reader that has failed ends the loop early; what was read so far stays in the list, and
    // Decode reports the packet as Malformed.
    for (size_t i = 0; i < count && r.ok(); ++i) read();
    if (r.position() - start > maxPayload) r.Fail();
}

void GetValues(PacketReader& r, std::vector<RoomValue>& values, size_t maxCount,
               size_t maxPayload) {
    ReadValues(r, maxCount, maxPayload, [&] { values.push_back(r.Value()); });
}

void PutMember(PacketWriter& w, const WireMember& m) {
    w.U32(m.id);
    w.Str8(m.name);
}

void GetMember(PacketReader& r, WireMember& m) {
    m.id = r.U32();
    m.name = r.Name(kMaxPlayerName);
}

void PutObject(PacketWriter& w, const WireObject& o) {
    w.U32(o.id);
    w.U32(o.owner);
    w.Str8(o.templateName);
}

void GetObject(PacketReader& r, WireObject& o) {
    o.id = r.U32();
    o.owner = r.U32();
    o.templateName = r.Name(kMaxTemplateName);
}

// One pair of Put and Get per message.
void Put(PacketWriter& w, const msg::Hello& m) {
    w.U16(m.protocol);
    w.Str8(m.gameVersion);
    w.Str8(m.playerName);
}
void Get(PacketReader& r, msg::Hello& m) {
    m.protocol = r.U16();
    // A client of another protocol may send fields this one does not know: the version
    // must still be readable to refuse it with a reason, so only it is strict here. The
    // older versions served greet with the same fields.
    if (m.protocol < kOldestServedProtocol || m.protocol > kProtocolVersion) {
        while (r.ok() && !r.AtEnd()) r.U8();
        return;
    }
    m.gameVersion = r.Name(kMaxGameVersion);
    m.playerName = r.Name(kMaxPlayerName);
}

void Put(PacketWriter& w, const msg::Ping& m) {
    w.U32(m.token);
}
void Get(PacketReader& r, msg::Ping& m) {
    m.token = r.U32();
}
void Put(PacketWriter& w, const msg::Pong& m) {
    w.U32(m.token);
}
void Get(PacketReader& r, msg::Pong& m) {
    m.token = r.U32();
}

// Messages without fields.
template <typename Empty>
void Put(PacketWriter&, const Empty&) {}
// Overloads for a concrete message win over this template. A new message with fields but no pair
// of its own would still compile and silently travel without them. Since nothing is read here, a
// byte after the code makes such a packet Malformed.
template <typename Empty>
void Get(PacketReader&, Empty&) {}

void Put(PacketWriter& w, const msg::CreateRoom& m) {
    w.Str8(m.name);
    w.U8(m.maxMembers);
}
void Get(PacketReader& r, msg::CreateRoom& m) {
    m.name = r.Name(kMaxRoomName);
    m.maxMembers = r.U8();
}

void Put(PacketWriter& w, const msg::JoinRoom& m) {
    w.Str8(m.name);
}
void Get(PacketReader& r, msg::JoinRoom& m) {
    m.name = r.Name(kMaxRoomName);
}

void PutTicket(PacketWriter& w, uint64_t ticket, SeatRequest request) {
    w.U32(static_cast<uint32_t>(ticket));
    w.U32(static_cast<uint32_t>(ticket >> 32));
    w.U8(static_cast<uint8_t>(request));
}
void GetTicket(PacketReader& r, uint64_t& ticket, SeatRequest& request) {
    ticket = r.U32();
    ticket |= uint64_t(r.U32()) << 32;
    uint8_t kind = r.U8();
    if (kind > static_cast<uint8_t>(SeatRequest::OrCreate)) r.Fail();
    request = static_cast<SeatRequest>(kind);
}

void Put(PacketWriter& w, const msg::JoinClaimedRoom& m) {
    w.Str8(m.name);
    PutTicket(w, m.ticket, m.request);
}
void Get(PacketReader& r, msg::JoinClaimedRoom& m) {
    m.name = r.Name(kMaxRoomName);
    if (m.name.empty()) r.Fail();
    GetTicket(r, m.ticket, m.request);
}

void Put(PacketWriter& w, const msg::Redirect& m) {
    w.Str8(m.address);
    w.Str8(m.name);
    PutTicket(w, m.ticket, m.request);
}
void Get(PacketReader& r, msg::Redirect& m) {
    m.address = r.Name(kMaxAddress);
    m.name = r.Name(kMaxRoomName);
    if (m.address.empty() || m.name.empty()) r.Fail();
    GetTicket(r, m.ticket, m.request);
}

void Put(PacketWriter& w, const msg::SetRoomOpen& m) {
    w.U8(m.open);
}
void Get(PacketReader& r, msg::SetRoomOpen& m) {
    m.open = r.Flag();
}

void Put(PacketWriter& w, const msg::Call& m) {
    w.Str8(m.name);
    w.U8(static_cast<uint8_t>(m.target));
    PutValues(w, m.args);
}
void Get(PacketReader& r, msg::Call& m) {
    m.name = r.Name(kMaxCallName);
    // The name's length cap does not rule out an empty name, so a call without one is refused
    // separately.
    if (m.name.empty()) r.Fail();
    uint8_t target = r.U8();
    // Targets run from 0 to 2, so a byte of 3 fails the packet. The cast below is still well
    // defined, as the enum is stored in a uint8_t.
    if (target > static_cast<uint8_t>(CallTarget::All)) r.Fail();
    m.target = static_cast<CallTarget>(target);
    GetValues(r, m.args, kMaxCallArgs, kMaxCallPayload);
}

void Put(PacketWriter& w, const msg::CreateObject& m) {
    w.U32(m.id);
    w.Str8(m.templateName);
}
void Get(PacketReader& r, msg::CreateObject& m) {
    m.id = r.U32();
    m.templateName = r.Name(kMaxTemplateName);
    if (m.templateName.empty()) r.Fail();
}

void Put(PacketWriter& w, const msg::DestroyObject& m) {
    w.U32(m.id);
}
void Get(PacketReader& r, msg::DestroyObject& m) {
    m.id = r.U32();
}

void Put(PacketWriter& w, const msg::Stream& m) {
    w.U32(m.objectId);
    PutValues(w, m.items);
}
void Get(PacketReader& r, msg::Stream& m) {
    m.objectId = r.U32();
    GetValues(r, m.items, kMaxStreamItems, kMaxStreamPayload);
}

void Put(PacketWriter& w, const msg::Welcome& m) {
    w.U32(m.memberId);
}
void Get(PacketReader& r, msg::Welcome& m) {
    m.memberId = r.U32();
}

void Put(PacketWriter& w, const msg::Refused& m) {
    w.U8(static_cast<uint8_t>(m.cause));
    w.Str16(m.reason);
}
void Get(PacketReader& r, msg::Refused& m) {
    // Any byte is kept as the cause, even one without an enumerator, so a switch over it needs a
    // default branch. The reason text can then still be shown.
    m.cause = static_cast<RefuseCause>(r.U8());
    m.reason = r.Text16(kMaxReason);
}

void Put(PacketWriter& w, const msg::RoomList& m) {
    w.U16(static_cast<uint16_t>(m.rooms.size()));
    for (const auto& room : m.rooms) {
        w.Str8(room.name);
        w.U8(room.members);
        w.U8(room.maxMembers);
    }
}
void Get(PacketReader& r, msg::RoomList& m) {
    size_t count = r.U16();
    // Checked before the resize: the two-byte count could ask for 65535 rooms, while 50 is the
    // most a list may carry.
    if (count > kMaxListedRooms) {
        r.Fail();
        return;
    }
    m.rooms.resize(count);
    for (auto& room : m.rooms) {
        room.name = r.Name(kMaxRoomName);
        room.members = r.U8();
        room.maxMembers = r.U8();
    }
}

void Put(PacketWriter& w, const msg::RoomJoined& m) {
    w.U8(m.created);
    w.Str8(m.name);
    w.U8(m.maxMembers);
    w.U8(m.open);
    w.U32(m.masterId);
    // Members and objects each follow a one-byte count of their own, members first; Get relies on
    // that order to find where the second list begins.
    w.U8(static_cast<uint8_t>(m.members.size()));
    for (const auto& member : m.members) PutMember(w, member);
    w.U8(static_cast<uint8_t>(m.objects.size()));
    for (const auto& object : m.objects) PutObject(w, object);
}
void Get(PacketReader& r, msg::RoomJoined& m) {
    m.created = r.Flag();
    m.name = r.Name(kMaxRoomName);
    m.maxMembers = r.U8();
    m.open = r.Flag();
    m.masterId = r.U32();
    size_t members = r.U8();
    // A count of 3 already fails, as a room holds at most two members. The objects are then left
    // unread and their list empty.
    if (members > kMaxMembers) return r.Fail();
    m.members.resize(members);
    for (auto& member : m.members) GetMember(r, member);
    size_t objects = r.U8();
    if (objects > kMaxRoomObjects) return r.Fail();
    m.objects.resize(objects);
    for (auto& object : m.objects) GetObject(r, object);
}

void Put(PacketWriter& w, const msg::CreateRoomFailed& m) {
    w.Str16(m.reason);
}
void Get(PacketReader& r, msg::CreateRoomFailed& m) {
    m.reason = r.Text16(kMaxReason);
}
void Put(PacketWriter& w, const msg::JoinRoomFailed& m) {
    w.Str16(m.reason);
}
void Get(PacketReader& r, msg::JoinRoomFailed& m) {
    m.reason = r.Text16(kMaxReason);
}

void Put(PacketWriter& w, const msg::MemberJoined& m) {
    PutMember(w, m.member);
}
void Get(PacketReader& r, msg::MemberJoined& m) {
    GetMember(r, m.member);
}

void Put(PacketWriter& w, const msg::MemberLeft& m) {
    w.U32(m.memberId);
    w.U8(m.roomEnded);
}
void Get(PacketReader& r, msg::MemberLeft& m) {
    m.memberId = r.U32();
    m.roomEnded = r.Flag();
}

void Put(PacketWriter& w, const msg::RoomChanged& m) {
    w.U8(m.open);
}
void Get(PacketReader& r, msg::RoomChanged& m) {
    m.open = r.Flag();
}

void Put(PacketWriter& w, const msg::CallReceived& m) {
    w.U32(m.sender);
    w.Str8(m.name);
    PutValues(w, m.args);
}
void Get(PacketReader& r, msg::CallReceived& m) {
    m.sender = r.U32();
    m.name = r.Name(kMaxCallName);
    GetValues(r, m.args, kMaxCallArgs, kMaxCallPayload);
}

void Put(PacketWriter& w, const msg::ObjectCreated& m) {
    PutObject(w, m.object);
}
void Get(PacketReader& r, msg::ObjectCreated& m) {
    GetObject(r, m.object);
}
void Put(PacketWriter& w, const msg::ObjectDestroyed& m) {
    // The owner goes before the id here, while PutObject writes the id first. Both are 32-bit
    // numbers, so a swap on one side would decode without an error.
    w.U32(m.owner);
    w.U32(m.id);
}
void Get(PacketReader& r, msg::ObjectDestroyed& m) {
    m.owner = r.U32();
    m.id = r.U32();
}

void Put(PacketWriter& w, const msg::StreamReceived& m) {
    // Same layout as Stream with the sender put between the object id and the items.
    w.U32(m.objectId);
    w.U32(m.sender);
    PutValues(w, m.items);
}
void Get(PacketReader& r, msg::StreamReceived& m) {
    m.objectId = r.U32();
    m.sender = r.U32();
    GetValues(r, m.items, kMaxStreamItems, kMaxStreamPayload);
}

}  // namespace

// Looks at the first byte only. A code returned here says nothing about the packet's size or
// fields, which Decode checks.
std::optional<MessageCode> PeekCode(std::span<const uint8_t> packet) {
    if (packet.empty() || kIndexOfCode[packet[0]] < 0) return std::nullopt;
    return static_cast<MessageCode>(packet[0]);
}

MessageCode CodeOf(const Message& m) {
    // Rests on kCodes and the Message alternatives having the same order. The array's type ties
    // their number together, but two swapped entries would still compile.
    return kCodes[m.index()];
}

Decoded Decode(std::span<const uint8_t> packet) {
    Decoded out;
    // The default status is Malformed, which is the answer for an empty packet or one over 32768
    // bytes.
    if (packet.empty() || packet.size() > kMaxPacket) return out;
    int index = kIndexOfCode[packet[0]];
    if (index < 0) {
        out.status = DecodeStatus::Unknown;
        return out;
    }
    out.message = MakeAlternative(static_cast<size_t>(index));
    PacketReader r(packet.subspan(1));
    // Get may leave a half-filled message when it fails, so the caller reads `message` only after
    // seeing Ok.
    std::visit([&r](auto& m) { Get(r, m); }, out.message);
    out.status = r.Finished() ? DecodeStatus::Ok : DecodeStatus::Malformed;
    return out;
}

std::optional<uint32_t> CheckStream(std::span<const uint8_t> packet) {
    if (packet.empty() || packet.size() > kMaxPacket ||
        packet[0] != static_cast<uint8_t>(MessageCode::Stream))
        return std::nullopt;
    PacketReader r(packet.subspan(1));
    uint32_t objectId = r.U32();
    // Shares ReadValues and both caps with the Get of Stream, so the two paths agree on count and
    // payload.
    ReadValues(r, kMaxStreamItems, kMaxStreamPayload, [&r] { r.SkipValue(); });
    if (!r.Finished()) return std::nullopt;
    return objectId;
}

std::vector<uint8_t> Encode(const Message& m) {
    PacketWriter w;
    w.U8(static_cast<uint8_t>(CodeOf(m)));
    std::visit([&w](const auto& body) { Put(w, body); }, m);
    return w.Take();
}

// Two values, the integer 5 and the string "ab", take 5 + 5 = 10 bytes. The count byte in front of
// the list is not included.
size_t PayloadSize(const std::vector<RoomValue>& values) {
    size_t total = 0;
    for (const auto& v : values) total += v.EncodedSize();
    return total;
}

}  // namespace zarvel::platform::rooms
