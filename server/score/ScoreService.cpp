#include "ScoreService.h"

#include <httplib.h>
#include <spdlog/spdlog.h>

#include <algorithm>

#include "FormFields.h"
#include "HtmlPage.h"
#include "LatLng.h"
#include "ShareIcon.h"

namespace zarvel::score {
namespace {

constexpr const char* kText = "text/plain; charset=utf-8";
constexpr const char* kNoRows = "null";

void Answer(httplib::Response& res, int status, const std::string& text) {
    res.status = status;
    res.set_content(text, kText);
}

// What this service keeps, said as plainly as the code keeps it.
const std::string& PrivacyPage() {
    static const std::string page = HtmlPage::Document(
        "Zarvel and your data",
        {"This service keeps the game's score boards and its friends service. It keeps only "
         "what the game or you send it, and uses it only for the game.",
         "Score boards: the player id of your installation, the name, picture address and "
         "country the game sends with your best score, that score and your race wins, losses "
         "and crashes. The key your device signs its scores with is kept sealed.",
         "Friends service: your full name, your password as a salted hash (never the password "
         "itself), your friends, your best score, and the invitations and shares you send. "
         "Sign-in codes and access tokens are kept only as hashes, and expire.",
         "Game starts are counted per day, with nothing that tells who started the game. Your "
         "network address is used while you are connected, to limit how often one address may "
         "ask; it is not stored.",
         "Your name, picture and scores are shown to other players on the boards, and to your "
         "friends. Nothing is sold or given to anyone else."});
    return page;
}

std::string Trim(std::string_view s) {
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string_view::npos) return {};
    const size_t b = s.find_last_not_of(" \t");
    return std::string(s.substr(a, b - a + 1));
}

// Bytes of the raw "replay=..." field of a form body (its first), 0 when it has none.
size_t ReplayFieldBytes(std::string_view body) {
    const std::string name = std::string(PostedReplay::kField) + "=";
    for (size_t at = 0; at < body.size();) {
        const size_t end = std::min(body.find('&', at), body.size());
        if (body.substr(at, end - at).starts_with(name)) return end - at;
        at = end + 1;
    }
    return 0;
}

}  // namespace

HttpServer::Limits ServerLimits(const ScoreSettings& settings) {
    HttpServer::Limits limits;
    limits.requestSeconds = settings.requestTimeout;
    // Bodies past our own cap still get a short refusal from the handlers; far larger
    // ones are cut off by the server before they are read.
    limits.bodyBytes = 8 * ScoreService::kMaxBody + ScoreService::kMaxPostBody;
    limits.connections = size_t(settings.maxConnections);
    limits.connectionsPerAddress = size_t(settings.maxConnectionsPerAddress);
    // Everyone behind a balancer comes from its address.
    limits.exempt = settings.trustedProxies;
    limits.loops = settings.loops;
    limits.workers = settings.threads;
    return limits;
}

// Every reply: no framing of our pages by other sites, no guessing of types, nothing
// loaded or posted elsewhere, no referrer leaving for another site with a code in it (a
// referrer-less post would name its origin "null").
std::vector<std::pair<std::string, std::string>> SecurityHeaders() {
    return {{"X-Frame-Options", "DENY"},
            {"Content-Security-Policy",
             "default-src 'none'; style-src 'unsafe-inline'; img-src 'self'; form-action "
             "'self'; frame-ancestors 'none'; base-uri 'none'"},
            {"X-Content-Type-Options", "nosniff"},
            {"Referrer-Policy", "same-origin"},
            {"Cross-Origin-Opener-Policy", "same-origin"}};
}

ScoreService::ScoreService(const ScoreSettings& settings, ScoreStore& store,
                           GroupCommitter& committer, BoardCache& boards, DailyRecords records,
                           std::shared_future<std::shared_ptr<Geocoder>> geocoder,
                           GraphDatabase& graph, VerificationStore& claims, VerifierPool& verifiers)
    : settings_(settings),
      store_(store),
      committer_(committer),
      boards_(boards),
      records_(std::move(records)),
      geocoder_(std::move(geocoder)),
      validator_(AvatarPolicy(settings.avatarHosts)),
      userLimit_(*RateLimiter::Rule::Parse(settings.rateUser)),
      addressLimit_(*RateLimiter::Rule::Parse(settings.rateAddress)),
      icon_(ShareIcon::Png()),
      server_(std::make_unique<HttpServer>(ServerLimits(settings))),
      graph_(settings, graph, addressLimit_),
      claims_(claims),
      verifiers_(verifiers) {
    server_->SetDefaultHeaders(SecurityHeaders());
    Routes();
}

