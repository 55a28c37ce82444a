#include "platform/replay/ReplayFile.h"

#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "platform/input/GestureSynth.h"
#include "platform/input/Input.h"

#ifndef ZARVEL_GAME_VERSION
#define ZARVEL_GAME_VERSION "dev"
#endif

namespace zarvel::platform {

namespace {

constexpr char kMagic[4] = {'Z', 'R', 'P', 'L'};
constexpr int kKeyCount = int(Key::Tab) + 1;
constexpr int kSwipeCount = int(GestureSynth::Swipe::Down) + 1;
constexpr size_t kMaxVersionBytes = 32;

uint32_t FloatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
float BitsFloat(uint32_t u) {
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

class Writer {
public:
    void U8(uint8_t v) { out.push_back(char(v)); }
    void Var(uint64_t v) {
        while (v >= 0x80) {
            out.push_back(char(uint8_t(v) | 0x80));
            v >>= 7;
        }
        out.push_back(char(v));
    }
    void Signed(int64_t v) { Var((uint64_t(v) << 1) ^ uint64_t(v >> 63)); }
    void F32(float f) {
        const uint32_t u = FloatBits(f);
        for (int i = 0; i < 4; ++i) U8(uint8_t(u >> (8 * i)));
    }
    void Str(std::string_view s) {
        Var(s.size());
        out.append(s);
    }
    std::string out;
};

// Every read checks the bytes left; the first failure sticks and names the field.
class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}
    bool ok() const { return error.empty(); }
    bool atEnd() const { return pos_ == in_.size(); }
    void Fail(const std::string& what) {
        if (error.empty()) error = what;
    }
    uint8_t U8(const char* what) {
        if (!ok()) return 0;
        if (pos_ >= in_.size()) {
            Fail(std::string("truncated at ") + what);
            return 0;
        }
        return uint8_t(in_[pos_++]);
    }
    uint64_t Var(const char* what) {
        uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const uint8_t b = U8(what);
            if (!ok()) return 0;
            if (shift == 63 && b > 1) break;
            v |= uint64_t(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
        Fail(std::string("malformed number at ") + what);
        return 0;
    }
    // An unsigned number from lo to hi.
    uint64_t Range(const char* what, uint64_t lo, uint64_t hi) {
        const uint64_t v = Var(what);
        if (ok() && (v < lo || v > hi))
            Fail(std::string(what) + " " + std::to_string(v) + " is outside " +
                 std::to_string(lo) + ".." + std::to_string(hi));
        return ok() ? v : lo;
    }
    int64_t Signed(const char* what) {
        const uint64_t v = Var(what);
        return int64_t(v >> 1) ^ -int64_t(v & 1);
    }
    float F32(const char* what, bool finite = true) {
        uint32_t u = 0;
        for (int i = 0; i < 4; ++i) u |= uint32_t(U8(what)) << (8 * i);
        const float f = BitsFloat(u);
        if (ok() && finite && !std::isfinite(f)) Fail(std::string(what) + " is not a finite number");
        return ok() ? f : 0.0f;
    }
    std::string Str(const char* what, size_t max) {
        const uint64_t n = Var(what);
        if (!ok()) return {};
        if (n > max) {
            Fail(std::string(what) + " is longer than " + std::to_string(max) + " bytes");
            return {};
        }
        if (n > in_.size() - pos_) {
            Fail(std::string("truncated at ") + what);
            return {};
        }
        std::string s(in_.substr(pos_, size_t(n)));
        pos_ += size_t(n);
        return s;
    }
    std::string error;

private:
    std::string_view in_;
    size_t pos_ = 0;
};

void PutU16(std::string& s, uint16_t v) {
    s.push_back(char(v & 0xff));
    s.push_back(char(v >> 8));
}
void PutU32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(char(uint8_t(v >> (8 * i))));
}
uint32_t GetU32(std::string_view s, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(s[at + i])) << (8 * i);
    return v;
}

