/*
 * Copies the window's picture to the CPU some frames late, so that rendering need not wait for the
 * GPU. Issue starts a copy into a pixel buffer from a small ring and sets a fence behind it.
 * Collect later hands the finished copies to the sink, oldest first, while Drain also waits for
 * unfinished ones and Discard drops them. The calls that touch OpenGL need the context that owns
 * the buffers to be current.
 */
#include "platform/render/FrameReadback.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <array>

namespace zarvel::platform {

namespace {

// One buffer of the ring. The fence is set while a read is in flight; the buffer and its capacity
// in bytes outlive the read for reuse.
struct Slot {
    GLuint pbo = 0;
    size_t capacity = 0;
    GLsync fence = nullptr;
    int width = 0, height = 0;
    double time = 0;
};

// Restores the bindings a read changes, so the renderer finds its state as it left it.
class BindingGuard {
public:
    BindingGuard() {
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_);
        glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &pack_);
        glGetIntegerv(GL_PACK_ALIGNMENT, &align_);
    }
    ~BindingGuard() {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read_));
        glBindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(pack_));
        glPixelStorei(GL_PACK_ALIGNMENT, align_);
    }

private:
    GLint read_ = 0, pack_ = 0, align_ = 4;
};

}  // namespace

struct FrameReadback::Impl {
    std::array<Slot, kMaxSlots> ring;
    int slots = 3;
    int head = 0;   // oldest read in flight
    int count = 0;  // reads in flight
    long skipped = 0;

    Slot& Oldest() { return ring[size_t(head)]; }
    void PopOldest() {
        Slot& s = Oldest();
        if (s.fence) glDeleteSync(s.fence);
        s.fence = nullptr;
        // The ring wraps at slots, not at the array's size; Issue must use the same modulus.
        head = (head + 1) % slots;
        --count;
    }

    void Deliver(Slot& s, const Sink& sink) {
        BindingGuard guard;
        const size_t stride = size_t(s.width) * 4;
        const size_t size = stride * size_t(s.height);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, s.pbo);
        auto* data = static_cast<const uint8_t*>(
            glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, GLsizeiptr(size), GL_MAP_READ_BIT));
        if (!data) return;
        Frame f;
        // OpenGL stores the bottom row first, so the frame starts at the last row and steps
        // backwards. At 640x480 the stride is 2560 and the top row begins at byte 1226240.
        f.rows = data + (size - stride);
        f.stride = -ptrdiff_t(stride);
        f.width = s.width;
        f.height = s.height;
        f.time = s.time;
        // The rows point into mapped memory that is unmapped right after this call, so the sink
        // must copy what it wants to keep.
        sink(f);
        glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    }

    void Destroy() {
        while (count > 0) PopOldest();
        for (Slot& s : ring) {
            if (s.pbo) glDeleteBuffers(1, &s.pbo);
            s = {};
        }
    }
};

FrameReadback::FrameReadback(int slots) : impl_(std::make_unique<Impl>()) {
    // The upper bound keeps ring indices inside the array.
    impl_->slots = std::clamp(slots, 2, kMaxSlots);
}

FrameReadback::~FrameReadback() {
    // Without the context the buffers are gone already.
    if (SDL_GL_GetCurrentContext()) impl_->Destroy();
}

bool FrameReadback::Issue(int width, int height, double time) {
    Impl& r = *impl_;
    if (width <= 0 || height <= 0 || !SDL_GL_GetCurrentContext()) return false;
    if (r.count == r.slots) {
        // Waiting here would stall the frame on the GPU; a missing frame costs less.
        ++r.skipped;
        return false;
    }
    // The first free slot after those in flight: with 3 slots, head 2 and count 2 it is slot 1.
    Slot& s = r.ring[size_t((r.head + r.count) % r.slots)];
    BindingGuard guard;
    if (!s.pbo) glGenBuffers(1, &s.pbo);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, s.pbo);
    const size_t size = size_t(width) * size_t(height) * 4;
    // Storage only grows; a smaller picture reuses the larger buffer.
    if (size > s.capacity) {
        glBufferData(GL_PIXEL_PACK_BUFFER, GLsizeiptr(size), nullptr, GL_STREAM_READ);
        s.capacity = size;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // With a pack buffer bound, the null pointer means offset 0 in that buffer, and the call need
    // not wait for the pixels.
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    s.fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // The read was not counted yet, so the next Issue takes this slot again.
    if (!s.fence) return false;
    s.width = width;
    s.height = height;
    s.time = time;
    ++r.count;
    return true;
}

int FrameReadback::Collect(const Sink& sink) {
    Impl& r = *impl_;
    int n = 0;
    while (r.count > 0) {
        // A timeout of 0 only polls. The flush bit makes sure the fence gets submitted, or it
        // might never signal.
        GLenum state = glClientWaitSync(r.Oldest().fence, GL_SYNC_FLUSH_COMMANDS_BIT, 0);
        // Later reads were issued after this one, so the rest waits for the next call and the
        // order is kept.
        if (state == GL_TIMEOUT_EXPIRED) break;
        if (state != GL_WAIT_FAILED) {
            r.Deliver(r.Oldest(), sink);
            ++n;
        }
        r.PopOldest();
    }
    return n;
}

int FrameReadback::Drain(const Sink& sink) {
    Impl& r = *impl_;
    constexpr GLuint64 kSecond = 1000000000;
    int n = 0;
    while (r.count > 0) {
        // Waits up to one second per read; one that is still unfinished then is dropped, so the
        // loop always ends.
        GLenum state = glClientWaitSync(r.Oldest().fence, GL_SYNC_FLUSH_COMMANDS_BIT, kSecond);
        if (state == GL_ALREADY_SIGNALED || state == GL_CONDITION_SATISFIED) {
            r.Deliver(r.Oldest(), sink);
            ++n;
        }
        r.PopOldest();
    }
    return n;
}

void FrameReadback::Discard() {
    while (impl_->count > 0) impl_->PopOldest();
}

int FrameReadback::inFlight() const {
    return impl_->count;
}

long FrameReadback::skipped() const {
    return impl_->skipped;
}

}  // namespace zarvel::platform
