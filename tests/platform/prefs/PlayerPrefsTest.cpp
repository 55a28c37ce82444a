#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>

#include "platform/prefs/PlayerPrefs.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace zarvel::platform {
namespace {

namespace fs = std::filesystem;

class PlayerPrefsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(PlayerPrefs::Open(dir.path()), ""); }
    void TearDown() override { PlayerPrefs::Close(); }
    // Closing and opening again makes later reads come from the file and not from values held in
    // memory. A failed assertion here leaves just this helper, and the calling test carries on.
    void Reopen() {
        PlayerPrefs::Close();
        ASSERT_EQ(PlayerPrefs::Open(dir.path()), "");
    }
    std::string StorePath() const { return dir / PlayerPrefs::kFileName; }
    // Destroyed after TearDown, so the store is closed before its directory goes away.
    test::TempDir dir;
};

TEST_F(PlayerPrefsTest, ValuesSurviveReopening) {
    EXPECT_TRUE(PlayerPrefs::SetString("name", "Zarvel"));
    EXPECT_TRUE(PlayerPrefs::SetInt("count", -42));
    // An empty string is a stored value. After reopening, the key must exist and the default must
    // not be used.
    EXPECT_TRUE(PlayerPrefs::SetString("count2", ""));
    Reopen();
    EXPECT_EQ(PlayerPrefs::GetString("name"), "Zarvel");
    EXPECT_EQ(PlayerPrefs::GetInt("count", 7), -42);
    EXPECT_TRUE(PlayerPrefs::HasKey("count2"));
    EXPECT_EQ(PlayerPrefs::GetString("count2", "x"), "");
}

TEST_F(PlayerPrefsTest, MissingAndMismatchedKeysGiveTheDefault) {
    PlayerPrefs::SetString("text", "12");
    PlayerPrefs::SetInt("number", 12);
    EXPECT_EQ(PlayerPrefs::GetString("absent", "d"), "d");
    EXPECT_EQ(PlayerPrefs::GetInt("absent", 5), 5);
    // Values keep their type. The text "12" is not parsed as a number, and the number 12 is not
    // turned into text.
    EXPECT_EQ(PlayerPrefs::GetInt("text", 5), 5);
    EXPECT_EQ(PlayerPrefs::GetString("number", "d"), "d");
    EXPECT_FALSE(PlayerPrefs::HasKey("absent"));
}

TEST_F(PlayerPrefsTest, OverwriteDeleteAndDeleteAll) {
    PlayerPrefs::SetString("a", "1");
    PlayerPrefs::SetString("a", "2");
    PlayerPrefs::SetInt("b", 3);
    EXPECT_EQ(PlayerPrefs::GetString("a"), "2");
    EXPECT_TRUE(PlayerPrefs::DeleteKey("a"));
    // Deleting a key that does not exist counts as success.
    EXPECT_TRUE(PlayerPrefs::DeleteKey("never-written"));
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_EQ(PlayerPrefs::GetInt("b"), 3);
    EXPECT_TRUE(PlayerPrefs::DeleteAll());
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
    EXPECT_TRUE(PlayerPrefs::Save());
}

TEST_F(PlayerPrefsTest, KeysAndValuesAreDataNotSql) {
    const std::string key = "k'); DROP TABLE prefs; --";
    // The length is explicit because the fourth byte is zero. Without it the string would end
    // after three bytes, and the test would miss zero bytes in values.
    const std::string value = std::string("v\"'\0;\n\xd0\x96", 8);
    EXPECT_TRUE(PlayerPrefs::SetString(key, value));
    PlayerPrefs::SetString("other", "kept");
    Reopen();
    EXPECT_EQ(PlayerPrefs::GetString(key), value);
    EXPECT_EQ(PlayerPrefs::GetString("other"), "kept");
}