// Defined here because unique_ptr needs the complete HttpServer to delete it, and the header only
// declares that class.
ScoreService::~ScoreService() = default;

int ScoreService::Bind() {
    const std::string host = settings_.ListenHost();
    const int port = server_->Bind(host, settings_.ListenPort());
    if (port > 0) {
        validator_.BindPort(port);
        graph_.SetPublicUrl(settings_.publicUrl.empty()
                                ? "http://" + host + ":" + std::to_string(port)
                                : settings_.publicUrl);
    }
    return port;
}

bool ScoreService::Serve() {
    return server_->Serve();
}

void ScoreService::Stop() {
    server_->Stop();
}

void ScoreService::Routes() {
    using httplib::Request;
    using httplib::Response;
    server_->PostDeferred("/PostScoreZarvel.php", [this](const Request& q, HttpServer::Respond r) {
        PostScore(q, std::move(r));
    });
    // What answers from memory or from one indexed read runs on the event loop, and so
    // are posts checked there (their answers come from the commit, which no thread waits
    // for); geocoding (the first waits for the borders) runs on a worker.
    constexpr auto kAtOnce = HttpServer::Runs::OnLoop;
    server_->Post(
        "/GetScoreZarvel.php", [this](const Request& q, Response& s) { Board(q, s, 0); }, kAtOnce);
    server_->Post(
        "/GetScoreCountryZarvel.php", [this](const Request& q, Response& s) { Board(q, s, 1); },
        kAtOnce);
    server_->Post(
        "/GetDataMultiplayerZarvel.php", [this](const Request& q, Response& s) { Board(q, s, 2); },
        kAtOnce);
    server_->Post(
        "/GetVerifyZarvel.php", [this](const Request& q, Response& s) { Outcomes(q, s); }, kAtOnce);
    server_->Post(
        "/GetMissions.php", [this](const Request& q, Response& s) { Record(q, s, true); }, kAtOnce);
    server_->Post(
        "/GetChallenge.php", [this](const Request& q, Response& s) { Record(q, s, false); },
        kAtOnce);
    server_->Get(
        "/Others/ChangeLink.php",
        [this](const Request& q, Response& s) {
            if (!Admit(q, s)) return;
            if (q.get_param_value("index") != "0") return Answer(s, 404, "Unknown link");
            s.set_redirect(settings_.gamePage, 302);
        },
        kAtOnce);
    server_->Get(
        "/Others/Icons/IconPelmora.png",
        [this](const Request& q, Response& s) {
            if (!Admit(q, s)) return;
            s.set_header("Cache-Control", "public, max-age=86400");
            s.set_content(icon_, "image/png");
        },
        kAtOnce);
    // The page the game's privacy button opens.
    server_->Get(
        "/Others/PrivacyPolicy.php",
        [this](const Request& q, Response& s) {
            if (!Admit(q, s)) return;
            s.set_header("Cache-Control", "public, max-age=3600");
            s.set_content(PrivacyPage(), "text/html; charset=utf-8");
        },
        kAtOnce);
    server_->Get("/maps/api/geocode/xml", [this](const Request& q, Response& s) { Geocode(q, s); });
    // A balancer's health check: any instance that serves answers it, never rate limited.
    server_->Get("/health", [](const Request&, Response& s) { Answer(s, 200, "OK"); });
    graph_.Attach(*server_);
    server_->SetErrorHandler([](const Request& q, Response& s) {
        if (!s.body.empty() || GraphRoutes::NotFound(q, s)) return;
        if (s.status == 413)
            s.set_content("Body too large", kText);
        else if (s.status == 404)
            s.set_content("Not found", kText);
        else
            s.set_content("Bad request", kText);
    });
    server_->SetExceptionHandler([](const Request& q, Response& s, std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            spdlog::error("{} {}: {}", q.method, q.path, ex.what());
        } catch (...) {
            spdlog::error("{} {}: unknown failure", q.method, q.path);
        }
        Answer(s, 500, "Try again later");
    });
}

std::string ScoreService::ClientAddress(const httplib::Request& req) const {
    return ClientAddress(settings_, req);
}

