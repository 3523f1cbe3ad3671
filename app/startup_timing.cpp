#include "app/startup_timing.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/win_main.h"
#include "engine/gfx/display.h"
#include "engine/gfx/sprite_bank.h"
#include "platform/clock.h"
#include "platform/os.h"
#include "ui/screen_manager.h"

namespace {

uint32_t timing_entry_ms;
void (*timed_present)();

void present_and_watch_for_menu() {
    timed_present();
    if (screen_manager.current_view != VIEW_MAIN_MENU || display.quit_request) return;
    std::printf("main menu after %u ms\n", platform::clock_ms() - timing_entry_ms);
    std::fflush(stdout);
    display.quit_request = 1;
}

}  // namespace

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
    const uint32_t start = platform::clock_ms();
    sprite_bank.load_gm1_list();
    std::printf("sprite files loaded in %u ms\n", platform::clock_ms() - start);
    return sprite_bank.status == 0 && sprite_bank.files_missing == 0 ? 0 : 1;
}
