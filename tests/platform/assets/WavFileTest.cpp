#include <gtest/gtest.h>

#include <cstring>

#include "platform/assets/WavFile.h"

using namespace zarvel::platform;

namespace {

// The defaults make 400 bytes of mono 16-bit sound, which is 200 frames. The fields that default
// to -1 are overrides: a negative value means Build computes the correct number, and zero or more
// is written as it stands, even when it contradicts the rest of the file.
struct WavLayout {
    int format = 1, channels = 1, rate = 22050, bits = 16;
    uint32_t dataBytes = 400;      // bytes actually written
    int64_t dataSizeField = -1;    // as written in the header; -1: dataBytes
    int64_t riffSizeField = -1;    // -1: correct
    bool extraChunkFirst = false;  // an odd-sized "LIST" chunk before fmt
    bool dataBeforeFmt = false;
    bool noData = false;
    int blockAlign = -1;
};

void Put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}
void Put16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}
void Tag(std::vector<uint8_t>& v, const char* t) {
    for (int i = 0; i < 4; ++i) v.push_back(uint8_t(t[i]));
}

// The chunks go into body first because the RIFF size counts what follows its own field, "WAVE"
// included, and is known only once body is complete. With the default layout body is 436 bytes and
// the whole file 444.
std::vector<uint8_t> Build(const WavLayout& s) {
    std::vector<uint8_t> body;
    Tag(body, "WAVE");
    auto fmt = [&] {
        Tag(body, "fmt ");
        Put32(body, 16);
        Put16(body, uint16_t(s.format));
        Put16(body, uint16_t(s.channels));
        Put32(body, uint32_t(s.rate));
        // Bytes per frame: mono 16-bit gives 1 * 16 / 8 = 2. The WrongBlockAlignment case writes 4
        // here instead.
        int align = s.blockAlign >= 0 ? s.blockAlign : s.channels * s.bits / 8;
        Put32(body, uint32_t(s.rate * s.channels * s.bits / 8));
        Put16(body, uint16_t(align));
        Put16(body, uint16_t(s.bits));
    };
    auto data = [&] {
        if (s.noData) return;
        Tag(body, "data");
        Put32(body, uint32_t(s.dataSizeField >= 0 ? s.dataSizeField : s.dataBytes));
        // A varying pattern, wrapping at 256; the parser tests compare its length, not its values.
        for (uint32_t i = 0; i < s.dataBytes; ++i) body.push_back(uint8_t(i * 7));
    };
    if (s.extraChunkFirst) {
        Tag(body, "LIST");
        // The size field says 3, but chunks start at even offsets, so a reader has to step over 4
        // bytes. One that skips just 3 would look for the next tag at the pad byte and miss "fmt
        // ".
        Put32(body, 3);
        body.insert(body.end(), {1, 2, 3, 0});  // odd size plus its pad byte
    }
    if (s.dataBeforeFmt) {
        data();
        fmt();
    } else {
        fmt();
        data();
    }
    std::vector<uint8_t> out;
    Tag(out, "RIFF");
    Put32(out, uint32_t(s.riffSizeField >= 0 ? s.riffSizeField : int64_t(body.size())));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

struct Case {
    const char* name;
    WavLayout layout;
    bool ok;
    double seconds = 0;
};

// GoogleTest finds this overload by argument lookup and prints the case name in failures instead
// of a dump of the struct's bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class WavParse : public ::testing::TestWithParam<Case> {};

TEST_P(WavParse, AcceptsPlayablePcmAndRejectsTheRest) {
    const Case& c = GetParam();
    auto bytes = Build(c.layout);
    WavFile wav;
    std::string err;
    bool ok = WavFile::Parse(bytes.data(), bytes.size(), wav, err);
    EXPECT_EQ(ok, c.ok) << c.name << ": " << err;
    // Branches on the actual result, so a wrongly accepted or refused file still has its fields or
    // its error text checked.
    if (ok) {
        EXPECT_EQ(wav.channels, c.layout.channels);
        EXPECT_EQ(wav.bitsPerSample, c.layout.bits);
        EXPECT_EQ(wav.pcm.size(), c.layout.dataBytes);
        EXPECT_NEAR(wav.lengthSeconds(), c.seconds, 1e-9);
    } else {
        EXPECT_FALSE(err.empty());
    }
}

WavLayout With(std::function<void(WavLayout&)> f) {
    WavLayout s;
    f(s);
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WavParse,
    ::testing::Values(
        Case{"Mono16", WavLayout{}, true, 200.0 / 22050},
        Case{"Stereo8", With([](WavLayout& s) { s.channels = 2, s.bits = 8, s.rate = 8000; }), true,
             200.0 / 8000},
        Case{"Stereo16AfterAnOddChunk",
             With([](WavLayout& s) { s.channels = 2, s.extraChunkFirst = true; }), true,
             100.0 / 22050},
        Case{"TruncatedData", With([](WavLayout& s) { s.dataSizeField = 800; }), false},
        Case{"RiffSizeBeyondTheFile", With([](WavLayout& s) { s.riffSizeField = 100000; }), false},
        Case{"FloatSamples", With([](WavLayout& s) { s.format = 3, s.bits = 32; }), false},
        Case{"Bits24", With([](WavLayout& s) { s.bits = 24, s.dataBytes = 402; }), false},
        Case{"ThreeChannels", With([](WavLayout& s) { s.channels = 3, s.dataBytes = 402; }), false},
        Case{"ZeroRate", With([](WavLayout& s) { s.rate = 0; }), false},
        Case{"WrongBlockAlignment", With([](WavLayout& s) { s.blockAlign = 4; }), false},
        Case{"DataBeforeFormat", With([](WavLayout& s) { s.dataBeforeFmt = true; }), false},
        Case{"NoDataChunk", With([](WavLayout& s) { s.noData = true; }), false},
        Case{"EmptyData", With([](WavLayout& s) { s.dataBytes = 0; }), false},
        Case{"PartialFrame", With([](WavLayout& s) { s.dataBytes = 401; }), false}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST(WavFile, RejectsBytesThatAreNoWavAtAll) {
    WavFile wav;
    std::string err;
    const uint8_t junk[] = "RIFX0000WAVEfmt this is not a sound file at all";
    EXPECT_FALSE(WavFile::Parse(junk, sizeof junk, wav, err));
    EXPECT_FALSE(WavFile::Parse(nullptr, 0, wav, err));
    auto good = Build(WavLayout{});
    // The default header takes 44 bytes. The cuts fall after the RIFF tag, right before the fmt
    // fields at 20, one byte short of the sample data at 43, and one byte before the end of the
    // samples.
    for (size_t cut : {size_t(4), size_t(20), size_t(43), good.size() - 1})
        EXPECT_FALSE(WavFile::Parse(good.data(), cut, wav, err)) << "cut at " << cut;
}

TEST(WavFile, WriteThenLoadGivesTheSamples) {
    // Interleaved stereo, so six values make three frames. Both ends of the 16-bit range are
    // included to catch clipping or a lost sign.
    std::vector<int16_t> samples = {0, 1000, -1000, 32767, -32768, 5};
    std::string path = ::testing::TempDir() + "zarvel_wav_roundtrip.wav";
    std::string err;
    ASSERT_TRUE(WavFile::Write(path, samples, 2, 11025, err)) << err;
    WavFile wav;
    ASSERT_TRUE(WavFile::Load(path, wav, err)) << err;
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.sampleRate, 11025);
    EXPECT_EQ(wav.frameCount(), 3u);
    ASSERT_EQ(wav.pcm.size(), samples.size() * 2);
    EXPECT_EQ(std::memcmp(wav.pcm.data(), samples.data(), wav.pcm.size()), 0);
}

}  // namespace
