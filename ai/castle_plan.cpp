// A computer player's castle plan: at the game start a layout is chosen that fits his start
// position, turned toward the map's centre and listed as numbered build steps.
#include <algorithm>
#include <memory>
#include <string>

#include "ai/ai_lords.h"
#include "ai/castle_builder.h"
#include "ai/lord_economy.h"
#include "engine/core/math_helper.h"
#include "engine/core/random_table.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace {

constexpr int32_t kOriginBack = 43;  // the start position is layout cell (43, 43)
constexpr int32_t kMapCentre = 200;
// Stands far above kMaxBuildStep, so that fit_layout's answer of kWholeFit - 1 can mean that no
// cell was refused.
constexpr int32_t kWholeFit = 1000000;
constexpr int32_t kNotLoaded = -10, kUnreadable = -3, kNothingFits = -2;
constexpr int32_t kDefaultPauseLength = 100;
constexpr int32_t kPausePointsKept = 20;

AiBuildPlan& plan_of(int32_t slot) {
    return ai_saved_state.castle_plans[size_t(slot)];
}

bool is_plan_slot(int32_t slot) {
    return slot >= 1 && slot < kPlanSlots;
}

// Files count from 1 and indexes from 0: lord 1 with index 2 gives aiv\rat3.aiv.
std::string layout_path(int32_t lord_number, int32_t layout_index) {
    return std::string("aiv\\") + layout_stem(lord_number) + std::to_string(layout_index + 1) +
           ".aiv";
}

// The plan's lord is his ai_lord word, LordNumber + 1.
int32_t lord_number_of(const AiBuildPlan& plan) {
    return plan.lord - 1;
}

// build_plan_from_layout turns off the items of these kinds but leaves them in place, so the other
// steps keep their numbers.
bool is_disabled_kind(int32_t kind) {
    return kind == 0 || kind == 62 || (kind >= 325 && kind <= 328);
}

// The map tile of layout cell (x, y), -1 when it is off the play area.
int32_t plan_tile(const AiBuildPlan& plan, int32_t x, int32_t y) {
    const int32_t mx = plan.origin[0] + x, my = plan.origin[1] + y;
    return map_rows.is_tile_in_play_area(mx, my) ? map_rows.tile_index(mx, my) : -1;
}

}  // namespace

// Corner 6 carries the layout's top row (y = 0) to its right-hand column, corner 4 to the bottom
// row and corner 2 to the left-hand column; anything else leaves the cell alone. On a side of 100,
// cell (10, 20) goes to (79, 10), (89, 79) and (20, 89) in that order.
void turn_layout_cell(int32_t corner, int32_t x, int32_t y, int32_t& tx, int32_t& ty) {
    constexpr int32_t last = kLayoutSide - 1;
    switch (corner) {
        case 2:
            tx = y, ty = last - x;
            break;
        case 4:
            tx = last - x, ty = last - y;
            break;
        case 6:
            tx = last - y, ty = x;
            break;
        default:
            tx = x, ty = y;
            break;
    }
}

void AiCastleBuilder::reset() {
    plan_count = 0;
    ai_saved_state.castle_plans = {};
    clear_grid();
    layout_load_result.fill(kNotLoaded);
}

// Slot 0 is the answer when no slot is free; a slot is free while its player is 0. Only the words
// below are set: the items, max_step and cell_tile_count are built up from the zeros reset() left,
// so reset() has to come first.
int32_t AiCastleBuilder::alloc_plan(int32_t player) {
    for (int32_t slot = 1; slot < kPlanSlots; ++slot) {
        AiBuildPlan& plan = plan_of(slot);
        if (plan.player != 0) continue;
        plan.player = player;
        plan.lord = players[player].ai_lord;
        plan.pace = lord_setting_30(player);
        plan.fit_state = plan.progress = plan.pace_counter = 0;
        ++plan_count;
        return slot;
    }
    return 0;
}

void AiCastleBuilder::set_plan_keep(int32_t slot, int32_t x, int32_t y) {
    if (!is_plan_slot(slot)) return;
    AiBuildPlan& plan = plan_of(slot);
    plan.start_position = {x, y};
    plan.origin = {x - kOriginBack, y - kOriginBack};
    // The castle's front faces the map's centre; the layouts are drawn facing north.
    int32_t corner = math_helper.direction8(x, y, kMapCentre, kMapCentre) & ~1;
    // Directions and layout turns count opposite ways round: direction 2 needs turn 6 and the
    // reverse, while 0 and 4 are the same in both. The low bit was dropped above, so a diagonal
    // has become the even direction below it.
    if (corner == 2 || corner == 6) corner = 8 - corner;
    plan.corner = corner & 7;
}