bool PlainText(std::string_view s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

bool PointerKind(InputEvent::Kind k) {
    using K = InputEvent::Kind;
    return k == K::PointerDown || k == K::PointerMove || k == K::QueueTap;
}

std::string CheckEvent(const InputEvent& e) {
    using K = InputEvent::Kind;
    if (int(e.kind) >= InputEvent::kKindCount) return "unknown input kind";
    // Pointers may stray a little off the screen (a drag past the edge), not to infinity.
    const float limit = 4.0f * float(ReplayFile::kMaxScreen);
    if (PointerKind(e.kind) && (!std::isfinite(e.x) || !std::isfinite(e.y) ||
                                std::fabs(e.x) > limit || std::fabs(e.y) > limit))
        return "pointer position out of range";
    if ((e.kind == K::KeyDown || e.kind == K::KeyUp) && (e.code < 0 || e.code >= kKeyCount))
        return "unknown key";
    if (e.kind == K::QueueSwipe && (e.code < 0 || e.code >= kSwipeCount))
        return "unknown swipe";
    if (e.kind == K::Scroll && (!std::isfinite(e.x) || std::fabs(e.x) > 1000))
        return "wheel turn out of range";
    if (e.kind == K::Resize &&
        (e.code < ReplayFile::kMinScreen || e.code > ReplayFile::kMaxScreen ||
         e.code2 < ReplayFile::kMinScreen || e.code2 > ReplayFile::kMaxScreen))
        return "window size out of range";
    if (e.kind == K::Text && (e.text.size() > ReplayFile::kMaxTextBytes || e.text.empty()))
        return "typed text empty or too long";
    return {};
}

}  // namespace

const char* ReplayFile::GameVersion() {
    return ZARVEL_GAME_VERSION;
}

const char* ReplayFile::EndName(End end) {
    switch (end) {
        case End::Crash:
            return "crash";
        case End::Stopped:
            return "stopped";
        case End::Abandoned:
            return "abandoned";
        case End::Unfinished:
            return "unfinished";
    }
    return "?";
}

double ReplayFile::Seconds() const {
    uint64_t ticks = 0;
    for (uint32_t t : frameTicks) ticks += t;
    return tickRate ? double(ticks) / double(tickRate) : 0;
}

std::string ReplayFile::SettingOr(std::string_view key, std::string_view fallback) const {
    for (auto& [k, v] : settings)
        if (k == key) return v;
    return std::string(fallback);
}

std::string ReplayFile::Check() const {
    if (gameVersion.empty() || gameVersion.size() > kMaxVersionBytes || !PlainText(gameVersion))
        return "game version missing or malformed";
    if (screenWidth < kMinScreen || screenWidth > kMaxScreen || screenHeight < kMinScreen ||
        screenHeight > kMaxScreen)
        return "screen size out of range";
    if (!start.IsValid()) return "start time is not a real date";
    if (tickRate < 1 || tickRate > kMaxTickRate) return "tick rate out of range";
    if (settings.size() > kMaxSettings) return "too many settings";
    for (auto& [k, v] : settings)
        if (k.empty() || k.size() > kMaxKeyBytes || v.size() > kMaxValueBytes || !PlainText(k) ||
            !PlainText(v))
            return "malformed setting";
    if (stored.size() > kMaxStored) return "too many saved values";
    for (auto& s : stored) {
        if (s.key.empty() || s.key.size() > kMaxKeyBytes || !PlainText(s.key))
            return "malformed saved value name";
        if (s.kind == Stored::Kind::Text && s.text.size() > kMaxValueBytes)
            return "saved value " + s.key + " too long";
        if (s.kind == Stored::Kind::Integer && (s.integer < INT32_MIN || s.integer > INT32_MAX))
            return "saved value " + s.key + " out of range";
        if (int(s.kind) > 1) return "saved value " + s.key + " of unknown kind";
    }
    if (frameTicks.empty()) return "no frames";
    if (frameTicks.size() > kMaxFrames) return "too many frames";
    // No frame is longer than a quarter second, as in the game.
    for (uint32_t t : frameTicks)
        if (t > tickRate / 4) return "a frame time is longer than 0.25 s";
    if (events.size() > kMaxEvents) return "too many input events";
    uint32_t frame = 0, inFrame = 0;
    for (size_t i = 0; i < events.size(); ++i) {
        const auto& e = events[i];
        if (e.frame >= frameTicks.size()) return "input event after the last frame";
        if (i > 0 && e.frame < frame) return "input events out of order";
        inFrame = (i > 0 && e.frame == frame) ? inFrame + 1 : 1;
        if (inFrame > kMaxEventsPerFrame) return "too many input events in one frame";
        frame = e.frame;
        if (auto err = CheckEvent(e.input); !err.empty()) return err;
    }
    if (result.run < 1 || result.run > kMaxFrames) return "run number out of range";
    if (int(result.end) >= kEndCount) return "unknown ending";
    if (!std::isfinite(result.score) || !std::isfinite(result.distance))
        return "result is not a finite number";
    if (result.coins < INT32_MIN || result.coins > INT32_MAX) return "coins out of range";
    if (result.frame >= frameTicks.size()) return "result after the last frame";
    return {};
}

