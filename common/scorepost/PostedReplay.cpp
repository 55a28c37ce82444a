#include "PostedReplay.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <array>
#include <cstdint>

namespace zarvel::score {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kMagic[] = "ZRPL";
constexpr size_t kHeaderBytes = 16;
constexpr uint16_t kFormatVersion = 1;

uint32_t U32(std::string_view s, size_t at) {
    return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 |
           uint32_t(uint8_t(s[at + 2])) << 16 | uint32_t(uint8_t(s[at + 3])) << 24;
}

// The game version: the payload's first field, a length (LEB128) and its bytes. Only the
// first bytes of the stream are inflated.
std::string ReadVersion(std::string_view packed, std::string& problem) {
    std::array<unsigned char, 64> head{};
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        problem = "cannot read the replay";
        return {};
    }
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = uInt(packed.size());
    z.next_out = head.data();
    z.avail_out = uInt(head.size());
    const int rc = inflate(&z, Z_SYNC_FLUSH);
    const size_t got = head.size() - z.avail_out;
    inflateEnd(&z);
    if (rc != Z_OK && rc != Z_STREAM_END) {
        problem = "payload is damaged";
        return {};
    }
    if (got == 0 || head[0] == 0 || head[0] > PostedReplay::kMaxVersionBytes ||
        size_t(head[0]) + 1 > got) {
        problem = "game version missing or malformed";
        return {};
    }
    std::string version(reinterpret_cast<const char*>(head.data() + 1), head[0]);
    for (char c : version)
        if (c <= 0x20 || c >= 0x7F) {
            problem = "game version missing or malformed";
            return {};
        }
    return version;
}

}  // namespace

bool PostedReplay::FromBase64(std::string_view text, std::string& out) {
    std::array<int8_t, 256> value;
    value.fill(-1);
    for (int i = 0; i < 64; ++i) value[uint8_t(kAlphabet[i])] = int8_t(i);
    if (text.size() % 4 != 0) return false;
    out.clear();
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int pad = 0;
        uint32_t bits = 0;
        for (size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            if (c == '=' && last && k >= 2) {
                ++pad;
                bits <<= 6;
                continue;
            }
            if (pad > 0 || value[uint8_t(c)] < 0) return false;
            bits = bits << 6 | uint32_t(value[uint8_t(c)]);
        }
        out.push_back(char(bits >> 16));
        if (pad < 2) out.push_back(char(bits >> 8 & 0xff));
        if (pad < 1) out.push_back(char(bits & 0xff));
    }
    return true;
}

std::string PostedReplay::Base64(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t bits = uint32_t(uint8_t(bytes[i])) << 16;
        if (n > 1) bits |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        if (n > 2) bits |= uint32_t(uint8_t(bytes[i + 2]));
        out.push_back(kAlphabet[bits >> 18 & 63]);
        out.push_back(kAlphabet[bits >> 12 & 63]);
        out.push_back(n > 1 ? kAlphabet[bits >> 6 & 63] : '=');
        out.push_back(n > 2 ? kAlphabet[bits & 63] : '=');
    }
    return out;
}

std::string PostedReplay::Sha256(std::string_view bytes) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), md, &size, EVP_sha256(), nullptr);
    return std::string(reinterpret_cast<const char*>(md), size);
}

PostedReplay PostedReplay::Read(std::string_view field) {
    PostedReplay r;
    if (field.size() > kMaxFieldBytes) {
        r.problem = "replay larger than " + std::to_string(kMaxBytes) + " bytes";
        return r;
    }
    if (!FromBase64(field, r.bytes) || r.bytes.empty()) {
        r.bytes.clear();
        r.problem = "replay is not base64";
        return r;
    }
    r.digest = Sha256(r.bytes);
    const std::string_view b = r.bytes;
    if (b.size() < kHeaderBytes) {
        r.problem = "truncated header";
    } else if (b.substr(0, 4) != std::string_view(kMagic, 4)) {
        r.problem = "not a replay file";
    } else if (const uint16_t format = uint16_t(uint8_t(b[4]) | uint8_t(b[5]) << 8);
               format == 0 || format > kFormatVersion) {
        r.problem = "unknown replay format " + std::to_string(format);
    } else if (const uint32_t packed = U32(b, 8); packed != b.size() - kHeaderBytes) {
        r.problem =
            packed > b.size() - kHeaderBytes ? "truncated payload" : "bytes after the payload";
    } else {
        r.version = ReadVersion(b.substr(kHeaderBytes), r.problem);
    }
    return r;
}

}  // namespace zarvel::score
