#pragma once
#include <memory>
#include <string>
#include <vector>

#include "online/BoardList.h"
#include "platform/core/Behaviour.h"
#include "platform/social/SocialClient.h"

namespace zarvel::platform {
struct PictureResult;
}

namespace zarvel {

// One entry of a scores reply.
struct FriendScore {
    long long score = 0;
    std::string name;
    std::string id;
};

// The game's one front to the social network: the sign-in and its coin bonus, the
// player's name and picture, the score kept on the network and the friends' scores (the
// rankings page's friends board and, in rival mode, the rivals of a run), invitations and
// shares. Lives for the whole game.
class FacebookController : public platform::Behaviour {
public:
    using SocialClient = platform::SocialClient;

    const BoardTemplate* panelListFriend = nullptr;
    // The friends list built from the last scores reply, until a page takes it.
    platform::GameObject* panelGetInfo = nullptr;
    bool isPostDone = false;
    bool isGetDone = false;
    bool getEnemy = true;
    bool checkScore = true;
    int oldScore = 0;
    bool postNewScore = true;
    std::vector<FriendScore> scoresList;
    BoardList::SpriteList listAvatarFriend;

    FacebookController();
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    void SetInit();
    // The game back from the background (pauseStatus false).
    void OnApplicationPause(bool pauseStatus);
    void FBlogin();
    void LoginReadCallback(const SocialClient::LoginResult& result);
    void DealWithFBMenus(bool isLoggedIn);
    void DisplayUsername(const SocialClient::GraphReply& result);
    void DisplayProfilePic(const platform::PictureResult& result);
    void PostScore(bool check);
    void GetScores();
    // The friends' scores once the last post was answered (the post-done flag is then
    // cleared); false while it waits, so that its caller asks again later.
    bool GetScoresAfterPost();
    void OnGetScore(const SocialClient::GraphReply& result);
    void OnPostScore(const SocialClient::GraphReply& result);
    static std::vector<FriendScore> DeserializeScores(const std::string& response);
    // "/" + id + "/picture", then "?g" and each given option in the order width, height,
    // type (width or height 0 and an empty type are not given).
    static std::string GetPictureURL(const std::string& id, int width, int height,
                                     const std::string& type);
    // The public picture address of an account (no token needed).
    static std::string PublicPicture(const std::string& id);
    // The part of a name before its first space.
    static std::string FirstName(const std::string& name);
    void InviteFriends();
    void ShareWithFriends();

    static FacebookController* Current();
    // Signed in to the network now (the client is there and holds an unexpired token).
    static bool IsLoggedIn();

private:
    SocialClient* Client() const;
    // Whether this front has seen the player signed in: a sign-in made elsewhere (a share
    // or an invitation asks for one) is handled as one made here.
    bool seenLoggedIn_ = false;
    void BuildList();
    std::shared_ptr<FacebookController*> self_ = std::make_shared<FacebookController*>(this);
};

}  // namespace zarvel
