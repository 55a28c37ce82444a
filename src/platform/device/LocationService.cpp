/*
 * Reports the device's position from process-wide state: a fixed one parsed from the setting, or
 * one asked from an installed source, which wins when both exist. Configure and SetSource both
 * stop the service, so Start must come after them. The position lastData returns is refreshed by
 * status while running, not by Start.
 */
#include "platform/device/LocationService.h"

#include <charconv>
#include <cmath>
#include <string>

namespace zarvel::platform {
namespace {
bool enabled_ = false;
bool started_ = false;
LocationService::LocationInfo fix_;
LocationService::LocationInfo last_;
LocationService::Source source_;

// The whole text must be one number: "50.1 " passes once trimmed, while "14,3" stops at the comma
// and is refused. The finite check catches NaN, which both range comparisons would let through.
bool ParseDegrees(std::string_view s, float lo, float hi, float* out) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    float v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v) || v < lo || v > hi)
        return false;
    *out = v;
    return true;
}
}  // namespace

bool LocationService::Configure(std::string_view setting) {
    enabled_ = false;
    started_ = false;
    if (setting.empty()) return true;
    auto comma = setting.find(',');
    // Parsed into a local, so a bad longitude leaves fix_ untouched.
    LocationInfo fix;
    if (comma == std::string_view::npos ||
        !ParseDegrees(setting.substr(0, comma), -90, 90, &fix.latitude) ||
        !ParseDegrees(setting.substr(comma + 1), -180, 180, &fix.longitude))
        return false;
    fix_ = fix;
    enabled_ = true;
    return true;
}

bool LocationService::isEnabledByUser() {
    return enabled_ || source_ != nullptr;
}

void LocationService::Start() {
    started_ = isEnabledByUser();
}

void LocationService::Stop() {
    started_ = false;
}

LocationService::Status LocationService::status() {
    if (!started_) return Status::Stopped;
    if (source_) {
        LocationInfo info;
        Status s = source_(&info);
        if (s == Status::Running) last_ = info;
        return s;
    }
    last_ = fix_;
    return Status::Running;
}

LocationService::LocationInfo LocationService::lastData() {
    return last_;
}

void LocationService::SetSource(Source source) {
    source_ = std::move(source);
    started_ = false;
}

}  // namespace zarvel::platform
