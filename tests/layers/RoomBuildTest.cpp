// The build itself holds the order of rooms: a file of a room compiled with that room's
// real flags finds the headers of its own room and of the rooms below, and no header of a
// room above; a room's objects that call into a room above do not build.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <regex>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status = -1;
    std::string output;
};

Outcome RunShell(const std::string& command) {
    Outcome out;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return out;
    std::array<char, 4096> buf{};
    size_t n = 0;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) out.output.append(buf.data(), n);
    int raw = pclose(pipe);
    out.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

std::string Quoted(const std::string& text) {
    std::string q = "'";
    for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The compile command of one source file of the room, from the build's own
// compile_commands.json, or an empty command when the room has none.
nlohmann::json CompileEntryOf(const std::string& room) {
    std::ifstream in(fs::path(ZARVEL_BUILD_DIR) / "compile_commands.json");
    const nlohmann::json all = nlohmann::json::parse(in, nullptr, false);
    const std::string prefix = std::string(ZARVEL_SOURCE_DIR) + "/src/" + room + "/";
    if (all.is_array()) {
        for (const auto& entry : all) {
            const std::string file = entry.value("file", "");
            if (file.rfind(prefix, 0) == 0 && file.find('/', prefix.size()) == std::string::npos)
                return entry;
        }
    }
    return {};
}

// Compiles a one-line file holding `include` with the flags of a real file of `room`.
Outcome CompileInRoom(const std::string& room, const std::string& include, const fs::path& dir) {
    const nlohmann::json entry = CompileEntryOf(room);
    if (!entry.is_object()) return {-1, "no compile command for a file of " + room};
    const fs::path source = dir / "Fixture.cpp";
    std::ofstream(source) << include << "\nint zarvelFixtureValue = 0;\n";
    std::string command = entry.at("command").get<std::string>();
    const std::string file = entry.at("file").get<std::string>();
    const size_t at = command.find(file);
    if (at == std::string::npos) return {-1, "the command does not name its file: " + command};
    command.replace(at, file.size(), source.string());
    // Leave the build's own object and dependency files alone.
    command =
        std::regex_replace(command, std::regex(R"( -o \S+)"), " -o " + (dir / "f.o").string());
    command = std::regex_replace(command, std::regex(R"( -M[TFQ] \S+| -MM?D\b)"), "");
    return RunShell("cd " + Quoted(entry.at("directory").get<std::string>()) + " && " + command);
}

struct TempDir {
    fs::path path;
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "zarvel-layers-XXXXXX").string();
        path = mkdtemp(tmpl.data()) ? fs::path(tmpl) : fs::path();
    }
    ~TempDir() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

struct IncludeCase {
    const char* room;     // the room whose compile flags are used
    const char* include;  // the line as written in a file of that room
    bool compiles;
};

void PrintTo(const IncludeCase& c, std::ostream* os) {
    *os << c.room << ": " << c.include;
}

class RoomIncludes : public ::testing::TestWithParam<IncludeCase> {};

TEST_P(RoomIncludes, CompileOnlyDownTheOrder) {
    const IncludeCase& c = GetParam();
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const Outcome out = CompileInRoom(c.room, c.include, dir.path);
    if (c.compiles) {
        EXPECT_EQ(out.status, 0) << c.room << ": " << c.include << "\n" << out.output;
    } else {
        EXPECT_NE(out.status, 0) << c.room << " compiled " << c.include;
        EXPECT_NE(out.output.find("No such file or directory"), std::string::npos) << out.output;
    }
}

// The case's number and what it writes where, in letters, digits and underscores.
std::string CaseName(const ::testing::TestParamInfo<IncludeCase>& info) {
    const IncludeCase& c = info.param;
    std::string name = std::to_string(info.index);
    for (char ch : std::string(c.room) + "_" + c.include) {
        const bool word = std::isalnum(static_cast<unsigned char>(ch));
        if (word || name.back() != '_') name += word ? ch : '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(
    Layers, RoomIncludes,
    ::testing::Values(
        // The engine layer sees nothing of the game, and each engine room nothing above it.
        IncludeCase{"platform/core", "#include <state/Modules.h>", false},
        IncludeCase{"platform/core", "#include \"state/Modules.h\"", false},
        IncludeCase{"platform/core", "#include \"platform/data/MeshData.h\"", false},
        IncludeCase{"platform/core", "#include \"platform/core/Behaviour.h\"", true},
        IncludeCase{"platform/app", "#include \"lang/TextKeys.h\"", false},
        IncludeCase{"platform/app", "#include \"common/scorepost/ScoreSignature.h\"", false},
        IncludeCase{"platform/app", "#include \"platform/core/Behaviour.h\"", true},
        // Game rooms see the engine and the rooms below them.
        IncludeCase{"lang", "#include \"state/Modules.h\"", false},
        IncludeCase{"lang", "#include \"platform/app/Application.h\"", true},
        IncludeCase{"state", "#include \"services/ADSController.h\"", false},
        IncludeCase{"state", "#include \"lang/TextKeys.h\"", true},
        IncludeCase{"run", "#include \"startup/LoadController.h\"", false},
        IncludeCase{"run", "#include \"services/ADSController.h\"", true},
        IncludeCase{"ui", "#include \"scenes/AchievementPage.h\"", false},
        IncludeCase{"scenes", "#include \"ui/BackKey.h\"", true},
        // The score post's signature is reached through common/, never through the service.
        IncludeCase{"online", "#include \"ScoreSignature.h\"", false},
        IncludeCase{"online", "#include \"ScorePost.h\"", false},
        IncludeCase{"online", "#include \"common/scorepost/ScoreSignature.h\"", true},
        IncludeCase{"state", "#include \"common/scorepost/ScoreSignature.h\"", false}),
    CaseName);

// Building a target runs the build tool on this build tree, so the cases take turns in one
// test rather than running side by side.
TEST(RoomLinks, CallsOnlyDownTheOrder) {
    struct LinkCase {
        const char* fixture;  // built as part of the room in its name
        bool builds;
    };
    const LinkCase cases[] = {
        {"zarvel_layers_fixture_scenes_link_check", true},
        {"zarvel_layers_fixture_state_link_check", false},
        {"zarvel_layers_fixture_platform_core_link_check", false},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.fixture);
        const Outcome out = RunShell(Quoted(ZARVEL_CMAKE) + " --build " + Quoted(ZARVEL_BUILD_DIR) +
                                     " --target " + c.fixture);
        if (c.builds) {
            EXPECT_EQ(out.status, 0) << out.output;
        } else {
            EXPECT_NE(out.status, 0) << out.output;
            EXPECT_NE(out.output.find("undefined reference to `zarvel::BackKey::Pressed()'"),
                      std::string::npos)
                << out.output;
        }
    }
}

}  // namespace
