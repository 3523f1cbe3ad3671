// Fuzz target: a castle layout file of arbitrary bytes, read and, when it reads, fitted to a
// start position and planned for a computer player. Whatever the file holds, the reader keeps
// its layout when it refuses the file, and the plan never reaches past its items or cell tiles.
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "ai/castle_builder.h"
#include "rules/players.h"
#include "tests/fuzz/driver/fuzz_support.h"
#include "world/map_rows.h"

namespace {

constexpr int32_t kPlayer = 2;
constexpr int32_t kLordNumber = 1;  // the rat: his files are "aiv\rat1.aiv" ..

void set_up_once() {
    static bool done = false;
    if (done) return;
    done = true;
    fuzz::enter_scratch_folder();
    if (mkdir("aiv", 0700) != 0) std::abort();
    map_rows.build_diamond_rows();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    set_up_once();
    fuzz::write_input("aiv/rat1.aiv", data, size);

    auto before = std::make_unique<CastleLayoutFile>();
    before->code_grid.fill(7);
    auto layout = std::make_unique<CastleLayoutFile>(*before);
    if (read_castle_layout("aiv\\rat1.aiv", *layout) != LayoutReadError::none) {
        if (layout->code_grid != before->code_grid || layout->positions != before->positions)
            std::abort();
        return 0;
    }

    AiCastleBuilder& b = ai_castle_builder;
    b.reset();
    players[kPlayer].ai_lord = kLordNumber + 1;
    const int32_t slot = b.alloc_plan(kPlayer);
    players[kPlayer].ai_plan_slot = slot;
    for (const int32_t corner_start : {120, 280}) {
        b.set_plan_keep(slot, corner_start, corner_start);
        if (b.load_layout(slot, 0) > 0) b.build_plan_from_layout(slot, kPlayer);
    }
    const AiBuildPlan& plan = ai_saved_state.castle_plans[size_t(slot)];
    if (plan.max_step < 0 || plan.max_step > kMaxBuildStep) std::abort();
    if (plan.cell_tile_count < 0 || plan.cell_tile_count > kPlanCellTiles) std::abort();
    return 0;
}
