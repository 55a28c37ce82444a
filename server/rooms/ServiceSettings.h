#pragma once
// Settings of zarvel-rooms; each one is a command-line flag of the same meaning.
#include <string>
#include <vector>

namespace zarvel::roomservice {

struct ServiceSettings {
    // "host:port" addresses; port 0 picks a free one. Several addresses share one set of
    // rooms.
    std::vector<std::string> listen{"127.0.0.1:8781"};
    // The one game version served; any other is refused with a reason.
    std::string gameVersion = "v1.0";
    // Players one address takes at once; more are refused as "full".
    size_t maxPeersPerAddress = 4000;
    // ENet hosts sharing each address's port; 0 picks one per 256 of maxPeersPerAddress.
    // Rounded up to a multiple of the relay threads.
    size_t shards = 0;
    // Relay threads, each with its share of every address's hosts and the players the
    // kernel hands to them.
    size_t threads = 1;
    // Silence after which a peer counts as gone: no message of its own for that long, whatever
    // state ENet holds it in, and it is dropped.
    int peerTimeoutMs = 10000;
    // A connection that has not said hello by then is closed.
    int helloTimeoutMs = 5000;
    // Players one source address (a client's IP) holds at once; more are refused.
    size_t maxPeersPerSource = 16;
    // Connections still shaking hands: per source address, on the whole service, and how
    // long one may take before its place is given back. Beyond a cap a connect is dropped
    // unanswered.
    size_t maxHalfOpenPerSource = 8;
    size_t maxHalfOpen = 256;
    int handshakeTimeoutMs = 2000;
    // Token buckets per peer: messages and bytes per second, and the burst allowed.
    double floodMessagesPerSecond = 60;
    double floodMessageBurst = 120;
    double floodBytesPerSecond = 128 * 1024;
    double floodByteBurst = 256 * 1024;
    // How often the lobby hears of changed rooms.
    int roomListIntervalMs = 500;
    // A PostgreSQL connection string ("postgresql://..."): the service shares its quick
    // match and lobby with the other instances on that directory. Empty: it works alone.
    std::string directory;
    // The address players of other instances are sent to for a seat here ("host:port");
    // empty: the first listen address as bound.
    std::string publicAddress;
    // How often the instance tells the directory it is alive, and after how long without a
    // word the others count it gone.
    int heartbeatMs = 2000;
    int heartbeatExpiryMs = 6000;
    // How long a seat handed to a player of another instance is held for it to arrive.
    int seatHoldMs = 10000;
    // When set, the service's own counters are written there as JSON.
    std::string statsFile;
    int statsIntervalMs = 200;
};

}  // namespace zarvel::roomservice
