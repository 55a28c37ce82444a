#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarvel::score {

// Which avatar addresses the boards may hand to every player's game: http or https
// addresses on an allowed host. An entry "host" allows the scheme's own port only (none
// given, 80 for http, 443 for https), "host:port" that port only; hosts compare without
// regard to case. The entry "host:0" stands for the port the service binds (BindPort). An address with a user part, a character
// that would break a board row (";", spaces, controls) or anything outside the URL
// character set is never allowed.
class AvatarPolicy {
public:
    explicit AvatarPolicy(std::vector<std::string> hosts);

    bool Allows(std::string_view url) const;
    const std::vector<std::string>& Hosts() const { return hosts_; }
    // Entries "host:0" become "host:port".
    void BindPort(int port);

    // Lowercased host and port text ("" when absent) of an http(s) address.
    struct Authority {
        std::string host;
        std::string port;
        bool https = false;
    };
    static std::optional<Authority> AuthorityOf(std::string_view url);

private:
    std::vector<std::string> hosts_;
};

}  // namespace zarvel::score
