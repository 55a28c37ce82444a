#include "GraphRoutes.h"

#include <httplib.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <nlohmann/json.hpp>

#include "FormFields.h"
#include "GraphInput.h"
#include "GraphSecrets.h"
#include "HtmlPage.h"
#include "ScoreService.h"

namespace zarvel::score {
namespace {

using httplib::Request;
using httplib::Response;
using Json = nlohmann::ordered_json;

constexpr const char* kJson = "application/json; charset=utf-8";
constexpr const char* kHtml = "text/html; charset=utf-8";
constexpr const char* kTitle = "Zarvel";
constexpr const char* kSignedIn = "You are signed in. Return to the game.";
// Used by AppScores when the request's fields name no user.limit.
constexpr int kDefaultScoreLimit = 30;

int64_t NowMs() {
    using namespace std::chrono;
    // Wall-clock time, because the values are stored and must still compare correctly after a
    // restart.
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Token checks, device codes and invitations take seconds, while scores, posts and token polls
// take NowMs. Mixing the two would put times off by a factor of a thousand.
int64_t Now() {
    return NowMs() / 1000;
}

// Gives compact JSON, with characters outside ASCII left as UTF-8 rather than escaped.
void Reply(Response& res, int status, const Json& body) {
    res.status = status;
    // Texts we were sent are checked UTF-8, but a path is not: never throw over one.
    res.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), kJson);
}

// The defaults suit faults in the request itself. Callers pass their own type and code for a bad
// token (190), missing permission (10) and too many requests (4).
void Fail(Response& res, int status, const std::string& message,
          const char* type = "GraphMethodException", int code = 100) {
    // Nested braces whose first item is a string become JSON objects, so this gives {"error":
    // {"message": ..., "type": ..., "code": ...}}.
    Reply(res, status, {{"error", {{"message", message}, {"type", type}, {"code", code}}}});
}

void Page(Response& res, int status, const std::string& html) {
    res.status = status;
    // Pages can hold a user code or the outcome of a sign-in, so no cache may keep them.
    res.set_header("Cache-Control", "no-store");
    res.set_content(html, kHtml);
}

// The form of a request body; a malformed one is answered and gives nothing.
std::optional<FormFields> Form(const Request& req, Response& res) {
    std::string why;
    auto form = FormFields::Parse(req.body, &why);
    // This answer is JSON for the browser forms too, as DeviceConfirm and InviteConfirm share this
    // helper.
    if (!form) Fail(res, 400, "malformed form: " + why);
    return form;
}

// A missing field and an empty one look the same here. Where the difference counts, as for
// max_recipients, the handler asks form.Get itself.
std::string Field(const FormFields& form, std::string_view name) {
    return std::string(form.Get(name).value_or(""));
}

// A picture side from the query: 128 when absent, clamped later; nothing when not a number.
std::optional<int> Side(const Request& req, const char* name) {
    if (!req.has_param(name)) return FriendPicture::kDefaultSize;
    // The upper bound keeps the value within an int: 50000 passes and is left to the later clamp,
    // while 1000001 or "-5" gives nothing.
    const auto n = GraphInput::Decimal(req.get_param_value(name), 0, 1'000'000);
    if (!n) return std::nullopt;
    return int(*n);
}

// Scores and AppScores both build their entries here, so the two replies keep one shape.
Json ScoreEntry(const GraphFriends::ScoreRow& row) {
    return {{"score", row.score}, {"user", {{"name", row.name}, {"id", row.id}}}};
}

constexpr const char* kHeldBack = "Too many failed attempts for this name. Try again later.";

// Name and password of a sign-in form: the account, or the notice to show with the form.
// A wrong password and a name without an account read the same.
std::variant<GraphAccounts::Account, std::string> SignIn(GraphAccounts& accounts,
                                                         const FormFields& form) {
    const std::string name = Field(form, "name");
    const std::string password = Field(form, "password");
    if (!GraphInput::IsName(name)) return std::string("Enter your full name (at most 64 bytes).");
    if (password.empty() || !GraphInput::IsText(password, GraphAccounts::kMaxPassword))
        return std::string("Enter your password.");
    const auto result = accounts.SignIn(name, password);
    if (const auto* refusal = std::get_if<GraphAccounts::Refusal>(&result))
        return std::string(*refusal == GraphAccounts::Refusal::HeldBack
                               ? kHeldBack
                               : "Wrong name or password. A new account needs a password of at "
                                 "least 8 characters.");
    return std::get<GraphAccounts::Account>(result);
}

// The scheme, host and port of an address ("http://host:8780" of "http://host:8780/x").
std::string_view Origin(std::string_view url) {
    const size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) return url;
    return url.substr(0, url.find('/', scheme + 3));
}

