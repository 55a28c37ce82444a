#pragma once
#include <string>
#include <vector>

namespace zarvel::score {

// PNG bytes of an RGBA picture (rows top to bottom, 4 bytes a pixel), through libpng.
class PngEncoder {
public:
    static std::string Rgba(int width, int height, const std::vector<unsigned char>& pixels);
};

}  // namespace zarvel::score
