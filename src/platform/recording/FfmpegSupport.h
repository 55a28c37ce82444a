#pragma once
#include <string>

namespace zarvel::platform {

// What the writer and the reader of video files share about FFmpeg itself.
class FfmpegSupport {
public:
    // FFmpeg talks on standard error about every file; only its errors are let through.
    static void QuietLog();
    // The text of an FFmpeg error code.
    static std::string ErrorText(int code);
};

}  // namespace zarvel::platform