std::string ReplayFile::Encode(std::string* error) const {
    if (auto err = Check(); !err.empty()) {
        if (error) *error = err;
        return {};
    }
    Writer w;
    w.Str(gameVersion);
    w.Var(seed);
    w.Var(uint64_t(screenWidth));
    w.Var(uint64_t(screenHeight));
    for (int v : {start.year, start.month, start.day, start.hour, start.minute, start.second})
        w.Var(uint64_t(v));
    w.Var(tickRate);
    w.Var(settings.size());
    for (auto& [k, v] : settings) {
        w.Str(k);
        w.Str(v);
    }
    w.Var(stored.size());
    for (auto& s : stored) {
        w.U8(uint8_t(s.kind));
        w.Str(s.key);
        if (s.kind == Stored::Kind::Text)
            w.Str(s.text);
        else
            w.Signed(s.integer);
    }
    w.Var(result.run);
    w.U8(uint8_t(result.end));
    w.F32(result.score);
    w.Signed(result.coins);
    w.F32(result.distance);
    w.Var(result.frame);
    // Frame times as the change from the frame before: a steady clock is all zeros.
    w.Var(frameTicks.size());
    int64_t previous = 0;
    for (uint32_t t : frameTicks) {
        w.Signed(int64_t(t) - previous);
        previous = t;
    }
    w.Var(events.size());
    uint32_t lastFrame = 0;
    for (auto& e : events) {
        w.Var(e.frame - lastFrame);
        lastFrame = e.frame;
        const auto& in = e.input;
        w.U8(uint8_t(in.kind));
        using K = InputEvent::Kind;
        switch (in.kind) {
            case K::PointerDown:
            case K::PointerMove:
            case K::QueueTap:
                w.F32(in.x);
                w.F32(in.y);
                break;
            case K::KeyDown:
            case K::KeyUp:
            case K::QueueSwipe:
                w.Var(uint64_t(in.code));
                break;
            case K::Text:
                w.Str(in.text);
                break;
            case K::Scroll:
                w.F32(in.x);
                break;
            case K::Resize:
                w.Var(uint64_t(in.code));
                w.Var(uint64_t(in.code2));
                break;
            case K::PointerUp:
                break;
        }
    }
    if (w.out.size() > kMaxPayloadBytes) {
        if (error) *error = "replay longer than " + std::to_string(kMaxPayloadBytes) + " bytes";
        return {};
    }
    uLongf packedSize = compressBound(uLong(w.out.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(w.out.data()), uLong(w.out.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        if (error) *error = "cannot compress the replay";
        return {};
    }
    packed.resize(packedSize);
    if (kHeaderBytes + packed.size() > kMaxFileBytes) {
        if (error) *error = "replay file would be larger than " + std::to_string(kMaxFileBytes) +
                            " bytes";
        return {};
    }
    std::string file(kMagic, 4);
    PutU16(file, kFormatVersion);
    PutU16(file, 0);
    PutU32(file, uint32_t(packed.size()));
    PutU32(file, uint32_t(w.out.size()));
    file += packed;
    return file;
}

std::string ReplayFile::Decode(std::string_view bytes, ReplayFile& out) {
    out = ReplayFile{};
    if (bytes.size() > kMaxFileBytes)
        return "file larger than " + std::to_string(kMaxFileBytes) + " bytes";
    if (bytes.size() < kHeaderBytes) return "truncated header";
    if (bytes.substr(0, 4) != std::string_view(kMagic, 4)) return "not a replay file";
    const uint16_t version = uint16_t(uint8_t(bytes[4]) | (uint8_t(bytes[5]) << 8));
    if (version == 0) return "format version 0 is not a replay format";
    if (version > kFormatVersion)
        return "made by a newer game (format " + std::to_string(version) +
               "; this game reads format " + std::to_string(kFormatVersion) + ")";
    if (bytes[6] != 0 || bytes[7] != 0) return "unknown flags";
    const uint32_t packedSize = GetU32(bytes, 8), plainSize = GetU32(bytes, 12);
    if (packedSize != bytes.size() - kHeaderBytes)
        return packedSize > bytes.size() - kHeaderBytes ? "truncated payload"
                                                        : "bytes after the payload";
    if (plainSize > kMaxPayloadBytes)
        return "payload larger than " + std::to_string(kMaxPayloadBytes) + " bytes";
    // Inflates into exactly the size the header gives: a longer stream is refused, never
    // allowed to grow without end.
    std::string plain(plainSize, '\0');
    uLongf got = plainSize;
    const int z = uncompress(reinterpret_cast<Bytef*>(plain.data()), &got,
                             reinterpret_cast<const Bytef*>(bytes.data() + kHeaderBytes),
                             uLong(packedSize));
    if (z == Z_BUF_ERROR) return got == plainSize ? "payload longer than declared" : "truncated payload";
    if (z != Z_OK) return "payload is damaged (not a zlib stream or its checksum is wrong)";
    if (got != plainSize) return "payload shorter than declared";

    Reader r(plain);
    ReplayFile f;
    f.gameVersion = r.Str("game version", kMaxVersionBytes);
    f.seed = r.Var("seed");
    f.screenWidth = int(r.Range("screen width", kMinScreen, kMaxScreen));
    f.screenHeight = int(r.Range("screen height", kMinScreen, kMaxScreen));
    f.start.year = int(r.Range("start year", 1, 9999));
    f.start.month = int(r.Range("start month", 1, 12));
    f.start.day = int(r.Range("start day", 1, 31));
    f.start.hour = int(r.Range("start hour", 0, 23));
    f.start.minute = int(r.Range("start minute", 0, 59));
    f.start.second = int(r.Range("start second", 0, 59));
    f.tickRate = uint32_t(r.Range("tick rate", 1, kMaxTickRate));
    const size_t settingCount = size_t(r.Range("setting count", 0, kMaxSettings));
    for (size_t i = 0; r.ok() && i < settingCount; ++i) {
        std::string k = r.Str("setting name", kMaxKeyBytes);
        std::string v = r.Str("setting value", kMaxValueBytes);
        f.settings.emplace_back(std::move(k), std::move(v));
    }
    const size_t storedCount = size_t(r.Range("saved value count", 0, kMaxStored));
    for (size_t i = 0; r.ok() && i < storedCount; ++i) {
        Stored s;
        s.kind = Stored::Kind(r.Range("saved value kind", 0, 1));
        s.key = r.Str("saved value name", kMaxKeyBytes);
        if (s.kind == Stored::Kind::Text)
            s.text = r.Str("saved value", kMaxValueBytes);
        else
            s.integer = r.Signed("saved value");
        f.stored.push_back(std::move(s));
    }
    f.result.run = uint32_t(r.Range("run number", 1, kMaxFrames));
    f.result.end = End(r.Range("ending", 0, kEndCount - 1));
    f.result.score = r.F32("score");
    f.result.coins = r.Signed("coins");
    f.result.distance = r.F32("distance");
    f.result.frame = uint32_t(r.Range("result frame", 0, kMaxFrames));
    const size_t frameCount = size_t(r.Range("frame count", 1, kMaxFrames));
    if (r.ok()) f.frameTicks.reserve(frameCount);
    int64_t ticks = 0;
    for (size_t i = 0; r.ok() && i < frameCount; ++i) {
        ticks += r.Signed("frame time");
        if (r.ok() && (ticks < 0 || ticks > int64_t(f.tickRate) / 4))
            r.Fail("frame " + std::to_string(i) + ": frame time out of range");
        f.frameTicks.push_back(uint32_t(ticks));
    }
    const size_t eventCount = size_t(r.Range("input event count", 0, kMaxEvents));
    uint64_t frame = 0;
    for (size_t i = 0; r.ok() && i < eventCount; ++i) {
        frame += r.Range("input frame", 0, kMaxFrames);
        Event e;
        e.frame = uint32_t(std::min<uint64_t>(frame, kMaxFrames));
        auto& in = e.input;
        in.kind = InputEvent::Kind(r.Range("input kind", 0, InputEvent::kKindCount - 1));
        using K = InputEvent::Kind;
        switch (in.kind) {
            case K::PointerDown:
            case K::PointerMove:
            case K::QueueTap:
                in.x = r.F32("pointer x");
                in.y = r.F32("pointer y");
                break;
            case K::KeyDown:
            case K::KeyUp:
                in.code = int(r.Range("key", 0, kKeyCount - 1));
                break;
            case K::QueueSwipe:
                in.code = int(r.Range("swipe", 0, kSwipeCount - 1));
                break;
            case K::Text:
                in.text = r.Str("typed text", kMaxTextBytes);
                break;
            case K::Scroll:
                in.x = r.F32("wheel");
                break;
            case K::Resize:
                in.code = int(r.Range("window width", kMinScreen, kMaxScreen));
                in.code2 = int(r.Range("window height", kMinScreen, kMaxScreen));
                break;
            case K::PointerUp:
                break;
        }
        f.events.push_back(std::move(e));
    }
    if (!r.ok()) return r.error;
    if (!r.atEnd()) return "bytes after the last field";
    if (auto err = f.Check(); !err.empty()) return err;
    out = std::move(f);
    return {};
}

std::string ReplayFile::Load(const std::string& path, ReplayFile& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot open " + path;
    // Reads at most one byte past the limit, so a huge file is refused without being read.
    std::string bytes(kMaxFileBytes + 1, '\0');
    in.read(bytes.data(), std::streamsize(bytes.size()));
    bytes.resize(size_t(in.gcount()));
    if (in.bad()) return "cannot read " + path;
    return Decode(bytes, out);
}

std::string ReplayFile::Save(const std::string& path, std::string_view bytes) {
    const std::string tmp = path + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return "cannot write " + tmp + ": " + std::strerror(errno);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            const std::string err = std::strerror(errno);
            ::close(fd);
            ::unlink(tmp.c_str());
            return "cannot write " + tmp + ": " + err;
        }
        done += size_t(n);
    }
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!synced || std::rename(tmp.c_str(), path.c_str()) != 0) {
        const std::string err = std::strerror(errno);
        ::unlink(tmp.c_str());
        return "cannot save " + path + ": " + err;
    }
    return {};
}

}  // namespace zarvel::platform
