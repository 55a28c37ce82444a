// The reverse geocoder on the real border data: towns near borders, coasts, small islands
// and the 180th meridian, and open sea that must stay without an answer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include "Geocoder.h"

namespace zarvel::score {
namespace {

struct Case {
    const char* place;
    double lat, lon;
    const char* country;  // null: no answer
};

class GeocoderTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        geo_ =
            Geocoder::Load(ZARVEL_SCORE_BORDERS_DIR, ZARVEL_SCORE_CONTENT_DIR "/border-names.txt")
                .release();
    }
    static void TearDownTestSuite() {
        delete geo_;
        geo_ = nullptr;
    }
    static void Expect(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            const Geocoder::Country* found = geo_->Find(c.lat, c.lon);
            if (c.country)
                EXPECT_EQ(found ? found->code : "nothing", c.country)
                    << c.place << " " << c.lat << "," << c.lon;
            else
                EXPECT_EQ(found, nullptr)
                    << c.place << " " << c.lat << "," << c.lon << " answers " << found->code;
        }
    }
    static Geocoder* geo_;
};
Geocoder* GeocoderTest::geo_ = nullptr;

TEST_F(GeocoderTest, BordersAcrossThe180thMeridianHoldOnlyTheirOwnLand) {
    Expect({
        // The band of Chukotka's coast, 65 to 69 degrees north, round the world.
        {"Bodo", 67.28, 14.40, "NO"},
        {"Narvik", 68.43, 17.43, "NO"},
        {"Kiruna", 67.85, 20.22, "SE"},
        {"Rovaniemi", 66.50, 25.70, "FI"},
        {"Akureyri", 65.68, -18.09, "IS"},
        {"Inuvik", 68.36, -133.72, "CA"},
        {"Alaska, Yukon flats", 66.5, -150, "US"},
        {"Vorkuta", 67.50, 64.00, "RU"},
        {"Salekhard", 66.53, 66.60, "RU"},
        {"Norwegian Sea", 67.0, 2.0, nullptr},
        {"Greenland Sea", 68.5, -10.0, nullptr},
        // Russia's land on both sides of the meridian.
        {"Uelen", 66.16, -169.80, "RU"},
        {"Anadyr", 64.73, 177.50, "RU"},
        {"Wrangel Island, west", 71.0, 179.8, "RU"},
        {"Wrangel Island, east", 71.2, -179.5, "RU"},
        // Fiji's islands cross it near 16.9 degrees south.
        {"Cairns", -16.92, 145.77, "AU"},
        {"Bolivia", -16.9, -60.0, "BO"},
        {"Zimbabwe", -16.9, 30.0, "ZW"},
        {"South Atlantic", -16.9, 0.0, nullptr},
        {"Indian Ocean", -16.9, 100.0, nullptr},
        {"Taveuni, east of the meridian", -16.85, -179.97, "FJ"},
        {"Vanua Levu", -16.8, 179.5, "FJ"},
        {"Labasa", -16.43, 179.38, "FJ"},
        {"Suva", -18.14, 178.44, "FJ"},
    });
}

TEST_F(GeocoderTest, AntarcticaReachesThePole) {
    Expect({
        {"Queen Maud Land", -80.0, 0.0, "AQ"},
        {"below 85 south", -85.0, 0.0, "AQ"},
        {"near the pole", -89.9, 100.0, "AQ"},
        {"the pole", -90.0, 0.0, "AQ"},
        {"by the meridian", -86.0, -170.0, "AQ"},
        {"Southern Ocean", -60.0, 90.0, nullptr},
        {"North Pole", 90.0, 0.0, nullptr},
        {"Arctic Ocean", 85.0, -150.0, nullptr},
    });
}

TEST_F(GeocoderTest, CoastsAndSmallIslandsAnswerTheNearestCountry) {
    Expect({
        // Towns just outside the atlas's coarse coast lines.
        {"Copenhagen", 55.676, 12.568, "DK"},
        {"Lagos", 6.45, 3.39, "NG"},
        {"Belem", -1.45, -48.49, "BR"},
        {"Xiamen", 24.48, 118.09, "CN"},
        {"Guayaquil", -2.19, -79.89, "EC"},
        {"Nuuk", 64.18, -51.72, "GL"},
        {"Banjul", 13.45, -16.58, "GM"},
        {"Flying Fish Cove", -10.42, 105.68, "CX"},
        {"West Island", -12.16, 96.82, "CC"},
        // At sea: a ship in sight of the coast, none further out.
        {"off Lisbon, 22 km", 38.7, -9.75, "PT"},
        {"off Sydney, 15 km", -33.9, 151.45, "AU"},
        {"off Lisbon, 44 km", 38.7, -10.0, nullptr},
        {"off Sydney, 42 km", -33.9, 151.75, nullptr},
        {"off the Cape, 38 km", -34.0, 17.9, nullptr},
        {"Tuamotu, 45 km from an atoll", -16.9, -150.0, nullptr},
        {"mid-Atlantic", 0.0, -30.0, nullptr},
        {"Point Nemo", -48.877, -123.393, nullptr},
        {"Sargasso Sea", 35.0, -40.0, nullptr},
    });
}

