// A full 1920 x 1080 map-view frame on a busy map (rolling terrain with water, 500 buildings
// with tall parts and 2,000 figures on the visible tiles) in both zooms, beside a memcpy of the
// same frame's bytes measured in the same run. The figure to watch is the ratio of the two. Each
// zoom is drawn whole on one thread and in the bands the machine's cores allow; both must give
// the same picture. The castle scene the game shows with -showmap is drawn the same ways: fewer
// figures, but raised ground, walls and a keep that reaches far above its row.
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

#include "app/map_showcase.h"
#include "app/win_main.h"
#include "bench/memcpy_floor.h"
#include "chimps/chimp_table.h"
#include "engine/core/random_table.h"
#include "engine/gfx/display.h"
#include "engine/gfx/sprite_bank.h"
#include "platform/clock.h"
#include "structures/structure_table.h"
#include "tools/datagen/sprite_files.h"
#include "ui/map_view.h"
#include "world/fly_table.h"
#include "world/veg_table.h"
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
        paint();
    }
    ~BusyMap() {
        std::filesystem::current_path(old);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    void paint() {
        world_map.reset_world();
        world_map.set_map_size(400);
        world_map.set_height_view_mode(HEIGHT_VIEW_FULL);
        world_map.tick_height_view_fade();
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

// Which scene the world holds: the busy map, or the castle scene painted over it.
bool castle_painted = false;

BusyMap& busy_map() {
    static BusyMap map;
    if (castle_painted) {
        chimp_table.clear();
        map.paint();
        castle_painted = false;
    }
    return map;
}

// A hash of the view's pixels in the map buffer.
uint64_t view_hash() {
    uint64_t h = 1469598103934665603ull;
    for (int32_t y = 0; y < map_view.view_height; ++y) {
        const uint16_t* row = display.buffer_pixels +
                              size_t(map_view.view_offset_y + y) * kMapBufferWidth +
                              size_t(map_view.view_offset_x);
        for (int32_t x = 0; x < map_view.view_width; ++x)
            h = (h ^ row[x]) * 1099511628211ull;
    }
    return h;
}

// Times the benchmark's frames, each one `frame()`, and reports the time per frame and its ratio
// to `copy`, the floor's seconds.
template <class Frame>
void time_frames(benchmark::State& state, double copy, Frame frame) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        frame();
        benchmark::DoNotOptimize(display.buffer_pixels);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
        double(std::max<int64_t>(1, state.iterations()));
    state.counters["ms_per_frame"] = seconds * 1000;
    state.counters["x_memcpy"] = seconds / copy;
}

// Draws frames of the scene painted and reports them against a memcpy of the frame: the time
// per frame, the ratio, the frames the bands had to draw again whole, and whether the picture is
// the one the frame drawn whole on one thread gives.
void draw_frames(benchmark::State& state, const char* scene) {
    MapView& v = map_view;
    v.set_zoom(int32_t(state.range(0)));
    v.draw_bands = int32_t(state.range(1));
    // The first frames find how far the drawing reaches from its rows, and let the fades the
    // view counts down frame by frame settle.
    for (int32_t i = 0; i < 8; ++i)
        v.draw();
    const double copy = bench_floor::memcpy_frame_seconds(kWidth, kHeight);
    const int32_t redrawn = v.frames_redrawn_whole;
    // The sea's sparkles move every frame: the pictures compared are drawn from where they were.
    const auto sparkle_tiles = v.sparkle_tiles, sparkle_ages = v.sparkle_ages;
    const uint32_t sparkle_seed = v.sparkle_seed;
    auto draw_from_start = [&](int32_t bands) {
        v.sparkle_tiles = sparkle_tiles, v.sparkle_ages = sparkle_ages;
        v.sparkle_seed = sparkle_seed;
        v.draw_bands = bands;
        v.draw();
        return view_hash();
    };
    time_frames(state, copy, [&] { v.draw(); });
    // Banded frames that had to be drawn again whole: none once the first frame measured reach.
    state.counters["redrawn_whole"] = v.frames_redrawn_whole - redrawn;
    // A speed-up must leave the picture as it was: the label carries a hash of the drawn view,
    // and the frame is drawn once more whole on one thread to compare.
    const uint64_t whole = draw_from_start(1);
    const uint64_t h = draw_from_start(int32_t(state.range(1)));
    state.counters["same_as_whole"] = h == whole ? 1 : 0;
    // The memory the sprites' prepared forms take.
    state.counters["prepared_forms_kb"] = double(sprite_bank.prepared_form_bytes()) / 1024;
    char label[112];
    std::snprintf(label, sizeof label, "%s, %s, %s, frame hash %016llx", scene,
                  state.range(0) ? "zoomed out" : "normal zoom",
                  state.range(1) == 1 ? "one thread" : "in bands",
                  static_cast<unsigned long long>(h));
    state.SetLabel(label);
}

void BM_MapViewFrame(benchmark::State& state) {
    busy_map();
    map_view.centre_on_xy(200, 200);
    draw_frames(state, "busy map");
}
// Second argument: the bands (1 the whole frame on one thread, 0 as many as the machine has cores).
BENCHMARK(BM_MapViewFrame)->ArgsProduct({{0, 1}, {1, 0}})->Unit(benchmark::kMillisecond);

// The castle scene the game shows when started with -showmap: raised ground with cliffs, a sea
// and a river, trees, a keep whose tall picture reaches far above its row, towers and walls,
// workshops and walkers, still (no game ticks run here, and the view's clock stands, so that the
// water and the sea's sparkles settle and the picture can be compared).
void BM_MapViewCastle(benchmark::State& state) {
    busy_map();
    platform::fake_clock_enable(1000);
    // The game's random table is seeded from the clock; the scene is painted from a fixed seed.
    random_table.seed = 7;
    random_table.refill();
    world_map.reset_world();
    world_map.set_map_size(400);
    chimp_table.clear();
    structure_table.clear_rows();
    veg_table.clear_veg();
    fly_table.clear_flies();
    start_map_showcase(0, int32_t(state.range(0)));
    map_view.set_view_rect(0, 0, kWidth, kHeight - kPanelRows);
    castle_painted = true;
    // The animations from their first step, standing.
    MapView& v = map_view;
    v.anim_16 = v.anim_32 = v.anim_36 = v.anim_512 = v.decoration_step = 0;
    v.last_80 = v.last_100 = v.last_160 = v.last_180 = 1000;
    v.sparkle_tiles.fill(0);
    v.sparkle_ages.fill(0);
    v.sparkle_seed = 1;
    draw_frames(state, "castle");
    platform::fake_clock_disable();
}
BENCHMARK(BM_MapViewCastle)->ArgsProduct({{0, 1}, {1, 0}})->Unit(benchmark::kMillisecond);

// A still frame of the frame loop: nothing the busy map's view is drawn from changes, so each
// frame finds that out and puts the last picture back. This is what a view nobody touches costs
// between the game's ticks; it is set beside the same memcpy floor.
void BM_MapViewStillFrame(benchmark::State& state) {
    busy_map();
    platform::fake_clock_enable(1000);
    MapView& v = map_view;
    v.centre_on_xy(200, 200);
    v.set_zoom(int32_t(state.range(0)));
    v.draw_bands = 1;
    display.ready = 1;
    // The fades and the icons shown once settle over the first frames.
    for (int32_t i = 0; i < 20; ++i)
        v.draw_frame();
    const double copy = bench_floor::memcpy_frame_seconds(kWidth, kHeight);
    const int32_t reused = v.frames_reused;
    time_frames(state, copy, [&] { v.draw_frame(); });
    // Every timed frame must have been shown again, else this measured drawing.
    state.counters["all_shown_again"] = v.frames_reused - reused == state.iterations() ? 1 : 0;
    state.SetLabel(state.range(0) ? "busy map, zoomed out" : "busy map, normal zoom");
    display.ready = 0;
    platform::fake_clock_disable();
}
BENCHMARK(BM_MapViewStillFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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
