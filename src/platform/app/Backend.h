#pragma once
#include <string>

namespace zarvel::platform {

// What the frame loop needs from the machine: events, pacing, presenting a frame.
// The headless backend runs at a fixed frame time with no window; the SDL backend
// opens a window with a GL context and paces to the target frame rate.
class Backend {
public:
    virtual ~Backend() = default;
    // Returns an empty string on success, otherwise why the backend cannot run.
    virtual std::string Init() = 0;
    // Feeds pointer, key and window events into Input. False once the player closes the
    // window.
    virtual bool PumpEvents() = 0;
    // Seconds since the previous frame (fixed in headless runs).
    virtual double FrameDelta() = 0;
    // Frame times reach the game as whole ticks of this many a second, so that a replay
    // holds each one exactly: a tenth of a millisecond for the window's clock.
    virtual unsigned TickRate() const { return 10000; }
    // Shows the drawn frame and waits for the next one when the frame was early.
    virtual void Present() = 0;
    virtual bool headless() const = 0;
};

}  // namespace zarvel::platform
