#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/replay/ReplayFile.h"

namespace zarvel::platform {

// Records a session as it plays: the start (set once), then each frame's outside input and
// frame time. Recording a frame is a few appends; the file is built only when a run ends.
class ReplayRecorder {
public:
    // start holds the version, seed, screen, clock, tick rate, settings and saved values.
    void Begin(ReplayFile start);
    // An outside input of the frame being recorded.
    void Note(const InputEvent& e);
    // Closes the frame being recorded with its time.
    void EndFrame(uint32_t ticks);
    bool recording() const { return recording_; }
    // Why recording stopped early (a limit was reached), or empty.
    const std::string& stopped() const { return stopped_; }
    uint32_t frameCount() const { return uint32_t(start_.frameTicks.size()); }
    // The replay of the session so far, ending with that result.
    ReplayFile Build(ReplayFile::Result result) const;
    // The same, straight to the file's bytes (empty with error set past a limit).
    std::string Encode(ReplayFile::Result result, std::string* error) const;

private:
    void Stop(std::string why);
    ReplayFile start_;
    bool recording_ = false;
    std::string stopped_;
    uint32_t inFrame_ = 0;
};

}  // namespace zarvel::platform
