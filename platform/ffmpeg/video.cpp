// Videos decoded with FFmpeg's libraries.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/ffmpeg/video_library.h"
#include "platform/os.h"
#include "platform/screen.h"
#include "platform/video_backend.h"

namespace platform {

namespace {

// The libraries' functions, once a video has found them.
const VideoLibrary* opened_library = nullptr;
// There is no null check here: ffmpeg_video_open sets the pointer before it makes a video. The
// deleters below go through it as well, so it has to stay set while a video lives.
const VideoLibrary& av() {
    return *opened_library;
}

// Default frame rate of a stream that states none.
constexpr int32_t kFallbackRate = 15;

// FFmpeg's freeing functions mostly take the address of a pointer and set it to null; here that is
// the deleter's own parameter, so the owner's pointer is not touched.
struct FormatCloser {
    void operator()(AVFormatContext* f) const { av().avformat_close_input(&f); }
};
struct CodecCloser {
    void operator()(AVCodecContext* c) const { av().avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av().av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av().av_packet_free(&p); }
};
struct SwrFree {
    void operator()(SwrContext* s) const { av().swr_free(&s); }
};
struct SwsFree {
    void operator()(SwsContext* s) const { av().sws_freeContext(s); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecCloser>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;

// Returns null on failure. The raw pointer is wrapped only after avformat_open_input succeeds,
// because that call frees the context itself when it fails; from then on an early return closes
// the file.
FormatPtr open_format(const std::string& path) {
    AVFormatContext* raw = nullptr;
    if (av().avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) return nullptr;
    FormatPtr format(raw);
    if (av().avformat_find_stream_info(raw, nullptr) < 0) return nullptr;
    return format;
}

// The stream's parameters go into the context before avcodec_open2, since the decoder reads its
// size and extra data from there as it opens. Null means that no decoder exists or that it
// refused; a half-built context is freed by its pointer.
CodecPtr open_decoder(const AVStream* stream) {
    const AVCodec* codec = av().avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) return nullptr;
    CodecPtr context(av().avcodec_alloc_context3(codec));
    if (!context || av().avcodec_parameters_to_context(context.get(), stream->codecpar) < 0)
        return nullptr;
    // One thread: frames come out as soon as their packet goes in.
    context->thread_count = 1;
    if (av().avcodec_open2(context.get(), codec, nullptr) < 0) return nullptr;
    return context;
}

// open prepares the streams and fills in size, rate and frame count. decode_next then leaves one
// frame in `picture`, queueing the sound it passes on the way, and copy converts that frame and
// clips it into the caller's buffer.
class FfmpegVideo final : public Video {
public:
    std::string path;
    FormatPtr format;
    CodecPtr video_codec;
    CodecPtr audio_codec;
    int video_index = -1;
    int audio_index = -1;
    // `picture` keeps the last decoded frame, while `scratch` receives from both decoders, so a
    // sound frame or a failed read leaves the picture as it was.
    FramePtr picture{av().av_frame_alloc()};
    FramePtr scratch{av().av_frame_alloc()};
    PacketPtr packet{av().av_packet_alloc()};
    std::unique_ptr<SwrContext, SwrFree> resampler;
    std::unique_ptr<SwsContext, SwsFree> scaler;
    bool input_done = false;
    // The converted picture, kept while the same frame is copied again.
    std::vector<uint16_t> converted;
    // convert reuses its buffer only while both of these match. rewind sets the frame back to 0,
    // so that an earlier conversion is not taken for a new frame of the same number.
    int32_t converted_frame = 0;
    int32_t converted_format = 0;
    std::vector<int16_t> sound_buffer;

    const char* name() const override { return path.c_str(); }

    // Also the way to start over: each assignment closes what was open before, and reading begins
    // again at the first packet. The video stream is required, the sound optional.
    bool open_streams() {
        format = open_format(path);
        if (!format) return false;
        video_index =
            av().av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (video_index < 0) return false;
        video_codec = open_decoder(format->streams[video_index]);
        if (!video_codec) return false;
        audio_index =
            av().av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (audio_index >= 0) {
            audio_codec = open_decoder(format->streams[audio_index]);
            // A video whose sound cannot be decoded still plays, silent.
            if (!audio_codec) audio_index = -1;
        }
        input_done = false;
        return true;
    }

