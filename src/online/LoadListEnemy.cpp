#include "online/LoadListEnemy.h"

#include <charconv>

#include "online/ScoreRequests.h"
#include "state/Modules.h"

namespace zarvel {

using namespace platform;

LoadListEnemy::LoadListEnemy() {
    RegisterMethod("PostScoreWorld", [this] { PostScoreWorld(); });
    RegisterMethod("PostScoreFBNew", [this] { PostScoreFBNew(); });
    RegisterMethod("GetScoreFBNew", [this] { GetScoreFBNew(); });
}

void LoadListEnemy::CallStart() {
    statusPost = false;
    Modules::fbAvatarEnemy.clear();
    Modules::fbNameEnemy.clear();
    Modules::fbHighScore.clear();
    if (Modules::countryEnemy == 1) {
        PostScore();
        Invoke("PostScoreWorld", 0);
    } else {
        // Friends as rivals come from the social network front once it is signed in.
        Invoke("PostScoreFBNew", 0);
        Invoke("GetScoreFBNew", 0);
    }
}

void LoadListEnemy::PostScore() {
    StartTask(ScoreRequests::Post([this](bool accepted) { statusPost = accepted; }));
}

void LoadListEnemy::PostScoreWorld() {
    if (!statusPost) {
        Invoke("PostScoreWorld", 1);
        return;
    }
    GetScoreCountry();
}

void LoadListEnemy::GetScoreCountry() {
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
        if (double(score) < Modules::totalScore) continue;
        Modules::fbNameEnemy.push_back(row.name);
        Modules::fbHighScore.push_back(float(score));
        Modules::fbAvatarEnemy.push_back(row.avatar);
    }
}

void LoadListEnemy::PostScoreFBNew() {
    // The social network front signs the player in; until it exists and has, keep asking.
    Invoke("PostScoreFBNew", 1);
}

void LoadListEnemy::GetScoreFBNew() {
    Invoke("GetScoreFBNew", 1);
}

}  // namespace zarvel