TEST_F(PlayerPrefsTest, FileIsWriteAheadLogged) {
    PlayerPrefs::SetInt("x", 1);
    // Closed first, so the check reads the finished file through a connection of its own.
    PlayerPrefs::Close();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(StorePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    // SQLite records write-ahead mode in the file itself, so a new connection reports it without
    // setting it.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal");
    sqlite3_finalize(st);
    sqlite3_close(db);
    // Opened again so that TearDown finds the store as the other tests leave it.
    ASSERT_EQ(PlayerPrefs::Open(dir.path()), "");
}

TEST_F(PlayerPrefsTest, BatchLandsWholeOrNotAtAll) {
    {
        // The batch covers the writes made until the end of its scope, and they take effect
        // together there.
        PlayerPrefs::Batch batch;
        PlayerPrefs::SetString("a", "1");
        PlayerPrefs::SetInt("b", 2);
    }
    EXPECT_EQ(PlayerPrefs::GetString("a"), "1");
    EXPECT_EQ(PlayerPrefs::GetInt("b"), 2);
    {
        PlayerPrefs::Batch batch;
        PlayerPrefs::SetString("a", "changed");
        // One byte over the limit. This refused write must also undo the valid change to "a" made
        // earlier in the same batch.
        EXPECT_FALSE(
            PlayerPrefs::SetString("c", std::string(PlayerPrefs::kMaxValueBytes + 1, 'x')));
    }
    EXPECT_EQ(PlayerPrefs::GetString("a"), "1");
    EXPECT_FALSE(PlayerPrefs::HasKey("c"));
    // Reading the failure clears it, so the second Save succeeds.
    EXPECT_FALSE(PlayerPrefs::Save());  // reports the refused write once
    EXPECT_TRUE(PlayerPrefs::Save());
}

// A full disk refuses the transaction at its commit: Commit says so, nothing of the batch
// is there, and once the disk takes bytes again the store works as before.
TEST_F(PlayerPrefsTest, ABatchTheDiskRefusesRollsBackAndSaysSo) {
    ASSERT_TRUE(PlayerPrefs::SetString("coins", "5000"));
    PlayerPrefs::SimulateFullDisk(true);
    bool committed = true;
    {
        PlayerPrefs::Batch batch;
        PlayerPrefs::SetString("coins", "1000");
        PlayerPrefs::SetString("board", "003");
        committed = batch.Commit();
    }
    EXPECT_FALSE(committed);
    EXPECT_EQ(PlayerPrefs::GetString("coins"), "5000");
    EXPECT_FALSE(PlayerPrefs::HasKey("board"));
    EXPECT_FALSE(PlayerPrefs::SetString("single", "1")) << "a write of its own fails too";
    EXPECT_FALSE(PlayerPrefs::Save());
    PlayerPrefs::SimulateFullDisk(false);

    {
        PlayerPrefs::Batch batch;
        PlayerPrefs::SetString("coins", "4000");
        EXPECT_TRUE(batch.Commit());
        EXPECT_TRUE(batch.Commit()) << "asked again, the same answer";
    }
    Reopen();
    EXPECT_EQ(PlayerPrefs::GetString("coins"), "4000");
    EXPECT_FALSE(PlayerPrefs::HasKey("board"));
    EXPECT_FALSE(PlayerPrefs::HasKey("single"));
    EXPECT_TRUE(PlayerPrefs::IntegrityOk());
}

TEST(PlayerPrefsClosed, CallsFailWithoutCrashing) {
    // Makes sure no store is open, and shows that closing does not need an open one.
    PlayerPrefs::Close();
    EXPECT_FALSE(PlayerPrefs::IsOpen());
    EXPECT_FALSE(PlayerPrefs::SetString("a", "1"));
    EXPECT_EQ(PlayerPrefs::GetString("a", "d"), "d");
    EXPECT_EQ(PlayerPrefs::GetInt("a", 4), 4);
    EXPECT_FALSE(PlayerPrefs::Save());
}

struct DamageCase {
    // Also becomes the test's name suffix, so it must be made of letters, digits or underscores.
    const char* name;
    std::string bytes;
};

// Keeps thousands of raw bytes out of the test output.
void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

class DamagedStoreTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedStoreTest, IsMovedAsideAndTheGameStartsFromDefaults) {
    test::TempDir dir;
    const std::string path = dir / PlayerPrefs::kFileName;
    {
        // The inner scope closes the stream, so the bytes are on disk before the store is opened.
        std::ofstream out(path, std::ios::binary);
        out << GetParam().bytes;
    }
    // Must exist before Open, which is where the damage is logged.
    test::LogCapture log;
    // Damage is not an error for the caller: the store opens empty and accepts writes.
    ASSERT_EQ(PlayerPrefs::Open(dir.path()), "");
    EXPECT_FALSE(PlayerPrefs::HasKey("anything"));
    EXPECT_TRUE(PlayerPrefs::SetInt("fresh", 1));
    EXPECT_TRUE(log.Contains("damaged"));
    PlayerPrefs::Close();

