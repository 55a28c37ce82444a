/*
 * Runs GetCountryPlayer against a loopback geocoding server and checks which country code is
 * stored at the end. A test plants a stored code, a locale and a location, then calls Detect,
 * which steps the engine until the component has finished. The request handler counts calls, keeps
 * the coordinates it was asked for and answers with whatever reply holds, so both the traffic and
 * the result can be checked. The location settings are static and are put back in TearDown.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "online/GetCountryPlayer.h"
#include "platform/core/GameObject.h"
#include "platform/device/LocationService.h"
#include "platform/http/LoopbackServer.h"
#include "state/StateFixture.h"

namespace zarvel::test {
namespace {

using namespace platform;

// The country comes last, after two components with short names of their own, so taking the first
// short_name would give Paris instead of FR.
const char* kReplyFrance = R"(<?xml version="1.0" encoding="UTF-8"?>
<GeocodeResponse><status>OK</status><result>
  <address_component><long_name>Paris</long_name><short_name>Paris</short_name>
    <type>locality</type><type>political</type></address_component>
  <address_component><long_name>Ile-de-France</long_name><short_name>IDF</short_name>
    <type>administrative_area_level_1</type></address_component>
  <address_component><long_name>France</long_name><short_name>FR</short_name>
    <type>country</type><type>political</type></address_component>
</result></GeocodeResponse>)";

class CountryDetection : public StateFixture {
protected:
    void SetUp() override {
        StateFixture::SetUp();
        server.server.Get("/maps/api/geocode/xml",
                          [this](const httplib::Request& req, httplib::Response& res) {
                              ++requests;
                              lastQuery = req.get_param_value("latlng");
                              res.set_content(reply, "application/xml");
                          });
    }
    void TearDown() override {
        // Source and coordinates are static and would otherwise carry over into the next test.
        LocationService::SetSource(nullptr);
        LocationService::Configure("");
        StateFixture::TearDown();
    }
    // One start of the detection, stepped until it has finished (or the budget is spent).
    void Detect(float seconds = 5) {
        auto* go = GameObject::Create("GetCountryPlayer");
        auto* detect = go->AddComponent<GetCountryPlayer>();
        // Set before the first frame, so that the request goes to the loopback server.
        detect->geocodeBase = server.Url("");
        // The budget is frame time, not wall time: 5 seconds are 300 frames of 1/60.
        for (int i = 0; i < int(seconds * 60) && !detect->finished(); ++i) {
            Engine::Get().Frame(1.0 / 60);
            // Real time passes too, so the loopback reply can arrive.
            if (i % 4 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(detect->finished());
    }
    void Store(const std::string& code) {
        SaveLoadData::SaveData(GetCountryPlayer::nameVarCodeCountry, code, true);
    }
    std::string Country() { return Stored(GetCountryPlayer::nameVarCodeCountry); }

    LoopbackServer server;
    std::string reply = kReplyFrance;
    // Atomic because the handler counts on a server thread while the test reads.
    std::atomic<int> requests{0};
    std::string lastQuery;
};

TEST_F(CountryDetection, TheLanguageGuessFillsOnlyAnEmptyStore) {
    // The word Null counts as no code: vi_VN replaces it with VN, while a stored DE survives a
    // French locale.
    struct Case {
        const char* name;
        const char* stored;
        const char* locale;
        const char* expected;
    } cases[] = {
        {"czech", "", "cs_CZ.UTF-8", "HK"},
        {"unknown language", "", "xx_XX.UTF-8", "Null"},
        {"known code kept", "DE", "fr_FR.UTF-8", "DE"},
        {"Null replaced", "Null", "vi_VN.UTF-8", "VN"},
    };
    for (const auto& c : cases) {
        Store(c.stored);
        SetLocale(c.locale);
        Detect();
        EXPECT_EQ(Country(), c.expected) << c.name;
    }
    EXPECT_EQ(requests, 0);  // location is off
}

TEST_F(CountryDetection, GeocodingReplacesTheGuessWithTheCountryComponent) {
    // A French locale does not displace a stored DE, as the table test shows, so the FR expected
    // below must come from the reply.
    Store("DE");
    SetLocale("fr_FR.UTF-8");
    ASSERT_TRUE(LocationService::Configure("48.8566,2.3522"));
    Detect();
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(lastQuery, "48.8566,2.3522");
    EXPECT_EQ(Country(), "FR");
}

TEST_F(CountryDetection, RepliesWithoutACountryLeaveTheStoredCode) {
    struct Case {
        const char* name;
        std::string body;
    } cases[] = {
        {"no match", "<GeocodeResponse><status>ZERO_RESULTS</status></GeocodeResponse>"},
        {"not xml", "<<<"},
        {"no country component",
         "<GeocodeResponse><status>OK</status><result><address_component><short_name>X"
         "</short_name><type>locality</type></address_component></result></GeocodeResponse>"},
    };
    ASSERT_TRUE(LocationService::Configure("10,10"));
    for (const auto& c : cases) {
        // Stored anew each round, so one case cannot affect the next.
        Store("DE");
        reply = c.body;
        Detect();
        EXPECT_EQ(Country(), "DE") << c.name;
    }
    // One request per case: a reply without a country is not asked for again.
    EXPECT_EQ(requests, 3);
}

TEST_F(CountryDetection, ALocationServiceThatNeverStartsSendsNothing) {
    LocationService::SetSource(
        [](LocationService::LocationInfo*) { return LocationService::Status::Initializing; });
    Store("DE");
    // 1500 frames instead of 300, long enough for the component to give up waiting and stop the
    // service.
    Detect(25);
    EXPECT_EQ(requests, 0);
    EXPECT_EQ(LocationService::status(), LocationService::Status::Stopped);
    EXPECT_EQ(Country(), "DE");
}

}  // namespace
}  // namespace zarvel::test
