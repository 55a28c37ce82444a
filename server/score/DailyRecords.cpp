/*
 * Reads two lists of text records, checking each line before it is kept, and picks one record of
 * each list for a given day. Load passes each file through ReadList with its own check function,
 * and the constructor takes the finished lists. Mission and Challenge then share one path: Pick
 * turns the day number into an index and Dated inserts the date into the record at that index. The
 * choice depends only on the day and the list length, so nothing is stored between calls, but
 * adding or removing a record reshuffles all days.
 */
#include "DailyRecords.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <stdexcept>

#include "PostValidator.h"

namespace zarvel::score {
namespace {

// Keeps empty parts, so n separators give n + 1 parts: "a;;b" gives three and an empty text gives
// one empty part. The field counts tested by the checks rely on this. For the last part end is
// npos, and substr cuts the oversized length to what is left.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

bool Number(const std::string& text, int64_t max, int64_t& out) {
    return PostValidator::ParseCount(text, max, out);
}

// Advances state on each call and returns a mixed copy of it. The arithmetic wraps at 64 bits, as
// unsigned types do. Instances agree on the daily record only while they run the same constants
// here and the same seed in RoundOrder.
uint64_t SplitMix(uint64_t& state) {
    uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// The order of one round: a Fisher-Yates shuffle from a fixed generator, the same on
// every machine.
std::vector<size_t> RoundOrder(int64_t round, size_t count) {
    std::vector<size_t> order(count);
    std::iota(order.begin(), order.end(), 0);
    uint64_t state = 0x5a4b7e1ull ^ static_cast<uint64_t>(round);
    // Needs count to be at least 1, since count - 1 would wrap at 0; Pick calls it with three or
    // more.
    for (size_t i = count - 1; i > 0; --i) std::swap(order[i], order[SplitMix(state) % (i + 1)]);
    return order;
}

std::vector<std::string> ReadList(const std::string& path,
                                  std::string (*check)(const std::string&)) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::vector<std::string> records;
    std::string line;
    // The number also counts blank and comment lines, so an error names the line as an editor
    // shows it.
    for (int number = 1; std::getline(in, line); ++number) {
        // Strips the carriage return of a Windows line ending first, so that a line holding
        // nothing else counts as blank and no "\r" ends up in the last field.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (const std::string fault = check(line); !fault.empty())
            throw std::runtime_error(path + ":" + std::to_string(number) + ": " + fault);
        records.push_back(line);
    }
    if (records.size() < 2) throw std::runtime_error(path + ": needs at least two records");
    return records;
}

}  // namespace

std::string DailyRecords::CheckMission(const std::string& line) {
    const auto f = Split(line, ';');
    int64_t v = 0;
    if (f.size() != 5) return "a mission has 5 fields: id;item kind;count;reward kind;amount";
    if (f[0].empty()) return "empty id";
    if (!Number(f[1], 99, v)) return "item kind is not a small number";
    if (!Number(f[2], 100000, v) || v < 1) return "count is not a positive number";
    if (!Number(f[3], kRewardKinds - 1, v)) return "unknown reward kind";
    if (!Number(f[4], 1000000, v) || v < 1) return "amount is not a positive number";
    return {};
}

std::string DailyRecords::CheckChallenge(const std::string& line) {
    const auto f = Split(line, ';');
    int64_t v = 0;
    int64_t low = 0;
    int64_t high = 0;
    if (f.size() != 4) return "a challenge has 4 fields: id;word;reward kind;min,max";
    if (f[0].empty()) return "empty id";
    if (f[1].empty()) return "empty word";
    // Compared as bytes, so lower case, spaces and each byte of a non-ASCII letter are refused.
    for (char c : f[1])
        if (c < 'A' || c > 'Z') return "the word takes capital letters A to Z only";
    if (!Number(f[2], kRewardKinds - 1, v)) return "unknown reward kind";
    const auto range = Split(f[3], ',');
    if (range.size() != 2 || !Number(range[0], 1000000, low) || !Number(range[1], 1000000, high) ||
        low < 1 || high <= low)
        return "the amount range is min,max with 1 <= min < max";
    return {};
}

DailyRecords DailyRecords::Load(const std::string& dir) {
    return DailyRecords(ReadList(dir + "/missions.txt", &CheckMission),
                        ReadList(dir + "/challenges.txt", &CheckChallenge));
}

DailyRecords::DailyRecords(std::vector<std::string> missions, std::vector<std::string> challenges)
    : missions_(std::move(missions)), challenges_(std::move(challenges)) {
    // Checked here too because lists can be passed in without Load. For an empty list Pick returns
    // 0, and Mission or Challenge would read past the end.
    if (missions_.size() < 2 || challenges_.size() < 2)
        throw std::invalid_argument("each list needs at least two records");
}

int64_t DailyRecords::Today() {
    using namespace std::chrono;
    // floor rounds towards the earlier day, where a plain cast would round towards zero and be a
    // day off for times before 1970.
    return floor<days>(system_clock::now()).time_since_epoch().count();
}

size_t DailyRecords::Pick(int64_t day, size_t count) {
    if (count < 2) return 0;
    // With two records the swap further down would move the round's last entry, so they simply
    // alternate. The double remainder keeps the index positive: day -1 gives -1, then 1.
    if (count == 2) return size_t(((day % 2) + 2) % 2);
    const int64_t n = int64_t(count);
    // Division rounded down, so that rounds stay whole before day 0. For n = 5, day 7 is position
    // 2 of round 1, and day -1 is round -(5 / 5) = -1, position -1 + 5 = 4.
    const int64_t round = day >= 0 ? day / n : -((-day + n - 1) / n);
    const size_t position = size_t(day - round * n);
    std::vector<size_t> order = RoundOrder(round, count);
    // The first day of a round must not repeat the last day of the one before. With three
    // or more records the swap below never moves a round's last entry, so the previous
    // round's last day is its shuffle's last entry.
    if (order[0] == RoundOrder(round - 1, count).back()) std::swap(order[0], order[1]);
    return order[position];
}

std::string DailyRecords::Dated(const std::string& record, int64_t day) {
    using namespace std::chrono;
    const year_month_day date{sys_days{days{day}}};
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "%04d%02u%02u", int(date.year()), unsigned(date.month()),
                  unsigned(date.day()));
    // On day 0 "m1;3;10;0;50" becomes "m1;19700101;3;10;0;50". The record must contain a ';':
    // without one the second substr throws std::out_of_range.
    const size_t firstSeparator = record.find(';');
    return record.substr(0, firstSeparator) + ";" + stamp + record.substr(firstSeparator);
}

std::string DailyRecords::Mission(int64_t day) const {
    return Dated(missions_[Pick(day, missions_.size())], day);
}

std::string DailyRecords::Challenge(int64_t day) const {
    return Dated(challenges_[Pick(day, challenges_.size())], day);
}

}  // namespace zarvel::score
