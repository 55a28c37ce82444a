#include "ServiceStats.h"

#include <cstdio>
#include <fstream>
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

bool ServiceStats::WriteFile(const std::string& path) const {
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        if (!out) return false;
        out << ToJson() << '\n';
        if (!out.flush()) return false;
    }
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

}  // namespace zarvel::roomservice
