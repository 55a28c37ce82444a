#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zarvel::score {

// Keeps the device keys unreadable in the database: each is sealed with AES-256-GCM
// under the service's own sealing key, bound to its idUser, so a copy of the database
// alone forges no post. The sealing key lives in a file of 64 hex digits; every
// instance that shares a database needs the same file.
class KeySeal {
public:
    static constexpr size_t kKeyBytes = 32;

    explicit KeySeal(std::string key);

    // Reads the sealing key from path, or makes one there (mode 0600, folders created)
    // when the file is missing. Nothing, with the reason in *error, when the file is
    // unreadable or not a key.
    static std::unique_ptr<KeySeal> OpenFile(const std::string& path, std::string* error);

    // Nonce, cipher text and tag of plain; context (the idUser) is authenticated too.
    std::string Seal(std::string_view plain, std::string_view context) const;
    // The plain text, or nothing when the box was not sealed by this key for context.
    std::optional<std::string> Unseal(std::string_view sealed, std::string_view context) const;
    // Tells this key from another without telling anything of it: the HMAC-SHA256 under
    // the key of a fixed text, lowercase hex.
    std::string Fingerprint() const;

private:
    std::string key_;
};

}  // namespace zarvel::score
