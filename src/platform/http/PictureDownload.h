#pragma once
#include <functional>
#include <optional>
#include <string>

#include "platform/assets/ImageCodec.h"
#include "platform/data/CpuImage.h"
#include "platform/http/HttpRequest.h"

namespace zarvel::platform {

// How a downloaded picture is shaped before it is handed over.
enum class PictureFit {
    Keep,           // as decoded
    LowerLeftCrop,  // at most size by size pixels from the lower-left corner, never scaled
    Square,         // the centred square, scaled to exactly size by size
};

struct PictureOptions {
    size_t maxBytes = size_t(512) << 10;  // encoded reply; a longer one aborts the download
    ImageLimits limits{2048, 2048, size_t(2048) * 2048, size_t(512) << 10};
    PictureFit fit = PictureFit::Keep;
    int size = 128;
};

struct PictureResult {
    CpuImagePtr image;  // null on any failure
    std::string error;
    int status = 0;
    bool ok() const { return image != nullptr; }
};

// A picture from the web (avatars, rival signs): its bytes capped, decoded as PNG or JPEG
// within the codec's limits, then shaped. Like HttpRequest it is owned by its handle, can
// be awaited by a Task (`PictureResult p = co_await PictureDownload::Start(url, opts);`) or
// given a callback, and dropping it cancels the download.
class PictureDownload {
public:
    PictureDownload() = default;
    static PictureDownload Start(const std::string& url, const PictureOptions& options = {});

    bool isDone() const { return request_.isDone(); }
    // Decoded once, when first asked for after the download finished.
    const PictureResult& result() const;
    void OnComplete(std::function<void(const PictureResult&)> callback);
    void Cancel() { request_.Cancel(); }

    bool await_ready() const noexcept { return request_.await_ready(); }
    void await_suspend(Task::Handle h) const { request_.await_suspend(h); }
    PictureResult await_resume() const { return result(); }

    // The decoding and shaping of a finished reply.
    static PictureResult Decode(const HttpReply& reply, const PictureOptions& options);
    static CpuImage Shape(const CpuImage& image, PictureFit fit, int size);

private:
    PictureDownload(HttpRequest request, const PictureOptions& options);
    HttpRequest request_;
    PictureOptions options_;
    mutable std::optional<PictureResult> result_;
};

}  // namespace zarvel::platform
