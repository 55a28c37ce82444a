#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/data/CpuImage.h"
#include "platform/render/RenderTexture.h"

namespace zarvel::platform {
class Image;
class RoomClient;
}  // namespace zarvel::platform

namespace zarvel {

// One stream object of a race. A writer captures the race camera's small picture ten
// times a second and sends it as JPEG on its object's stream; a reader shows the other
// racer's frames. Each new frame replaces the last one; none is ever queued.
class SendViewEnemyNew : public platform::Behaviour {
public:
    static constexpr int kQuality = 75;
    // A frame from the other racer is at most this big, in bytes and in pixels.
    static constexpr size_t kMaxFrameBytes = 16384;

    platform::RenderTexturePtr myRender;
    platform::Image* myImage = nullptr;
    int widthImage = 60, heighImage = 80;
    bool isWriting = true;
    int maxPing = 500;
    uint32_t objectId = 0;
    platform::RoomClient* client = nullptr;

    std::vector<uint8_t> byteImage;
    bool statusSend = false;
    int framesSent = 0, framesShown = 0;

    void CallStart();
    // The service's stream step: sends the waiting frame, at most once.
    void Update() override;
    // One item from the other racer's stream. False when it did not decode (the last
    // picture stays).
    bool ReceiveFrame(std::span<const uint8_t> bytes);
    // Decodes one received frame within the frame caps.
    static bool DecodeFrame(std::span<const uint8_t> bytes, int width, int height,
                            platform::CpuImage* out);

private:
    void CaptureFrame();
    std::shared_ptr<platform::CpuImage> sendImage_, receiveImage_;
};

}  // namespace zarvel
