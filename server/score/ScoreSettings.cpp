#include "ScoreSettings.h"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <filesystem>

#include "common/scorepost/AvatarPolicy.h"
#include "RateLimiter.h"

#ifndef ZARVEL_SCORE_CONTENT_DIR
// The build can define this and the next macro to point elsewhere; these fallbacks are relative to
// the working directory.
#define ZARVEL_SCORE_CONTENT_DIR "assets/service"
#endif
#ifndef ZARVEL_SCORE_BORDERS_DIR
#define ZARVEL_SCORE_BORDERS_DIR ".cache/npm/node_modules"
#endif

namespace zarvel::score {

void ScoreSettings::AddTo(CLI::App& app) {
    content = ZARVEL_SCORE_CONTENT_DIR;
    borders = ZARVEL_SCORE_BORDERS_DIR;
    app.add_option("--listen", listen, "address and port to serve on (port 0: any free one)")
        ->capture_default_str();
    app.add_option(
        "--db", db,
        "sqlite:PATH or postgresql://... (default sqlite:" + DataDir() + "/score.sqlite3)");
    app.add_option("--content", content, "folder of missions.txt and challenges.txt")
        ->capture_default_str();
    app.add_option("--borders", borders,
                   "folder holding the world-atlas and i18n-iso-countries packages; empty "
                   "turns geocoding off")
        ->capture_default_str();
    app.add_option("--border-names", borderNames,
                   "\"name;code\" lines for borders without a code, and \"name;code;W,S,E,N\" "
                   "lines for the parts of a border inside a box that answer another code "
                   "(default CONTENT/border-names.txt)");
    app.add_option("--game-page", gamePage, "where /Others/ChangeLink.php?index=0 leads")
        ->capture_default_str();
    app.add_option("--avatar-host", avatarHosts,
                   "host (or host:port) whose avatar addresses are kept; repeatable "
                   "(default graph.facebook.com and the --listen host)");
    app.add_option("--rate-user", rateUser, "posts per idUser, RATE:BURST per second, or off")
        ->capture_default_str();
    app.add_option("--rate-address", rateAddress,
                   "requests per client address, RATE:BURST per second, or off")
        ->capture_default_str();
    app.add_option("--trusted-proxy", trustedProxies,
                   "balancer address whose X-Forwarded-For names the client; repeatable");
    app.add_option("--threads", threads, "requests handled at once")
        ->capture_default_str()
        ->check(CLI::Range(2, 4096));
    app.add_option("--request-timeout", requestTimeout,
                   "seconds a request may take to arrive whole, headers and body (and an idle "
                   "connection may stay)")
        ->capture_default_str()
        ->check(CLI::Range(0.1, 3600.0));
    app.add_option("--max-connections", maxConnections, "connections open at once")
        ->capture_default_str()
        ->check(CLI::Range(1, 1000000));
    app.add_option("--max-connections-per-address", maxConnectionsPerAddress,
                   "connections open at once from one client address (trusted proxies "
                   "excepted)")
        ->capture_default_str()
        ->check(CLI::Range(1, 1000000));
    app.add_option("--loops", loops, "event loops reading connections (0: one per two cores)")
        ->capture_default_str()
        ->check(CLI::Range(0, 256));
    app.add_option("--db-readers", dbReaders, "database connections reading boards at once")
        ->capture_default_str()
        ->check(CLI::Range(1, 1024));
    app.add_option("--db-writers", dbWriters,
                   "PostgreSQL transactions committing at once (SQLite has one writer)")
        ->capture_default_str()
        ->check(CLI::Range(1, 64));
    app.add_option("--board-cache-ms", boardCacheMs,
                   "longest a board reply is reused (a commit here that can change it renews "
                   "it sooner); 0 turns reuse off")
        ->capture_default_str()
        ->check(CLI::Range(0, 60000));
    app.add_option("--seal-key", sealKey,
                   "file of the key that seals device keys in the database (default "
                   "score-seal.key beside a SQLite file, else in " +
                       DataDir() + "); made when missing");
    app.add_option("--port-file", portFile, "write the port here once listening");
    app.add_option("--public-url", publicUrl,
                   "address the friends service's login page and invitation links name "
                   "(default http:// and the listen address)");
    app.add_option("--token-lifetime", tokenLifetime, "seconds a friends-service token lasts")
        ->capture_default_str()
        ->check(CLI::Range(int64_t(1), int64_t(365) * 86400));
    app.add_option("--token-cache-ms", tokenCacheMs,
                   "milliseconds a token's holder is kept after a read; a token revoked on "
                   "another instance works here that long at most (0: read every time)")
        ->capture_default_str()
        ->check(CLI::Range(0, 60'000));
    app.add_option("--device-code-lifetime", deviceCodeLifetime,
                   "seconds a device login code can be confirmed")
        ->capture_default_str()
        ->check(CLI::Range(int64_t(1), int64_t(3600)));
    app.add_option("--password-iterations", passwordIterations,
                   "PBKDF2-HMAC-SHA256 iterations of new passwords (keep at least 100000 in "
                   "service)")
        ->capture_default_str()
        ->check(CLI::Range(int64_t(1), int64_t(10'000'000)));
    app.add_option("--rate-login", rateLogin,
                   "sign-in attempts per client address, RATE:BURST per second, or off")
        ->capture_default_str();
    app.add_option("--picture-font", pictureFont, "font of the initials on account pictures")
        ->capture_default_str();
    app.add_option("--stats-file", statsFile,
                   "keep the service's counters (app activations per day) there as JSON");
    app.add_option("--verifier", verifiers,
                   "VERSION=PROGRAM: re-run replays of that game version with PROGRAM "
                   "(the game binary, run as PROGRAM --verify FILE); repeat per version");
    app.add_option("--verify-db", verifyDb,
                   "claims and verified scores: sqlite:PATH or postgresql://... (default: "
                   "verify.sqlite3 beside a SQLite --db, else the --db database itself)");
    app.add_option("--verify-workers", verifyWorkers, "verifiers run at once")
        ->capture_default_str();
    app.add_option("--verify-queue", verifyQueue,
                   "claims queued for a verifier (more wait in the store)")
        ->capture_default_str();
    app.add_option("--verify-per-player", verifyPerPlayer, "claims of one player queued at once")
        ->capture_default_str();
    app.add_option("--verify-timeout", verifyTimeout, "wall-clock seconds one verifier may run")
        ->capture_default_str();
    app.add_option("--verify-cpu-seconds", verifyCpuSeconds, "CPU seconds one verifier may use")
        ->capture_default_str();
    app.add_option("--verify-memory-mb", verifyMemoryMb, "address space of one verifier, MB")
        ->capture_default_str();
    app.add_option("--log-level", logLevel, "trace, debug, info, warn, error")
        ->capture_default_str();
}

// An empty variable counts as unset. With neither XDG_DATA_HOME nor HOME, the result is
// "./.local/share/zarvel", under the working directory.
std::string ScoreSettings::DataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/zarvel";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/zarvel";
}

// Splitting at the last colon keeps an IPv6 host whole: "[::]:8780" gives "[::]", brackets
// included.
std::string ScoreSettings::ListenHost() const {
    return listen.substr(0, listen.rfind(':'));
}

// atoi stops quietly at the first non-digit, so "80x" would read as 80; Finish checks the
// characters separately. -1 means there is no colon.
int ScoreSettings::ListenPort() const {
    const size_t colon = listen.rfind(':');
    return colon == std::string::npos ? -1 : std::atoi(listen.c_str() + colon + 1);
}

std::string ScoreSettings::Finish() {
    const size_t colon = listen.rfind(':');
    if (colon == std::string::npos || colon == 0 || ListenPort() < 0 || ListenPort() > 65535 ||
        listen.find_first_not_of("0123456789", colon + 1) != std::string::npos)
        return "--listen must be HOST:PORT";
    if (db.empty()) db = "sqlite:" + DataDir() + "/score.sqlite3";
    if (sealKey.empty()) {
        if (db.starts_with("sqlite:")) {
            const auto folder = std::filesystem::path(db.substr(7)).parent_path();
            sealKey = (folder.empty() ? std::filesystem::path(".") : folder) / "score-seal.key";
        } else {
            sealKey = DataDir() + "/score-seal.key";
        }
    }
    if (verifyDb.empty()) {
        if (db.starts_with("sqlite:")) {
            const auto folder = std::filesystem::path(db.substr(7)).parent_path();
            verifyDb = "sqlite:" + ((folder.empty() ? std::filesystem::path(".") : folder) /
                                    "verify.sqlite3")
                                       .string();
        } else {
            // With the scores, where every instance sharing them finds the claims.
            verifyDb = db;
        }
    }
    for (const std::string& v : verifiers) {
        const size_t eq = v.find('=');
        if (eq == 0 || eq == std::string::npos || eq + 1 == v.size())
            return "--verifier must be VERSION=PROGRAM";
    }
    if (verifyWorkers < 1 || verifyQueue < 1 || verifyPerPlayer < 1 || verifyTimeout <= 0 ||
        verifyCpuSeconds < 1 || verifyMemoryMb < 16)
        return "--verify-workers, --verify-queue, --verify-per-player, --verify-timeout, "
               "--verify-cpu-seconds and --verify-memory-mb must be positive (memory 16 MB "
               "or more)";
    if (borderNames.empty()) borderNames = content + "/border-names.txt";
    if (avatarHosts.empty()) {
        avatarHosts.push_back("graph.facebook.com");
        // The service's own pictures (the friends service's), on its own port only.
        const std::string host = ListenHost();
        if (host != "0.0.0.0" && host != "::" && host != "[::]")
            avatarHosts.push_back(host + ":" + std::to_string(ListenPort()));
        if (const auto own = AvatarPolicy::AuthorityOf(publicUrl))
            avatarHosts.push_back(own->port.empty() ? own->host : own->host + ":" + own->port);
    }
    if (!RateLimiter::Rule::Parse(rateUser)) return "--rate-user must be RATE:BURST or off";
    if (!RateLimiter::Rule::Parse(rateAddress)) return "--rate-address must be RATE:BURST or off";
    if (!RateLimiter::Rule::Parse(rateLogin)) return "--rate-login must be RATE:BURST or off";
    if (!publicUrl.empty() && !publicUrl.starts_with("http://") &&
        !publicUrl.starts_with("https://"))
        return "--public-url must be an http or https address";
    if (!gamePage.starts_with("http://") && !gamePage.starts_with("https://"))
        return "--game-page must be an http or https address";
    return {};
}

}  // namespace zarvel::score
