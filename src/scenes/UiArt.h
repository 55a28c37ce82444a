#pragma once
#include <memory>
#include <string>
#include <vector>

namespace zarvel::platform {
struct Sprite;
}

namespace zarvel {

// The generated interface pictures (assets/ui, rasterised at build time) by name, loaded
// once; null when a picture is missing.
class UiArt {
public:
    static std::shared_ptr<platform::Sprite> Get(const std::string& name);
    // The eleven language flags in language order.
    static void LanguageFlags(std::vector<std::shared_ptr<platform::Sprite>>& out);
};

}  // namespace zarvel
