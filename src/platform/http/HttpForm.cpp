/*
 * Collects name and value pairs and turns them into one URL-encoded body, escaping both sides so
 * that a '&' or '=' inside a value cannot be taken for a separator.
 */
#include "platform/http/HttpForm.h"

namespace zarvel::platform {

HttpForm& HttpForm::Add(std::string name, std::string value) {
    fields_.emplace_back(std::move(name), std::move(value));
    return *this;
}

HttpForm& HttpForm::Add(std::string name, long long value) {
    return Add(std::move(name), std::to_string(value));
}

std::string HttpForm::Escape(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // Unsigned, so bytes above 127 give a valid index: 0xC3 splits into 12 and 3, written %C3.
    for (unsigned char c : text) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     c == '*' || c == '-' || c == '.' || c == '_';
        if (plain) {
            out += char(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string HttpForm::Encode() const {
    std::string out;
    for (const auto& [name, value] : fields_) {
        // Holds for an empty name too, since the first field writes at least '='.
        if (!out.empty()) out += '&';
        out += Escape(name);
        out += '=';
        out += Escape(value);
    }
    return out;
}

}  // namespace zarvel::platform
