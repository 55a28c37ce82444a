#include "platform/replay/ReplayRecorder.h"

#include "platform/core/Log.h"

namespace zarvel::platform {

void ReplayRecorder::Begin(ReplayFile start) {
    start_ = std::move(start);
    start_.frameTicks.clear();
    start_.events.clear();
    recording_ = true;
    stopped_.clear();
    inFrame_ = 0;
}

void ReplayRecorder::Stop(std::string why) {
    recording_ = false;
    stopped_ = std::move(why);
    Log::Get().warn("replay: recording stopped: {}", stopped_);
}

void ReplayRecorder::Note(const InputEvent& e) {
    if (!recording_) return;
    if (start_.events.size() >= ReplayFile::kMaxEvents)
        return Stop("more than " + std::to_string(ReplayFile::kMaxEvents) + " input events");
    // Long typed text goes in as several pieces, which the input layer joins again.
    if (e.kind == InputEvent::Kind::Text && e.text.size() > ReplayFile::kMaxTextBytes) {
        for (size_t at = 0; at < e.text.size(); at += ReplayFile::kMaxTextBytes) {
            InputEvent piece = e;
            piece.text = e.text.substr(at, ReplayFile::kMaxTextBytes);
            Note(piece);
        }
        return;
    }
    if (e.kind == InputEvent::Kind::Text && e.text.empty()) return;
    if (++inFrame_ > ReplayFile::kMaxEventsPerFrame)
        return Stop("more than " + std::to_string(ReplayFile::kMaxEventsPerFrame) +
                    " input events in one frame");
    start_.events.push_back({uint32_t(start_.frameTicks.size()), e});
}

void ReplayRecorder::EndFrame(uint32_t ticks) {
    if (!recording_) return;
    if (start_.frameTicks.size() >= ReplayFile::kMaxFrames)
        return Stop("session longer than " + std::to_string(ReplayFile::kMaxFrames) + " frames");
    start_.frameTicks.push_back(ticks);
    inFrame_ = 0;
}

ReplayFile ReplayRecorder::Build(ReplayFile::Result result) const {
    ReplayFile f = start_;
    // Input of a frame that has not run yet is not part of this replay.
    while (!f.events.empty() && f.events.back().frame >= f.frameTicks.size()) f.events.pop_back();
    f.result = result;
    return f;
}

std::string ReplayRecorder::Encode(ReplayFile::Result result, std::string* error) const {
    if (!recording_) {
        if (error) *error = stopped_.empty() ? "not recording" : stopped_;
        return {};
    }
    return Build(result).Encode(error);
}

}  // namespace zarvel::platform
