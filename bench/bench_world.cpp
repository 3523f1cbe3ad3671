// Loading a painted 400-size map: the whole load as the game does it (the section reader with
// the world's load check, then prepare_world_after_load), and beside it its parts: the plain
// explode of the same sections, the load check alone and the preparation alone. Time per load.
// Then the tile-graphics refreshers on the same map: a refresh of the whole map, and the refresh
// after one wall piece is built or taken down, which must cost a small fraction of the first.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/section_table.h"
#include "app/win_main.h"
#include "engine/files/compressor.h"
#include "engine/files/file_manager.h"
#include "engine/files/section_file.h"
#include "tools/datagen/maps.h"
#include "world/map_search.h"
#include "world/world_load.h"
#include "world/world_map.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct PaintedMap {
    std::string path;
    std::vector<Bytes> packed;  // every packed section as the writer packs it
    std::vector<int32_t> raw_sizes;
};

const PaintedMap& painted_map() {
    static const PaintedMap map = [] {
        construct_global_objects();
        PaintedMap m;
        m.path = "/tmp/ombrevia-bench-world-" + std::to_string(getpid()) + ".map";
        datagen::paint_generated_map(datagen::generated_maps()[0]);  // the 400-size map
        file_manager.set_path(FILE_TYPE_NONE, m.path.c_str());
        if (section_file.write_file(map_save_sections) != SectionError::none) {
            std::fprintf(stderr, "cannot write %s\n", m.path.c_str());
        }
        for (const SectionRow& row : map_save_sections) {
            if (!row.destination) break;
            if (!row.packed()) continue;
            const std::span<const uint8_t> raw(static_cast<const uint8_t*>(row.destination),
                                               size_t(row.size));
            Bytes block(Compressor::packed_bound(raw.size()));
            block.resize(size_t(compressor.compress(raw, block)));
            m.packed.push_back(std::move(block));
            m.raw_sizes.push_back(row.size);
        }
        std::atexit([] { std::remove(painted_map().path.c_str()); });
        return m;
    }();
    return map;
}

void BM_LoadMap(benchmark::State& state) {
    const PaintedMap& map = painted_map();
    for (auto _ : state) {
        file_manager.set_path(FILE_TYPE_NONE, map.path.c_str());
        section_file.load_check = check_world_sections;
        if (section_file.read_all(map_save_sections) != SectionError::none) {
            state.SkipWithError("the map was refused");
            break;
        }
        world_map.prepare_world_after_load();
    }
}
BENCHMARK(BM_LoadMap)->Unit(benchmark::kMillisecond);

void BM_ExplodeSections(benchmark::State& state) {
    const PaintedMap& map = painted_map();
    Bytes out;
    for (auto _ : state) {
        for (size_t i = 0; i < map.packed.size(); ++i) {
            out.resize(size_t(map.raw_sizes[i]));
            compressor.decompress(map.packed[i], out);
            benchmark::DoNotOptimize(out.data());
        }
    }
}
BENCHMARK(BM_ExplodeSections)->Unit(benchmark::kMillisecond);

void BM_LoadCheck(benchmark::State& state) {
    painted_map();
    std::vector<StagedSection> sections;
    for (const SectionRow& row : map_save_sections) {
        if (!row.destination) break;
        sections.push_back(
            {row.id(), {static_cast<const uint8_t*>(row.destination), size_t(row.size)}});
    }
    for (auto _ : state) {
        LoadRefusal refusal;
        benchmark::DoNotOptimize(check_world_sections(sections, refusal));
    }
}
BENCHMARK(BM_LoadCheck)->Unit(benchmark::kMillisecond);

void BM_PrepareWorld(benchmark::State& state) {
    painted_map();
    for (auto _ : state)
        world_map.prepare_world_after_load();
}
BENCHMARK(BM_PrepareWorld)->Unit(benchmark::kMillisecond);

// The refreshers as the game tick runs them.
void run_refreshers() {
    world_map.refresh_height_flags();
    world_map.refresh_terrain_blends();
    world_map.refresh_tile_graphics();
    world_map.refresh_terrain_blend_blocks();
    map_search.reset_changed_area(0);
}

void BM_RefreshWholeMap(benchmark::State& state) {
    painted_map();
    world_map.prepare_world_after_load();
    for (auto _ : state) {
        world_map.request_world_refresh();
        world_map.terrain_blend_request = 1;
        run_refreshers();
    }
}
BENCHMARK(BM_RefreshWholeMap)->Unit(benchmark::kMillisecond);

void BM_RefreshAfterOneWallPiece(benchmark::State& state) {
    painted_map();
    world_map.prepare_world_after_load();
    run_refreshers();
    // A piece in the middle of the map, raised and lowered in turn as a wall cell is built and
    // worn away, each followed by the refresh of the next tick.
    constexpr int32_t kX = 200, kY = 200;
    const size_t t = size_t(map_rows.tile_index(kX, kY));
    constexpr int32_t kWallRise = 90, kWallCellFlood = 7;
    bool built = false;
    for (auto _ : state) {
        built = !built;
        world_map.logic_layer[t] ^= LOGIC_WALL;
        world_map.height_layer[t] =
            uint8_t(world_map.base_height_layer[t] + (built ? kWallRise : 0));
        map_search.refresh_tile_moves_around(kY, int32_t(t));
        map_search.mark_changed_area(kWallCellFlood, kX, kY);
        run_refreshers();
    }
}
BENCHMARK(BM_RefreshAfterOneWallPiece)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
