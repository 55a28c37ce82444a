#include "ServiceStats.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace zarvel::roomservice {

void ServiceStats::AddRelayTime(int64_t ns) {
    auto us = static_cast<uint64_t>(std::max<int64_t>(0, ns) / 1000);
    auto bucket = std::lower_bound(kRelayBoundsUs.begin(), kRelayBoundsUs.end(), us);
    ++relayUs[size_t(bucket - kRelayBoundsUs.begin())];
}

std::string ServiceStats::ToJson() const {
    nlohmann::json j = {
        {"peers", peers},
        {"welcomed", welcomed},
        {"refused", refused},
        {"rooms", rooms},
        {"roomsCreated", roomsCreated},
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
        {"datagramsDropped", datagramsDropped},
        {"relayBoundsUs", kRelayBoundsUs},
        {"relayUs", relayUs},
    };
    return j.dump();
}

}  // namespace zarvel::roomservice
