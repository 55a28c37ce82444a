/*
 * Counts activations in one database row per UTC day, and after each count rewrites the stats
 * file, if one is set, from the newest rows. The database holds the truth; the file is only a
 * copy, rebuilt whole each time.
 */
#include "AppActivations.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace zarvel::score {

std::string AppActivations::Day(int64_t now) {
    const time_t t = time_t(now);
    tm utc{};
    gmtime_r(&t, &utc);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
    return text;
}

int64_t AppActivations::Count(int64_t now) {
    // One statement inserts the day with 1 or raises its count, so simultaneous callers lose
    // nothing, and RETURNING gives the new count without a second read.
    const auto rows = db_.Query(
        "INSERT INTO graph_activations (day, count) VALUES ($1, 1) ON CONFLICT (day) DO UPDATE "
        "SET count = graph_activations.count + 1 RETURNING count",
        {Day(now)});
    if (!statsFile_.empty()) WriteStats();
    return std::stoll(rows.at(0).at(0));
}

std::vector<std::pair<std::string, int64_t>> AppActivations::Recent() {
    std::vector<std::pair<std::string, int64_t>> out;
    for (const auto& r : db_.Query("SELECT day, count FROM graph_activations ORDER BY day DESC "
                                   "LIMIT $1",
                                   {int64_t(kDaysShown)}))
        out.emplace_back(r[0], std::stoll(r[1]));
    return out;
}

void AppActivations::WriteStats() {
    nlohmann::json days = nlohmann::json::object();
    // The JSON object sorts its keys, so the file lists the oldest day first although Recent gives
    // the newest first.
    for (const auto& [day, count] : Recent()) days[day] = count;
    // Through a temporary file and a rename, so a reader never sees half a file.
    std::lock_guard lock(writing_);
    // Every writer uses this same temporary name, which is why the lock covers both write and
    // rename.
    const std::string temp = statsFile_ + ".tmp";
    std::ofstream(temp) << nlohmann::json{{"activations", days}}.dump() << "\n";
    std::error_code ec;
    // The error_code overload does not throw, so a failed rename does not disturb the activation
    // already counted.
    std::filesystem::rename(temp, statsFile_, ec);
}

}  // namespace zarvel::score
