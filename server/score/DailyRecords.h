#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zarvel::score {

// The mission and the challenge of the day, from two content files of ours. Each day
// (UTC) offers one record of each list; the lists are walked in a shuffled order that
// changes every round, and no record is offered two days in a row, so a player who
// finished yesterday's is not shown it again. Every instance computes the same record
// for the same day.
//
// missions.txt lines: id;item kind;count;reward kind;reward amount
// challenges.txt lines: id;word;reward kind;min,max
// Blank lines and lines starting with "#" are skipped. The served records carry the
// id and the day (YYYYMMDD) in their first two fields:
// mission "id;day;kind;count;reward kind;amount" (6 fields),
// challenge "id;day;word;reward kind;min,max" (5 fields).
class DailyRecords {
public:
    static constexpr int kRewardKinds = 5;

    // Reads both files from dir; throws std::runtime_error naming the file and line of
    // the first fault. Each list needs at least two records.
    static DailyRecords Load(const std::string& dir);
    DailyRecords(std::vector<std::string> missions, std::vector<std::string> challenges);

    std::string Mission(int64_t day) const;
    std::string Challenge(int64_t day) const;

    // Days since 1970-01-01, UTC.
    static int64_t Today();
    // Which of count records day offers.
    static size_t Pick(int64_t day, size_t count);

    // Checks one content line; empty when it is sound, else the fault.
    static std::string CheckMission(const std::string& line);
    static std::string CheckChallenge(const std::string& line);

private:
    static std::string Dated(const std::string& record, int64_t day);

    std::vector<std::string> missions_;
    std::vector<std::string> challenges_;
};

}  // namespace zarvel::score