void AiCastleBuilder::rotate_layout_grids(int32_t corner) {
    if (corner == 0) return;
    // Turned into a copy, since in place a cell could be overwritten before it was read. Only the
    // two grids turn; the positions keep the file's own orientation until take_layout_positions
    // turns them one at a time.
    auto turned = std::make_unique<CastleLayoutFile>(layout);
    for (int32_t y = 0; y < kLayoutSide; ++y)
        for (int32_t x = 0; x < kLayoutSide; ++x) {
            int32_t tx, ty;
            turn_layout_cell(corner, x, y, tx, ty);
            const size_t from = size_t(y * kLayoutSide + x), to = size_t(ty * kLayoutSide + tx);
            turned->code_grid[to] = layout.code_grid[from];
            turned->step_grid[to] = layout.step_grid[from];
        }
    layout.code_grid = turned->code_grid;
    layout.step_grid = turned->step_grid;
}

// Returns the last step before the first refused one: refused cells of steps 12 and 7 give 6, and
// a refused cell of step 1 gives 0, which the callers take as no fit. Refused and reserved cells
// are marked in done_mask, and the planning passes skip what is marked there.
int32_t AiCastleBuilder::fit_layout(int32_t slot) {
    const AiBuildPlan& plan = plan_of(slot);
    fit_cells_total = fit_cells_refused = 0;
    int32_t first_refused = kWholeFit;
    WorldMap& w = world_map;
    for (int32_t c = 0; c < kLayoutCells; ++c) {
        const int32_t code = layout.code_grid[size_t(c)];
        if (code == LAYOUT_CODE_EMPTY) continue;
        if (code == LAYOUT_CODE_RESERVED) {
            done_mask[size_t(c)] = 1;
            continue;
        }
        ++fit_cells_total;
        const int32_t x = plan.origin[0] + c % kLayoutSide, y = plan.origin[1] + c / kLayoutSide;
        // Ground beyond the map is neither asked nor refused: the plan drops it later.
        if (!map_rows.is_tile_in_play_area(x, y)) continue;
        w.begin_site_check(x, y, 1);
        if (w.test_wall_tile(x, y) == 0) continue;
        done_mask[size_t(c)] = 1;
        ++fit_cells_refused;
        first_refused = std::min(first_refused, layout.step_grid[size_t(c)]);
    }
    return first_refused - 1;
}

// Replaces the builder's layout with the file's and turns its grids by the plan's corner, so
// set_plan_keep must have run.
bool AiCastleBuilder::read_plan_layout(int32_t slot, int32_t layout_index) {
    const AiBuildPlan& plan = plan_of(slot);
    const std::string path = layout_path(lord_number_of(plan), layout_index);
    if (read_castle_layout(path.c_str(), layout) != LayoutReadError::none) return false;
    rotate_layout_grids(plan.corner);
    return true;
}

int32_t AiCastleBuilder::load_layout(int32_t slot, int32_t layout_index) {
    if (!is_plan_slot(slot) || layout_index < 0 || layout_index >= kLayoutsPerLord)
        return kUnreadable;
    done_mask.fill(0);
    if (!read_plan_layout(slot, layout_index)) return kUnreadable;
    const int32_t fit = fit_layout(slot);
    // fit_state keeps the 0 from alloc_plan here, by which start_computer_player knows that no
    // layout was taken.
    if (fit <= 0) return kNothingFits;
    AiBuildPlan& plan = plan_of(slot);
    plan.layout_index = layout_index;
    if (fit == kWholeFit - 1) {
        plan.fit_state = 2;
        return 100;
    }
    plan.fit_state = 1;
    if (fit_cells_total == 0) return 100;
    // With 200 cells and 50 of them refused the result is 75.
    return (fit_cells_total - fit_cells_refused) * 100 / fit_cells_total;
}

