#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zarvel::score {

// The nine fields of a score post, exactly as the game sends them.
struct ScorePostFields {
    std::string table;
    std::string idUser;
    std::string name;
    std::string avatar;
    std::string score;
    std::string country;
    std::string win;
    std::string lose;
    std::string fail;
    // The post's number, decimal, from the game's own counter: empty in the posts of
    // games from before it (signed in the first form, below).
    std::string seq = {};
};

// How a device proves that a score post is its own. At first launch the game makes a
// random device key and keeps it; it sends the key once, in the form field "key", until
// a post is answered "Done" (the service files the key under the idUser on first use).
// Every post carries "sign": the HMAC-SHA256, under the device key, of the canonical
// text of its nine fields, in lowercase hex. Once an idUser has a key, the service
// refuses its unsigned and wrongly signed posts.
//
// The canonical text is the line "zarvel-score-post-v2" followed, for each field in
// the order table, idUser, name, avatar, score, country, win, lose, fail, seq, by a line
// feed, the field name, "=", the value's length in bytes as decimal digits, ":" and the
// value as sent (before URL encoding). The lengths keep any byte in a value from shifting
// the boundary between two fields.
//
// "seq" numbers the device's posts: each one is greater than the one before, and the
// service refuses a post whose number is not greater than the last it accepted from that
// player, so a post copied off the wire counts once. Games from before it sign the nine
// fields under "zarvel-score-post-v1"; such a post can be sent again unchanged, so the
// service takes its score (a best score is the same however often it comes) but never
// its races, and refuses it outright once the player has sent a numbered post.
class ScoreSignature {
public:
    static constexpr const char* kVersion = "zarvel-score-post-v2";
    static constexpr const char* kVersionUnnumbered = "zarvel-score-post-v1";
    static constexpr const char* kKeyField = "key";
    static constexpr const char* kSignField = "sign";
    static constexpr const char* kSeqField = "seq";
    // A post number is 1 to 18 decimal digits without a leading zero.
    static constexpr size_t kMaxSeqDigits = 18;
    // A device key is 32 to 128 hex digits (16 to 64 bytes); NewDeviceKey makes 64.
    static constexpr size_t kMinKeyHex = 32;
    static constexpr size_t kMaxKeyHex = 128;
    static constexpr size_t kSignHex = 64;

    // The v2 text when fields.seq is set, else the v1 text.
    static std::string Canonical(const ScorePostFields& fields);
    // The number of a "seq" value, or nothing when it is not one.
    static std::optional<int64_t> ParseSeq(std::string_view text);
    // The "sign" value for the fields under the device key; empty when the key is not
    // a device key.
    static std::string Sign(std::string_view deviceKeyHex, const ScorePostFields& fields);
    // True when signHex (either case) is the signature of the fields under the key.
    // Compares in constant time.
    static bool Check(std::string_view deviceKeyHex, const ScorePostFields& fields,
                      std::string_view signHex);
    // A fresh device key from the system's random source, lowercase hex.
    static std::string NewDeviceKey();
    static bool IsDeviceKey(std::string_view hex);

    static std::string HmacSha256(std::string_view key, std::string_view message);
    static std::string ToHex(std::string_view bytes);
    // Bytes of an even-length hex text (either case), or nothing.
    static std::optional<std::string> FromHex(std::string_view hex);
};

}  // namespace zarvel::score
