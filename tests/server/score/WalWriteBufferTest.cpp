#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "WalWriteBuffer.h"

namespace zarvel::score {
namespace {

// Two connections on one file in WAL mode: `gathered` through the gathering layer, as the
// score store's writer, and `plain` on SQLite's own, as the friends tables' writer.
struct TwoWriters : ::testing::Test {
    std::string dir = [] {
        char pattern[] = "/tmp/zarvel-wal-gather-XXXXXX";
        return std::string(mkdtemp(pattern));
    }();
    std::string path = dir + "/test.sqlite3";
    sqlite3* gathered = nullptr;
    sqlite3* plain = nullptr;

    static void Exec(sqlite3* db, const std::string& sql) {
        char* error = nullptr;
        const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
        const std::string message = error ? error : "";
        sqlite3_free(error);
        ASSERT_EQ(rc, SQLITE_OK) << sql << ": " << message;
    }
    // count rows of 400 random hex digits into table.
    static std::string Rows(const std::string& table, int count) {
        return "INSERT INTO " + table +
               " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
               std::to_string(count) + ") SELECT hex(randomblob(200)) FROM n";
    }
    static std::string One(sqlite3* db, const std::string& sql) {
        sqlite3_stmt* s = nullptr;
        std::string out = "(error)";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
        return out;
    }

    void SetUp() override {
        ASSERT_EQ(sqlite3_open_v2(path.c_str(), &gathered,
                                  SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                  WalWriteBuffer::Vfs()),
                  SQLITE_OK);
        Exec(gathered, "PRAGMA journal_mode = WAL");
        Exec(gathered, "PRAGMA synchronous = FULL");
        Exec(gathered, "CREATE TABLE a (x TEXT); CREATE TABLE b (x TEXT)");
        ASSERT_TRUE(WalWriteBuffer::Gather(gathered));
        ASSERT_EQ(sqlite3_open_v2(path.c_str(), &plain, SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        Exec(plain, "PRAGMA synchronous = FULL");
        sqlite3_busy_timeout(plain, 5000);
    }
    void TearDown() override {
        sqlite3_close(plain);
        sqlite3_close(gathered);
        std::filesystem::remove_all(dir);
    }
};

TEST_F(TwoWriters, ACommitIsInTheFileBeforeAnyoneSeesIt) {
    Exec(gathered, "BEGIN; " + Rows("a", 3000) + "; COMMIT");
    EXPECT_EQ(One(plain, "SELECT count(*) FROM a"), "3000");
    EXPECT_EQ(One(plain, "PRAGMA integrity_check"), "ok");
}

TEST_F(TwoWriters, FramesOfARolledBackBatchNeverLandOverAnotherWritersCommit) {
    // A page cache too small for the batch: SQLite spills its pages to the log before the
    // commit, and then the batch is rolled back.
    Exec(gathered, "PRAGMA cache_size = 10");
    Exec(gathered, "BEGIN; " + Rows("a", 3000));
    Exec(gathered, "ROLLBACK");
    ASSERT_TRUE(WalWriteBuffer::Flush(gathered));
    // The other writer's commit takes the same place in the log.
    Exec(plain, "BEGIN; " + Rows("b", 3000) + "; COMMIT");
    // The gathering connection reads (and writes) on: nothing it kept may land now.
    EXPECT_EQ(One(gathered, "SELECT count(*) FROM b"), "3000");
    Exec(gathered, "INSERT INTO a VALUES ('after')");
    EXPECT_EQ(One(plain, "SELECT count(*) FROM b"), "3000");
    EXPECT_EQ(One(plain, "SELECT count(*) FROM a"), "1");
    EXPECT_EQ(One(plain, "PRAGMA integrity_check"), "ok");
}

}  // namespace
}  // namespace zarvel::score
