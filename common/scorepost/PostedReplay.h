#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace zarvel::score {

// The replay a score post brings in its "replay" field: the game's replay file in
// base64. The service reads no more of it than it needs to file it: the header, the game
// version at the start of the payload (which verifier re-runs it) and a digest (which
// player first claimed it). Whether the run happened is for the verifier to say.
class PostedReplay {
public:
    static constexpr const char* kField = "replay";
    // The file, decoded; the game sends none larger.
    static constexpr size_t kMaxBytes = 64 * 1024;
    static constexpr size_t kMaxFieldBytes = (kMaxBytes + 2) / 3 * 4;
    static constexpr size_t kMaxVersionBytes = 32;

    std::string bytes;    // the replay file
    std::string version;  // the game version that recorded it; empty when unreadable
    std::string digest;   // SHA-256 of bytes
    std::string problem;  // why it is not a replay the service can file, or empty

    // Reads the field's text. A field that is not base64 or is too large is refused (the
    // reason in problem, nothing else set); bytes that do not look like a replay keep their
    // digest and the reason, so the post's verification can be refused with it.
    static PostedReplay Read(std::string_view field);
    static std::string Base64(std::string_view bytes);
    // Strict: the standard alphabet, padded, nothing else; false otherwise.
    static bool FromBase64(std::string_view text, std::string& out);
    static std::string Sha256(std::string_view bytes);
};

}  // namespace zarvel::score
