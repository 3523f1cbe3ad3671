#pragma once
// The castle builder's stored records: one build plan per computer player, the economic grid of
// 80 by 80 cells over the map, and the block of grid-wide words. They are saved with the game and
// checked by the state checksums whole, so every byte is named or spelled out as reserved.
#include <array>
#include <cstddef>
#include <cstdint>

// What has become of one item of a plan.
enum BuildItemState : uint8_t {
    BUILD_ITEM_DISABLED = 0,
    BUILD_ITEM_PLANNED = 1,
    BUILD_ITEM_PLACED = 3,
    BUILD_ITEM_GIVEN_UP = 4,
    BUILD_ITEM_RETRY = 5,
};

struct AiBuildItem {
    uint8_t state;
    uint8_t countdown;
    int16_t kind;        // BuildKind
    int16_t cell_count;  // 1 for a building, the cells of a wall, moat or ditch run
    int16_t spare;
    // A building's tile index; for a run the index of its first cell in cell_tiles.
    int32_t position;
};
static_assert(sizeof(AiBuildItem) == 12);

constexpr int32_t kPlanSlots = 9;  // slot 0 is never handed out
constexpr int32_t kPlanItems = 1000;
constexpr int32_t kPlanCellTiles = 4000;

struct AiBuildPlan {
    int32_t player;
    int32_t lord;          // the player's ai_lord: LordNumber + 1
    int32_t corner;        // layout rotation 0, 2, 4 or 6
    int32_t layout_index;  // 0..7
    int32_t fit_state;     // 0 built-in scheme, 1 partial fit, 2 whole fit
    int32_t progress;      // highest build step unlocked
    int32_t pace_counter;
    int32_t pace;
    int32_t max_step;
    std::array<int32_t, 2> origin;  // map tile of layout cell (0, 0)
    std::array<int32_t, 2> start_position;
    std::array<AiBuildItem, kPlanItems> items;  // by build step
    std::array<int32_t, kPlanCellTiles> cell_tiles;
    int32_t cell_tile_count;
};
static_assert(sizeof(AiBuildPlan) == 28056);
static_assert(offsetof(AiBuildPlan, origin) == 36);
static_assert(offsetof(AiBuildPlan, items) == 52);
static_assert(offsetof(AiBuildPlan, cell_tiles) == 12052);
static_assert(offsetof(AiBuildPlan, cell_tile_count) == 28052);

constexpr int32_t kGridSide = 80;
constexpr int32_t kGridCells = kGridSide * kGridSide;
constexpr int32_t kGridCellTiles = 5;  // a cell covers 5 by 5 tiles

// One cell of the economic grid: what its 25 tiles hold.
struct AiGrid {
    int32_t visit_stamp;
    uint8_t off_region;
    uint8_t distance;
    uint8_t woodcutter_mark;
    uint8_t trees;
    uint8_t stone_tiles;
    uint8_t iron_tiles;
    uint8_t pitch_tiles;
    uint8_t marsh_tiles;
    uint8_t min_height;
    uint8_t max_height;
    uint8_t steep;
    uint8_t built;
    uint8_t edge;
    uint8_t fertile_tiles;
    uint8_t rich_tiles;
    uint8_t built_mark;
    uint8_t owner;
    uint8_t small_veg_tiles;
    std::array<uint8_t, 26> reserved;
};
static_assert(sizeof(AiGrid) == 48);
static_assert(offsetof(AiGrid, small_veg_tiles) == 21);

constexpr int32_t kPlacementCycleLength = 31;

// The grid-wide words that outlive a tick. The walk stamp is kept too: a loaded game's next walk
// must not take cells stamped by an earlier walk for its own.
struct AiCastleBlock {
    int32_t tree_score_total;
    int32_t main_region;
    int32_t placement_cycle;  // 0 .. kPlacementCycleLength - 1
    std::array<int32_t, 9> killing_pit_counts;
    int32_t walk_stamp;
    int32_t farm_placements;  // this tick's
    std::array<uint8_t, 760> reserved;
};
static_assert(sizeof(AiCastleBlock) == 816);
