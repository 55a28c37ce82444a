/*
 * Reads media files back through FFmpeg: facts about the tracks, a single picture, or the sound as
 * floats. Each public method opens the file afresh and keeps nothing between calls. The two
 * decoding methods go from OpenInput to OpenDecoder to DecodeTrack, whose callback chooses what to
 * keep and when to stop. Inputs, decoders, packets and frames sit in unique_ptrs, so early returns
 * release them. Output pictures, samples and facts are stored only after success, while failures
 * pass through Fail.
 */
#include "platform/recording/VideoFileReader.h"

#include <algorithm>
#include <cmath>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "platform/recording/FfmpegSupport.h"

namespace zarvel::platform {

namespace {

// Returning false lets callers report and leave in one statement; a null error just drops the
// message.
bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

struct InputCloser {
    // FFmpeg's free functions take the address of a pointer and null it. Here that is the
    // deleter's own parameter, which is enough because unique_ptr has already let go.
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
using InputPtr = std::unique_ptr<AVFormatContext, InputCloser>;
struct CodecFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

InputPtr OpenInput(const std::string& path, std::string* error) {
    FfmpegSupport::QuietLog();
    AVFormatContext* raw = nullptr;
    // On failure FFmpeg frees the context itself, so raw is handed to the owning pointer only
    // after success.
    int rc = avformat_open_input(&raw, path.c_str(), nullptr, nullptr);
    if (rc < 0) {
        Fail(error, "cannot open " + path + ": " + FfmpegSupport::ErrorText(rc));
        return nullptr;
    }
    InputPtr fmt(raw);
    // Reads some packets to fill in track details that the file header may lack.
    rc = avformat_find_stream_info(fmt.get(), nullptr);
    if (rc < 0) {
        Fail(error, "cannot read the tracks of " + path + ": " + FfmpegSupport::ErrorText(rc));
        return nullptr;
    }
    return fmt;
}

double Seconds(int64_t ts, AVRational base) {
    // For example, 45000 in a base of 1/90000 is 0.5 s. An unknown time counts as 0, so it cannot
    // win the maximum in Probe.
    return ts == AV_NOPTS_VALUE ? 0.0 : double(ts) * av_q2d(base);
}

constexpr size_t kSwscaleSlack = 64;

bool ToImage(const AVFrame& frame, CpuImage* out, std::string* error) {
    SwsContext* sws =
        sws_getContext(frame.width, frame.height, AVPixelFormat(frame.format), frame.width,
                       frame.height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws) return Fail(error, "cannot convert the decoded picture");
    CpuImage img(frame.width, frame.height);
    // libswscale's vector code may write a little past the last row.
    const size_t size = img.rgba.size();
    // Grown before the pointer is taken, because resizing may move the buffer. Afterwards the
    // slack is cut off again so the image has its proper size.
    img.rgba.resize(size + kSwscaleSlack);
    uint8_t* dst[1] = {img.rgba.data()};
    const int dstStride[1] = {frame.width * 4};
    sws_scale(sws, frame.data, frame.linesize, 0, frame.height, dst, dstStride);
    sws_freeContext(sws);
    img.rgba.resize(size);
    img.version = 1;
    *out = std::move(img);
    return true;
}

using DecoderPtr = std::unique_ptr<AVCodecContext, CodecFree>;

// The started decoder of the file's main track of a kind, or null with the reason.
DecoderPtr OpenDecoder(AVFormatContext* fmt, AVMediaType type, int* index, std::string* error) {
    const AVCodec* codec = nullptr;
    *index = av_find_best_stream(fmt, type, -1, -1, &codec, 0);
    if (*index < 0 || !codec) {
        Fail(error, type == AVMEDIA_TYPE_VIDEO ? "no picture track" : "no sound track");
        return nullptr;
    }
    DecoderPtr dec(avcodec_alloc_context3(codec));
    // The track's parameters include setup data, such as H.264 parameter sets, that the decoder
    // needs before it is opened.
    if (!dec || avcodec_parameters_to_context(dec.get(), fmt->streams[*index]->codecpar) < 0) {
        Fail(error, "cannot set up the decoder");
        return nullptr;
    }
    dec->thread_count = 1;
    if (int rc = avcodec_open2(dec.get(), codec, nullptr); rc < 0) {
        Fail(error, "cannot start the decoder: " + FfmpegSupport::ErrorText(rc));
        return nullptr;
    }
    return dec;
}

// Feeds the track's packets from the current place through the decoder, draining it at
// the end, and hands every decoded frame to take until take says it has enough.
template <typename Take>
bool DecodeTrack(AVFormatContext* fmt, AVCodecContext* dec, int index, std::string* error,
                 Take take) {
    std::unique_ptr<AVPacket, PacketFree> pkt(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    if (!pkt || !frame) return Fail(error, "out of memory");
    bool flushed = false;
    for (;;) {
        int rc = av_read_frame(fmt, pkt.get());
        // Any read failure counts as the end. The null packet then makes the decoder give up
        // frames it was holding back for reordering; the next pass fails to read again and leaves
        // through flushed.
        if (rc < 0) {
            if (flushed) return true;
            avcodec_send_packet(dec, nullptr);
            flushed = true;
        } else if (pkt->stream_index == index) {
            avcodec_send_packet(dec, pkt.get());
            av_packet_unref(pkt.get());
        } else {
            av_packet_unref(pkt.get());
            continue;
        }
        // Emptied completely after each packet, since one packet may yield no frame or several,
        // and a decoder with waiting output can refuse the next packet.
        while (avcodec_receive_frame(dec, frame.get()) == 0) {
            const bool more = take(frame.get());
            // The callback may have moved the frame's contents away; releasing an empty frame does
            // nothing.
            av_frame_unref(frame.get());
            if (!more) return true;
        }
    }
}

}  // namespace

// Works from the container's and tracks' descriptions without decoding pictures for the caller.
// The first track of each kind supplies the details.
bool VideoFileReader::Probe(const std::string& path, VideoInfo* out, std::string* error) {
    InputPtr fmt = OpenInput(path, error);
    if (!fmt) return false;
    VideoInfo info;
    double longest = 0;
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        const AVStream* st = fmt->streams[i];
        const AVCodecParameters* par = st->codecpar;
        // Kept as a fallback for containers without a duration: tracks of 10 s and 10.02 s give
        // 10.02.
        longest = std::max(longest, Seconds(st->duration, st->time_base));
        // Cover art is stored as a video track too; skipping it keeps a song with a cover from
        // passing as a video.
        if (par->codec_type == AVMEDIA_TYPE_VIDEO && info.videoCodec.empty() &&
            !(st->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            info.videoCodec = avcodec_get_name(par->codec_id);
            info.width = par->width;
            info.height = par->height;
            // An unknown average has numerator 0, and the track's base rate stands in. A zero
            // denominator gives 0 fps instead of a division by zero; 30000/1001 gives about 29.97.
            AVRational rate = st->avg_frame_rate.num ? st->avg_frame_rate : st->r_frame_rate;
            info.fps = rate.den ? av_q2d(rate) : 0.0;
            info.frames = long(st->nb_frames);
        } else if (par->codec_type == AVMEDIA_TYPE_AUDIO && !info.hasAudio) {
            info.hasAudio = true;
            info.audioCodec = avcodec_get_name(par->codec_id);
            info.audioRate = par->sample_rate;
            info.audioChannels = par->ch_layout.nb_channels;
        }
    }
    // The container counts in units of AV_TIME_BASE, one million per second, so 2500000 becomes
    // 2.5.
    info.duration =
        fmt->duration != AV_NOPTS_VALUE ? double(fmt->duration) / AV_TIME_BASE : longest;
    *out = info;
    return true;
}

bool VideoFileReader::DecodeFrameAt(const std::string& path, double seconds, CpuImage* out,
                                    std::string* error) {
    InputPtr fmt = OpenInput(path, error);
    if (!fmt) return false;
    int index = -1;
    DecoderPtr dec = OpenDecoder(fmt.get(), AVMEDIA_TYPE_VIDEO, &index, error);
    // The new message is built in full before Fail overwrites *error, so OpenDecoder's reason
    // survives behind the path.
    if (!dec) return Fail(error, path + ": " + (error ? *error : std::string()));
    AVStream* st = fmt->streams[index];
    // Checked before any picture is decoded, so the size limit also bounds the memory used for
    // pictures.
    if (st->codecpar->width < 1 || st->codecpar->height < 1 || st->codecpar->width > kMaxSide ||
        st->codecpar->height > kMaxSide)
        return Fail(error, path + ": picture size out of range");

    // Some tracks do not begin at 0, and seconds counts from the track's start. With start 0 and a
    // base of 1/15360, 1.5 s becomes 1500000 and then 23040.
    const int64_t start = st->start_time == AV_NOPTS_VALUE ? 0 : st->start_time;
    const int64_t target = start + av_rescale_q(int64_t(std::llround(seconds * AV_TIME_BASE)),
                                                AV_TIME_BASE_Q, st->time_base);
    // From the key frame before the target; when seeking fails, from the start.
    av_seek_frame(fmt.get(), index, target, AVSEEK_FLAG_BACKWARD);

    // Holds the latest picture while decoding runs forward from the seek point. The first one at
    // or after the target ends the search: with pictures at 0, 512 and 1024, target 600 gives
    // 1024. A target past the end gives the last picture.
    std::unique_ptr<AVFrame, FrameFree> last(av_frame_alloc());
    if (!last) return Fail(error, "out of memory");
    bool have = false;
    if (!DecodeTrack(fmt.get(), dec.get(), index, error, [&](AVFrame* frame) {
            // Moving into a frame does not release what it held, so the previous picture must be
            // let go first.
            av_frame_unref(last.get());
            av_frame_move_ref(last.get(), frame);
            have = true;
            // A picture without a timestamp cannot be compared with the target, so decoding goes
            // on.
            return last->best_effort_timestamp == AV_NOPTS_VALUE ||
                   last->best_effort_timestamp < target;
        }))
        return false;
    if (!have) return Fail(error, "no picture could be decoded from " + path);
    return ToImage(*last, out, error);
}

namespace {
// One decoded sample of a plane (planar) or of the interleaved data, as a float.
float SampleAt(const AVFrame& f, AVSampleFormat fmt, int channels, int ch, int i) {
    const bool planar = av_sample_fmt_is_planar(fmt);
    const uint8_t* base = f.extended_data[planar ? ch : 0];
    // For stereo, channel 1, sample 3: planar data is read at index 3 of plane 1, interleaved data
    // at 3 * 2 + 1 = 7 of plane 0.
    const int at = planar ? i : i * channels + ch;
    switch (av_get_packed_sample_fmt(fmt)) {
        case AV_SAMPLE_FMT_FLT:
            return reinterpret_cast<const float*>(base)[at];
        case AV_SAMPLE_FMT_S16:
            // Maps -32768 to -1 and 16384 to 0.5; the top value stays just below 1.
            return reinterpret_cast<const int16_t*>(base)[at] / 32768.f;
        default:
            // DecodeSound turns other formats away before it reads a sample.
            return 0;
    }
}
}  // namespace

bool VideoFileReader::DecodeSound(const std::string& path, double maxSeconds,
                                  std::vector<float>* out, VideoInfo* info, std::string* error) {
    InputPtr fmt = OpenInput(path, error);
    if (!fmt) return false;
    int index = -1;
    DecoderPtr dec = OpenDecoder(fmt.get(), AVMEDIA_TYPE_AUDIO, &index, error);
    if (!dec) return Fail(error, path + ": " + (error ? *error : std::string()));
    const int channels = dec->ch_layout.nb_channels;
    const int rate = dec->sample_rate;
    if (channels < 1 || channels > 8 || rate < 1 || rate > 384000)
        return Fail(error, path + ": sound format out of range");
    const AVSampleFormat sampleFormat = dec->sample_fmt;
    const AVSampleFormat packed = av_get_packed_sample_fmt(sampleFormat);
    // Comparing the packed form lets planar layouts through as well, such as the planar floats
    // FFmpeg's AAC decoder gives.
    if (packed != AV_SAMPLE_FMT_FLT && packed != AV_SAMPLE_FMT_S16)
        return Fail(error, "sound samples of an unexpected format");

    // Counted in single floats: 2 s of stereo at 48000 gives 192000. Cutting to whole samples
    // before multiplying keeps the cap a multiple of channels, so the check once per sample group
    // below cannot overshoot. A negative maxSeconds gives 0 and an empty result.
    const size_t cap = size_t(std::max(0.0, maxSeconds) * rate) * size_t(channels);
    std::vector<float> samples;
    bool changed = false;
    if (!DecodeTrack(fmt.get(), dec.get(), index, error, [&](AVFrame* frame) {
            // Another channel count would break the interleaving. The expression sets the flag and
            // returns false, which stops DecodeTrack with success, so the flag is tested
            // afterwards.
            if (frame->ch_layout.nb_channels != channels) return !(changed = true);
            for (int i = 0; i < frame->nb_samples && samples.size() < cap; ++i)
                for (int c = 0; c < channels; ++c)
                    samples.push_back(SampleAt(*frame, sampleFormat, channels, c, i));
            return samples.size() < cap;
        }))
        return false;
    if (changed) return Fail(error, path + ": the sound changed its channels");
    // Probe opens the file a second time. It runs before out is assigned, so its failure leaves
    // the caller's samples as they were.
    if (info && !Probe(path, info, error)) return false;
    *out = std::move(samples);
    return true;
}

}  // namespace zarvel::platform
