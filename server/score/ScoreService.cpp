#include "ScoreService.h"

#include <httplib.h>
#include <spdlog/spdlog.h>
#include <sys/socket.h>

#include <algorithm>

#include "FormFields.h"
#include "HtmlPage.h"
#include "LatLng.h"
#include "ShareIcon.h"

namespace zarvel::score {
namespace {

constexpr const char* kText = "text/plain; charset=utf-8";
// The page the game's settings open (the link service's privacy policy).
constexpr const char* kPrivacyPolicy =
    "This service keeps what the game sends it to run the boards: your device's identifier, "
    "your best score, your country, and the name and picture of your social sign-in when you "
    "use one. Multiplayer wins and losses are counted under the same identifier. Nothing is "
    "sold or shared; scores are shown to other players on the boards. Ask the operator of "
    "this service to delete your entry.";
constexpr int kListenBacklog = 1024;
constexpr const char* kNoRows = "null";

void Answer(httplib::Response& res, int status, const std::string& text) {
    res.status = status;
    res.set_content(text, kText);
}

std::string Trim(std::string_view s) {
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string_view::npos) return {};
    const size_t b = s.find_last_not_of(" \t");
    return std::string(s.substr(a, b - a + 1));
}

}  // namespace

// cpp-httplib listens with a backlog of 5: a burst of game clients connecting at once
// would see their connections dropped and retried a second later.
class ScoreService::HttpServer : public httplib::Server {
public:
    void WidenBacklog() { ::listen(svr_sock_, kListenBacklog); }
};

ScoreService::ScoreService(const ScoreSettings& settings, ScoreStore& store,
                           GroupCommitter& committer, BoardCache& boards, DailyRecords records,
                           std::shared_future<std::shared_ptr<Geocoder>> geocoder,
                           GraphDatabase& graph)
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
      server_(std::make_unique<HttpServer>()),
      graph_(settings, graph, addressLimit_) {
    const size_t threads = size_t(settings.threads);
    server_->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    // Bodies past our own cap still get a short refusal from the handlers; far larger
    // ones are cut off by the server before they are read.
    server_->set_payload_max_length(8 * kMaxBody);
    server_->set_keep_alive_max_count(1000);
    server_->set_keep_alive_timeout(2);
    server_->set_read_timeout(5);
    server_->set_write_timeout(5);
    server_->set_tcp_nodelay(true);
    Routes();
}

ScoreService::~ScoreService() = default;

int ScoreService::Bind() {
    const std::string host = settings_.ListenHost();
    int port = settings_.ListenPort();
    if (port == 0)
        port = server_->bind_to_any_port(host);
    else if (!server_->bind_to_port(host, port))
        port = -1;
    if (port > 0) {
        server_->WidenBacklog();
        graph_.SetPublicUrl(settings_.publicUrl.empty()
                                ? "http://" + host + ":" + std::to_string(port)
                                : settings_.publicUrl);
    }
    return port;
}

bool ScoreService::Serve() {
    return server_->listen_after_bind();
}

void ScoreService::Stop() {
    server_->stop();
}