// Our sign-in forms are posted from our own pages only. Browsers name the page a form was
// sent from (Origin, and Sec-Fetch-Site in current ones); a post from another site's page
// is refused, so no page elsewhere can sign a player in or make them accept an invitation.
// Clients that are not browsers send neither.
bool FromOurPages(const Request& req, std::string_view publicUrl) {
    const std::string site = req.get_header_value("Sec-Fetch-Site");
    if (!site.empty() && site != "same-origin" && site != "none") return false;
    if (!req.has_header("Origin")) return true;
    const std::string origin = req.get_header_value("Origin");
    const std::string host = req.get_header_value("Host");
    return origin == Origin(publicUrl) ||
           (!host.empty() && (origin == "http://" + host || origin == "https://" + host));
}

}  // namespace

GraphRoutes::GraphRoutes(const ScoreSettings& settings, GraphDatabase& db,
                         RateLimiter& addressLimit)
    : settings_(settings),
      addressLimit_(addressLimit),
      loginLimit_(*RateLimiter::Rule::Parse(settings.rateLogin)),
      accounts_(db, settings.passwordIterations, settings.tokenLifetime,
                std::chrono::milliseconds(settings.tokenCacheMs)),
      device_(db, accounts_, settings.deviceCodeLifetime),
      friends_(db),
      requests_(db),
      activations_(db, settings.statsFile),
      picture_(settings.pictureFont) {}

// Sets the base of the links in DeviceCode and CreateRequest. Call it before the server starts
// serving: httplib runs handlers on several threads, and they read publicUrl_ without a lock.
// Trailing slashes go because the paths added later start with one; otherwise a link would contain
// "//graph/device".
void GraphRoutes::SetPublicUrl(std::string url) {
    while (url.ends_with('/')) url.pop_back();
    publicUrl_ = std::move(url);
}

void GraphRoutes::Attach(HttpServer& server) {
    const auto route = [this](void (GraphRoutes::*handler)(const Request&, Response&)) {
        return [this, handler](const Request& q, Response& s) { (this->*handler)(q, s); };
    };
    const auto form = [this](void (GraphRoutes::*handler)(const Request&, Response&)) {
        return [this, handler](const Request& q, Response& s) {
            if (!FromOurPages(q, publicUrl_))
                return Page(s, 403,
                            HtmlPage::Message(kTitle,
                                              "This form was sent from another site. Open the "
                                              "page from the game's link and sign in there."));
            (this->*handler)(q, s);
        };
    };
    // Reads answer on the event loop; what writes, hashes a password or waits runs on a worker.
    constexpr auto kAtOnce = HttpServer::Runs::OnLoop;
    server.Post("/graph/device/code", route(&GraphRoutes::DeviceCode));
    server.Get("/graph/device", route(&GraphRoutes::DevicePage), kAtOnce);
    server.Post("/graph/device", form(&GraphRoutes::DeviceConfirm));
    server.Post("/graph/device/token", route(&GraphRoutes::DeviceToken));
    server.Get("/graph/me", route(&GraphRoutes::Me), kAtOnce);
    server.Post("/graph/me/logout", route(&GraphRoutes::LogOut));
    server.Get(
        "/graph/me/picture", [this](const Request& q, Response& s) { Picture(q, s, true); },
        kAtOnce);
    server.Get(R"(/graph/([0-9]+)/picture)",
               [this](const Request& q, Response& s) { Picture(q, s, false); }, kAtOnce);
    server.Get(R"(/graph/(me|[0-9]+)/scores)", route(&GraphRoutes::Scores), kAtOnce);
    server.Get("/graph/app/scores", route(&GraphRoutes::AppScores), kAtOnce);
    server.Post("/graph/me/scores", route(&GraphRoutes::PostScore));
    server.Post("/graph/me/apprequests", route(&GraphRoutes::CreateRequest));
    server.Get(R"(/graph/invite/([0-9]+))", route(&GraphRoutes::InvitePage), kAtOnce);
    server.Post(R"(/graph/invite/([0-9]+))", form(&GraphRoutes::InviteConfirm));
    server.Get(R"(/graph/apprequests/([0-9]+))", route(&GraphRoutes::RequestRecipients), kAtOnce);
    server.Post("/graph/me/feed", route(&GraphRoutes::PostFeed));
    server.Get("/graph/me/feed", route(&GraphRoutes::Feed), kAtOnce);
    server.Post("/graph/app/activities", route(&GraphRoutes::Activity));
}

