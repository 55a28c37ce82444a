// Two headless games racing each other through the real room service on a loopback port.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "GameProcess.h"
#include "SavedValues.h"
#include "platform/rooms/RoomClient.h"
#include "server/rooms/ServiceProcess.h"
#include "server/score/PostgresCluster.h"

namespace {

using zarvel::testing::ServiceOptions;
using zarvel::testing::ServiceProcess;

// Games pace their frames to the wall clock but may stall on a loaded machine: the
// service gives a silent peer four seconds (the test default of 1.5 s cut racers off).
const std::vector<std::string> kRaceFlags = {"--peer-timeout-ms", "4000"};
ServiceOptions RaceOptions() {
    ServiceOptions o;
    o.shortTimeouts = false;
    return o;
}

class RaceScenario : public ::testing::Test {
protected:
    // One racer: its own data directory and seed, real-time frames, the quick match
    // opened by itself. With a pid file the game's process id is written there first.
    std::vector<std::string> Racer(const ServiceProcess& service, int n, double seconds,
                                   bool autoplay, const std::string& pidFile = {}) {
        std::vector<std::string> cmd;
        if (!pidFile.empty()) cmd = {"sh", "-c", "echo $$ > '" + pidFile + "'; exec \"$0\" \"$@\""};
        cmd.insert(cmd.end(),
                   {ZARVEL_BINARY, "--headless", "--race", "--rooms", service.address(),
                    "--data-dir", dir.path() + "/racer" + std::to_string(n), "--device-id",
                    "RaceTest" + std::to_string(n), "--seed", std::to_string(n * 7919), "--seconds",
                    std::to_string(seconds), "--dump-state"});
        if (autoplay) cmd.push_back("--autoplay");
        return cmd;
    }
    static std::future<GameRun> Start(std::vector<std::string> cmd) {
        return std::async(std::launch::async, [cmd] { return RunProgram(cmd); });
    }
    // The race runs once pictures flow through the service (about two seconds of them).
    static bool WaitForRace(const ServiceProcess& service) {
        auto seen = service.WaitForStats(
            [](const nlohmann::json& s) { return s.value("framesRelayed", 0) >= 40; }, 28000);
        if (seen.value("framesRelayed", 0) < 40) {
            ADD_FAILURE() << "no race within the wait: " << seen;
            return false;
        }
        return true;
    }
    static nlohmann::json Online(const GameRun& run) {
        auto state = run.State();
        return state.contains("online") ? state["online"] : nlohmann::json::object();
    }

    // A racer that opens the lobby by itself under a saved player name (and room name),
    // then follows its input script.
    std::vector<std::string> LobbyRacer(const ServiceProcess& service, int n, double seconds,
                                        const std::string& player, const std::string& room,
                                        const std::string& script) {
        const std::string data = dir.path() + "/racer" + std::to_string(n);
        const std::string device = "RaceTest" + std::to_string(n);
        SaveValues(data, device, {{"NetworkNamePlay", player}, {"NetworkNameRoom", room}});
        const std::string input = data + ".input";
        std::ofstream(input) << script;
        std::vector<std::string> cmd = {
            ZARVEL_BINARY, "--race",          "--race-start", "lobby",
            "--rooms",     service.address(), "--seed",       std::to_string(n * 7919)};
        auto args = ScriptedRunArgs(data, device, seconds, input);
        cmd.insert(cmd.end(), args.begin(), args.end());
        return cmd;
    }
    // The host makes its room from the lobby; the guest is started once the room is there.
    std::future<GameRun> HostWithRoom(const ServiceProcess& service, double seconds,
                                      const std::string& moreScript = {}) {
        auto host = Start(LobbyRacer(service, 1, seconds, "Ada", "Harbour",
                                     "6.0 click " + kLobby + "ButtonCreateRoom\n" + moreScript));
        auto seen = service.WaitForStats(
            [](const nlohmann::json& s) { return s.value("rooms", 0) >= 1; }, 20000);
        EXPECT_GE(seen.value("rooms", 0), 1) << "the host made no room: " << seen;
        return host;
    }
    static nlohmann::json Texts(const GameRun& run) { return run.State()["shell"]["visibleTexts"]; }
    static nlohmann::json Dialogs(const GameRun& run) {
        return run.State()["shell"]["openDialogs"];
    }

