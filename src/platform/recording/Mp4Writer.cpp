/*
 * Encodes RGBA pictures and interleaved float sound into an MP4 file with H.264 and AAC. Open
 * creates the file, both encoders and the header. WriteVideo and WriteAudio convert their input to
 * what the encoders take, and Send and Drain carry it through the encoder into the file. Finish
 * evens out the sound, flushes the encoders and writes the trailer. All state sits in Impl, where
 * a non-null fmt means the file is open. Calls that can fail return a message, empty on success.
 */
#include "platform/recording/Mp4Writer.h"

#include <algorithm>
#include <cmath>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "platform/recording/FfmpegSupport.h"

namespace zarvel::platform {

namespace {

constexpr const char* kVideoEncoder = "libx264";

}  // namespace

struct Mp4Writer::Impl {
    Config cfg;
    std::string file;
    AVFormatContext* fmt = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    SwsContext* sws = nullptr;
    AVFrame* videoFrame = nullptr;
    AVFrame* audioFrame = nullptr;
    AVPacket* pkt = nullptr;
    // Sound waits here because the encoder takes frames of a fixed size, while callers may pass
    // any amount.
    std::vector<float> pendingAudio;  // interleaved, less than one encoder frame
    int64_t audioPts = 0;             // samples handed to the encoder
    // Starts at -1 so that 0 is the first picture time accepted.
    int64_t lastPts = -1;
    int64_t frames = 0;

    ~Impl() { Free(); }

    // May be called at any stage and more than once, since each pointer is null after release. The
    // config, the counts and the last picture time are left alone, so the lengths can still be
    // read afterwards.
    void Free() {
        sws_freeContext(sws);
        sws = nullptr;
        av_frame_free(&videoFrame);
        av_frame_free(&audioFrame);
        av_packet_free(&pkt);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (fmt) {
            // avformat_free_context does not close the file, so it has to be closed first.
            if (fmt->pb) avio_closep(&fmt->pb);
            avformat_free_context(fmt);
            fmt = nullptr;
        }
        // The streams belong to fmt and were freed with it.
        videoStream = audioStream = nullptr;
        pendingAudio.clear();
    }

    // Moves every packet the encoder has ready into the file.
    std::string Drain(AVCodecContext* ctx, AVStream* stream) {
        for (;;) {
            int rc = avcodec_receive_packet(ctx, pkt);
            // EAGAIN means the encoder wants more input, EOF that a flush has given its last
            // packet; both end the loop normally.
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return {};
            if (rc < 0) return "encoding failed: " + FfmpegSupport::ErrorText(rc);
            // Each picture lasts one frame, the last one included.
            if (ctx == video && pkt->duration == 0) pkt->duration = 1;
            // Encoder ticks become stream ticks, because the muxer may choose its own time base
            // when the header is written. At 30 fps with a stream base of 1/15360, pts 3 becomes
            // 1536 and a duration of 1 becomes 512. The duration therefore has to be filled in
            // before this step.
            av_packet_rescale_ts(pkt, ctx->time_base, stream->time_base);
            pkt->stream_index = stream->index;
            // Takes over the packet's data and leaves pkt blank, ready for the next round. It also
            // orders sound and picture packets by time.
            rc = av_interleaved_write_frame(fmt, pkt);
            if (rc < 0) return "cannot write " + file + ": " + FfmpegSupport::ErrorText(rc);
        }
    }

    std::string Send(AVCodecContext* ctx, AVStream* stream, AVFrame* frame) {
        // A null frame starts the flush, and EOF means that was already done. Draining after each
        // send leaves the encoder room for the next frame.
        int rc = avcodec_send_frame(ctx, frame);
        if (rc < 0 && rc != AVERROR_EOF) return "encoding failed: " + FfmpegSupport::ErrorText(rc);
        return Drain(ctx, stream);
    }