bool GraphRoutes::NotFound(const Request& req, Response& res) {
    // False leaves the response untouched, so the caller can still answer paths outside /graph/
    // and other statuses in its own way.
    if (!req.path.starts_with("/graph/") || res.status != 404) return false;
    Fail(res, 404, "Unknown path components: " + req.path);
    return true;
}

// The first step of each request, taken once: handlers that use Caller must not call this as well,
// or the limiter would be asked twice. The page flag chooses the form of the 429 reply only; an
// oversized body gets JSON either way.
bool GraphRoutes::Admit(const Request& req, Response& res, bool page) {
    // The limit comes first, so a request with an oversized body is put to the limiter too.
    if (!addressLimit_.Allow(ScoreService::ClientAddress(settings_, req))) {
        if (page)
            Page(res, 429, HtmlPage::Message(kTitle, "Too many requests. Try again in a minute."));
        else
            Fail(res, 429, "Too many requests", "GraphMethodException", 4);
        return false;
    }
    if (req.body.size() > ScoreService::kMaxBody) {
        Fail(res, 413, "Body too large");
        return false;
    }
    return true;
}

std::string_view GraphRoutes::BearerToken(const Request& req) {
    constexpr std::string_view kBearer = "bearer ";
    const auto header = req.headers.find("Authorization");
    if (header == req.headers.end()) return {};
    const std::string& value = header->second;
    // The scheme's name is not case-sensitive.
    const bool bearer = value.size() > kBearer.size() &&
                        std::equal(kBearer.begin(), kBearer.end(), value.begin(),
                                   [](char a, char b) { return a == std::tolower(b); });
    return bearer ? std::string_view(value).substr(kBearer.size()) : std::string_view();
}

std::optional<GraphAccounts::Account> GraphRoutes::Caller(const Request& req, Response& res) {
    if (!Admit(req, res, false)) return std::nullopt;
    const std::string_view token = BearerToken(req);
    if (token.empty()) {
        Fail(res, 401, "An active access token must be used to query this resource.",
             "OAuthException", 190);
        return std::nullopt;
    }
    const auto caller = accounts_.Authenticate(token, Now());
    if (caller.state == GraphAccounts::TokenState::Good) return caller.account;
    Fail(res, 401,
         caller.state == GraphAccounts::TokenState::Expired
             ? "Error validating access token: Session has expired."
             : "Invalid OAuth access token.",
         "OAuthException", 190);
    return std::nullopt;
}

void GraphRoutes::DeviceCode(const Request& req, Response& res) {
    if (!Admit(req, res, false)) return;
    const auto form = Form(req, res);
    if (!form) return;
    // A missing client_id compares unequal as well and gets the same answer.
    if (form->Get("client_id") != "zarvel") return Fail(res, 400, "unknown client_id");
    const auto codes = device_.Start(Now());
    // The reply carries the code in the form meant for people, also inside the complete link.
    // DevicePage and DeviceConfirm bring it back to the normal form before use.
    const std::string shown = GraphSecrets::ShownUserCode(codes.userCode);
    const std::string page = publicUrl_ + "/graph/device";
    res.set_header("Cache-Control", "no-store");
    // The keys are those of the OAuth device authorization grant, so a client written for that
    // flow depends on their exact names.
    Reply(res, 200,
          {{"device_code", codes.deviceCode},
           {"user_code", shown},
           {"verification_uri", page},
           {"verification_uri_complete", page + "?user_code=" + shown},
           {"expires_in", device_.Lifetime()},
           {"interval", DeviceFlow::kInterval}});
}

