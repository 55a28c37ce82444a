// The real service verifying posted runs with the real game as its verifier: an honest
// run reaches the verified board; a raised score, an edited replay, another player's
// replay and a file that is no replay never do, each with its reason; old posts without a
// replay keep working, unverified; the verifier's sandbox holds; a full queue answers at
// once and its claims are verified later, once a verifier is there.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "GameProcess.h"
#include "common/scorepost/PostedReplay.h"
#include "ServiceFixture.h"
#include "platform/replay/ReplayFile.h"

namespace zarvel::score::test {
namespace {

using platform::ReplayFile;

// A run of the real game (its autoplay, seeded), recorded as the game records every run.
struct RecordedRun {
    std::string bytes;
    ReplayFile file;
    int64_t score = 0;  // as the game posts it: the nearest integer
};

RecordedRun Record(uint64_t seed) {
    TempDir dir;
    const std::string data = dir / "data";
    auto game = RunGame({"--headless", "--data-dir", data, "--device-id", "VerifyTest1",
                         "--seconds", "12", "--autoplay", "--seed", std::to_string(seed)});
    EXPECT_EQ(game.status, 0) << game.err;
    RecordedRun run;
    std::ifstream in(data + "/replays/best.zrpl", std::ios::binary);
    run.bytes.assign(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(ReplayFile::Decode(run.bytes, run.file), "");
    run.score = int64_t(std::nearbyint(run.file.result.score));
    EXPECT_GT(run.score, 0) << "the autoplayed run scores";
    return run;
}

const RecordedRun& RunA() {
    static const RecordedRun run = Record(7);
    return run;
}
const RecordedRun& RunB() {
    static const RecordedRun run = Record(11);
    return run;
}

std::string Reencoded(ReplayFile f) {
    std::string error;
    std::string bytes = f.Encode(&error);
    EXPECT_EQ(error, "");
    return bytes;
}

struct Outcome {
    std::string score, state, reason;
};

class VerificationService : public ServiceFixture {
protected:
    std::string Verifier(const std::string& program) const {
        return std::string(ReplayFile::GameVersion()) + "=" + program;
    }
    Reply PostRun(const std::string& idUser, int64_t score,
                  const std::optional<std::string>& replayField) {
        Player p{idUser, idUser, "Null", "VN", score};
        Form form = p.ToForm();
        if (replayField) form.emplace_back("replay", *replayField);
        return PostForm(form);
    }
    std::vector<Outcome> Outcomes(const std::string& idUser) {
        const auto reply =
            Client().Post("/GetVerifyZarvel.php", {{"table", "useZarvel"}, {"idUser", idUser}});
        EXPECT_EQ(reply.status, 200) << reply.body;
        std::vector<Outcome> out;
        for (auto& row : Rows(reply.body)) {
            row.resize(3);
            out.push_back({row[0], row[1], row[2]});
        }
        return out;
    }
    // The player's latest claim once a verifier has settled it (the service is not timed:
    // this waits as long as ctest lets the case run).
    Outcome Settled(const std::string& idUser) {
        for (;;) {
            const auto all = Outcomes(idUser);
            if (!all.empty() && all.front().state != "pending") return all.front();
            if (HasFailure()) return {};
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    std::vector<std::vector<std::string>> Board(const std::string& verified) {
        Form form{{"table", "useZarvel"}, {"limit", "30"}};
        if (!verified.empty()) form.emplace_back("verified", verified);
        return Rows(Client().Post("/GetScoreZarvel.php", form).body);
    }
};

TEST_P(VerificationService, HonestRunsAloneReachTheVerifiedBoard) {
    const RecordedRun& a = RunA();
    const RecordedRun& b = RunB();
    ASSERT_NE(a.bytes, b.bytes);
    StartService({"--verifier", Verifier(ZARVEL_BINARY)});

    ReplayFile edited = b.file;
    edited.result.score += 250;
    const int64_t editedScore = int64_t(std::nearbyint(edited.result.score));
    struct Case {
        const char* idUser;
        int64_t score;
        std::optional<std::string> replay;  // the field as sent
        const char* state;                  // "" for no claim at all
        const char* reason;                 // part of the reason
    };
    const Case cases[] = {
        {"honest", a.score, PostedReplay::Base64(a.bytes), "verified", ""},
        {"raised", b.score + 500, PostedReplay::Base64(b.bytes), "refused", "replay reaches score"},
        {"edited", editedScore, PostedReplay::Base64(Reencoded(edited)), "refused",
         "does not re-run to its recorded result"},
        {"thief", a.score, PostedReplay::Base64(a.bytes), "refused", "another player's run"},
        {"truncated", a.score, PostedReplay::Base64(a.bytes.substr(0, a.bytes.size() / 2)),
         "refused", "bad replay: truncated payload"},
        {"garbage", 100, PostedReplay::Base64(std::string(300, '\x5a')), "refused",
         "bad replay: not a replay file"},
        {"old", 120, std::nullopt, "", ""},
    };
    // In this order: the honest player's claim is filed before the thief's.
    for (const Case& c : cases) {
        const Reply reply = PostRun(c.idUser, c.score, c.replay);
        EXPECT_EQ(reply.status, 200) << c.idUser << ": " << reply.body;
        EXPECT_EQ(reply.body, "Done") << c.idUser;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.idUser);
        if (*c.state == '\0') {
            EXPECT_TRUE(Outcomes(c.idUser).empty());
            continue;
        }
        const Outcome o = Settled(c.idUser);
        EXPECT_EQ(o.score, std::to_string(c.score));
        EXPECT_EQ(o.state, c.state);
        EXPECT_NE(o.reason.find(c.reason), std::string::npos) << o.reason;
    }

    // The verified board: the honest run alone, marked.
    const auto verified = Board("only");
    ASSERT_EQ(verified.size(), 1u);
    EXPECT_EQ(verified[0],
              (std::vector<std::string>{"honest", "Null", std::to_string(a.score), "1"}));
    // The board old games read: every stored best, three fields as ever.
    const auto plain = Board("");
    EXPECT_EQ(plain.size(), std::size(cases));
    for (const auto& row : plain) EXPECT_EQ(row.size(), 3u) << row[0];
    // The same board with marks: only the honest best is verified.
    for (const auto& row : Board("mark")) {
        ASSERT_EQ(row.size(), 4u);
        EXPECT_EQ(row[3], row[0] == "honest" ? "1" : "0") << row[0];
    }
    // Posts refused at the door, with their reason: a replay field that is no base64 or
    // too large, and a post whose other fields are past the usual cap beside a replay.
    Form padded = Player{"honest", "honest", "Null", "VN", a.score}.ToForm();
    padded.emplace_back("replay", PostedReplay::Base64(a.bytes));
    padded.emplace_back("pad", std::string(8300, 'p'));
    const struct {
        const char* what;
        Reply reply;
        int status;
        const char* body;
    } refused[] = {
        {"not base64", PostRun("honest", a.score, "not base64!"), 400,
         "Bad replay: replay is not base64"},
        {"too large",
         PostRun("honest", a.score, std::string(PostedReplay::kMaxFieldBytes + 4, 'A')), 400,
         "Bad replay: replay larger than 65536 bytes"},
        {"padded", PostForm(padded), 413, "Body too large"},
    };
    for (const auto& r : refused) {
        EXPECT_EQ(r.reply.status, r.status) << r.what;
        EXPECT_EQ(r.reply.body, r.body) << r.what;
    }
}

// A verifier that tries to get out: it finds no network, nothing of the service's to write,
// no descriptor of the service's, no environment; one that spins is stopped at its CPU
// limit, one that waits at the wall-clock limit.
TEST_P(VerificationService, TheVerifierIsShutIn) {
    if (geteuid() != 0) GTEST_SKIP() << "the verifiers' own user needs a service run as root";
    const RecordedRun& a = RunA();
    // The probe reads its orders beside its own path, which the nobody user can reach.
    chmod(dir_.c_str(), 0711);
    const std::string probeDir = dir_ + "/probe";
    std::filesystem::create_directory(probeDir);
    chmod(probeDir.c_str(), 0755);
    const std::string probe = probeDir + "/verifier";
    std::filesystem::create_symlink(ZARVEL_VERIFIER_PROBE, probe);
    const std::string outDir = dir_ + "/out";
    std::filesystem::create_directory(outDir);
    chmod(outDir.c_str(), 0755);
    const std::string outFile = outDir + "/escaped";

    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(listen(listener, 8), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&at), &size), 0);

    struct Case {
        const char* name;
        std::string orders;
        std::vector<std::string> limits;
        const char* reason;
    };
    const Case cases[] = {
        {"escape",
         "escape " + std::to_string(ntohs(at.sin_port)) + " " + outFile,
         {},
         "verifier exited with status 40"},
        {"spin", "spin", {"--verify-cpu-seconds", "1"}, "verifier stopped by signal"},
        {"sleep", "sleep", {"--verify-timeout", "1"}, "verifier ran out of time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(probeDir + "/probe.txt") << c.orders << "\n";
        std::vector<std::string> args = {"--verifier", Verifier(probe)};
        args.insert(args.end(), c.limits.begin(), c.limits.end());
        if (service_.Running())
            RestartService(args);
        else
            StartService(args);
        // One player, a claim of another score each time.
        const std::string player = "probe";
        const int64_t score = a.score + (&c - cases);
        ASSERT_EQ(PostRun(player, score, PostedReplay::Base64(a.bytes)).body, "Done");
        const Outcome o = Settled(player);
        EXPECT_EQ(o.state, "refused");
        EXPECT_NE(o.reason.find(c.reason), std::string::npos) << o.reason;
    }
    // Nothing reached the listener and nothing was written.
    EXPECT_LT(accept(listener, nullptr, nullptr), 0);
    EXPECT_EQ(errno, EAGAIN);
    EXPECT_FALSE(std::filesystem::exists(outFile));
    close(listener);
    EXPECT_TRUE(Board("only").empty());
}

// One verifier busy for good and room for one claim in the queue: every post is still
// answered "Done" at once and its claim kept pending; once the service comes back with a
// working verifier, the waiting claims are verified.
TEST_P(VerificationService, AFullQueueAnswersAtOnceAndVerifiesLater) {
    const RecordedRun& a = RunA();
    const RecordedRun& b = RunB();
    chmod(dir_.c_str(), 0711);
    const std::string probeDir = dir_ + "/probe";
    std::filesystem::create_directory(probeDir);
    chmod(probeDir.c_str(), 0755);
    const std::string probe = probeDir + "/verifier";
    std::filesystem::create_symlink(ZARVEL_VERIFIER_PROBE, probe);
    std::ofstream(probeDir + "/probe.txt") << "sleep\n";
    StartService({"--verifier", Verifier(probe), "--verify-workers", "1", "--verify-queue", "1",
                  "--verify-per-player", "1", "--verify-timeout", "100000"});

    // Players 0 and 1 post their own honest runs; the others replays whose recorded coins
    // were edited, which do not re-run as recorded.
    const int kPlayers = 6;
    std::vector<int64_t> scores;
    for (int i = 0; i < kPlayers; ++i) {
        const RecordedRun& run = i % 2 ? b : a;
        std::string bytes = run.bytes;
        if (i >= 2) {
            ReplayFile other = run.file;
            other.result.coins += i;
            bytes = Reencoded(other);
        }
        scores.push_back(run.score);
        const Reply reply =
            PostRun("queued" + std::to_string(i), run.score, PostedReplay::Base64(bytes));
        EXPECT_EQ(reply.body, "Done") << i;
    }
    // The boards answer too, beside the busy verifier.
    EXPECT_EQ(Board("").size(), size_t(kPlayers));
    for (int i = 0; i < kPlayers; ++i) {
        const auto o = Outcomes("queued" + std::to_string(i));
        ASSERT_EQ(o.size(), 1u) << i;
        EXPECT_EQ(o[0].state, "pending") << i;
    }
    EXPECT_TRUE(Board("only").empty());
    // The stop does not wait for the verifier.
    client_.reset();
    ASSERT_EQ(service_.Stop(), 0) << service_.Log();

    StartService({"--verifier", Verifier(ZARVEL_BINARY)});
    for (int i = 0; i < kPlayers; ++i) {
        const Outcome o = Settled("queued" + std::to_string(i));
        EXPECT_EQ(o.state, i < 2 ? "verified" : "refused") << i << " " << o.reason;
    }
    EXPECT_EQ(Board("only").size(), 2u);
}

// Without a verifier for the replay's game version a claim waits, and is verified once a
// verifier of that version is configured.
TEST_P(VerificationService, AClaimWaitsForAVerifierOfItsVersion) {
    const RecordedRun& a = RunA();
    StartService({"--verifier", "0.0-other=" + std::string(ZARVEL_BINARY)});
    ASSERT_EQ(PostRun("early", a.score, PostedReplay::Base64(a.bytes)).body, "Done");
    ASSERT_EQ(Outcomes("early").size(), 1u);
    EXPECT_EQ(Outcomes("early")[0].state, "pending");
    RestartService({"--verifier", Verifier(ZARVEL_BINARY)});
    EXPECT_EQ(Settled("early").state, "verified");
    ASSERT_EQ(Board("only").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Backends, VerificationService,
                         testing::Values(Backend::SQLite, Backend::PostgreSQL), BackendName);

}  // namespace
}  // namespace zarvel::score::test
