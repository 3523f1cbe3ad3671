#pragma once
// The computer lords' castle builder: the inventory and reading of the castle layout files, each
// computer player's plan made from a layout at the game start, the economic grid on which the
// lords place their farms and gatherers, and the build turns that raise the plan a few items at a
// time, with the per-tick driver of every computer player.
#include <array>
#include <cstdint>

#include "ai/ai_saved_state.h"
#include "ai/castle_records.h"
#include "engine/files/section_file.h"

// Byte sums of every castle layout file (eight per lord), -1 for a missing file.
constexpr int32_t kLayoutFiles = 128;
constexpr int32_t kLayoutLords = 16, kLayoutsPerLord = 8;
constexpr int32_t kLordLayoutWords = 20;  // a count per lord, then four spare words

// The name stem of lord 1..16's layout files: "aiv\\" + stem + 1..8 + ".aiv".
const char* layout_stem(int32_t lord);

// The lords the set-up offers for computer players, LordNumbers in increasing order.
struct SelectableLords {
    int32_t count;
    std::array<int32_t, kLayoutLords> lords;
};

// A layout is a 100 by 100 plan; cell (x, y) is element y * 100 + x of both grids.
constexpr int32_t kLayoutSide = 100;
constexpr int32_t kLayoutCells = kLayoutSide * kLayoutSide;
constexpr int32_t kLayoutPausePoints = 50;  // the first 20 are read
constexpr int32_t kLayoutPositionKinds = 24, kLayoutPositionsPerKind = 10;
constexpr int32_t kLayoutPositionWords = kLayoutPositionKinds * kLayoutPositionsPerKind;
constexpr int32_t kMaxBuildStep = 999;

enum AivSection : int32_t {
    AIV_SECTION_BUILDING_GRID = 2007,
    AIV_SECTION_STEP_GRID = 2008,
    AIV_SECTION_2011 = 2011,
    AIV_SECTION_UNIT_POSITIONS = 2012,
    AIV_SECTION_2014 = 2014,
};

// Layout codes that plan no building of their own.
constexpr int32_t LAYOUT_CODE_EMPTY = 0, LAYOUT_CODE_RESERVED = 1, LAYOUT_CODE_GROUND = 2;
constexpr int32_t LAYOUT_CODE_KEEP = 38;

// What a layout file holds, as the game reads it. A writer fills one and stores it through
// aiv_section_rows.
struct CastleLayoutFile {
    std::array<int16_t, kLayoutCells> code_grid;
    std::array<int32_t, kLayoutCells> step_grid;
    std::array<int32_t, kLayoutPausePoints> pause_points;
    std::array<int32_t, kLayoutPositionWords> positions;  // by kind * 10 + i: y * 100 + x, 0 none
    int32_t pause_length;
};

// The section list a layout file is read and written with: fourteen rows in the file's order,
// the skipped ones into scratch room, then the end row.
constexpr int32_t kAivSectionRows = 15;
std::array<SectionRow, kAivSectionRows> aiv_section_rows(CastleLayoutFile& layout);

// Why a layout could not be read: the section reader's refusal, or a value the builder cannot
// use (a position off the layout).
enum class LayoutReadError { none, unreadable, bad_position };
// Reads a layout file into `layout`, checked whole; a refused file leaves `layout` as it was.
LayoutReadError read_castle_layout(const char* path, CastleLayoutFile& layout);

// Layout code -> BuildKind (0 for an empty or disabled cell).
int32_t layout_code_to_build_kind(int32_t code);
// Walls, moats and pitch ditches: every cell of one step is one item.
bool is_multi_cell_kind(int32_t kind);

// Cell (x, y) of a layout as a plan turned by the corner (0, 2, 4 or 6) lays it on the map.
void turn_layout_cell(int32_t corner, int32_t x, int32_t y, int32_t& tx, int32_t& ty);

struct GridCell {
    int32_t x, y;  // -1, -1 none
};

// Where a computer player's keep goes at the game start, and its facing (15 none).
struct KeepSite {
    int32_t x, y, facing;
};

constexpr int32_t kLayoutPositionKindsUsed = 22;
// A player's layout places are ten tile indexes per kind, then a count per kind.
constexpr int32_t kLayoutPositionCounts = kLayoutPositionKindsUsed * kLayoutPositionsPerKind;

struct AiCastleBuilder {
    // This machine's layout files as the start-up scan found them, and every slot's as its
    // machine reported them, which the layout agreement at the start compares.
    std::array<int32_t, kLayoutFiles> layout_byte_sums;
    std::array<int32_t, kLordLayoutWords> lord_layout_counts;
    int32_t lords_with_layouts;
    std::array<std::array<int32_t, kLayoutFiles>, 9> reported_byte_sums;
    std::array<int32_t, kLayoutFiles> layout_agreed;  // 1: the layout may be used in this game
    SelectableLords selectable_lords;

