#include "platform/recording/FfmpegLibrary.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/core/Log.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libavutil/samplefmt.h>
#include <libswscale/swscale.h>
}

namespace zarvel::platform {

namespace {

#define ZARVEL_SONAME(lib, major) "lib" lib ".so." AV_STRINGIFY(major)

struct Libraries {
    std::vector<void*> handles;
    std::string why;
    bool open = false;
};

Libraries& State() {
    static Libraries libs;
    return libs;
}

}  // namespace

bool FfmpegLibrary::Open() {
    static std::once_flag once;
    std::call_once(once, [] {
        Libraries& s = State();
        // Each after the ones it needs.
        for (const char* name :
             {ZARVEL_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR),
              ZARVEL_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR),
              ZARVEL_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR),
              ZARVEL_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR)}) {
            void* h = dlopen(name, RTLD_NOW | RTLD_LOCAL);
            if (!h) {
                const char* err = dlerror();
                s.why = std::string(name) + ": " + (err ? err : "cannot be opened");
                Log::Get().warn("videos cannot be recorded or read: {}", s.why);
                return;
            }
            s.handles.push_back(h);
        }
        s.open = true;
    });
    return State().open;
}

const std::string& FfmpegLibrary::why() {
    Open();
    return State().why;
}

void* FfmpegLibrary::Symbol(const char* name) {
    if (!Open()) return nullptr;
    // The last opened first: a function is looked up in its own library and the ones it
    // was built on.
    for (auto it = State().handles.rbegin(); it != State().handles.rend(); ++it)
        if (void* p = dlsym(*it, name)) return p;
    Log::Get().warn("FFmpeg has no function {}", name);
    return nullptr;
}

}  // namespace zarvel::platform

