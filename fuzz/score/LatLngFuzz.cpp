// libFuzzer target: the position of a geocoding query. Whatever the text, parsing must
// not crash, and a position it accepts lies on the globe.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "LatLng.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto p = zarvel::score::LatLng::Parse(text)) {
        if (!std::isfinite(p->lat) || !std::isfinite(p->lon) || std::abs(p->lat) > 90 ||
            std::abs(p->lon) > 180 || text.size() > zarvel::score::LatLng::kMaxText)
            std::abort();
    }
    return 0;
}