    // The layout being fitted or planned, turned by the plan's corner.
    CastleLayoutFile layout;
    std::array<uint8_t, kLayoutCells> done_mask;
    std::array<int32_t, 2> keep_anchor;
    int32_t fit_cells_total, fit_cells_refused;
    int32_t plan_count;
    // By player: -10 before the game start, then load_layout's result.
    std::array<int32_t, 9> layout_load_result;

    // Shared state of the grid walks; their results are the cell in result.
    std::array<int16_t, kGridCells> walk_queue;
    int32_t walk_head, walk_tail, walk_distance;
    GridCell result;

    // ---- Layout inventory ----
    // Byte sums and counts of the layout files; every lord with a file is selectable. Sums read
    // ahead (below) are taken as they were read.
    void scan_layout_files();
    // Sums the layout files on a thread of their own, for the next scan (start-up starts it as
    // the window opens; the scan comes a few steps later).
    static void start_summing_layout_files();
    // At the start: a layout is agreed when every human's machine holds the same file (in a game
    // without a network, every layout).
    void agree_layouts();
    // The lords the set-up offers: those with a file on every human's machine. The host drops a
    // computer player whose lord is no longer offered.
    void list_selectable_lords();

    // ---- The plan ----
    void reset();
    int32_t alloc_plan(int32_t player);
    void set_plan_keep(int32_t slot, int32_t x, int32_t y);
    // -3 unreadable, -2 nothing fits, else the share of cells that fit in percent.
    int32_t load_layout(int32_t slot, int32_t layout_index);
    void choose_layout(int32_t slot);
    void build_plan_from_layout(int32_t slot, int32_t player);
    void rotate_layout_grids(int32_t corner);
    int32_t fit_layout(int32_t slot);
    // After a saved game is prepared: the plans' paces come from the personalities again.
    void refresh_after_load();
    // The game start of one computer player (his ai_lord set): his plan from the fixed layout
    // (-1: one chosen to fit), and where his keep goes.
    KeepSite start_computer_player(int32_t player, int32_t x, int32_t y, int32_t fixed_layout);
    // Later in the game start, once the keeps stand: the grid and every lord's survey.
    void start_grid();

    // ---- The economic grid ----
    void clear_grid();
    void find_main_region();
    void refresh_grid(int32_t full);
    void survey_keep_area(int32_t player);
    int32_t place_woodcutter(int32_t player);
    int32_t place_economy_building(int32_t player, int32_t structure_type);
    int32_t place_quarry(int32_t player);
    int32_t place_oxen_base(int32_t player);
    int32_t place_iron_mine(int32_t player);
    int32_t place_pitch_digger(int32_t player);
    int32_t find_woodcutter_cell(int32_t player);
    int32_t place_farm(int32_t player, int32_t structure_type);
    int32_t find_resource_cell(int32_t player, int32_t kind);
    int32_t find_free_cell(int32_t cx, int32_t cy);
    int32_t find_free_block(int32_t cx, int32_t cy);
    int32_t find_cell_near_engineers_guild(int32_t player);
    void mark_grid_cell_built(int32_t x, int32_t y);
    void count_grid_cell_use(int32_t x, int32_t y);

    // ---- Build turns ----
    void update_computer_players();
    void build_step(int32_t player);
    int32_t place_plan_item(int32_t player, int32_t step, int32_t houses_only);
    int32_t build_without_layout(int32_t player, int32_t houses_only);
    void place_lord_position_objects(int32_t player);
    void place_type14_position_objects(int32_t player);

private:
    void place_economy(int32_t player, int32_t routine);
    int32_t place_wall_item(int32_t player, const AiBuildPlan& plan, AiBuildItem& item);
    int32_t place_building_item(int32_t player, const AiBuildPlan& plan, AiBuildItem& item);
    bool lord_skips_building(int32_t player, int32_t kind) const;
    // The tile of the built-in scheme's next building of the kind; -1 when no ground is free.
    int32_t scheme_site(int32_t player, int32_t kind, int32_t yards_after);
    bool read_plan_layout(int32_t slot, int32_t layout_index);
    void plan_single_cells(AiBuildPlan& plan);
    void plan_runs(AiBuildPlan& plan);
    void take_layout_positions(const AiBuildPlan& plan, int32_t player);
};

extern AiCastleBuilder ai_castle_builder;

// The saved grid cell of cell coordinates (cx, cy), both 0..79.
inline AiGrid& grid_cell(int32_t cx, int32_t cy) {
    return ai_saved_state.castle_grid[size_t(cx * kGridSide + cy)];
}
inline AiCastleBlock& castle_block() {
    return ai_saved_state.castle_block;
}
