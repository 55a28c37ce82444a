// The replay file: what is written reads back the same, and bytes from outside are refused
// with a reason (never a crash, never an unbounded allocation) unless they are a replay.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "platform/replay/ReplayFile.h"
#include "support/TempDir.h"

namespace {

using zarvel::platform::InputEvent;
using zarvel::platform::ReplayFile;
using K = InputEvent::Kind;

ReplayFile Sample() {
    ReplayFile f;
    f.gameVersion = ReplayFile::GameVersion();
    f.seed = 0xfeedfacecafebeefull;
    f.screenWidth = 1080;
    f.screenHeight = 1920;
    f.start = {2026, 12, 31, 23, 59, 58};
    f.tickRate = 10000;
    f.settings = {{"autoplay", "false"}};
    f.stored = {{ReplayFile::Stored::Kind::Text, "SaveKey", "12", 0},
                {ReplayFile::Stored::Kind::Integer, "SaveTotalUseGame", {}, -7}};
    for (uint32_t i = 0; i < 500; ++i) f.frameTicks.push_back(160 + (i * 37) % 19);
    f.events = {{3, InputEvent(K::PointerDown, 270.5f, 480.25f)},
                {3, InputEvent(K::PointerMove, 300, 480)},
                {5, InputEvent(K::PointerUp)},
                {9, InputEvent(K::KeyDown, 0, 0, 0)},
                {10, InputEvent(K::KeyUp, 0, 0, 0)},
                {11, InputEvent(K::Text, 0, 0, 0, 0, "Añ")},
                {12, InputEvent(K::Scroll, -2)},
                {13, InputEvent(K::Resize, 0, 0, 720, 1280)},
                {14, InputEvent(K::QueueSwipe, 0, 0, 3)},
                {499, InputEvent(K::QueueTap, 10, 20)}};
    f.result = {1, ReplayFile::End::Crash, 1234.5625f, 77, 4321.125f, 498};
    return f;
}

// The bytes of a payload wrapped as a file, with the header's sizes as given.
std::string Wrap(const std::string& payload, uint16_t version = ReplayFile::kFormatVersion,
                 long plainSize = -1) {
    uLongf n = compressBound(uLong(payload.size()));
    std::string packed(n, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &n,
              reinterpret_cast<const Bytef*>(payload.data()), uLong(payload.size()), 9);
    packed.resize(n);
    std::string out = "ZRPL";
    out.push_back(char(version & 0xff));
    out.push_back(char(version >> 8));
    out += std::string(2, '\0');
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(char(uint8_t(v >> (8 * i))));
    };
    u32(uint32_t(packed.size()));
    u32(uint32_t(plainSize < 0 ? payload.size() : size_t(plainSize)));
    return out + packed;
}

std::string Payload(const std::string& file) {
    std::string plain(*reinterpret_cast<const uint32_t*>(file.data() + 12), '\0');
    uLongf n = uLongf(plain.size());
    uncompress(reinterpret_cast<Bytef*>(plain.data()), &n,
               reinterpret_cast<const Bytef*>(file.data() + 16), uLong(file.size() - 16));
    return plain;
}

TEST(ReplayFile, ReadsBackWhatItWrote) {
    const ReplayFile f = Sample();
    std::string error;
    const std::string bytes = f.Encode(&error);
    ASSERT_FALSE(bytes.empty()) << error;
    ReplayFile back;
    ASSERT_EQ(ReplayFile::Decode(bytes, back), "");
    EXPECT_EQ(back.gameVersion, f.gameVersion);
    EXPECT_EQ(back.seed, f.seed);
    EXPECT_EQ(back.screenWidth, 1080);
    EXPECT_EQ(back.start, f.start);
    EXPECT_EQ(back.tickRate, f.tickRate);
    EXPECT_EQ(back.settings, f.settings);
    EXPECT_EQ(back.stored, f.stored);
    EXPECT_EQ(back.frameTicks, f.frameTicks);
    EXPECT_EQ(back.events, f.events);
    EXPECT_EQ(back.result, f.result);
}

TEST(ReplayFile, SavesThroughATemporaryFile) {
    zarvel::test::TempDir dir;
    const std::string path = dir / "a.zrpl";
    const std::string bytes = Sample().Encode();
    ASSERT_EQ(ReplayFile::Save(path, bytes), "");
    ReplayFile back;
    EXPECT_EQ(ReplayFile::Load(path, back), "");
    EXPECT_EQ(back.result, Sample().result);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    EXPECT_NE(ReplayFile::Load(dir / "missing.zrpl", back), "");
    EXPECT_NE(ReplayFile::Save(dir / "no/such/dir.zrpl", bytes), "");
}

