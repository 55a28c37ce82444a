// Fuzz entry of the replay reader: any bytes either decode into a replay within every limit
// (which then encodes and decodes back to itself) or are refused with a reason. The first
// byte chooses what the rest is: a whole file, or a plain payload that is compressed and
// given a right header first, so that the field reader is reached past zlib's checksum.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/replay/ReplayFile.h"

using zarvel::platform::ReplayFile;

namespace {

std::string Wrap(const std::string& payload) {
    uLongf n = compressBound(uLong(payload.size()));
    std::string packed(n, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &n,
                  reinterpret_cast<const Bytef*>(payload.data()), uLong(payload.size()),
                  1) != Z_OK)
        return {};
    packed.resize(n);
    std::string out = "ZRPL";
    out.push_back(char(ReplayFile::kFormatVersion & 0xff));
    out.push_back(char(ReplayFile::kFormatVersion >> 8));
    out += std::string(2, '\0');
    for (uint32_t v : {uint32_t(packed.size()), uint32_t(payload.size())})
        for (int i = 0; i < 4; ++i) out.push_back(char(uint8_t(v >> (8 * i))));
    return out + packed;
}

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "replay fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string bytes = (data[0] & 1) ? Wrap(rest) : rest;
    ReplayFile f;
    const std::string err = ReplayFile::Decode(bytes, f);
    if (!err.empty()) {
        Check(f.frameTicks.empty() && f.events.empty(), "a refused file left data behind");
        return 0;
    }
    Check(f.Check().empty(), "a decoded replay breaks a limit");
    std::string again = f.Encode();
    Check(!again.empty(), "a decoded replay does not encode");
    ReplayFile back;
    Check(ReplayFile::Decode(again, back).empty(), "an encoded replay does not decode");
    Check(back.frameTicks == f.frameTicks && back.events == f.events &&
              back.stored == f.stored && back.result == f.result && back.seed == f.seed,
          "a replay does not read back as written");
    return 0;
}
