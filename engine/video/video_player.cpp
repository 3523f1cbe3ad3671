/*
 * Plays up to two videos, with the state of each kept in parallel arrays indexed by slot.
 * open_slot fills a slot's entries; after that update() decodes both slots, while draw_slot()
 * decodes those of one draw phase and also copies their pictures to the map buffer or the screen.
 * Both go through decode(), which moves to the next frame, keeps the last one standing or closes
 * the slot. A null entry in bink marks a free slot, whatever its other entries hold.
 */
#include "engine/video/video_player.h"

#include "engine/files/file_manager.h"
#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/sound/fx_manager.h"
#include "engine/sound/sound_system.h"
#include "platform/clock.h"
#include "platform/video.h"

VideoPlayer video_player;

VideoPlayerServices default_video_player_services() {
    VideoPlayerServices s{};
    s.sound_on = [] { return sound_system.driver_open != 0 && sound_system.enabled != 0; };
    s.channel_playing = [](int32_t channel) { return sound_system.is_channel_playing(channel); };
    s.volume_of = [](const char* name) { return fx_manager.fx_volume_of(name); };
    s.redraw_interface = [] {};
    s.reset_interface_origin = [] {};
    return s;
}

VideoPlayerServices video_player_services = default_video_player_services();

void VideoPlayer::use_miles(platform::VideoSoundOutput* driver) {
    // Start-up calls this with both slots free; a video still open would keep its old output.
    close_all();
    platform::video_use_sound(driver);
}

void VideoPlayer::open_slot(int32_t slot, const char* name, int32_t loop_flag,
                            int32_t to_map_buffer_flag, int32_t at_x, int32_t at_y,
                            int32_t draw_phase) {
    if (slot < 0 || slot >= kVideoSlots) return;
    const size_t s = size_t(slot);
    // An over-long name leaves the path empty, and an empty path opens nothing.
    file_manager.set_path(FILE_TYPE_BINKS, name);
    // Frees the video already in the slot, if there is one, before its pointer is overwritten.
    close_slot(slot);
    bink[s] = platform::video_open(file_manager.current_path());
    if (bink[s]) {
        const VideoPlayerServices& services = video_player_services;
        // A listed volume of 100 gives 100 * 250 = 25000; with sound off the video still plays, at
        // volume 0.
        const int32_t volume =
            services.sound_on() ? services.volume_of(name) * kVideoVolumePerPercent : 0;
        platform::video_set_volume(bink[s], volume);
    }
    // These are stored even when the open failed; the null bink entry then keeps the slot from
    // being decoded or drawn.
    loop[s] = loop_flag;
    to_map_buffer[s] = to_map_buffer_flag;
    x[s] = at_x;
    y[s] = at_y;
    phase[s] = draw_phase;
    has_frame[s] = 0;
    ended[s] = 0;
    holding[s] = 0;
    hold_channel[s] = 0;
    hold_start_ms[s] = 0;
}

void VideoPlayer::close_slot(int32_t slot) {
    if (slot < 0 || slot >= kVideoSlots) return;
    const size_t s = size_t(slot);
    if (bink[s]) platform::video_close(bink[s]);
    bink[s] = nullptr;
    // Asked for even when the slot was already empty, so opening slot 1 triggers it too.
    if (slot == 1) video_player_services.redraw_interface();
}

void VideoPlayer::close_all() {
    for (int32_t slot = 0; slot < kVideoSlots; ++slot)
        close_slot(slot);
}

// Call this after open_slot, which clears the hold. Channel 0 stands for no hold, and with sound
// off none is set, so the video ends at its last frame.
void VideoPlayer::hold_for_channel(int32_t slot, int32_t channel) {
    if (slot < 0 || slot >= kVideoSlots || !video_player_services.sound_on()) return;
    hold_channel[size_t(slot)] = channel;
    hold_start_ms[size_t(slot)] = platform::clock_ms();
}

void VideoPlayer::check_hold(int32_t slot) {
    const size_t s = size_t(slot);
    if (hold_channel[s] == 0) return;
    // The difference is unsigned, so it stays right when the millisecond clock wraps round to
    // zero.
    if (!video_player_services.channel_playing(hold_channel[s]) ||
        platform::clock_ms() - hold_start_ms[s] > kVideoHoldLimitMs)
        hold_channel[s] = 0;
}

void VideoPlayer::decode(int32_t slot) {
    const size_t s = size_t(slot);
    platform::Video* video = bink[s];
    // Nothing new is decoded while the video asks to wait; has_frame keeps its value, so draw_slot
    // still copies a picture.
    if (platform::video_wait(video)) return;
    platform::video_do_frame(video);
    const bool last = platform::video_frame_number(video) == platform::video_frame_count(video);
    if (last && loop[s] == 0) {
        // The last frame stands while a hold lasts, and for good in phase 2 (its owner closes
        // it); a video of another phase ends here.
        if (hold_channel[s] != 0 || phase[s] == 2) {
            if (phase[s] == 2) holding[s] = 1;
        } else {
            ended[s] = 1;
            close_slot(slot);
            return;
        }
    } else {
        platform::video_next_frame(video);
    }
    has_frame[s] = 1;
}

void VideoPlayer::update() {
    for (int32_t slot = 0; slot < kVideoSlots; ++slot) {
        check_hold(slot);
        // ended and holding describe the latest pass only, so a caller must read them before the
        // next one.
        ended[size_t(slot)] = 0;
        holding[size_t(slot)] = 0;
        if (bink[size_t(slot)]) decode(slot);
    }
}

void VideoPlayer::copy_frame(int32_t slot) {
    const size_t s = size_t(slot);
    // The copy is clipped to the surface: a video placed near its edge never writes past it.
    if (to_map_buffer[s]) {
        display.map_writes.note_everything();
        platform::video_copy_to_buffer(bink[s], display.buffer_pixels, kMapBufferPitch,
                                       kMapBufferHeight, x[s], y[s], map_buffer_format);
    } else {
        platform::video_copy_to_buffer(bink[s], display.screen_pixels, display.pitch,
                                       display.height, x[s], y[s], screen_format);
    }
}

void VideoPlayer::draw_slot(int32_t draw_phase) {
    for (int32_t slot = 0; slot < kVideoSlots; ++slot) {
        const size_t s = size_t(slot);
        // Runs for both slots whatever their phase, so a hold can run out even when its own phase
        // is not being drawn.
        check_hold(slot);
        if (phase[s] == draw_phase) {
            ended[s] = 0;
            holding[s] = 0;
            if (bink[s]) decode(slot);
        }
        // The clearing does not wait for has_frame: the screen goes black even before the first
        // picture is ready.
        if (draw_phase == 2 && phase[s] == 2 && bink[s]) {
            video_player_services.reset_interface_origin();
            draw2d.fill_rect(0, 0, display.width, display.height, colour_black);
        }
        // A video that ended in this call has no picture left to copy.
        if (phase[s] == draw_phase && has_frame[s] == 1 && bink[s]) copy_frame(slot);
    }
}

void VideoPlayer::pause_all(bool paused) {
    for (platform::Video* video : bink)
        if (video) platform::video_pause(video, paused);
}
