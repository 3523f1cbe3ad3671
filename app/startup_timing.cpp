#include "app/startup_timing.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/win_main.h"
#include "engine/gfx/display.h"
#include "engine/gfx/sprite_bank.h"
#include "frontend/front_end_menus.h"
#include "platform/clock.h"
#include "platform/os.h"
#include "platform/screen.h"
#include "ui/screen_manager.h"

namespace {

uint32_t timing_entry_ms;
// How long the process ran before the entry (the dynamic loader, the libraries' and the global
// objects' construction), when the launcher said when it started the program; 0 when it did not.
uint32_t before_entry_ms;
void (*timed_present)();
bool steps_shown;
uint32_t last_step_ms;
int32_t last_view = -1;
// The flips' sleeps outside the intro's first moments, which no one can cut short. Those moments
// run from the intro view's entry, as the view itself counts them (its video opens inside them).
bool intro_entered;
uint32_t waits_seen_ms;
uint32_t waits_outside_intro_ms;

void present_and_watch_for_menu() {
    timed_present();
    const uint32_t now = platform::clock_ms();
    const uint32_t waits = platform::screen_refresh_waits_ms();
    if (screen_manager.current_view == VIEW_INTRO_VIDEO) intro_entered = true;
    const uint32_t slept = waits - waits_seen_ms;
    waits_outside_intro_ms += intro_entered ? sleep_outside_span(slept, now, intro_entered_ms(),
                                                                 uint32_t(kIntroSkipAfterMs))
                                            : slept;
    waits_seen_ms = waits;
    if (screen_manager.current_view != last_view) {
        if (last_view >= 0) {
            char step[32];
            std::snprintf(step, sizeof step, "view %d", int(last_view));
            note_startup_step(step);
        }
        last_view = screen_manager.current_view;
    }
    if (screen_manager.current_view != VIEW_MAIN_MENU || display.quit_request) return;
    if (steps_shown) {
        std::printf("  %-24s %5u ms (slept in flips, the intro's first %d ms aside)\n",
                    "refresh waits", waits_outside_intro_ms, kIntroSkipAfterMs);
    }
    std::printf("main menu after %u ms%s\n", now - timing_entry_ms + before_entry_ms,
                before_entry_ms ? " from the launch" : " from the entry");
    std::fflush(stdout);
    display.quit_request = 1;
}

}  // namespace

uint32_t sleep_outside_span(uint32_t slept, uint32_t now, uint32_t span_start, uint32_t span_ms) {
    // Counted from the span's start, so that a clock wrapping between changes nothing.
    const int64_t end = int32_t(now - span_start), begin = end - int64_t(slept);
    const int64_t inside = std::min(end, int64_t(span_ms)) - std::max(begin, int64_t(0));
    return inside > 0 ? slept - uint32_t(inside) : slept;
}

void begin_startup_steps(const char* command_line, uint32_t entry_ms) {
    steps_shown = command_line_has(command_line, "-timestartup");
    last_step_ms = entry_ms;
    before_entry_ms = 0;
    // The launcher's clock reading, microseconds of the wall clock, taken just before it started
    // the program: the time to the entry is the same on either clock.
    const char* launched = std::getenv("OMBREVIA_LAUNCHED_AT_US");
    if (!steps_shown || !launched) return;
    const long long launched_us = std::atoll(launched);
    const long long now_us = std::chrono::duration_cast<std::chrono::microseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    if (launched_us <= 0 || now_us < launched_us) return;
    before_entry_ms = uint32_t((now_us - launched_us) / 1000);
    std::printf("  %-24s %5u ms\n", "before the entry", before_entry_ms);
}

void note_startup_step(const char* step) {
    if (!steps_shown) return;
    const uint32_t now = platform::clock_ms();
    std::printf("  %-24s %5u ms\n", step, now - last_step_ms);
    last_step_ms = now;
}

bool command_line_has(const char* command_line, const char* flag) {
    return command_line && std::strstr(command_line, flag) != nullptr;
}

void install_startup_timing(uint32_t entry_ms) {
    timing_entry_ms = entry_ms;
    timed_present = loop_steps.present;
    loop_steps.present = present_and_watch_for_menu;
}

int time_sprite_load() {
    std::string path = platform::program_path();
    if (size_t cut = path.find_last_of('/'); cut != std::string::npos) path.resize(cut);
    platform::set_working_folder(path);
    // The images are converted to the screen's format as they load, as at start-up.
    display.pixel_format = platform::screen_pixel_format();
    const uint32_t start = platform::clock_ms();
    sprite_bank.load_gm1_list();
    std::printf("sprite files loaded in %u ms\n", platform::clock_ms() - start);
    return sprite_bank.status == 0 && sprite_bank.files_missing == 0 ? 0 : 1;
}
