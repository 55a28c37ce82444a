#include "common/scorepost/ScoreSignature.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace zarvel::score {
namespace {

void AppendField(std::string& out, std::string_view name, std::string_view value) {
    out += '\n';
    out += name;
    out += '=';
    out += std::to_string(value.size());
    out += ':';
    out += value;
}

}  // namespace

std::string ScoreSignature::Canonical(const ScorePostFields& f) {
    std::string out = f.seq.empty() ? kVersionUnnumbered : kVersion;
    AppendField(out, "table", f.table);
    AppendField(out, "idUser", f.idUser);
    AppendField(out, "name", f.name);
    AppendField(out, "avatar", f.avatar);
    AppendField(out, "score", f.score);
    AppendField(out, "country", f.country);
    AppendField(out, "win", f.win);
    AppendField(out, "lose", f.lose);
    AppendField(out, "fail", f.fail);
    if (!f.seq.empty()) AppendField(out, kSeqField, f.seq);
    return out;
}

std::optional<int64_t> ScoreSignature::ParseSeq(std::string_view text) {
    if (text.empty() || text.size() > kMaxSeqDigits || text[0] == '0') return std::nullopt;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::string ScoreSignature::Sign(std::string_view deviceKeyHex, const ScorePostFields& fields) {
    if (!IsDeviceKey(deviceKeyHex)) return {};
    const auto key = FromHex(deviceKeyHex);
    return ToHex(HmacSha256(*key, Canonical(fields)));
}

bool ScoreSignature::Check(std::string_view deviceKeyHex, const ScorePostFields& fields,
                           std::string_view signHex) {
    if (signHex.size() != kSignHex || !IsDeviceKey(deviceKeyHex)) return false;
    const auto given = FromHex(signHex);
    if (!given) return false;
    const std::string expected = HmacSha256(*FromHex(deviceKeyHex), Canonical(fields));
    return given->size() == expected.size() &&
           CRYPTO_memcmp(given->data(), expected.data(), expected.size()) == 0;
}

std::string ScoreSignature::NewDeviceKey() {
    unsigned char bytes[32];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw std::runtime_error("no random source for the device key");
    return ToHex(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

bool ScoreSignature::IsDeviceKey(std::string_view hex) {
    return hex.size() >= kMinKeyHex && hex.size() <= kMaxKeyHex && FromHex(hex).has_value();
}

std::string ScoreSignature::HmacSha256(std::string_view key, std::string_view message) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(message.data()), message.size(), out, &length))
        throw std::runtime_error("HMAC-SHA256 failed");
    return std::string(reinterpret_cast<const char*>(out), length);
}

std::string ScoreSignature::ToHex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

std::optional<std::string> ScoreSignature::FromHex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    auto value = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int hi = value(hex[i]);
        const int lo = value(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
    }
    return out;
}

}  // namespace zarvel::score
