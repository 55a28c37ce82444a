#pragma once

namespace zarvel {

// What the registry and lower rooms need of the gameplay recorder: whether a recording
// waits to be shared. The recorder implements it and publishes itself while it lives.
class RecordingFront {
public:
    virtual ~RecordingFront() = default;
    virtual bool availableVideo() const = 0;

    static RecordingFront* current() { return current_; }

protected:
    static inline RecordingFront* current_ = nullptr;
};

}  // namespace zarvel
