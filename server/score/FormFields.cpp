/*
 * Splits a form body at '&', splits each part at its first '=', and decodes names and values
 * separately. Splitting comes before decoding, so an escaped "%26" or "%3D" stays part of the
 * text. Parse uses Get on the half-built form to find repeated names, and the first fault discards
 * everything read so far.
 */
#include "FormFields.h"

namespace zarvel::score {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool Fail(std::string* error, const char* reason) {
    if (error) *error = reason;
    return false;
}

}  // namespace

// On failure out keeps what was decoded up to the bad escape, so use it only when the result is
// true.
bool FormFields::Decode(std::string_view in, std::string& out) {
    out.clear();
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // Both digits must lie inside the text: "%4" is refused, while "%41" gives 4 * 16 + 1
            // = 65, the letter A.
            if (i + 2 >= in.size()) return false;
            const int hi = HexValue(in[i + 1]);
            const int lo = HexValue(in[i + 2]);
            if (hi < 0 || lo < 0) return false;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += c;
        }
    }
    return true;
}

std::optional<FormFields> FormFields::Parse(std::string_view body, std::string* error) {
    FormFields form;
    size_t start = 0;
    // The last part ends at body.size(), which sets start one past it and stops the loop. An empty
    // body makes one pass, skips its empty part and gives a form without fields.
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string_view::npos) end = body.size();
        const std::string_view part = body.substr(start, end - start);
        start = end + 1;
        if (part.empty()) continue;
        const size_t eq = part.find('=');
        std::string name;
        std::string value;
        // Without '=' the whole part is the name and the value stays empty.
        if (!Decode(part.substr(0, eq), name) ||
            (eq != std::string_view::npos && !Decode(part.substr(eq + 1), value))) {
            Fail(error, "malformed escape");
            return std::nullopt;
        }
        if (name.empty()) {
            Fail(error, "field without a name");
            return std::nullopt;
        }
        // Compares decoded names, so "a=1&%61=2" counts as a repeat.
        if (form.Get(name)) {
            Fail(error, "repeated field");
            return std::nullopt;
        }
        if (form.fields_.size() == kMaxFields) {
            Fail(error, "too many fields");
            return std::nullopt;
        }
        form.fields_.emplace_back(std::move(name), std::move(value));
    }
    return form;
}

// The view points into this form's own storage, so it must not outlive the form.
std::optional<std::string_view> FormFields::Get(std::string_view name) const {
    for (const auto& [n, v] : fields_)
        if (n == name) return std::string_view(v);
    return std::nullopt;
}

}  // namespace zarvel::score
