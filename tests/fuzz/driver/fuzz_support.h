#pragma once
// Shared by the fuzz targets that load data files: a folder of their own to write the input
// into (the loaders find files by name), and drawing surfaces without a window.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/files/file_manager.h"
#include "engine/gfx/display.h"
#include "engine/gfx/sprite_bank.h"
#include "tests/support/temp_folder.h"

namespace fuzz {

// Makes a fresh temporary folder the working folder, once per process, with the data folders
// the loaders look in.
inline void enter_scratch_folder() {
    static const WorkingFolder* folder = nullptr;
    if (folder) return;
    folder = new WorkingFolder("fuzz");
    if (folder->path().empty()) std::abort();
    std::atexit([] { delete folder; });
    for (const char* sub : {"gm", "gfx", "gfx8"}) {
        if (mkdir(sub, 0700) != 0) std::abort();
    }
}

inline void write_input(const char* path, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

// An 800 x 600 screen surface and the map buffer in the given pixel format, as the display sets
// them up, and a small sprite bank.
inline void set_up_drawing(int32_t pixel_format) {
    static std::vector<uint16_t> screen(800 * 600), map(size_t(kMapBufferWidth) * kMapBufferHeight);
    display.width = 800;
    display.height = 600;
    display.pitch = 1600;
    display.pixel_format = pixel_format;
    display.screen_pixels = screen.data();
    display.buffer_pixels = map.data();
    file_manager.construct();
}

// The pool and picture area of a small bank: big enough for the seeds, small enough to be quick.
constexpr int32_t kPoolBytes = 4 << 20;
constexpr int32_t kAreaBytes = 2 << 20;

}  // namespace fuzz