    // The number of pictures: as the container states it, else counted by reading through.
    bool count_frames() {
        const AVStream* stream = format->streams[video_index];
        if (stream->nb_frames > 0 && stream->nb_frames < INT32_MAX) {
            frame_count = int32_t(stream->nb_frames);
            return true;
        }
        // Each packet of the video stream counts as one picture. This uses up the input, so the
        // streams are opened again before success is reported.
        int64_t count = 0;
        while (av().av_read_frame(format.get(), packet.get()) >= 0) {
            if (packet->stream_index == video_index) ++count;
            av().av_packet_unref(packet.get());
        }
        if (count <= 0 || count >= INT32_MAX) return false;
        frame_count = int32_t(count);
        return open_streams();
    }

    bool open(const std::string& game_path) {
        path = resolve_path(game_path);
        if (!open_streams()) return false;
        width = video_codec->width;
        height = video_codec->height;
        if (width <= 0 || height <= 0 || width > kVideoMaxSide || height > kVideoMaxSide)
            return false;
        // The average rate is preferred, then the base rate. A missing rate or one above 1,000
        // gives the fallback: 30000/1001 divides to 29 and is kept, 90000/1 becomes 15/1.
        AVRational rate = format->streams[video_index]->avg_frame_rate;
        if (rate.num <= 0 || rate.den <= 0) rate = format->streams[video_index]->r_frame_rate;
        if (rate.num <= 0 || rate.den <= 0 || rate.num / rate.den > 1000) rate = {kFallbackRate, 1};
        rate_num = rate.num;
        rate_den = rate.den;
        return count_frames();
    }

    // Converts one frame to interleaved 16-bit stereo at the output's rate. The resampler is built
    // on the first frame and kept, because it carries samples over from one call to the next. If
    // it cannot be built, audio_index becomes -1 and decode_next passes no more sound packets on.
    void play_sound(const AVFrame* frame) {
        if (!sound || sound_stream == 0) return;
        if (!resampler) {
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            SwrContext* raw = nullptr;
            const bool made =
                av().swr_alloc_set_opts2(&raw, &stereo, AV_SAMPLE_FMT_S16, sound->rate(),
                                         &audio_codec->ch_layout, audio_codec->sample_fmt,
                                         audio_codec->sample_rate, 0, nullptr) >= 0;
            // A mono track plays at its own level on both sides, not 3 dB down.
            if (made && audio_codec->ch_layout.nb_channels == 1) {
                // One factor for each output side from the single input. The matrix must be set
                // before swr_init, which would otherwise work out its own.
                const double both_sides[2] = {1.0, 1.0};
                av().swr_set_matrix(raw, both_sides, 1);
            }
            if (!made || av().swr_init(raw) < 0) {
                av().swr_free(&raw);
                audio_index = -1;
                return;
            }
            resampler.reset(raw);
        }
        // An upper bound that includes samples still held in the resampler. It counts samples per
        // channel, as does `got`, so 1,000 of them are 2,000 values in the buffer.
        const int room = av().swr_get_out_samples(resampler.get(), frame->nb_samples);
        if (room <= 0) return;
        sound_buffer.resize(size_t(room) * 2);
        uint8_t* out = reinterpret_cast<uint8_t*>(sound_buffer.data());
        const int got =
            av().swr_convert(resampler.get(), &out, room,
                             const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
        if (got > 0) queue_sound(sound_buffer.data(), got * 2);
    }

    void take_audio_packet() {
        if (!sound || sound_stream == 0) return;
        if (av().avcodec_send_packet(audio_codec.get(), packet.get()) < 0) return;
        while (av().avcodec_receive_frame(audio_codec.get(), scratch.get()) == 0) {
            play_sound(scratch.get());
            av().av_frame_unref(scratch.get());
        }
    }

    // Asks the decoder for a frame first and feeds it only when it wants more input, so a packet
    // is not sent to a full decoder. False means the end of the video or a decoding error.
    bool decode_next() override {
        for (;;) {
            const int got = av().avcodec_receive_frame(video_codec.get(), scratch.get());
            if (got == 0) {
                av().av_frame_unref(picture.get());
                av().av_frame_move_ref(picture.get(), scratch.get());
                return true;
            }
            // Once the drain has begun there is nothing left to feed, so any result but a frame
            // ends the loop.
            if (got != AVERROR(EAGAIN) || input_done) return false;
            if (av().av_read_frame(format.get(), packet.get()) < 0) {
                // End of input: let the decoder give up the pictures it still holds.
                input_done = true;
                av().avcodec_send_packet(video_codec.get(), nullptr);
                continue;
            }
            if (packet->stream_index == video_index)
                av().avcodec_send_packet(video_codec.get(),
                                         packet.get());  // a bad packet is skipped
            else if (packet->stream_index == audio_index)
                take_audio_packet();
            av().av_packet_unref(packet.get());
        }
    }

    void rewind() override {
        converted_frame = 0;
        if (av().av_seek_frame(format.get(), video_index, 0, AVSEEK_FLAG_BACKWARD) >= 0) {
            // After a seek the decoders still hold frames from the old position; flushing drops
            // them and also ends the draining state, so decoding can go on after the end was
            // reached.
            av().avcodec_flush_buffers(video_codec.get());
            if (audio_codec) av().avcodec_flush_buffers(audio_codec.get());
            input_done = false;
            return;
        }
        // A container that cannot seek is read again from its start.
        open_streams();
    }

    bool convert(int32_t pixel_format) {
        if (converted_frame == decoded && converted_format == pixel_format) return true;
        const AVPixelFormat target =
            pixel_format == kPixelFormat555 ? AV_PIX_FMT_RGB555LE : AV_PIX_FMT_RGB565LE;
        // sws_getCachedContext takes over the old context: it returns it when the parameters are
        // unchanged, else frees it and makes another. Hence release() before the call and reset()
        // after it, null included.
        SwsContext* s = av().sws_getCachedContext(
            scaler.release(), picture->width, picture->height, AVPixelFormat(picture->format),
            width, height, target, SWS_POINT | SWS_BITEXACT | SWS_ACCURATE_RND, nullptr, nullptr,
            nullptr);
        scaler.reset(s);
        if (!s) return false;
        converted.resize(size_t(width) * size_t(height));
        uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(converted.data())};
        // The converted picture is packed, two bytes a pixel with no padding between rows; copy
        // relies on this.
        const int strides[1] = {width * 2};
        av().sws_scale(s, picture->data, picture->linesize, 0, picture->height, planes, strides);
        converted_frame = decoded;
        converted_format = pixel_format;
        return true;
    }

