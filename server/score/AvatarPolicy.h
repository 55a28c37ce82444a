#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarvel::score {

// Which avatar addresses the boards may hand to every player's game: http or https
// addresses on an allowed host. An entry "host" allows any port, "host:port" that port
// only; hosts compare without regard to case. An address with a user part, a character
// that would break a board row (";", spaces, controls) or anything outside the URL
// character set is never allowed.
class AvatarPolicy {
public:
    explicit AvatarPolicy(std::vector<std::string> hosts);

    bool Allows(std::string_view url) const;
    const std::vector<std::string>& Hosts() const { return hosts_; }

    // Lowercased host and port text ("" when absent) of an http(s) address.
    struct Authority {
        std::string host;
        std::string port;
    };
    static std::optional<Authority> AuthorityOf(std::string_view url);

private:
    std::vector<std::string> hosts_;
};

}  // namespace zarvel::score
