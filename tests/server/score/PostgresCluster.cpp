#include "PostgresCluster.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "Numbered.h"
#include "support/FreePort.h"

namespace zarvel::score::test {
namespace {

namespace fs = std::filesystem;

// Gives the bin folder of the newest installed server, or an empty string when there is none. The
// error code keeps a missing folder from throwing.
std::string ServerBin() {
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec))
        if (fs::exists(entry.path() / "bin" / "initdb")) found.push_back(entry.path() / "bin");
    if (found.empty()) return {};
    // Versions are compared as numbers, because as text "9" would sort after "15".
    std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
        return std::stoi(a.parent_path().filename()) < std::stoi(b.parent_path().filename());
    });
    return found.back();
}

// Runs a program (as the postgres user when we are root); its exit status.
int Run(std::vector<std::string> argv, const std::string& logPath) {
    // PostgreSQL's server programs refuse to run as root.
    if (geteuid() == 0) argv.insert(argv.begin(), {"/usr/sbin/runuser", "-u", "postgres", "--"});
    // These pointers lead into argv's strings, so argv must not change from here on. That is why
    // runuser is inserted first.
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (FILE* log = std::fopen(logPath.c_str(), "a")) {
            dup2(fileno(log), 1);
            dup2(fileno(log), 2);
        }
        execv(cargv[0], cargv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

using zarvel::test::FreePort;

// Needed only for root, where Run switches to the postgres user, who could not otherwise enter a
// folder made by mkdtemp.
void GiveToPostgres(const std::string& path) {
    if (geteuid() != 0) return;
    if (const passwd* pw = getpwnam("postgres"))
        if (chown(path.c_str(), pw->pw_uid, pw->pw_gid) != 0)
            throw std::runtime_error("cannot hand " + path + " to postgres");
}

}  // namespace

PostgresCluster* PostgresCluster::Shared(std::string* error) {
    static std::unique_ptr<PostgresCluster> cluster;
    static std::string failure;
    // A failed start is remembered in failure, so later callers get the same reason at once
    // instead of another attempt.
    if (!cluster && failure.empty()) {
        std::unique_ptr<PostgresCluster> c(new PostgresCluster());
        if (c->Start(&failure))
            cluster = std::move(c);
        else if (failure.empty())
            failure = "PostgreSQL did not start";
    }
    if (!cluster) *error = failure;
    return cluster.get();
}

bool PostgresCluster::Start(std::string* error) {
    const std::string bin = ServerBin();
    if (bin.empty()) {
        *error = "no PostgreSQL server under /usr/lib/postgresql (package postgresql)";
        return false;
    }
    char pattern[] = "/tmp/zarvel-pg-XXXXXX";
    if (!mkdtemp(pattern)) {
        *error = "no temporary folder";
        return false;
    }
    dir_ = pattern;
    const std::string data = dir_ + "/data";
    const std::string sockets = dir_ + "/sock";
    const std::string log = dir_ + "/commands.log";
    fs::create_directories(sockets);
    GiveToPostgres(dir_);
    GiveToPostgres(sockets);
    // The watchdog stops and removes the cluster when this process ends, however it ends:
    // it waits for the end of a pipe only this process holds open.
    int fds[2];
    // Close-on-exec keeps the server and the other programs from inheriting the write end. One
    // copy left open there would keep the watchdog waiting after this process is gone.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        *error = "no pipe";
        return false;
    }
    // Forked before initdb, so a failure in any later step is cleaned up too. dir_ must be set by
    // now, since the child works on its own copy.
    watchdogPid_ = fork();
    if (watchdogPid_ == 0) {
        // The child's own copy of the write end would keep its read from ever ending.
        close(fds[1]);
        char byte;
        while (read(fds[0], &byte, 1) > 0) {
        }
        // An immediate stop skips the orderly shutdown, which is fine for data that is deleted
        // next.
        Run({bin + "/pg_ctl", "-D", data, "-m", "immediate", "-w", "stop"}, "/dev/null");
        std::error_code ec;
        fs::remove_all(dir_, ec);
        _exit(0);
    }
    close(fds[0]);
    watchdogPipe_ = fds[1];

    if (Run({bin + "/initdb", "-D", data, "-A", "trust", "-U", "postgres", "--no-sync"}, log) !=
        0) {
        *error = "initdb failed; see " + log;
        return false;
    }
    // Each attempt picks a new port, in case the last one was taken in between.
    for (int attempt = 0; attempt < 3; ++attempt) {
        port_ = FreePort();
        const std::string options =
            Numbered("-p ", port_) + " -k " + sockets + " -c listen_addresses=127.0.0.1";
        if (Run({bin + "/pg_ctl", "-D", data, "-l", dir_ + "/server.log", "-w", "-o", options,
                 "start"},
                log) == 0)
            return true;
    }
    *error = "pg_ctl start failed; see " + dir_ + "/server.log";
    return false;
}

// The pipe must be closed before the wait: the watchdog ends only after its read does, so the
// other order would hang.
PostgresCluster::~PostgresCluster() {
    if (watchdogPipe_ >= 0) close(watchdogPipe_);
    int status = 0;
    if (watchdogPid_ > 0) waitpid(watchdogPid_, &status, 0);
}

std::string PostgresCluster::CreateDatabase() {
    // The process id and a counter make the name, for example zarvel_4321_1 and then
    // zarvel_4321_2. It holds only lower-case letters, digits and underscores, so it needs no
    // quoting in the SQL.
    const std::string name = Numbered("zarvel_", getpid()) + Numbered("_", ++databases_);
    const std::string admin =
        Numbered("host=127.0.0.1 port=", port_) + " user=postgres dbname=postgres";
    PGconn* conn = PQconnectdb(admin.c_str());
    PGresult* r = PQexec(conn, ("CREATE DATABASE " + name).c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    // Copied now, because PQfinish frees the connection's message.
    const std::string message = PQerrorMessage(conn);
    PQclear(r);
    PQfinish(conn);
    if (!ok) throw std::runtime_error("CREATE DATABASE failed: " + message);
    return Numbered("postgresql://postgres@127.0.0.1:", port_) + "/" + name;
}

}  // namespace zarvel::score::test