TEST_F(GeocoderTest, PartsAndEnclavesAnswerTheirOwnCodes) {
    Expect({
        {"Cayenne", 4.93, -52.33, "GF"},
        {"Pointe-a-Pitre", 16.24, -61.53, "GP"},
        {"Fort-de-France", 14.61, -61.07, "MQ"},
        {"Saint-Denis", -20.88, 55.45, "RE"},
        {"Mamoudzou", -12.78, 45.23, "YT"},
        {"Kralendijk", 12.15, -68.27, "BQ"},
        {"Longyearbyen", 78.22, 15.64, "SJ"},
        {"Paris", 48.8566, 2.3522, "FR"},
        {"Amsterdam", 52.37, 4.90, "NL"},
        {"Oslo", 59.91, 10.75, "NO"},
        {"San Marino", 43.94, 12.45, "SM"},
        {"Maseru", -29.31, 27.48, "LS"},
        {"Rimini", 44.06, 12.57, "IT"},
        {"Bloemfontein", -29.12, 26.21, "ZA"},
        // Borders the atlas draws hardly larger than its grid step, or flat.
        {"Vatican City", 41.90236, 12.45332, "VA"},
        {"Rome", 41.89, 12.51, "IT"},
        {"Gibraltar", 36.14474, -5.35257, "GI"},
        {"La Linea de la Concepcion", 36.168, -5.348, "ES"},
        {"Monaco", 43.7333, 7.4167, "MC"},
        {"Marigot", 18.06667, -63.08333, "MF"},
        {"Philipsburg", 18.026, -63.045, "SX"},
        {"Vaduz", 47.14, 9.52, "LI"},
    });
    const Geocoder::Country* guadeloupe = geo_->Find(16.24, -61.53);
    ASSERT_TRUE(guadeloupe);
    EXPECT_EQ(guadeloupe->name, "Guadeloupe");
}

TEST_F(GeocoderTest, NearestNamesTheCountryAndDistanceWithinReach) {
    double km = -1;
    const Geocoder::Country* near = geo_->Nearest(38.7, -10.0, 100, &km);
    ASSERT_TRUE(near);
    EXPECT_EQ(near->code, "PT");
    EXPECT_GT(km, 30);
    EXPECT_LT(km, 60);
    EXPECT_EQ(geo_->Nearest(38.7, -10.0, 20), nullptr);
    EXPECT_EQ(geo_->Nearest(38.7, -10.0, 0), nullptr);
    EXPECT_EQ(geo_->Find(std::nan(""), 0), nullptr);
    // On the 180th meridian, +180 and -180 are one place: Fiji's reefs on both sides.
    for (double lat : {-16.2, -16.05, -15.9}) {
        double east = -1, west = -1;
        const Geocoder::Country* a = geo_->Nearest(lat, 180, 50, &east);
        const Geocoder::Country* b = geo_->Nearest(lat, -180, 50, &west);
        ASSERT_TRUE(a && b) << lat;
        EXPECT_EQ(a->code, "FJ") << lat;
        EXPECT_EQ(b->code, "FJ") << lat;
        EXPECT_NEAR(east, west, 0.01) << lat;
    }
}

// A names file written for one test.
class GeocoderNamesTest : public testing::Test {
protected:
    void SetUp() override {
        path_ = (std::filesystem::temp_directory_path() /
                 ("zarvel-border-names-" + std::to_string(getpid()) + ".txt"))
                    .string();
    }
    void TearDown() override { std::filesystem::remove(path_); }
    void Write(const std::string& text) { std::ofstream(path_) << text; }
    std::string path_;
};

TEST_F(GeocoderNamesTest, AMalformedLineIsRefusedWithItsNumber) {
    for (const char* text : {"Kosovo\n", "# note\nKosovo;XK\nFrance;GF;-54,2,-51\n", ";XK\n",
                             "France;GF;a,b,c,d\n", "Kosovo;XK;1,2,3,4;more\n"}) {
        Write(text);
        try {
            Geocoder::Load(ZARVEL_SCORE_BORDERS_DIR, path_);
            ADD_FAILURE() << "loaded " << text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(path_ + ":"), std::string::npos) << e.what();
        }
    }
}

TEST_F(GeocoderNamesTest, WithoutItsPartsAnOverseasTownAnswersTheWholeBorder) {
    Write("Kosovo;XK\n");
    const auto geo = Geocoder::Load(ZARVEL_SCORE_BORDERS_DIR, path_);
    const Geocoder::Country* cayenne = geo->Find(4.93, -52.33);
    ASSERT_TRUE(cayenne);
    EXPECT_EQ(cayenne->code, "FR");
    const Geocoder::Country* pristina = geo->Find(42.66, 21.17);
    ASSERT_TRUE(pristina);
    EXPECT_EQ(pristina->code, "XK");
    EXPECT_EQ(geo->Find(-10.42, 105.68), nullptr) << "a border with no code answers nothing";
}

}  // namespace
}  // namespace zarvel::score