// A steady 60 frames a second costs next to nothing; so does an uneven window clock.
TEST(ReplayFile, TenMinutesAreFarUnder64KB) {
    ReplayFile f = Sample();
    f.events.clear();
    f.frameTicks.assign(36000, 1);
    f.tickRate = 60;
    f.result.frame = 35999;
    EXPECT_LT(f.Encode().size(), 1024u);
    f.tickRate = 10000;
    uint32_t x = 12345;
    for (auto& t : f.frameTicks) {
        x = x * 1103515245u + 12345u;
        t = 160 + (x >> 16) % 14;  // 16.0 to 17.3 ms
    }
    // A swipe every second: press, two moves, release.
    for (uint32_t frame = 0; frame < 36000; frame += 60) {
        f.events.push_back({frame, InputEvent(K::PointerDown, 270, 480)});
        f.events.push_back({frame + 1, InputEvent(K::PointerMove, 300 + float(frame % 7), 480)});
        f.events.push_back({frame + 2, InputEvent(K::PointerMove, 340 + float(frame % 5), 481)});
        f.events.push_back({frame + 3, InputEvent(K::PointerUp)});
    }
    const size_t size = f.Encode().size();
    EXPECT_LT(size, 48u * 1024) << size;
    RecordProperty("tenMinutesUnevenBytes", int(size));
}

struct BadBytes {
    const char* name;
    std::function<std::string(const std::string& good)> make;
    const char* reason;  // part of the message
};

void PrintTo(const BadBytes& b, std::ostream* os) {
    *os << b.name;
}

class ReplayFileRefuses : public ::testing::TestWithParam<BadBytes> {};

TEST_P(ReplayFileRefuses, WithAReason) {
    const std::string good = Sample().Encode();
    ASSERT_FALSE(good.empty());
    ReplayFile out;
    const std::string err = ReplayFile::Decode(GetParam().make(good), out);
    EXPECT_NE(err.find(GetParam().reason), std::string::npos) << err;
    EXPECT_TRUE(out.frameTicks.empty()) << "nothing half-read is handed out";
}

// A payload edit: the good payload with some bytes replaced, re-wrapped with right sizes.
std::function<std::string(const std::string&)> EditPayload(
    std::function<void(std::string&)> edit) {
    return [edit](const std::string& good) {
        std::string p = Payload(good);
        edit(p);
        return Wrap(p);
    };
}

// The position of the frame count in the sample's payload: after the result.
size_t FieldAfterResult(const std::string& p) {
    // gameVersion(len+bytes) seed(9) w h (2 each) date(1,1,1,1,1,1 bar year 2) rate(2)
    // settings ... too fiddly to count by hand: find the result's score bytes instead.
    const float score = 1234.5625f;
    uint32_t bits;
    std::memcpy(&bits, &score, 4);
    const std::string pattern(reinterpret_cast<const char*>(&bits), 4);
    return p.find(pattern);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, ReplayFileRefuses,
    ::testing::Values(
        BadBytes{"Empty", [](const std::string&) { return std::string(); }, "truncated header"},
        BadBytes{"HalfAHeader", [](const std::string& g) { return g.substr(0, 9); },
                 "truncated header"},
        BadBytes{"Garbage",
                 [](const std::string& g) { return std::string(g.size(), '\x5a'); },
                 "not a replay"},
        BadBytes{"TruncatedPayload", [](const std::string& g) { return g.substr(0, g.size() - 5); },
                 "truncated payload"},
        BadBytes{"BytesAfterThePayload", [](const std::string& g) { return g + "x"; },
                 "bytes after the payload"},
        BadBytes{"FutureVersion",
                 [](const std::string& g) {
                     std::string b = g;
                     b[4] = char(ReplayFile::kFormatVersion + 1);
                     return b;
                 },
                 "newer game"},
        BadBytes{"VersionZero",
                 [](const std::string& g) {
                     std::string b = g;
                     b[4] = b[5] = 0;
                     return b;
                 },
                 "format version 0"},
        BadBytes{"UnknownFlags",
                 [](const std::string& g) {
                     std::string b = g;
                     b[6] = 1;
                     return b;
                 },
                 "unknown flags"},
        BadBytes{"Oversized",
                 [](const std::string& g) { return g + std::string(ReplayFile::kMaxFileBytes, 0); },
                 "larger than"},
        BadBytes{"ZlibBombDeclaredHuge",
                 [](const std::string&) {
                     return Wrap(std::string(1000, 0), ReplayFile::kFormatVersion,
                                 long(ReplayFile::kMaxPayloadBytes) + 1);
                 },
                 "payload larger than"},
        BadBytes{"PayloadLongerThanDeclared",
                 [](const std::string&) {
                     return Wrap(std::string(100000, 0), ReplayFile::kFormatVersion, 100);
                 },
                 "longer than declared"},
        BadBytes{"PayloadShorterThanDeclared",
                 [](const std::string& g) {
                     const std::string p = Payload(g);
                     return Wrap(p, ReplayFile::kFormatVersion, long(p.size()) + 10);
                 },
                 "shorter than declared"},
        BadBytes{"DamagedStream",
                 [](const std::string& g) {
                     std::string b = g;
                     b[b.size() - 2] ^= 0x55;  // the checksum
                     return b;
                 },
                 "damaged"},
        BadBytes{"CutPayload",
                 [](const std::string& g) {
                     const std::string p = Payload(g);
                     return Wrap(p.substr(0, p.size() - 3));
                 },
                 "truncated"},
        BadBytes{"TrailingField", EditPayload([](std::string& p) { p += '\0'; }),
                 "bytes after the last field"},
        BadBytes{"LongVersionText",
                 EditPayload([](std::string& p) { p[0] = char(100); }), "longer than"},
        BadBytes{"ScoreNotANumber",
                 EditPayload([](std::string& p) {
                     const size_t at = FieldAfterResult(p);
                     const float nan = std::numeric_limits<float>::quiet_NaN();
                     std::memcpy(p.data() + at, &nan, 4);
                 }),
                 "not a finite number"},
        BadBytes{"EndingUnknown",
                 EditPayload([](std::string& p) { p[FieldAfterResult(p) - 1] = 9; }),
                 "ending"},
        BadBytes{"RunZero",
                 EditPayload([](std::string& p) { p[FieldAfterResult(p) - 2] = 0; }),
                 "run number"},
        BadBytes{"NumberThatNeverEnds",
                 EditPayload([](std::string& p) {
                     const size_t at = FieldAfterResult(p);
                     if (at == std::string::npos || at < 2) return;
                     p.resize(at - 2);
                     p.append(12, '\xff');
                 }),
                 "malformed number"}),
    [](const auto& paramInfo) { return paramInfo.param.name; });

