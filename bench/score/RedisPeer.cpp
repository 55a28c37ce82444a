#include "RedisPeer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <hiredis/hiredis.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "support/FreePort.h"

namespace zarvel::score::bench {
namespace {

using zarvel::test::FreePort;

bool Answered(redisReply* r) {
    const bool ok = r && r->type != REDIS_REPLY_ERROR;
    if (r) freeReplyObject(r);
    return ok;
}

}  // namespace

RedisPeer::~RedisPeer() {
    Stop();
}

std::string RedisPeer::Binary() {
    for (const char* path : {"/usr/bin/redis-server", "/usr/local/bin/redis-server"})
        if (access(path, X_OK) == 0) return path;
    return {};
}

bool RedisPeer::Start(const std::string& dir, std::string* why) {
    const std::string binary = Binary();
    if (binary.empty()) {
        *why = "redis-server not found (scripts/install-deps installs it)";
        return false;
    }
    std::filesystem::create_directories(dir);
    // The port may be taken between the look and the start: a few tries.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int port = FreePort();
        if (port <= 0) continue;
        const std::string log = dir + "/redis.log";
        const std::vector<std::string> args = {
            binary,          "--port",        std::to_string(port), "--bind",
            "127.0.0.1",     "--dir",         dir,                  "--appendonly",
            "yes",           "--appendfsync", "always",             "--save",
            "",              "--daemonize",   "no",                 "--logfile",
            log,             "--maxclients",  "4096"};
        const pid_t pid = fork();
        if (pid < 0) break;
        if (pid == 0) {
            // Goes with the load tool, however that ends.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            const int null = open("/dev/null", O_RDWR);
            if (null >= 0) {
                dup2(null, 0);
                dup2(null, 1);
                dup2(null, 2);
            }
            std::vector<char*> argv;
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(binary.c_str(), argv.data());
            _exit(127);
        }
        pid_ = pid;
        port_ = port;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            if (redisContext* c = redisConnect("127.0.0.1", port_)) {
                const bool up = !c->err && Answered(static_cast<redisReply*>(redisCommand(c, "PING")));
                redisFree(c);
                if (up) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        Stop();
    }
    *why = "redis-server did not start (see its log in " + dir + ")";
    return false;
}

void RedisPeer::Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
}

bool RedisPeer::Seed(int64_t count, std::string* why) {
    redisContext* c = redisConnect("127.0.0.1", port_);
    if (!c || c->err) {
        *why = c ? c->errstr : "out of memory";
        if (c) redisFree(c);
        return false;
    }
    bool ok = true;
    constexpr int64_t kBatch = 5000;
    for (int64_t start = 0; ok && start < count; start += kBatch) {
        const int64_t end = std::min(count, start + kBatch);
        for (int64_t i = start; i < end; ++i) {
            const std::string id = "seed" + std::to_string(i);
            const std::string score = std::to_string((i * 7919) % 1'000'000);
            redisAppendCommand(c, "ZADD world %s %s", score.c_str(), id.c_str());
            redisAppendCommand(c, "HSET p:%s name P%lld avatar Null country VN score %s win 0 "
                                  "lose 0 fail 0",
                               id.c_str(), (long long)i, score.c_str());
        }
        for (int64_t i = start; ok && i < end; ++i)
            for (int k = 0; k < 2; ++k) {
                void* r = nullptr;
                ok = redisGetReply(c, &r) == REDIS_OK && Answered(static_cast<redisReply*>(r));
            }
    }
    if (!ok) *why = c->err ? c->errstr : "a seeding command was refused";
    redisFree(c);
    return ok;
}

RedisPeer::Connection::Connection(int port) {
    context_ = redisConnect("127.0.0.1", port);
    if (context_ && context_->err) {
        redisFree(context_);
        context_ = nullptr;
    }
}

RedisPeer::Connection::~Connection() {
    if (context_) redisFree(context_);
}

bool RedisPeer::Connection::Post(const std::string& id, const std::string& name,
                                 const std::string& country, int64_t score) {
    if (!context_) return false;
    const std::string s = std::to_string(score);
    redisAppendCommand(context_, "ZADD world %s %s", s.c_str(), id.c_str());
    redisAppendCommand(context_,
                       "HSET p:%s name %s avatar Null country %s score %s win 0 lose 0 fail 0",
                       id.c_str(), name.c_str(), country.c_str(), s.c_str());
    bool ok = true;
    for (int k = 0; k < 2; ++k) {
        void* r = nullptr;
        if (redisGetReply(context_, &r) != REDIS_OK) return false;
        ok &= Answered(static_cast<redisReply*>(r));
    }
    return ok;
}

}  // namespace zarvel::score::bench
