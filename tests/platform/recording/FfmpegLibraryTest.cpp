// FFmpeg's libraries are opened by the first FFmpeg call of the recording code, not with
// the game. This binary does not link FFmpeg itself, as the game does not.
#include <dlfcn.h>
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/error.h>
}

#include "platform/recording/FfmpegLibrary.h"
#include "platform/recording/FfmpegSupport.h"

namespace zarvel::platform {
namespace {

bool Loaded(const char* soname) {
    void* h = dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
    if (h) dlclose(h);
    return h != nullptr;
}

const char* const kCodecLibrary = "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR);

TEST(FfmpegLibrary, OpensWithTheFirstCallAndForwardsToFfmpeg) {
    EXPECT_FALSE(Loaded(kCodecLibrary)) << "nothing has recorded yet";
    // An FFmpeg call of the recording code: the error text of end of file.
    EXPECT_EQ(FfmpegSupport::ErrorText(AVERROR_EOF), "End of file");
    EXPECT_TRUE(Loaded(kCodecLibrary));
    EXPECT_TRUE(FfmpegLibrary::Open());
    EXPECT_TRUE(FfmpegLibrary::why().empty());
    EXPECT_NE(FfmpegLibrary::Symbol("avcodec_open2"), nullptr);
    EXPECT_EQ(FfmpegLibrary::Symbol("no_such_ffmpeg_function"), nullptr);
    // The H.264 encoder the videos use is found through the forwarded functions.
    const AVCodec* h264 = avcodec_find_encoder(AV_CODEC_ID_H264);
    ASSERT_NE(h264, nullptr);
    EXPECT_STREQ(avcodec_get_name(AV_CODEC_ID_H264), "h264");
}

}  // namespace
}  // namespace zarvel::platform
