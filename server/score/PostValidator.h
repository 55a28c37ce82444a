#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "common/scorepost/AvatarPolicy.h"
#include "FormFields.h"
#include "ScorePost.h"

namespace zarvel::score {

// Checks a score post where it enters and turns it into the values to store, or into
// the short reason it is refused.
class PostValidator {
public:
    static constexpr size_t kMaxIdBytes = 64;
    static constexpr size_t kMaxNameBytes = 64;
    static constexpr size_t kMaxAvatarBytes = 512;
    static constexpr int64_t kMaxScore = 1'000'000'000;
    // Races won, lost or failed since the game's last accepted post.
    static constexpr int64_t kMaxCount = 1000;

    explicit PostValidator(AvatarPolicy avatars) : avatars_(std::move(avatars)) {}

    std::variant<ScorePost, std::string> Validate(const FormFields& form) const;
    // The service's own port, once bound, for avatar entries "host:0".
    void BindPort(int port) { avatars_.BindPort(port); }

    // A name every board can show as one field: ";" becomes ",", line breaks and other
    // control characters a space; an empty name is "Null".
    static std::string NeutraliseName(std::string_view name);
    static bool IsValidUtf8(std::string_view text);
    // Decimal digits only, at most max.
    static bool ParseCount(std::string_view text, int64_t max, int64_t& out);
    static bool IsCountry(std::string_view text);
    static bool IsIdUser(std::string_view text);

private:
    AvatarPolicy avatars_;
};

}  // namespace zarvel::score