// The forwarding functions, one per FFmpeg function the game calls, with the headers'
// own signatures (the compiler checks them against the declarations above). Without the
// libraries each fails as FFmpeg would: an error code, a null result or nothing.
#define ZARVEL_FORWARD(ret, name, params, args, failed)                                      \
    extern "C" ret name params {                                                            \
        static const auto real =                                                            \
            reinterpret_cast<decltype(&name)>(zarvel::platform::FfmpegLibrary::Symbol(#name)); \
        if (!real) return failed;                                                           \
        return real args;                                                                   \
    }

namespace {
constexpr int kMissing = AVERROR(ENOSYS);
}

ZARVEL_FORWARD(int, av_channel_layout_copy, (AVChannelLayout * dst, const AVChannelLayout* src),
               (dst, src), kMissing)
ZARVEL_FORWARD(void, av_channel_layout_default, (AVChannelLayout * ch_layout, int nb_channels),
               (ch_layout, nb_channels), void())
ZARVEL_FORWARD(void, av_dict_free, (AVDictionary * *m), (m), void())
ZARVEL_FORWARD(int, av_dict_set,
               (AVDictionary * *pm, const char* key, const char* value, int flags),
               (pm, key, value, flags), kMissing)
ZARVEL_FORWARD(int, av_find_best_stream,
               (AVFormatContext * ic, enum AVMediaType type, int wanted_stream_nb,
                int related_stream, const AVCodec** decoder_ret, int flags),
               (ic, type, wanted_stream_nb, related_stream, decoder_ret, flags), kMissing)
ZARVEL_FORWARD(AVFrame*, av_frame_alloc, (void), (), nullptr)
ZARVEL_FORWARD(void, av_frame_free, (AVFrame * *frame), (frame), void())
ZARVEL_FORWARD(int, av_frame_get_buffer, (AVFrame * frame, int align), (frame, align), kMissing)
ZARVEL_FORWARD(int, av_frame_make_writable, (AVFrame * frame), (frame), kMissing)
ZARVEL_FORWARD(void, av_frame_move_ref, (AVFrame * dst, AVFrame* src), (dst, src), void())
ZARVEL_FORWARD(void, av_frame_unref, (AVFrame * frame), (frame), void())
ZARVEL_FORWARD(enum AVSampleFormat, av_get_packed_sample_fmt, (enum AVSampleFormat sample_fmt),
               (sample_fmt), AV_SAMPLE_FMT_NONE)
ZARVEL_FORWARD(const AVOutputFormat*, av_guess_format,
               (const char* short_name, const char* filename, const char* mime_type),
               (short_name, filename, mime_type), nullptr)
ZARVEL_FORWARD(int, av_interleaved_write_frame, (AVFormatContext * s, AVPacket* pkt), (s, pkt),
               kMissing)
ZARVEL_FORWARD(void, av_log_set_level, (int level), (level), void())
ZARVEL_FORWARD(AVPacket*, av_packet_alloc, (void), (), nullptr)
ZARVEL_FORWARD(void, av_packet_free, (AVPacket * *pkt), (pkt), void())
ZARVEL_FORWARD(void, av_packet_rescale_ts, (AVPacket * pkt, AVRational tb_src, AVRational tb_dst),
               (pkt, tb_src, tb_dst), void())
ZARVEL_FORWARD(void, av_packet_unref, (AVPacket * pkt), (pkt), void())
ZARVEL_FORWARD(int, av_read_frame, (AVFormatContext * s, AVPacket* pkt), (s, pkt), kMissing)
ZARVEL_FORWARD(int64_t, av_rescale_q, (int64_t a, AVRational bq, AVRational cq), (a, bq, cq), 0)
ZARVEL_FORWARD(int, av_sample_fmt_is_planar, (enum AVSampleFormat sample_fmt), (sample_fmt), 0)
ZARVEL_FORWARD(int, av_seek_frame,
               (AVFormatContext * s, int stream_index, int64_t timestamp, int flags),
               (s, stream_index, timestamp, flags), kMissing)
ZARVEL_FORWARD(int, av_write_trailer, (AVFormatContext * s), (s), kMissing)
ZARVEL_FORWARD(AVCodecContext*, avcodec_alloc_context3, (const AVCodec* codec), (codec), nullptr)
ZARVEL_FORWARD(const AVCodec*, avcodec_find_encoder, (enum AVCodecID id), (id), nullptr)
ZARVEL_FORWARD(const AVCodec*, avcodec_find_encoder_by_name, (const char* name), (name), nullptr)
ZARVEL_FORWARD(void, avcodec_free_context, (AVCodecContext * *avctx), (avctx), void())
ZARVEL_FORWARD(const char*, avcodec_get_name, (enum AVCodecID id), (id), "unknown")
ZARVEL_FORWARD(int, avcodec_open2,
               (AVCodecContext * avctx, const AVCodec* codec, AVDictionary** options),
               (avctx, codec, options), kMissing)
ZARVEL_FORWARD(int, avcodec_parameters_from_context,
               (AVCodecParameters * par, const AVCodecContext* codec), (par, codec), kMissing)
ZARVEL_FORWARD(int, avcodec_parameters_to_context,
               (AVCodecContext * codec, const AVCodecParameters* par), (codec, par), kMissing)
ZARVEL_FORWARD(int, avcodec_receive_frame, (AVCodecContext * avctx, AVFrame* frame),
               (avctx, frame), kMissing)
ZARVEL_FORWARD(int, avcodec_receive_packet, (AVCodecContext * avctx, AVPacket* avpkt),
               (avctx, avpkt), kMissing)
ZARVEL_FORWARD(int, avcodec_send_frame, (AVCodecContext * avctx, const AVFrame* frame),
               (avctx, frame), kMissing)
ZARVEL_FORWARD(int, avcodec_send_packet, (AVCodecContext * avctx, const AVPacket* avpkt),
               (avctx, avpkt), kMissing)
ZARVEL_FORWARD(int, avformat_alloc_output_context2,
               (AVFormatContext * *ctx, const AVOutputFormat* oformat, const char* format_name,
                const char* filename),
               (ctx, oformat, format_name, filename), kMissing)
ZARVEL_FORWARD(void, avformat_close_input, (AVFormatContext * *s), (s), void())
ZARVEL_FORWARD(int, avformat_find_stream_info, (AVFormatContext * ic, AVDictionary** options),
               (ic, options), kMissing)
ZARVEL_FORWARD(void, avformat_free_context, (AVFormatContext * s), (s), void())
ZARVEL_FORWARD(AVStream*, avformat_new_stream, (AVFormatContext * s, const AVCodec* c), (s, c),
               nullptr)
ZARVEL_FORWARD(int, avformat_open_input,
               (AVFormatContext * *ps, const char* url, const AVInputFormat* fmt,
                AVDictionary** options),
               (ps, url, fmt, options), kMissing)
ZARVEL_FORWARD(int, avformat_write_header, (AVFormatContext * s, AVDictionary** options),
               (s, options), kMissing)
ZARVEL_FORWARD(int, avio_closep, (AVIOContext * *s), (s), kMissing)
ZARVEL_FORWARD(int, avio_open, (AVIOContext * *s, const char* url, int flags), (s, url, flags),
               kMissing)
ZARVEL_FORWARD(void, sws_freeContext, (struct SwsContext * swsContext), (swsContext), void())
ZARVEL_FORWARD(struct SwsContext*, sws_getCachedContext,
               (struct SwsContext * context, int srcW, int srcH, enum AVPixelFormat srcFormat,
                int dstW, int dstH, enum AVPixelFormat dstFormat, int flags,
                SwsFilter* srcFilter, SwsFilter* dstFilter, const double* param),
               (context, srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags, srcFilter,
                dstFilter, param),
               nullptr)
ZARVEL_FORWARD(struct SwsContext*, sws_getContext,
               (int srcW, int srcH, enum AVPixelFormat srcFormat, int dstW, int dstH,
                enum AVPixelFormat dstFormat, int flags, SwsFilter* srcFilter,
                SwsFilter* dstFilter, const double* param),
               (srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags, srcFilter, dstFilter,
                param),
               nullptr)
ZARVEL_FORWARD(int, sws_scale,
               (struct SwsContext * c, const uint8_t* const srcSlice[], const int srcStride[],
                int srcSliceY, int srcSliceH, uint8_t* const dst[], const int dstStride[]),
               (c, srcSlice, srcStride, srcSliceY, srcSliceH, dst, dstStride), 0)

// The text of an error, also when the libraries are missing.
extern "C" int av_strerror(int errnum, char* errbuf, size_t errbuf_size) {
    static const auto real =
        reinterpret_cast<decltype(&av_strerror)>(zarvel::platform::FfmpegLibrary::Symbol("av_strerror"));
    if (real) return real(errnum, errbuf, errbuf_size);
    if (errbuf && errbuf_size > 0) {
        std::strncpy(errbuf, "FFmpeg is not available", errbuf_size - 1);
        errbuf[errbuf_size - 1] = '\0';
    }
    return kMissing;
}
