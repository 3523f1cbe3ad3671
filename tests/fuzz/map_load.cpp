// Fuzz target: a map file of arbitrary bytes loaded as the game loads maps, through the section
// reader with the world's load check, then prepared. Whatever the file holds, nothing may crash
// or read outside a table, and a refused file leaves the world exactly as it was.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/section_table.h"
#include "engine/files/file_manager.h"
#include "engine/files/section_file.h"
#include "world/map_search.h"
#include "world/world_load.h"
#include "world/world_map.h"

namespace {

const std::string& file_path() {
    static const std::string path = "/tmp/ombrevia-fuzz-map-" + std::to_string(getpid());
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = file_path();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);

    section_file.init();
    section_file.load_check = check_world_sections;
    world_map.construct();
    map_search.construct();
    world_map.reset_world();
    static auto before = std::make_unique<WorldMap>();
    std::memcpy(static_cast<void*>(before.get()), &world_map, sizeof world_map);

    file_manager.set_path(FILE_TYPE_NONE, path.c_str());
    if (section_file.read_all(map_save_sections) == SectionError::none) {
        world_map.prepare_world_after_load();
    } else if (std::memcmp(before.get(), &world_map, sizeof world_map) != 0) {
        std::abort();
    }
    std::remove(path.c_str());
    return 0;
}
