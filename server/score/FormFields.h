#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarvel::score {

// The fields of a URL-encoded form body, decoded ('+' is a space, %XX a byte). A body
// with a malformed escape, a field without a name, a name given twice or more fields
// than any form of ours carries is refused whole: a repeated name would leave it open
// which value counts.
class FormFields {
public:
    static constexpr size_t kMaxFields = 32;

    // The fields, or nothing with the reason in *error.
    static std::optional<FormFields> Parse(std::string_view body, std::string* error = nullptr);
    // Decodes one name or value; false on a malformed escape.
    static bool Decode(std::string_view in, std::string& out);

    std::optional<std::string_view> Get(std::string_view name) const;
    size_t Size() const { return fields_.size(); }

private:
    std::vector<std::pair<std::string, std::string>> fields_;
};

}  // namespace zarvel::score
