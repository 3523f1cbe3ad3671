// Short clips written with FFmpeg's own encoders: MPEG-4 pictures and IMA ADPCM sound in an AVI
// file. Every setting that could vary between runs (threads, encoder tags, time stamps of the
// container) is pinned, so a clip gives the same bytes every time.
#include <memory>

#include "platform/ffmpeg/video_library.h"
#include "platform/video.h"

namespace platform {

namespace {

// Set by video_write_clip before a Writer exists. The Writer's destructor uses it too, so it must
// be set even for a clip that is refused at once.
const VideoLibrary* opened_library = nullptr;
const VideoLibrary& av() {
    return *opened_library;
}

// Fixed quantiser: small files, flat colours kept close.
constexpr int kQuantiser = 3;

// Holds everything one clip needs. write fills the members in step by step and may return at any
// point; the destructor then releases whatever has been made so far, so the error paths need no
// clean-up of their own.
struct Writer {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* video_stream = nullptr;
    AVStream* audio_stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    std::string why;

    // The freeing functions accept null, so members that were never set do no harm. The file is
    // closed before the format context that points to it is freed, and the streams go with that
    // context.
    ~Writer() {
        av().sws_freeContext(scaler);
        av().av_packet_free(&packet);
        av().av_frame_free(&frame);
        av().avcodec_free_context(&video);
        av().avcodec_free_context(&audio);
        if (format) {
            if (format->pb) av().avio_closep(&format->pb);
            av().avformat_free_context(format);
        }
    }

    // Returns false so that a caller can record the reason and leave in one statement.
    bool fail(const char* reason) {
        why = reason;
        return false;
    }