void GraphRoutes::DevicePage(const Request& req, Response& res) {
    if (!Admit(req, res, true)) return;
    std::string code = req.get_param_value("user_code");
    // A code that can be normalised is shown in its standard form. Other short text stays in the
    // field for the player to correct, and anything longer than 16 bytes or with control
    // characters is dropped. The code is not looked up here; that waits until the form is sent.
    if (const std::string normal = GraphSecrets::NormalUserCode(code); !normal.empty())
        code = GraphSecrets::ShownUserCode(normal);
    else if (!GraphInput::IsText(code, 16))
        code.clear();
    Page(res, 200,
         HtmlPage::SignInForm("Sign in to Zarvel",
                              "Enter the code the game shows, your full name and your password.",
                              "/graph/device", true, code, ""));
}

void GraphRoutes::DeviceConfirm(const Request& req, Response& res) {
    if (!Admit(req, res, true)) return;
    if (!loginLimit_.Allow(ScoreService::ClientAddress(settings_, req)))
        return Page(res, 429,
                    HtmlPage::Message(kTitle, "Too many attempts. Try again in a minute."));
    const auto form = Form(req, res);
    if (!form) return;
    const std::string typed = Field(*form, "user_code");
    const std::string code = GraphSecrets::NormalUserCode(typed);
    const auto again = [&](int status, std::string_view notice) {
        Page(res, status,
             HtmlPage::SignInForm("Sign in to Zarvel", "", "/graph/device", true,
                                  GraphInput::IsText(typed, 16) ? typed : "", notice));
    };
    constexpr const char* kUnknown = "This code is unknown. Check the code the game shows.";
    constexpr const char* kExpired = "This code has expired. Start the login again in the game.";
    // The code first, so that no account is made for a code that cannot be used.
    const auto state =
        code.empty() ? DeviceFlow::Approval::UnknownCode : device_.Check(code, Now());
    if (state == DeviceFlow::Approval::UnknownCode) return again(400, kUnknown);
    if (state == DeviceFlow::Approval::ExpiredCode) return again(400, kExpired);
    const auto signedIn = SignIn(accounts_, *form);
    if (const auto* notice = std::get_if<std::string>(&signedIn))
        return again(*notice == kHeldBack ? 429 : 403, *notice);
    const auto& account = std::get<GraphAccounts::Account>(signedIn);
    switch (device_.Approve(code, account.id, Now())) {
        case DeviceFlow::Approval::Approved:
            spdlog::debug("device login approved for account {}", account.id);
            return Page(res, 200, HtmlPage::Message(kTitle, kSignedIn));
        case DeviceFlow::Approval::UnknownCode:
            return again(400, kUnknown);
        case DeviceFlow::Approval::ExpiredCode:
            return again(400, kExpired);
    }
}

void GraphRoutes::DeviceToken(const Request& req, Response& res) {
    if (!Admit(req, res, false)) return;
    const auto form = Form(req, res);
    if (!form) return;
    // Milliseconds, the unit in which the time of the last poll is stored. A missing device_code
    // is polled as an empty text.
    const auto poll = device_.PollToken(Field(*form, "device_code"), NowMs());
    // Set before the switch so that the reply with the access token carries it too.
    res.set_header("Cache-Control", "no-store");
    switch (poll.state) {
        case DeviceFlow::Poll::Granted:
            return Reply(res, 200,
                         {{"access_token", poll.token},
                          {"token_type", "bearer"},
                          {"expires_in", accounts_.TokenLifetime()},
                          {"user_id", poll.account}});
        case DeviceFlow::Poll::Pending:
            // These errors are plain strings, as the device grant defines them, not the nested
            // object that Fail writes. The client goes by the text, since the status is 400 for
            // all: it keeps polling on authorization_pending, polls less often on slow_down and
            // gives up on the others.
            return Reply(res, 400, {{"error", "authorization_pending"}});
        case DeviceFlow::Poll::SlowDown:
            return Reply(res, 400, {{"error", "slow_down"}});
        case DeviceFlow::Poll::Expired:
            return Reply(res, 400, {{"error", "expired_token"}});
        case DeviceFlow::Poll::Invalid:
            return Reply(res, 400, {{"error", "invalid_grant"}});
    }
}

