/*
 * Turns a sign-in token into three lines of text and back, and has SealedPrefs keep that text
 * encrypted. Load yields nullopt alike for a missing record, one that cannot be opened and one
 * that does not parse.
 */
#include "online/SocialTokenPrefs.h"

#include <charconv>
#include <sstream>

namespace zarvel {

using platform::SocialToken;

namespace {

// Parse reads the fields in this same order, for example "abc", "42" and "3600" on lines of their
// own.
std::string Text(const SocialToken& token) {
    return token.accessToken + "\n" + token.userId + "\n" + std::to_string(token.expiresAt);
}

}  // namespace

SocialTokenPrefs::SocialTokenPrefs(std::string keyDir) : sealed_(std::move(keyDir)) {}

std::optional<SocialToken> SocialTokenPrefs::Parse(const std::string& text) {
    std::istringstream in(text);
    SocialToken t;
    std::string expires;
    if (!std::getline(in, t.accessToken) || !std::getline(in, t.userId) ||
        !std::getline(in, expires))
        return std::nullopt;
    auto [p, ec] = std::from_chars(expires.data(), expires.data() + expires.size(), t.expiresAt);
    // The whole third line must be a number: "3600x" is refused.
    if (ec != std::errc() || p != expires.data() + expires.size()) return std::nullopt;
    return t;
}

std::string SocialTokenPrefs::Seal(const SocialToken& token, const std::string& key) {
    return SealedPrefs::Seal(Text(token), key);
}

std::optional<SocialToken> SocialTokenPrefs::Open(const std::string& sealed,
                                                  const std::string& key) {
    auto text = SealedPrefs::Open(sealed, key);
    return text ? Parse(*text) : std::nullopt;
}

std::optional<SocialToken> SocialTokenPrefs::Load() {
    auto text = sealed_.Load(kKey);
    return text ? Parse(*text) : std::nullopt;
}

// A failed save also removes the older record, which would otherwise bring the previous sign-in
// back at the next launch.
void SocialTokenPrefs::Save(const SocialToken& token) {
    // Without a key the sign-in lasts for this launch only.
    if (!sealed_.Save(kKey, Text(token))) Clear();
}

void SocialTokenPrefs::Clear() {
    sealed_.Clear(kKey);
}

}  // namespace zarvel
