// Program entry: joins the arguments into one command line, as the game's entry expects, and
// ends the process with its result.
#include <string>

#include "app/startup_timing.h"
#include "app/win_main.h"

int main(int argc, char** argv) {
    std::string command_line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) command_line += ' ';
        std::string arg = argv[i];
        command_line += arg.find(' ') == std::string::npos ? arg : '"' + arg + '"';
    }
    construct_global_objects();
    if (command_line_has(command_line.c_str(), "-timesprites")) {
        const int timed = time_sprite_load();
        destroy_global_objects();
        return timed;
    }
    int result = WinMain(nullptr, nullptr, command_line.c_str(), 1);
    destroy_global_objects();
    return result == 0 ? 0 : 1;
}