void GraphRoutes::Me(const Request& req, Response& res) {
    const auto me = Caller(req, res);
    if (!me) return;
    // The default applies only when the parameter is absent; one that is present but empty is
    // refused in the loop below.
    const std::string fields = req.has_param("fields") ? req.get_param_value("fields") : "id,name";
    // The id comes first whatever was asked, as the game reads it from every reply.
    Json out = {{"id", me->id}};
    size_t start = 0;
    // Cuts the list at its commas: in "id,name" the first field ends at 2 and the next starts at
    // 3. The comparison is <= so that an empty list runs once and is refused. A stray comma, as in
    // "name,", gives an empty field that is passed over.
    while (start <= fields.size()) {
        size_t end = fields.find(',', start);
        if (end == std::string::npos) end = fields.size();
        const std::string field = fields.substr(start, end - start);
        start = end + 1;
        if (field == "id") continue;
        // A field asked for twice sets the same key again, so it appears once in the reply.
        if (field == "name")
            out["name"] = me->name;
        else if (field == "first_name")
            out["first_name"] = GraphAccounts::FirstName(me->name);
        else if (!field.empty() || fields.empty())
            return Fail(res, 400,
                        "(#100) Tried accessing nonexisting field (" +
                            (GraphInput::IsText(field, 32) ? field : std::string("?")) + ")");
    }
    Reply(res, 200, out);
}

void GraphRoutes::LogOut(const Request& req, Response& res) {
    // Only a good token can be revoked: a caller must hold what it gives up.
    if (!Caller(req, res)) return;
    accounts_.RevokeToken(BearerToken(req));
    res.set_header("Cache-Control", "no-store");
    Reply(res, 200, {{"success", true}});
}

void GraphRoutes::Picture(const Request& req, Response& res, bool mine) {
    std::optional<GraphAccounts::Account> account;
    // The caller's own picture needs a token, while a picture by id is open to requests without
    // one. Each branch runs Admit once.
    if (mine) {
        account = Caller(req, res);
        if (!account) return;
    } else {
        if (!Admit(req, res, false)) return;
        account = accounts_.Find(req.matches[1]);
        if (!account) return Fail(res, 404, "Unknown account");
    }
    // Checked after the account, so an unknown id gives 404 even when the sizes are malformed.
    const auto width = Side(req, "width");
    const auto height = Side(req, "height");
    if (!width || !height) return Fail(res, 400, "width and height must be decimal numbers");
    // Set only once all checks have passed, so that error replies do not carry it.
    res.set_header("Cache-Control", "public, max-age=3600");
    res.set_content(picture_.Png(account->id, account->name, *width, *height), "image/png");
}

void GraphRoutes::Scores(const Request& req, Response& res) {
    const auto me = Caller(req, res);
    if (!me) return;
    // "me" is replaced before the permission check, so both spellings of the caller's own id take
    // the same path.
    const std::string id = req.matches[1] == "me" ? me->id : std::string(req.matches[1]);
    // An id that belongs to no account also ends here with 403, as it is nobody's friend.
    if (!friends_.MayRead(me->id, id))
        return Fail(res, 403, "Only your own and your friends' scores can be read",
                    "OAuthException", 10);
    // An account that may be read but has no score gives an empty list with status 200, not an
    // error.
    Json data = Json::array();
    if (const auto row = friends_.Score(id)) data.push_back(ScoreEntry(*row));
    Reply(res, 200, {{"data", data}});
}

void GraphRoutes::AppScores(const Request& req, Response& res) {
    const auto me = Caller(req, res);
    if (!me) return;
    // An absent parameter reads as empty text, which names no limit and so gives the default. A
    // limit that is present but malformed is refused rather than replaced.
    const auto limit = GraphInput::UserLimit(req.get_param_value("fields"), kDefaultScoreLimit);
    if (!limit) return Fail(res, 400, "user.limit must be 1..100");
    Json data = Json::array();
    // The rows arrive ranked from the query and are appended in that order.
    for (const auto& row : friends_.AppScores(me->id, *limit)) data.push_back(ScoreEntry(row));
    Reply(res, 200, {{"data", data}});
}