void ScoreService::Routes() {
    using httplib::Request;
    using httplib::Response;
    server_->Post("/PostScoreZarvel.php",
                  [this](const Request& q, Response& s) { PostScore(q, s); });
    server_->Post("/GetScoreZarvel.php", [this](const Request& q, Response& s) { Board(q, s, 0); });
    server_->Post("/GetScoreCountryZarvel.php",
                  [this](const Request& q, Response& s) { Board(q, s, 1); });
    server_->Post("/GetDataMultiplayerZarvel.php",
                  [this](const Request& q, Response& s) { Board(q, s, 2); });
    server_->Post("/GetMissions.php",
                  [this](const Request& q, Response& s) { Record(q, s, true); });
    server_->Post("/GetChallenge.php",
                  [this](const Request& q, Response& s) { Record(q, s, false); });
    server_->Get("/Others/ChangeLink.php", [this](const Request& q, Response& s) {
        if (!Admit(q, s)) return;
        if (q.get_param_value("index") != "0") return Answer(s, 404, "Unknown link");
        s.set_redirect(settings_.gamePage, 302);
    });
    server_->Get("/Others/Icons/IconPelmora.png", [this](const Request& q, Response& s) {
        if (!Admit(q, s)) return;
        s.set_header("Cache-Control", "public, max-age=86400");
        s.set_content(icon_, "image/png");
    });
    server_->Get("/Others/PrivacyPolicy.php", [this](const Request& q, Response& s) {
        if (!Admit(q, s)) return;
        s.set_content(HtmlPage::Message("Zarvel privacy policy", kPrivacyPolicy),
                      "text/html; charset=utf-8");
    });
    server_->Get("/maps/api/geocode/xml", [this](const Request& q, Response& s) { Geocode(q, s); });
    graph_.Attach(*server_);
    server_->set_error_handler([](const Request& q, Response& s) {
        if (!s.body.empty() || GraphRoutes::NotFound(q, s)) return;
        if (s.status == 413)
            s.set_content("Body too large", kText);
        else if (s.status == 404)
            s.set_content("Not found", kText);
        else
            s.set_content("Bad request", kText);
    });
    server_->set_exception_handler([](const Request& q, Response& s, std::exception_ptr e) {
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
    if (std::find(proxies.begin(), proxies.end(), req.remote_addr) != proxies.end() &&
        req.has_header("X-Forwarded-For")) {
        // The balancer appends the address it saw; anything before it came from the client.
        const std::string chain = req.get_header_value("X-Forwarded-For");
        const std::string last = Trim(std::string_view(chain).substr(chain.rfind(',') + 1));
        if (!last.empty()) return last;
    }
    return req.remote_addr;
}

bool ScoreService::Admit(const httplib::Request& req, httplib::Response& res) {
    if (!addressLimit_.Allow(ClientAddress(req))) {
        Answer(res, 429, req.path == "/PostScoreZarvel.php" ? "Too many requests" : kNoRows);
        return false;
    }
    if (req.body.size() > kMaxBody) {
        Answer(res, 413, "Body too large");
        return false;
    }
    return true;
}

void ScoreService::PostScore(const httplib::Request& req, httplib::Response& res) {
    if (!Admit(req, res)) return;
    std::string why;
    const auto form = FormFields::Parse(req.body, &why);
    if (!form) return Answer(res, 400, "Bad form: " + why);
    auto checked = validator_.Validate(*form);
    if (auto* reason = std::get_if<std::string>(&checked)) {
        spdlog::debug("post refused from {}: {}", ClientAddress(req), *reason);
        return Answer(res, 400, *reason);
    }
    ScorePost& post = std::get<ScorePost>(checked);
    if (!userLimit_.Allow(post.idUser)) return Answer(res, 429, "Too many posts");
    const std::string reply = committer_.Submit(std::move(post)).get();
    if (reply == PostLedger::kDone) return Answer(res, 200, reply);
    const bool ours = reply == GroupCommitter::kStorageFailed || reply == GroupCommitter::kStopping;
    Answer(res, ours ? 503 : 403, reply);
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
    std::string text;
    try {
        text = boards_.Get(key, [&] {
            return which == 0   ? store_.World(int(limit))
                   : which == 1 ? store_.Country(country, int(limit))
                                : store_.Multiplayer(int(limit));
        });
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
    if (!position) return res.set_content(Geocoder::Status("INVALID_REQUEST"), kXml);
    std::shared_ptr<Geocoder> geocoder;
    if (geocoder_.valid()) geocoder = geocoder_.get();
    if (!geocoder) {
        res.status = 503;
        return res.set_content(Geocoder::Status("UNKNOWN_ERROR"), kXml);
    }
    res.set_content(Geocoder::Reply(geocoder->Find(position->lat, position->lon)), kXml);
}

}  // namespace zarvel::score