    std::string OpenVideo() {
        const AVCodec* codec = avcodec_find_encoder_by_name(kVideoEncoder);
        if (!codec) return "this FFmpeg has no H.264 encoder (libx264)";
        videoStream = avformat_new_stream(fmt, nullptr);
        video = avcodec_alloc_context3(codec);
        if (!videoStream || !video) return "out of memory";
        video->width = cfg.width;
        video->height = cfg.height;
        // One tick is one frame, so picture times are plain frame numbers.
        video->time_base = AVRational{1, cfg.fps};
        video->framerate = AVRational{cfg.fps, 1};
        video->pix_fmt = AV_PIX_FMT_YUV420P;
        // A key frame at least every two seconds, which bounds how far a player must decode after
        // a seek: 60 frames at 30 fps.
        video->gop_size = cfg.fps * 2;
        video->thread_count = std::max(1, cfg.threads);
        // What libswscale produces from RGB by default, so players show the right colours.
        video->color_range = AVCOL_RANGE_MPEG;
        video->colorspace = AVCOL_SPC_SMPTE170M;
        // MP4 keeps the codec headers in the container and not in the stream. The flag works only
        // if set before the encoder is opened.
        if (fmt->oformat->flags & AVFMT_GLOBALHEADER) video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        AVDictionary* opts = nullptr;
        av_dict_set(&opts, "preset", "veryfast", 0);
        av_dict_set(&opts, "crf", "23", 0);
        int rc = avcodec_open2(video, codec, &opts);
        av_dict_free(&opts);
        if (rc < 0) return "cannot start the H.264 encoder: " + FfmpegSupport::ErrorText(rc);
        // Copied after opening, because the encoder fills in its header data there.
        rc = avcodec_parameters_from_context(videoStream->codecpar, video);
        if (rc < 0) return "cannot set up the video stream: " + FfmpegSupport::ErrorText(rc);
        // Only a request; avformat_write_header may replace it, which is why Drain rescales.
        videoStream->time_base = video->time_base;
        videoStream->avg_frame_rate = video->framerate;
        videoFrame = av_frame_alloc();
        if (!videoFrame) return "out of memory";
        videoFrame->format = video->pix_fmt;
        videoFrame->width = cfg.width;
        videoFrame->height = cfg.height;
        rc = av_frame_get_buffer(videoFrame, 0);
        if (rc < 0) return "out of memory for a video frame: " + FfmpegSupport::ErrorText(rc);
        return {};
    }

    std::string OpenAudio() {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!codec) return "this FFmpeg has no AAC encoder";
        audioStream = avformat_new_stream(fmt, nullptr);
        audio = avcodec_alloc_context3(codec);
        if (!audioStream || !audio) return "out of memory";
        audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
        audio->sample_rate = cfg.audioRate;
        av_channel_layout_default(&audio->ch_layout, cfg.audioChannels);
        // 64 kbit/s per channel, counting two at most: mono gets 64000, and both stereo and six
        // channels get 128000.
        audio->bit_rate = 64000 * std::min(cfg.audioChannels, 2);
        audio->time_base = AVRational{1, cfg.audioRate};
        if (fmt->oformat->flags & AVFMT_GLOBALHEADER) audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        int rc = avcodec_open2(audio, codec, nullptr);
        if (rc < 0) return "cannot start the AAC encoder: " + FfmpegSupport::ErrorText(rc);
        rc = avcodec_parameters_from_context(audioStream->codecpar, audio);
        if (rc < 0) return "cannot set up the audio stream: " + FfmpegSupport::ErrorText(rc);
        audioStream->time_base = audio->time_base;
        audioFrame = av_frame_alloc();
        if (!audioFrame) return "out of memory";
        audioFrame->format = audio->sample_fmt;
        audioFrame->sample_rate = audio->sample_rate;
        // The encoder's frame size is known only once it is open. It sets how much the buffer
        // holds, so EncodeAudio must not be given a larger count.
        audioFrame->nb_samples = audio->frame_size;
        av_channel_layout_copy(&audioFrame->ch_layout, &audio->ch_layout);
        rc = av_frame_get_buffer(audioFrame, 0);
        if (rc < 0) return "out of memory for an audio frame: " + FfmpegSupport::ErrorText(rc);
        return {};
    }

    // Encodes `count` interleaved frames from src as one audio frame.
    std::string EncodeAudio(const float* src, int count) {
        // The encoder may still refer to the samples of the previous call.
        int rc = av_frame_make_writable(audioFrame);
        if (rc < 0) return "out of memory for an audio frame: " + FfmpegSupport::ErrorText(rc);
        const int ch = cfg.audioChannels;
        audioFrame->nb_samples = count;
        // Splits the interleaved input into one plane per channel; in stereo, sample 2 of channel
        // 1 comes from src[2 * 2 + 1], which is src[5]. Values outside -1..1 are clipped.
        for (int c = 0; c < ch; ++c) {
            auto* plane = reinterpret_cast<float*>(audioFrame->extended_data[c]);
            for (int i = 0; i < count; ++i)
                plane[i] = std::clamp(src[size_t(i) * size_t(ch) + size_t(c)], -1.0f, 1.0f);
        }
        // The time base is one sample, so the running sample count is the timestamp.
        audioFrame->pts = audioPts;
        audioPts += count;
        return Send(audio, audioStream, audioFrame);
    }

