// tools/check-layers reads every form an include can take in a file under src/, server/ or
// common/, resolves it as the compiler would and refuses the ones that go up the order
// (including the relative paths that no include path can stop).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct LayerCase {
    const char* file;  // where the line is written, in a small tree of the real rooms
    const char* line;
    bool passes;
};

void PrintTo(const LayerCase& c, std::ostream* os) {
    *os << c.file << ": " << c.line;
}

class CheckLayers : public ::testing::TestWithParam<LayerCase> {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "zarvel-check-layers-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl;
        for (const char* header : {"src/platform/core/Math.h", "src/platform/data/MeshData.h",
                                   "src/platform/rooms/RoomProtocol.h", "src/state/Modules.h",
                                   "src/run/Hero.h", "src/ui/Page.h", "server/score/ScorePost.h",
                                   "server/rooms/Relay.h", "common/scorepost/ScoreSignature.h"})
            Write(header, "#pragma once\n");
    }
    void TearDown() override {
        std::error_code ec;
        if (!root_.empty()) fs::remove_all(root_, ec);
    }
    void Write(const std::string& file, const std::string& text) {
        fs::create_directories((root_ / file).parent_path());
        std::ofstream(root_ / file) << text;
    }
    // The check's exit status on the tree, and what it printed.
    int Check(std::string& output) {
        const std::string command =
            "bash " ZARVEL_SOURCE_DIR "/tools/check-layers '" + root_.string() + "' 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return -1;
        std::array<char, 4096> buf{};
        size_t n = 0;
        while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) output.append(buf.data(), n);
        const int raw = pclose(pipe);
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    fs::path root_;
};

TEST_P(CheckLayers, RefusesEveryFormOfAnIncludeUpTheOrder) {
    const LayerCase& c = GetParam();
    std::string output;
    ASSERT_EQ(Check(output), 0) << "the tree alone must pass\n" << output;
    Write(c.file, std::string(c.line) + "\nint zarvelFixture = 0;\n");
    output.clear();
    const int status = Check(output);
    if (c.passes) {
        EXPECT_EQ(status, 0) << c.file << ": " << c.line << "\n" << output;
    } else {
        EXPECT_EQ(status, 1) << c.file << ": " << c.line << "\n" << output;
        EXPECT_NE(output.find(c.file), std::string::npos) << output;
    }
}

// The case's number and what it writes where, in letters, digits and underscores.
std::string CaseName(const ::testing::TestParamInfo<LayerCase>& info) {
    const LayerCase& c = info.param;
    std::string name = std::to_string(info.index);
    for (char ch : std::string(c.file) + "_" + c.line) {
        const bool word = std::isalnum(static_cast<unsigned char>(ch));
        if (word || name.back() != '_') name += word ? ch : '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(
    Layers, CheckLayers,
    ::testing::Values(
        // Every spelling of an include up the order, from the engine into the game.
        LayerCase{"src/platform/core/Bad.h", "#include \"state/Modules.h\"", false},
        LayerCase{"src/platform/core/Bad.h", "#include <state/Modules.h>", false},
        LayerCase{"src/platform/core/Bad.h", "  #  include   \"state/Modules.h\"", false},
        LayerCase{"src/platform/core/Bad.h", "#include\"state/Modules.h\"", false},
        LayerCase{"src/platform/core/Bad.h", "#\tinclude <state/Modules.h>  // why", false},
        LayerCase{"src/platform/core/Bad.h", "#include \"../../state/Modules.h\"", false},
        LayerCase{"src/platform/core/Bad.h", "#include \"./../.././state/Modules.h\"", false},
        LayerCase{"src/platform/core/Bad.hpp", "#include \"state/Modules.h\"", false},
        LayerCase{"src/platform/core/Bad.inl", "#include \"state/Modules.h\"", false},
        // Up the order inside the engine and inside the game.
        LayerCase{"src/platform/core/Bad.cpp", "#include \"platform/data/MeshData.h\"", false},
        LayerCase{"src/platform/core/Bad.cpp", "#include \"../data/MeshData.h\"", false},
        LayerCase{"src/state/Bad.cpp", "#include \"../ui/Page.h\"", false},
        LayerCase{"src/state/Bad.cpp", "#include <run/Hero.h>", false},
        // Down the order, beside the file and in the file's own room.
        LayerCase{"src/platform/data/Good.h", "#include \"platform/core/Math.h\"", true},
        LayerCase{"src/platform/data/Good.h", "#include \"../core/Math.h\"", true},
        LayerCase{"src/run/Good.cpp", "#include \"Hero.h\"", true},
        LayerCase{"src/run/Good.cpp", "#include <state/Modules.h>", true},
        LayerCase{"src/ui/Good.cpp", "#include \"../state/Modules.h\"", true},
        LayerCase{"src/main.cpp", "#include \"ui/Page.h\"", true},
        LayerCase{"src/platform/core/Good.h", "#include <vector>", true},
        // The shared library under common/: the game may use it, the engine may not, and
        // the game never reaches into a service.
        LayerCase{"src/state/Good.cpp", "#include \"common/scorepost/ScoreSignature.h\"", true},
        LayerCase{"src/platform/core/Bad.cpp", "#include \"common/scorepost/ScoreSignature.h\"",
                  false},
        LayerCase{"src/state/Bad.cpp", "#include \"../../server/score/ScorePost.h\"", false},
        LayerCase{"src/state/Bad.cpp", "#include <../server/score/ScorePost.h>", false},
        // A service: its own folder, common/ and the room protocol, nothing else.
        LayerCase{"server/score/Good.cpp", "#include \"ScorePost.h\"", true},
        LayerCase{"server/score/Good.cpp", "#include \"common/scorepost/ScoreSignature.h\"", true},
        LayerCase{"server/rooms/Good.cpp", "#include \"platform/rooms/RoomProtocol.h\"", true},
        LayerCase{"server/score/Bad.cpp", "#include \"state/Modules.h\"", false},
        LayerCase{"server/score/Bad.cpp", "#include \"../rooms/Relay.h\"", false},
        LayerCase{"common/scorepost/Bad.cpp", "#include \"../../src/state/Modules.h\"", false},
        // Forms that cannot be followed: an absolute path, a ".." that leaves the tree,
        // a macro of ours; a library's macro is fine.
        LayerCase{"src/state/Bad.cpp", "#include \"/usr/include/stdio.h\"", false},
        LayerCase{"src/platform/core/Bad.cpp", "#include <../../../state/state/Modules.h>", false},
        LayerCase{"src/state/Bad.cpp", "#define ROOM_HEADER \"ui/Page.h\"\n#include ROOM_HEADER",
                  false},
        LayerCase{"src/platform/core/Good.cpp", "#include FT_FREETYPE_H", true},
        // A folder of src/ that is not in the order at all.
        LayerCase{"src/newroom/Bad.cpp", "#include <vector>", false}),
    CaseName);

}  // namespace
