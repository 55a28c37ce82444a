#pragma once
#include <future>
#include <memory>
#include <string>

#include "BoardCache.h"
#include "DailyRecords.h"
#include "Geocoder.h"
#include "GraphDatabase.h"
#include "GraphRoutes.h"
#include "GroupCommitter.h"
#include "HttpServer.h"
#include "PostValidator.h"
#include "RateLimiter.h"
#include "ScoreSettings.h"
#include "ScoreStore.h"
#include "VerificationStore.h"
#include "VerifierPool.h"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace zarvel::score {

// The score service over HTTP: the game's score post and boards, the mission and the
// challenge of the day, the share link and icon, reverse geocoding to the country, and
// the game's friends service under /graph.
class ScoreService {
public:
    static constexpr size_t kMaxBody = 8 * 1024;
    // A score post may bring a replay (base64, URL-encoded).
    static constexpr size_t kMaxPostBody = kMaxBody + 3 * PostedReplay::kMaxFieldBytes;
    static constexpr int kBoardLimit = 30;
    static constexpr int kOutcomeLimit = 10;

    ScoreService(const ScoreSettings& settings, ScoreStore& store, GroupCommitter& committer,
                 BoardCache& boards, DailyRecords records,
                 std::shared_future<std::shared_ptr<Geocoder>> geocoder, GraphDatabase& graph,
                 VerificationStore& claims, VerifierPool& verifiers);
    ~ScoreService();

    // Binds the listening socket; the port, or -1 when it cannot be bound.
    int Bind();
    // Serves until Stop; false when serving failed.
    bool Serve();
    // Safe from any thread; Serve returns once the requests in progress are answered.
    void Stop();

    // The client's address: the request's peer, or what a trusted balancer says it saw.
    static std::string ClientAddress(const ScoreSettings& settings, const httplib::Request& req);

private:
    void Routes();
    std::string ClientAddress(const httplib::Request& req) const;
    bool Admit(const httplib::Request& req, httplib::Response& res, size_t maxBody = kMaxBody);
    // Checks the post on the event loop and answers it from its commit.
    void PostScore(const httplib::Request& req, HttpServer::Respond respond);
    void Board(const httplib::Request& req, httplib::Response& res, int which);
    // Files a post's replay as a claim and offers it to the verifiers; never waits for them.
    void Claim(const ScorePost& post, const PostedReplay& replay);
    // The verification of the player's latest claims: "score;state;reason" lines.
    void Outcomes(const httplib::Request& req, httplib::Response& res);
    void Record(const httplib::Request& req, httplib::Response& res, bool mission);
    void Geocode(const httplib::Request& req, httplib::Response& res);

    const ScoreSettings& settings_;
    ScoreStore& store_;
    GroupCommitter& committer_;
    BoardCache& boards_;
    DailyRecords records_;
    std::shared_future<std::shared_ptr<Geocoder>> geocoder_;
    PostValidator validator_;
    RateLimiter userLimit_;
    RateLimiter addressLimit_;
    std::string icon_;
    std::unique_ptr<HttpServer> server_;
    GraphRoutes graph_;
    VerificationStore& claims_;
    VerifierPool& verifiers_;
};

}  // namespace zarvel::score
