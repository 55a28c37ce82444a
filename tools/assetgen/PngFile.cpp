/*
 * Writes an image to disk as an 8-bit RGBA PNG, returning false with a message in err if the file
 * cannot be opened or libpng fails.
 */
#include "PngFile.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace zarvel::assetgen {

bool WritePng(const platform::CpuImage& image, const std::string& path, std::string& err) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return err = "cannot write " + path, false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports a later error by jumping back to this setjmp, which then returns nonzero, so
    // one branch cleans up for creation and writing failures alike.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return err = "libpng failed on " + path, false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The row pointers lead straight into the image, so no pixels are copied.
    std::vector<png_bytep> rows(static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y)
        rows[size_t(y)] = const_cast<png_bytep>(image.Pixel(0, y));
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return true;
}

}  // namespace zarvel::assetgen
