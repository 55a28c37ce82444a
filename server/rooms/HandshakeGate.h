#pragma once
// Connections that are still shaking hands. ENet gives a connect request a peer slot at
// once and keeps it for up to half a minute waiting for the client's acknowledgement, so
// connects that are never acknowledged, sent by the thousand, would take every slot. The
// gate lets a connect request on to ENet only while its source address and the service
// have few such connections, keeps a share of each host's slots for completed handshakes,
// and gives a slot back once its handshake has taken too long. The relay threads share one
// gate; each host is only ever admitted to and reviewed by the thread that owns it.
#include <enet/enet.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace zarvel::roomservice {

class HandshakeGate {
public:
    using Clock = std::chrono::steady_clock;
    struct Limits {
        size_t perSource = 8;  // half-open connections one source address may hold
        size_t total = 256;    // and the whole service
        std::chrono::milliseconds timeout{2000};
    };

    explicit HandshakeGate(Limits limits) : limits_(limits) {}

    // A host of `slots` peer slots, of which at most `halfOpenSlots` may shake hands at once;
    // answers its index.
    size_t AddHost(size_t slots, size_t halfOpenSlots);
    // A connect request from `source` (an IPv4 address as ENet holds it) for host `host`:
    // true when it may go on to ENet. A request let on counts until the host's next Review.
    bool Admit(size_t host, uint32_t source);
    // Counts the host's half-open connections again from its slots, after ENet handled a
    // batch of its datagrams; with `expire`, those older than the timeout are reset (their
    // slots are free again, and no event is ever reported for them). Answers how many.
    size_t Review(size_t host, ENetHost& enet, Clock::time_point now, bool expire);
    // Whether requests were let on to the host since its last Review (only the host's own
    // thread changes that, so it asks without the lock).
    bool Admitted(size_t host) const { return hosts_[host].admitted > 0; }
    size_t halfOpen() const {
        std::lock_guard guard(lock_);
        return total_;
    }

private:
    struct Slot {
        bool halfOpen = false;
        uint32_t connectId = 0;
        uint32_t source = 0;
        Clock::time_point since{};
    };
    struct Host {
        std::vector<Slot> slots;
        size_t cap = 0;
        size_t halfOpen = 0;
        size_t admitted = 0;  // let on since the last Review, not yet seen in a slot
    };

    static bool IsHalfOpen(const ENetPeer& peer);
    void Count(Host& h, Slot& slot, int delta);

    Limits limits_;
    mutable std::mutex lock_;
    std::vector<Host> hosts_;  // made before the threads start
    size_t total_ = 0;
    size_t admitted_ = 0;
    // Half-open connections by source address, counted (settled) and let on this round.
    std::unordered_map<uint32_t, uint32_t> bySource_;
    std::unordered_map<uint32_t, uint32_t> admittedBySource_;
};

}  // namespace zarvel::roomservice
