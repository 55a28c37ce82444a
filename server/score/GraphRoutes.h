#pragma once
#include <memory>
#include <optional>
#include <string>

#include "AppActivations.h"
#include "AppRequests.h"
#include "DeviceFlow.h"
#include "FriendPicture.h"
#include "GraphAccounts.h"
#include "GraphDatabase.h"
#include "GraphFriends.h"
#include "HttpServer.h"
#include "RateLimiter.h"
#include "ScoreSettings.h"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace zarvel::score {

// The game's own friends service under /graph: device login, the player's name and
// picture, friends' scores, invitations, shares and app activations, as JSON (and HTML
// pages for the player's browser).
class GraphRoutes {
public:
    GraphRoutes(const ScoreSettings& settings, GraphDatabase& db, RateLimiter& addressLimit);

    void Attach(HttpServer& server);
    // The address the browser pages and invitation links name, e.g. "http://host:8780".
    void SetPublicUrl(std::string url);
    // Fills the reply of an unknown /graph path; false for other paths.
    static bool NotFound(const httplib::Request& req, httplib::Response& res);

private:
    bool Admit(const httplib::Request& req, httplib::Response& res, bool page);
    std::optional<GraphAccounts::Account> Caller(const httplib::Request& req,
                                                 httplib::Response& res);
    // The bearer token of the request, empty when it has none.
    static std::string_view BearerToken(const httplib::Request& req);

    void DeviceCode(const httplib::Request& req, httplib::Response& res);
    void DevicePage(const httplib::Request& req, httplib::Response& res);
    void DeviceConfirm(const httplib::Request& req, httplib::Response& res);
    void DeviceToken(const httplib::Request& req, httplib::Response& res);
    void Me(const httplib::Request& req, httplib::Response& res);
    void LogOut(const httplib::Request& req, httplib::Response& res);
    void Picture(const httplib::Request& req, httplib::Response& res, bool mine);
    void Scores(const httplib::Request& req, httplib::Response& res);
    void AppScores(const httplib::Request& req, httplib::Response& res);
    void PostScore(const httplib::Request& req, httplib::Response& res);
    void CreateRequest(const httplib::Request& req, httplib::Response& res);
    void InvitePage(const httplib::Request& req, httplib::Response& res);
    void InviteConfirm(const httplib::Request& req, httplib::Response& res);
    void RequestRecipients(const httplib::Request& req, httplib::Response& res);
    void PostFeed(const httplib::Request& req, httplib::Response& res);
    void Feed(const httplib::Request& req, httplib::Response& res);
    void Activity(const httplib::Request& req, httplib::Response& res);

    const ScoreSettings& settings_;
    RateLimiter& addressLimit_;
    RateLimiter loginLimit_;
    GraphAccounts accounts_;
    DeviceFlow device_;
    GraphFriends friends_;
    AppRequests requests_;
    AppActivations activations_;
    FriendPicture picture_;
    std::string publicUrl_;
};

}  // namespace zarvel::score
