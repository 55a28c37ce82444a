#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ScoreStore.h"

namespace zarvel::score {

// What the service knows of the runs behind posted scores: each claim (a player, a
// posted score and the replay that is to prove it) with its state, and each player's best
// verified score, which the verified boards show. Two backends, as for the scores: a
// SQLite file beside them, or the same PostgreSQL database; a claim is durable before its
// post is answered.
class VerificationStore {
public:
    enum class State { Pending, Verified, Refused };
    static const char* StateName(State state);

    // How many claims of one player may wait for a verifier at once.
    static constexpr int64_t kMaxPendingPerPlayer = 16;

    struct Claim {
        std::string idUser;
        std::string name;
        std::string avatar;
        std::string country;
        int64_t score = 0;
        std::string digest;   // of the replay
        std::string version;  // of the game that recorded it
        std::string replay;   // the file
        std::string problem;  // set when the replay could not be read: refused at once
    };
    // What a post's claim came to.
    struct Filed {
        int64_t id = 0;  // 0 when nothing was filed (the player has too many waiting)
        State state = State::Pending;
        std::string reason;
        bool fresh = false;  // a new claim a verifier has to look at
    };
    struct Job {
        int64_t id = 0;
        std::string idUser;
        int64_t score = 0;
        std::string version;
        std::string replay;
    };
    struct Outcome {
        int64_t score = 0;
        State state = State::Pending;
        std::string reason;
    };

    virtual ~VerificationStore() = default;

    // Files a post's claim. A replay another player claimed first is refused; the same
    // player, score and replay again is the claim already filed.
    virtual Filed File(const Claim& claim) = 0;
    // Waiting claims of one game version, oldest first, after the id `after`.
    virtual std::vector<Job> Pending(const std::string& version, int64_t after, int limit) = 0;
    // A verifier's answer; a verified claim raises the player's verified best.
    virtual void Settle(int64_t id, bool verified, const std::string& reason) = 0;
    // The player's latest claims, newest first.
    virtual std::vector<Outcome> Outcomes(const std::string& idUser, int limit) = 0;

    virtual std::vector<ScoreStore::Row> World(int limit) = 0;
    virtual std::vector<ScoreStore::Row> Country(const std::string& country, int limit) = 0;
    // The best verified scores of those of the players that have one, by idUser.
    virtual std::unordered_map<std::string, int64_t> Bests(
        const std::vector<std::string>& idUsers) = 0;

    // "sqlite:PATH" (or a bare path) or a "postgresql://" (or "postgres://") address.
    // Throws std::runtime_error with a message for the operator.
    static std::unique_ptr<VerificationStore> Open(const std::string& url);
};

}  // namespace zarvel::score
