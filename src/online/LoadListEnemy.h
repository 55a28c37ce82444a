#pragma once
#include "platform/core/Behaviour.h"
#include "platform/core/Task.h"
#include "platform/http/HttpForm.h"
#include "state/RivalListSource.h"

namespace zarvel {

// The rivals of the next run: the players of the country board whose best is at least
// the player's own (or, in friends mode, the social network's friends).
class LoadListEnemy : public platform::Behaviour, public RivalListSource {
public:
    bool statusPost = false;
    platform::GameObject* fbController = nullptr;

    LoadListEnemy();
    void CallStart() override;
    void PostScore();
    void PostScoreWorld();
    void GetScoreCountry();
    void PostScoreFBNew();
    void GetScoreFBNew();

private:
    platform::Task PostTask();
    platform::Task CountryTask();
};

}  // namespace zarvel
