#pragma once
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace zarvel::platform {

// The JSON picture of a run that headless scenarios read: "scene" and "time" from the
// engine, then one section per registered provider.
class StateDump {
public:
    static void AddSection(const std::string& name, std::function<nlohmann::json()> provider);
    static nlohmann::json Build();
    // The path of every active object, one a line, in hierarchy order.
    static std::vector<std::string> ActiveTree();
    static void Reset();
};

}  // namespace zarvel::platform