void AiCastleBuilder::choose_layout(int32_t slot) {
    if (!is_plan_slot(slot)) return;
    AiBuildPlan& plan = plan_of(slot);
    const int32_t lord_number = lord_number_of(plan);
    if (lord_number < 1 || lord_number > kLayoutLords) return;
    // The search starts at a drawn index, so equal fits need not fall to the same file each time;
    // a value of 10 gives 1 + 2 = 3.
    const int32_t first = (1 + (random_table.secondary_value & 7)) % kLayoutsPerLord;
    random_table.next_secondary();
    done_mask.fill(0);
    int32_t best = 0, best_index = -1;
    for (int32_t i = 0; i < kLayoutsPerLord; ++i) {
        const int32_t index = (first + i) % kLayoutsPerLord;
        const int32_t g = (lord_number - 1) * kLayoutsPerLord + index;
        if (!layout_agreed[size_t(g)] || !read_plan_layout(slot, index)) continue;
        const int32_t fit = fit_layout(slot);
        if (fit == kWholeFit - 1) {
            plan.layout_index = index;
            plan.fit_state = 2;
            return;
        }
        // A tie keeps the layout met earlier. The search goes on reading, so layout ends up
        // holding the last file read; build_plan_from_layout therefore reads the chosen one again.
        if (fit > best) best = fit, best_index = index;
    }
    if (best_index < 0) return;
    plan.layout_index = best_index;
    plan.fit_state = 1;
}

void AiCastleBuilder::build_plan_from_layout(int32_t slot, int32_t player) {
    if (!is_plan_slot(slot) || !read_plan_layout(slot, plan_of(slot).layout_index)) return;
    AiBuildPlan& plan = plan_of(slot);
    // Buildings come first: plan_runs takes whatever cells are still unmarked as runs, so single
    // cells must be marked by then. The disabling below needs the kinds that both passes write.
    plan_single_cells(plan);
    plan_runs(plan);
    take_layout_positions(plan, player);
    PlayerRecord& r = players[player];
    for (int32_t i = 0; i < kPausePointsKept; ++i)
        r.ai_pause_points[size_t(i)] = int16_t(layout.pause_points[size_t(i)]);
    r.ai_pause_index = 1;
    if (layout.pause_length < 1) layout.pause_length = kDefaultPauseLength;
    r.ai_pause_length = layout.pause_length;
    for (int32_t step = 1; step <= plan.max_step; ++step) {
        AiBuildItem& item = plan.items[size_t(step)];
        if (is_disabled_kind(item.kind)) item.state = BUILD_ITEM_DISABLED;
    }
}

void AiCastleBuilder::plan_single_cells(AiBuildPlan& plan) {
    bool anchored = false;
    for (int32_t c = 0; c < kLayoutCells; ++c) {
        if (done_mask[size_t(c)]) continue;
        const int32_t code = layout.code_grid[size_t(c)];
        const int32_t x = c % kLayoutSide, y = c / kLayoutSide;
        if (code == LAYOUT_CODE_EMPTY || code == LAYOUT_CODE_GROUND) {
            done_mask[size_t(c)] = 1;
            continue;
        }
        if (code == LAYOUT_CODE_KEEP) {
            if (!anchored) keep_anchor = {plan.origin[0] + x, plan.origin[1] + y};
            anchored = true;
            done_mask[size_t(c)] = 1;
            continue;
        }
        const int32_t kind = layout_code_to_build_kind(code);
        if (is_multi_cell_kind(kind)) continue;
        // Marked before the tests below, so that a cell dropped for its step number or for lying
        // off the map is not picked up by plan_runs.
        done_mask[size_t(c)] = 1;
        const int32_t step = layout.step_grid[size_t(c)];
        const int32_t tile = plan_tile(plan, x, y);
        if (step < 1 || step > kMaxBuildStep || tile < 0) continue;
        AiBuildItem& item = plan.items[size_t(step)];
        if (item.cell_count != 0) continue;  // the first cell of the step in row order holds
        item = {BUILD_ITEM_PLANNED, 0, int16_t(kind), 1, 0, tile};
        plan.max_step = std::max(plan.max_step, step);
    }
}