void GraphRoutes::PostScore(const Request& req, Response& res) {
    const auto me = Caller(req, res);
    if (!me) return;
    const auto form = Form(req, res);
    if (!form) return;
    // The upper bound is the largest signed 32-bit value. A missing score reads as empty text and
    // is refused.
    const auto score = GraphInput::Decimal(Field(*form, "score"), 0, 2147483647);
    if (!score) return Fail(res, 400, "score must be a decimal number 0..2147483647");
    // Milliseconds, because the time of storing settles ties in AppScores.
    friends_.SetScore(me->id, *score, NowMs());
    Reply(res, 200, {{"success", true}});
}

void GraphRoutes::CreateRequest(const Request& req, Response& res) {
    const auto me = Caller(req, res);
    if (!me) return;
    const auto form = Form(req, res);
    if (!form) return;
    // The id stays empty until Create gives one, and 100 recipients is the limit unless the form
    // asks for fewer.
    AppRequests::Request request{"", me->id, Field(*form, "message"), Field(*form, "title"), 100};
    // The message may hold line feeds and tabs; the title must stay on one line. Both may be
    // empty.
    if (!GraphInput::IsText(request.message, GraphInput::kMessage, true) ||
        !GraphInput::IsText(request.title, GraphInput::kMessage))
        return Fail(res, 400, "message and title are texts of at most 256 bytes");
    // Get tells an absent field, which keeps the default, from an empty one, which Decimal
    // refuses.
    if (const auto max = form->Get("max_recipients")) {
        const auto n = GraphInput::Decimal(*max, 1, 100);
        if (!n) return Fail(res, 400, "max_recipients must be 1..100");
        request.maxRecipients = *n;
    }
    const std::string id = requests_.Create(request, Now());
    Reply(res, 200, {{"request", id}, {"link", publicUrl_ + "/graph/invite/" + id}});
}

// Opening the link only shows the form; the friendship is made when InviteConfirm receives it.
void GraphRoutes::InvitePage(const Request& req, Response& res) {
    if (!Admit(req, res, true)) return;
    const auto request = requests_.Find(req.matches[1]);
    // An unknown request and one whose sender has no account give the same page. A sender is found
    // only when the request was, so request can be dereferenced after the check below.
    const auto sender = request ? accounts_.Find(request->sender) : std::nullopt;
    if (!sender) return Page(res, 404, HtmlPage::Message(kTitle, "This invitation is unknown."));
    Page(
        res, 200,
        HtmlPage::SignInForm(GraphAccounts::FirstName(sender->name) + " invites you to play Zarvel",
                             request->message, "/graph/invite/" + request->id, false, "", ""));
}

void GraphRoutes::InviteConfirm(const Request& req, Response& res) {
    if (!Admit(req, res, true)) return;
    if (!loginLimit_.Allow(ScoreService::ClientAddress(settings_, req)))
        return Page(res, 429,
                    HtmlPage::Message(kTitle, "Too many attempts. Try again in a minute."));
    const auto request = requests_.Find(req.matches[1]);
    const auto sender = request ? accounts_.Find(request->sender) : std::nullopt;
    if (!sender) return Page(res, 404, HtmlPage::Message(kTitle, "This invitation is unknown."));
    const auto form = Form(req, res);
    if (!form) return;
    const std::string heading =
        GraphAccounts::FirstName(sender->name) + " invites you to play Zarvel";
    const auto signedIn = SignIn(accounts_, *form);
    if (const auto* notice = std::get_if<std::string>(&signedIn))
        return Page(res, *notice == kHeldBack ? 429 : 403,
                    HtmlPage::SignInForm(heading, request->message, "/graph/invite/" + request->id,
                                         false, "", *notice));
    const auto& account = std::get<GraphAccounts::Account>(signedIn);
    switch (requests_.Accept(request->id, account.id)) {
        case AppRequests::Acceptance::Sender:
            return Page(res, 400,
                        HtmlPage::Message(
                            kTitle, "This is your own invitation: send its link to a friend."));
        case AppRequests::Acceptance::Unknown:
            return Page(res, 404, HtmlPage::Message(kTitle, "This invitation is unknown."));
        case AppRequests::Acceptance::Full:
            return Page(res, 409,
                        HtmlPage::Message(kTitle, "This invitation has no places left. Ask " +
                                                      GraphAccounts::FirstName(sender->name) +
                                                      " for a new one."));
        case AppRequests::Acceptance::Added:
        case AppRequests::Acceptance::AlreadyIn:
            return Page(
                res, 200,
                HtmlPage::Message(kTitle, "You and " + GraphAccounts::FirstName(sender->name) +
                                              " are friends now. " + kSignedIn));
    }
}

