#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace zarvel::assetgen {

// Renders a sound recipe (layers of oscillators and noise with glides, envelopes and
// filters, or note sequences) into 16-bit mono samples.
class SoundGen {
public:
    static std::vector<int16_t> Render(const nlohmann::json& recipe, int rate);
};

}  // namespace zarvel::assetgen
