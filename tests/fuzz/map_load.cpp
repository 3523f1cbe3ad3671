// Fuzz target: a map file of arbitrary bytes loaded as the game loads maps, through the section
// reader with the game's load check, then prepared. Whatever the file holds, nothing may crash
// or read outside a table, and a refused file leaves the world exactly as it was.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/section_table.h"
#include "engine/files/file_manager.h"
#include "engine/files/section_file.h"
#include "tests/fuzz/driver/world_snapshot.h"
#include "world/map_search.h"
#include "world/world_load.h"
#include "world/world_map.h"

namespace {

// The file every input is written into, in memory where the system offers a folder there. It is
// kept open and written over, so its pages are not given back and taken again each input.
struct InputFile {
    std::string path = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                       "/ombrevia-fuzz-map-" + std::to_string(getpid());
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);

    void write(const uint8_t* data, size_t size) const {
        if (fd < 0 || pwrite(fd, data, size, 0) != ssize_t(size) || ftruncate(fd, off_t(size)) != 0)
            std::abort();
    }
};

const InputFile& input_file() {
    static const InputFile* file = [] {
        auto* made = new InputFile;
        std::atexit([] { unlink(input_file().path.c_str()); });
        return made;
    }();
    return *file;
}

void set_up_world() {
    world_map.construct();
    map_search.construct();
    world_map.reset_world();
}

// The new world every input loads into, set up once. Most files are refused and write nothing
// to it, so with writes tracked they cost nothing to undo and nothing to check.
fuzz::WorldSnapshot& new_world() {
    static fuzz::WorldSnapshot* world = [] {
        set_up_world();
        auto* kept = new fuzz::WorldSnapshot;
        kept->keep_game_state();
        kept->take();
        kept->track_writes();
        SectionFile::keep_staging_blocks(true);
        // A file that passed every check is copied in whole, page after page.
        section_file_hooks.reset_before_load = [] { new_world().expect_writes_everywhere(); };
        return kept;
    }();
    return *world;
}

void load(const uint8_t* data, size_t size) {
    const InputFile& file = input_file();
    file.write(data, size);

    fuzz::WorldSnapshot& world = new_world();
    world.begin_input();
    section_file.init();
    section_file.load_check = check_game_sections;

    file_manager.set_path(FILE_TYPE_NONE, file.path.c_str());
    if (section_file.read_all(map_save_sections) == SectionError::none) {
        world_map.prepare_world_after_load();
    } else if (!world.untouched()) {
        std::fprintf(stderr, "a refused file changed the world\n");
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::run_input(new_world(), [&] { load(data, size); });
    return 0;
}
