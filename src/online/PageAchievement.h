#pragma once
#include <memory>
#include <vector>

#include "online/BoardList.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "state/PageBehaviour.h"

namespace zarvel::platform {
class Button;
class Image;
class Text;
struct Sprite;
}  // namespace zarvel::platform

namespace zarvel {

class CharacterCatalogue;
class FacebookController;
class PageMainGame;

// The rankings page: the player's totals and score, the chosen character, the friends,
// country, world and multiplayer boards in tabs, and after a run the offer to double the
// run's coins for a rewarded video.
class PageAchievement : public PageBehaviour {
public:
    using SpriteList = BoardList::SpriteList;

    platform::Text *textKey = nullptr, *textCoin = nullptr;
    // Count up towards the score and the coins shown.
    platform::Text *textHighScore = nullptr, *textHighCoin = nullptr;
    platform::Vec3 pointShowHero{0}, scaleShowHero{1};
    // The player's own row at the top of the friends board.
    platform::Image* fbAvatar = nullptr;
    platform::Text *fbName = nullptr, *fbScore = nullptr, *fbIndex = nullptr;
    platform::Button* doubleCoin = nullptr;
    const BoardTemplate *listTempFriend = nullptr, *listTempCountry = nullptr,
                        *listTempWorld = nullptr, *listTempMultiplayer = nullptr;
    platform::GameObject *parentListFriend = nullptr, *parentListCountry = nullptr,
                         *parentListWorld = nullptr, *parentListMultiplayer = nullptr;
    platform::GameObject* panelFBLogin = nullptr;
    // Loading indicators: A friends, B world, C country, D multiplayer.
    platform::GameObject *panelLoadingA = nullptr, *panelLoadingB = nullptr,
                         *panelLoadingC = nullptr, *panelLoadingD = nullptr;
    platform::Vec3 pointListFriend{0}, pointListCountry{0}, pointListWorld{0},
        pointListMultiplayer{0};
    platform::Handle<platform::GameObject> fbController;
    // The built lists; null until their board arrives.
    platform::GameObject *panelTopCountry = nullptr, *panelTopWorld = nullptr,
                         *panelTopMultiplayer = nullptr;
    // The friends list the social network front built, once placed.
    platform::Handle<platform::GameObject> panelTopFriend;
    platform::Handle<platform::GameObject> mainCharacter;
    platform::Color colorBlinkCoinA{1, 1, 1, 1}, colorBlinkCoinB{0, 1, 0, 1};
    platform::Color colorBlinkTextA{0, 0, 0, 1}, colorBlinkTextB{1, 1, 1, 1};
    SpriteList listAvatarCountry, listAvatarWorld, listAvatarMultiPlayer;
    // This page's score post was accepted once; never cleared.
    bool statusPost = false;

    platform::Text *textPlay = nullptr, *textScore = nullptr, *textDoubleCoin = nullptr,
                   *textNoName = nullptr, *textTopFriendA = nullptr, *textTopFriendB = nullptr,
                   *textTopFriendC = nullptr, *textTopCountryA = nullptr,
                   *textTopCountryB = nullptr, *textTopCountryC = nullptr, *textTopWorldA = nullptr,
                   *textTopWorldB = nullptr, *textTopWorldC = nullptr,
                   *textTopMultiplayerA = nullptr, *textTopMultiplayerB = nullptr,
                   *textTopMultiplayerC = nullptr, *textLoginFB = nullptr, *textNoteBonus = nullptr,
                   *textLoadingA = nullptr, *textLoadingB = nullptr, *textLoadingC = nullptr,
                   *textLoadingD = nullptr;

    // Where the character copy comes from, and the way back to the run.
    const CharacterCatalogue* catalogue = nullptr;
    PageMainGame* pageMainGame = nullptr;
    // Seconds the score and the coins take to count up.
    float timeCountUp = 1.0f;

    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;
    void CallStart() override;
    void ChangeAllLanguage() override;

    void ButtonTopFacebookClick();
    void ButtonTopCountryClick();
    void ButtonTopWorldClick();
    void ButtonTopMultiplayerClick();
    void ButtonLoginFacebook();
    void DoubleCoins();
    void ButtonPlayClick();
    void ButtonGoHomeClick() override;
    void ButtonShopClick();

    void PostScoreFacebook();
    void GetScoreFacebook();
    void GetBoardScoreFacebook();
    void PostScoreWorld();
    void BlinkDoubleCoin();
    // The rewarded video's end: obj is true when it was watched to the end.
    void CallReward(bool obj);

    // The score post and the three boards of the score service.
    void PostScore();
    void GetScoreWorld();
    void GetScoreCountry();
    void GetDataMultiplayer();

    // What the count-up texts show now.
    float shownScore() const { return score_.shown; }
    float shownCoins() const { return coins_.shown; }

private:
    struct CountUp {
        float shown = 0, target = 0;
        void Start(float to) {
            shown = 0;
            target = to;
        }
        void Step(float seconds, float delta);
    };
    bool PageShown() const;
    FacebookController* Controller() const;
    platform::GameObject* OwnRow() const;
    void ShowCounts();
    void ShowCharacter(bool afterRun);
    void ShowTab(platform::GameObject* tab);
    void SetOfferColours(bool second);
    void LoadBoard(ScoreRequests::Board board);
    // A board's rows into its list (replacing the one shown), its indicator off.
    void FillBoard(ScoreRequests::Board board, const std::vector<BoardRow>& rows);
    // The multiplayer tab of a board nobody is on yet.
    void ShowNoRaces();
    CountUp score_, coins_;
    bool rewardPaid_ = false;
    // Lets the advertising front's completion find out that the page is gone.
    std::shared_ptr<PageAchievement*> self_ = std::make_shared<PageAchievement*>(this);
};

}  // namespace zarvel
