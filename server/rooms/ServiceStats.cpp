#include "ServiceStats.h"

#include <nlohmann/json.hpp>

namespace zarvel::roomservice {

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
        {"callsRelayed", callsRelayed},
        {"framesRelayed", framesRelayed},
    };
    return j.dump();
}

}  // namespace zarvel::roomservice
