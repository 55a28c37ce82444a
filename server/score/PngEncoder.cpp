/*
 * Checks that the pixel buffer fits the picture size, then runs libpng's write sequence, whose
 * output the Append callback gathers in a string.
 */
#include "PngEncoder.h"

#include <png.h>

#include <stdexcept>

namespace zarvel::score {
namespace {

void Append(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

}  // namespace

std::string PngEncoder::Rgba(int width, int height, const std::vector<unsigned char>& pixels) {
    // Widening to size_t before multiplying keeps the product out of int range limits; a 2 by 3
    // picture needs exactly 24 bytes.
    if (width <= 0 || height <= 0 || pixels.size() != size_t(width) * size_t(height) * 4)
        throw std::invalid_argument("picture size and pixels disagree");
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports a later error by jumping back here with a nonzero setjmp result. When png is
    // null, info is null too, so setjmp is not reached.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("cannot encode a PNG");
    }
    png_set_write_fn(png, &out, &Append, nullptr);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(&pixels[size_t(y) * size_t(width) * 4]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace zarvel::score
