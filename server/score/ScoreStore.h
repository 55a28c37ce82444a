#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zarvel::score {

// Where the players live. Boards are ordered by value, highest first, ties by the order
// in which the players reached that value (the reach sequence). Two backends: SQLite,
// one file for one instance, and PostgreSQL for several instances behind a balancer.
class ScoreStore {
public:
    // What one batch of posts does to one player; the backend merges it with what is
    // stored (the best score never goes down, counters add up).
    struct Delta {
        std::string idUser;
        std::string name;
        std::string avatar;
        std::string country;
        int64_t score = 0;
        int64_t scoreSeq = 0;  // reach sequence of this score, used when it beats the stored one
        int64_t win = 0;
        int64_t lose = 0;
        int64_t fail = 0;
        int64_t winSeq = 0;     // reach sequence of the last win in the batch
        std::string sealedKey;  // a device key registered by this batch, or empty
        int64_t postSeq = 0;    // the number of the player's last numbered post, 0 when none
    };
    struct Row {
        std::string name;
        std::string avatar;
        int64_t value = 0;
        std::string idUser;  // not shown; tells which boards a later post can change
    };
    // What is stored of a player with a device key.
    struct StoredPlayer {
        StoredPlayer(std::string key = {}, int64_t seq = 0)
            : sealedKey(std::move(key)), postSeq(seq) {}
        std::string sealedKey;
        int64_t postSeq;  // the number of the last numbered post accepted, 0 when none
    };
    // The players that have a device key, by idUser.
    using StoredKeys = std::unordered_map<std::string, StoredPlayer>;
    // Settles a batch: given the stored keys and the batch's number, the deltas to write.
    // May run more than once when a backend retries the transaction.
    using Settle = std::function<std::vector<Delta>(const StoredKeys&, int64_t batchNumber)>;

    virtual ~ScoreStore() = default;

    // One transaction: reads (and holds until the commit) the keys of the players named,
    // lets settle decide, writes its deltas and commits. Returns once the commit is durable; throws (with nothing
    // written) otherwise.
    virtual void Commit(const std::vector<std::string>& idUsers, const Settle& settle) = 0;

    virtual std::vector<Row> World(int limit) = 0;
    virtual std::vector<Row> Country(const std::string& country, int limit) = 0;
    // Players with at least one win, by wins.
    virtual std::vector<Row> Multiplayer(int limit) = 0;
    // How many Commit calls may run at once.
    virtual size_t Writers() const { return 1; }
    // The idUser and sealed device key of some player that has one (which one is the
    // store's choice); nothing when no player has a key.
    virtual std::optional<std::pair<std::string, std::string>> AnySealedKey() = 0;

    // "sqlite:PATH" or a "postgresql://" (or "postgres://") connection address; boards are
    // read on at most `readers` connections at once; PostgreSQL commits on up to `writers`
    // (SQLite has one writer). Throws std::runtime_error with a message for the operator.
    static std::unique_ptr<ScoreStore> Open(const std::string& url, size_t readers = 16,
                                            size_t writers = 4);
    // The address with any password replaced by "***", for the log.
    static std::string Redacted(const std::string& url);
};

}  // namespace zarvel::score
