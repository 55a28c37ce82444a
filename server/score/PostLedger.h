#pragma once
#include <string>
#include <vector>

#include "KeySeal.h"
#include "ScorePost.h"
#include "ScoreStore.h"

namespace zarvel::score {

// Settles a batch of posts in the order they arrived: checks each against its player's
// device key (registering a key offered on first use), and folds the accepted ones into
// one delta per player. Every post gets its answer: "Done" or a short refusal.
class PostLedger {
public:
    static constexpr const char* kDone = "Done";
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
