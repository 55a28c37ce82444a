#include "FormClient.h"

#include <httplib.h>

namespace zarvel::score::test {

FormClient::FormClient(int port) : client_(std::make_unique<httplib::Client>("127.0.0.1", port)) {
    client_->set_connection_timeout(5);
    client_->set_read_timeout(10);
    client_->set_keep_alive(true);
    client_->set_tcp_nodelay(true);
}

FormClient::~FormClient() = default;

std::string FormClient::Encode(const Form& form) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const auto& [name, value] : form) {
        if (!out.empty()) out += '&';
        for (const std::string* part : {&name, &value}) {
            for (unsigned char c : *part) {
                if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
                    out += char(c);
                } else {
                    out += '%';
                    out += kHex[c >> 4];
                    out += kHex[c & 15];
                }
            }
            if (part == &name) out += '=';
        }
    }
    return out;
}

Reply FormClient::Post(const std::string& path, const Form& form) {
    return PostRaw(path, Encode(form));
}

Reply FormClient::PostRaw(const std::string& path, const std::string& body) {
    auto r = client_->Post(path.c_str(), body, "application/x-www-form-urlencoded");
    if (!r) return {};
    return {r->status, r->body, r->get_header_value("Location")};
}

Reply FormClient::Get(const std::string& pathAndQuery) {
    auto r = client_->Get(pathAndQuery.c_str());
    if (!r) return {};
    return {r->status, r->body, r->get_header_value("Location")};
}

}  // namespace zarvel::score::test
