#include "online/SendViewEnemyNew.h"

#include <algorithm>
#include <cstring>

#include "platform/assets/ImageCodec.h"
#include "platform/core/Log.h"
#include "platform/render/Renderer.h"
#include "platform/rooms/RoomClient.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"
#include "state/Modules.h"

namespace zarvel {

using namespace platform;

void SendViewEnemyNew::CallStart() {
    statusSend = false;
    auto buffer = std::make_shared<CpuImage>(widthImage, heighImage);
    if (isWriting) {
        sendImage_ = buffer;
        CancelInvoke(&SendViewEnemyNew::CaptureFrame);
        InvokeRepeating(&SendViewEnemyNew::CaptureFrame, 0.1, 0.1);
    } else {
        receiveImage_ = buffer;
    }
}

void SendViewEnemyNew::CaptureFrame() {
    if (!Modules::startViewOnline || !client || !sendImage_) return;
    const int ping = client->Ping();
    // Above the limit the capture is skipped, not postponed.
    if (ping > maxPing) return;
    Renderer* renderer = Renderer::Current();
    if (!renderer || !myRender) return;
    // The texture may be larger than a frame: the top-left frame-sized area is sent.
    CpuImage shot = renderer->ReadTexture(*myRender);
    CpuImage& frame = *sendImage_;
    // The smaller of both sizes keeps the row copies inside both pictures; a row of 60 pixels is
    // 240 bytes at four bytes each.
    const int w = std::min(frame.width, shot.width), h = std::min(frame.height, shot.height);
    for (int y = 0; y < h; ++y) std::memcpy(frame.Pixel(0, y), shot.Pixel(0, y), size_t(w) * 4);
    std::string error;
    if (!ImageCodec::EncodeJpeg(frame, kQuality, &byteImage, &error)) {
        Log::Get().warn("race view: cannot encode a frame: {}", error);
        return;
    }
    statusSend = true;
}

void SendViewEnemyNew::Update() {
    if (!Modules::startViewOnline || !isWriting || !statusSend || !client) return;
    // Lowered before sending, so a frame that SendStream refuses is not tried again; the next
    // capture replaces it.
    statusSend = false;
    if (client->SendStream(objectId, byteImage)) ++framesSent;
}

bool SendViewEnemyNew::DecodeFrame(std::span<const uint8_t> bytes, int width, int height,
                                   CpuImage* out) {
    ImageLimits caps;
    caps.maxWidth = width;
    caps.maxHeight = height;
    caps.maxPixels = size_t(width) * size_t(height);
    caps.maxBytes = kMaxFrameBytes;
    if (bytes.empty() || bytes.size() > kMaxFrameBytes) return false;
    return ImageCodec::DecodeJpeg(bytes, out, nullptr, caps);
}

bool SendViewEnemyNew::ReceiveFrame(std::span<const uint8_t> bytes) {
    if (!Modules::startViewOnline || isWriting || !myImage) return false;
    // A frame may come before CallStart has made the buffer.
    if (!receiveImage_) receiveImage_ = std::make_shared<CpuImage>(widthImage, heighImage);
    byteImage.assign(bytes.begin(), bytes.end());
    // Decoding goes to a local picture, so a bad frame leaves the shown one untouched.
    CpuImage decoded;
    if (!DecodeFrame(bytes, widthImage, heighImage, &decoded)) return false;
    // The one buffer is reused; its version tells the renderer to upload it again.
    const uint64_t version = receiveImage_->version + 1;
    *receiveImage_ = std::move(decoded);
    receiveImage_->version = version;
    myImage->sprite = Sprite(receiveImage_);
    ++framesShown;
    return true;
}

}  // namespace zarvel
