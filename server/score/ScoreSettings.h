#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace zarvel::score {

// Every setting of the service, each a command-line flag.
struct ScoreSettings {
    std::string listen = "127.0.0.1:8780";
    std::string db;  // default: sqlite: + DataDir()/score.sqlite3
    std::string content;
    std::string borders;
    std::string borderNames;
    std::string gamePage = "https://zarvel.example/";
    std::vector<std::string> avatarHosts;
    std::string rateUser = "0.5:10";
    std::string rateAddress = "50:200";
    std::vector<std::string> trustedProxies;
    int threads = 256;
    // What one client may hold of the HTTP server.
    double requestTimeout = 10;
    int maxConnections = 20000;
    int maxConnectionsPerAddress = 64;
    int loops = 0;
    int boardCacheMs = 1000;
    int dbReaders = 16;
    int dbWriters = 4;
    std::string sealKey;
    std::string portFile;
    // The friends service under /graph.
    std::string publicUrl;  // default: http:// and the bound listen address
    int64_t tokenLifetime = 30 * 86400;
    int tokenCacheMs = 1000;  // how long a token's holder is kept after a read (0: off)
    int64_t deviceCodeLifetime = 600;
    int64_t passwordIterations = 600'000;
    std::string rateLogin = "0.2:10";
    std::string pictureFont = "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf";
    std::string statsFile;
    // Verification of posted runs: "VERSION=PROGRAM" per game version, the claims' store
    // (default: verify.sqlite3 beside SQLite scores, else the scores' own database), and the
    // pool's bounds.
    std::vector<std::string> verifiers;
    std::string verifyDb;
    int verifyWorkers = 2;
    int verifyQueue = 32;
    int verifyPerPlayer = 2;
    double verifyTimeout = 120;
    int64_t verifyCpuSeconds = 60;
    int64_t verifyMemoryMb = 2048;
    std::string logLevel = "info";

    // Adds the flags to app.
    void AddTo(CLI::App& app);
    // Fills the defaults that depend on other settings or the environment; returns an
    // error message, or empty when the settings are usable.
    std::string Finish();

    std::string ListenHost() const;
    int ListenPort() const;

    // $XDG_DATA_HOME/zarvel, or ~/.local/share/zarvel.
    static std::string DataDir();
};

}  // namespace zarvel::score
