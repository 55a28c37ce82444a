#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "FormClient.h"

namespace httplib {
class Client;
}

namespace zarvel::score::test {

struct GraphReply {
    int status = 0;  // 0 when the request failed
    std::string body;
    std::string contentType;
    nlohmann::json json;  // the body parsed, or discarded when it is not JSON

    // json[key] as text, or empty.
    std::string Text(const std::string& key) const;
};

// Talks to the friends service of a running zarvel-score (see ServiceProcess) as the game
// and the player's browser do. SignIn runs the whole device login: it asks for the codes,
// confirms the user code on the login page with the name and password (making the
// account when the name is new) and takes the token.
class GraphClient {
public:
    struct Session {
        std::string token;
        std::string userId;
    };

    explicit GraphClient(int port);
    ~GraphClient();

    // The signed-in session, or nothing with the step that failed in *why.
    std::optional<Session> SignIn(const std::string& name, const std::string& password,
                                  std::string* why = nullptr);
    // Signs in on an invitation's page (GET the link's path, POST the form): the reply page.
    GraphReply AcceptInvite(const std::string& requestId, const std::string& name,
                            const std::string& password);

    // Calls under /graph with "Authorization: Bearer token" when a token is given.
    GraphReply Get(const std::string& pathAndQuery, const std::string& token = "");
    GraphReply Post(const std::string& path, const Form& form, const std::string& token = "");
    // A post that a balancer (a --trusted-proxy) forwards from the address `from`.
    GraphReply PostFrom(const std::string& from, const std::string& path, const Form& form);

private:
    std::unique_ptr<httplib::Client> client_;
};

}  // namespace zarvel::score::test
