#pragma once
// The service's own counters, readable by tests and operators through the stats file.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zarvel::roomservice {

struct ServiceStats {
    uint64_t peers = 0;     // connected now
    uint64_t welcomed = 0;  // accepted since start
    uint64_t refused = 0;   // refused at hello (version, protocol, name)
    uint64_t rooms = 0;     // open now
    uint64_t roomsCreated = 0;
    uint64_t redirected = 0;   // players sent to another instance for their seat
    uint64_t members = 0;      // in rooms now
    uint64_t largestRoom = 0;  // most members any room ever had
    uint64_t unknown = 0;      // packets with a code the protocol does not know
    uint64_t malformed = 0;    // packets that failed decoding
    uint64_t outOfState = 0;   // known messages not allowed in the peer's state
    uint64_t denied = 0;       // allowed messages the room would not take
    uint64_t cutOff = 0;       // peers cut off for flooding
    uint64_t idleClosed = 0;   // peers closed for not saying hello
    uint64_t idleDropped = 0;  // peers dropped for sending nothing of use for the peer timeout
    uint64_t garbage = 0;      // datagrams that were no one's (no session, no command, too long)
    uint64_t connectsRefused = 0;    // connect requests dropped at the handshake caps
    uint64_t handshakesExpired = 0;  // half-open connections given up
    uint64_t halfOpen = 0;           // connections shaking hands now
    uint64_t callsRelayed = 0;
    uint64_t framesRelayed = 0;
    uint64_t framesHandedOver = 0;  // copies handed to the relay thread of the receiver
    uint64_t datagramsDropped = 0;  // the kernel would not take them (its buffer full)

    // How long relayed frames stayed in the service: from reaching the machine to being
    // handed back to the kernel, in microseconds. Counts per bucket; bucket i holds the
    // times up to kRelayBoundsUs[i], the last one everything longer.
    static constexpr std::array<uint32_t, 16> kRelayBoundsUs = {
        25, 50, 75, 100, 150, 200, 300, 400, 500, 750, 1000, 2000, 5000, 10000, 50000, 1000000};
    std::array<uint64_t, kRelayBoundsUs.size() + 1> relayUs{};
    void AddRelayTime(int64_t ns);
    // Frames each relay thread took from its players, in thread order (the service's sum).
    std::vector<uint64_t> threadFrames;

    // Adds another relay thread's counters. What they share (rooms, connections shaking
    // hands) is the same in each and is taken as it is; the largest room is the largest.
    void Add(const ServiceStats& other);

    std::string ToJson() const;
};

}  // namespace zarvel::roomservice
