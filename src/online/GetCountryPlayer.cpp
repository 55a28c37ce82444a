/*
 * Settles the player's country code in two steps and keeps it in the save store. Start first
 * stores a guess from the system language if nothing is there yet, then, if location is enabled,
 * runs FindByLocation as a task. That task waits for a position, sends it to the geocoding service
 * and overwrites the stored code only when CountryFromReply finds one. Every way out sets
 * finished_, which means the lookup has ended, not that it succeeded.
 */
#include "online/GetCountryPlayer.h"

#include <charconv>
#include <cstring>
#include <pugixml.hpp>

#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/device/LocationService.h"
#include "platform/http/HttpRequest.h"
#include "state/SaveLoadData.h"

namespace zarvel {

using namespace platform;

std::string GetCountryPlayer::nameVarCodeCountry = "CodeCountry";

namespace {
// Geocoding replies are outside input: a country lookup never needs more than this.
constexpr size_t kMaxReplyBytes = 256 * 1024;

std::string FloatText(float v) {
    char buf[32];
    // to_chars ignores the locale, so 12.5 is never written with a decimal comma, which would
    // break the comma-separated latlng pair.
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, p) : "0";
}

std::string FirstChildValue(const pugi::xml_node& node) {
    return node.first_child().value();
}
}  // namespace

void GetCountryPlayer::Start() {
    std::string stored = SaveLoadData::LoadData(nameVarCodeCountry, true);
    // A code from an earlier start is kept, so the language guess never replaces a located
    // country.
    if (stored.empty() || stored == "Null")
        SaveLoadData::SaveData(nameVarCodeCountry, ToCountryCode(Device::GetSystemLanguage()),
                               true);
    if (!LocationService::isEnabledByUser()) {
        finished_ = true;
        return;
    }
    StartTask(FindByLocation());
}

std::string GetCountryPlayer::RequestAddress(const std::string& base, float latitude,
                                             float longitude) {
    return base + "/maps/api/geocode/xml?latlng=" + FloatText(latitude) + "," +
           FloatText(longitude) + "&sensor=true";
}

std::string GetCountryPlayer::CountryFromReply(std::string_view xml) {
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.data(), xml.size())) return {};
    pugi::xml_node status = doc.select_node("//status").node();
    if (!status || FirstChildValue(status) != std::string("OK")) return {};
    pugi::xml_node result = doc.select_node("//result").node();
    bool found = false;
    std::string code;
    for (pugi::xml_node child : result.children()) {
        if (std::strcmp(child.name(), "address_component") == 0) {
            for (pugi::xml_node part : child.children()) {
                // The name is remembered before it is known whether this component is the country,
                // so short_name and type may come in either order; the search stops only after the
                // whole component has been read.
                if (std::strcmp(part.name(), "short_name") == 0) code = FirstChildValue(part);
                if (std::strcmp(part.name(), "type") == 0 && FirstChildValue(part) == "country")
                    found = true;
            }
        }
        if (found) break;
    }
    return found ? code : std::string();
}

Task GetCountryPlayer::FindByLocation() {
    LocationService::Start();
    int budget = waitLocationSeconds;
    // Checks once a second for at most waitLocationSeconds. A budget that reaches zero is handled
    // below like a failed start.
    while (LocationService::status() == LocationService::Status::Initializing && budget > 0) {
        co_await Seconds{1};
        --budget;
    }
    if (budget < 1 || LocationService::status() == LocationService::Status::Failed) {
        LocationService::Stop();
        finished_ = true;
        co_return;
    }
    // The position is copied out before the service is stopped, and the service does not keep
    // running during the request.
    auto fix = LocationService::lastData();
    LocationService::Stop();
    const std::string url = RequestAddress(geocodeBase, fix.latitude, fix.longitude);
    Log::Get().debug("{}", url);
    HttpOptions options;
    options.maxReplyBytes = kMaxReplyBytes;
    HttpReply reply = co_await HttpRequest::Get(url, options);
    if (reply.ok()) {
        std::string code = CountryFromReply(reply.text());
        // An empty code means no usable answer, and the stored value stays.
        if (!code.empty()) SaveLoadData::SaveData(nameVarCodeCountry, code, true);
    }
    finished_ = true;
}

}  // namespace zarvel
