// The missions and challenge panels against a loopback server that answers like the
// game's web service.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/http/LoopbackServer.h"
#include "platform/ui/Text.h"
#include "progression/ChallengeController.h"
#include "progression/MissionsController.h"
#include "state/StateFixture.h"

namespace zarvel::test {
namespace {

using namespace platform;

class OfferFetch : public StateFixture {
protected:
    void SetUp() override {
        StateFixture::SetUp();
        // Both service addresses point at the loopback server, so no test depends on a real
        // network.
        Modules::SetServiceBases(server.Url(""), server.Url(""));
        for (const char* path : {"/GetMissions.php", "/GetChallenge.php"})
            server.server.Post(path, [this](const httplib::Request& req, httplib::Response& res) {
                // The handler runs on the server's thread while the test thread changes the reply
                // and reads the table name, so both strings are touched only under the lock.
                std::lock_guard lock(mutex);
                ++fetches;
                table = req.get_param_value("table");
                res.set_content(reply, "text/plain");
            });
        // The records in these tests use mission indices 0 to 2, so three entries must exist.
        Modules::listMissions.resize(3);
    }
    template <class C>
    C* Panel() {
        auto* c = GameObject::Create("MainCamera")->AddComponent<C>();
        c->textApplyCancel = GameObject::Create("TextApplyCancel")->AddComponent<Text>();
        c->textNoContent = GameObject::Create("TextNoContent")->AddComponent<Text>();
        c->parentContent = GameObject::Create("Content");
        return c;
    }
    // Frames with real time passing, until the panel has heard back (5 s at most).
    static void WaitFetch(OfferController* c, int done) {
        // Both halves of the loop are needed: the frames let the panel take in the answer, and the
        // sleep gives the server thread real time to send it.
        for (int i = 0; i < 600 && c->fetchesDone() < done; ++i) {
            Engine::Get().Frame(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // A failed ASSERT here leaves only this helper, not the calling test, so the caller's
        // later checks still run.
        ASSERT_EQ(c->fetchesDone(), done);
    }
    static bool Empty(const OfferController* c) {
        return c->textNoContent->gameObject()->activeSelf() && !c->parentContent->activeSelf();
    }
    void Serve(const std::string& body) {
        std::lock_guard lock(mutex);
        reply = body;
    }

    LoopbackServer server;
    std::mutex mutex;
    std::string reply, table;
    // Atomic because tests read it without taking the lock.
    std::atomic<int> fetches{0};
};

TEST_F(OfferFetch, TheFirstOfferIsTakenCompletedInARunAndNotOfferedAgain) {
    // In this record the third field is the mission index, 1, and the fourth the number of
    // pickups, 3; the checks and the loop of three below rely on these.
    const std::string record = "17;Quvix;1;3;0;250";
    Serve(record);
    auto* c = Panel<MissionsController>();
    c->StartShowMessage(false);
    WaitFetch(c, 1);
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(table, "MissionsQuvix");
    }
    EXPECT_EQ(Modules::dataMissionsUse, record) << "the first offer since launch is taken";
    EXPECT_EQ(Stored("SaveDataMissions"), record);
    EXPECT_FALSE(Modules::autoGetMissions);
    EXPECT_EQ(c->textApplyCancel->text, "Cancel");
    EXPECT_EQ(Modules::indexItemMissions, 1);

    // The run: three pickups, the reward at once.
    Modules::ResetGame();
    for (int i = 0; i < 3; ++i) Modules::EatItemMissions();
    EXPECT_EQ(Modules::totalCoin, 200);
    EXPECT_EQ(Modules::dataMissionsUse, "");

    // Back on the menu the service offers the same record: refused, "No missions".
    c->StartShowMessage(false);
    // fetchesDone counts up over the panel's life, so each wait names the total so far, not 1
    // again.
    WaitFetch(c, 2);
    EXPECT_TRUE(Empty(c));
    EXPECT_EQ(c->textApplyCancel->text, "Apply");
    EXPECT_EQ(Modules::dataMissionsUse, "");
    c->ButtonApplyCancelClick();  // Apply with nothing offered only closes the panel
    EXPECT_EQ(Modules::dataMissionsUse, "");

    // Another record is offered and waits for Apply.
    Serve("18;Quvix;2;5;1;3");
    // The automatic taking was used up by the first offer, so this record must stay in
    // dataMissionsNew until the click moves it to dataMissionsUse.
    c->StartShowMessage(false);
    WaitFetch(c, 3);
    EXPECT_FALSE(Empty(c));
    EXPECT_EQ(Modules::dataMissionsNew, "18;Quvix;2;5;1;3");
    EXPECT_EQ(Modules::dataMissionsUse, "");
    c->ButtonApplyCancelClick();
    EXPECT_EQ(Modules::dataMissionsUse, "18;Quvix;2;5;1;3");
    EXPECT_EQ(Modules::totalItemMissions, 5);
}

TEST_F(OfferFetch, OnANewDayTheLastCompletedRecordMayComeAgain) {
    // The record equals the last completed one, which would normally be refused; the new day flag
    // is what lets it through.
    Modules::newMissions = true;
    Modules::dataMissionsOld = "17;Quvix;1;3;0;250";
    Serve(Modules::dataMissionsOld);
    auto* c = Panel<MissionsController>();
    c->StartShowMessage(false);
    WaitFetch(c, 1);
    EXPECT_EQ(Modules::dataMissionsUse, "17;Quvix;1;3;0;250");
}

TEST_F(OfferFetch, CancelDropsTheRunningMissionAndAsksAgain) {
    Modules::dataMissionsUse = "5;a;0;4;0;100";
    Modules::ResetMissions();
    // Two of four pickups are done, so the mission is dropped in the middle.
    Modules::runItemMissions = 2;
    Serve("null");
    auto* c = Panel<MissionsController>();
    c->StartShowMessage(false);
    EXPECT_EQ(fetches, 0) << "a record in use is shown, not fetched";
    EXPECT_FALSE(Modules::autoGetMissions);
    EXPECT_EQ(c->textApplyCancel->text, "Cancel");
    // The reply is changed before the click, because cancelling itself sends the next request.
    Serve("6;a;0;4;0;100");
    c->ButtonApplyCancelClick();
    EXPECT_EQ(Modules::dataMissionsUse, "");
    EXPECT_EQ(Stored("SaveDataMissions"), "");
    WaitFetch(c, 1);
    EXPECT_EQ(fetches, 1);
    EXPECT_EQ(Modules::dataMissionsNew, "6;a;0;4;0;100");
    EXPECT_EQ(Modules::dataMissionsUse, "") << "after a record was in use, offers wait for Apply";
    EXPECT_EQ(c->textApplyCancel->text, "Apply");
}

TEST_F(OfferFetch, UnusableAnswersShowNoChallenge) {
    auto* c = Panel<ChallengeController>();
    int done = 0;
    // The third and fourth bodies are near misses: one lacks the reward list, the other asks for
    // entry 9 of a list of two. Each must leave the challenge empty and still count as a finished
    // fetch.
    for (const char* body : {"null", "", "1;2;RUN;0", "1;2;RUN;9;1,2", "<html>error</html>"}) {
        Serve(body);
        c->StartShowMessage(false);
        WaitFetch(c, ++done);
        EXPECT_TRUE(Empty(c)) << body;
        EXPECT_EQ(Modules::dataChallengeUse, "") << body;
    }
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(table, "ChallengeQuvix");
    }
    Serve("1;2;RUN;0;100,101");
    // The label exists only from here on, so the unusable answers above are also handled without
    // it.
    c->textValueText = GameObject::Create("TextValueText")->AddComponent<Text>();
    c->StartShowMessage(false);
    WaitFetch(c, ++done);
    EXPECT_EQ(Modules::dataChallengeUse, "1;2;RUN;0;100,101");
    EXPECT_EQ(c->textValueText->text, "RUN");
    EXPECT_EQ(Modules::listTextRequire, (std::vector<std::string>{"R", "U", "N"}));
    // The fourth field, 0, picks the first entry of "100,101".
    EXPECT_EQ(Modules::totalBonusChallenge, 100);
}

TEST_F(OfferFetch, NoServiceShowsNoMissions) {
    // Nothing listens on this port, so the connection fails. The failure must still count as a
    // finished fetch, or the wait below would run out.
    Modules::linkGetMissions =
        "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/GetMissions.php";
    auto* c = Panel<MissionsController>();
    c->StartShowMessage(false);
    WaitFetch(c, 1);
    EXPECT_TRUE(Empty(c));
    EXPECT_EQ(Modules::dataMissionsUse, "");
}

}  // namespace
}  // namespace zarvel::test
