#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace httplib {
class Client;
}

namespace zarvel::score::test {

using Form = std::vector<std::pair<std::string, std::string>>;

struct Reply {
    int status = 0;  // 0 when the request failed
    std::string body;
    std::string location;
};

// Talks to the service the way the game does: URL-encoded form posts, and plain gets.
class FormClient {
public:
    explicit FormClient(int port);
    ~FormClient();

    Reply Post(const std::string& path, const Form& form);
    Reply PostRaw(const std::string& path, const std::string& body);
    Reply Get(const std::string& pathAndQuery);

    static std::string Encode(const Form& form);

private:
    std::unique_ptr<httplib::Client> client_;
};

}  // namespace zarvel::score::test
