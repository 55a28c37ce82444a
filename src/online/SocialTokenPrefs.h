#pragma once
#include <string>

#include "platform/social/SocialToken.h"

namespace zarvel {

// The player's sign-in in the enciphered store, sealed: the store keeps every value
// beside its copy, readable to anyone with the file, so the token is kept only as
// AES-256-GCM under a key of this installation (a file only its user can read, beside the
// store). A copied, edited or foreign record reads as no sign-in.
class SocialTokenPrefs : public platform::SocialTokenStore {
public:
    static constexpr const char* kKey = "SaveSocialToken";
    static constexpr const char* kKeyFile = "social.key";

    // keyDir: where the sealing key lives (the data directory).
    explicit SocialTokenPrefs(std::string keyDir);
    std::optional<platform::SocialToken> Load() override;
    void Save(const platform::SocialToken& token) override;
    void Clear() override;

    // The sealed text of a token under a 32-byte key, and back (nullopt when it fails).
    static std::string Seal(const platform::SocialToken& token, const std::string& key);
    static std::optional<platform::SocialToken> Open(const std::string& sealed,
                                                     const std::string& key);

private:
    // The installation's key, made at first use; empty when it cannot be kept.
    std::string SealingKey(bool create);
    std::string keyDir_;
};

}  // namespace zarvel
