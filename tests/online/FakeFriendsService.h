#pragma once
// A small stand-in for the friends service on a loopback port, speaking the same
// contract: the device sign-in, the graph calls with a bearer token, scores, invitations
// and shares. The test plays the player's browser through Approve and Join.
#include <httplib.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "platform/assets/ImageCodec.h"
#include "platform/http/LoopbackServer.h"

namespace zarvel::test {

class FakeFriendsService {
public:
    // Friends are held as account ids, and a friendship is entered on both sides.
    struct Account {
        std::string id, name;
        // No score is different from a score of zero: an account without one is left out of score
        // replies.
        std::optional<long long> score;
        std::set<std::string> friends;
    };
    // The ids in to stand in the order of joining, and max is replaced by the max_recipients the
    // client sends.
    struct Invite {
        std::string sender;
        std::vector<std::string> to;
        int max = 100;
    };

    FakeFriendsService() {
        platform::CpuImage image(160, 160);
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 160; ++x) {
                uint8_t* p = image.Pixel(x, y);
                p[0] = uint8_t(60 + y);
                p[1] = uint8_t(90 + x / 2);
                p[2] = 200;
                p[3] = 255;
            }
        std::vector<uint8_t> bytes;
        std::string err;
        platform::ImageCodec::EncodePng(image, &bytes, &err);
        picture.assign(bytes.begin(), bytes.end());
        using Req = httplib::Request;
        using Res = httplib::Response;
        auto& s = server.server;
        s.Post("/graph/device/code", [this](const Req& req, Res& res) {
            std::lock_guard lock(mutex);
            if (req.get_param_value("client_id") != "zarvel") return Bad(res);
            const std::string n = std::to_string(++counter);
            const std::string code =
                "BCDF-" + std::string(4 - std::min<size_t>(4, n.size()), 'G') + n;
            Device d;
            d.userCode = code;
            devices["dev" + n + "-secret"] = d;
            Json(res, {{"device_code", "dev" + n + "-secret"},
                       {"user_code", code},
                       {"verification_uri", server.Url("/graph/device")},
                       {"verification_uri_complete", server.Url("/graph/device?user_code=" + code)},
                       {"expires_in", expiresIn},
                       {"interval", 1}});
        });
        s.Post("/graph/device/token", [this](const Req& req, Res& res) {
            std::lock_guard lock(mutex);
            ++tokenPolls;
            auto it = devices.find(req.get_param_value("device_code"));
            if (it == devices.end() || it->second.spent || expireCodes)
                return Error(res, 400, {{"error", "expired_token"}});
            if (it->second.account.empty())
                return Error(res, 400, {{"error", "authorization_pending"}});
            it->second.spent = true;
            const std::string token = "tok" + std::to_string(++counter) + "-secret";
            tokens[token] = it->second.account;
            Json(res, {{"access_token", token},
                       {"token_type", "bearer"},
                       {"expires_in", tokenLifetime},
                       {"user_id", it->second.account}});
        });
        s.Post("/graph/app/activities", [this](const Req&, Res& res) {
            std::lock_guard lock(mutex);
            ++activations;
            Json(res, {{"success", true}});
        });
        s.Post("/graph/me/logout", [this](const Req& req, Res& res) {
            std::lock_guard lock(mutex);
            if (!Caller(req, res)) return;
            tokens.erase(req.get_header_value("Authorization").substr(7));
            ++logouts;
            Json(res, {{"success", true}});
        });
        s.Get("/graph/me", [this](const Req& req, Res& res) {
            std::lock_guard lock(mutex);
            Account* a = Caller(req, res);
            if (!a) return;
            nlohmann::json j = {{"id", a->id}};
            if (req.get_param_value("fields").find("first_name") != std::string::npos)
                j["first_name"] = a->name.substr(0, a->name.find(' '));
            Json(res, j);
        });
        s.Get("/graph/me/picture", [this](const Req& req, Res& res) {
            std::lock_guard lock(mutex);
            if (Caller(req, res)) res.set_content(picture, "image/png");
        });
        s.Get(R"(/graph/(\d+)/picture)", [this](const Req& req, Res& res) {
            std::lock_guard lock(mutex);
            if (!accounts.count(req.matches[1])) return Error(res, 404, {{"error", "unknown"}});
            res.set_content(picture, "image/png");
        });
        s.Get(R"(/graph/(\d+)/scores)", [this](const Req& req, Res& res) {
            std::lock_guard lock(mutex);
            Account* a = Caller(req, res);
            if (!a) return;
            if (failScoreReads) return Error(res, 500, {{"error", "down"}});
            auto it = accounts.find(req.matches[1]);
            if (it == accounts.end() || (it->first != a->id && !a->friends.count(it->first)))
                return Error(res, 403, {{"error", {{"message", "stranger"}}}});
            Json(res, Scores({&it->second}));
        });
        s.Get("/graph/app/scores", [this](const Req& req, Res& res) {
            std::lock_guard lock(mutex);
            Account* a = Caller(req, res);
            if (!a) return;
            std::vector<Account*> list{a};
            for (const auto& f : a->friends) list.push_back(&accounts[f]);
            std::erase_if(list, [](Account* x) { return !x->score; });
            std::sort(list.begin(), list.end(),
                      [](Account* x, Account* y) { return *x->score > *y->score; });
            Json(res, Scores(list));
        });
        s.Post("/graph/me/scores", [this](const Req& req, Res& res) {
            std::lock_guard lock(mutex);
            Account* a = Caller(req, res);
            if (!a) return;
            a->score = std::stoll(req.get_param_value("score"));
            posted.push_back(*a->score);
            Json(res, {{"success", true}});
        });
        s.Post("/graph/me/apprequests", [this](const Req& req, Res& res) {
            std::lock_guard lock(mutex);
            Account* a = Caller(req, res);
            if (!a) return;
            const std::string id = std::to_string(100000000000000 + ++counter);
            invites[id] = {a->id, {}, std::stoi(req.get_param_value("max_recipients"))};
            inviteTitles.push_back(req.get_param_value("title"));
            Json(res, {{"request", id}, {"link", server.Url("/graph/invite/" + id)}});
        });
        s.Get(R"(/graph/apprequests/(\d+))", [this](const Req& req, Res& res) {
            std::lock_guard lock(mutex);
            Account* a = Caller(req, res);
            if (!a) return;
            auto it = invites.find(req.matches[1]);
            if (it == invites.end() || it->second.sender != a->id) return Bad(res);
            std::string to;
            for (const auto& id : it->second.to) to += (to.empty() ? "" : ",") + id;
            Json(res, {{"request", it->first}, {"to", to}});
        });
        s.Post("/graph/me/feed", [this](const Req& req, Res& res) {
            std::lock_guard lock(mutex);
            Account* a = Caller(req, res);
            if (!a) return;
            feed.push_back({req.get_param_value("name"), req.get_param_value("description"),
                            req.get_param_value("link"), req.get_param_value("picture")});
            Json(res, {{"id", std::to_string(200000000000000 + ++counter)}});
        });
    }

