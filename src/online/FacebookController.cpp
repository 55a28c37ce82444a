#include "online/FacebookController.h"

#include <nlohmann/json.hpp>

#include "online/AvatarPictures.h"
#include "online/PageAchievement.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/http/PictureDownload.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "state/Modules.h"

namespace zarvel {

using namespace platform;
using json = nlohmann::json;

namespace {

const std::vector<std::string> kReadPermissions = {"user_friends", "public_profile", "email"};

// A graph reply as a JSON object, or null.
json Object(const std::string& body) {
    // With exceptions turned off, malformed text parses to a discarded value, which is not an
    // object, so bad JSON ends up as null just like an array or a bare number.
    json j = json::parse(body, nullptr, false);
    return j.is_object() ? j : json();
}

// "score" read through its text form as a decimal integer; false when it is none.
bool ScoreOf(const json& value, long long& out) {
    std::string text = value.is_string() ? value.get<std::string>() : value.dump();
    // Eighteen characters always fit a long long, so no accepted text can overflow.
    if (text.empty() || text.size() > 18) return false;
    size_t used = 0;
    try {
        out = std::stoll(text, &used);
    } catch (...) {
        return false;
    }
    // stoll stops at the first character it cannot use: "12.5" gives 12 with used at 2 of 4, and
    // is refused here.
    return used == text.size();
}

}  // namespace

FacebookController::FacebookController() = default;

FacebookController* FacebookController::Current() {
    GameObject* go = Modules::facebookController.get();
    return go && !go->IsDestroyed() ? go->GetComponent<FacebookController>() : nullptr;
}

SocialClient* FacebookController::Client() const {
    return SocialClient::Current();
}

bool FacebookController::IsLoggedIn() {
    auto* client = SocialClient::Current();
    return client && client->IsInitialized() && client->IsLoggedIn();
}

void FacebookController::Awake() {
    Modules::facebookController = gameObject();
    SocialClient* client = Client();
    if (!client) {
        Log::Get().warn("social: no social network client");
        return;
    }
    if (client->IsInitialized()) {
        client->ActivateApp();
        SetInit();
        return;
    }
    client->Init([self = self_] {
        FacebookController* c = *self;
        SocialClient* social = c ? c->Client() : nullptr;
        if (!social) return;
        social->ActivateApp();
        if (social->IsLoggedIn()) {
            c->seenLoggedIn_ = true;
            c->DealWithFBMenus(true);
        }
    });
}

void FacebookController::Update() {
    SocialClient* client = Client();
    if (!client || !client->IsInitialized()) return;
    const bool loggedIn = client->IsLoggedIn();
    // Acts on the change, not on the state: LoginReadCallback sets seenLoggedIn_, so the next
    // frames skip it, and signing out clears the flag so that a later sign-in is handled again.
    if (loggedIn && !seenLoggedIn_)
        LoginReadCallback({true, false, {}, {}});
    else if (!loggedIn)
        seenLoggedIn_ = false;
}

void FacebookController::OnDestroy() {
    *self_ = nullptr;
}

void FacebookController::SetInit() {
    if (!IsLoggedIn()) return;
    seenLoggedIn_ = true;
    DealWithFBMenus(true);
}

void FacebookController::OnApplicationPause(bool pauseStatus) {
    if (pauseStatus) return;
    SocialClient* client = Client();
    if (!client) return;
    if (client->IsInitialized()) {
        client->ActivateApp();
        return;
    }
    // This path only activates the app. A session found by it is left to Update, which handles it
    // as a sign-in on a later frame.
    client->Init([self = self_] {
        if (*self && (*self)->Client()) (*self)->Client()->ActivateApp();
    });
}

// ---- sign-in --------------------------------------------------------------------------

void FacebookController::FBlogin() {
    SocialClient* client = Client();
    if (!client) return;
    client->LogInWithReadPermissions(kReadPermissions, [self = self_](const auto& result) {
        if (*self) (*self)->LoginReadCallback(result);
    });
}

void FacebookController::LoginReadCallback(const SocialClient::LoginResult& result) {
    if (!result.error.empty()) {
        Log::Get().info("social: {}", result.error);
        return;
    }
    if (result.loggedIn) {
        seenLoggedIn_ = true;
        Log::Get().info("FB is logged in");
        if (SocialClient* client = Client())
            client->LogInWithPublishPermissions({"publish_actions"}, nullptr);
        if (Modules::bonusFacebook != BonusFacebook::Yes) {
            // Once per installation: the flag is saved with the coins.
            Modules::totalCoin += 10000;
            Modules::SaveCoin();
            if (auto* page = dynamic_cast<PageAchievement*>(
                    PageBehaviour::Of(Modules::containAchievement.get()));
                page && page->textCoin && Modules::containAchievement.get()->activeInHierarchy())
                page->textCoin->SetText(std::to_string(Modules::totalCoin));
            Modules::bonusFacebook = BonusFacebook::Yes;
            Modules::SaveBonusFacebook();
        }
    } else {
        Log::Get().info("FB is not logged in");
    }
    DealWithFBMenus(result.loggedIn);
}

void FacebookController::DealWithFBMenus(bool isLoggedIn) {
    SocialClient* client = Client();
    if (!isLoggedIn || !client) return;
    // The name and picture requests are independent, and their replies may come in either order;
    // neither handler relies on the other's result.
    client->API("/me?fields=first_name", SocialClient::Method::Get,
                [self = self_](const SocialClient::GraphReply& r) {
                    if (*self) (*self)->DisplayUsername(r);
                });
    client->API(
        "/me/picture?type=square&height=128&width=128", SocialClient::Method::Get,
        [self = self_](const SocialClient::GraphReply& r) {
            if (!*self) return;
            // The graph reply is repacked as an HttpReply so that the common picture decoder, with
            // the avatar options, can check and decode it.
            HttpReply reply{r.status, r.body, r.error, {}, {}};
            (*self)->DisplayProfilePic(PictureDownload::Decode(reply, AvatarPictures::Options()));
        });
    // DisplayProfilePic builds the public link from fbID, so the id must be in place when the
    // picture reply is handled.
    Modules::fbID = client->UserId();
}

void FacebookController::DisplayUsername(const SocialClient::GraphReply& result) {
    // A failed reply becomes a null object, so one test covers a network error, bad JSON and a
    // missing field. In each case fbName keeps its earlier value.
    json j = result.ok() ? Object(result.body) : json();
    if (!j.is_object() || !j.contains("first_name") || !j["first_name"].is_string()) {
        Log::Get().info("social: no first name: {}",
                        result.ok() ? "unexpected reply" : result.error);
        return;
    }
    Modules::fbName = j["first_name"].get<std::string>();
}

void FacebookController::DisplayProfilePic(const PictureResult& result) {
    // On failure the earlier avatar and link both stay, so the two still belong together.
    if (!result.ok()) {
        Log::Get().info("social: no profile picture: {}", result.error);
        return;
    }
    Modules::fbMyAvatar = AvatarPictures::ToSprite(result);
    Modules::fbLinkAvatar = PublicPicture(Modules::fbID);
    Log::Get().debug("social: profile picture {}", Modules::fbLinkAvatar);
}

// ---- scores ---------------------------------------------------------------------------

void FacebookController::PostScore(bool check) {
    SocialClient* client = Client();
    if (!client) return;
    if (check) {
        // The sign-in may have come through an invitation or a share: its id is the one
        // whose score is read.
        if (client->IsLoggedIn()) Modules::fbID = client->UserId();
        // Must be set before GetScores, which picks its address by this flag; OnGetScore reads it
        // again when the reply arrives.
        checkScore = true;
        oldScore = 0;  // the reply says what is stored now
        GetScores();
        return;
    }
    checkScore = false;
    HttpForm form;
    // With 500 stored and a total of 620.4, postNewScore is true and 620 is sent; with 700 stored,
    // 700 is sent back unchanged. Posting even without an improvement matters, because the reply
    // is what raises isPostDone.
    form.Add("score", postNewScore ? Modules::RoundHalfEven(Modules::totalScore) : oldScore);
    client->API(
        "/me/scores", SocialClient::Method::Post,
        [self = self_](const SocialClient::GraphReply& r) {
            if (*self) (*self)->OnPostScore(r);
        },
        &form);
}

void FacebookController::OnPostScore(const SocialClient::GraphReply& result) {
    Log::Get().info("Post score {}", result.body.empty() ? result.error : result.body);
    // Raised for a failed post too, since callers waiting in GetScoresAfterPost would otherwise
    // poll forever.
    isPostDone = true;
}

void FacebookController::GetScores() {
    SocialClient* client = Client();
    if (!client) return;
    // While checking, only the record of the account in fbID is read; otherwise the app's score
    // list is.
    const std::string path =
        checkScore ? "/" + Modules::fbID + "/scores" : "/app/scores?fields=score,user.limit(30)";
    client->API(path, SocialClient::Method::Get, [self = self_](const SocialClient::GraphReply& r) {
        if (*self) (*self)->OnGetScore(r);
    });
}

bool FacebookController::GetScoresAfterPost() {
    if (!isPostDone) return false;
    // By the time isPostDone is set through the posting chain, checkScore is false, so this reads
    // the friends' scores and not the player's own record.
    GetScores();
    isPostDone = false;
    return true;
}

std::vector<FriendScore> FacebookController::DeserializeScores(const std::string& response) {
    std::vector<FriendScore> out;
    json j = Object(response);
    if (!j.is_object() || !j.contains("data") || !j["data"].is_array()) return out;
    for (const json& entry : j["data"]) {
        // A malformed entry is dropped alone and the rest keep their order. Score and user are
        // required, while a missing name or id just stays empty.
        if (!entry.is_object() || !entry.contains("score") || !entry.contains("user")) continue;
        FriendScore f;
        const json& user = entry["user"];
        if (!ScoreOf(entry["score"], f.score) || !user.is_object()) continue;
        if (user.contains("name") && user["name"].is_string()) f.name = user["name"];
        if (user.contains("id") && user["id"].is_string()) f.id = user["id"];
        out.push_back(std::move(f));
    }
    return out;
}

void FacebookController::OnGetScore(const SocialClient::GraphReply& result) {
    // The kind of reply is taken from the flag as it stands on arrival, so a read of the other
    // kind should not be started while one is outstanding.
    const bool check = checkScore;
    if (check && !result.ok()) {
        // Without the stored score the post could lower it: none is sent this time, and
        // the friends' scores are read as they are.
        Log::Get().info("social: stored score not read: {}", result.error);
        checkScore = false;
        isPostDone = true;
        return;
    }
    // The rival lists are refilled only by a friends' reply, only when a run asked for it through
    // getEnemy, and not in country mode, where LoadListEnemy fills them from the country board.
    const bool rivals = getEnemy && Modules::countryEnemy != 1 && !check;
    if (rivals) {
        // The three lists are matched by index, so they are cleared together and each rival adds
        // one item to each.
        Modules::fbNameEnemy.clear();
        Modules::fbHighScore.clear();
        Modules::fbAvatarEnemy.clear();
    }
    // A body without a data array gives an empty list, so a failed friends' read also empties the
    // board, and isGetDone is still raised below.
    scoresList = DeserializeScores(result.body);
    BuildList();
    for (const FriendScore& f : scoresList) {
        const std::string shown = FirstName(f.name);
        // A tie counts as a rival: with a total of 500, friends at 500 and 640 join and one at 499
        // does not.
        if (rivals && double(f.score) >= Modules::totalScore) {
            Modules::fbNameEnemy.push_back(shown);
            Modules::fbHighScore.push_back(float(f.score));
            Modules::fbAvatarEnemy.push_back(PublicPicture(f.id));
        }
        // Capped before narrowing to int: a stored 3000000000 becomes 2147483647 instead of
        // wrapping to a negative number. With no entry, oldScore stays at the 0 set by PostScore.
        if (check) oldScore = int(std::min<long long>(f.score, INT32_MAX));
    }
    if (!check) {
        isGetDone = true;
        // The request is used up, so later friends' reads leave the rivals alone until
        // LoadListEnemy sets getEnemy again.
        getEnemy = false;
        return;
    }
    // Strictly lower: an equal stored score is sent back as it is.
    postNewScore = double(oldScore) < Modules::totalScore;
    PostScore(false);
}

void FacebookController::BuildList() {
    // A list still held here is destroyed before its replacement is built. This comes before the
    // template check, so without a template the old list goes and none takes its place.
    if (panelGetInfo && !panelGetInfo->IsDestroyed()) GameObject::Destroy(panelGetInfo);
    panelGetInfo = nullptr;
    listAvatarFriend.clear();
    if (!panelListFriend) return;
    std::vector<BoardRow> rows;
    for (size_t i = 0; i < scoresList.size(); ++i) {
        const FriendScore& f = scoresList[i];
        rows.push_back({int(i), FirstName(f.name), PublicPicture(f.id), std::to_string(f.score)});
    }
    panelGetInfo = BoardList::Build(*panelListFriend, rows, &transform(), listAvatarFriend, true);
}

std::string FacebookController::GetPictureURL(const std::string& id, int width, int height,
                                              const std::string& type) {
    std::string url = "/" + id + "/picture";
    if (width == 0 && height == 0 && type.empty()) return url;
    // The bare "g" lets every option start with "&", whichever is first: id 42 at 128 by 128 gives
    // "/42/picture?g&width=128&height=128".
    url += "?g";
    if (width) url += "&width=" + std::to_string(width);
    if (height) url += "&height=" + std::to_string(height);
    if (!type.empty()) url += "&type=" + type;
    return url;
}

std::string FacebookController::PublicPicture(const std::string& id) {
    SocialClient* client = SocialClient::Current();
    // The text "Null" stands for no picture, so the lists still get an item for an entry without
    // an id and stay aligned.
    if (!client || id.empty() || id == "Null") return "Null";
    return client->graphBase() + GetPictureURL(id, 128, 128, "");
}

std::string FacebookController::FirstName(const std::string& name) {
    // Without a space, find returns npos and substr keeps the whole name; a name that starts with
    // a space gives an empty text.
    return name.substr(0, name.find(' '));
}

// ---- invitations and shares for controls ----------------------------------------------

void FacebookController::InviteFriends() {
    if (SocialClient* client = Client())
        client->AppRequest("This game is awesome, join me. now.", "Invite your friends to join you",
                           100, nullptr);
}

void FacebookController::ShareWithFriends() {
    if (SocialClient* client = Client()) client->ShareLink({"", "Name", "CAP", "DES", ""}, nullptr);
}

}  // namespace zarvel