    // Encodes every whole encoder frame of the pending samples.
    std::string EncodePending() {
        const size_t ch = size_t(cfg.audioChannels);
        const size_t chunk = size_t(audio->frame_size) * ch;
        size_t done = 0;
        // Counts floats, not sample frames. With stereo and a frame size of 1024 a chunk is 2048
        // floats, so 5000 pending floats give two frames and leave 904.
        while (pendingAudio.size() - done >= chunk) {
            if (auto err = EncodeAudio(pendingAudio.data() + done, audio->frame_size); !err.empty())
                return err;
            done += chunk;
        }
        // Erased once after the loop, so the remainder is moved to the front a single time.
        pendingAudio.erase(pendingAudio.begin(), pendingAudio.begin() + ptrdiff_t(done));
        return {};
    }
};

Mp4Writer::Mp4Writer() : impl_(std::make_unique<Impl>()) {}
// Defined where Impl is complete, as unique_ptr needs to destroy it. Without Finish beforehand the
// file is closed with no trailer.
Mp4Writer::~Mp4Writer() = default;

std::string Mp4Writer::Available() {
    if (!avcodec_find_encoder_by_name(kVideoEncoder)) return "no H.264 encoder (libx264)";
    if (!avcodec_find_encoder(AV_CODEC_ID_AAC)) return "no AAC encoder";
    if (!av_guess_format("mp4", nullptr, nullptr)) return "no MP4 writer";
    return {};
}

std::string Mp4Writer::Open(const std::string& file, const Config& config) {
    FfmpegSupport::QuietLog();
    Impl& w = *impl_;
    // Drops a recording still in progress, without completing its file.
    w.Free();
    // The 4:2:0 format stores colour at half the width and height, hence the even sizes.
    if (config.width < 2 || config.height < 2 || config.width % 2 || config.height % 2)
        return "the video size must be even and at least 2x2";
    if (config.fps < 1 || config.fps > 240) return "the frame rate must be 1..240";
    if (config.audio && (config.audioRate < 8000 || config.audioRate > 192000 ||
                         config.audioChannels < 1 || config.audioChannels > 8))
        return "unsupported sound format";
    w.cfg = config;
    w.file = file;
    w.audioPts = 0;
    w.lastPts = -1;
    w.frames = 0;
    int rc = avformat_alloc_output_context2(&w.fmt, nullptr, "mp4", file.c_str());
    if (rc < 0 || !w.fmt) return "no MP4 writer: " + FfmpegSupport::ErrorText(rc);
    // The file first: an unwritable place is the likeliest failure and the cheapest check.
    rc = avio_open(&w.fmt->pb, file.c_str(), AVIO_FLAG_WRITE);
    if (rc < 0) {
        w.Free();
        return "cannot create " + file + ": " + FfmpegSupport::ErrorText(rc);
    }
    std::string err = w.OpenVideo();
    if (err.empty() && config.audio) err = w.OpenAudio();
    w.pkt = av_packet_alloc();
    if (err.empty() && !w.pkt) err = "out of memory";
    if (err.empty()) {
        AVDictionary* opts = nullptr;
        // The index at the front, so the video plays while it is still downloading.
        av_dict_set(&opts, "movflags", "+faststart", 0);
        // Both streams must be fully described by now, and the header must be written before any
        // packet.
        rc = avformat_write_header(w.fmt, &opts);
        av_dict_free(&opts);
        if (rc < 0) err = "cannot write " + w.file + ": " + FfmpegSupport::ErrorText(rc);
    }
    if (!err.empty()) w.Free();
    return err;
}

std::string Mp4Writer::WriteVideo(const uint8_t* rows, int width, int height, ptrdiff_t stride,
                                  int64_t pts) {
    Impl& w = *impl_;
    if (!w.fmt) return "the video file is not open";
    // RGBA takes four bytes per pixel, so a 640 pixel row needs a stride of at least 2560.
    // Negative strides fail the same test, so rows run from the top down.
    if (!rows || width < 1 || height < 1 || stride < ptrdiff_t(width) * 4) return "bad picture";
    // Times may skip numbers but not repeat or go back. A gap keeps the earlier picture on screen
    // for longer.
    if (pts <= w.lastPts) return "frame times must grow";
    // The converter is reused while the input size stays the same and rebuilt when it changes, so
    // pictures of varying size can be scaled into one video.
    w.sws = sws_getCachedContext(w.sws, width, height, AV_PIX_FMT_RGBA, w.cfg.width, w.cfg.height,
                                 AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!w.sws)
        return "cannot convert a " + std::to_string(width) + "x" + std::to_string(height) +
               " picture";
    // The encoder may still hold the last frame's buffers.
    int rc = av_frame_make_writable(w.videoFrame);
    if (rc < 0) return "out of memory for a video frame: " + FfmpegSupport::ErrorText(rc);
    const uint8_t* src[1] = {rows};
    const int srcStride[1] = {int(stride)};
    sws_scale(w.sws, src, srcStride, 0, height, w.videoFrame->data, w.videoFrame->linesize);
    w.videoFrame->pts = pts;
    w.lastPts = pts;
    ++w.frames;
    return w.Send(w.video, w.videoStream, w.videoFrame);
}

