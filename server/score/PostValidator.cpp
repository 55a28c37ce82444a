#include "PostValidator.h"

#include <algorithm>
#include <array>

namespace zarvel::score {

// Decodes each sequence to its code point, since well-formed lead and continuation bytes alone do
// not make valid UTF-8.
bool PostValidator::IsValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        int extra = 0;
        uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, cp = c & 0x07;
        } else {
            return false;
        }
        // The last continuation byte sits at i + extra, so a sequence cut off by the end of the
        // text is refused before it is read.
        if (i + extra >= s.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        static constexpr std::array<uint32_t, 4> kMin = {0, 0x80, 0x800, 0x10000};
        // The minimum for each length rejects overlong forms: C0 80 decodes to 0, below 0x80.
        // Surrogates and values past 0x10FFFF are refused too.
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

// Only ASCII bytes are replaced, one for one, so multibyte characters stay whole and the length
// grows only for an empty name.
std::string PostValidator::NeutraliseName(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        if (c == ';')
            c = ',';
        else if (u < 0x20 || u == 0x7F)
            c = ' ';
    }
    if (out.empty()) return "Null";
    return out;
}

bool PostValidator::ParseCount(std::string_view text, int64_t max, int64_t& out) {
    // Ten digits reach at most 9999999999, which cannot overflow int64_t. On failure out is left
    // as it was.
    if (text.empty() || text.size() > 10) return false;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value > max) return false;
    out = value;
    return true;
}

bool PostValidator::IsCountry(std::string_view text) {
    return text == "Null" || (text.size() == 2 && std::all_of(text.begin(), text.end(), [](char c) {
                                  return c >= 'A' && c <= 'Z';
                              }));
}

// Printable ASCII without spaces. "Null" is excluded because other fields use it to mark an absent
// value.
bool PostValidator::IsIdUser(std::string_view text) {
    return !text.empty() && text.size() <= kMaxIdBytes && text != "Null" &&
           std::all_of(text.begin(), text.end(), [](char c) { return c > 0x20 && c < 0x7F; });
}

std::variant<ScorePost, std::string> PostValidator::Validate(const FormFields& form) const {
    ScorePost post;
    const std::array<std::pair<const char*, std::string*>, 9> fields = {{
        {"table", &post.sent.table},
        {"idUser", &post.sent.idUser},
        {"name", &post.sent.name},
        {"avatar", &post.sent.avatar},
        {"score", &post.sent.score},
        {"country", &post.sent.country},
        {"win", &post.sent.win},
        {"lose", &post.sent.lose},
        {"fail", &post.sent.fail},
    }};
    for (const auto& [name, target] : fields) {
        const auto value = form.Get(name);
        if (!value) return std::string("Missing ") + name;
        *target = *value;
    }
    const ScorePostFields& s = post.sent;
    if (s.table != "useZarvel") return "Unknown table";
    if (!IsIdUser(s.idUser)) return "Bad idUser";
    post.idUser = s.idUser;
    if (s.name.size() > kMaxNameBytes || !IsValidUtf8(s.name)) return "Bad name";
    post.name = NeutraliseName(s.name);
    if (s.avatar.size() > kMaxAvatarBytes) return "Bad avatar";
    post.avatar = avatars_.Allows(s.avatar) ? s.avatar : "Null";
    if (!ParseCount(s.score, kMaxScore, post.score)) return "Bad score";
    if (!IsCountry(s.country)) return "Bad country";
    post.country = s.country;
    if (!ParseCount(s.win, kMaxCount, post.win) || !ParseCount(s.lose, kMaxCount, post.lose) ||
        !ParseCount(s.fail, kMaxCount, post.fail))
        return "Bad counts";
    if (const auto key = form.Get(ScoreSignature::kKeyField)) {
        if (!ScoreSignature::IsDeviceKey(*key)) return "Bad key";
        post.key = ScoreSignature::ToHex(*ScoreSignature::FromHex(*key));
    }
    if (const auto seq = form.Get(ScoreSignature::kSeqField)) {
        const auto number = ScoreSignature::ParseSeq(*seq);
        if (!number) return "Bad seq";
        post.sent.seq = *seq;
        post.seq = *number;
    }
    if (const auto sign = form.Get(ScoreSignature::kSignField)) {
        if (sign->size() != ScoreSignature::kSignHex || !ScoreSignature::FromHex(*sign))
            return "Bad sign";
        post.sign = *sign;
    }
    if (const auto replay = form.Get(PostedReplay::kField)) {
        PostedReplay read = PostedReplay::Read(*replay);
        if (read.digest.empty()) return "Bad replay: " + read.problem;
        post.replay = std::move(read);
    }
    return post;
}

}  // namespace zarvel::score
