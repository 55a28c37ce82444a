// The deployment's files as the tools that read them see them: HAProxy's check of the
// rendered configuration, systemd's checks of the units and of the service's user, and
// the sealing key's maker.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "HaproxyProcess.h"
#include "ProgramRun.h"
#include "ServiceProcess.h"

namespace zarvel::deploy::test {
namespace {

namespace fs = std::filesystem;

const std::string kDeploy = ZARVEL_DEPLOY_DIR;

std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool UnderCi() {
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

class DeployFilesTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zarvel-deploy-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        if (!HasFailure()) fs::remove_all(dir_, ec);
    }

    // A systemd tool, empty when this machine has none (the check is then skipped).
    static std::string SystemdTool(const std::string& name) { return ProgramRun::Find(name); }

    std::string dir_;
};

ProgramRun Render(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"bash", kDeploy + "/render-haproxy"};
    argv.insert(argv.end(), args.begin(), args.end());
    return ProgramRun::Of(argv);
}

// The configuration as it goes to /etc/haproxy/haproxy.cfg (chroot, haproxy's own user,
// the system log) is one HAProxy takes.
TEST_F(DeployFilesTest, TheRenderedConfigurationPassesHaproxysCheck) {
    const std::string haproxy = HaproxyProcess::Binary();
    if (haproxy.empty()) {
        if (UnderCi()) FAIL() << "haproxy is needed under CI (scripts/install-deps)";
        GTEST_SKIP() << "no haproxy here (scripts/install-deps installs it)";
    }
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> instances;
    };
    const std::vector<Case> cases = {
        {{"127.0.0.1:8781", "127.0.0.1:8782"}, {"127.0.0.1:8781", "127.0.0.1:8782"}},
        {{"--listen", "[::]:8080", "--maxconn", "5000", "10.1.0.5:8781", "10.1.0.6:8781",
          "10.1.0.7:8781"},
         {"10.1.0.5:8781", "10.1.0.6:8781", "10.1.0.7:8781"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const ProgramRun render = Render(c.args);
        ASSERT_EQ(render.status, 0) << render.err;
        const std::string config = dir_ + "/haproxy.cfg";
        std::ofstream(config) << render.out;
        const ProgramRun check = ProgramRun::Of({haproxy, "-c", "-f", config});
        EXPECT_EQ(check.status, 0) << check.out << check.err << "\n" << render.out;
        // One server line per instance, each health-checked by the defaults.
        for (const auto& instance : c.instances)
            EXPECT_NE(render.out.find(" " + instance + "\n"), std::string::npos) << instance;
    }
}

// Whatever the renderer is given lands in the configuration, so it takes plain addresses,
// paths and numbers only: nothing that could add a line (or a directive) of its own.
TEST_F(DeployFilesTest, TheRendererRefusesWhatIsNotAnAddressOrAPath) {
    const std::vector<std::vector<std::string>> refused = {
        {},
        {"127.0.0.1:8781\n    server evil 203.0.113.1:80"},
        {"127.0.0.1"},
        {":8781"},
        {"127.0.0.1:8781 backup"},
        {"--listen", "0.0.0.0:80 ssl crt /etc/x.pem", "127.0.0.1:8781"},
        {"--listen", "0.0.0.0:80\nlisten x", "127.0.0.1:8781"},
        {"--socket", "admin.sock", "127.0.0.1:8781"},
        {"--socket", "/run/a b.sock", "127.0.0.1:8781"},
        {"--maxconn", "0", "127.0.0.1:8781"},
        {"--maxconn", "1e6", "127.0.0.1:8781"},
        {"--maxconn"},
        {"--backup", "127.0.0.1:8781"},
    };
    for (const auto& args : refused) {
        std::string shown;
        for (const auto& a : args) shown += "[" + a + "] ";
        SCOPED_TRACE(shown);
        const ProgramRun render = Render(args);
        EXPECT_EQ(render.status, 2);
        EXPECT_EQ(render.out, "");
        EXPECT_NE(render.err, "");
    }
}

// The instance unit and the password drop-in as systemd reads them: no unknown key, no
// bad value, every command there; hardened to an exposure of at most 2.0 of 10.
TEST_F(DeployFilesTest, TheUnitsPassSystemdsChecks) {
    const std::string analyze = SystemdTool("systemd-analyze");
    if (analyze.empty()) GTEST_SKIP() << "no systemd-analyze here: the units are not checked";
    // systemd checks that the program exists: the unit here starts the one just built.
    std::string unit = Slurp(kDeploy + "/systemd/zarvel-score@.service");
    const std::string installed = "/usr/local/bin/zarvel-score";
    const size_t at = unit.find("ExecStart=" + installed + " ");
    ASSERT_NE(at, std::string::npos) << "the unit starts " << installed;
    unit.replace(at + 10, installed.size(), score::test::ServiceProcess::Binary());
    std::ofstream(dir_ + "/zarvel-score@.service") << unit;
    fs::create_directories(dir_ + "/zarvel-score@.service.d");
    fs::copy_file(kDeploy + "/systemd/pgpass.conf", dir_ + "/zarvel-score@.service.d/pgpass.conf");

    const std::string instance = dir_ + "/zarvel-score@8781.service";
    const ProgramRun verify = ProgramRun::Of({analyze, "verify", instance});
    EXPECT_EQ(verify.status, 0) << verify.err;
    EXPECT_EQ(verify.out + verify.err, "") << "systemd has remarks on the unit";
    const ProgramRun security =
        ProgramRun::Of({analyze, "security", "--offline=yes", "--threshold=20", instance});
    EXPECT_EQ(security.status, 0) << security.out << security.err;
}

// Every setting the unit's command line names is in the settings file the deployment
// installs: a misspelt one would start the instance with an empty flag.
TEST_F(DeployFilesTest, EverySettingTheUnitNamesIsInTheSettingsFile) {
    const std::string unit = Slurp(kDeploy + "/systemd/zarvel-score@.service");
    const std::string env = Slurp(kDeploy + "/score.env");
    std::set<std::string> named;
    const std::regex variable(R"(\$\{?([A-Z_][A-Z0-9_]*)\}?)");
    for (auto it = std::sregex_iterator(unit.begin(), unit.end(), variable);
         it != std::sregex_iterator(); ++it)
        named.insert((*it)[1]);
    std::set<std::string> set;
    const std::regex assignment(R"((^|\n)([A-Z_][A-Z0-9_]*)=\S)");
    for (auto it = std::sregex_iterator(env.begin(), env.end(), assignment);
         it != std::sregex_iterator(); ++it)
        set.insert((*it)[2]);
    EXPECT_FALSE(named.empty());
    for (const auto& name : named) EXPECT_TRUE(set.contains(name)) << name << " is not set";
    // The secrets are not among them: the database address names no password, and the
    // sealing key is the credential systemd hands the instance.
    EXPECT_FALSE(std::regex_search(env, std::regex(R"(postgres(ql)?://[^@\s/]*:[^@\s/]*@)")));
    EXPECT_NE(unit.find("--seal-key %d/"), std::string::npos);
    EXPECT_EQ(unit.find("--seal-key %d/"), unit.find("--seal-key"));
}

// The service's user as systemd-sysusers makes it: a system user with no shell.
TEST_F(DeployFilesTest, TheServiceUserIsASystemUserWithoutAShell) {
    const std::string sysusers = SystemdTool("systemd-sysusers");
    if (sysusers.empty()) GTEST_SKIP() << "no systemd-sysusers here: the user file is not checked";
    fs::create_directories(dir_ + "/root/etc");
    const ProgramRun run = ProgramRun::Of(
        {sysusers, "--root=" + dir_ + "/root", kDeploy + "/systemd/zarvel-score.sysusers"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string passwd = Slurp(dir_ + "/root/etc/passwd");
    const std::regex user(R"((^|\n)zarvel-score:x:(\d+):(\d+):[^:]*:[^:]*:/usr/sbin/nologin\n)");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(passwd, m, user)) << passwd;
    EXPECT_LT(std::stoi(m[2]), 1000) << "not a system user";
}

// The sealing key: 64 hex digits only its owner reads, and an existing key is never
// replaced (every registered player's key is sealed with it).
TEST_F(DeployFilesTest, TheSealingKeyIsMadeOnceAndReadableByItsOwnerOnly) {
    const std::string path = dir_ + "/etc/zarvel/score-seal.key";
    const ProgramRun made = ProgramRun::Of({"bash", kDeploy + "/make-seal-key", path});
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string key = Slurp(path);
    EXPECT_TRUE(std::regex_match(key, std::regex("[0-9a-f]{64}\n"))) << key;
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat((dir_ + "/etc/zarvel").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u) << "its folder is open to others";

    const ProgramRun again = ProgramRun::Of({"bash", kDeploy + "/make-seal-key", path});
    EXPECT_NE(again.status, 0);
    EXPECT_EQ(Slurp(path), key);
    const ProgramRun other =
        ProgramRun::Of({"bash", kDeploy + "/make-seal-key", dir_ + "/other.key"});
    ASSERT_EQ(other.status, 0);
    EXPECT_NE(Slurp(dir_ + "/other.key"), key);
}

}  // namespace
}  // namespace zarvel::deploy::test
