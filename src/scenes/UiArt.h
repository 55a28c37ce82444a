#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace zarvel::platform {
class GameObject;
class Image;
struct Sprite;
}  // namespace zarvel::platform

namespace zarvel {

// The generated interface pictures (assets/ui, rasterised at build time) by name, loaded
// once; null when a picture is missing.
class UiArt {
public:
    static std::shared_ptr<platform::Sprite> Get(const std::string& name);
    // A picture of the art at an offset from the parent's centre, keeping its proportions,
    // taking no presses.
    static platform::Image* Picture(platform::GameObject* parent, const std::string& name,
                                    const std::string& art, platform::Vec2 offset,
                                    platform::Vec2 size);
    // The eleven language badges in language order (null where one is missing).
    static void LanguageFlags(std::vector<std::shared_ptr<platform::Sprite>>& out);
    // The art name of a language's badge, for Get and Picture ("lang_00_EN").
    static std::string LanguageFlagArt(int index);
    // Every picture asked for that could not be loaded, as its asset path, in order; each
    // was also logged as a warning.
    static const std::vector<std::string>& Missing();
};

}  // namespace zarvel
