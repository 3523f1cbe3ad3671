// A full 1920 x 1080 map-view frame on a busy map (rolling terrain with water, 500 buildings
// with tall parts and 2,000 figures on the visible tiles) in both zooms, beside a memcpy of the
// same frame's bytes measured in the same run. The figure to watch is the ratio of the two. Each
// zoom is drawn whole on one thread and in the bands the machine's cores allow; both must give
// the same frame hash.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/win_main.h"
#include "bench/memcpy_floor.h"
#include "chimps/chimp_table.h"
#include "engine/gfx/display.h"
#include "engine/gfx/sprite_bank.h"
#include "tools/datagen/sprite_files.h"
#include "ui/map_view.h"
#include "world/world_map.h"

namespace {

constexpr int32_t kWidth = 1920, kHeight = 1080;

void put16(uint8_t* p, size_t o, int32_t v) {
    const int16_t w = int16_t(v);
    std::memcpy(p + o, &w, 2);
}

struct BusyMap {
    std::string folder;
    std::filesystem::path old;

    BusyMap() {
        char pattern[] = "/tmp/ombrevia-bench-XXXXXX";
        folder = mkdtemp(pattern);
        old = std::filesystem::current_path();
        datagen::write_sprite_files(folder);
        std::filesystem::current_path(folder);
        construct_global_objects();
        display.pixel_format = 0x565;
        display.width = kWidth;
        display.height = kHeight;
        display.screen_mode = SCREEN_MODE_1920X1080;
        display.map_buffer.assign(size_t(kMapBufferWidth) * kMapBufferHeight, 0);
        display.buffer_pixels = display.map_buffer.data();
        sprite_bank.load_gm1_list();
        world_map.reset_world();
        world_map.set_map_size(400);
        world_map.set_height_view_mode(HEIGHT_VIEW_FULL);
        world_map.tick_height_view_fade();
        paint();
    }
    ~BusyMap() {
        std::filesystem::current_path(old);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    void paint() {
        std::mt19937 rng(5);
        const int32_t land = sprite_bank.first_image[2], sea = sprite_bank.first_image[5];
        const int32_t buildings = sprite_bank.first_image[7];
        WorldMap& w = world_map;
        for (int32_t y = 0; y < kMapRows; ++y)
            for (int32_t x = 0; x < kMapWidth; ++x) {
                if (!map_rows.is_tile_in_play_area(x, y)) continue;
                const size_t t = size_t(map_rows.tile_index(x, y));
                const bool water = (x + 2 * y) % 90 < 4;
                w.logic_layer[t] = water ? LOGIC_WATER : 0;
                w.height_layer[t] = uint8_t(water ? 6 : 8 + (x * 5 + y * 3) % 17 / 4);
                w.tile_gfx_layer[t] = uint16_t(water ? sea + 1 : land + 2 + int32_t(rng() % 8));
            }
        w.apply_display_heights();
        // Buildings and figures on the tiles the view shows around the centre.
        map_view.set_view_rect(0, 0, kWidth, kHeight - kPanelRows);
        map_view.centre_on_xy(200, 200);
        int32_t placed = 0, row = 1;
        for (int32_t i = 0; placed < 500 || row <= 2000; ++i) {
            const int32_t x = 165 + int32_t(rng() % 70), y = 165 + int32_t(rng() % 70);
            const size_t t = size_t(map_rows.tile_index(x, y));
            if (w.logic_layer[t] != 0 || w.chimp_head_layer[t] != 0) continue;
            if (placed < 500 && i % 5 == 0) {
                w.structure_layer[t] = int16_t(1 + placed++);
                w.logic_layer[t] = LOGIC_STRUCTURE;
                w.tile_gfx_layer[t] = uint16_t(buildings + int32_t(rng() % 400));
            } else if (row <= 2000) {
                uint8_t* p = chimp_table.stored_row(row);
                put16(p, 140, CHIMP_STATUS_ALIVE);
                put16(p, 12, 17 + int32_t(rng() % 3));
                put16(p, 16, 1 + row % 8);
                put16(p, 4, 1 + int32_t(rng() % 128));
                put16(p, 186, 8);
                w.chimp_head_layer[t] = int16_t(row++);
            }
        }
    }
};

BusyMap& busy_map() {
    static BusyMap map;
    return map;
}

void BM_MapViewFrame(benchmark::State& state) {
    busy_map();
    map_view.set_zoom(int32_t(state.range(0)));
    map_view.draw_bands = int32_t(state.range(1));
    map_view.centre_on_xy(200, 200);
    // The first frame finds how far the drawing reaches from its rows.
    map_view.draw();
    const double copy = bench_floor::memcpy_frame_seconds(kWidth, kHeight);
    const int32_t redrawn = map_view.frames_redrawn_whole;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        map_view.draw();
        benchmark::DoNotOptimize(display.buffer_pixels);
    }
    const double frame =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
        double(std::max<int64_t>(1, state.iterations()));
    state.counters["ms_per_frame"] = frame * 1000;
    state.counters["x_memcpy"] = frame / copy;
    // Banded frames that had to be drawn again whole: none once the first frame measured reach.
    state.counters["redrawn_whole"] = map_view.frames_redrawn_whole - redrawn;
    // A speed-up must leave the picture as it was: the label carries a hash of the drawn view.
    uint64_t h = 1469598103934665603ull;
    for (int32_t y = 0; y < map_view.view_height; ++y) {
        const uint16_t* row = display.buffer_pixels +
                              size_t(map_view.view_offset_y + y) * kMapBufferWidth +
                              size_t(map_view.view_offset_x);
        for (int32_t x = 0; x < map_view.view_width; ++x)
            h = (h ^ row[x]) * 1099511628211ull;
    }
    char label[96];
    std::snprintf(label, sizeof label, "%s, %s, frame hash %016llx",
                  state.range(0) ? "zoomed out" : "normal zoom",
                  state.range(1) == 1 ? "one thread" : "in bands",
                  static_cast<unsigned long long>(h));
    state.SetLabel(label);
}
// Second argument: the bands (1 the whole frame on one thread, 0 as many as the machine has cores).
BENCHMARK(BM_MapViewFrame)->ArgsProduct({{0, 1}, {1, 0}})->Unit(benchmark::kMillisecond);

// The floor: the same frame's bytes copied in one go.
void BM_MemcpyFrame(benchmark::State& state) {
    std::vector<uint16_t> from(size_t(kWidth) * kHeight, 1), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * 2);
        benchmark::DoNotOptimize(to.data());
    }
}
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
