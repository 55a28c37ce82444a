// Reverse geocoding to the country, read back the way the game reads the reply.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <pugixml.hpp>

#include "ServiceFixture.h"

namespace zarvel::score::test {
namespace {

pugi::xml_node FirstNamed(pugi::xml_node root, const char* name) {
    return root.find_node([&](pugi::xml_node n) { return std::string(n.name()) == name; });
}

struct Answer {
    std::string status;
    std::optional<std::string> country;
};

// The game's walk: the first "status" must be "OK"; then the children of the first
// "result", stopping after the address component whose types include "country".
Answer Read(const std::string& xml) {
    pugi::xml_document doc;
    if (!doc.load_string(xml.c_str())) return {"unreadable", std::nullopt};
    Answer a{FirstNamed(doc, "status").first_child().value(), std::nullopt};
    if (a.status != "OK") return a;
    bool found = false;
    std::string code;
    for (pugi::xml_node child : FirstNamed(doc, "result").children()) {
        if (std::string(child.name()) == "address_component")
            for (pugi::xml_node part : child.children()) {
                if (std::string(part.name()) == "short_name") code = part.first_child().value();
                if (std::string(part.name()) == "type" &&
                    std::string(part.first_child().value()) == "country")
                    found = true;
            }
        if (found) break;
    }
    if (found && !code.empty()) a.country = code;
    return a;
}

class GeocodeServiceTest : public ServiceFixture {};

TEST_P(GeocodeServiceTest, AnswersTheCountryOfAPositionAndNoneAtSea) {
    StartService({"--borders", ZARVEL_SCORE_BORDERS_DIR});
    const struct {
        const char* place;
        const char* latlng;
        const char* status;
        const char* country;
    } cases[] = {
        {"Paris", "48.8566,2.3522", "OK", "FR"},
        {"Hanoi", "21.0285,105.8542", "OK", "VN"},
        {"Tokyo", "35.6762,139.6503", "OK", "JP"},
        {"Sao Paulo", "-23.5505,-46.6333", "OK", "BR"},
        {"Sydney, as a float prints", "-33.86882,151.20929", "OK", "AU"},
        {"Reykjavik", "64.1466,-21.9426", "OK", "IS"},
        {"Bodo, in the latitudes of Chukotka", "67.28,14.4", "OK", "NO"},
        {"Copenhagen, by the coast", "55.676,12.568", "OK", "DK"},
        {"Cayenne, overseas", "4.93333,-52.33333", "OK", "GF"},
        {"South Pole", "-90,0", "OK", "AQ"},
        {"mid-Atlantic", "0,-30", "ZERO_RESULTS", nullptr},
        {"Pacific", "-10.5,-140.25", "ZERO_RESULTS", nullptr},
        {"tiny exponent", "1E-05,-30", "ZERO_RESULTS", nullptr},
        {"no longitude", "48.8566", "INVALID_REQUEST", nullptr},
        {"latitude past 90", "91,0", "INVALID_REQUEST", nullptr},
        {"not a number", "nan,0", "INVALID_REQUEST", nullptr},
        {"words", "paris,france", "INVALID_REQUEST", nullptr},
    };
    for (const auto& c : cases) {
        const Reply r =
            Client().Get(std::string("/maps/api/geocode/xml?latlng=") + c.latlng + "&sensor=true");
        ASSERT_NE(r.status, 0) << c.place;
        const Answer a = Read(r.body);
        EXPECT_EQ(a.status, c.status) << c.place << "\n" << r.body;
        if (c.country)
            EXPECT_EQ(a.country, std::optional<std::string>(c.country)) << c.place;
        else
            EXPECT_FALSE(a.country) << c.place;
    }
    EXPECT_EQ(Read(Client().Get("/maps/api/geocode/xml?sensor=true").body).status,
              "INVALID_REQUEST");
}

TEST_P(GeocodeServiceTest, NamesAreEscapedForXml) {
    StartService({"--borders", ZARVEL_SCORE_BORDERS_DIR});
    // Côte d'Ivoire: an apostrophe and a non-ASCII letter in the long name.
    const Reply r = Client().Get("/maps/api/geocode/xml?latlng=6.8276,-5.2893&sensor=true");
    const Answer a = Read(r.body);
    EXPECT_EQ(a.country, std::optional<std::string>("CI")) << r.body;
    EXPECT_NE(r.body.find("&apos;"), std::string::npos) << r.body;
}

INSTANTIATE_TEST_SUITE_P(Backends, GeocodeServiceTest, testing::Values(Backend::SQLite),
                         BackendName);

}  // namespace
}  // namespace zarvel::score::test
