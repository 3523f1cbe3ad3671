// Fuzz target: the section-file readers over a file of arbitrary bytes, with a small list of its
// own and with the game's real map and save list (and the hooks that take the header values in).
// Whatever the file holds, no reader may crash, write past a row, or load part of a file it
// refuses.
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/section_hooks.h"
#include "app/section_table.h"
#include "engine/files/file_manager.h"
#include "engine/files/section_file.h"

namespace {

// Rows of a small list, packed and raw, and the row whose longer copies are passed over.
std::array<uint8_t, 64> row_a;
std::array<uint8_t, 4> row_b;
std::array<uint8_t, 300> row_c;
int32_t row_1095;
const std::array<SectionRow, 5> kList = {{
    {row_a.data(), 0, 64, 1u << 16 | 1},
    {row_b.data(), 0, 4, 2u << 16},
    {row_c.data(), 0, 300, 3u << 16 | 1},
    {&row_1095, 0, 4, 1095u << 16, 1},
    {nullptr, 0, 0, 0},
}};

const std::string& file_path() {
    static const std::string path = "/tmp/ombrevia-fuzz-section-" + std::to_string(getpid());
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
    file_manager.set_path(FILE_TYPE_NONE, path.c_str());
    row_a.fill(0xA5);
    SectionError e = section_file.read_all(kList);
    // A refused file loads nothing.
    if (e != SectionError::none) {
        for (uint8_t b : row_a) {
            if (b != 0xA5) std::abort();
        }
    }
    section_file.read_one_section(kList, 3);
    section_file.read_header(1);
    section_file.read_header(0);
    section_file.read_sections_from(kList, path.c_str());

    static bool hooked = false;
    if (!hooked) {
        install_section_file_hooks();
        hooked = true;
    }
    section_file.read_all(map_save_sections);
    section_file.read_one_section(map_save_sections, 1078);
    section_file.read_sections_from(map_save_sections, path.c_str());
    std::remove(path.c_str());
    return 0;
}
