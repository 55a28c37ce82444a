#include "online/SocialTokenPrefs.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <fstream>
#include <sstream>

#include "platform/core/Log.h"
#include "state/SaveLoadData.h"

namespace zarvel {

using platform::SocialToken;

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
    bool ok = EVP_CipherInit_ex(ctx, EVP_aes_256_gcm(), nullptr, k, n, encrypt ? 1 : 0) == 1 &&
              EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                               reinterpret_cast<const unsigned char*>(data.data()),
                               int(data.size())) == 1;
    if (ok && !encrypt)
        ok = EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, int(kTagBytes), tag.data()) == 1;
    ok = ok &&
         EVP_CipherFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + len, &fin) == 1;
    if (ok && encrypt) {
        tag.assign(kTagBytes, '\0');
        ok = EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, int(kTagBytes), tag.data()) == 1;
    }
    EVP_CIPHER_CTX_free(ctx);
    if (ok) data = out.substr(0, size_t(len + fin));
    return ok;
}

}  // namespace

SocialTokenPrefs::SocialTokenPrefs(std::string keyDir) : keyDir_(std::move(keyDir)) {}

std::string SocialTokenPrefs::Seal(const SocialToken& token, const std::string& key) {
    if (key.size() != kKeyBytes) return {};
    std::string nonce(kNonceBytes, '\0'), tag;
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), int(kNonceBytes)) != 1)
        return {};
    std::string data =
        token.accessToken + "\n" + token.userId + "\n" + std::to_string(token.expiresAt);
    if (!Gcm(true, key, nonce, data, tag)) return {};
    return Hex(nonce + data + tag);
}

std::optional<SocialToken> SocialTokenPrefs::Open(const std::string& sealed,
                                                  const std::string& key) {
    auto bytes = Unhex(sealed);
    if (!bytes || key.size() != kKeyBytes || bytes->size() < kNonceBytes + kTagBytes)
        return std::nullopt;
    std::string nonce = bytes->substr(0, kNonceBytes);
    std::string tag = bytes->substr(bytes->size() - kTagBytes);
    std::string data = bytes->substr(kNonceBytes, bytes->size() - kNonceBytes - kTagBytes);
    if (!Gcm(false, key, nonce, data, tag)) return std::nullopt;
    std::istringstream in(data);
    SocialToken t;
    std::string expires;
    if (!std::getline(in, t.accessToken) || !std::getline(in, t.userId) ||
        !std::getline(in, expires))
        return std::nullopt;
    auto [p, ec] = std::from_chars(expires.data(), expires.data() + expires.size(), t.expiresAt);
    if (ec != std::errc() || p != expires.data() + expires.size()) return std::nullopt;
    return t;
}

std::string SocialTokenPrefs::SealingKey(bool create) {
    const std::string path = keyDir_ + "/" + kKeyFile;
    std::string key;
    if (std::ifstream in(path, std::ios::binary); in) {
        key.assign(std::istreambuf_iterator<char>(in), {});
        if (key.size() == kKeyBytes) return key;
    }
    if (!create) return {};
    key.assign(kKeyBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), int(kKeyBytes)) != 1) return {};
    // Only this user may read it; a damaged key file is replaced (its sign-in is lost).
    ::unlink(path.c_str());
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        platform::Log::Get().warn("social: cannot keep the sign-in key in {}", keyDir_);
        return {};
    }
    bool ok = ::write(fd, key.data(), key.size()) == ssize_t(key.size()) && ::fsync(fd) == 0;
    ::close(fd);
    return ok ? key : std::string();
}

std::optional<SocialToken> SocialTokenPrefs::Load() {
    const std::string sealed = SaveLoadData::LoadData(kKey, true);
    if (sealed.empty()) return std::nullopt;
    return Open(sealed, SealingKey(false));
}

void SocialTokenPrefs::Save(const SocialToken& token) {
    const std::string sealed = Seal(token, SealingKey(true));
    // Without a key the sign-in lasts for this launch only.
    if (sealed.empty()) {
        Clear();
        return;
    }
    SaveLoadData::SaveData(kKey, sealed, true);
}

void SocialTokenPrefs::Clear() {
    SaveLoadData::DeleteVar(kKey);
}

}  // namespace zarvel
