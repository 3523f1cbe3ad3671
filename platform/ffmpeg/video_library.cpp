/*
 * Opens FFmpeg's shared libraries with dlopen and fills one table of function pointers from them.
 * Both entry points, the background start and the blocking lookup, take the same mutex and run the
 * same loading routine, so the work is done once by whichever gets there first. The table is
 * published only when every library is open and every function is found. A failure is final for
 * the run of the program: later calls get null without another attempt.
 */
#include "platform/ffmpeg/video_library.h"

#include <dlfcn.h>

#include <array>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "platform/video.h"

namespace platform {

namespace {

// Each by the major version its headers describe, so that the functions keep the types above.
std::string soname(const char* name, int major) {
    // A name "avutil" and a major version N give "libavutil.so.N". A library of another major
    // version is therefore not picked up, as its structures could be laid out differently from the
    // headers.
    return std::string("lib") + name + ".so." + std::to_string(major);
}

// Must equal the number of names in open_libraries; it also sizes the handle array.
constexpr size_t kLibraryCount = 5;

// Guards the four variables below it. They are written only by open_libraries, which runs with
// this held.
std::mutex loading;
bool tried = false;
bool loaded = false;
VideoLibrary library;
// These stay open, since the table's pointers lead into the libraries. An entry is null until its
// library has been opened.
std::array<void*, kLibraryCount> handles{};

// Takes the first library that has the name and skips null handles. Function is deduced from the
// table's field, so the cast gives the type declared in the headers; nothing checks that name and
// field belong together, so they must be kept in step.
template <class Function>
bool bind(const char* name, Function& to) {
    for (void* handle : handles) {
        if (void* found = handle ? dlsym(handle, name) : nullptr) {
            to = reinterpret_cast<Function>(found);
            return true;
        }
    }
    std::fprintf(stderr, "video: the function %s is missing\n", name);
    return false;
}

// The && chain stops at the first missing function, so only that one is reported. A field added to
// VideoLibrary needs its own entry here, or it stays null even though loading succeeds.
bool bind_all(VideoLibrary& l) {
    return bind("av_channel_layout_copy", l.av_channel_layout_copy) &&
           bind("av_find_best_stream", l.av_find_best_stream) &&
           bind("av_frame_alloc", l.av_frame_alloc) && bind("av_frame_free", l.av_frame_free) &&
           bind("av_frame_get_buffer", l.av_frame_get_buffer) &&
           bind("av_frame_move_ref", l.av_frame_move_ref) &&
           bind("av_frame_unref", l.av_frame_unref) &&
           bind("av_interleaved_write_frame", l.av_interleaved_write_frame) &&
           bind("av_log_set_level", l.av_log_set_level) &&
           bind("av_packet_alloc", l.av_packet_alloc) && bind("av_packet_free", l.av_packet_free) &&
           bind("av_packet_rescale_ts", l.av_packet_rescale_ts) &&
           bind("av_packet_unref", l.av_packet_unref) && bind("av_read_frame", l.av_read_frame) &&
           bind("av_seek_frame", l.av_seek_frame) && bind("av_write_trailer", l.av_write_trailer) &&
           bind("avcodec_alloc_context3", l.avcodec_alloc_context3) &&
           bind("avcodec_find_decoder", l.avcodec_find_decoder) &&
           bind("avcodec_find_encoder", l.avcodec_find_encoder) &&
           bind("avcodec_flush_buffers", l.avcodec_flush_buffers) &&
           bind("avcodec_free_context", l.avcodec_free_context) &&
           bind("avcodec_open2", l.avcodec_open2) &&
           bind("avcodec_parameters_from_context", l.avcodec_parameters_from_context) &&
           bind("avcodec_parameters_to_context", l.avcodec_parameters_to_context) &&
           bind("avcodec_receive_frame", l.avcodec_receive_frame) &&
           bind("avcodec_receive_packet", l.avcodec_receive_packet) &&
           bind("avcodec_send_frame", l.avcodec_send_frame) &&
           bind("avcodec_send_packet", l.avcodec_send_packet) &&
           bind("avformat_alloc_output_context2", l.avformat_alloc_output_context2) &&
           bind("avformat_close_input", l.avformat_close_input) &&
           bind("avformat_find_stream_info", l.avformat_find_stream_info) &&
           bind("avformat_free_context", l.avformat_free_context) &&
           bind("avformat_new_stream", l.avformat_new_stream) &&
           bind("avformat_open_input", l.avformat_open_input) &&
           bind("avformat_write_header", l.avformat_write_header) &&
           bind("avio_closep", l.avio_closep) && bind("avio_open", l.avio_open) &&
           bind("swr_alloc_set_opts2", l.swr_alloc_set_opts2) &&
           bind("swr_convert", l.swr_convert) && bind("swr_free", l.swr_free) &&
           bind("swr_get_out_samples", l.swr_get_out_samples) && bind("swr_init", l.swr_init) &&
           bind("swr_set_matrix", l.swr_set_matrix) && bind("sws_freeContext", l.sws_freeContext) &&
           bind("sws_getCachedContext", l.sws_getCachedContext) &&
           bind("sws_getContext", l.sws_getContext) && bind("sws_scale", l.sws_scale);
}

// Called with the lock held; the first caller opens the libraries, the others find them.
void open_libraries() {
    if (tried) return;
    // Set before the work, so that a failed attempt is not repeated and its message is printed
    // once.
    tried = true;
    const std::array<std::string, kLibraryCount> names = {
        soname("avutil", LIBAVUTIL_VERSION_MAJOR),
        soname("swresample", LIBSWRESAMPLE_VERSION_MAJOR),
        soname("swscale", LIBSWSCALE_VERSION_MAJOR),
        soname("avcodec", LIBAVCODEC_VERSION_MAJOR),
        soname("avformat", LIBAVFORMAT_VERSION_MAJOR),
    };
    for (size_t i = 0; i < kLibraryCount; ++i) {
        // RTLD_NOW resolves the library's symbols here, so an unresolved one fails this call
        // rather than a later one during playback. RTLD_LOCAL keeps the names out of the global
        // scope, which is why bind asks each handle.
        handles[i] = dlopen(names[i].c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handles[i]) {
            std::fprintf(stderr, "video: %s\n", dlerror());
            return;
        }
    }
    // Filled apart from `library`, so that a failure halfway leaves the shared table untouched.
    VideoLibrary bound;
    if (!bind_all(bound)) return;
    // Damaged files are reported once by the opener, not by the decoders' chatter.
    bound.av_log_set_level(AV_LOG_QUIET);
    library = bound;
    loaded = true;
}

}  // namespace

// Returns at once. The thread holds the lock for the whole load, so a video_library call meanwhile
// waits for it; if that call gets the lock first, it loads and the thread finds the work done.
void start_loading_video_library() {
    std::thread([] {
        const std::lock_guard<std::mutex> hold(loading);
        open_libraries();
    }).detach();
}

const VideoLibrary* video_library() {
    const std::lock_guard<std::mutex> hold(loading);
    open_libraries();
    // The table is static and not written again after a successful load, so the caller may keep
    // the pointer and use it without the lock.
    return loaded ? &library : nullptr;
}

}  // namespace platform
