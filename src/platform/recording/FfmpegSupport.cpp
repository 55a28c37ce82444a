/*
 * Sets FFmpeg's process-wide log level a single time, even when several threads ask at once, and
 * turns its error codes into text.
 */
#include "platform/recording/FfmpegSupport.h"

#include <mutex>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

namespace zarvel::platform {

void FfmpegSupport::QuietLog() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_ERROR); });
}

std::string FfmpegSupport::ErrorText(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

}  // namespace zarvel::platform
