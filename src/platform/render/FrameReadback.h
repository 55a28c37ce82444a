#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace zarvel::platform {

// Reads the window's picture back without making the frame wait for the GPU: each Issue
// starts a copy of the drawn frame into a pixel buffer of its own, and Collect maps the
// buffers whose copy has finished, a frame or two later. Needs the GL context current on
// the calling thread (the main thread), between drawing and Present.
class FrameReadback {
public:
    // One finished read. rows points at the top row and stride steps down the picture (it
    // is negative: GL keeps rows from the bottom), so readers see rows from the top. Valid
    // only inside the sink call.
    struct Frame {
        const uint8_t* rows = nullptr;
        ptrdiff_t stride = 0;
        int width = 0;
        int height = 0;
        double time = 0;  // as given to Issue
    };
    using Sink = std::function<void(const Frame&)>;

    static constexpr int kMaxSlots = 8;
    // Slots are the reads that may be in flight at once (clamped to 2..kMaxSlots).
    explicit FrameReadback(int slots = 3);
    ~FrameReadback();
    FrameReadback(const FrameReadback&) = delete;
    FrameReadback& operator=(const FrameReadback&) = delete;

    // Starts reading width x height RGBA pixels of the window's drawn frame. False when
    // every slot is still in flight (the frame is skipped and counted) or there is no
    // context.
    bool Issue(int width, int height, double time);
    // Hands every finished read to sink, oldest first, and never waits. Returns how many.
    int Collect(const Sink& sink);
    // Waits for the reads in flight and hands them over (the end of a recording).
    int Drain(const Sink& sink);
    // Forgets the reads in flight.
    void Discard();

    int inFlight() const;
    long skipped() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zarvel::platform
