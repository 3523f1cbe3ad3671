// Fuzz target: a map file of arbitrary bytes loaded as the game loads maps, through the section
// reader with the world's load check, then prepared. Whatever the file holds, nothing may crash
// or read outside a table, and a refused file leaves the world exactly as it was.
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

const std::string& file_path() {
    static const std::string path = "/tmp/ombrevia-fuzz-map-" + std::to_string(getpid());
    return path;
}

void set_up_world() {
    world_map.construct();
    map_search.construct();
    world_map.reset_world();
}

// The new world every input loads into, set up once.
fuzz::WorldSnapshot& new_world() {
    static fuzz::WorldSnapshot* world = [] {
        set_up_world();
        auto* kept = new fuzz::WorldSnapshot;
        kept->keep_game_state();
        kept->take();
        return kept;
    }();
    return *world;
}

void load(const uint8_t* data, size_t size) {
    const std::string& path = file_path();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);

    fuzz::WorldSnapshot& world = new_world();
    // Only a load changes the world (a refused file is checked to leave it alone), so only a
    // load is undone.
    static bool loaded = false;
    if (loaded) world.restore();
    loaded = false;
    if (fuzz::fresh_check()) world.require_unchanged("the previous input");
    section_file.init();
    section_file.load_check = check_world_sections;

    file_manager.set_path(FILE_TYPE_NONE, path.c_str());
    if (section_file.read_all(map_save_sections) == SectionError::none) {
        loaded = true;
        world_map.prepare_world_after_load();
    } else if (!world.unchanged(&world_map)) {
        std::abort();
    }
    std::remove(path.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    load(data, size);
    if (fuzz::fresh_check()) {
        const uint64_t first = new_world().digest();
        load(data, size);
        if (new_world().digest() != first) std::abort();  // the same file loaded otherwise
    }
    return 0;
}
