#pragma once
#include <string>
#include <vector>

#include "platform/data/CpuImage.h"

namespace zarvel::platform {

// What a video file holds, as FFmpeg's reader sees it.
struct VideoInfo {
    std::string videoCodec;  // "h264", ...; empty without a picture track
    int width = 0;
    int height = 0;
    double fps = 0;       // average frame rate
    double duration = 0;  // seconds, the longest track
    long frames = 0;      // picture frames, when the container says
    bool hasAudio = false;
    std::string audioCodec;  // "aac", ...
    int audioRate = 0;
    int audioChannels = 0;
};

// Reads recordings back: their tracks, and a picture at a given time (thumbnails).
class VideoFileReader {
public:
    static constexpr int kMaxSide = 8192;

    static bool Probe(const std::string& path, VideoInfo* out, std::string* error);
    // The first frame shown at or after `seconds` (the last frame when it lies past the
    // end), as RGBA rows from the top.
    static bool DecodeFrameAt(const std::string& path, double seconds, CpuImage* out,
                              std::string* error);
    // The sound track decoded from its start, at most maxSeconds of it: interleaved
    // samples in -1..1 at the track's rate and channel count (in info).
    static bool DecodeSound(const std::string& path, double maxSeconds, std::vector<float>* out,
                            VideoInfo* info, std::string* error);
};

}  // namespace zarvel::platform
