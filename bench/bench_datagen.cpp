// Time to write the whole stand-in data set (every sprite file, picture, text, sound, music
// track, cursor and the blank map), and its parts, into a scratch folder. The goal is well
// under a minute for the whole set.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_folder.h"
#include "tools/datagen/data_set.h"
#include "tools/datagen/pictures.h"
#include "tools/datagen/sounds.h"
#include "tools/datagen/sprite_files.h"

namespace {

template <bool (*Write)(const std::string&)>
void BM_Write(benchmark::State& state) {
    const TempFolder folder("bench");
    for (auto _ : state) {
        if (folder.path().empty() || !Write(folder.path()))
            state.SkipWithError("could not write the data set");
    }
}

BENCHMARK_TEMPLATE(BM_Write, datagen::write_data_set)
    ->Name("whole_data_set")
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
BENCHMARK_TEMPLATE(BM_Write, datagen::write_sprite_files)
    ->Name("sprite_files")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_TEMPLATE(BM_Write, datagen::write_pictures)
    ->Name("pictures")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_TEMPLATE(BM_Write, datagen::write_sounds)
    ->Name("sounds_and_music")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
