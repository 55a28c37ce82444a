// libFuzzer target: the URL-encoded form parser and the score post checks behind it.
// Whatever the bytes, parsing must not crash; a parsed form must survive encoding and
// parsing again unchanged; a post that passes the checks must hold only values a board
// row can carry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

#include "common/scorepost/AvatarPolicy.h"
#include "FormFields.h"
#include "PostValidator.h"

using namespace zarvel::score;

namespace {

std::string Encode(std::string_view s) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        out += '%';
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto form = FormFields::Parse(body, &error);
    if (!form) {
        Check(!error.empty());
        return 0;
    }
    Check(form->Size() <= FormFields::kMaxFields);

    static const char* const kNames[] = {"table", "idUser", "name", "avatar", "score", "country",
                                         "win",   "lose",   "fail", "key",    "sign"};
    std::string again;
    for (const char* name : kNames)
        if (const auto v = form->Get(name)) again += std::string(name) + "=" + Encode(*v) + "&";
    const auto reparsed = FormFields::Parse(again);
    Check(reparsed.has_value());
    for (const char* name : kNames) Check(form->Get(name) == reparsed->Get(name));

    static const PostValidator validator(AvatarPolicy({"graph.facebook.com", "127.0.0.1:8780"}));
    const auto checked = validator.Validate(*form);
    if (const auto* post = std::get_if<ScorePost>(&checked)) {
        for (const std::string* field : {&post->name, &post->avatar, &post->country})
            Check(field->find_first_of(";\n\r") == std::string::npos && !field->empty());
        Check(post->score >= 0 && post->score <= PostValidator::kMaxScore);
        Check(post->win >= 0 && post->win <= PostValidator::kMaxCount);
        Check(PostValidator::IsIdUser(post->idUser));
    } else {
        const auto& reason = std::get<std::string>(checked);
        Check(!reason.empty() && reason != "Done" && reason.size() < 64);
    }
    return 0;
}