    inline static const std::string kLobby = "/Canvas/NetworkBox/Panel/PanelNetwork/";
    inline static const std::string kRow = kLobby + "ContentFullA/ContentListRoom/Item(Clone)/";
    inline static const std::string kRoom = "/Canvas/RoomBox/Panel/";
    // The guest's lobby shows at about 3.5 s and lists the open room at its first refresh
    // once connected (every 3 s); the row is tapped between two refreshes.
    inline static const std::string kJoinByRow =
        "10.5 click " + kLobby + "ContentFullA/ContentListRoom/Item(Clone)\n";
    TempDir dir;
};

// The racer that plays on wins; the one left standing still crashes into the first
// obstacle and loses. Both met by quick match, started together and saw each other.
TEST_F(RaceScenario, QuickMatchStartsTogetherAndTheCrashLoses) {
    ServiceProcess service(kRaceFlags, RaceOptions());
    ASSERT_TRUE(service.running());
    // Long enough for the race to start and the one left standing to crash.
    auto player = Start(Racer(service, 1, 30, true));
    auto idle = Start(Racer(service, 2, 30, false));
    GameRun a = player.get(), b = idle.get();
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    auto oa = Online(a), ob = Online(b);
    EXPECT_NE(oa["raceHost"], ob["raceHost"]) << oa << "\n" << ob;
    ASSERT_GT(oa["startedAtMs"].get<int64_t>(), 0) << oa;
    ASSERT_GT(ob["startedAtMs"].get<int64_t>(), 0) << ob;
    // A few frames at 60 a second.
    EXPECT_LE(std::abs(oa["startedAtMs"].get<int64_t>() - ob["startedAtMs"].get<int64_t>()), 100);
    EXPECT_GT(oa["framesReceived"].get<int>(), 5) << oa;
    EXPECT_GT(ob["framesReceived"].get<int>(), 5) << ob;
    EXPECT_GT(oa["framesSent"].get<int>(), 5) << oa;
    EXPECT_EQ(oa["result"], "win") << oa;
    EXPECT_EQ(ob["result"], "lose") << ob;
    EXPECT_EQ(oa["winNow"], 1);
    EXPECT_EQ(ob["loseNow"], 1);
    EXPECT_EQ(ob["failNow"], 0);
    // Each side's result screen: the panel's outcome animation, the banner, the runner's
    // win or lose copy on the stage and the backdrop in that outcome's colour.
    struct Side {
        const nlohmann::json& screen;
        const char *state, *banner, *model, *clip, *backdrop;
    } sides[] = {
        {oa["resultScreen"], "Win", "YOU WIN", "aniIdleWin(Clone)", "aniIdleWin", "#2a9d8f"},
        {ob["resultScreen"], "Lose", "YOU LOSE", "aniIdleLose(Clone)", "aniIdleLose", "#6d597a"},
    };
    for (const auto& side : sides) {
        EXPECT_EQ(side.screen["shown"], true) << side.screen;
        EXPECT_EQ(side.screen["panelState"], side.state) << side.screen;
        EXPECT_EQ(side.screen["banner"], side.banner) << side.screen;
        EXPECT_EQ(side.screen["model"], side.model) << side.screen;
        EXPECT_EQ(side.screen["modelClip"], side.clip) << side.screen;
        EXPECT_EQ(side.screen["modelParent"], "ParentResultOnline") << side.screen;
        EXPECT_EQ(side.screen["backdrop"], side.backdrop) << side.screen;
    }
}

// Two players pressing ONLINE in the same instant meet: one makes the room, the other
// joins it, and they race. Ten times, five pairs at once, each pair on its own service and
// with one seed for both (so no random wait can tell them apart).
TEST_F(RaceScenario, TwoSearchesStartedTogetherAlwaysMeet) {
    constexpr int kAttempts = 10, kAtOnce = 5;
    for (int first = 0; first < kAttempts; first += kAtOnce) {
        std::vector<std::unique_ptr<ServiceProcess>> services;
        std::vector<std::pair<std::future<GameRun>, std::future<GameRun>>> pairs;
        for (int i = first; i < first + kAtOnce; ++i) {
            services.push_back(std::make_unique<ServiceProcess>(kRaceFlags, RaceOptions()));
            ASSERT_TRUE(services.back()->running());
            const std::string seed = std::to_string(100 + i);
            auto a = Racer(*services.back(), 2 * i + 1, 18, false);
            auto b = Racer(*services.back(), 2 * i + 2, 18, false);
            for (auto* cmd : {&a, &b}) *(std::find(cmd->begin(), cmd->end(), "--seed") + 1) = seed;
            pairs.emplace_back(Start(a), Start(b));
        }
        for (int k = 0; k < kAtOnce; ++k) {
            GameRun a = pairs[k].first.get(), b = pairs[k].second.get();
            ASSERT_EQ(a.status, 0) << a.err;
            ASSERT_EQ(b.status, 0) << b.err;
            auto oa = Online(a), ob = Online(b);
            EXPECT_GT(oa["startedAtMs"].get<int64_t>(), 0) << "attempt " << first + k << oa;
            EXPECT_GT(ob["startedAtMs"].get<int64_t>(), 0) << "attempt " << first + k << ob;
            EXPECT_NE(oa["raceHost"], ob["raceHost"]) << "attempt " << first + k;
        }
    }
}

// Both racers run one track, whatever their own progress: one is a fresh player (its
// tutorial due), the other far along another scene. The segments laid in the race, with
// the obstacles and pickups each shows, are the same on both sides, place by place.
TEST_F(RaceScenario, BothRacersLayTheSameTrack) {
    ServiceProcess service(kRaceFlags, RaceOptions());
    ASSERT_TRUE(service.running());
    const std::string far = dir.path() + "/racer2";
    SaveValues(far, "RaceTest2",
               {{"SaveGameGuide", "NO"},
                {"SaveIndexTypeTerrain", "1"},
                {"SaveIndexRunTerrain", "7"},
                {"SavePointRunTerrain", "-12000"},
                {"SaveCodeRunTerrain", ""}});
    ASSERT_EQ(zarvel::platform::PlayerPrefs::Open(far), "");
    zarvel::platform::PlayerPrefs::SetInt("SaveVersionCode", 2);  // the progress is kept
    zarvel::platform::PlayerPrefs::Close();
    // Both left standing: they crash at the first obstacle in their lane, having raced.
    auto fresh = Start(Racer(service, 1, 26, false));
    auto along = Start(Racer(service, 2, 26, false));
    GameRun a = fresh.get(), b = along.get();
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    ASSERT_GT(Online(a)["startedAtMs"].get<int64_t>(), 0) << Online(a);
    ASSERT_GT(Online(b)["startedAtMs"].get<int64_t>(), 0) << Online(b);
    auto la = a.State()["track"]["raceLaid"], lb = b.State()["track"]["raceLaid"];
    const size_t common = std::min(la.size(), lb.size());
    // The first row alone is four segments; the run adds more before the crash.
    EXPECT_GE(common, 6u) << la << "\n" << lb;
    for (size_t i = 0; i < common; ++i) EXPECT_EQ(la[i], lb[i]) << "segment " << i;
    bool anyShown = false;
    for (size_t i = 0; i < common; ++i) anyShown = anyShown || !la[i]["shown"].empty();
    EXPECT_TRUE(anyShown) << "a track with nothing on it proves nothing: " << la;
}

// A racer gone without a word (killed) is noticed by the service; the other one wins.
TEST_F(RaceScenario, KilledOpponentLeavesTheOtherTheWinner) {
    ServiceProcess service(kRaceFlags, RaceOptions());
    ASSERT_TRUE(service.running());
    // Killed well into the race, even on a loaded machine.
    const std::string pidFile = dir.path() + "/killed.pid";
    auto stays = Start(Racer(service, 1, 36, true));
    auto killed = Start(Racer(service, 2, 60, true, pidFile));
    ASSERT_TRUE(WaitForRace(service));
    std::ifstream in(pidFile);
    pid_t pid = 0;
    ASSERT_TRUE(in >> pid);
    ::kill(pid, SIGKILL);
    GameRun a = stays.get(), b = killed.get();
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_NE(b.status, 0);
    auto oa = Online(a);
    EXPECT_GT(oa["startedAtMs"].get<int64_t>(), 0) << oa;
    EXPECT_EQ(oa["result"], "win") << oa;
    EXPECT_EQ(oa["loseNow"], 0);
}

// The service dies mid-race: both racers lose, and count the race as failed as well.
TEST_F(RaceScenario, LostServiceLosesTheRaceOnBothSides) {
    ServiceProcess service(kRaceFlags, RaceOptions());
    ASSERT_TRUE(service.running());
    auto a = Start(Racer(service, 1, 36, true));
    auto b = Start(Racer(service, 2, 36, true));
    ASSERT_TRUE(WaitForRace(service));
    service.Kill();
    for (GameRun run : {a.get(), b.get()}) {
        ASSERT_EQ(run.status, 0) << run.err;
        auto online = Online(run);
        EXPECT_GT(online["startedAtMs"].get<int64_t>(), 0) << online;
        EXPECT_EQ(online["result"], "lose") << online;
        EXPECT_EQ(online["failNow"], 1) << online;
        EXPECT_EQ(online["loseNow"], 1) << online;
        EXPECT_EQ(online["connected"], false) << online;
    }
}

// Two instances of the service on one room directory: racers that reached different
// instances meet by quick match, one of them sent to the other's instance, and race there.
// That instance dies mid-race: both lose the race and count it as failed, and neither run
// goes on behind the result.
TEST_F(RaceScenario, RacersOfTwoInstancesMeetAndBothLoseWhenTheirRoomsInstanceDies) {
    std::string error;
    auto* cluster = zarvel::score::test::PostgresCluster::Shared(&error);
    ASSERT_NE(cluster, nullptr) << error;
    std::vector<std::string> flags = kRaceFlags;
    flags.insert(flags.end(), {"--directory", cluster->CreateDatabase(), "--heartbeat-ms", "500",
                               "--heartbeat-expiry-ms", "4000"});
    ServiceProcess first(flags, RaceOptions()), second(flags, RaceOptions());
    ASSERT_TRUE(first.running());
    ASSERT_TRUE(second.running());
    auto a = Start(Racer(first, 1, 36, true));
    auto b = Start(Racer(second, 2, 36, true));
    // The race is on once pictures flow through one instance (about two seconds of them).
    ServiceProcess* room = nullptr;
    for (int waited = 0; waited < 28000 && !room; waited += 100) {
        for (ServiceProcess* s : {&first, &second})
            if (s->Stats().value("framesRelayed", 0) >= 40) room = s;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_NE(room, nullptr) << "no race within the wait: " << first.Stats() << second.Stats();
    ServiceProcess& other = room == &first ? second : first;
    EXPECT_EQ(other.Stats().value("redirected", 0) + room->Stats().value("redirected", 0), 1);
    EXPECT_EQ(other.Stats().value("members", 0), 0) << other.Stats();
    EXPECT_EQ(other.Stats().value("framesRelayed", 0), 0) << other.Stats();
    room->Kill();
    for (GameRun run : {a.get(), b.get()}) {
        ASSERT_EQ(run.status, 0) << run.err;
        auto online = Online(run);
        EXPECT_GT(online["startedAtMs"].get<int64_t>(), 0) << online;
        EXPECT_GT(online["framesReceived"].get<int>(), 5) << online;
        EXPECT_EQ(online["result"], "lose") << online;
        EXPECT_EQ(online["failNow"], 1) << online;
        EXPECT_EQ(online["loseNow"], 1) << online;
        EXPECT_EQ(online["connected"], false) << online;
        const std::string status = run.State()["Modules"]["statusGame"];
        EXPECT_NE(status, "play") << "the run went on behind the result";
        EXPECT_NE(status, "start");
    }
}

// A service of another game version turns the game away with its reason, which the
// quick-match dialog shows.
TEST_F(RaceScenario, OtherVersionIsRefusedWithItsReason) {
    ServiceProcess service({"--game-version", "v2.0"}, RaceOptions());
    ASSERT_TRUE(service.running());
    auto run = RunProgram(Racer(service, 1, 4, false));
    ASSERT_EQ(run.status, 0) << run.err;
    auto online = Online(run);
    EXPECT_EQ(online["connected"], false);
    ASSERT_TRUE(online.contains("reason")) << online;
    EXPECT_NE(online["reason"].get<std::string>().find("v1.0"), std::string::npos) << online;
}

// The lobby: one racer makes a named room, the other sees it in its list and joins it by
// tapping its row; both sides then show the full room with the other's name.
TEST_F(RaceScenario, LobbyRoomIsListedAndJoinedByItsRow) {
    ServiceProcess service(kRaceFlags, RaceOptions());
    ASSERT_TRUE(service.running());
    // The host outlives the guest, whose state is read while both are in the room.
    auto host = HostWithRoom(service, 28);
    GameRun guest = RunProgram(LobbyRacer(service, 2, 15, "Ben", "Unused", kJoinByRow));
    GameRun h = host.get();
    ASSERT_EQ(guest.status, 0) << guest.err;
    ASSERT_EQ(h.status, 0) << h.err;
    auto g = Online(guest);
    EXPECT_EQ(g["inRoom"], true) << g;
    EXPECT_EQ(g["host"], false) << g;
    EXPECT_EQ(g["members"], nlohmann::json({"Ada", "Ben"})) << g;
    auto texts = Texts(guest);
    EXPECT_EQ(texts[kRow + "Name"], "Harbour") << texts;
    EXPECT_EQ(texts[kRow + "Member"], "1/2") << texts;  // as listed before joining
    EXPECT_EQ(texts[kRoom + "TextTitle"], "Harbour (2/2)") << texts;
    EXPECT_EQ(texts[kRoom + "NameCompetitor"], "Ada") << texts;
    EXPECT_EQ(Dialogs(guest), nlohmann::json({"NetworkBox", "RoomBox"}));
    EXPECT_EQ(service.Stats().value("largestRoom", 0), 2);
}

// Kick: the host's kick button sends the guest away; the guest is back in the lobby, whose
// list shows the host's room open again, and the host waits alone in its room.
TEST_F(RaceScenario, HostKicksTheGuestAndItsRoomIsOpenAgain) {
    ServiceProcess service(kRaceFlags, RaceOptions());
    ASSERT_TRUE(service.running());
    // Kick is pressed every second from before the guest can have joined; it does nothing
    // while the host is alone.
    std::string kicks;
    for (int t = 13; t <= 27; ++t)
        kicks += std::to_string(t) + ".0 click " + kRoom + "ButtonKick\n";
    auto host = HostWithRoom(service, 36, kicks);
    GameRun guest = RunProgram(LobbyRacer(service, 2, 24, "Ben", "Unused", kJoinByRow));
    GameRun h = host.get();
    ASSERT_EQ(guest.status, 0) << guest.err;
    ASSERT_EQ(h.status, 0) << h.err;
    EXPECT_EQ(service.Stats().value("largestRoom", 0), 2) << "the guest never joined";

    auto g = Online(guest);
    EXPECT_EQ(g["inRoom"], false) << g;
    EXPECT_EQ(g["connected"], true) << g;
    EXPECT_EQ(g["members"], nlohmann::json::array()) << g;
    EXPECT_EQ(Dialogs(guest), nlohmann::json({"NetworkBox"}));
    auto gt = Texts(guest);
    EXPECT_EQ(gt[kRow + "Name"], "Harbour") << gt;
    EXPECT_EQ(gt[kRow + "Member"], "1/2") << gt;

    auto o = Online(h);
    EXPECT_EQ(o["inRoom"], true) << o;
    EXPECT_EQ(o["host"], true) << o;
    EXPECT_EQ(o["members"], nlohmann::json({"Ada"})) << o;
    auto ht = Texts(h);
    EXPECT_EQ(ht[kRoom + "TextTitle"], "Harbour (1/2)") << ht;
    EXPECT_EQ(ht[kRoom + "NameCompetitor"], "COMPETITOR") << ht;
}

// The host's own calls (the name list, the kick, the race start) are obeyed only from the
// host: a guest that sends one itself (to the host, and to all) leaves the host in its room,
// its list as it was and no race started. One host and guest per call, all at once.
TEST_F(RaceScenario, HostOnlyCallsFromTheGuestAreIgnored) {
    using zarvel::platform::RoomClient;
    using zarvel::platform::RoomValue;
    using zarvel::platform::RpcTarget;
    struct Call {
        const char* name;
        std::vector<RoomValue> args;
    };
    const std::vector<Call> calls = {
        {"SendKickPlayer", {RoomValue("Ada")}},
        {"SendJoinRoom", {RoomValue("Eve;Mallory")}},
        {"SendSyncServer", {}},
        {"SendStartGame", {}},
    };
    // The host's run with a guest in its room that sent the call; a null state when the
    // guest could not get in.
    auto hostAfter = [this](const Call& call, int n) -> nlohmann::json {
        ServiceProcess service(kRaceFlags, RaceOptions());
        if (!service.running()) return {};
        const std::string data = dir.path() + "/host" + std::to_string(n);
        const std::string input = data + ".input";
        std::ofstream(input) << "6.0 click " + kLobby + "ButtonCreateRoom\n";
        std::vector<std::string> cmd = {ZARVEL_BINARY, "--race",  "--race-start",
                                        "lobby",       "--rooms", service.address()};
        auto args = ScriptedRunArgs(data, "HostOnly" + std::to_string(n), 16, input);
        cmd.insert(cmd.end(), args.begin(), args.end());
        auto host = Start(cmd);

        zarvel::platform::RoomClientSettings settings;
        settings.regions = {service.address()};
        settings.playerName = "Ben";
        RoomClient guest(settings);
        auto pumpUntil = [&](auto done) {
            for (int i = 0; i < 1500 && !done(); ++i) guest.Service(10);
            return done();
        };
        bool in = guest.Connect("v1.0") && pumpUntil([&] { return guest.InLobby(); }) &&
                  pumpUntil([&] { return guest.RoomList().size() == 1; }) &&
                  guest.JoinRoom("Harbour") && pumpUntil([&] { return guest.InRoom(); }) &&
                  guest.RPC("AskJoinRoom", RpcTarget::Master, {RoomValue("Ben")});
        for (RpcTarget target : {RpcTarget::Master, RpcTarget::All})
            in = in && guest.RPC(call.name, target, call.args);
        // The guest stays in the room until the host's run ends.
        while (host.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            guest.Service(10);
        GameRun h = host.get();
        if (!in || h.status != 0) return {};
        return h.State();
    };
    // The store is one per process: the saves are made before the hosts start.
    for (size_t i = 0; i < calls.size(); ++i)
        SaveValues(dir.path() + "/host" + std::to_string(i), "HostOnly" + std::to_string(i),
                   {{"NetworkNamePlay", "Ada"}, {"NetworkNameRoom", "Harbour"}});
    std::vector<std::future<nlohmann::json>> runs;
    for (size_t i = 0; i < calls.size(); ++i)
        runs.push_back(std::async(std::launch::async, hostAfter, calls[i], int(i)));
    for (size_t i = 0; i < calls.size(); ++i) {
        auto state = runs[i].get();
        const char* name = calls[i].name;
        ASSERT_TRUE(state.is_object()) << name << ": the guest did not get in, or the host failed";
        auto o = state["online"];
        EXPECT_EQ(o["inRoom"], true) << name << o;
        EXPECT_EQ(o["host"], true) << name << o;
        EXPECT_EQ(o["members"], nlohmann::json({"Ada", "Ben"})) << name << o;
        EXPECT_EQ(o["racing"], false) << name << o;
        EXPECT_EQ(o["startedAtMs"], 0) << name << o;
        EXPECT_EQ(state["Modules"]["statusGame"], "menu") << name;
    }
}

}  // namespace
