// ombrevia-video-view DIR SECONDS NAME X Y [NAME X Y]: plays videos of a data folder through the
// game's video player into the display, the first in slot 0 once, the second in slot 1 looping,
// both drawn over everything at (X, Y) from the layout origin, with their sound on the audio
// device. Prints "playing" once the first frame is shown, and at the end what was shown and
// heard, so that a script can take a screenshot mid-video and check the sound.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <span>

#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/sound/sound_system.h"
#include "engine/video/video_player.h"
#include "platform/clock.h"
#include "platform/video.h"
#include "platform/window.h"

namespace {

// Counts what goes to the device, and passes it on.
class CountingSound final : public platform::VideoSoundOutput {
public:
    platform::VideoSoundOutput* device = platform::sdl_video_sound();
    long samples = 0;
    long loud = 0;
    int32_t rate() const override { return device->rate(); }
    int32_t open_stream() override { return device->open_stream(); }
    void queue(int32_t stream, std::span<const int16_t> s) override {
        samples += long(s.size());
        for (int16_t v : s)
            loud += v > 1000 || v < -1000;
        device->queue(stream, s);
    }
    void pause(int32_t stream, bool on) override { device->pause(stream, on); }
    void close_stream(int32_t stream) override { device->close_stream(stream); }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6 && argc != 9) {
        std::fprintf(stderr, "usage: ombrevia-video-view DIR SECONDS NAME X Y [NAME X Y]\n");
        return 2;
    }
    if (chdir(argv[1]) != 0) {
        std::fprintf(stderr, "ombrevia-video-view: no folder %s\n", argv[1]);
        return 1;
    }
    const uint32_t limit_ms = uint32_t(std::atoi(argv[2])) * 1000;
    display.construct();
    display.init_window(nullptr, "Ombrevia video", 101);
    display.set_video_mode(1, SCREEN_MODE_1280X1024);
    if (!display.ready) {
        std::fprintf(stderr, "ombrevia-video-view: no display\n");
        return 1;
    }
    // The viewer starts no sound system: the video's sound goes to the device through a
    // counting output, which tells at the end how much of it was heard.
    static CountingSound sound;
    video_player.use_miles(&sound);
    sound_system.driver_open = 1;
    sound_system.enabled = 1;
    draw2d.fill_rect(0, 0, display.width, display.height, colour_dark_grey);
    for (int k = 0; 3 + 3 * k + 2 < argc; ++k) {
        const int x = display.origin_x + std::atoi(argv[4 + 3 * k]);
        const int y = display.origin_y + std::atoi(argv[5 + 3 * k]);
        video_player.open_slot(k, argv[3 + 3 * k], k, 0, x, y, 0);
        if (!video_player.slot_open(k)) {
            std::fprintf(stderr, "ombrevia-video-view: cannot play %s\n", argv[3 + 3 * k]);
            return 1;
        }
    }
    const uint32_t start = platform::clock_ms();
    int frames = 0;
    while (video_player.slot_open(0) && platform::clock_ms() - start < limit_ms) {
        platform::Message message;
        while (platform::message_waiting())
            platform::get_message(message);
        video_player.update();
        for (int32_t phase : {2, 1, 0})
            video_player.draw_slot(phase);
        display.present_kind = 1;
        display.present();
        if (frames++ == 0) {
            std::printf("playing\n");
            std::fflush(stdout);
        }
        usleep(5000);
    }
    std::printf("shown %d frames in %u ms; slot 0 %s; sound: %ld samples queued, %ld loud\n",
                frames, platform::clock_ms() - start,
                video_player.slot_open(0) ? "still playing" : "ended", sound.samples, sound.loud);
    video_player.close_all();
    // Let the device play out what is queued.
    usleep(300000);
    return sound.loud > 0 && !video_player.slot_open(0) ? 0 : 1;
}
