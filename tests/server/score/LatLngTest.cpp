/*
 * Checks LatLng::Parse from both sides: texts that must give a latitude and longitude, and texts
 * that must give no position.
 */
#include <gtest/gtest.h>

#include "LatLng.h"

namespace zarvel::score {
namespace {

TEST(LatLngTest, ReadsPositionsAsAFloatPrintsThem) {
    const struct {
        const char* text;
        double lat, lon;
    } good[] = {
        {"48.8566,2.3522", 48.8566, 2.3522},
        {"-23.5505,-46.6333", -23.5505, -46.6333},
        {"0,0", 0, 0},
        {"90,-180", 90, -180},
        {"1E-05,2.5E+01", 1e-5, 25},
        {"-0,.5", 0, 0.5},
    };
    for (const auto& c : good) {
        const auto p = LatLng::Parse(c.text);
        // Stops here on failure, because the lines below read through p.
        ASSERT_TRUE(p) << c.text;
        EXPECT_DOUBLE_EQ(p->lat, c.lat) << c.text;
        EXPECT_DOUBLE_EQ(p->lon, c.lon) << c.text;
    }
    // 90.1 and 180.5 lie just past the limits that 90 and -180 above still meet.
    for (const char* bad :
         {"", ",", "48.8", "48.8,", ",2.3", "90.1,0", "0,180.5", "nan,0", "inf,0", "1,2,3", "+1,2",
          "48,8566,2,3522", " 48.8,2.3", "0x1,2", "1e999,0", "abc,def", "1..2,3"})
        EXPECT_FALSE(LatLng::Parse(bad)) << bad;
    EXPECT_FALSE(LatLng::Parse(std::string(40, '1') + "," + std::string(40, '1')));
}

}  // namespace
}  // namespace zarvel::score
