/*
 * Reads and writes PCM WAV files. Load reads a whole file into memory and hands it to Parse, which
 * walks the RIFF chunks, checks the format and copies the samples out unchanged. Write builds a
 * complete 16-bit file in memory and saves it in one call. The small helpers assemble and split
 * integers byte by byte, so the little-endian layout does not depend on the host.
 */
#include "platform/assets/WavFile.h"

#include <cstring>
#include <fstream>

namespace zarvel::platform {
namespace {

uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}
void Put16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}

}  // namespace

// Resets out first, so no old samples survive a failure, though the format fields may be partly
// filled by then.
bool WavFile::Parse(const uint8_t* data, size_t size, WavFile& out, std::string& err) {
    out = WavFile{};
    if (!data || size < 12) return err = "too short for a WAV file", false;
    if (size > kMaxFileBytes) return err = "WAV file too large", false;
    if (std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return err = "not a RIFF/WAVE file", false;
    // The RIFF size leaves out its own 8-byte header: a stored 1036 means 1044 bytes. Bytes after
    // that end are ignored, and 64-bit arithmetic keeps the sum from wrapping.
    uint64_t riffEnd = uint64_t(U32(data + 4)) + 8;
    if (riffEnd > size) return err = "truncated: RIFF size exceeds the file", false;

    bool haveFmt = false, haveData = false;
    size_t pos = 12;
    int blockAlign = 0;
    // Stops at the first data chunk; chunks of other kinds are stepped over.
    while (pos + 8 <= riffEnd && !haveData) {
        const uint8_t* chunk = data + pos;
        uint64_t chunkSize = U32(chunk + 4);
        size_t body = pos + 8;
        // Every read of a chunk body relies on this bound, as riffEnd is known to lie within size.
        if (body + chunkSize > riffEnd) return err = "truncated chunk", false;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (haveFmt) return err = "two format chunks", false;
            if (chunkSize < 16) return err = "format chunk too short", false;
            const uint8_t* f = data + body;
            int format = U16(f);
            out.channels = U16(f + 2);
            uint32_t rate = U32(f + 4);
            uint32_t byteRate = U32(f + 8);
            blockAlign = U16(f + 12);
            out.bitsPerSample = U16(f + 14);
            if (format != 1) return err = "only integer PCM is supported", false;
            if (out.channels != 1 && out.channels != 2)
                return err = "only mono or stereo is supported", false;
            if (out.bitsPerSample != 8 && out.bitsPerSample != 16)
                return err = "only 8- or 16-bit samples are supported", false;
            if (rate < uint32_t(kMinRate) || rate > uint32_t(kMaxRate))
                return err = "sample rate out of range", false;
            out.sampleRate = int(rate);
            // Stereo 16-bit gives 2 * 16 / 8 = 4 bytes per frame, and at 44100 Hz the byte rate
            // must be 176400. The rate limit above keeps that product within 32 bits.
            if (blockAlign != out.channels * out.bitsPerSample / 8)
                return err = "block alignment does not match the format", false;
            if (byteRate != rate * uint32_t(blockAlign))
                return err = "byte rate does not match the format", false;
            haveFmt = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // The frame size used in the modulo below comes from the format chunk; without it
            // blockAlign would still be 0.
            if (!haveFmt) return err = "data before the format chunk", false;
            if (chunkSize == 0) return err = "no samples", false;
            if (chunkSize % uint64_t(blockAlign) != 0) return err = "partial sample frame", false;
            out.pcm.assign(data + body, data + body + chunkSize);
            haveData = true;
        }
        // A chunk at 12 with 5 bytes has its body at 20, so the next one starts at 20 + 5 + 1 =
        // 26.
        pos = body + size_t(chunkSize) + (chunkSize & 1);  // chunks are padded to even sizes
    }
    if (!haveFmt) return err = "no format chunk", false;
    if (!haveData) return err = "no data chunk", false;
    return true;
}

bool WavFile::Load(const std::string& path, WavFile& out, std::string& err) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return err = "cannot open " + path, false;
    std::streamoff size = in.tellg();
    if (size < 0 || uint64_t(size) > kMaxFileBytes)
        return err = "WAV file too large: " + path, false;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size))
        return err = "cannot read " + path, false;
    // Parse knows nothing of the file, so the path is added to its reason here.
    if (!Parse(bytes.data(), bytes.size(), out, err)) return err += ": " + path, false;
    return true;
}

bool WavFile::Write(const std::string& path, const std::vector<int16_t>& samples, int channels,
                    int sampleRate, std::string& err) {
    if (channels != 1 && channels != 2) return err = "channels must be 1 or 2", false;
    uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::vector<uint8_t> v;
    v.reserve(44 + dataBytes);
    v.insert(v.end(), {'R', 'I', 'F', 'F'});
    // 36 is the header after the RIFF size field: 4 for "WAVE", 24 for the format chunk and 8 for
    // the data chunk's header.
    Put32(v, 36 + dataBytes);
    v.insert(v.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(v, 16);
    Put16(v, 1);
    Put16(v, uint16_t(channels));
    Put32(v, uint32_t(sampleRate));
    Put32(v, uint32_t(sampleRate * channels * 2));
    Put16(v, uint16_t(channels * 2));
    Put16(v, 16);
    v.insert(v.end(), {'d', 'a', 't', 'a'});
    Put32(v, dataBytes);
    // The cast keeps the bit pattern, so -2 is stored as FE FF.
    for (int16_t s : samples) Put16(v, uint16_t(s));
    std::ofstream o(path, std::ios::binary | std::ios::trunc);
    if (!o.write(reinterpret_cast<const char*>(v.data()), std::streamsize(v.size())))
        return err = "cannot write " + path, false;
    return true;
}

}  // namespace zarvel::platform
