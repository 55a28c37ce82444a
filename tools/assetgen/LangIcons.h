#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace zarvel::assetgen {

// The badges of the language list: a rounded badge of colour bands with the language's
// letters on a dark plate, in the outlined look of the other interface art.
class LangIcons {
public:
    static constexpr int kWidth = 96, kHeight = 64;  // viewBox, like the other badges

    // One entry of assets/lang/icons.json as SVG; throws on a malformed entry.
    static std::string Svg(const nlohmann::json& icon);
};

}  // namespace zarvel::assetgen