std::string ScoreService::ClientAddress(const ScoreSettings& settings,
                                        const httplib::Request& req) {
    const auto& proxies = settings.trustedProxies;
    const size_t lines = req.get_header_value_count("X-Forwarded-For");
    if (lines > 0 && std::find(proxies.begin(), proxies.end(), req.remote_addr) != proxies.end()) {
        // The balancer appends the address it saw, to the last line or as a line of its
        // own (HAProxy's forwardfor); anything before it came from the client.
        const std::string chain = req.get_header_value("X-Forwarded-For", lines - 1);
        const std::string last = Trim(std::string_view(chain).substr(chain.rfind(',') + 1));
        if (!last.empty()) return last;
    }
    return req.remote_addr;
}

bool ScoreService::Admit(const httplib::Request& req, httplib::Response& res, size_t maxBody) {
    if (!addressLimit_.Allow(ClientAddress(req))) {
        Answer(res, 429, req.path == "/PostScoreZarvel.php" ? "Too many requests" : kNoRows);
        return false;
    }
    if (req.body.size() > maxBody) {
        Answer(res, 413, "Body too large");
        return false;
    }
    return true;
}

void ScoreService::PostScore(const httplib::Request& req, HttpServer::Respond respond) {
    httplib::Response res;
    if (!Admit(req, res, kMaxPostBody)) return respond(std::move(res));
    // Only the replay may take a post past the usual cap.
    if (req.body.size() - ReplayFieldBytes(req.body) > kMaxBody) {
        Answer(res, 413, "Body too large");
        return respond(std::move(res));
    }
    std::string why;
    const auto form = FormFields::Parse(req.body, &why);
    if (!form) {
        Answer(res, 400, "Bad form: " + why);
        return respond(std::move(res));
    }
    auto checked = validator_.Validate(*form);
    if (auto* reason = std::get_if<std::string>(&checked)) {
        spdlog::debug("post refused from {}: {}", ClientAddress(req), *reason);
        Answer(res, 400, *reason);
        return respond(std::move(res));
    }
    ScorePost& post = std::get<ScorePost>(checked);
    // Spent by the ledger once the post has proved to be the player's own: someone else's
    // refused posts cost the player nothing.
    if (userLimit_.Enabled()) post.allowance = &userLimit_;
    // The replay is filed once the post is stored as the player's own ("Done"); the answer
    // does not wait for its verification.
    std::shared_ptr<const ScorePost> claim;
    if (post.replay) {
        claim = std::make_shared<const ScorePost>(post);
        post.replay.reset();
    }
    committer_.Submit(
        std::move(post), [this, claim, respond = std::move(respond)](std::string reply) {
            if (claim && reply == PostLedger::kDone) Claim(*claim, *claim->replay);
            httplib::Response out;
            int status = 403;
            if (reply == PostLedger::kDone)
                status = 200;
            else if (reply == PostLedger::kTooMany)
                status = 429;
            else if (reply == GroupCommitter::kStorageFailed || reply == GroupCommitter::kStopping)
                status = 503;
            Answer(out, status, reply);
            respond(std::move(out));
        });
}

void ScoreService::Claim(const ScorePost& post, const PostedReplay& replay) {
    VerificationStore::Claim claim{post.idUser,    post.name,    post.avatar,
                                   post.country,   post.score,   replay.digest,
                                   replay.version, replay.bytes, replay.problem};
    try {
        const auto filed = claims_.File(claim);
        if (filed.id == 0)
            spdlog::info("replay of {} not filed: {}", post.idUser, filed.reason);
        else if (filed.fresh)
            verifiers_.Offer({filed.id, post.idUser, post.score, replay.version, replay.bytes});
    } catch (const std::exception& e) {
        // The score is stored; its replay is lost and the score stays unverified.
        spdlog::error("replay of {} not filed: {}", post.idUser, e.what());
    }
}

void ScoreService::Outcomes(const httplib::Request& req, httplib::Response& res) {
    if (!Admit(req, res)) return;
    const auto form = FormFields::Parse(req.body);
    if (!form || form->Get("table") != "useZarvel") return Answer(res, 400, kNoRows);
    const auto id = form->Get("idUser");
    if (!id || !PostValidator::IsIdUser(*id)) return Answer(res, 400, kNoRows);
    std::vector<VerificationStore::Outcome> outcomes;
    try {
        outcomes = claims_.Outcomes(std::string(*id), kOutcomeLimit);
    } catch (const std::exception& e) {
        spdlog::error("claims not read: {}", e.what());
        return Answer(res, 503, kNoRows);
    }
    if (outcomes.empty()) return Answer(res, 200, kNoRows);
    std::string text;
    for (const auto& o : outcomes)
        text += std::to_string(o.score) + ";" + VerificationStore::StateName(o.state) + ";" +
                o.reason + "\n";
    Answer(res, 200, text);
}