void GraphRoutes::RequestRecipients(const Request& req, Response& res) {
    const auto me = Caller(req, res);
    if (!me) return;
    const auto request = requests_.Find(req.matches[1]);
    if (!request) return Fail(res, 404, "Unknown request");
    // Having a good token is not enough: other accounts get 403, while an id that matches no
    // request has already given 404.
    if (request->sender != me->id)
        return Fail(res, 403, "Only the sender reads a request", "OAuthException", 10);
    // The ids are joined with commas, as in "12,34"; with no recipients yet "to" is an empty text.
    std::string to;
    for (const auto& id : requests_.Recipients(request->id)) {
        if (!to.empty()) to += ',';
        to += id;
    }
    Reply(res, 200, {{"request", request->id}, {"to", to}});
}

void GraphRoutes::PostFeed(const Request& req, Response& res) {
    const auto me = Caller(req, res);
    if (!me) return;
    const auto form = Form(req, res);
    if (!form) return;
    // Filled by position in the order of Post's fields. The id is left empty because AddPost draws
    // it, and AddPost takes the author from its own parameter rather than from the post.
    GraphFriends::Post post{"",
                            me->id,
                            me->name,
                            Field(*form, "link"),
                            Field(*form, "name"),
                            Field(*form, "description"),
                            Field(*form, "picture")};
    // Both addresses are optional, as IsLink accepts empty text.
    if (!GraphInput::IsLink(post.link) || !GraphInput::IsLink(post.picture))
        return Fail(res, 400,
                    "link and picture must be http or https addresses of at most 512 bytes");
    // Only the description may run over several lines. Missing fields arrive empty and pass.
    if (!GraphInput::IsText(post.name, GraphInput::kMessage) ||
        !GraphInput::IsText(post.description, GraphInput::kMessage, true))
        return Fail(res, 400, "name and description are texts of at most 256 bytes");
    Reply(res, 200, {{"id", friends_.AddPost(me->id, post, NowMs())}});
}

void GraphRoutes::Feed(const Request& req, Response& res) {
    const auto me = Caller(req, res);
    if (!me) return;
    Json data = Json::array();
    // The order and the cap on the number of posts come from the query, so nothing is sorted or
    // cut here.
    for (const auto& p : friends_.Feed(me->id))
        data.push_back({{"id", p.id},
                        {"from", {{"name", p.fromName}, {"id", p.fromId}}},
                        {"link", p.link},
                        {"name", p.name},
                        {"description", p.description},
                        {"picture", p.picture}});
    Reply(res, 200, {{"data", data}});
}

void GraphRoutes::Activity(const Request& req, Response& res) {
    // The token is optional here; one that is given must be good.
    if (req.has_header("Authorization")) {
        // Caller runs Admit itself, which is why the other branch alone calls it. The account is
        // not used further: an activation is counted without a link to a player.
        if (!Caller(req, res)) return;
    } else if (!Admit(req, res, false)) {
        return;
    }
    const auto form = Form(req, res);
    if (!form) return;
    // A form without an event is refused here as well, before anything is counted.
    if (form->Get("event") != "activate_app") return Fail(res, 400, "event must be activate_app");
    activations_.Count(Now());
    Reply(res, 200, {{"success", true}});
}

}  // namespace zarvel::score
