// The reverse geocoder held against the GeoNames gazetteer of every town of 1,000 people
// or more: the share it answers right, of all towns and of the capitals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "Gazetteer.h"
#include "Geocoder.h"

namespace zarvel::score {
namespace {

// Areas whose country is disputed, where the atlas draws one side's border and the
// gazetteer files the towns under the other: either answer is right there.
struct Disputed {
    const char* area;
    const char* gazetteer;
    const char* atlas;
    double west, south, east, north;
};
constexpr Disputed kDisputed[] = {
    {"Crimea", "UA", "RU", 32.4, 44.3, 36.7, 46.3},
    {"West Bank and Gaza", "IL", "PS", 34.2, 31.2, 35.6, 32.6},
    {"West Bank and Gaza", "PS", "IL", 34.2, 31.2, 35.6, 32.6},
    {"Golan Heights", "SY", "IL", 35.6, 32.6, 36.0, 33.4},
    {"Western Sahara", "EH", "MA", -17.2, 20.7, -8.6, 27.7},
    {"southern Kuril Islands", "JP", "RU", 145.0, 43.3, 149.0, 46.0},
};

bool InDispute(const test::Gazetteer::Town& t, const std::string& answer) {
    return std::any_of(std::begin(kDisputed), std::end(kDisputed), [&](const Disputed& d) {
        return t.country == d.gazetteer && answer == d.atlas && t.lon >= d.west &&
               t.lon <= d.east && t.lat >= d.south && t.lat <= d.north;
    });
}

TEST(GazetteerAccuracyTest, AnswersTheTownsAndCapitalsOfTheWorld) {
    const auto geo =
        Geocoder::Load(ZARVEL_SCORE_BORDERS_DIR, ZARVEL_SCORE_CONTENT_DIR "/border-names.txt");
    const auto towns = test::Gazetteer::Load(ZARVEL_SCORE_BORDERS_DIR);
    size_t right = 0, exact = 0, unanswered = 0, capitals = 0, capitalsRight = 0;
    std::map<std::pair<std::string, std::string>, int> wrong;
    for (const auto& t : towns) {
        const Geocoder::Country* found = geo->Find(t.lat, t.lon);
        const std::string answer = found ? found->code : "";
        const bool ok = answer == t.country || InDispute(t, answer);
        exact += answer == t.country;
        right += ok;
        unanswered += !found;
        capitals += t.capital;
        capitalsRight += t.capital && ok;
        if (!ok) ++wrong[{t.country, found ? answer : "nothing"}];
        if (t.capital && !ok)
            std::printf("capital %s (%s) answers %s\n", t.name.c_str(), t.country.c_str(),
                        found ? answer.c_str() : "nothing");
    }
    const double share = 100.0 * double(right) / double(towns.size());
    const double capitalShare = 100.0 * double(capitalsRight) / double(capitals);
    std::printf(
        "%zu towns: %.2f%% right (%.2f%% the gazetteer's own code), %zu unanswered; "
        "%zu capitals: %.2f%% right\n",
        towns.size(), share, 100.0 * double(exact) / double(towns.size()), unanswered, capitals,
        capitalShare);
    std::vector<std::pair<int, std::pair<std::string, std::string>>> worst;
    for (const auto& [pair, count] : wrong) worst.push_back({count, pair});
    std::sort(worst.rbegin(), worst.rend());
    for (size_t i = 0; i < std::min<size_t>(worst.size(), 12); ++i)
        std::printf("  %4d towns of %s answer %s\n", worst[i].first, worst[i].second.first.c_str(),
                    worst[i].second.second.c_str());
    RecordProperty("towns_right_percent", std::to_string(share));
    RecordProperty("capitals_right_percent", std::to_string(capitalShare));

    EXPECT_GT(towns.size(), 100000u);
    EXPECT_GT(capitals, 200u);
    EXPECT_GE(share, 99.5);
    EXPECT_GE(capitalShare, 98.0);
}

}  // namespace
}  // namespace zarvel::score
