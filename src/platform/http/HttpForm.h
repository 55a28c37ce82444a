#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarvel::platform {

// The fields of a URL-encoded form post, sent in the order they were added.
class HttpForm {
public:
    HttpForm& Add(std::string name, std::string value);
    HttpForm& Add(std::string name, long long value);

    // name=value pairs joined by '&', both sides escaped as browsers escape form fields:
    // letters, digits and "*-._" stay, a space becomes '+', every other byte is %XX.
    std::string Encode() const;
    static std::string Escape(std::string_view text);

    const std::vector<std::pair<std::string, std::string>>& fields() const { return fields_; }

private:
    std::vector<std::pair<std::string, std::string>> fields_;
};

}  // namespace zarvel::platform
