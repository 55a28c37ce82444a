#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/http/HttpForm.h"
#include "platform/http/HttpRequest.h"
#include "platform/http/PictureDownload.h"
#include "platform/social/SocialToken.h"

namespace zarvel::platform {

class GameObject;

// The social network client on our own friends service (the "graph" address). It signs
// the player in by the device flow on a page of its own (the short code, the address and
// a way to the browser), keeps the sign-in in the store it is given, makes graph requests
// with the player's token, and shows its own share and invite pages. Completions run on
// the main loop, never inside the call that started them.
class SocialClient : public EngineSystem {
public:
    enum class Method { Get, Post };

    struct GraphReply {
        int status = 0;
        std::string body;   // as it came, at most kMaxReplyBytes
        std::string error;  // empty for a reply below 400
        bool ok() const { return error.empty(); }
    };
    struct LoginResult {
        bool loggedIn = false;
        bool cancelled = false;
        std::string error;
        std::vector<std::string> permissions;
    };
    struct ShareContent {
        std::string link, title, caption, description, picture;
    };
    struct ShareResult {
        bool posted = false;
        bool cancelled = false;
        std::string postId;
        std::string error;
    };
    struct AppRequestResult {
        bool cancelled = false;
        std::string error;
        // {"request":"<id>","to":"id1,id2"}: those who came through the invitation.
        std::string raw;
    };
    using GraphCallback = std::function<void(const GraphReply&)>;
    using LoginCallback = std::function<void(const LoginResult&)>;
    using ShareCallback = std::function<void(const ShareResult&)>;
    using AppRequestCallback = std::function<void(const AppRequestResult&)>;

    static constexpr size_t kMaxReplyBytes = size_t(256) << 10;
    static constexpr const char* kClientId = "zarvel";

    SocialClient(std::string graphBase, std::unique_ptr<SocialTokenStore> store);
    ~SocialClient() override;
    SocialClient(const SocialClient&) = delete;
    SocialClient& operator=(const SocialClient&) = delete;

    static SocialClient* Current();
    void BeginFrame() override;

    // Reads the kept sign-in; onDone runs on the next frame.
    void Init(std::function<void()> onDone = {});
    bool IsInitialized() const { return initialized_; }
    // Tells the service the game came to the front (counted per day).
    void ActivateApp();

    void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                  LoginCallback callback);
    void LogInWithPublishPermissions(const std::vector<std::string>& permissions,
                                     LoginCallback callback);
    // A kept, unexpired sign-in; an expired one is dropped here.
    bool IsLoggedIn();
    std::string UserId();
    // Signs out: the kept sign-in is dropped and the service is asked to revoke its token.
    void LogOut();

    // path with its query, from the graph root ("/me?fields=first_name").
    void API(const std::string& path, Method method, GraphCallback callback,
             const HttpForm* form = nullptr);
    // The share page; "Share" posts to the player's feed (signing in first when needed).
    void ShareLink(const ShareContent& content, ShareCallback callback);
    // Makes an invitation and shows its link on the invite page until "Done".
    void AppRequest(const std::string& message, const std::string& title, int maxRecipients,
                    AppRequestCallback callback);

    const std::string& graphBase() const { return base_; }
    // The pages while they show (null otherwise), for their buttons and tests.
    GameObject* loginPage() const { return loginPage_; }
    GameObject* sharePage() const { return sharePage_; }
    GameObject* invitePage() const { return invitePage_; }
    // The sign-in code shown now, empty when no sign-in is under way.
    const std::string& userCode() const { return login_ ? login_->userCode : kEmpty; }
    const std::string& lastClipboard() const { return clipboard_; }

    // The page buttons.
    void OpenVerificationPage();
    void CancelLogin();
    void ConfirmShare();
    void CancelShare();
    void CopyInviteLink();
    void FinishInvite();

    // Wall-clock seconds since the epoch; replaceable for tests of expiry.
    std::function<long long()> clock;

private:
    struct PendingLogin {
        std::string deviceCode, userCode, verificationUri, verificationUriComplete;
        std::chrono::steady_clock::time_point deadline, nextPoll;
        double interval = 5;
        HttpRequest poll;
    };
    struct PendingInvite {
        std::string requestId, link, lastRaw;
        std::chrono::steady_clock::time_point nextPoll;
        HttpRequest poll;
        AppRequestCallback callback;
    };
    void StartLogin(std::vector<std::string> permissions, LoginCallback callback);
    void OnDeviceCode(const HttpReply& reply);
    void PollToken();
    void OnToken(const HttpReply& reply);
    void FinishLogin(LoginResult result);
    void PollInvite(bool finishing);
    void CompleteInvite(AppRequestResult result);
    void CloseSharePage();
    void PostShare();
    HttpOptions Options(bool authorised) const;
    // Runs fn on the next frame.
    void Later(std::function<void()> fn);

    static const std::string kEmpty;
    std::string base_;
    std::unique_ptr<SocialTokenStore> store_;
    std::optional<SocialToken> token_;
    bool initialized_ = false;
    std::vector<std::function<void()>> later_;
    std::vector<HttpRequest> requests_;  // graph calls in flight
    std::optional<PendingLogin> login_;
    HttpRequest codeRequest_;
    bool codeRequested_ = false;
    std::vector<LoginCallback> loginCallbacks_;
    std::vector<std::string> permissions_;
    GameObject *loginPage_ = nullptr, *sharePage_ = nullptr, *invitePage_ = nullptr;
    ShareContent share_;
    ShareCallback shareCallback_;
    HttpRequest sharePost_;
    PictureDownload sharePicture_;
    std::optional<PendingInvite> invite_;
    HttpRequest inviteCreate_;
    std::string clipboard_;
    std::shared_ptr<SocialClient*> self_ = std::make_shared<SocialClient*>(this);
};

}  // namespace zarvel::platform
