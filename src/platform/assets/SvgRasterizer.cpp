/*
 * Draws an SVG through librsvg onto a cairo surface and converts the result to a CpuImage.
 * Rasterize loads the file and leaves the drawing to RasterizeData, which can also be called with
 * SVG text directly. Failures give a null picture and, if err is given, a reason.
 */
#include "platform/assets/SvgRasterizer.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <fstream>
#include <iterator>

namespace zarvel::platform {

CpuImagePtr SvgRasterizer::Rasterize(const std::string& path, int width, int height,
                                     std::string* err) {
    // Opening at the end lets tellg give the file size, which is checked before memory is
    // reserved.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        if (err) *err = "cannot open " + path;
        return nullptr;
    }
    std::streamoff size = in.tellg();
    if (size <= 0 || uint64_t(size) > kMaxFileBytes) {
        if (err) *err = "SVG empty or too large: " + path;
        return nullptr;
    }
    std::string data(size_t(size), '\0');
    in.seekg(0);
    in.read(data.data(), size);
    auto img = RasterizeData(data, width, height, err);
    // RasterizeData has set *err on each of its failure paths, so the path can be appended.
    if (!img && err) *err += " (" + path + ")";
    return img;
}

CpuImagePtr SvgRasterizer::RasterizeData(const std::string& svg, int width, int height,
                                         std::string* err) {
    auto fail = [&](std::string why) -> CpuImagePtr {
        if (err) *err = std::move(why);
        return nullptr;
    };
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return fail("picture size out of range");
    if (svg.empty() || svg.size() > kMaxFileBytes) return fail("SVG empty or too large");
    GError* gerr = nullptr;
    // From memory, with no base address: the picture cannot pull in other files.
    RsvgHandle* h = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()),
                                              gsize(svg.size()), &gerr);
    if (!h) {
        std::string why = std::string("not a valid SVG: ") + (gerr ? gerr->message : "?");
        if (gerr) g_error_free(gerr);
        return fail(why);
    }
    cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surf);
    RsvgRectangle viewport{0, 0, double(width), double(height)};
    bool ok = rsvg_handle_render_document(h, cr, &viewport, &gerr);
    cairo_destroy(cr);
    g_object_unref(h);
    // Cairo reports a failed surface through its status, not a null pointer. In that case gerr may
    // still be null, hence the fallback text.
    if (!ok || cairo_surface_status(surf) != CAIRO_STATUS_SUCCESS) {
        std::string why = std::string("cannot draw SVG: ") + (gerr ? gerr->message : "cairo");
        if (gerr) g_error_free(gerr);
        cairo_surface_destroy(surf);
        return fail(why);
    }
    cairo_surface_flush(surf);
    auto img = std::make_shared<CpuImage>(width, height);
    const unsigned char* src = cairo_image_surface_get_data(surf);
    int stride = cairo_image_surface_get_stride(surf);
    for (int y = 0; y < height; ++y) {
        // Rows are found by stride, because cairo may pad them beyond width * 4 bytes.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(src + size_t(y) * size_t(stride));
        for (int x = 0; x < width; ++x) {
            uint32_t p = row[x];  // premultiplied ARGB in native order
            uint32_t a = p >> 24, r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            uint8_t* d = img->Pixel(x, y);
            // Undoes the premultiplication, with a / 2 added for rounding: r = 64 at a = 128 gives
            // (16320 + 64) / 128 = 128. The clamp catches a colour above its alpha, and a zero
            // alpha must skip the division.
            if (a) {
                d[0] = uint8_t(std::min<uint32_t>(255, (r * 255 + a / 2) / a));
                d[1] = uint8_t(std::min<uint32_t>(255, (g * 255 + a / 2) / a));
                d[2] = uint8_t(std::min<uint32_t>(255, (b * 255 + a / 2) / a));
            } else {
                d[0] = d[1] = d[2] = 0;
            }
            d[3] = uint8_t(a);
        }
    }
    cairo_surface_destroy(surf);
    return img;
}

}  // namespace zarvel::platform
