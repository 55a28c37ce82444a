#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace zarvel::platform {

// The device's position. Location is off unless the player gives one: the "location"
// setting (LAT,LON) stands for a device whose location service is enabled and has a fix.
class LocationService {
public:
    enum class Status { Stopped, Initializing, Running, Failed };
    struct LocationInfo {
        float latitude = 0;
        float longitude = 0;
    };

    // "LAT,LON" in degrees; empty switches location off. False (and location off) for
    // anything else.
    static bool Configure(std::string_view setting);
    static bool isEnabledByUser();
    static void Start();
    static void Stop();
    static Status status();
    static LocationInfo lastData();

    // A source in place of the setting: called at every status() while started; tests
    // and platforms with a real location service use it. Null restores the setting.
    using Source = std::function<Status(LocationInfo* out)>;
    static void SetSource(Source source);
};

}  // namespace zarvel::platform
