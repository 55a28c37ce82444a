/*
 * Keeps small secrets in the preference store as hex text of AES-256-GCM records, under a random
 * 32-byte key held in a file. Save fetches or makes the key, seals the secret and stores the text;
 * Load reads the text, fetches the key without making one, and opens the record. A record is
 * nonce, ciphertext and tag in that order, so Seal and Open must agree on the layout.
 */
#include "online/SealedPrefs.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "state/SaveLoadData.h"

namespace zarvel {

namespace {

constexpr size_t kKeyBytes = 32, kNonceBytes = 12, kTagBytes = 16;

std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Each pair must be two hex digits: "4g" parses as 4 but stops at the g, so the end check rejects
// it. Odd lengths are refused too.
std::optional<std::string> Unhex(const std::string& text) {
    if (text.size() % 2) return std::nullopt;
    std::string out(text.size() / 2, '\0');
    for (size_t i = 0; i < out.size(); ++i) {
        unsigned v = 0;
        auto [p, ec] = std::from_chars(text.data() + 2 * i, text.data() + 2 * i + 2, v, 16);
        if (ec != std::errc() || p != text.data() + 2 * i + 2) return std::nullopt;
        out[i] = char(v);
    }
    return out;
}

// AES-256-GCM; encrypt or decrypt in place, the tag written or checked.
bool Gcm(bool encrypt, const std::string& key, const std::string& nonce, std::string& data,
         std::string& tag) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (!ctx) return false;
    auto* k = reinterpret_cast<const unsigned char*>(key.data());
    auto* n = reinterpret_cast<const unsigned char*>(nonce.data());
    std::string out(data.size() + 16, '\0');
    int len = 0, fin = 0;
    // Sizes are not checked here: Seal and Open admit only 32-byte keys and pass 12-byte nonces,
    // which is GCM's default length.
    bool ok = EVP_CipherInit_ex(ctx, EVP_aes_256_gcm(), nullptr, k, n, encrypt ? 1 : 0) == 1 &&
              EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                               reinterpret_cast<const unsigned char*>(data.data()),
                               int(data.size())) == 1;
    // Decryption needs the expected tag before the final step, since that step does the
    // comparison.
    if (ok && !encrypt)
        ok = EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, int(kTagBytes), tag.data()) == 1;
    ok = ok &&
         EVP_CipherFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + len, &fin) == 1;
    if (ok && encrypt) {
        tag.assign(kTagBytes, '\0');
        ok = EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, int(kTagBytes), tag.data()) == 1;
    }
    EVP_CIPHER_CTX_free(ctx);
    // On failure data keeps its old content, so unverified plaintext does not reach the caller.
    if (ok) data = out.substr(0, size_t(len + fin));
    return ok;
}

}  // namespace

SealedPrefs::SealedPrefs(std::string keyDir) : keyDir_(std::move(keyDir)) {}

SealedPrefs SealedPrefs::BesideStore() {
    return SealedPrefs(
        std::filesystem::path(platform::PlayerPrefs::FilePath()).parent_path().string());
}

std::string SealedPrefs::Seal(const std::string& secret, const std::string& key) {
    if (key.size() != kKeyBytes) return {};
    // Each record gets a fresh nonce: repeating one under the same key would break GCM's
    // protection.
    std::string nonce(kNonceBytes, '\0'), tag;
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), int(kNonceBytes)) != 1)
        return {};
    std::string data = secret;
    if (!Gcm(true, key, nonce, data, tag)) return {};
    return Hex(nonce + data + tag);
}

std::optional<std::string> SealedPrefs::Open(const std::string& sealed, const std::string& key) {
    auto bytes = Unhex(sealed);
    // A sealed empty secret is 28 bytes; anything shorter would make the lengths below wrap round.
    // Of 60 bytes, the first 12 are the nonce, the next 32 the ciphertext and the last 16 the tag.
    if (!bytes || key.size() != kKeyBytes || bytes->size() < kNonceBytes + kTagBytes)
        return std::nullopt;
    std::string nonce = bytes->substr(0, kNonceBytes);
    std::string tag = bytes->substr(bytes->size() - kTagBytes);
    std::string data = bytes->substr(kNonceBytes, bytes->size() - kNonceBytes - kTagBytes);
    if (!Gcm(false, key, nonce, data, tag)) return std::nullopt;
    return data;
}

std::string SealedPrefs::Key(bool create) const {
    const std::string path = keyDir_ + "/" + kKeyFile;
    std::string key;
    if (std::ifstream in(path, std::ios::binary); in) {
        key.assign(std::istreambuf_iterator<char>(in), {});
        if (key.size() == kKeyBytes) return key;
    }
    if (!create) return {};
    key.assign(kKeyBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), int(kKeyBytes)) != 1) return {};
    // Only this user may read it; a damaged key file is replaced (what it sealed is lost).
    ::unlink(path.c_str());
    // O_EXCL insists on a new file, because the 0600 mode applies only when the file is created.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        platform::Log::Get().warn("cannot keep the installation's key in {}", keyDir_);
        return {};
    }
    // The key is handed out only once it is on disk, otherwise a secret sealed now could not be
    // opened at the next launch.
    bool ok = ::write(fd, key.data(), key.size()) == ssize_t(key.size()) && ::fsync(fd) == 0;
    ::close(fd);
    return ok ? key : std::string();
}

std::optional<std::string> SealedPrefs::Load(std::string_view name) const {
    const std::string sealed = SaveLoadData::LoadData(name, true);
    if (sealed.empty()) return std::nullopt;
    // Reading makes no key: a missing one comes back empty and Open refuses it by its size.
    return Open(sealed, Key(false));
}

bool SealedPrefs::Save(std::string_view name, const std::string& secret) const {
    const std::string sealed = Seal(secret, Key(true));
    // Even an empty secret seals to 56 hex digits, so empty text can only mean failure; the
    // earlier record then stays as it was.
    if (sealed.empty()) return false;
    SaveLoadData::SaveData(name, sealed, true);
    return true;
}

void SealedPrefs::Clear(std::string_view name) const {
    SaveLoadData::DeleteVar(name);
}

}  // namespace zarvel
