#include "HandshakeGate.h"

#include <algorithm>

namespace zarvel::roomservice {

size_t HandshakeGate::AddHost(size_t slots, size_t halfOpenSlots) {
    std::lock_guard guard(lock_);
    Host h;
    h.slots.resize(slots);
    h.cap = std::max<size_t>(1, std::min(slots, halfOpenSlots));
    hosts_.push_back(std::move(h));
    return hosts_.size() - 1;
}

bool HandshakeGate::IsHalfOpen(const ENetPeer& peer) {
    // A service peer that has a slot but has not been reported connected yet (the service
    // attaches its own record when ENet reports the connection).
    switch (peer.state) {
        case ENET_PEER_STATE_CONNECTING:
        case ENET_PEER_STATE_ACKNOWLEDGING_CONNECT:
        case ENET_PEER_STATE_CONNECTION_PENDING:
        case ENET_PEER_STATE_CONNECTION_SUCCEEDED:
            return peer.data == nullptr;
        default:
            return false;
    }
}

bool HandshakeGate::Admit(size_t host, uint32_t source) {
    std::lock_guard guard(lock_);
    Host& h = hosts_[host];
    auto countOf = [](const std::unordered_map<uint32_t, uint32_t>& m, uint32_t key) {
        auto it = m.find(key);
        return it == m.end() ? size_t(0) : size_t(it->second);
    };
    if (total_ + admitted_ >= limits_.total || h.halfOpen + h.admitted >= h.cap ||
        countOf(bySource_, source) + countOf(admittedBySource_, source) >= limits_.perSource)
        return false;
    ++h.admitted;
    ++admitted_;
    ++admittedBySource_[source];
    return true;
}

void HandshakeGate::Count(Host& h, Slot& slot, int delta) {
    if (delta > 0) {
        ++h.halfOpen;
        ++total_;
        ++bySource_[slot.source];
        return;
    }
    --h.halfOpen;
    --total_;
    auto it = bySource_.find(slot.source);
    if (it != bySource_.end() && --it->second == 0) bySource_.erase(it);
}

size_t HandshakeGate::Review(size_t host, ENetHost& enet, Clock::time_point now, bool expire) {
    std::lock_guard guard(lock_);
    Host& h = hosts_[host];
    // What this host let on is in its slots now (or was dropped by ENet).
    admitted_ -= h.admitted;
    h.admitted = 0;
    if (admitted_ == 0) admittedBySource_.clear();
    size_t expired = 0;
    size_t n = std::min(h.slots.size(), enet.peerCount);
    for (size_t i = 0; i < h.slots.size(); ++i) {
        Slot& slot = h.slots[i];
        ENetPeer* peer = i < n ? &enet.peers[i] : nullptr;
        bool open = peer && IsHalfOpen(*peer);
        if (slot.halfOpen &&
            (!open || peer->connectID != slot.connectId || peer->address.host != slot.source)) {
            Count(h, slot, -1);
            slot.halfOpen = false;
        }
        if (!open) continue;
        if (!slot.halfOpen) {
            slot = Slot{true, peer->connectID, peer->address.host, now};
            Count(h, slot, +1);
        }
        if (expire && now - slot.since >= limits_.timeout) {
            enet_peer_reset(peer);
            Count(h, slot, -1);
            slot.halfOpen = false;
            ++expired;
        }
    }
    return expired;
}

}  // namespace zarvel::roomservice
