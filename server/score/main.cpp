// zarvel-score: the game's score service.
#include <signal.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <CLI/CLI.hpp>
#include <filesystem>
#include <fstream>
#include <thread>

#include "BoardCache.h"
#include "DailyRecords.h"
#include "Geocoder.h"
#include "GraphDatabase.h"
#include "GroupCommitter.h"
#include "KeySeal.h"
#include "PostLedger.h"
#include "SealKeyGuard.h"
#include "ScoreService.h"
#include "ScoreSettings.h"
#include "ScoreStore.h"
#include "VerificationStore.h"
#include "VerifierPool.h"

using namespace zarvel::score;

namespace {

// Parses the borders beside the start-up so that the service answers at once; a
// geocoding query waits for the parse only if it comes first.
std::shared_future<std::shared_ptr<Geocoder>> StartGeocoder(const ScoreSettings& settings) {
    // Without borders the returned future has no shared state, unlike a failed load, which gives a
    // valid future holding a null pointer.
    if (settings.borders.empty()) {
        spdlog::info("geocoding is off (no --borders)");
        return {};
    }
    // The lambda copies both settings, so the parse does not depend on the caller's object staying
    // alive.
    return std::async(std::launch::async,
                      [modules = settings.borders, names = settings.borderNames] {
                          try {
                              auto geo = Geocoder::Load(modules, names);
                              spdlog::info("geocoding from {} countries in {}", geo->Countries(),
                                           modules);
                              return std::shared_ptr<Geocoder>(std::move(geo));
                          } catch (const std::exception& e) {
                              // Caught here so that a failed load turns geocoding off instead of
                              // throwing again from each get() on the future.
                              spdlog::error("geocoding is off: {}", e.what());
                              return std::shared_ptr<Geocoder>();
                          }
                      })
        .share();
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"zarvel-score: scores, boards, missions and geocoding for Zarvel"};
    ScoreSettings settings;
    settings.AddTo(app);
    CLI11_PARSE(app, argc, argv);

    spdlog::set_default_logger(spdlog::stderr_color_mt("zarvel-score"));
    spdlog::set_level(spdlog::level::from_str(settings.logLevel));
    if (const std::string error = settings.Finish(); !error.empty()) {
        spdlog::error("{}", error);
        return 2;
    }

    // SIGTERM and SIGINT go to one thread that stops the server; every other thread
    // inherits the mask and never sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    std::unique_ptr<ScoreStore> store;
    std::unique_ptr<GraphDatabase> graph;
    std::unique_ptr<KeySeal> seal;
    std::optional<DailyRecords> records;
    std::unique_ptr<VerificationStore> claims;
    try {
        claims = VerificationStore::Open(settings.verifyDb);
        store =
            ScoreStore::Open(settings.db, size_t(settings.dbReaders), size_t(settings.dbWriters));
        // As many connections as event loops can read at once.
        graph = GraphDatabase::Open(settings.db, 8);
        if (!std::filesystem::exists(settings.pictureFont))
            throw std::runtime_error("no picture font " + settings.pictureFont +
                                     " (scripts/install-deps installs it)");
        std::string error;
        seal = SealKeyGuard::Open(settings.sealKey, *store, *graph, &error);
        if (!seal) throw std::runtime_error(error);
        records = DailyRecords::Load(settings.content);
        if (!settings.borders.empty() &&
            !std::filesystem::exists(settings.borders + "/world-atlas/countries-10m.json"))
            throw std::runtime_error("no country borders under " + settings.borders +
                                     " (scripts/install-deps installs them)");
    } catch (const std::exception& e) {
        spdlog::error("{}", e.what());
        return 1;
    }
    spdlog::info("storing in {}", ScoreStore::Redacted(settings.db));

    VerifierPool::Settings pool;
    for (const std::string& v : settings.verifiers) {
        const size_t eq = v.find('=');
        pool.verifiers[v.substr(0, eq)] = v.substr(eq + 1);
    }
    pool.workers = settings.verifyWorkers;
    pool.queue = size_t(settings.verifyQueue);
    pool.perPlayer = size_t(settings.verifyPerPlayer);
    pool.limits.wallSeconds = settings.verifyTimeout;
    pool.limits.cpuSeconds = settings.verifyCpuSeconds;
    pool.limits.memoryBytes = settings.verifyMemoryMb << 20;
    std::unique_ptr<VerifierPool> verifiers;
    try {
        verifiers = std::make_unique<VerifierPool>(std::move(pool), *claims);
    } catch (const std::exception& e) {
        spdlog::error("{}", e.what());
        return 1;
    }
    spdlog::info("claims of runs kept in {}", ScoreStore::Redacted(settings.verifyDb));

    PostLedger ledger(*seal);
    BoardCache boards(std::chrono::milliseconds(settings.boardCacheMs));
    GroupCommitter committer(*store, ledger,
                             [&boards](const auto& written) { boards.Committed(written); });
    ScoreService service(settings, *store, committer, boards, std::move(*records),
                         StartGeocoder(settings), *graph, *claims, *verifiers);
    const int port = service.Bind();
    if (port < 0) {
        spdlog::error("cannot listen on {}", settings.listen);
        return 1;
    }
    spdlog::info("listening on {}:{}", settings.ListenHost(), port);
    if (settings.publicUrl.empty() &&
        (settings.ListenHost() == "0.0.0.0" || settings.ListenHost() == "::" ||
         settings.ListenHost() == "[::]"))
        spdlog::warn("set --public-url: the login page and invitation links name {}",
                     settings.listen);
    if (!settings.portFile.empty()) {
        const std::string temp = settings.portFile + ".tmp";
        std::ofstream(temp) << port << "\n";
        std::filesystem::rename(temp, settings.portFile);
    }

    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        spdlog::info("stopping on signal {}", signal);
        service.Stop();
    });
    const bool served = service.Serve();
    // Serve also returns when listening failed; wake the stopper so it can be joined.
    if (stopper.joinable()) {
        kill(getpid(), SIGTERM);
        stopper.join();
    }
    committer.Stop();
    verifiers->Stop();
    spdlog::info("{} claims verified, {} refused", verifiers->Verified(), verifiers->Refused());
    spdlog::info("stopped after {} posts in {} commits", committer.Posts(), committer.Batches());
    return served ? 0 : 1;
}