    int aside = 0;
    for (const auto& e : fs::directory_iterator(dir.path())) {
        const std::string name = e.path().filename().string();
        // A match at position 0 means that the name starts with this prefix. The fresh store and
        // unrelated files are skipped.
        if (name.rfind(std::string(PlayerPrefs::kFileName) + ".corrupt-", 0) != 0) continue;
        // SQLite's side files may be moved along with the database and must not count as a second
        // copy.
        if (name.size() > 4 && (name.ends_with("-wal") || name.ends_with("-shm"))) continue;
        ++aside;
        std::ifstream in(e.path(), std::ios::binary);
        const std::string kept((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(kept, GetParam().bytes) << "the damaged file is kept as it was";
    }
    EXPECT_EQ(aside, 1);
}

// Begins like a real SQLite file, so the damage cannot be told from the opening text alone. The
// literals contain zero bytes, hence their explicit lengths. The filler follows a formula,
// starting 11, 48, 85, so the content is the same on each run and can be compared byte for byte.
std::string SqliteHeaderThenGarbage() {
    std::string s("SQLite format 3\0", 16);
    s += std::string("\x10\x00\x01\x01\x00\x40\x20\x20", 8);
    for (int i = 0; i < 4096; ++i) s += char((i * 37 + 11) & 0xff);
    return s;
}

// A sound SQLite file in the store's own journal mode whose preference table was made by
// the statements given, as bytes.
std::string SqliteFileOf(const char* sql) {
    test::TempDir dir;
    const std::string path = dir / "made.sqlite3";
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedStoreTest,
    ::testing::Values(
        DamageCase{"Garbage", std::string(3000, '\x5a')},
        DamageCase{"HeaderThenGarbage", SqliteHeaderThenGarbage()},
        // Without its key a table keeps every write as a row of its own, the same name
        // twice with different values.
        DamageCase{"TableWithoutItsKey",
                   SqliteFileOf("CREATE TABLE prefs(key TEXT NOT NULL, value);"
                                "INSERT INTO prefs VALUES('SaveCoin', '5'), ('SaveCoin', '9');")},
        DamageCase{"KeySharedWithTheValue",
                   SqliteFileOf("CREATE TABLE prefs(key TEXT, value, PRIMARY KEY(key, value));")},
        DamageCase{"KeyOnTheValue",
                   SqliteFileOf("CREATE TABLE prefs(key TEXT, value TEXT PRIMARY KEY);")}),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST(UnusableDataDirectory, GivesAMessageNotACrash) {
    test::TempDir dir;
    const std::string file = dir / "plain-file";
    std::ofstream(file) << "x";
    // Tries a plain file where a directory is needed, a path below that file, and an empty path.
    for (const std::string& dataDir : {file, file + "/below", std::string()}) {
        SCOPED_TRACE(dataDir);
        const std::string error = PlayerPrefs::Open(dataDir);
        EXPECT_FALSE(error.empty());
        // Both non-empty paths contain the file's path, so the message must mention it in either
        // case. The empty path offers nothing to look for.
        if (!dataDir.empty()) {
            EXPECT_NE(error.find(file), std::string::npos) << error;
        }
        EXPECT_FALSE(PlayerPrefs::IsOpen());
    }
}

}  // namespace
}  // namespace zarvel::platform
