#include "common/scorepost/AvatarPolicy.h"

#include <algorithm>
#include <cctype>

namespace zarvel::score {
namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// RFC 3986 characters, less ";" (the board's field separator).
bool UrlChar(unsigned char c) {
    if (std::isalnum(c)) return true;
    static constexpr std::string_view kOthers = "-._~:/?#[]@!$&'()*+,=%";
    return kOthers.find(char(c)) != std::string_view::npos;
}

}  // namespace

AvatarPolicy::AvatarPolicy(std::vector<std::string> hosts) {
    for (auto& h : hosts)
        if (!h.empty()) hosts_.push_back(Lower(h));
}

std::optional<AvatarPolicy::Authority> AvatarPolicy::AuthorityOf(std::string_view url) {
    if (!std::all_of(url.begin(), url.end(), [](char c) { return UrlChar(c); }))
        return std::nullopt;
    const std::string lower = Lower(url.substr(0, std::min<size_t>(url.size(), 8)));
    size_t skip = 0;
    if (lower.starts_with("https://"))
        skip = 8;
    else if (lower.starts_with("http://"))
        skip = 7;
    else
        return std::nullopt;
    std::string_view rest = url.substr(skip);
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.find('@') != std::string_view::npos) return std::nullopt;
    const size_t colon = authority.find(':');
    Authority out{Lower(authority.substr(0, colon)), "", skip == 8};
    if (colon != std::string_view::npos) out.port = std::string(authority.substr(colon + 1));
    if (out.host.empty() || out.host.size() > 253) return std::nullopt;
    if (!std::all_of(out.host.begin(), out.host.end(),
                     [](unsigned char c) { return std::isalnum(c) || c == '.' || c == '-'; }))
        return std::nullopt;
    if (colon != std::string_view::npos &&
        (out.port.empty() || out.port.size() > 5 ||
         !std::all_of(out.port.begin(), out.port.end(),
                      [](unsigned char c) { return std::isdigit(c); }) ||
         std::stoi(out.port) > 65535 || std::stoi(out.port) == 0))
        return std::nullopt;
    return out;
}

bool AvatarPolicy::Allows(std::string_view url) const {
    const auto authority = AuthorityOf(url);
    if (!authority) return false;
    const std::string& port = authority->port;
    // Another port of an allowed host is another service (a mail server, a database...):
    // the games of every player would knock on it.
    const bool ownPort = port.empty() || port == (authority->https ? "443" : "80");
    const std::string withPort = authority->host + ":" + port;
    return std::any_of(hosts_.begin(), hosts_.end(), [&](const std::string& entry) {
        return (ownPort && entry == authority->host) || (!port.empty() && entry == withPort);
    });
}

void AvatarPolicy::BindPort(int port) {
    for (std::string& entry : hosts_)
        if (entry.ends_with(":0")) entry.replace(entry.size() - 1, 1, std::to_string(port));
}

}  // namespace zarvel::score
