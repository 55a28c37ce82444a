#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "GraphDatabase.h"

namespace zarvel::score {

// Invitations: a player's request with a message and a cap on recipients; each friend
// who signs in on its page becomes the sender's friend and one of its recipients.
class AppRequests {
public:
    struct Request {
        std::string id;
        std::string sender;
        std::string message;
        std::string title;
        int64_t maxRecipients = 0;
    };
    enum class Acceptance { Added, AlreadyIn, Full, Sender, Unknown };

    explicit AppRequests(GraphDatabase& db) : db_(db) {}

    std::string Create(const Request& request, int64_t now);
    std::optional<Request> Find(const std::string& id);
    // Makes account and the sender friends and adds account to the recipients (each
    // account once, never the sender, at most the request's cap). A full request adds
    // nobody and makes no friends; a recipient coming back is already a friend.
    Acceptance Accept(const std::string& id, const std::string& account);
    // The recipients in the order they came.
    std::vector<std::string> Recipients(const std::string& id);

private:
    GraphDatabase& db_;
};

}  // namespace zarvel::score