// Fields that decode but break a limit of the game.
struct BadField {
    const char* name;
    std::function<void(ReplayFile&)> edit;
    const char* reason;
};

void PrintTo(const BadField& b, std::ostream* os) {
    *os << b.name;
}

class ReplayFileChecks : public ::testing::TestWithParam<BadField> {};

TEST_P(ReplayFileChecks, EveryField) {
    ReplayFile f = Sample();
    GetParam().edit(f);
    std::string error;
    EXPECT_TRUE(f.Encode(&error).empty());
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Fields, ReplayFileChecks,
    ::testing::Values(
        BadField{"NoFrames", [](ReplayFile& f) { f.frameTicks.clear(); }, "no frames"},
        BadField{"TickRateZero", [](ReplayFile& f) { f.tickRate = 0; }, "tick rate"},
        BadField{"FrameOverAQuarterSecond", [](ReplayFile& f) { f.frameTicks[7] = 2501; },
                 "longer than 0.25 s"},
        BadField{"ScreenTooSmall", [](ReplayFile& f) { f.screenWidth = 10; }, "screen"},
        BadField{"NotADate", [](ReplayFile& f) { f.start.month = 13; }, "date"},
        BadField{"EventAfterTheEnd",
                 [](ReplayFile& f) { f.events.push_back({500, InputEvent(K::PointerUp)}); },
                 "after the last frame"},
        BadField{"EventsOutOfOrder",
                 [](ReplayFile& f) { f.events.push_back({2, InputEvent(K::PointerUp)}); },
                 "out of order"},
        BadField{"UnknownKey",
                 [](ReplayFile& f) { f.events[3].input.code = 40; }, "unknown key"},
        BadField{"UnknownSwipe",
                 [](ReplayFile& f) { f.events[8].input.code = 4; }, "unknown swipe"},
        BadField{"PointerAtInfinity",
                 [](ReplayFile& f) {
                     f.events[0].input.x = std::numeric_limits<float>::infinity();
                 },
                 "pointer"},
        BadField{"PointerFarAway", [](ReplayFile& f) { f.events[1].input.y = 1e9f; }, "pointer"},
        BadField{"LongText",
                 [](ReplayFile& f) { f.events[5].input.text = std::string(65, 'a'); },
                 "typed text"},
        BadField{"WindowTooLarge", [](ReplayFile& f) { f.events[7].input.code = 9000; },
                 "window size"},
        BadField{"TooManyEventsInAFrame",
                 [](ReplayFile& f) {
                     f.events.insert(f.events.begin() + 2, 300, {4, InputEvent(K::PointerUp)});
                 },
                 "in one frame"},
        BadField{"SavedValueTooLong",
                 [](ReplayFile& f) { f.stored[0].text = std::string(5000, '1'); }, "too long"},
        BadField{"ResultAfterTheEnd", [](ReplayFile& f) { f.result.frame = 500; },
                 "result after"},
        BadField{"CoinsOutOfRange", [](ReplayFile& f) { f.result.coins = int64_t(1) << 40; },
                 "coins"},
        BadField{"TooManyFrames",
                 [](ReplayFile& f) { f.frameTicks.resize(ReplayFile::kMaxFrames + 1, 1); },
                 "too many frames"}),
    [](const auto& paramInfo) { return paramInfo.param.name; });

}  // namespace
