// Throughput of the packed blocks that every map and saved game is made of: implode and explode
// in megabytes of raw bytes per second, memcpy of the same bytes beside them for scale, and the
// packed/raw ratio. Two realistic section images are measured: the chimp table of 11.68 MB with a
// few hundred live rows, and the world layers of a painted map, each layer its own block as in a
// file. Files named on the command line are measured too, each as one block, so that another
// implementation can be compared on the same bytes:
//   bench_compress [--benchmark_... options] [file...]
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/files/compressor.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Image {
    std::string name;
    std::vector<Bytes> sections;  // each packed as one block
    size_t raw_size() const {
        size_t n = 0;
        for (const Bytes& s : sections)
            n += s.size();
        return n;
    }
};

// 10,000 rows of 1,168 bytes; 300 live chimps with their counters, positions, serials and a
// part-walked route of four-bit steps; the rest of the table empty, as in a busy game.
Image chimp_table() {
    constexpr size_t kRows = 10000, kRow = 1168;
    Bytes table(kRows * kRow, 0);
    std::mt19937 rng(1);
    for (size_t live = 0; live < 300; ++live) {
        uint8_t* row = table.data() + (rng() % kRows) * kRow;
        auto put16 = [&](size_t at, uint32_t v) {
            row[at] = uint8_t(v);
            row[at + 1] = uint8_t(v >> 8);
        };
        put16(0, 2);             // status
        put16(2, rng() % 80);    // type
        put16(4, rng() % 8);     // player
        put16(8, rng());         // serial
        put16(10, rng() % 400);  // tile x
        put16(12, rng() % 400);  // tile y
        for (size_t i = 16; i < 160; i += 2) {
            if (rng() % 3 == 0) put16(i, rng() % 200);  // assorted counters and states
        }
        size_t steps = rng() % 400;
        uint8_t direction = uint8_t(rng() % 8);
        for (size_t i = 0; i < steps / 2; ++i) {  // a route that mostly goes straight
            if (rng() % 6 == 0) direction = uint8_t(rng() % 8);
            row[400 + i] = uint8_t(direction | direction << 4);
        }
    }
    return {"chimp_table", {table}};
}

// A painted 400 x 400 map: terrain in broad patches, smooth hills, forests, a few walls and the
// layers that stay empty until a game runs.
Image painted_map() {
    constexpr size_t kTiles = 80400;
    auto at = [](size_t t) { return std::pair<double, double>(double(t % 400), double(t / 400)); };
    auto terrain = [&](size_t t) {
        auto [x, y] = at(t);
        double v = std::sin(x / 37.0) + std::cos(y / 29.0) + 0.5 * std::sin((x + y) / 17.0);
        return v < -0.8 ? 0 : v < 0.2 ? 1 : v < 1.0 ? 2 : 3;  // sea, grass, meadow, rock
    };
    auto height = [&](size_t t) {
        auto [x, y] = at(t);
        return uint8_t(std::max(0.0, 20 + 18 * std::sin(x / 50.0) * std::cos(y / 45.0)));
    };
    std::mt19937 rng(2);
    Bytes gfx(kTiles * 2), logic(kTiles * 4), heights(kTiles), veg(kTiles * 2, 0);
    Bytes flags16(kTiles * 2), structures(kTiles * 2, 0), random_layer(kTiles * 2);
    for (size_t t = 0; t < kTiles; ++t) {
        int kind = terrain(t);
        uint16_t g = uint16_t(100 * kind + (t % 400 + t / 400) % 4);
        std::memcpy(&gfx[2 * t], &g, 2);
        uint32_t l = kind == 0 ? 0x10 : kind == 3 ? 0x4 : 0x1;
        std::memcpy(&logic[4 * t], &l, 4);
        heights[t] = height(t);
        if (kind == 2 && rng() % 5 == 0) veg[2 * t] = uint8_t(1 + rng() % 30);
        flags16[2 * t] = uint8_t(kind);
        random_layer[2 * t] = uint8_t(rng());
        random_layer[2 * t + 1] = uint8_t(rng());
    }
    for (size_t y = 180; y < 220; ++y) {  // a castle wall ring
        for (size_t x = 180; x < 220; ++x) {
            if (y == 180 || y == 219 || x == 180 || x == 219) structures[2 * (y * 400 + x)] = 7;
        }
    }
    Image image{"painted_map_layers", {gfx, logic, heights, veg, flags16, structures}};
    for (int empty = 0; empty < 8; ++empty)
        image.sections.push_back(Bytes(kTiles * 2, 0));
    return image;
}

struct Packed {
    std::vector<Bytes> blocks;
    size_t size = 0;
};

Packed pack(const Image& image) {
    Packed p;
    for (const Bytes& s : image.sections) {
        Bytes block(Compressor::packed_bound(s.size()));
        block.resize(size_t(compressor.compress(s, block)));
        p.size += block.size();
        p.blocks.push_back(std::move(block));
    }
    return p;
}

void report(benchmark::State& state, const Image& image, size_t packed_size) {
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.raw_size()));
    state.counters["raw_MB"] = double(image.raw_size()) / 1e6;
    state.counters["packed/raw"] = double(packed_size) / double(image.raw_size());
}

void implode_image(benchmark::State& state, const Image& image) {
    std::vector<Bytes> out;
    for (const Bytes& s : image.sections)
        out.emplace_back(Compressor::packed_bound(s.size()));
    size_t packed = 0;
    for (auto _ : state) {
        packed = 0;
        for (size_t i = 0; i < image.sections.size(); ++i) {
            packed += size_t(compressor.compress(image.sections[i], out[i]));
        }
        benchmark::DoNotOptimize(packed);
    }
    report(state, image, packed);
}

void explode_image(benchmark::State& state, const Image& image) {
    Packed packed = pack(image);
    std::vector<Bytes> out;
    for (const Bytes& s : image.sections)
        out.emplace_back(s.size());
    for (auto _ : state) {
        for (size_t i = 0; i < packed.blocks.size(); ++i) {
            if (compressor.decompress(packed.blocks[i], out[i]) < 0) state.SkipWithError("refused");
        }
        benchmark::ClobberMemory();
    }
    report(state, image, packed.size);
}

void memcpy_image(benchmark::State& state, const Image& image) {
    std::vector<Bytes> out;
    for (const Bytes& s : image.sections)
        out.emplace_back(s.size());
    for (auto _ : state) {
        for (size_t i = 0; i < image.sections.size(); ++i) {
            std::memcpy(out[i].data(), image.sections[i].data(), image.sections[i].size());
        }
        benchmark::ClobberMemory();
    }
    report(state, image, image.raw_size());
}

void register_image(const Image& image) {
    benchmark::RegisterBenchmark(("Implode/" + image.name).c_str(), implode_image, image)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Explode/" + image.name).c_str(), explode_image, image)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Memcpy/" + image.name).c_str(), memcpy_image, image)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);  // takes its own options out, leaves the file names
    register_image(chimp_table());
    register_image(painted_map());
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 1;
        }
        Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string name = argv[i];
        register_image({"file:" + name.substr(name.find_last_of('/') + 1), {bytes}});
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
