#pragma once
#include <vector>

#include "online/ScoreRequests.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "state/RivalListSource.h"

namespace zarvel {

class FacebookController;

// The rivals of the next run: the players of the country board whose best is at least
// the player's own (or, in friends mode, the social network's friends).
class LoadListEnemy : public platform::Behaviour, public RivalListSource {
public:
    bool statusPost = false;
    platform::Handle<platform::GameObject> fbController;

    void CallStart() override;
    void PostScore();
    void PostScoreWorld();
    void GetScoreCountry();
    void PostScoreFBNew();
    void GetScoreFBNew();

private:
    // The social network front, looked up on first use.
    FacebookController* Controller();
    // Rows at or above the player's best join the rival lists, in the reply's order.
    static void AddRivals(const std::vector<BoardRow>& rows);
};

}  // namespace zarvel
