/*
 * Draws a square PNG avatar or a rectangular one: a flat colour hashed from the id, with one
 * letter blended over it. Png first collects the letter's coverage per pixel in a separate buffer,
 * then mixes colour and white in one pass and hands the pixels to the encoder. If there is no
 * initial, or the font cannot draw it, the coverage stays zero and a plain coloured picture
 * results. The FreeType face is opened once in the constructor and shared by all calls under the
 * mutex.
 */
#include "FriendPicture.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "PngEncoder.h"

namespace zarvel::score {
namespace {

struct Rgb {
    float r, g, b;
};

// A hue from the id, at a saturation and value that keep white letters readable.
Rgb ColourOf(std::string_view id) {
    // A 32-bit FNV-1a hash, so an id gets the same colour on every run and every instance.
    uint32_t h = 2166136261u;
    for (unsigned char c : id) h = (h ^ c) * 16777619u;
    const float hue = float(h % 360) / 60.f;
    const float s = 0.6f, v = 0.75f;
    // HSV to RGB: c is 0.45 and m is 0.3, so channels lie between 0.3 and 0.75. A hue of 90
    // degrees is 1.5 here, which makes x 0.225, sector 1, and the colour (0.525, 0.75, 0.3).
    const float c = v * s, x = c * (1 - std::abs(std::fmod(hue, 2.f) - 1)), m = v - c;
    const int sector = int(hue);
    const Rgb rgb = sector == 0   ? Rgb{c, x, 0}
                    : sector == 1 ? Rgb{x, c, 0}
                    : sector == 2 ? Rgb{0, c, x}
                    : sector == 3 ? Rgb{0, x, c}
                    : sector == 4 ? Rgb{x, 0, c}
                                  : Rgb{c, 0, x};
    return {rgb.r + m, rgb.g + m, rgb.b + m};
}

}  // namespace

// Releases the face before the library that owns it. The null checks matter when the FriendPicture
// constructor throws halfway, as this destructor still runs then.
struct FriendPicture::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~Face() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

FriendPicture::FriendPicture(const std::string& fontPath) : face_(std::make_unique<Face>()) {
    if (FT_Init_FreeType(&face_->library) != 0) throw std::runtime_error("FreeType did not start");
    if (FT_New_Face(face_->library, fontPath.c_str(), 0, &face_->face) != 0)
        throw std::runtime_error("cannot open the picture font " + fontPath +
                                 " (scripts/install-deps installs it)");
}

// Defined here because the unique_ptr can only delete Face where the type is complete.
FriendPicture::~FriendPicture() = default;

uint32_t FriendPicture::Initial(std::string_view name) {
    if (name.empty()) return 0;
    // Bytes past the end read as 0, so a sequence cut short never reads outside name.
    const auto b = [&](size_t i) { return i < name.size() ? uint32_t(uint8_t(name[i])) : 0u; };
    // The lead byte gives the sequence length, and later bytes add six bits each. C3 A9 gives (3
    // << 6) | 0x29 = 0xE9, an e with acute accent, which then drops by 0x20 to its capital 0xC9. A
    // continuation byte in first place returns 0, and 0xF7 is left alone because it is the
    // division sign.
    uint32_t cp = b(0);
    if (cp >= 0xF0)
        cp = ((cp & 7) << 18) | ((b(1) & 63) << 12) | ((b(2) & 63) << 6) | (b(3) & 63);
    else if (cp >= 0xE0)
        cp = ((cp & 15) << 12) | ((b(1) & 63) << 6) | (b(2) & 63);
    else if (cp >= 0xC0)
        cp = ((cp & 31) << 6) | (b(1) & 63);
    else if (cp >= 0x80)
        return 0;
    // Lower case to upper in ASCII, Latin-1 and Cyrillic; other scripts stay as they are.
    if ((cp >= 'a' && cp <= 'z') || (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) ||
        (cp >= 0x430 && cp <= 0x44F))
        cp -= 0x20;
    return cp;
}

std::string FriendPicture::Png(std::string_view id, std::string_view name, int width, int height) {
    width = std::clamp(width, kMinSize, kMaxSize);
    height = std::clamp(height, kMinSize, kMaxSize);
    const Rgb colour = ColourOf(id);
    std::vector<unsigned char> pixels(size_t(width) * size_t(height) * 4);
    std::vector<float> letter(size_t(width) * size_t(height), 0.f);
    if (const uint32_t initial = Initial(name)) {
        // Held until the bitmap is copied, since the glyph slot belongs to the shared face and the
        // next load overwrites it.
        std::lock_guard lock(mutex_);
        FT_Face face = face_->face;
        const int size = std::max(8, std::min(width, height) * 3 / 5);
        // Index 0 means that the font lacks the character; without this test its placeholder box
        // would be drawn.
        if (FT_Get_Char_Index(face, initial) != 0 &&
            FT_Set_Pixel_Sizes(face, 0, FT_UInt(size)) == 0 &&
            FT_Load_Char(face, initial, FT_LOAD_RENDER) == 0) {
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            // Centres the bitmap's own box, ignoring the baseline. A glyph larger than the picture
            // gives negative offsets, and the bounds test below clips it.
            const int left = (width - int(bitmap.width)) / 2;
            const int top = (height - int(bitmap.rows)) / 2;
            for (int y = 0; y < int(bitmap.rows); ++y)
                for (int x = 0; x < int(bitmap.width); ++x) {
                    const int px = left + x, py = top + y;
                    if (px < 0 || py < 0 || px >= width || py >= height) continue;
                    letter[size_t(py) * size_t(width) + size_t(px)] =
                        bitmap.buffer[y * bitmap.pitch + x] / 255.f;
                }
        }
    }
    // Coverage 0 keeps the colour and 1 gives white: a channel of 0.3 at coverage 0.5 becomes
    // 0.65, stored as 166.
    for (size_t i = 0; i < letter.size(); ++i) {
        const float a = letter[i];
        pixels[i * 4 + 0] = (unsigned char)std::lround((colour.r + (1 - colour.r) * a) * 255);
        pixels[i * 4 + 1] = (unsigned char)std::lround((colour.g + (1 - colour.g) * a) * 255);
        pixels[i * 4 + 2] = (unsigned char)std::lround((colour.b + (1 - colour.b) * a) * 255);
        pixels[i * 4 + 3] = 255;
    }
    return PngEncoder::Rgba(width, height, pixels);
}

}  // namespace zarvel::score