    std::string Graph() const { return server.Url("/graph"); }

    // The player's browser: the code approved for the account of that name.
    bool Approve(const std::string& userCode, const std::string& name) {
        std::lock_guard lock(mutex);
        for (auto& [key, d] : devices)
            if (d.userCode == userCode) {
                // Filling in the account is what lets the next token poll succeed. The account is
                // made here if the name is new.
                d.account = AccountNamed(name).id;
                return true;
            }
        // No device has this code, so nothing was approved.
        return false;
    }
    // A friend who came through an invitation.
    void Join(const std::string& requestId, const std::string& name) {
        std::lock_guard lock(mutex);
        // Throws for an unknown request id, so a test must pass one the service has handed out.
        Invite& inv = invites.at(requestId);
        Account& f = AccountNamed(name);
        // A full invitation and the sender's own visit change neither the recipients nor the
        // friendships.
        if (int(inv.to.size()) >= inv.max || f.id == inv.sender) return;
        inv.to.push_back(f.id);
        f.friends.insert(inv.sender);
        accounts[inv.sender].friends.insert(f.id);
    }
    // An account with a stored score, friends with the first when friendOf is given.
    std::string AddAccount(const std::string& name, std::optional<long long> score,
                           const std::string& friendOf = {}) {
        std::lock_guard lock(mutex);
        Account& a = AccountNamed(name);
        // Overwrites the score of an existing account too, and nullopt removes it, so a test can
        // call this again to reset a player.
        a.score = score;
        if (!friendOf.empty()) {
            Account& b = AccountNamed(friendOf);
            a.friends.insert(b.id);
            b.friends.insert(a.id);
        }
        return a.id;
    }
    // A token for an account, as if it had signed in.
    std::string IssueToken(const std::string& name) {
        std::lock_guard lock(mutex);
        const std::string token = "tok" + std::to_string(++counter) + "-secret";
        tokens[token] = AccountNamed(name).id;
        return token;
    }
    std::string IdOf(const std::string& name) {
        std::lock_guard lock(mutex);
        return AccountNamed(name).id;
    }
    std::string LastInvite() {
        std::lock_guard lock(mutex);
        // The map sorts ids as text. As they are equally long and count upwards, the last key is
        // the newest invitation.
        return invites.empty() ? std::string() : invites.rbegin()->first;
    }
    template <class F>
    auto With(F f) {
        // The lock is held while f runs, so f may touch the fields but must not call a method that
        // locks, such as IdOf: the mutex is not recursive.
        std::lock_guard lock(mutex);
        return f();
    }

