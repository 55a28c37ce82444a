#include "platform/social/SocialClient.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/http/PictureDownload.h"
#include "platform/social/SocialPages.h"
#include "platform/ui/Text.h"

namespace zarvel::platform {

namespace {

using Clock = std::chrono::steady_clock;
using json = nlohmann::json;

constexpr double kInvitePollSeconds = 2;
constexpr double kSlowDownStep = 5;  // seconds added to the interval at each "slow_down"
// Also the limit for an access token, not only for the device code.
constexpr size_t kMaxCodeBytes = 512;

Clock::duration Secs(double s) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
}

// A JSON object from a reply, or null.
json Object(const std::string& body) {
    // The last argument turns exceptions off: broken text gives a discarded value, which is no
    // object and so ends up as null here.
    json j = json::parse(body, nullptr, false);
    return j.is_object() ? j : json();
}

// A missing key, a value of another type and a null `j` all give an empty string, so callers need
// a single check for emptiness.
std::string Str(const json& j, const char* key) {
    if (!j.is_object()) return {};
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

double Num(const json& j, const char* key, double fallback) {
    if (!j.is_object()) return fallback;
    auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<double>() : fallback;
}

// Account and request ids are decimal strings.
bool IsId(const std::string& id) {
    // Digits only, so an id can be put into a request path as it is, which PollInvite does.
    return !id.empty() && id.size() <= 32 &&
           std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The error text of a failed graph reply: the service's message when it sent one.
std::string ReplyError(const HttpReply& reply) {
    // Two shapes are understood: {"error": {"message": "x"}} and {"error": "x"} both give x. Other
    // bodies fall through to the transfer's own error.
    json j = Object(reply.body);
    if (j.is_object() && j.contains("error")) {
        const json& e = j["error"];
        if (e.is_object() && e.contains("message") && e["message"].is_string())
            return e["message"].get<std::string>();
        if (e.is_string()) return e.get<std::string>();
    }
    return reply.error.empty() ? "unexpected reply" : reply.error;
}

}  // namespace

const std::string SocialClient::kEmpty;

SocialClient::SocialClient(std::string graphBase, std::unique_ptr<SocialTokenStore> store)
    : base_(std::move(graphBase)), store_(std::move(store)) {
    while (!base_.empty() && base_.back() == '/') base_.pop_back();
    // Without a store the sign-in is kept in memory, and the rest of the class can use store_
    // without a null check.
    if (!store_) store_ = std::make_unique<MemoryTokenStore>();
    // Wall-clock seconds, because expiresAt is saved with the token and must still mean something
    // after a restart. The polling times use the steady clock instead, which a change of the
    // system time does not move.
    clock = [] {
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
}

// Sign-in callbacks hold their own copy of self_, so after this they find null and leave the
// client alone.
SocialClient::~SocialClient() {
    // The pages go with the scene the engine tears down; only the pointers are dropped.
    *self_ = nullptr;
}

SocialClient* SocialClient::Current() {
    return Engine::Get().GetSystem<SocialClient>();
}

// Puts the call off to a later BeginFrame, so game code gets its answer after the method it called
// has returned and may start something new from there.
void SocialClient::Later(std::function<void()> fn) {
    later_.push_back(std::move(fn));
}

HttpOptions SocialClient::Options(bool authorised) const {
    HttpOptions o;
    o.maxReplyBytes = kMaxReplyBytes;
    o.maxRedirects = 0;  // a token is never carried to another address
    // With no token the header is simply left out and the request goes unsigned. Expiry is not
    // looked at here; callers that care ask IsLoggedIn() first.
    if (authorised && token_) o.headers.push_back("Authorization: Bearer " + token_->accessToken);
    return o;
}

void SocialClient::BeginFrame() {
    // Completions queued before this frame; those they queue wait for the next one.
    auto due = std::move(later_);
    // A moved-from vector has no promised content, so it is emptied explicitly. The loop runs over
    // `due`, which lets the functions append to later_ meanwhile.
    later_.clear();
    for (auto& fn : due) fn();

    std::erase_if(requests_, [](const HttpRequest& r) { return r.isDone(); });
    const auto now = Clock::now();
    if (login_) {
        // Expiry comes before polling: when both are due, the sign-in ends and no further request
        // is sent. A poll still in flight also holds back the next one.
        if (now >= login_->deadline) {
            FinishLogin({false, false, "the sign-in code expired", {}});
        } else if (now >= login_->nextPoll && (!login_->poll.valid() || login_->poll.isDone())) {
            PollToken();
        }
    }
    if (invite_ && now >= invite_->nextPoll && (!invite_->poll.valid() || invite_->poll.isDone()))
        PollInvite(false);
}

// ---- start and activation -------------------------------------------------------------

void SocialClient::Init(std::function<void()> onDone) {
    token_ = store_->Load();
    // A stored token without text or with a malformed user id counts as none and is wiped from the
    // store too, so it does not return at the next start.
    if (token_ && (token_->accessToken.empty() || !IsId(token_->userId))) {
        token_.reset();
        store_->Clear();
    }
    IsLoggedIn();  // an expired sign-in is dropped now
    initialized_ = true;
    if (onDone) Later(std::move(onDone));
}

void SocialClient::ActivateApp() {
    HttpForm form;
    form.Add("event", "activate_app");
    // IsLoggedIn() drops an expired token first, so the event is sent unsigned rather than with a
    // dead token.
    auto request = HttpRequest::PostForm(base_ + "/app/activities", form, Options(IsLoggedIn()));
    request.OnComplete([](const HttpReply& reply) {
        if (!reply.ok()) Log::Get().debug("social: activation not counted: {}", reply.error);
    });
    requests_.push_back(std::move(request));
}

// ---- sign-in --------------------------------------------------------------------------

bool SocialClient::IsLoggedIn() {
    // Not a pure query: finding an expired token removes it from memory and from the store.
    if (!token_) return false;
    // The expiry second itself no longer counts: with expiresAt 1000 the player is signed in at
    // 999 and out at 1000.
    if (clock() < token_->expiresAt) return true;
    // An expired token is as good as none: the player signs in again.
    token_.reset();
    store_->Clear();
    return false;
}

std::string SocialClient::UserId() {
    return IsLoggedIn() ? token_->userId : std::string();
}

void SocialClient::LogOut() {
    if (token_) {
        // The service forgets the token too, so that a copy of it (from the kept sign-in
        // of this machine, say) signs nobody in. Whatever the answer, this game is signed
        // out at once.
        requests_.push_back(HttpRequest::PostForm(base_ + "/me/logout", HttpForm(), Options(true)));
    }
    token_.reset();
    store_->Clear();
}

void SocialClient::LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                            LoginCallback callback) {
    StartLogin(permissions, std::move(callback));
}

void SocialClient::LogInWithPublishPermissions(const std::vector<std::string>& permissions,
                                               LoginCallback callback) {
    // Takes the same path as the read variant; the two kinds of permission make no difference to
    // the request.
    StartLogin(permissions, std::move(callback));
}

// Permissions gather in permissions_ over all calls, without duplicates. They are not sent to the
// service, only handed back in a successful LoginResult.
void SocialClient::StartLogin(std::vector<std::string> permissions, LoginCallback callback) {
    for (auto& p : permissions)
        if (std::find(permissions_.begin(), permissions_.end(), p) == permissions_.end())
            permissions_.push_back(p);
    if (IsLoggedIn()) {
        // One account grants every permission the game asks for.
        LoginResult r{true, false, {}, permissions_};
        if (callback) Later([callback, r] { callback(r); });
        return;
    }
    // Queued before the check below, so a caller who joins a running sign-in is answered by the
    // same FinishLogin as the first one.
    if (callback) loginCallbacks_.push_back(std::move(callback));
    if (login_ || codeRequested_) return;  // joins the sign-in under way
    // Bridges the time between asking for the code and having login_, when a second call would
    // otherwise start another request.
    codeRequested_ = true;
    HttpForm form;
    form.Add("client_id", kClientId);
    codeRequest_ = HttpRequest::PostForm(base_ + "/device/code", form, Options(false));
    codeRequest_.OnComplete([this](const HttpReply& reply) { OnDeviceCode(reply); });
}

void SocialClient::OnDeviceCode(const HttpReply& reply) {
    codeRequested_ = false;
    // A failed reply becomes null, which leaves every field empty and leads to the same error
    // branch as an unusable one.
    json j = reply.ok() ? Object(reply.body) : json();
    PendingLogin p;
    p.deviceCode = Str(j, "device_code");
    p.userCode = Str(j, "user_code");
    p.verificationUri = Str(j, "verification_uri");
    p.verificationUriComplete = Str(j, "verification_uri_complete");
    const double expiresIn = Num(j, "expires_in", 0);
    // The service sets the pace within 1 to 60 seconds: a missing value means 5, and 0 becomes 1.
    p.interval = std::clamp(Num(j, "interval", 5), 1.0, 60.0);
    if (p.deviceCode.empty() || p.deviceCode.size() > kMaxCodeBytes || p.userCode.empty() ||
        p.userCode.size() > 16 || !Device::IsWebAddress(p.verificationUri) || expiresIn <= 0) {
        FinishLogin({false,
                     false,
                     reply.ok() ? "the sign-in service sent no usable code" : ReplyError(reply),
                     {}});
        return;
    }
    // The complete address is optional. Cleared, it makes OpenVerificationPage fall back to the
    // plain one, which was checked above.
    if (!Device::IsWebAddress(p.verificationUriComplete)) p.verificationUriComplete.clear();
    const auto now = Clock::now();
    // An hour at most, even if the service offers 7200 seconds.
    p.deadline = now + Secs(std::min(expiresIn, 3600.0));
    p.nextPoll = now + Secs(p.interval);
    // The code is on the screen for the player to type, so it may be logged; the device
    // code that redeems it is not.
    Log::Get().info("social: sign in at {} with the code {}", p.verificationUri, p.userCode);
    // Has to be set before the page opens, since the page's texts come from it and its buttons act
    // on it.
    login_ = std::move(p);
    SocialPages::Close(loginPage_);
    loginPage_ =
        SocialPages::Login(login_->userCode, login_->verificationUri,
                           {[this] { OpenVerificationPage(); }, [this] { CancelLogin(); }});
}

void SocialClient::OpenVerificationPage() {
    if (!login_) return;
    const std::string& url = login_->verificationUriComplete.empty()
                                 ? login_->verificationUri
                                 : login_->verificationUriComplete;
    if (!Device::OpenURL(url))
        SocialPages::SetStatus(loginPage_, "No browser could be opened: type the address.");
}

// Needs login_ to be set. The next poll time is left to OnToken; until the reply arrives, the
// unfinished request keeps BeginFrame from polling again.
void SocialClient::PollToken() {
    HttpForm form;
    form.Add("device_code", login_->deviceCode);
    login_->poll = HttpRequest::PostForm(base_ + "/device/token", form, Options(false));
    login_->poll.OnComplete([this](const HttpReply& reply) { OnToken(reply); });
}

void SocialClient::OnToken(const HttpReply& reply) {
    if (!login_) return;
    // Counted from the reply, so a slow answer does not shorten the pause between two polls.
    login_->nextPoll = Clock::now() + Secs(login_->interval);
    json j = Object(reply.body);
    if (reply.status == 200) {
        SocialToken t;
        t.accessToken = Str(j, "access_token");
        t.userId = Str(j, "user_id");
        const double expiresIn = Num(j, "expires_in", 0);
        // A missing lifetime reads as 0 and is refused here, along with an empty or oversized
        // token or a bad user id.
        if (t.accessToken.empty() || t.accessToken.size() > kMaxCodeBytes || !IsId(t.userId) ||
            expiresIn <= 0) {
            FinishLogin({false, false, "the sign-in service sent no usable token", {}});
            return;
        }
        // The lifetime becomes a fixed moment: 3600 seconds received at 1000 give 4600.
        t.expiresAt = clock() + (long long)expiresIn;
        token_ = t;
        store_->Save(t);
        // Comes after token_ is set, so callbacks already find the player signed in. login_ is
        // gone afterwards, hence the return.
        FinishLogin({true, false, {}, permissions_});
        return;
    }
    const std::string error = Str(j, "error");
    if (error == "authorization_pending") return;
    if (error == "slow_down") {
        // Each such reply slows the polling for good: 5 seconds become 10, then 15, up to 60. The
        // poll time set at the top used the old interval and is replaced.
        login_->interval = std::min(60.0, login_->interval + kSlowDownStep);
        login_->nextPoll = Clock::now() + Secs(login_->interval);
        return;
    }
    if (error == "expired_token") {
        FinishLogin({false, false, "the sign-in code expired", {}});
        return;
    }
    if (error == "access_denied") {
        FinishLogin({false, false, "the sign-in was refused", {}});
        return;
    }
    // A failed transfer or a passing fault: asked again until the code expires.
    if (!reply.ok()) SocialPages::SetStatus(loginPage_, "Waiting for the service...");
}

void SocialClient::CancelLogin() {
    if (!login_ && !codeRequested_) return;
    codeRequest_ = {};
    // Without this reset the next StartLogin would wait for a code request that has been given up.
    codeRequested_ = false;
    FinishLogin({false, true, "the sign-in was cancelled", {}});
}

// The common end of a sign-in, whether it succeeded, failed, expired or was cancelled. Each
// waiting callback gets its own copy of the result in a later frame.
void SocialClient::FinishLogin(LoginResult result) {
    SocialPages::Close(loginPage_);
    login_.reset();
    // A failed sign-in reports no permissions, whatever the caller put in.
    if (!result.loggedIn) result.permissions.clear();
    auto callbacks = std::move(loginCallbacks_);
    loginCallbacks_.clear();
    for (auto& cb : callbacks) Later([cb, result] { cb(result); });
}

// ---- graph requests -------------------------------------------------------------------

void SocialClient::API(const std::string& path, Method method, GraphCallback callback,
                       const HttpForm* form) {
    const std::string url = base_ + (path.starts_with('/') ? path : "/" + path);
    const HttpOptions options = Options(IsLoggedIn());
    HttpRequest request = method == Method::Post
                              ? HttpRequest::PostForm(url, form ? *form : HttpForm(), options)
                              : HttpRequest::Get(url, options);
    request.OnComplete([this, callback = std::move(callback)](const HttpReply& reply) {
        // The service no longer takes the token (expired or revoked): signed out, with
        // nothing to revoke.
        if (reply.status == 401) {
            token_.reset();
            store_->Clear();
        }
        if (callback) callback({reply.status, reply.body, reply.error});
    });
    requests_.push_back(std::move(request));
}

// ---- sharing --------------------------------------------------------------------------

void SocialClient::ShareLink(const ShareContent& content, ShareCallback callback) {
    if (sharePage_ || shareCallback_) {
        // Only one share is open at a time. The old callback is moved out first because
        // CloseSharePage clears it, and its owner is told the share was cancelled.
        auto old = std::move(shareCallback_);
        CloseSharePage();
        if (old) Later([old] { old({false, true, {}, "replaced by another share"}); });
    }
    // Kept as a copy: PostShare reads it later, possibly after a whole sign-in.
    share_ = content;
    shareCallback_ = std::move(callback);
    sharePage_ =
        SocialPages::Share(content.title, content.caption, content.description, content.link,
                           {[this] { ConfirmShare(); }, [this] { CancelShare(); }});
    sharePicture_ = {};
    // The page is already up and does not wait for the picture, which is filled in when it
    // arrives. Without a usable address or after a failed download the page stays without one.
    if (Device::IsWebAddress(content.picture)) {
        PictureOptions o;
        o.fit = PictureFit::Square;
        o.size = 160;
        sharePicture_ = PictureDownload::Start(content.picture, o);
        sharePicture_.OnComplete([this](const PictureResult& r) {
            if (r.ok()) SocialPages::SetPicture(sharePage_, r.image);
        });
    }
}

void SocialClient::ConfirmShare() {
    // A valid sharePost_ means the post is already on its way, so a second press does not share
    // twice.
    if (!sharePage_ || sharePost_.valid()) return;
    if (IsLoggedIn()) {
        PostShare();
        return;
    }
    SocialPages::SetStatus(sharePage_, "Sign in to share");
    StartLogin({"publish_actions"}, [self = self_](const LoginResult& r) {
        SocialClient* c = *self;
        // The page may have been closed while the player was signing in; its callback was dealt
        // with then.
        if (!c || !c->sharePage_) return;
        if (r.loggedIn) {
            c->PostShare();
        } else {
            auto cb = std::move(c->shareCallback_);
            c->CloseSharePage();
            // Called directly, because a sign-in callback already runs from the queue in
            // BeginFrame.
            if (cb) cb({false, r.cancelled, {}, r.error});
        }
    });
}

void SocialClient::PostShare() {
    SocialPages::SetStatus(sharePage_, "Sharing...");
    HttpForm form;
    form.Add("link", share_.link);
    form.Add("name", share_.title);
    form.Add("description", share_.description);
    form.Add("picture", share_.picture);
    sharePost_ = HttpRequest::PostForm(base_ + "/me/feed", form, Options(true));
    sharePost_.OnComplete([this](const HttpReply& reply) {
        if (reply.status == 401) LogOut();
        ShareResult r;
        r.postId = reply.ok() ? Str(Object(reply.body), "id") : std::string();
        // The id is the proof of a post: a successful reply without one counts as a failure.
        r.posted = !r.postId.empty();
        if (!r.posted) r.error = ReplyError(reply);
        auto cb = std::move(shareCallback_);
        CloseSharePage();
        if (cb) Later([cb, r] { cb(r); });
    });
}

void SocialClient::CancelShare() {
    if (!sharePage_) return;
    auto cb = std::move(shareCallback_);
    CloseSharePage();
    if (cb) Later([cb] { cb({false, true, {}, "the share was cancelled"}); });
}

// Drops the callback without calling it. Whoever owes the caller an answer must move
// shareCallback_ out beforehand.
void SocialClient::CloseSharePage() {
    sharePost_ = {};
    sharePicture_ = {};
    shareCallback_ = nullptr;
    SocialPages::Close(sharePage_);
}

// ---- invitations ----------------------------------------------------------------------

void SocialClient::AppRequest(const std::string& message, const std::string& title,
                              int maxRecipients, AppRequestCallback callback) {
    if (invite_) CompleteInvite({true, "replaced by another invitation", invite_->lastRaw});
    // Run at once or after a sign-in, so it keeps copies of the arguments instead of references to
    // them.
    auto create = [self = self_, message, title, maxRecipients, callback]() {
        SocialClient* c = *self;
        if (!c) return;
        HttpForm form;
        form.Add("message", message);
        form.Add("title", title);
        // Kept within 1 to 100: 0 becomes 1 and 500 becomes 100.
        form.Add("max_recipients", std::clamp(maxRecipients, 1, 100));
        c->inviteCreate_ =
            HttpRequest::PostForm(c->base_ + "/me/apprequests", form, c->Options(true));
        c->inviteCreate_.OnComplete([c, callback](const HttpReply& reply) {
            if (reply.status == 401) c->LogOut();
            json j = reply.ok() ? Object(reply.body) : json();
            PendingInvite p;
            p.requestId = Str(j, "request");
            p.link = Str(j, "link");
            if (!IsId(p.requestId) || !Device::IsWebAddress(p.link)) {
                AppRequestResult r{false, ReplyError(reply), {}};
                // ReplyError is meant for failed replies and would usually have only "unexpected
                // reply" to say about this one.
                if (reply.ok()) r.error = "the service sent no invitation";
                if (callback) c->Later([callback, r] { callback(r); });
                return;
            }
            // Stands in for a poll reply in which nobody has joined, so an invitation that ends
            // before its first poll still hands over readable JSON.
            p.lastRaw = json{{"request", p.requestId}, {"to", ""}}.dump();
            p.nextPoll = Clock::now() + Secs(kInvitePollSeconds);
            p.callback = callback;
            // The link is for sharing, so it may be logged; the token is not.
            Log::Get().info("social: invitation at {}", p.link);
            // Stored before the page is made, as the page takes its link from here and its buttons
            // need it.
            c->invite_ = std::move(p);
            SocialPages::Close(c->invitePage_);
            c->invitePage_ = SocialPages::Invite(
                c->invite_->link, {[c] { c->CopyInviteLink(); }, [c] { c->FinishInvite(); }});
        });
    };
    if (IsLoggedIn()) {
        create();
        return;
    }
    StartLogin({"user_friends"}, [create, callback, self = self_](const LoginResult& r) {
        if (!*self) return;
        if (r.loggedIn)
            create();
        else if (callback)
            callback({r.cancelled, r.error, {}});
    });
}

// Needs invite_ to be set. With `finishing` the reply also closes the invitation, whether or not
// it was usable.
void SocialClient::PollInvite(bool finishing) {
    // Counted from the sending, unlike the sign-in poll; BeginFrame still waits for the running
    // request before it starts another.
    invite_->nextPoll = Clock::now() + Secs(kInvitePollSeconds);
    invite_->poll = HttpRequest::Get(base_ + "/apprequests/" + invite_->requestId, Options(true));
    invite_->poll.OnComplete([this, finishing](const HttpReply& reply) {
        if (!invite_) return;
        json j = reply.ok() ? Object(reply.body) : json();
        // The id is compared first: a null `j` gives an empty string, which cannot equal the
        // checked id, so `contains` and the lookup run on an object only.
        if (Str(j, "request") == invite_->requestId && j.contains("to") && j["to"].is_string()) {
            invite_->lastRaw = reply.body;
            const std::string to = j["to"].get<std::string>();
            // Ids are separated by commas: "12,34,56" has two commas and means 3 friends. An empty
            // text is handled apart, since it would count as 1.
            const long joined = to.empty() ? 0 : std::count(to.begin(), to.end(), ',') + 1;
            if (invitePage_)
                if (Transform* t = invitePage_->transform().Find("Panel/TextJoined"))
                    if (auto* label = t->gameObject()->GetComponent<Text>())
                        label->SetPlainText("Friends who joined: " + std::to_string(joined));
        } else if (reply.status == 401) {
            LogOut();
        }
        // If this last poll failed, lastRaw still holds the latest good answer.
        if (finishing) CompleteInvite({false, {}, invite_->lastRaw});
    });
}

void SocialClient::CopyInviteLink() {
    if (!invite_) return;
    clipboard_ = invite_->link;
    // SDL's clipboard needs the video subsystem, so without it only clipboard_ receives the link.
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_SetClipboardText(clipboard_.c_str()) != 0)
        Log::Get().warn("social: the clipboard took no text: {}", SDL_GetError());
    SocialPages::SetStatus(invitePage_, "Link copied");
}

void SocialClient::FinishInvite() {
    // The latest possible time marks an invitation that is already finishing, so a second press
    // does nothing.
    if (!invite_ || invite_->nextPoll == Clock::time_point::max()) return;
    // One last look at who came, then the page closes with that answer.
    SocialPages::SetStatus(invitePage_, "...");
    PollInvite(true);
    // Must follow PollInvite, which sets nextPoll itself. It keeps BeginFrame from starting a
    // regular poll that would replace this last one and lose its `finishing`.
    invite_->nextPoll = Clock::time_point::max();
}

// Needs invite_ to be set. The result is taken by value because callers build it from
// invite_->lastRaw, which the reset destroys; the callback is moved out for the same reason.
void SocialClient::CompleteInvite(AppRequestResult result) {
    auto cb = std::move(invite_->callback);
    SocialPages::Close(invitePage_);
    invite_.reset();
    if (cb) Later([cb, result] { cb(result); });
}

}  // namespace zarvel::platform
