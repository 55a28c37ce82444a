#include "RoomService.h"

#include <enet/enet.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <system_error>

#include "DatagramBatch.h"
#include "ListenShards.h"
#include "platform/rooms/RoomNames.h"

namespace zarvel::roomservice {

namespace {

// ENet itself drops anything larger before reassembly; the decoder's own cap is lower, so
// an oversized message still reaches it and is counted.
constexpr size_t kEnetPacketLimit = 2 * wire::kMaxPacket;
constexpr size_t kEnetWaitingLimit = 8 * wire::kMaxPacket;
// Peers per shard when the number of shards is left to the service.
constexpr size_t kPeersPerShard = 256;
constexpr size_t kMaxShards = 256;

std::string AddressText(const ENetAddress& a) {
    char host[64] = "?";
    enet_address_get_host_ip(&a, host, sizeof host);
    return std::string(host) + ":" + std::to_string(a.port);
}

size_t CeilDiv(size_t a, size_t b) {
    return (a + b - 1) / b;
}

// An id no other instance will pick: 128 random bits.
std::string NewInstanceId() {
    std::random_device random;
    std::string id;
    for (int i = 0; i < 4; ++i) {
        char part[9];
        std::snprintf(part, sizeof part, "%08x", unsigned(random()));
        id += part;
    }
    return id;
}

}  // namespace

RoomService::RoomService(ServiceSettings settings)
    : settings_(std::move(settings)),
      gate_(HandshakeGate::Limits{
          std::max<size_t>(1, settings_.maxHalfOpenPerSource),
          std::max<size_t>(1, settings_.maxHalfOpen),
          std::chrono::milliseconds(std::max(100, settings_.handshakeTimeoutMs))}) {
    if (!settings_.statsFile.empty())
        statsWriter_ = std::make_unique<StatsWriter>(settings_.statsFile);
}

RoomService::~RoomService() {
    // Out of the directory first: no player is sent here while the service goes.
    heartbeat_.reset();
    stopping_ = true;
    for (auto& mailbox : mailboxes_) mailbox->Wake();
    for (std::thread& t : threads_) t.join();
    for (auto& relay : relays_) relay->Publish();
    WriteStats();
    relays_.clear();       // closes every connection
    statsWriter_.reset();  // the last counters are on disk before the service is gone
}

bool RoomService::Start(std::string& error) {
    if (enet_initialize() != 0) {
        error = "ENet could not be initialised";
        return false;
    }
    // Built for ENet 1.3 (checked when built); the library loaded must be of the same line.
    ENetVersion linked = enet_linked_version();
    if (ENET_VERSION_GET_MAJOR(linked) != 1 || ENET_VERSION_GET_MINOR(linked) != 3) {
        error = "ENet " + std::to_string(ENET_VERSION_GET_MAJOR(linked)) + "." +
                std::to_string(ENET_VERSION_GET_MINOR(linked)) + "." +
                std::to_string(ENET_VERSION_GET_PATCH(linked)) +
                " is loaded, but the service was built for ENet 1.3";
        return false;
    }
    size_t threads = std::clamp<size_t>(settings_.threads, 1, kMaxShards);
    directory_ = std::make_unique<RoomDirectory>(settings_.listen.size());
    for (size_t t = 0; t < threads; ++t) {
        mailboxes_.push_back(std::make_unique<RelayMailbox>());
        if (mailboxes_.back()->fd() < 0) {
            error = "no event descriptor for a relay thread";
            return false;
        }
    }
    if (!settings_.directory.empty()) {
        instanceId_ = NewInstanceId();
        for (size_t t = 0; t < threads + 1; ++t) {
            auto store = DirectoryStore::Open(settings_.directory, error);
            if (!store) return false;
            stores_.push_back(std::move(store));
        }
    }
    RelayThread::Shared shared{&settings_,   directory_.get(), &gate_,      &mailboxes_,
                               &nextPeerId_, &stores_,         &instanceId_};
    for (size_t t = 0; t < threads; ++t)
        relays_.push_back(std::make_unique<RelayThread>(t, shared));

    size_t maxPeers = std::max<size_t>(1, settings_.maxPeersPerAddress);
    size_t count = settings_.shards > 0 ? settings_.shards : CeilDiv(maxPeers, kPeersPerShard);
    // Every thread has as many hosts of each address as the others: the kernel spreads
    // players evenly over the sockets, and so over the threads.
    count = std::clamp<size_t>(count, 1, kMaxShards);
    count = std::min(CeilDiv(count, threads) * threads, kMaxShards / threads * threads);
    // The kernel spreads clients over the shards by a hash, not evenly: each has half as
    // many slots again as its share, and the address's own cap is kept by the service.
    size_t slots =
        std::min<size_t>(ENET_PROTOCOL_MAXIMUM_PEER_ID, CeilDiv(maxPeers, count) * 3 / 2 + 32);
    for (size_t address = 0; address < settings_.listen.size(); ++address) {
        const std::string& text = settings_.listen[address];
        auto hosts = CreateListenShards(text, count, slots, wire::kChannelCount, error);
        if (hosts.empty()) return false;
        for (size_t i = 0; i < hosts.size(); ++i) {
            ENetHost* h = hosts[i];
            // Room for a few milliseconds of a busy service's traffic (the kernel may cap it).
            enet_socket_set_option(h->socket, ENET_SOCKOPT_RCVBUF, 4 << 20);
            enet_socket_set_option(h->socket, ENET_SOCKOPT_SNDBUF, 4 << 20);
            h->maximumPacketSize = kEnetPacketLimit;
            h->maximumWaitingData = kEnetWaitingLimit;
            h->intercept = &RelayThread::Intercept;
            batch::Adopt(h->socket);
            // Connections shaking hands may take the slots above the host's share of the
            // address's players, never those that completed handshakes need.
            size_t share = CeilDiv(maxPeers, count);
            size_t gateSlot = gate_.AddHost(
                h->peerCount, h->peerCount > share + 8 ? h->peerCount - share
                                                       : std::max<size_t>(8, h->peerCount / 4));
            if (!relays_[i % threads]->AddHost(h, address, gateSlot, error)) {
                for (size_t j = i + 1; j < hosts.size(); ++j) enet_host_destroy(hosts[j]);
                return false;
            }
        }
        addresses_.push_back(AddressText(hosts.front()->address));
    }
    if (!stores_.empty()) {
        std::string address = settings_.publicAddress;
        if (address.empty()) {
            address = addresses_.front();
            if (address.rfind("0.0.0.0:", 0) == 0) {
                error =
                    "listening on every address: --public-address must say where players "
                    "of other instances reach this one";
                return false;
            }
        }
        std::string host;
        uint16_t port = 0;
        if (!platform::SplitHostPort(address, host, port) || port == 0 ||
            address.size() > wire::kMaxAddress) {
            error = "--public-address " + address + " is no host:port a player can be sent to";
            return false;
        }
        DirectoryHeartbeat::Settings beat{instanceId_, address, std::max(50, settings_.heartbeatMs),
                                          std::max(100, settings_.heartbeatExpiryMs),
                                          std::max(20, settings_.roomListIntervalMs)};
        auto store = std::move(stores_.back());
        stores_.pop_back();
        heartbeat_ =
            std::make_unique<DirectoryHeartbeat>(std::move(store), *directory_, beat, [this] {
                ServiceStats now = stats();
                return std::pair<size_t, size_t>(now.peers, now.rooms);
            });
        if (!heartbeat_->Start(error)) return false;
        spdlog::info("sharing rooms through the directory at {} as {} ({})",
                     DirectoryStore::Redacted(settings_.directory), instanceId_, address);
    }
    try {
        for (size_t t = 1; t < threads; ++t)
            threads_.emplace_back([this, t] {
                while (!stopping_) relays_[t]->RunOnce(5);
            });
    } catch (const std::system_error& e) {
        error = std::string("cannot start a relay thread: ") + e.what();
        return false;  // the destructor stops those that started
    }
    return true;
}

void RoomService::RunOnce(int waitMs) {
    relays_.front()->RunOnce(waitMs);
    auto now = std::chrono::steady_clock::now();
    if (statsWriter_ && now - lastStats_ >= std::chrono::milliseconds(settings_.statsIntervalMs)) {
        lastStats_ = now;
        WriteStats();
    }
}

ServiceStats RoomService::stats() const {
    ServiceStats sum;
    for (const auto& relay : relays_) sum.Add(relay->Snapshot());
    // What the threads share is as it is now (each thread's copy is of its own moment).
    if (directory_) sum.rooms = directory_->rooms();
    sum.halfOpen = gate_.halfOpen();
    return sum;
}

void RoomService::WriteStats() {
    if (!statsWriter_) return;
    std::string json = stats().ToJson();
    if (json == lastStatsJson_) return;
    statsWriter_->Post(json);
    lastStatsJson_ = std::move(json);
}

}  // namespace zarvel::roomservice