void ScoreService::Board(const httplib::Request& req, httplib::Response& res, int which) {
    if (!Admit(req, res)) return;
    const auto form = FormFields::Parse(req.body);
    if (!form || form->Get("table") != "useZarvel") return Answer(res, 400, kNoRows);
    int64_t limit = kBoardLimit;
    if (const auto text = form->Get("limit")) {
        if (!PostValidator::ParseCount(*text, 9'999'999'999, limit))
            return Answer(res, 400, kNoRows);
        limit = std::min<int64_t>(limit, kBoardLimit);
    }
    std::string country;
    if (which == 1) {
        const auto c = form->Get("country");
        if (!c || !PostValidator::IsCountry(*c)) return Answer(res, 400, kNoRows);
        country = *c;
    }
    if (limit == 0) return Answer(res, 200, kNoRows);
    const BoardCache::Key key{BoardCache::Board(which), country, int(limit)};
    auto load = [&] {
        return which == 0   ? store_.World(int(limit))
               : which == 1 ? store_.Country(country, int(limit))
                            : store_.Multiplayer(int(limit));
    };
    // "verified": "only" for the verified scores alone, "mark" for the usual board; both
    // end each row with a fourth field, "1" where the row's score is verified. Without it
    // the reply is as it always was. The race board's wins have nothing to verify.
    if (const auto verified = form->Get("verified"); verified && which != 2) {
        if (*verified != "only" && *verified != "mark") return Answer(res, 400, kNoRows);
        try {
            std::string text;
            if (*verified == "only") {
                for (const auto& r : which == 0 ? claims_.World(int(limit))
                                                : claims_.Country(country, int(limit)))
                    text += r.name + ";" + r.avatar + ";" + std::to_string(r.value) + ";1\n";
            } else {
                const auto rows = boards_.Rows(key, load);
                std::vector<std::string> ids;
                for (const auto& r : rows) ids.push_back(r.idUser);
                const auto bests = claims_.Bests(ids);
                for (const auto& r : rows) {
                    const auto best = bests.find(r.idUser);
                    text += r.name + ";" + r.avatar + ";" + std::to_string(r.value) + ";" +
                            (best != bests.end() && best->second >= r.value ? "1" : "0") + "\n";
                }
            }
            return Answer(res, 200, text.empty() ? std::string(kNoRows) : text);
        } catch (const std::exception& e) {
            spdlog::error("verified board not read: {}", e.what());
            return Answer(res, 503, kNoRows);
        }
    }
    std::string text;
    try {
        text = boards_.Get(key, load);
    } catch (const std::exception& e) {
        spdlog::error("board not read: {}", e.what());
        return Answer(res, 503, kNoRows);
    }
    Answer(res, 200, text);
}

void ScoreService::Record(const httplib::Request& req, httplib::Response& res, bool mission) {
    if (!Admit(req, res)) return;
    const auto form = FormFields::Parse(req.body);
    const char* table = mission ? "MissionsQuvix" : "ChallengeQuvix";
    if (!form || form->Get("table") != table) return Answer(res, 400, kNoRows);
    const int64_t today = DailyRecords::Today();
    Answer(res, 200, mission ? records_.Mission(today) : records_.Challenge(today));
}

void ScoreService::Geocode(const httplib::Request& req, httplib::Response& res) {
    if (!Admit(req, res)) return;
    constexpr const char* kXml = "application/xml; charset=UTF-8";
    const auto position = LatLng::Parse(req.get_param_value("latlng"));
    // No status is set, so the server sends 200 and the error is carried by the XML status alone.
    if (!position) return res.set_content(Geocoder::Status("INVALID_REQUEST"), kXml);
    std::shared_ptr<Geocoder> geocoder;
    // get() waits while the geocoder is still loading, so early requests are delayed rather than
    // refused. An invalid future or a null pointer both end in the 503 below.
    if (geocoder_.valid()) geocoder = geocoder_.get();
    if (!geocoder) {
        res.status = 503;
        return res.set_content(Geocoder::Status("UNKNOWN_ERROR"), kXml);
    }
    res.set_content(Geocoder::Reply(geocoder->Find(position->lat, position->lon)), kXml);
}

}  // namespace zarvel::score
