#pragma once
#include <string>

#include "online/SealedPrefs.h"
#include "platform/social/SocialToken.h"

namespace zarvel {

// The player's sign-in in the preference store, sealed under the installation's key
// (SealedPrefs): a copied, edited or foreign record reads as no sign-in.
class SocialTokenPrefs : public platform::SocialTokenStore {
public:
    static constexpr const char* kKey = "SaveSocialToken";
    static constexpr const char* kKeyFile = SealedPrefs::kKeyFile;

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
    static std::optional<platform::SocialToken> Parse(const std::string& text);
    SealedPrefs sealed_;
};

}  // namespace zarvel