// Each round takes the first unmarked cell, then gathers the unmarked cells with the same step
// number. The first cell is marked whatever its step, so the search always moves on and ends.
// from_row spares it the rows already used up.
void AiCastleBuilder::plan_runs(AiBuildPlan& plan) {
    int32_t from_row = 0;
    for (;;) {
        int32_t first = -1;
        for (int32_t c = from_row * kLayoutSide; c < kLayoutCells && first < 0; ++c)
            if (!done_mask[size_t(c)]) first = c;
        if (first < 0) return;
        from_row = first / kLayoutSide;
        const int32_t step = layout.step_grid[size_t(first)];
        const bool planned = step >= 1 && step <= kMaxBuildStep;
        AiBuildItem* item = planned ? &plan.items[size_t(step)] : nullptr;
        if (item) {
            item->state = BUILD_ITEM_PLANNED;
            item->kind = int16_t(layout_code_to_build_kind(layout.code_grid[size_t(first)]));
            // A run's tiles lie side by side in cell_tiles: with 30 stored already, a run of 5
            // gets position 30 and entries 30..34.
            item->position = plan.cell_tile_count;
        }
        // The run's cells lie from its first row down; a cell of the step above it was taken
        // by an earlier sweep.
        for (int32_t c = first; c < kLayoutCells; ++c) {
            if (done_mask[size_t(c)] || layout.step_grid[size_t(c)] != step) continue;
            done_mask[size_t(c)] = 1;
            const int32_t tile = plan_tile(plan, c % kLayoutSide, c / kLayoutSide);
            // Cells with a step out of range, off the map or past the room in cell_tiles are
            // dropped, though they stay marked.
            if (!item || tile < 0 || plan.cell_tile_count >= kPlanCellTiles) continue;
            plan.cell_tiles[size_t(plan.cell_tile_count++)] = tile;
            ++item->cell_count;
            plan.max_step = std::max(plan.max_step, step);
        }
    }
}

void AiCastleBuilder::take_layout_positions(const AiBuildPlan& plan, int32_t player) {
    PlayerRecord& r = players[player];
    std::fill_n(r.ai_layout_positions.begin() + kLayoutPositionCounts, kLayoutPositionKindsUsed, 0);
    for (int32_t kind = 0; kind < kLayoutPositionKindsUsed; ++kind) {
        // These kinds are in the file, but no lord has a use for them.
        if (kind == 9 || kind == 11 || kind == 18) continue;
        for (int32_t i = 0; i < kLayoutPositionsPerKind; ++i) {
            const int32_t value = layout.positions[size_t(kind * kLayoutPositionsPerKind + i)];
            if (value <= 0) continue;
            int32_t tx, ty;
            // Undoes row * side + column: on a side of 100, value 2010 is column 10, row 20. The
            // grids were turned on reading and these were not, so the turn is made here.
            turn_layout_cell(plan.corner, value % kLayoutSide, value / kLayoutSide, tx, ty);
            const int32_t tile = plan_tile(plan, tx, ty);
            int32_t& place = r.ai_layout_positions[size_t(kind * kLayoutPositionsPerKind + i)];
            // Tile 0 stands for no place, so a position off the map is stored as 0 and not
            // counted.
            place = std::max(tile, 0);
            if (place > 0) ++r.ai_layout_positions[size_t(kLayoutPositionCounts + kind)];
        }
    }
}

void AiCastleBuilder::refresh_after_load() {
    for (int32_t slot = 1; slot < kPlanSlots; ++slot) {
        AiBuildPlan& plan = plan_of(slot);
        if (plan.player >= 1 && plan.player <= 8 && net_session.is_computer_slot(plan.player))
            plan.pace = lord_setting_30(plan.player);
    }
}

// The plan's corner must be set before a layout is read, and a layout taken before its steps are
// listed. A third value of 15, outside the corners 0..6, reports that no slot was free or no
// layout fitted. A fixed_layout below 0 means that a layout is searched for.
KeepSite AiCastleBuilder::start_computer_player(int32_t player, int32_t x, int32_t y,
                                                int32_t fixed_layout) {
    PlayerRecord& r = players[player];
    const int32_t slot = alloc_plan(player);
    r.ai_plan_slot = slot;
    if (slot == 0) return {x, y, 15};
    set_plan_keep(slot, x, y);
    if (fixed_layout >= 0)
        layout_load_result[size_t(player)] = load_layout(slot, fixed_layout);
    else
        choose_layout(slot);
    AiBuildPlan& plan = plan_of(slot);
    if (plan.fit_state == 0) return {x, y, 15};
    // Set beforehand so that a layout without a keep cell answers with the start position and not
    // an earlier player's anchor.
    keep_anchor = {x, y};
    build_plan_from_layout(slot, player);
    return {keep_anchor[0], keep_anchor[1], plan.corner};
}

void AiCastleBuilder::start_grid() {
    refresh_grid(1);
    ai_measure_home_areas();
    for (int32_t p = 1; p <= 8; ++p)
        if (net_session.is_computer_slot(p) && players[p].ai_lord != 0) survey_keep_area(p);
}