    void copy(uint16_t* pixels, int32_t pitch_bytes, int32_t buffer_height, int32_t x, int32_t y,
              int32_t pixel_format) override {
        if (!picture->data[0] || !convert(pixel_format)) return;
        const int32_t buffer_width = pitch_bytes / 2;
        // The visible part in buffer coordinates. With x = -10, width 320 and a buffer 640 wide,
        // x0 is 0 and x1 is 310, and each row is read from its column 10 on.
        const int32_t x0 = std::max(x, 0), x1 = std::min(x + width, buffer_width);
        const int32_t y0 = std::max(y, 0), y1 = std::min(y + height, buffer_height);
        // Without this, a picture wholly outside at the side would give a negative width, which
        // turns into a huge size in memcpy.
        if (x1 <= x0) return;
        for (int32_t row = y0; row < y1; ++row)
            std::memcpy(pixels + size_t(row) * size_t(buffer_width) + size_t(x0),
                        converted.data() + size_t(row - y) * size_t(width) + size_t(x0 - x),
                        size_t(x1 - x0) * 2);
    }
};

}  // namespace

// The caller owns the result. The library table must be in place before the object is made, as its
// member initialisers already allocate frames through it.
Video* ffmpeg_video_open(const std::string& path) {
    opened_library = video_library();
    if (!opened_library) return nullptr;
    auto video = std::make_unique<FfmpegVideo>();
    if (!video->open(path)) {
        // A file that does not exist gives null without a message; only one that is there but
        // unusable is reported.
        if (file_exists(path)) std::fprintf(stderr, "video: %s cannot be decoded\n", path.c_str());
        return nullptr;
    }
    return video.release();
}

}  // namespace platform
