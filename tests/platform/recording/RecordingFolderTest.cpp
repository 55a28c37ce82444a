/*
 * Checks where recordings are saved and how their files are named: the videos folder comes from
 * the text of user-dirs.dirs, the game's own folder is made beneath it, and file names are built
 * from a time. The parsing and thumbnail tests work on plain strings. The others touch the disk,
 * with environment variables steering the lookup into a temporary folder. They change that folder
 * step by step, so the order of their statements matters.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "RecordingSupport.h"
#include "platform/recording/RecordingFolder.h"
#include "platform/recording/VideoRecorder.h"

namespace zarvel::test {
using namespace ::zarvel::platform;
namespace {

namespace fs = std::filesystem;

TEST(RecordingFolderTest, ReadsTheVideosDirectoryFromUserDirs) {
    // An empty want means the text holds no usable entry: commented out, relative, unterminated,
    // another key, or a $ that does not stand for exactly $HOME. So $HOMEWORK/x must not turn into
    // /home/annWORK/x.
    struct Case {
        const char* text;
        const char* want;
    } cases[] = {
        {"XDG_VIDEOS_DIR=\"$HOME/Videos\"\n", "/home/ann/Videos"},
        {"# comment\nXDG_MUSIC_DIR=\"$HOME/Music\"\n  XDG_VIDEOS_DIR = \"/srv/films/\"\n",
         "/srv/films"},
        {"XDG_VIDEOS_DIR=\"$HOME/My \\\"Clips\\\"\"", "/home/ann/My \"Clips\""},
        {"XDG_VIDEOS_DIR=\"$HOME\"", "/home/ann"},
        {"# XDG_VIDEOS_DIR=\"/commented\"", ""},
        {"XDG_VIDEOS_DIR=\"relative/path\"", ""},
        {"XDG_VIDEOS_DIR=\"$HOMEWORK/x\"", ""},
        {"XDG_VIDEOS_DIR=\"$(rm -rf ~)/x\"", ""},
        {"XDG_VIDEOS_DIRS=\"/elsewhere\"", ""},
        {"XDG_VIDEOS_DIR=\"/unterminated", ""},
        {"XDG_MUSIC_DIR=\"$HOME/Music\"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecordingFolder::ParseUserDirs(c.text, "/home/ann"), c.want) << c.text;
}

// HOME and XDG_CONFIG_HOME pointed at a folder of the test's own.
class RecordingFolderEnvTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The old values are kept before anything is overwritten; saved later, TearDown would put
        // back the temporary folder.
        Save("HOME", oldHome);
        Save("XDG_CONFIG_HOME", oldConfig);
        setenv("HOME", dir.path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        fs::create_directories(dir / "config");
    }
    void TearDown() override {
        Restore("HOME", oldHome);
        Restore("XDG_CONFIG_HOME", oldConfig);
    }
    static void Save(const char* name, std::optional<std::string>& into) {
        // The text is copied because a later setenv may invalidate the pointer from getenv. An
        // unset variable leaves the optional empty, so Restore can tell it from one set to an
        // empty string.
        if (const char* v = std::getenv(name)) into = v;
    }
    static void Restore(const char* name, const std::optional<std::string>& value) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    TempDir dir;
    std::optional<std::string> oldHome, oldConfig;
};

TEST_F(RecordingFolderEnvTest, FallsBackToVideosInHomeAndMakesTheGameFolder) {
    EXPECT_EQ(RecordingFolder::VideosDir(), dir / "Videos");
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // next call reads it.
    std::ofstream(dir / "config/user-dirs.dirs") << "XDG_VIDEOS_DIR=\"$HOME/Clips\"\n";
    EXPECT_EQ(RecordingFolder::VideosDir(), dir / "Clips");

    std::string err;
    // Clips does not exist yet, so both folder levels have to be created here.
    EXPECT_EQ(RecordingFolder::Ensure(&err), dir / "Clips/zarvel");
    EXPECT_TRUE(fs::is_directory(dir / "Clips/zarvel")) << err;
    std::string path = RecordingFolder::NewVideoPath(&err);
    // rfind from position 0 can only match at the start, which makes this a test for the prefix.
    EXPECT_EQ(path.rfind(dir / "Clips/zarvel/zarvel-", 0), 0u) << path;
    EXPECT_EQ(fs::path(path).extension(), ".mp4");

    // A file where the folder should be.
    std::ofstream(dir / "config/user-dirs.dirs") << "XDG_VIDEOS_DIR=\"$HOME/taken\"\n";
    std::ofstream(dir / "taken") << "x";
    EXPECT_EQ(RecordingFolder::Ensure(&err), "");
    EXPECT_NE(err.find("taken"), std::string::npos) << err;
}

TEST_F(RecordingFolderEnvTest, NamesFromTheClockNeverReuseAFile) {
    std::tm t{};
    // tm counts years from 1900 and months from 0, so 124 and 0 become 202401 in the name.
    t.tm_year = 124, t.tm_mon = 0, t.tm_mday = 31, t.tm_hour = 18, t.tm_min = 30, t.tm_sec = 5;
    const std::string first = dir / "zarvel-20240131-183005.mp4";
    EXPECT_EQ(RecordingFolder::VideoPathIn(dir.path(), t), first);
    std::ofstream(first) << "x";
    EXPECT_EQ(RecordingFolder::VideoPathIn(dir.path(), t), dir / "zarvel-20240131-183005-2.mp4");
    // One still being written counts as taken.
    std::ofstream(dir / "zarvel-20240131-183005-2.mp4.part") << "x";
    EXPECT_EQ(RecordingFolder::VideoPathIn(dir.path(), t), dir / "zarvel-20240131-183005-3.mp4");
}

TEST(RecordingFolderTest, ThumbnailSitsBesideTheVideo) {
    EXPECT_EQ(VideoRecorder::ThumbnailPathFor("/v/run.mp4"), "/v/run-thumb.png");
    EXPECT_EQ(VideoRecorder::ThumbnailPathFor("/v/run"), "/v/run-thumb.png");
    // Only the last extension is dropped, and the dot in the folder name is not taken for one.
    EXPECT_EQ(VideoRecorder::ThumbnailPathFor("/v.d/run.x.mp4"), "/v.d/run.x-thumb.png");
}

}  // namespace
}  // namespace zarvel::test
