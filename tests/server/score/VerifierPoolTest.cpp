// What a verifier's run says of a claim.
#include <gtest/gtest.h>

#include "VerifierPool.h"

namespace zarvel::score {
namespace {

VerifierSandbox::Result Exited(int status, std::string output) {
    VerifierSandbox::Result r;
    r.started = true;
    r.exitStatus = status;
    r.output = std::move(output);
    return r;
}

TEST(VerifierPool, JudgesTheVerifiersRun) {
    const std::string path = "/w/claim-1/replay.zrpl";
    const std::string matched =
        "replay: x\nrecorded: score 1234.5 coins 3\nreplayed: score 1234.5 coins 3 distance 9 "
        "ended crash after frame 7\nmatch\n";
    VerifierSandbox::Result timedOut;
    timedOut.started = true;
    timedOut.timedOut = true;
    VerifierSandbox::Result killed;
    killed.started = true;
    killed.signal = 24;
    VerifierSandbox::Result cancelled;
    cancelled.started = true;
    cancelled.cancelled = true;
    struct Case {
        const char* name;
        VerifierSandbox::Result run;
        int64_t posted;
        bool settled, verified;
        const char* reason;
    };
    const Case cases[] = {
        // 1234.5 rounds to the even 1234, as the game posts it.
        {"reaches", Exited(0, matched), 1234, true, true, ""},
        {"below", Exited(0, matched), 1235, true, false,
         "replay reaches score 1234, not the posted 1235"},
        {"lower post", Exited(0, matched), 10, true, true, ""},
        {"no match line", Exited(0, "replayed: score 5 coins 1\n"), 5, true, false,
         "verifier said nothing of the run"},
        {"no match", Exited(1, matched), 1234, true, false,
         "replay does not re-run to its recorded result"},
        {"bad file", Exited(2, "log line\nzarvel: " + path + ": truncated payload\n"), 1, true,
         false, "verifier refused the replay as a file"},
        {"other status", Exited(40, ""), 1, true, false, "verifier exited with status 40"},
        {"timed out", timedOut, 1, true, false, "verifier ran out of time"},
        {"killed", killed, 1, true, false, "verifier stopped by signal 24 (a CPU or memory limit)"},
        {"not started", VerifierSandbox::Result{}, 1, false, false, ""},
        {"stopping", cancelled, 1, false, false, ""},
    };
    for (const Case& c : cases) {
        const auto v = VerifierPool::Judge(c.run, c.posted, path);
        EXPECT_EQ(v.settled, c.settled) << c.name;
        EXPECT_EQ(v.verified, c.verified) << c.name;
        EXPECT_EQ(v.reason, c.reason) << c.name;
    }
    // What the verifier says of a file goes to the log, never into the kept reason.
    EXPECT_EQ(
        VerifierPool::Judge(Exited(2, "zarvel: " + path + ": secret\x01text\n"), 1, path).detail,
        "secret text");
}

}  // namespace
}  // namespace zarvel::score
