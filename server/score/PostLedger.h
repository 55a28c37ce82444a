#pragma once
#include <string>
#include <vector>

#include "KeySeal.h"
#include "ScorePost.h"
#include "ScoreStore.h"

namespace zarvel::score {

// Settles a batch of posts in the order they arrived: checks each against its player's
// device key (registering a key offered on first use) and the number of the player's
// last post, then spends the player's allowance, and folds the accepted ones into one
// delta per player. Every post gets its answer: "Done" or a short refusal.
class PostLedger {
public:
    static constexpr const char* kDone = "Done";
    static constexpr const char* kReplayed = "Replayed post";
    static constexpr const char* kUnnumbered = "Unnumbered post: update the game";
    static constexpr const char* kTooMany = "Too many posts";
    // Reach sequence = batch number * kSeqPerBatch + position in the batch.
    static constexpr int64_t kSeqPerBatch = int64_t(1) << 20;

    explicit PostLedger(const KeySeal& seal) : seal_(seal) {}

    std::vector<ScoreStore::Delta> Settle(const std::vector<ScorePost>& posts,
                                          const ScoreStore::StoredKeys& stored, int64_t batchNumber,
                                          std::vector<std::string>& replies) const;

private:
    const KeySeal& seal_;
};

}  // namespace zarvel::score
