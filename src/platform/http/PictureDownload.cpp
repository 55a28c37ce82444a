/*
 * Turns a downloaded reply into a picture cut or scaled to the wanted shape. Start hands the size
 * limit to the HTTP request, Decode checks the reply and unpacks it, and Shape crops or resizes.
 * The outcome can be polled through result or delivered by OnComplete; each path decodes for
 * itself, so using both does the work twice.
 */
#include "platform/http/PictureDownload.h"

#include <algorithm>
#include <cmath>

namespace zarvel::platform {

namespace {

// The rectangle must lie inside src, as nothing here clips it. Pixels are 4 bytes, copied row by
// row.
CpuImage Crop(const CpuImage& src, int x0, int y0, int w, int h) {
    CpuImage out(w, h);
    for (int y = 0; y < h; ++y) std::copy_n(src.Pixel(x0, y0 + y), size_t(w) * 4, out.Pixel(0, y));
    return out;
}

// Area average: every target pixel is the mean of the source pixels it covers, weighted
// by how much of each it covers, so shrinking a large picture does not alias.
CpuImage Resize(const CpuImage& src, int w, int h) {
    CpuImage out(w, h);
    // Source pixels per target pixel. From 3 wide to 2, sx is 1.5: target 0 takes pixel 0 with
    // weight 1 and pixel 1 with 0.5, target 1 the other half of pixel 1 and all of pixel 2.
    double sx = double(src.width) / w, sy = double(src.height) / h;
    for (int y = 0; y < h; ++y) {
        double top = y * sy, bottom = (y + 1) * sy;
        for (int x = 0; x < w; ++x) {
            double left = x * sx, right = (x + 1) * sx;
            double sum[4] = {0, 0, 0, 0}, area = 0;
            // The cap keeps a bottom edge that rounds slightly past the picture from reading a row
            // beyond the last.
            for (int j = int(top); j < std::min(src.height, int(std::ceil(bottom))); ++j) {
                double wy = std::min(bottom, j + 1.0) - std::max(top, double(j));
                for (int i = int(left); i < std::min(src.width, int(std::ceil(right))); ++i) {
                    double wgt = wy * (std::min(right, i + 1.0) - std::max(left, double(i)));
                    const uint8_t* p = src.Pixel(i, j);
                    for (int k = 0; k < 4; ++k) sum[k] += p[k] * wgt;
                    area += wgt;
                }
            }
            uint8_t* q = out.Pixel(x, y);
            for (int k = 0; k < 4; ++k)
                q[k] = uint8_t(std::clamp(std::lround(sum[k] / area), 0L, 255L));
        }
    }
    return out;
}

}  // namespace

PictureDownload::PictureDownload(HttpRequest request, const PictureOptions& options)
    : request_(std::move(request)), options_(options) {}

PictureDownload PictureDownload::Start(const std::string& url, const PictureOptions& options) {
    HttpOptions http;
    http.maxReplyBytes = options.maxBytes;
    return PictureDownload(HttpRequest::Get(url, http), options);
}

const PictureResult& PictureDownload::result() const {
    static const PictureResult kPending{nullptr, "not finished", 0};
    if (!request_.valid()) return result_.emplace(PictureResult{nullptr, "no request", 0});
    if (!request_.isDone()) return kPending;
    if (!result_) result_ = Decode(request_.reply(), options_);
    return *result_;
}

void PictureDownload::OnComplete(std::function<void(const PictureResult&)> callback) {
    // Captures no `this`: the download may have moved by the time the reply comes.
    request_.OnComplete([options = options_, callback = std::move(callback)](
                            const HttpReply& reply) { callback(Decode(reply, options)); });
}

PictureResult PictureDownload::Decode(const HttpReply& reply, const PictureOptions& options) {
    PictureResult r;
    r.status = reply.status;
    // Covers HTTP errors too, so the body of a 404 page is not decoded as a picture.
    if (!reply.ok()) {
        r.error = reply.error;
        return r;
    }
    if (reply.body.empty()) {
        r.error = "no picture in the reply";
        return r;
    }
    CpuImage image;
    if (!ImageCodec::Decode(reply.bytes(), &image, &r.error, options.limits)) return r;
    r.image = std::make_shared<CpuImage>(Shape(image, options.fit, options.size));
    return r;
}

CpuImage PictureDownload::Shape(const CpuImage& image, PictureFit fit, int size) {
    // Past this line size and both sides are positive, so Resize does not divide by zero.
    if (fit == PictureFit::Keep || size <= 0 || image.width <= 0 || image.height <= 0) return image;
    if (fit == PictureFit::LowerLeftCrop) {
        int w = std::min(image.width, size), h = std::min(image.height, size);
        if (w == image.width && h == image.height) return image;
        // A 300x400 picture with size 200 starts at row 200, keeping the bottom 200 rows.
        return Crop(image, 0, image.height - h, w, h);  // rows run from the top
    }
    int side = std::min(image.width, image.height);
    // A 300x200 picture gives side 200, cut from x 50 and y 0, and is then scaled to size.
    CpuImage square = Crop(image, (image.width - side) / 2, (image.height - side) / 2, side, side);
    return side == size ? square : Resize(square, size, size);
}

}  // namespace zarvel::platform
