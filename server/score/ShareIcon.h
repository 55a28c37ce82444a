#pragma once
#include <string>

namespace zarvel::score {

// The game's share icon, drawn by the service itself: a rounded tile in the city's sky
// colours with a gold "Z" in a dark outline, as a PNG.
class ShareIcon {
public:
    static constexpr int kSize = 128;

    // PNG bytes of the icon, kSize by kSize, RGBA.
    static std::string Png();
};

}  // namespace zarvel::score
