#include "ServiceStats.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace zarvel::roomservice {

void ServiceStats::AddRelayTime(int64_t ns) {
    auto us = static_cast<uint64_t>(std::max<int64_t>(0, ns) / 1000);
    // Picks the first bound not below us: 25 goes to bucket 0, 26 to bucket 1, and 1000001 passes
    // them all and lands in the extra slot, 16.
    auto bucket = std::lower_bound(kRelayBoundsUs.begin(), kRelayBoundsUs.end(), us);
    ++relayUs[size_t(bucket - kRelayBoundsUs.begin())];
}

void ServiceStats::Add(const ServiceStats& o) {
    peers += o.peers;
    welcomed += o.welcomed;
    refused += o.refused;
    rooms = o.rooms;
    roomsCreated += o.roomsCreated;
    redirected += o.redirected;
    members += o.members;
    largestRoom = std::max(largestRoom, o.largestRoom);
    unknown += o.unknown;
    malformed += o.malformed;
    outOfState += o.outOfState;
    denied += o.denied;
    cutOff += o.cutOff;
    idleClosed += o.idleClosed;
    idleDropped += o.idleDropped;
    garbage += o.garbage;
    connectsRefused += o.connectsRefused;
    handshakesExpired += o.handshakesExpired;
    halfOpen = o.halfOpen;
    callsRelayed += o.callsRelayed;
    framesRelayed += o.framesRelayed;
    framesHandedOver += o.framesHandedOver;
    datagramsDropped += o.datagramsDropped;
    for (size_t i = 0; i < relayUs.size(); ++i) relayUs[i] += o.relayUs[i];
    threadFrames.push_back(o.framesRelayed);
}

std::string ServiceStats::ToJson() const {
    nlohmann::json j = {
        {"peers", peers},
        {"welcomed", welcomed},
        {"refused", refused},
        {"rooms", rooms},
        {"roomsCreated", roomsCreated},
        {"redirected", redirected},
        {"members", members},
        {"largestRoom", largestRoom},
        {"unknown", unknown},
        {"malformed", malformed},
        {"outOfState", outOfState},
        {"denied", denied},
        {"cutOff", cutOff},
        {"idleClosed", idleClosed},
        {"idleDropped", idleDropped},
        {"garbage", garbage},
        {"connectsRefused", connectsRefused},
        {"handshakesExpired", handshakesExpired},
        {"halfOpen", halfOpen},
        {"callsRelayed", callsRelayed},
        {"framesRelayed", framesRelayed},
        {"framesHandedOver", framesHandedOver},
        {"threadFrames", threadFrames},
        {"datagramsDropped", datagramsDropped},
        {"relayBoundsUs", kRelayBoundsUs},
        {"relayUs", relayUs},
    };
    return j.dump();
}

}  // namespace zarvel::roomservice
