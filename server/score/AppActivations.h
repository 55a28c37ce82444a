#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "GraphDatabase.h"

namespace zarvel::score {

// The game's app activations, counted per day (UTC) in the database; the counts of the
// last days go to the service's stats file when one is set.
class AppActivations {
public:
    static constexpr int kDaysShown = 31;

    AppActivations(GraphDatabase& db, std::string statsFile)
        : db_(db), statsFile_(std::move(statsFile)) {}

    // Counts one activation on the day of `now`; that day's count.
    int64_t Count(int64_t now);
    // The newest days first.
    std::vector<std::pair<std::string, int64_t>> Recent();

    // "2026-12-23".
    static std::string Day(int64_t now);

private:
    void WriteStats();

    GraphDatabase& db_;
    std::string statsFile_;
    std::mutex writing_;
};

}  // namespace zarvel::score
