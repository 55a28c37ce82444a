#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace zarvel::score {

// Random identities and the hashes the friends service keeps instead of secrets: tokens
// and device codes are stored as SHA-256 only, passwords as salted PBKDF2-HMAC-SHA256.
class GraphSecrets {
public:
    // `bytes` random bytes from OpenSSL's generator; throws when it fails.
    static std::string RandomBytes(size_t bytes);
    // A decimal string of 15 digits without a leading zero.
    static std::string RandomId();
    // 8 letters from an alphabet without vowels or look-alikes.
    static std::string RandomUserCode();
    // 32 random bytes in base64url without padding: access tokens and device codes.
    static std::string RandomSecret();

    static std::string Base64Url(std::string_view bytes);
    static std::string Hex(std::string_view bytes);
    static std::string Sha256Hex(std::string_view text);
    // Hex of the 32-byte PBKDF2-HMAC-SHA256 of password under salt.
    static std::string Pbkdf2Hex(std::string_view password, std::string_view salt,
                                 int64_t iterations);
    // Compares in time that depends only on the lengths.
    static bool SameBytes(std::string_view a, std::string_view b);

    // The user code as stored ("BCDFGHJK") from what a player typed: case and dashes or
    // spaces do not matter; nothing when it cannot be a user code.
    static std::string NormalUserCode(std::string_view typed);
    // "BCDF-GHJK".
    static std::string ShownUserCode(std::string_view code);

    static constexpr std::string_view kUserCodeLetters = "BCDFGHJKLMNPQRSTVWXZ";
};

}  // namespace zarvel::score
