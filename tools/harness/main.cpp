// ombrevia-harness: runs a scripted game headless and prints its state checksums.
//   ombrevia-harness --map NAME --script FILE --ticks N [--every K]
//                    [--save-at K FILE]... [--load FILE]
// Prints "turn T CAT=xxxxxxxx ..." after every K-th tick (and after the last), so two runs
// compare with diff. With --load the game continues from the save, up to turn N.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/win_main.h"
#include "tools/harness/harness.h"
#include "ui/screen_manager.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: ombrevia-harness --map NAME --script FILE --ticks N [--every K]\n"
                 "                        [--save-at K FILE]... [--load FILE]\n");
    return 2;
}

bool to_int(const char* s, int32_t& v) {
    char* end = nullptr;
    const long n = std::strtol(s, &end, 10);
    if (*s == '\0' || *end != '\0' || n < 0 || n > 100000000) return false;
    v = int32_t(n);
    return true;
}

struct SaveAt {
    int32_t turn;
    std::string path;
};

}  // namespace

int main(int argc, char** argv) {
    std::string map_name = "Riverlands", script_path, load_path;
    int32_t ticks = -1, every = 1;
    std::vector<SaveAt> saves;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool has1 = i + 1 < argc, has2 = i + 2 < argc;
        if (a == "--map" && has1) {
            map_name = argv[++i];
        } else if (a == "--script" && has1) {
            script_path = argv[++i];
        } else if (a == "--load" && has1) {
            load_path = argv[++i];
        } else if (a == "--ticks" && has1) {
            if (!to_int(argv[++i], ticks)) return usage();
        } else if (a == "--every" && has1) {
            if (!to_int(argv[++i], every) || every == 0) return usage();
        } else if (a == "--save-at" && has2) {
            SaveAt s;
            if (!to_int(argv[++i], s.turn)) return usage();
            s.path = argv[++i];
            saves.push_back(s);
        } else {
            return usage();
        }
    }
    if (ticks < 0) return usage();

    std::vector<harness::ScriptLine> script;
    if (!script_path.empty()) {
        std::ifstream in(script_path);
        if (!in) {
            std::fprintf(stderr, "ombrevia-harness: cannot read %s\n", script_path.c_str());
            return 1;
        }
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        if (!harness::parse_script(text.str(), script, error)) {
            std::fprintf(stderr, "ombrevia-harness: %s: %s\n", script_path.c_str(), error.c_str());
            return 1;
        }
    }
    if (!harness::start_game(map_name)) {
        std::fprintf(stderr, "ombrevia-harness: no generated map named %s\n", map_name.c_str());
        return 1;
    }
    std::string error;
    if (!load_path.empty() && !harness::load_game(load_path, error)) {
        std::fprintf(stderr, "ombrevia-harness: %s: %s\n", load_path.c_str(), error.c_str());
        return 1;
    }
    int status = 0;
    while (screen_manager.turn < ticks) {
        harness::run_turn(script);
        const int32_t turn = screen_manager.turn;
        if (turn % every == 0 || turn == ticks) harness::print_checksums(stdout);
        for (const SaveAt& s : saves) {
            if (s.turn != turn) continue;
            if (!harness::save_game(s.path, error)) {
                std::fprintf(stderr, "ombrevia-harness: %s: %s\n", s.path.c_str(), error.c_str());
                status = 1;
            }
        }
    }
    destroy_global_objects();
    return status;
}