    LoopbackServer server;
    std::mutex mutex;
    std::map<std::string, Account> accounts;  // by id
    std::map<std::string, Invite> invites;
    std::vector<long long> posted;
    struct FeedPost {
        std::string name, description, link, picture;
    };
    std::vector<FeedPost> feed;
    std::vector<std::string> inviteTitles;
    std::vector<std::string> authorisations;  // the Authorization headers seen
    int activations = 0, tokenPolls = 0, logouts = 0;
    // Whether the service still takes the token.
    bool Knows(const std::string& token) {
        std::lock_guard lock(mutex);
        return tokens.count(token) > 0;
    }
    long long tokenLifetime = 3600, expiresIn = 600;
    bool expireCodes = false, failScoreReads = false;

private:
    struct Device {
        std::string userCode, account;
        bool spent = false;
    };
    static void Json(httplib::Response& res, const nlohmann::json& j) {
        res.set_content(j.dump(), "application/json");
    }
    static void Error(httplib::Response& res, int status, const nlohmann::json& j) {
        res.status = status;
        Json(res, j);
    }
    static void Bad(httplib::Response& res) {
        Error(res, 400,
              {{"error",
                {{"message", "bad input"}, {"type", "GraphMethodException"}, {"code", 100}}}});
    }
    // Finds the account behind the bearer token, or writes a 401 and returns null. Each header is
    // recorded first, including a missing one, which is stored as an empty string. The 7 is the
    // length of the prefix with its space.
    Account* Caller(const httplib::Request& req, httplib::Response& res) {
        const std::string auth = req.get_header_value("Authorization");
        authorisations.push_back(auth);
        auto it = auth.starts_with("Bearer ") ? tokens.find(auth.substr(7)) : tokens.end();
        if (it == tokens.end()) {
            Error(
                res, 401,
                {{"error", {{"message", "no token"}, {"type", "OAuthException"}, {"code", 190}}}});
            return nullptr;
        }
        return &accounts[it->second];
    }
    // Finds an account by name or makes one without score or friends. The reference stays valid
    // when more accounts are added, because a map does not move its elements; AddAccount relies on
    // this when it holds two.
    Account& AccountNamed(const std::string& name) {
        for (auto& [id, a] : accounts)
            if (a.name == name) return a;
        const std::string id = std::to_string(300000000000000 + ++counter);
        accounts[id] = {id, name, std::nullopt, {}};
        return accounts[id];
    }
    // Skips accounts without a score. The data array is there even when it is empty.
    static nlohmann::json Scores(const std::vector<Account*>& list) {
        nlohmann::json data = nlohmann::json::array();
        for (Account* a : list)
            if (a->score)
                data.push_back(
                    {{"score", *a->score}, {"user", {{"name", a->name}, {"id", a->id}}}});
        return {{"data", data}};
    }

    std::map<std::string, Device> devices;
    std::map<std::string, std::string> tokens;  // token -> account id
    // Shared by codes, tokens and ids, so no number is given out twice within one service.
    long long counter = 0;

public:
    // A 160 by 160 PNG: any picture will do for the rows.
    std::string picture;
};

}  // namespace zarvel::test