std::string Mp4Writer::WriteAudio(const float* samples, size_t frames) {
    Impl& w = *impl_;
    if (!w.fmt) return "the video file is not open";
    if (!w.audio) return "this video has no sound track";
    // frames counts samples per channel, so stereo reads twice that many floats. A remainder below
    // one encoder frame waits for the next call or for Finish.
    w.pendingAudio.insert(w.pendingAudio.end(), samples,
                          samples + frames * size_t(w.cfg.audioChannels));
    return w.EncodePending();
}

std::string Mp4Writer::Finish() {
    Impl& w = *impl_;
    if (!w.fmt) return "the video file is not open";
    std::string err;
    if (w.audio) {
        const size_t ch = size_t(w.cfg.audioChannels);
        const int64_t have = w.audioPts + int64_t(w.pendingAudio.size() / ch);
        const int64_t want = int64_t(std::llround(videoSeconds() * w.cfg.audioRate));
        // Pads with silence up to the end of the picture. At 30 fps and 48000 Hz a last time of 89
        // gives 3 seconds, or 144000 samples; with 140000 present, 4000 zeros per channel are
        // added. Longer sound is not cut.
        if (want > have) w.pendingAudio.resize(w.pendingAudio.size() + size_t(want - have) * ch);
        err = w.EncodePending();
        if (err.empty() && !w.pendingAudio.empty()) {
            int count = int(w.pendingAudio.size() / ch);
            // An encoder that cannot take a short last frame gets the rest filled with zeros to
            // its full size.
            if (!(w.audio->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME)) {
                w.pendingAudio.resize(size_t(w.audio->frame_size) * ch);
                count = w.audio->frame_size;
            }
            err = w.EncodeAudio(w.pendingAudio.data(), count);
            w.pendingAudio.clear();
        }
        if (err.empty()) err = w.Send(w.audio, w.audioStream, nullptr);
    }
    // Encoders hold frames back, so both must be flushed before the trailer is written.
    if (err.empty()) err = w.Send(w.video, w.videoStream, nullptr);
    if (err.empty()) {
        int rc = av_write_trailer(w.fmt);
        if (rc < 0) err = "cannot complete " + w.file + ": " + FfmpegSupport::ErrorText(rc);
    }
    // Writes are buffered, so a disk error can be remembered here without any earlier call having
    // returned it.
    if (err.empty() && w.fmt->pb->error < 0)
        err = "cannot write " + w.file + ": " + FfmpegSupport::ErrorText(w.fmt->pb->error);
    if (err.empty()) {
        // Closing flushes what is still buffered, so it can be the first call to notice a full
        // disk. It also clears pb, and Free then skips it.
        int rc = avio_closep(&w.fmt->pb);
        if (rc < 0) err = "cannot write " + w.file + ": " + FfmpegSupport::ErrorText(rc);
    }
    w.Free();  // the counts stay readable
    return err;
}

void Mp4Writer::Close() {
    // Abandons the recording: nothing is flushed and no trailer is written.
    impl_->Free();
}

bool Mp4Writer::open() const {
    return impl_->fmt != nullptr;
}

int64_t Mp4Writer::videoFrames() const {
    return impl_->frames;
}

double Mp4Writer::videoSeconds() const {
    // Based on the last picture time and not on the number of pictures: two pictures at times 0
    // and 9 with 10 fps last 1 second.
    return double(impl_->lastPts + 1) / double(impl_->cfg.fps);
}

double Mp4Writer::audioSeconds() const {
    // Leaves out samples still pending; after a successful Finish it includes the silence added
    // there.
    return impl_->cfg.audio ? double(impl_->audioPts) / double(impl_->cfg.audioRate) : 0.0;
}

}  // namespace zarvel::platform
