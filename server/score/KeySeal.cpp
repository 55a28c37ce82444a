#include "KeySeal.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "common/scorepost/ScoreSignature.h"

namespace zarvel::score {
namespace {

// 12 bytes is OpenSSL's default nonce length for GCM, so no call sets it. Changing either size
// makes boxes already stored unreadable.
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The owning pointer frees the context on every way out, including the throws in Seal and the
// early return in Unseal.
CipherCtx NewCtx() {
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx) throw std::runtime_error("no cipher context");
    return ctx;
}

const unsigned char* Bytes(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

}  // namespace

KeySeal::KeySeal(std::string key) : key_(std::move(key)) {
    if (key_.size() != kKeyBytes) throw std::invalid_argument("a sealing key has 32 bytes");
}

std::unique_ptr<KeySeal> KeySeal::OpenFile(const std::string& path, std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        // A bare file name has an empty parent, and there is no folder to create.
        if (fs::path parent = fs::path(path).parent_path(); !parent.empty())
            fs::create_directories(parent, ec);
        unsigned char raw[kKeyBytes];
        if (RAND_bytes(raw, sizeof raw) != 1) {
            *error = "no random source for the sealing key";
            return nullptr;
        }
        const std::string text =
            ScoreSignature::ToHex(std::string_view(reinterpret_cast<char*>(raw), sizeof raw)) +
            "\n";
        // O_EXCL makes the open fail if another process has created the file meanwhile, so a key
        // already in use is never overwritten.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        // fsync comes before the key is used: losing it in a crash would make everything sealed
        // with it unreadable.
        if (fd < 0 || ::write(fd, text.data(), text.size()) != ssize_t(text.size()) ||
            ::fsync(fd) != 0) {
            if (fd >= 0) ::close(fd);
            *error = "cannot write the sealing key file " + path;
            return nullptr;
        }
        ::close(fd);
    }
    // A new key is read back too, so both paths pass the same checks. The extraction drops the
    // trailing newline.
    std::ifstream in(path);
    std::string text;
    if (!(in >> text)) {
        *error = "cannot read the sealing key file " + path;
        return nullptr;
    }
    auto key = ScoreSignature::FromHex(text);
    if (!key || key->size() != kKeyBytes) {
        *error = "the sealing key file " + path + " does not hold 64 hex digits";
        return nullptr;
    }
    return std::make_unique<KeySeal>(std::move(*key));
}

std::string KeySeal::Fingerprint() const {
    return ScoreSignature::ToHex(ScoreSignature::HmacSha256(key_, "zarvel-seal-key-fingerprint"));
}

std::string KeySeal::Seal(std::string_view plain, std::string_view context) const {
    // The result is 28 bytes longer than plain: a text of 32 bytes gives 60.
    std::string out(kNonceBytes + plain.size() + kTagBytes, '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    // Each call draws a fresh nonce, since GCM loses its protection when one repeats under the
    // same key.
    if (RAND_bytes(nonce, kNonceBytes) != 1) throw std::runtime_error("no random nonce");
    CipherCtx ctx = NewCtx();
    int len = 0;
    auto* body = nonce + kNonceBytes;
    // The update without an output buffer feeds the context, which is authenticated but not
    // encrypted, and must precede the text. The tag can be fetched only after the final step.
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, Bytes(key_), nonce) != 1 ||
        EVP_EncryptUpdate(ctx.get(), nullptr, &len, Bytes(context), int(context.size())) != 1 ||
        EVP_EncryptUpdate(ctx.get(), body, &len, Bytes(plain), int(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), body + len, &len) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, body + plain.size()) != 1)
        throw std::runtime_error("sealing failed");
    return out;
}

std::optional<std::string> KeySeal::Unseal(std::string_view sealed,
                                           std::string_view context) const {
    // Keeps the subtraction below from wrapping around. Exactly 28 bytes is a valid box of an
    // empty text.
    if (sealed.size() < size_t(kNonceBytes + kTagBytes)) return std::nullopt;
    const size_t bodySize = sealed.size() - kNonceBytes - kTagBytes;
    std::string plain(bodySize, '\0');
    std::string tag(sealed.substr(kNonceBytes + bodySize));
    CipherCtx ctx = NewCtx();
    int len = 0;
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    // The final step checks the tag, so the tag is set before it. Until that succeeds the
    // decrypted bytes are unverified, and a failure returns none of them.
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, Bytes(key_), Bytes(sealed)) !=
            1 ||
        EVP_DecryptUpdate(ctx.get(), nullptr, &len, Bytes(context), int(context.size())) != 1 ||
        EVP_DecryptUpdate(ctx.get(), out, &len, Bytes(sealed) + kNonceBytes, int(bodySize)) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), out + len, &len) != 1)
        return std::nullopt;
    return plain;
}

}  // namespace zarvel::score
