/*
 * Draws random identities from OpenSSL's generator and turns secrets into text that can be stored
 * or typed. Everything random starts in RandomBytes: the id and the user code take their symbols
 * through Draw, while the secret is encoded directly. Hashes come out as lower-case hex. The
 * functions keep no state of their own, so calls need no order.
 */
#include "GraphSecrets.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <stdexcept>

namespace zarvel::score {
namespace {

// A uniform draw below `range` (at most 256) from random bytes, by rejection.
std::string Draw(size_t count, unsigned range) {
    // With range 10 the limit is 250: bytes 250 to 255 are dropped, as they would make 0 to 5
    // likelier than the rest. With range 20 it is 240.
    const unsigned limit = 256 - 256 % range;
    std::string out;
    while (out.size() < count) {
        // Asking for twice the count leaves room for dropped bytes; if too many are dropped, the
        // outer loop draws again.
        for (unsigned char b : GraphSecrets::RandomBytes(count * 2)) {
            if (b >= limit) continue;
            out += char(b % range);
            if (out.size() == count) break;
        }
    }
    return out;
}

}  // namespace

std::string GraphSecrets::RandomBytes(size_t bytes) {
    std::string out(bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), int(bytes)) != 1)
        throw std::runtime_error("no random bytes");
    return out;
}

std::string GraphSecrets::RandomId() {
    std::string id = Draw(15, 10);
    // The symbols are still values 0 to 9 here, so the first is moved into 1 to 9 before the loop
    // turns them into characters.
    id[0] = char(id[0] % 9 + 1);
    for (char& c : id) c = char('0' + c);
    return id;
}

std::string GraphSecrets::RandomUserCode() {
    std::string code = Draw(8, unsigned(kUserCodeLetters.size()));
    for (char& c : code) c = kUserCodeLetters[size_t(c)];
    return code;
}

std::string GraphSecrets::RandomSecret() {
    return Base64Url(RandomBytes(32));
}

std::string GraphSecrets::Base64Url(std::string_view bytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    for (unsigned char b : bytes) {
        // Old bits may fall off the top: only the low `count` bits matter, at most 13 of them.
        bits = (bits << 8) | b;
        count += 8;
        while (count >= 6) {
            count -= 6;
            out += kAlphabet[(bits >> count) & 63];
        }
    }
    // Left-over bits are padded with zeros on the right. 32 bytes give 42 full characters and 4
    // spare bits, so 43 characters.
    if (count > 0) out += kAlphabet[(bits << (6 - count)) & 63];
    return out;
}

std::string GraphSecrets::Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

std::string GraphSecrets::Sha256Hex(std::string_view text) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    return Hex({reinterpret_cast<const char*>(digest), sizeof digest});
}

std::string GraphSecrets::Pbkdf2Hex(std::string_view password, std::string_view salt,
                                    int64_t iterations) {
    unsigned char key[32];
    if (PKCS5_PBKDF2_HMAC(password.data(), int(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), int(salt.size()),
                          int(iterations), EVP_sha256(), sizeof key, key) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return Hex({reinterpret_cast<const char*>(key), sizeof key});
}

bool GraphSecrets::SameBytes(std::string_view a, std::string_view b) {
    // The sizes are compared first, so the comparison never reads past the shorter text.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string GraphSecrets::NormalUserCode(std::string_view typed) {
    std::string code;
    for (char c : typed) {
        if (c == '-' || c == ' ') continue;
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        // A ninth letter refuses the whole text instead of being cut off. "bcdf-ghjk" gives
        // "BCDFGHJK".
        if (kUserCodeLetters.find(c) == std::string_view::npos || code.size() == 8) return {};
        code += c;
    }
    return code.size() == 8 ? code : std::string();
}

std::string GraphSecrets::ShownUserCode(std::string_view code) {
    // Expects a normalised code; substr throws for fewer than 4 letters.
    return std::string(code.substr(0, 4)) + "-" + std::string(code.substr(4));
}

}  // namespace zarvel::score
