/*
 * Kills a writing process at random moments and checks that the preference store loses no write
 * that had returned. Each round forks a child that saves numbered values and reports each number
 * through a pipe; the parent kills it, reads the reports, reopens the store and compares. Sequence
 * numbers run on across rounds, so a value going backwards shows. Parent and child never hold the
 * store open together: the parent closes it before each fork.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <random>
#include <sstream>

#include "platform/prefs/PlayerPrefs.h"
#include "state/SaveLoadData.h"
#include "support/TempDir.h"

namespace zarvel {
namespace {

using platform::PlayerPrefs;

// Few keys, so the writes overwrite old values again and again instead of just adding entries.
constexpr int kKeys = 5;
constexpr int kKills = 60;

std::string KeyOf(long seq) {
    return "SaveKill" + std::to_string(seq % kKeys);
}

// Values of different lengths, so a torn write could not pass for a whole one.
std::string ValueOf(long seq) {
    // Number 12 gives "12x" and 84 fill characters, while 13 gives "13x" and none.
    return std::to_string(seq) + "x" + std::string(size_t(seq % 13) * 7, 'q');
}

long SeqOf(const std::string& value) {
    return std::stol(value.substr(0, value.find('x')));
}

// Runs in the child: writes forever and reports each write once SaveData has returned.
[[noreturn]] void WriteUntilKilled(const std::string& dir, int reportFd, long firstSeq) {
    // _exit skips the exit handlers and stream buffers inherited from the test process; the codes
    // 3 and 4 show up in the parent's wait status.
    if (!PlayerPrefs::Open(dir).empty()) _exit(3);
    for (long seq = firstSeq;; ++seq) {
        SaveLoadData::SaveData(KeyOf(seq), ValueOf(seq), true);
        const std::string line = std::to_string(seq) + "\n";
        if (write(reportFd, line.data(), line.size()) != ssize_t(line.size())) _exit(4);
    }
}

TEST(Durability, ReturnedWritesSurviveSigkillAndTheStoreStaysWhole) {
    test::TempDir dir;
    PlayerPrefs::Close();
    // A fixed seed repeats the same delays, though where a kill lands still depends on scheduling.
    std::mt19937 rng(20261223);
    std::uniform_int_distribution<int> delayUs(0, 30000);
    std::map<std::string, long> lastReported;
    long nextSeq = 0;
    long totalReported = 0;

    for (int round = 0; round < kKills; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            WriteUntilKilled(dir.path(), fds[1], nextSeq);
        }
        // The parent must drop its own write end, or the read loop below would never see end of
        // file.
        close(fds[1]);
        usleep(useconds_t(delayUs(rng)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child that exited by itself hit an open or pipe error, and the round would prove
        // nothing.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << status;

        std::string reports;
        char buf[4096];
        for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) reports.append(buf, size_t(n));
        close(fds[0]);
        std::istringstream lines(reports);
        // Covers a round without reports: the newest possible write is then nextSeq itself.
        long seq = nextSeq - 1;
        for (std::string line; std::getline(lines, line);) {
            seq = std::stol(line);
            lastReported[KeyOf(seq)] = seq;
            ++totalReported;
        }
        // The write after the last reported one may or may not have landed.
        const long newestPossible = seq + 1;
        // Skips the uncertain number so that it is never used twice: after reports 10 to 14, 15
        // may be stored and the next child starts at 16.
        nextSeq = newestPossible + 1;

        ASSERT_EQ(PlayerPrefs::Open(dir.path()), "");
        ASSERT_TRUE(PlayerPrefs::IntegrityOk()) << "after kill " << round;
        for (const auto& [key, reported] : lastReported) {
            const std::string value = SaveLoadData::LoadData(key, true);
            ASSERT_FALSE(value.empty()) << key << " lost after kill " << round;
            const long stored = SeqOf(value);
            // Rebuilding the whole value from its number exposes a mix of two writes.
            EXPECT_EQ(value, ValueOf(stored));
            EXPECT_GE(stored, reported) << key << " went back after kill " << round;
            EXPECT_LE(stored, newestPossible) << key;
        }
        PlayerPrefs::Close();
    }
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos);
    EXPECT_GT(totalReported, 0) << "no write ever returned before a kill";
}

}  // namespace
}  // namespace zarvel
