// zarvel-rooms: the real-time room service of the two-player race.
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>

#include "RoomService.h"

namespace {

// Set by the signal handler and polled by the main loop; volatile sig_atomic_t is a type the
// language lets a handler store to.
volatile std::sig_atomic_t stopRequested = 0;

void RequestStop(int) {
    stopRequested = 1;
}

}  // namespace

int main(int argc, char** argv) {
    using zarvel::roomservice::RoomService;
    using zarvel::roomservice::ServiceSettings;

    ServiceSettings s;
    std::string logLevel = "info";
    CLI::App app{"zarvel-rooms: rooms of two players, remote calls, object streams"};
    app.add_option("--listen", s.listen,
                   "address to listen on, host:port (port 0 picks one); may be repeated")
        ->capture_default_str();
    app.add_option("--game-version", s.gameVersion, "the game version served")
        ->capture_default_str();
    app.add_option("--max-peers", s.maxPeersPerAddress, "players one listen address takes at once")
        ->capture_default_str();
    app.add_option("--shards", s.shards,
                   "ENet hosts sharing each address's port (0: one per 256 of --max-peers)")
        ->capture_default_str()
        ->check(CLI::Range(0, 256));
    app.add_option("--threads", s.threads,
                   "relay threads (one per core to use); each serves its share of the shards")
        ->capture_default_str()
        ->check(CLI::Range(1, 64));
    app.add_option("--peer-timeout-ms", s.peerTimeoutMs,
                   "a peer that sends nothing of use for this long is dropped")
        ->capture_default_str();
    app.add_option("--max-peers-per-source", s.maxPeersPerSource,
                   "players one source address (client IP) holds at once")
        ->capture_default_str();
    app.add_option("--max-half-open-per-source", s.maxHalfOpenPerSource,
                   "connections still shaking hands one source address holds at once")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--max-half-open", s.maxHalfOpen,
                   "connections still shaking hands the whole service holds at once")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--handshake-timeout-ms", s.handshakeTimeoutMs,
                   "time a connection has to complete its handshake")
        ->capture_default_str()
        ->check(CLI::Range(100, 60000));
    app.add_option("--hello-timeout-ms", s.helloTimeoutMs, "time a new peer has to say hello")
        ->capture_default_str();
    app.add_option("--flood-messages", s.floodMessagesPerSecond, "messages per second per peer")
        ->capture_default_str();
    app.add_option("--flood-message-burst", s.floodMessageBurst, "message burst per peer")
        ->capture_default_str();
    app.add_option("--flood-bytes", s.floodBytesPerSecond, "bytes per second per peer")
        ->capture_default_str();
    app.add_option("--flood-byte-burst", s.floodByteBurst, "byte burst per peer")
        ->capture_default_str();
    app.add_option("--room-list-ms", s.roomListIntervalMs, "lobby room list interval")
        ->capture_default_str();
    app.add_option("--directory", s.directory,
                   "postgresql://... : share the quick match and the lobby with the other "
                   "instances on this room directory (its password is never logged; PGPASSWORD "
                   "or ~/.pgpass keep it off the command line)");
    app.add_option("--public-address", s.publicAddress,
                   "host:port players of other instances are sent to for a seat here "
                   "(default: the first listen address)");
    app.add_option("--heartbeat-ms", s.heartbeatMs,
                   "how often this instance tells the directory it is alive")
        ->capture_default_str()
        ->check(CLI::Range(50, 60000));
    app.add_option("--heartbeat-expiry-ms", s.heartbeatExpiryMs,
                   "an instance unheard of for this long drops out of the directory")
        ->capture_default_str()
        ->check(CLI::Range(100, 600000));
    app.add_option("--seat-hold-ms", s.seatHoldMs,
                   "how long a seat handed to a player of another instance waits for it")
        ->capture_default_str()
        ->check(CLI::Range(500, 120000));
    app.add_option("--stats-file", s.statsFile, "write the service's counters there as JSON");
    app.add_option("--stats-interval-ms", s.statsIntervalMs, "how often the stats file is written")
        ->capture_default_str();
    app.add_option("--log-level", logLevel, "trace, debug, info, warn, error")
        ->capture_default_str();
    CLI11_PARSE(app, argc, argv);

    auto logger = spdlog::stderr_color_mt("rooms");
    spdlog::set_default_logger(logger);
    spdlog::set_level(spdlog::level::from_str(logLevel));

    RoomService service(s);
    std::string error;
    if (!service.Start(error)) {
        spdlog::error("{}", error);
        return 1;
    }
    std::signal(SIGTERM, RequestStop);
    std::signal(SIGINT, RequestStop);
    // The admin line: tells a caller (a test, a script) where the service listens.
    for (const auto& address : service.addresses()) std::printf("listening %s\n", address.c_str());
    std::fflush(stdout);
    spdlog::info("serving game version {} on {} address(es) with {} relay thread(s)", s.gameVersion,
                 service.addresses().size(), s.threads);

    while (!stopRequested) service.RunOnce(5);

    spdlog::info("stopping: {}", service.stats().ToJson());
    return 0;
}
