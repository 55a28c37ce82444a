#include "online/LoadListEnemy.h"

#include <charconv>

#include "online/FacebookController.h"
#include "online/ScoreRequests.h"
#include "platform/core/GameObject.h"
#include "state/Modules.h"

namespace zarvel {

using namespace platform;

void LoadListEnemy::CallStart() {
    statusPost = false;
    Modules::fbAvatarEnemy.clear();
    Modules::fbNameEnemy.clear();
    Modules::fbHighScore.clear();
    if (Modules::countryEnemy == 1) {
        PostScore();
        Invoke(&LoadListEnemy::PostScoreWorld, 0);
    } else {
        // Friends as rivals: the social network front posts (never lowering the kept
        // score), then its friends reply fills the rival lists.
        if (auto* fb = Controller()) {
            fb->isPostDone = false;
            fb->isGetDone = false;
            fb->getEnemy = true;
        }
        Invoke(&LoadListEnemy::PostScoreFBNew, 0);
        Invoke(&LoadListEnemy::GetScoreFBNew, 0);
    }
}

FacebookController* LoadListEnemy::Controller() {
    if (GameObject* kept = fbController.get(); !kept || kept->IsDestroyed())
        fbController = Modules::facebookController;
    GameObject* fb = fbController.get();
    return fb && !fb->IsDestroyed() ? fb->GetComponent<FacebookController>() : nullptr;
}

void LoadListEnemy::PostScore() {
    StartTask(ScoreRequests::Post([this](bool accepted) { statusPost = accepted; }));
}

void LoadListEnemy::PostScoreWorld() {
    if (!statusPost) {
        Invoke(&LoadListEnemy::PostScoreWorld, 1);
        return;
    }
    GetScoreCountry();
}

void LoadListEnemy::GetScoreCountry() {
    // The callback captures nothing, as AddRivals is static and writes only to Modules, so it does
    // not depend on this object.
    StartTask(ScoreRequests::FetchBoard(ScoreRequests::Board::Country,
                                        [](std::vector<BoardRow> rows) { AddRivals(rows); }));
}

void LoadListEnemy::AddRivals(const std::vector<BoardRow>& rows) {
    for (const BoardRow& row : rows) {
        long long score = 0;
        auto [p, ec] =
            std::from_chars(row.value.data(), row.value.data() + row.value.size(), score);
        // A value that is no decimal integer is outside the protocol: the row is skipped.
        if (ec != std::errc() || p != row.value.data() + row.value.size()) continue;
        // A score equal to the player's own stays in: with a total of 500, 500 joins and 499 does
        // not.
        if (double(score) < Modules::totalScore) continue;
        Modules::fbNameEnemy.push_back(row.name);
        Modules::fbHighScore.push_back(float(score));
        Modules::fbAvatarEnemy.push_back(row.avatar);
    }
}

void LoadListEnemy::PostScoreFBNew() {
    FacebookController* fb = Controller();
    if (!fb || !FacebookController::IsLoggedIn()) {
        Invoke(&LoadListEnemy::PostScoreFBNew, 1);
        return;
    }
    fb->PostScore(true);
}

void LoadListEnemy::GetScoreFBNew() {
    FacebookController* fb = Controller();
    if (!fb || !fb->GetScoresAfterPost()) Invoke(&LoadListEnemy::GetScoreFBNew, 1);
}

}  // namespace zarvel
