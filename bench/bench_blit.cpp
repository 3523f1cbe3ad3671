// Pixels per second of the hot drawing paths: a full 1920 x 1080 screen covered by run-length
// sprites (plain, shaded and through a palette), the same screen laid with terrain diamonds, and
// memcpy of the same bytes beside them for scale. Each reports its time per screen as a multiple
// of a memcpy of the screen's bytes measured in the same run (x_memcpy).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <vector>

#include "bench/memcpy_floor.h"
#include "engine/gfx/blend_tables.h"
#include "engine/gfx/rle_blit.h"
#include "engine/gfx/rle_sprite.h"
#include "engine/gfx/tile_blit.h"

namespace {

constexpr int32_t SCREEN_W = 1920;
constexpr int32_t SCREEN_H = 1080;
constexpr int32_t SPRITE = 60;  // 32 x 18 sprites cover the screen

// A typical figure: a disc of shaded pixels with flat bands (fill runs) and a transparent
// surround, about three quarters opaque.
std::vector<uint8_t> typical_sprite() {
    std::vector<uint16_t> raw(size_t(SPRITE) * SPRITE);
    for (int32_t y = 0; y < SPRITE; ++y) {
        for (int32_t x = 0; x < SPRITE; ++x) {
            const int32_t dx = x - SPRITE / 2, dy = y - SPRITE / 2;
            const bool inside = dx * dx + dy * dy < (SPRITE / 2) * (SPRITE / 2);
            const uint16_t band = uint16_t((y / 6) * 0x0843);
            raw[size_t(y) * SPRITE + size_t(x)] = !inside            ? 0xF81F
                                                  : (y / 6) % 2 == 0 ? band
                                                                     : uint16_t(band + x * 0x21);
        }
    }
    return rle_encode(raw, SPRITE, SPRITE, 0xF81F);
}

struct Screen {
    std::vector<uint16_t> pixels = std::vector<uint16_t>(size_t(SCREEN_W) * SCREEN_H, 0x1234);
    BlitTarget target() {
        BlitTarget t;
        t.pixels = pixels.data();
        t.pitch = SCREEN_W * 2;
        t.width = SCREEN_W;
        t.height = SCREEN_H;
        t.first_row = 0;
        t.last_row = SCREEN_H;
        t.pixel_format = 0x565;
        return t;
    }
};

// Runs `draw_screen` once per iteration and reports its time beside the memcpy floor.
template <class DrawScreen>
void time_screens(benchmark::State& state, int64_t pixels_per_screen, DrawScreen draw_screen) {
    const double copy = bench_floor::memcpy_frame_seconds(SCREEN_W, SCREEN_H);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        draw_screen();
    const double each =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
        double(std::max<int64_t>(1, state.iterations()));
    state.counters["x_memcpy"] = each / copy;
    state.SetItemsProcessed(state.iterations() * pixels_per_screen);
}

template <class Draw>
void cover_screen(benchmark::State& state, Draw draw) {
    Screen screen;
    const BlitTarget t = screen.target();
    const std::vector<uint8_t> data = typical_sprite();
    const RleSprite sprite{SPRITE, SPRITE, data};
    time_screens(state, SCREEN_W * SCREEN_H, [&] {
        for (int32_t y = 0; y < SCREEN_H; y += SPRITE)
            for (int32_t x = 0; x < SCREEN_W; x += SPRITE)
                draw(t, x, y, sprite);
        benchmark::DoNotOptimize(screen.pixels.data());
    });
}

void BM_RlePlainScreen(benchmark::State& state) {
    cover_screen(state, [](const BlitTarget& t, int32_t x, int32_t y, const RleSprite& s) {
        blit_rle(t, x, y, s);
    });
}
BENCHMARK(BM_RlePlainScreen);

void BM_RleShadedScreen(benchmark::State& state) {
    build_brightness_tables(0x565);
    cover_screen(state, [](const BlitTarget& t, int32_t x, int32_t y, const RleSprite& s) {
        blit_rle_shaded(t, x, y, s, 12);
    });
}
BENCHMARK(BM_RleShadedScreen);

// The figures' blitter: 8-bit indexes through a player's palette, the same shape and coverage.
void BM_RlePaletteScreen(benchmark::State& state) {
    std::vector<uint16_t> indexes(size_t(SPRITE) * SPRITE);
    for (int32_t y = 0; y < SPRITE; ++y)
        for (int32_t x = 0; x < SPRITE; ++x) {
            const int32_t dx = x - SPRITE / 2, dy = y - SPRITE / 2;
            const bool inside = dx * dx + dy * dy < (SPRITE / 2) * (SPRITE / 2);
            indexes[size_t(y) * SPRITE + size_t(x)] = !inside ? 0
                                                      : (y / 6) % 2 == 0
                                                          ? uint16_t(1 + y / 6)
                                                          : uint16_t(1 + (x + y) % 200);
        }
    const std::vector<uint8_t> data = rle_encode(indexes, SPRITE, SPRITE, 0, 1);
    std::array<uint16_t, 256> colours{};
    for (size_t i = 0; i < colours.size(); ++i)
        colours[i] = uint16_t(i * 0x0821);
    Screen screen;
    const BlitTarget t = screen.target();
    const RleSprite sprite{SPRITE, SPRITE, data};
    time_screens(state, SCREEN_W * SCREEN_H, [&] {
        for (int32_t y = 0; y < SCREEN_H; y += SPRITE)
            for (int32_t x = 0; x < SCREEN_W; x += SPRITE)
                blit_rle_palette(t, x, y, sprite, Palette(colours));
        benchmark::DoNotOptimize(screen.pixels.data());
    });
}
BENCHMARK(BM_RlePaletteScreen);

// Diamonds laid as the map lays them: rows 8 pixels apart, every other row shifted half a tile.
void BM_TerrainDiamondScreen(benchmark::State& state) {
    std::vector<uint16_t> map(size_t(MAP_BUFFER_WIDTH) * MAP_BUFFER_HEIGHT, 0);
    BlitTarget t;
    t.pixels = map.data();
    t.pitch = MAP_BUFFER_PITCH;
    t.width = MAP_BUFFER_WIDTH;
    t.height = MAP_BUFFER_HEIGHT;
    t.first_row = 0;
    t.last_row = MAP_BUFFER_HEIGHT - 1;
    t.pixel_format = 0x565;
    std::vector<uint8_t> diamond(TERRAIN_DIAMOND_BYTES);
    for (size_t i = 0; i < diamond.size(); ++i)
        diamond[i] = uint8_t(i * 7);
    TileDrawState s{};
    int64_t tiles = 0;
    for (auto _ : state) {
        tiles = 0;
        for (int32_t row = 0; row * 8 < SCREEN_H; ++row) {
            s.tile_base_row = row * 8;
            for (int32_t x = (row % 2) * 16; x + 30 <= SCREEN_W + 64; x += 32) {
                s.tile_x = x;
                blit_tile_diamond(t, s, TerrainDiamond(diamond.data(), TERRAIN_DIAMOND_BYTES));
                ++tiles;
            }
        }
        benchmark::DoNotOptimize(map.data());
    }
    state.SetItemsProcessed(state.iterations() * tiles * 256);
}
BENCHMARK(BM_TerrainDiamondScreen);

// The floor: copying the screen's bytes in one go.
void BM_MemcpyScreen(benchmark::State& state) {
    std::vector<uint16_t> from(size_t(SCREEN_W) * SCREEN_H, 1), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * 2);
        benchmark::DoNotOptimize(to.data());
    }
    state.SetItemsProcessed(state.iterations() * SCREEN_W * SCREEN_H);
}
BENCHMARK(BM_MemcpyScreen);

}  // namespace

BENCHMARK_MAIN();