    // Makes an encoder and its stream. configure runs before avcodec_open2, which reads the
    // settings, and the parameters are copied to the stream after it, because opening fills in
    // such things as the codec's header data. On failure the encoder is freed, while the stream
    // stays with the format context.
    AVCodecContext* open_encoder(AVCodecID id, AVStream*& stream,
                                 void (*configure)(AVCodecContext*, const VideoClip&),
                                 const VideoClip& clip) {
        const AVCodec* codec = av().avcodec_find_encoder(id);
        if (!codec) return nullptr;
        AVCodecContext* c = av().avcodec_alloc_context3(codec);
        if (!c) return nullptr;
        c->flags |= AV_CODEC_FLAG_BITEXACT;
        c->thread_count = 1;
        configure(c, clip);
        // Some containers want the codec's header once in the file instead of in the packets; the
        // encoder must know this before it is opened.
        if (format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        stream = av().avformat_new_stream(format, nullptr);
        if (!stream || av().avcodec_open2(c, codec, nullptr) < 0 ||
            av().avcodec_parameters_from_context(stream->codecpar, c) < 0) {
            av().avcodec_free_context(&c);
            return nullptr;
        }
        // Only a request: writing the file header may choose another time base, which is why send
        // converts every time stamp.
        stream->time_base = c->time_base;
        return c;
    }

    // Gives the encoder one frame and writes all packets that are ready; there may be none yet. A
    // null input starts the drain, and the loop then runs until the last packet is out.
    bool send(AVCodecContext* codec, AVStream* stream, const AVFrame* input) {
        if (av().avcodec_send_frame(codec, input) < 0) return fail("the encoder refused a frame");
        while (av().avcodec_receive_packet(codec, packet) == 0) {
            av().av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // The call takes over the packet's data and leaves the packet blank, so it needs no
            // unref before the next use.
            if (av().av_interleaved_write_frame(format, packet) < 0) return fail("write error");
        }
        return true;
    }

    bool write_picture(const VideoClip& clip, int32_t n, std::vector<uint8_t>& rgb) {
        // Cleared for each picture, so pixels that draw leaves alone are black instead of showing
        // the picture before.
        rgb.assign(size_t(clip.width) * size_t(clip.height) * 3, 0);
        clip.draw(n, rgb);
        // The encoder may still hold the last buffer, so each picture gets a new one. Unref also
        // resets the fields, and the same frame serves the sound, so format and size are set anew
        // each time.
        av().av_frame_unref(frame);
        frame->format = video->pix_fmt;
        frame->width = clip.width;
        frame->height = clip.height;
        if (av().av_frame_get_buffer(frame, 0) < 0) return fail("out of memory");
        const uint8_t* source[1] = {rgb.data()};
        const int stride[1] = {clip.width * 3};
        av().sws_scale(scaler, source, stride, 0, clip.height, frame->data, frame->linesize);
        // In units of the encoder's time base, 1/frame_rate: at 15 a second, picture 30 is shown
        // at two seconds.
        frame->pts = n;
        return send(video, video_stream, frame);
    }

    // Sound samples [from, to) in whole encoder frames; the last one is padded with silence.
    bool write_sound(const VideoClip& clip, int64_t& done, int64_t until) {
        // An encoder with a fixed frame size states it after opening; 1,024 is used for one that
        // takes any size.
        const int size = audio->frame_size > 0 ? audio->frame_size : 1024;
        // `done` moves in whole frames and may pass `until`; the next call goes on from there.
        // With frames of 1,000 and until = 1,470, frames start at 0 and 1,000 and done ends at
        // 2,000.
        while (done < until && done < int64_t(clip.sound.size())) {
            av().av_frame_unref(frame);
            frame->format = audio->sample_fmt;
            frame->nb_samples = size;
            frame->sample_rate = audio->sample_rate;
            if (av().av_channel_layout_copy(&frame->ch_layout, &audio->ch_layout) < 0 ||
                av().av_frame_get_buffer(frame, 0) < 0)
                return fail("out of memory");
            auto* out = reinterpret_cast<int16_t*>(frame->data[0]);
            for (int i = 0; i < size; ++i) {
                const int64_t k = done + i;
                out[i] = k < int64_t(clip.sound.size()) ? clip.sound[size_t(k)] : 0;
            }
            frame->pts = done;
            if (!send(audio, audio_stream, frame)) return false;
            done += size;
        }
        return true;
    }

    bool write(const std::string& path, const VideoClip& clip) {
        // YUV 4:2:0 stores colour at half the width and height, so odd sizes are refused.
        if (clip.width <= 0 || clip.height <= 0 || clip.width % 2 || clip.height % 2 ||
            clip.frame_count <= 0 || clip.frame_rate <= 0 || !clip.draw)
            return fail("a clip needs even sizes, frames and a picture");
        if (av().avformat_alloc_output_context2(&format, nullptr, "avi", path.c_str()) < 0)
            return fail("no AVI writer");
        format->flags |= AVFMT_FLAG_BITEXACT;
        video = open_encoder(
            AV_CODEC_ID_MPEG4, video_stream,
            [](AVCodecContext* c, const VideoClip& k) {
                c->width = k.width;
                c->height = k.height;
                c->time_base = {1, k.frame_rate};
                c->framerate = {k.frame_rate, 1};
                c->pix_fmt = AV_PIX_FMT_YUV420P;
                c->gop_size = k.frame_rate * 2;
                // Without B-frames the pictures are coded in the order they are shown.
                c->max_b_frames = 0;
                // Constant quality instead of a bit rate; global_quality is in lambda units, hence
                // the factor.
                c->flags |= AV_CODEC_FLAG_QSCALE;
                c->global_quality = FF_QP2LAMBDA * kQuantiser;
            },
            clip);
        if (!video) return fail("no MPEG-4 encoder");
        if (!clip.sound.empty()) {
            audio = open_encoder(
                AV_CODEC_ID_ADPCM_IMA_WAV, audio_stream,
                [](AVCodecContext* c, const VideoClip& k) {
                    c->sample_fmt = AV_SAMPLE_FMT_S16P;
                    c->sample_rate = k.sound_rate;
                    c->time_base = {1, k.sound_rate};
                    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
                    av().av_channel_layout_copy(&c->ch_layout, &mono);
                },
                clip);
            if (!audio) return fail("no ADPCM encoder");
        }
        // Both sides have the same size, so this converts only the colour format.
        scaler = av().sws_getContext(clip.width, clip.height, AV_PIX_FMT_RGB24, clip.width,
                                     clip.height, AV_PIX_FMT_YUV420P, SWS_POINT | SWS_BITEXACT,
                                     nullptr, nullptr, nullptr);
        frame = av().av_frame_alloc();
        packet = av().av_packet_alloc();
        if (!scaler || !frame || !packet) return fail("out of memory");
        // The file is created only after encoders, scaler and buffers exist, so settings refused
        // earlier do not touch an existing file.
        if (av().avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
            return fail("cannot create the file");
        if (av().avformat_write_header(format, nullptr) < 0) return fail("cannot write the header");
        std::vector<uint8_t> rgb;
        int64_t sound_done = 0;
        // The sound limit after picture n is (n + 1) * sound_rate / frame_rate, worked out in 64
        // bits: at 22,050 samples and 15 pictures a second, the first picture allows 1,470
        // samples.
        for (int32_t n = 0; n < clip.frame_count; ++n) {
            if (!write_picture(clip, n, rgb)) return false;
            // The sound up to the end of this picture, so the two stay interleaved.
            if (audio &&
                !write_sound(clip, sound_done, int64_t(n + 1) * clip.sound_rate / clip.frame_rate))
                return false;
        }
        // Sound that lasts longer than the pictures is written here; shorter sound simply ends
        // early.
        if (audio && !write_sound(clip, sound_done, int64_t(clip.sound.size()))) return false;
        // Both encoders are drained before the trailer, since no packet may follow it.
        if (!send(video, video_stream, nullptr)) return false;
        if (audio && !send(audio, audio_stream, nullptr)) return false;
        if (av().av_write_trailer(format) < 0) return fail("cannot finish the file");
        return true;
    }
};

}  // namespace

// `why` is set only on failure.
bool video_write_clip(const std::string& path, const VideoClip& clip, std::string& why) {
    opened_library = video_library();
    if (!opened_library) {
        why = "FFmpeg's libraries are missing";
        return false;
    }
    Writer writer;
    if (writer.write(path, clip)) return true;
    why = writer.why;
    return false;
}

}  // namespace platform
