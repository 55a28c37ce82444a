#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace zarvel {

// Secrets of this installation in the preference store. The store keeps every value
// beside its copy, readable to anyone with the file, so a secret is kept only as
// AES-256-GCM under a key of the installation (a file only its user can read, beside the
// store). A copied, edited or foreign record reads as absent.
class SealedPrefs {
public:
    static constexpr const char* kKeyFile = "installation.key";

    // keyDir: where the installation's key lives (the data directory).
    explicit SealedPrefs(std::string keyDir);
    // The one beside the open preference store.
    static SealedPrefs BesideStore();

    // The secret saved under name, or nullopt (none, or it cannot be opened here).
    std::optional<std::string> Load(std::string_view name) const;
    // False when no key can be kept: nothing is saved then.
    bool Save(std::string_view name, const std::string& secret) const;
    void Clear(std::string_view name) const;

    // The sealed text of a secret under a 32-byte key, and back (nullopt when it fails).
    static std::string Seal(const std::string& secret, const std::string& key);
    static std::optional<std::string> Open(const std::string& sealed, const std::string& key);

    // The installation's key, made at first use when create is set; empty when it cannot
    // be kept.
    std::string Key(bool create) const;

private:
    std::string keyDir_;
};

}  // namespace zarvel
