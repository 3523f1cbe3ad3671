/*
 * Keeps the map's vegetation in two fixed tables, big veg and small veg, and in tile layers that
 * point back to their rows. Row 0 stands for "none" in both. A create call fills a free row and a
 * planting call also marks the tile; update_veg then takes each big row from new to live to wiped.
 * Within that pass forest trees age by pulses and a handler chosen by type sets the picture.
 * During play a plant is ended by setting VEG_STATE_TO_REMOVE, which the next pass acts on. Random
 * choices read a shared secondary value that is advanced in one place here.
 */
#include "world/veg_table.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "chimps/chimp_table.h"
#include "engine/core/random_table.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/sound/fx_manager.h"
#include "net/net_session.h"
#include "platform/clock.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "structures/structure_table.h"
#include "world/fly_table.h"
#include "world/map_search.h"
#include "world/world_map.h"

VegTable veg_table;
// The default is a callable, not null, so update_growing_veg can call it without a check before
// the interface installs its own.
bool (*interface_holds_world)() = [] { return false; };

namespace {

// The limit covers trees still burning as well as newly caught ones: update_veg recounts the
// burning trees each tick and set_veg_on_fire adds to that count.
constexpr int32_t kMaxTreesCaught = 20;
constexpr int32_t kBurnTicks = 20;
constexpr uint32_t kSeedBlockBits = 0x703e25b5;
// Either of the two bits in this mask is enough to make a tile fertile, because find_seed_spot
// tests for a nonzero result.
constexpr uint8_t kFertileGround = 0x90;
// How far around a seed spot the ground must be free of trees.
constexpr int32_t kSeedRoom = 1;
constexpr int32_t FX_CROWS = 200;

// Ticks to leave stage k (k = 0..5) by type group.
constexpr std::array<std::array<int16_t, 6>, 4> kStageTimes = {{
    {24, 48, 72, 96, 120, 130},     // chestnut, oak, shrubs
    {20, 40, 60, 80, 100, 110},     // pine
    {16, 32, 48, 64, 80, 90},       // birch
    {500, 300, 200, 1000, 40, 40},  // apple tree
}};
// Indexed by stage 0 to 6. The two zeros at the end mean that a tree given the values of stage 5
// or 6 has no wood to take and no chops left.
constexpr std::array<int16_t, 7> kLoadsByStage = {1, 2, 4, 9, 9, 0, 0};
constexpr std::array<int16_t, 7> kChopsByStage = {2, 3, 4, 5, 5, 0, 0};
// Wind strength per sweep, used directly as a tree's sway: 0 stops the animation, 1 is calm, 2
// strong. An entry lasts 66 calls of step_pulse_pattern, so the 40 entries repeat after 2,640
// calls.
constexpr std::array<int8_t, 40> kWindPattern = {0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 1,
                                                 1, 1, 1, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1,
                                                 1, 2, 2, 2, 2, 2, 1, 1, 1, 0, 0, 0};
constexpr std::array<int16_t, 20> kVegGm1 = {0,  31, 70, 30, 29, 71, 71,  71,  71,  71,
                                             72, 72, 72, 72, 72, 97, 200, 200, 200, 200};
constexpr std::array<int32_t, 17> kSmallVegImages = {0,   529, 533, 537, 541, 465, 481, 497, 513,
                                                     321, 357, 393, 429, 65,  129, 193, 257};
constexpr int16_t kSmallVegGm1 = 56;

// The forest rows are running totals, since their timer is not reset between stages. The apple
// tree row holds separate durations, since its handler restarts the timer at each stage. Types
// without a row of their own get the first one.
const std::array<int16_t, 6>& stage_times(int32_t type) {
    if (type == VEG_PINE) return kStageTimes[1];
    if (type == VEG_BIRCH) return kStageTimes[2];
    if (type == VEG_APPLE_TREE) return kStageTimes[3];
    return kStageTimes[0];
}

// The growth ticks a tree has counted when it enters a stage.
int32_t stage_start(int32_t type, int32_t stage) {
    // A stage begins at the total that ends the stage before it, so an oak enters stage 3 at 72.
    // The cap at 6 keeps the index within the six entries.
    return stage <= 0 ? 0 : stage_times(type)[size_t(std::min(stage, 6) - 1)];
}

bool is_growing_tree(int32_t type) {
    return type >= VEG_CHESTNUT && type <= VEG_BIRCH;
}

bool is_live(const Veg& v) {
    return v.state >= VEG_STATE_LIVE;
}

// ---- Sway frame tables --------------------------------------------------------------------

// A, the calm sway, 59 steps; B, the strong sway, 25; C and D the falls. Each ends with 0.
constexpr std::array<int8_t, 60> kCalmSway = [] {
    std::array<int8_t, 60> a{};
    size_t n = 0;
    for (int8_t v = 1; v <= 21; ++v)
        a[n++] = v;
    // Repeated values near the peak make the tree linger there before it swings back.
    for (int8_t v : {22, 22, 23, 23, 24, 24, 24, 25, 25, 25, 25, 23, 23, 22, 22})
        a[n++] = v;
    for (int8_t v = 21; v >= 4; --v)
        a[n++] = v;
    for (int8_t v : {3, 3, 2, 2, 1})
        a[n++] = v;
    return a;
}();
constexpr std::array<int8_t, 26> kStrongSway = [] {
    std::array<int8_t, 26> a{};
    size_t n = 0;
    for (int8_t v = 1; v <= 25; v = int8_t(v + 2))
        a[n++] = v;
    for (int8_t v = 23; v >= 1; v = int8_t(v - 2))
        a[n++] = v;
    return a;
}();
constexpr std::array<int8_t, 13> kYoungFall = {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 0};
constexpr std::array<int8_t, 17> kOldFall = {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 0};
// The steps add up to 21 + 15 + 18 + 5 = 59 for the calm sway and 13 + 12 = 25 for the strong one.
// The zero in the slot after them is the end marker that restart_sway waits for, so a changed
// table must keep it.
static_assert(kCalmSway[58] == 1 && kCalmSway[59] == 0 && kStrongSway[24] == 1);

// A step outside the table gives 0, the same as the end marker, so a step that has run past the
// end also reads as finished.
template <size_t N>
int32_t frame_at(const std::array<int8_t, N>& t, int32_t step) {
    return step >= 0 && step < int32_t(N) ? t[size_t(step)] : 0;
}

// For a standing tree `falling` selects the strong sway table; the fall itself is driven by
// `felled`.
int32_t sway_frame(const Veg& v) {
    return v.falling ? frame_at(kStrongSway, v.anim_step) : frame_at(kCalmSway, v.anim_step);
}

// A standing tree whose sway has ended starts the next one, strong when the wind blows hard.
void restart_sway(Veg& v) {
    // The strength changes only at the end marker, so a shift in the wind does not make the
    // picture jump in mid-sway. A felled tree is left out because its anim_step indexes a fall
    // table instead.
    if (v.felled == 0 && sway_frame(v) == 0) {
        v.anim_step = 0;
        v.falling = v.sway == 2 ? 1 : 0;
    }
}

// The anchor is copied from the sprite file's header into the row. A file number outside the
// header table gives 0, 0.
void set_anchor(Veg& v) {
    const int32_t gm1 = v.gm1;
    const bool known = gm1 >= 0 && gm1 < kMaxGm1Files;
    v.anchor_x = int16_t(known ? sprite_bank.gm1_headers[size_t(gm1)].anchor_x : 0);
    v.anchor_y = int16_t(known ? sprite_bank.gm1_headers[size_t(gm1)].anchor_y : 0);
}

// ---- Handlers -----------------------------------------------------------------------------

void tick_growing_tree(int32_t row) {
    // Sets the picture of a forest tree from its stage, its felled state (0 standing, 1 falling or
    // fallen, 2 being cut up) and its animation step. It reads the stage but leaves growth to
    // update_growing_veg.
    VegTable& t = veg_table;
    Veg& v = t.rows[size_t(row)];
    restart_sway(v);
    const bool young = v.stage == 0;
    if (v.felled == 1) {
        const int32_t fall =
            young ? frame_at(kYoungFall, v.anim_step) : frame_at(kOldFall, v.anim_step);
        // A stage 0 tree at step 12 reads 0, goes back to 11 and shows 6. update_veg may raise the
        // step again on a later tick, and this line takes it back each time.
        if (fall == 0 && v.anim_step > 0) --v.anim_step;  // the last frame holds
    }
    if (t.simple_draw) {
        v.frame = 148;
        return;
    }
    const int32_t s = sway_frame(v);
    // Looked up again because the step may just have been moved back; the earlier value would
    // still be the 0 of the end marker.
    const int32_t fall =
        young ? frame_at(kYoungFall, v.anim_step) : frame_at(kOldFall, v.anim_step);
    if (v.stage >= 5) {
        v.frame = 146;
        return;
    }
    // A sway value of 1 to 25 is added to these, so stage 0 shows frames 76 to 100, stage 1 51 to
    // 75, stage 2 26 to 50, and stages 3 and 4 share 1 to 25.
    static constexpr int32_t kStanding[5] = {75, 50, 25, 0, 0};
    // The fall value is added: stage 3 runs from 101 to 108, while stage 0 uses the shorter table
    // and runs from 140 to 145.
    static constexpr int32_t kFalling[5] = {139, 129, 117, 100, 100};
    // The loads left are subtracted, so the picture moves on as wood is carried off: a stage 3
    // tree shows 110 with 8 loads left and 117 with 1. Stage 0 has a single picture.
    static constexpr int32_t kCutUp[5] = {146, 140, 130, 118, 118};
    const size_t k = size_t(v.stage);
    if (v.felled == 0)
        v.frame = s + kStanding[k];
    else if (v.felled == 1)
        v.frame = fall + kFalling[k];
    else
        v.frame = v.stage == 0 ? kCutUp[0] : kCutUp[k] - v.loads_left;
}

void tick_static_plant(int32_t row) {
    Veg& v = veg_table.rows[size_t(row)];
    restart_sway(v);
    v.frame = veg_table.simple_draw ? 0 : sway_frame(v);
}

void tick_apple_tree(int32_t row) {
    Veg& v = veg_table.rows[size_t(row)];
    if (v.stage > 5) {
        // Burnt: it stands another 1,200 ticks.
        if (++v.stage_timer >= 1200) v.state = VEG_STATE_TO_REMOVE;
        return;
    }
    // This timer counts every tick, not growth pulses, and the stage wraps from 5 to 0. A full
    // cycle is 500 + 300 + 200 + 1000 + 40 + 40 = 2,080 ticks, and find_apple_tree_spot accepts
    // the tree during the 1,000 ticks of stage 3.
    if (++v.stage_timer >= kStageTimes[3][size_t(v.stage)]) {
        v.stage_timer = 0;
        v.stage = (v.stage + 1) % 6;
    }
    // Each stage has four looks, and the tree's random value keeps it on the same one: stage 3
    // with a remainder of 2 gives frame 15.
    v.frame = 1 + v.stage * 4 + (v.random & 3);
}

void tick_cactus(int32_t row) {
    Veg& v = veg_table.rows[size_t(row)];
    // Each variant owns a run of eight frames. With variant 0, a random value of 13 and step 2, 15
    // % 8 = 7 gives frame 8.
    if (!veg_table.simple_draw) v.anim_frame = 1 + (v.random + v.anim_step) % 8 + v.variant * 8;
}

void tick_nothing(int32_t) {}

// Shares the handler signature with the tick handlers, but its row indexes small_rows, not rows.
// It must be reached through slot 20 + type, as create_small_veg does.
template <int32_t Type>
void init_small_veg(int32_t row) {
    veg_table.small_rows[size_t(row)].image = kSmallVegImages[Type];
}

void mark_big_veg(int32_t row) {
    const Veg& v = veg_table.rows[size_t(row)];
    WorldMap& w = world_map;
    w.logic_layer[size_t(v.tile)] |= LOGIC_VEG | LOGIC_VEG_FOOTPRINT;
    // This layer holds both kinds of veg: a big one as its plain row, a small one as kSmallVegBase
    // plus its row. Readers check the range before they index a table.
    w.veg_layer[size_t(v.tile)] = int16_t(row);
    map_search.refresh_tile_moves_around(v.tile_y, v.tile);
    map_search.passability_dirty = 1;
}

}  // namespace

// clang-format off
const std::array<VegHandler, 40> veg_type_handlers = {{
    tick_nothing, tick_growing_tree, tick_growing_tree, tick_growing_tree, tick_growing_tree,
    tick_static_plant, tick_static_plant, tick_static_plant, tick_static_plant, tick_static_plant,
    tick_static_plant, tick_nothing, tick_nothing, tick_nothing, tick_nothing,
    tick_apple_tree, tick_cactus, tick_cactus, tick_cactus, tick_cactus,
    tick_nothing, init_small_veg<1>, init_small_veg<2>, init_small_veg<3>, init_small_veg<4>,
    init_small_veg<5>, init_small_veg<6>, init_small_veg<7>, init_small_veg<8>, init_small_veg<9>,
    init_small_veg<10>, init_small_veg<11>, init_small_veg<12>, init_small_veg<13>, init_small_veg<14>,
    init_small_veg<15>, init_small_veg<16>, tick_nothing, tick_nothing, tick_nothing,
}};
// clang-format on

// ---- The table ----------------------------------------------------------------------------

void VegTable::init_veg(uint32_t now_ms) {
    created_time = now_ms;
    clear_veg();
    clear_pulse_state();
    growth_on = 1;
}

// Rows still in the new state count too, because update_veg turns them live before it counts them.
int32_t VegTable::count_live_veg() const {
    int32_t count = 0;
    for (int32_t r = 1; r < kVegRows; ++r) {
        const int16_t state = rows[size_t(r)].state;
        count +=
            state != VEG_STATE_FREE && state != VEG_STATE_TO_REMOVE && state != VEG_STATE_ANIMATED
                ? 1
                : 0;
    }
    return count;
}

void VegTable::clear_veg() {
    live_count = 0;
    trees_on_fire = 0;
    // Zeroing the table frees every row, which relies on the free state being zero. remove_veg
    // relies on the same.
    std::memset(rows.data(), 0, sizeof rows);
    std::memset(small_rows.data(), 0, sizeof small_rows);
    // Set to the full size, so the next passes scan the whole table until update_veg measures it
    // again.
    high_water = kVegRows;
}

void VegTable::clear_pulse_state() {
    wind = {};
}

// Resets both what is left and what is full, so calling it on a partly cut tree would undo the
// chops. Types other than the four forest trees get zeros, and so tree_has_loads is false for
// them.
void VegTable::set_growth_stage_values(int32_t row, int32_t stage) {
    Veg& v = rows[size_t(row)];
    const size_t k = size_t(std::clamp(stage, 0, 6));
    const bool wood = is_growing_tree(v.type);
    v.loads_left = v.loads_full = wood ? kLoadsByStage[k] : 0;
    v.cut_left = v.cut_full = wood ? kChopsByStage[k] : 0;
}

int32_t VegTable::create_veg(int32_t tile_x, int32_t tile_y, int32_t type, int32_t value,
                             int32_t variant, int32_t value2, int32_t stage) {
    // Returns 0 for a bad type, a tile outside the play area or a full table. The caller must
    // treat 0 as "nothing created", since it is no usable row.
    if (type < 1 || type >= VEG_TYPE_COUNT || !map_rows.is_tile_in_play_area(tile_x, tile_y))
        return 0;
    int32_t row = 0;
    // Takes the lowest free row. Row 0 and the last row are not handed out.
    for (int32_t r = 1; r < kVegRows - 1 && !row; ++r) {
        if (rows[size_t(r)].state == VEG_STATE_FREE) row = r;
    }
    if (!row) return 0;
    // Without this, a row beyond the mark would be missed by update_veg and the searches until the
    // next measurement.
    if (row >= high_water) high_water = row + 1;
    Veg& v = rows[size_t(row)];
    v = {};
    const int32_t tile = map_rows.tile_index(tile_x, tile_y);
    // A new serial for each creation lets holders of a row number notice that the row has since
    // been reused.
    v.serial = players_saved_state.serial_counter++;
    // Cacti get a state of their own, so update_veg runs just their handler and skips growth,
    // wind, fire and the live count for them.
    v.state = type >= VEG_FIRST_CACTUS ? VEG_STATE_ANIMATED : VEG_STATE_NEW;
    v.type = int16_t(type);
    v.tile_x = int16_t(tile_x), v.tile_y = int16_t(tile_y), v.tile = tile;
    // A tile is 8 units wide and the plant stands near its middle: tile 10 gives 83.
    v.x = int16_t(tile_x * 8 + 3), v.y = int16_t(tile_y * 8 + 3);
    v.value = int16_t(value);
    v.owner_row = int16_t(value2);
    // Taken from the tile, so the same spot gives the same look and the same growth phase. The
    // starting step varies as well, which keeps neighbours from swaying in unison.
    v.random = world_map.tile_random_layer[size_t(tile)] & 0x7ff;
    v.anim_step = int16_t(world_map.tile_random_layer[size_t(tile)] & 31);
    v.gm1 = kVegGm1[size_t(type)];
    set_anchor(v);
    v.period_ms = type == VEG_CHESTNUT || type == VEG_OAK ? 50 : 100;
    v.sway = 1;
    // Pictures chosen at creation; plants and cacti are grown-up at once.
    v.variant = variant;
    switch (type) {
        case VEG_OAK:
            // Values 8 to 15 all become 8, so half of the sixteen possible values give variant 8.
            v.variant = std::min(v.random & 15, 8);
            break;
        case VEG_PINE:
            v.variant = row % 9;
            break;
        case 5:
        case 10:
        case 16:
        case 17:
        case 18:
        case 19:
            v.variant = 0, stage = 4;
            break;
        case 6:
            v.variant = 3, stage = 4;
            break;
        case 7:
            v.variant = 4, stage = 4;
            break;
        case 8:
            v.variant = 7, stage = 4;
            break;
        case 9:
            v.variant = 8, stage = 4;
            break;
        default:
            break;
    }
    v.stage = stage;
    // A tree created part grown must start with the ticks of the earlier stages already counted,
    // or it would stay far too long in its first stage.
    v.stage_timer = stage_start(type, stage);
    set_growth_stage_values(row, stage);
    // Run once here so that the row has a picture before its first tick.
    if (type < VEG_TYPE_COUNT) veg_type_handlers[size_t(type)](row);
    return row;
}

int32_t VegTable::plant_veg(int32_t tile_x, int32_t tile_y, int32_t type, int32_t stage) {
    const int32_t row = create_veg(tile_x, tile_y, type, 0, 0, 0, stage);
    if (row) mark_big_veg(row);
    return row;
}

// Wipes the row at once and undoes the tile marks. The tile fields are needed for that, so the
// memset comes last.
void VegTable::remove_veg(int32_t row) {
    Veg& v = rows[size_t(row)];
    if (v.tile > 0 && v.tile < kTileCount) {
        WorldMap& w = world_map;
        // The entry is cleared only while it still names this row, so a plant that has taken over
        // the tile keeps its entry.
        if (w.veg_layer[size_t(v.tile)] == row) w.veg_layer[size_t(v.tile)] = 0;
        w.logic_layer[size_t(v.tile)] &= ~(LOGIC_VEG | LOGIC_VEG_FOOTPRINT);
        map_search.refresh_tile_moves_around(v.tile_y, v.tile);
        map_search.passability_dirty = 1;
    }
    std::memset(&v, 0, sizeof v);
}

// Fills the row but leaves the tile layers alone; place_small_veg adds the marks. Types 1 to 16
// are valid, and the return value is 0 on failure.
int32_t VegTable::create_small_veg(int32_t tile_x, int32_t tile_y, int32_t type, int32_t value,
                                   int32_t value2) {
    if (type < 1 || type > 16 || !map_rows.is_tile_in_play_area(tile_x, tile_y)) return 0;
    int32_t row = 0;
    for (int32_t r = 1; r < kSmallVegRows - 1 && !row; ++r) {
        if (small_rows[size_t(r)].state == 0) row = r;
    }
    if (!row) return 0;
    SmallVeg& s = small_rows[size_t(row)];
    s = {};
    s.tile = map_rows.tile_index(tile_x, tile_y);
    s.serial = players_saved_state.serial_counter++;
    s.state = 1;
    s.gm1 = kSmallVegGm1;
    s.type = int16_t(type);
    s.tile_x = int16_t(tile_x), s.tile_y = int16_t(tile_y);
    s.value = int16_t(value), s.value2 = int16_t(value2);
    veg_type_handlers[size_t(20 + type)](row);
    return row;
}

int32_t VegTable::place_small_veg(int32_t tile_x, int32_t tile_y, int32_t type) {
    const int32_t row = create_small_veg(tile_x, tile_y, type, 0, 0);
    if (!row) return 0;
    const SmallVeg& s = small_rows[size_t(row)];
    world_map.logic_layer[size_t(s.tile)] |= LOGIC_SMALL_VEG;
    world_map.veg_layer[size_t(s.tile)] = int16_t(kSmallVegBase + row);
    map_search.refresh_tile_moves_around(tile_y, s.tile);
    map_search.passability_dirty = 1;
    return row;
}

void VegTable::remove_small_veg(int32_t row) {
    SmallVeg& s = small_rows[size_t(row)];
    if (s.tile > 0 && s.tile < kTileCount) {
        WorldMap& w = world_map;
        if (w.veg_layer[size_t(s.tile)] == kSmallVegBase + row) w.veg_layer[size_t(s.tile)] = 0;
        w.logic_layer[size_t(s.tile)] &= ~LOGIC_SMALL_VEG;
        map_search.refresh_tile_moves_around(s.tile_y, s.tile);
        map_search.passability_dirty = 1;
    }
    std::memset(&s, 0, sizeof s);
}

// The rate of the first limit not below n is used: 150 plants fall under 200 and give 10, and more
// than 1,800 give 0. A lower rate makes update_growing_veg let more trees die, which holds the
// forest's size in check.
void VegTable::set_growth_rate_by_count(int32_t n) {
    static constexpr int32_t kLimits[] = {10,  100,  200,  300,  400,  600,
                                          800, 1000, 1200, 1400, 1600, 1800};
    static constexpr int32_t kRates[] = {20, 15, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
    int32_t rate = 0;
    for (size_t i = 0; i < std::size(kLimits); ++i) {
        if (n <= kLimits[i]) {
            rate = kRates[i];
            break;
        }
    }
    players.game_state.growth_rate = rate;
}

// ---- Fire, cutting, blight ----------------------------------------------------------------

int32_t VegTable::set_veg_on_fire(int32_t tile, int32_t player) {
    const int32_t row = world_map.veg_layer[size_t(tile)];
    // Rejects an empty tile and also small veg, whose entries carry the kSmallVegBase offset.
    if (row <= 0 || row >= kVegRows) return 0;
    Veg& v = rows[size_t(row)];
    // A plant already burning is refused, so a fire cannot restart its timer.
    if (!is_live(v) || v.burn_timer) return 0;
    if (is_growing_tree(v.type) && v.stage >= 3) {
        if (trees_on_fire >= kMaxTreesCaught) return 0;
        ++trees_on_fire;
        v.stage = 6;
        v.stage_timer = stage_times(v.type)[size_t(v.type - 1)];
    } else if (v.type == VEG_APPLE_TREE) {
        v.stage = 6;
        v.stage_timer = 0;
    } else {
        // Young trees, shrubs and other plants do not burn for a while: they go on the next pass,
        // without spreading the fire from here.
        v.state = VEG_STATE_TO_REMOVE;
        return 1;
    }
    // Set before the fire spreads, so that a fire coming back to this tile finds the plant burning
    // and stops there.
    v.burn_timer = kBurnTicks;
    v.burned_by = int16_t(player);
    map_search.passability_dirty = 1;
    // The ground around a burning tree catches: the tree's ring, an apple tree's own tile.
    map_search.start_fires_around_tile(tile, v.type == VEG_APPLE_TREE ? 1 : 2, player);
    return 1;
}

// The serial guards against a row that was wiped and filled again while the caller still held its
// number.
bool VegTable::is_tree_standing(int32_t row, int32_t serial) const {
    return row > 0 && row < kVegRows && rows[size_t(row)].serial == serial &&
           rows[size_t(row)].felled == 0;
}

bool VegTable::tree_has_loads(int32_t row, int32_t serial) const {
    return row > 0 && row < kVegRows && rows[size_t(row)].serial == serial &&
           rows[size_t(row)].loads_left > 0;
}

// Returns 1 just for the blow that fells the tree. A stage 2 tree takes 4 chops, so with blows of
// 1 the fourth returns 1; later blows return 0 because the tree no longer stands.
int32_t VegTable::cut_tree(int32_t row, int32_t blow, int32_t serial) {
    if (!is_tree_standing(row, serial)) return 0;
    Veg& v = rows[size_t(row)];
    v.cut_left = int16_t(v.cut_left - blow);
    if (v.cut_left > 0) return 0;
    v.cut_left = 0;
    v.felled = 1;
    v.falling = 0;
    // The fall table is read from its start, so the step left over from the sway has to go.
    v.anim_step = 0;
    // Felling drops the footprint mark, while LOGIC_VEG and the layer entry stay until remove_veg,
    // so the trunk can still be found on its tile.
    world_map.logic_layer[size_t(v.tile)] &= ~LOGIC_VEG_FOOTPRINT;
    map_search.passability_dirty = 1;
    return 1;
}

void VegTable::take_tree_load(int32_t row, int32_t serial) {
    if (!tree_has_loads(row, serial)) return;
    Veg& v = rows[size_t(row)];
    // The last load ends the tree: a stage 3 tree gives 9, and the ninth marks the row for removal
    // on the next pass.
    if (--v.loads_left <= 0) v.state = VEG_STATE_TO_REMOVE;
    v.felled = 2;
}

void VegTable::blight_veg() {
    const int32_t s = random_table.secondary_value;
    for (int32_t r = 1; r < kVegRows; ++r) {
        Veg& v = rows[size_t(r)];
        if (!is_live(v) || !is_growing_tree(v.type) || v.stage < 2 || v.stage > 4) continue;
        // Spares about one tree in five. One random value is mixed with each tree's own, so a
        // single draw still gives different results across the forest.
        if (uint32_t(s ^ v.random) % 5 == 0) continue;
        v.stage = 5;
        // The timer moves to the start of stage 5, so an oak goes to 120 and has 10 growth pulses
        // before it is removed at 130.
        v.stage_timer = stage_start(v.type, 5);
    }
}

// ---- Woodcutters, apple farms, crows ------------------------------------------------------

int32_t VegTable::find_tree_for_woodcutter(int32_t chimp, int32_t tile_x, int32_t tile_y) {
    if (!map_rows.is_tile_in_play_area(tile_x, tile_y)) return 0;
    WorldMap& w = world_map;
    const int32_t r0 = w.region_layer[size_t(map_rows.tile_index(tile_x, tile_y))];
    if (r0 == 0) return 0;
    const int32_t player = chimp_table.owner(chimp);
    int32_t best = 0, best_distance = 0x7fffffff;
    for (int32_t r = 1; r < high_water && r < kVegRows; ++r) {
        const Veg& v = rows[size_t(r)];
        if (!is_live(v) || !is_growing_tree(v.type) || v.stage >= 4 || v.felled ||
            v.loads_left <= 0)
            continue;
        const int32_t d = tile_distance(tile_x, tile_y, v.tile_x, v.tile_y);
        // Tested before the search for a route, so that costlier work is done just for trees
        // nearer than the best so far. On equal distance the lower row wins.
        if (d >= best_distance) continue;
        const int32_t h = w.height_layer[size_t(v.tile)];
        bool reachable = false;
        // The woodcutter works from beside the tree, so one of the eight neighbours must be within
        // 16 of its height and lie in the start region or in one with a route from it.
        for (int32_t dir = 0; dir < 8 && !reachable; ++dir) {
            const int32_t nx = v.tile_x + DIR_OFFSETS[dir].dx, ny = v.tile_y + DIR_OFFSETS[dir].dy;
            if (!map_rows.is_tile_in_play_area(nx, ny)) continue;
            const int32_t n = map_rows.tile_index(nx, ny);
            const int32_t nh =
                w.structure_layer[size_t(n)] ? w.tile_top_height(n) : w.height_layer[size_t(n)];
            const int32_t region = w.region_layer[size_t(n)];
            if (std::abs(nh - h) > 16 || region == 0) continue;
            reachable = region == r0 || map_search.next_region_on_route(player, r0, region, 0);
        }
        if (reachable) best = r, best_distance = d;
    }
    return best;
}

int32_t VegTable::attach_apple_tree(int32_t farm_row, int32_t tile_x, int32_t tile_y) {
    const int32_t row = create_veg(tile_x, tile_y, VEG_APPLE_TREE, 0, 0, farm_row, 0);
    if (row) mark_big_veg(row);
    return row;
}

int32_t VegTable::find_apple_tree_spot(int32_t tile_x, int32_t tile_y, int32_t side,
                                       int32_t& work_x, int32_t& work_y) {
    static constexpr int32_t kBeside[4][2] = {{-2, 0}, {0, 2}, {2, 0}, {0, -2}};
    // Starting at 31 limits the search to 30 tiles, since a tree must be strictly nearer. If none
    // is found, work_x and work_y keep their old values.
    int32_t best = 0, best_distance = 31;
    for (int32_t r = 1; r < high_water && r < kVegRows; ++r) {
        const Veg& v = rows[size_t(r)];
        if (!is_live(v) || v.type != VEG_APPLE_TREE || v.stage != 3) continue;
        const int32_t d = tile_distance(tile_x, tile_y, v.tile_x, v.tile_y);
        if (d < best_distance) best = r, best_distance = d;
    }
    if (best) {
        work_x = rows[size_t(best)].tile_x + kBeside[side & 3][0];
        work_y = rows[size_t(best)].tile_y + kBeside[side & 3][1];
    }
    return best;
}

void VegTable::flag_young_veg_near(int32_t tile_x, int32_t tile_y) {
    for (int32_t r = 1; r < high_water && r < kVegRows; ++r) {
        Veg& v = rows[size_t(r)];
        // Only the four forest types have loads, so this picks out their stages 0 to 3.
        if (is_live(v) && v.felled == 0 && v.stage < 4 && v.loads_left > 0 &&
            tile_distance(tile_x, tile_y, v.tile_x, v.tile_y) <= 4)
            v.crow_flag = 1;
    }
}

void VegTable::scare_crows(int32_t chimp) {
    const int32_t cx = chimp_table.tile_x(chimp), cy = chimp_table.tile_y(chimp);
    bool sounded = false;
    for (int32_t d = 0; d < 8; ++d) {
        const int32_t x = cx + DIR_OFFSETS[d].dx, y = cy + DIR_OFFSETS[d].dy;
        if (!map_rows.is_tile_in_play_area(x, y)) continue;
        const int32_t tile = map_rows.tile_index(x, y);
        const int32_t row = world_map.veg_layer[size_t(tile)];
        if (row <= 0 || row >= kVegRows) continue;
        Veg& v = rows[size_t(row)];
        // The flag from flag_young_veg_near marks trees that may hold crows; a running timer means
        // that their crows have recently flown.
        if (!is_live(v) || !v.crow_flag || v.crow_timer) continue;
        const uint32_t s = random_table.secondary_value;
        // The players' reference points join with the players' records; until then a random
        // point within 50 tiles.
        const int32_t tx = v.x + (int32_t(s % 101) - 50) * 8,
                      ty = v.y + (int32_t((s >> 7) % 101) - 50) * 8;
        fly_table.spawn_fly(0, 0, 0, v.x, v.y, world_map.height_layer[size_t(tile)] + 30, tx, ty,
                            250, FLY_CROW, 0);
        // No more crows leave this tree for 200 to 299 ticks; update_veg counts the timer down.
        v.crow_timer = int16_t(random_table.secondary_value % 100 + 200);
        if (!sounded) fx_manager.play_fx_at(FX_CROWS, x, y);
        sounded = true;
    }
}

int32_t VegTable::small_veg_gfx(int32_t type) {
    return type > 0 && type < int32_t(kSmallVegImages.size()) ? kSmallVegImages[size_t(type)] : 0;
}

// Three runs of items map to types: 40 to 43 give 1 to 4, 130 to 139 give 5 to 14, and 153 to 156
// give 16 to 19. Type 15, the apple tree, has no item here.
int32_t VegTable::veg_type_from_editor_item(int32_t item) {
    if (item >= 40 && item <= 43) return item - 39;
    if (item >= 130 && item <= 139) return item - 125;
    if (item >= 153 && item <= 156) return item - 137;
    return 0;
}

int32_t VegTable::planting_brush_size(int32_t type, int32_t size) {
    if (size <= 1) return 1;
    if (type == 1 || type == 2) return 3;
    if (type == 3 || type == 4 || type == 15) return 2;
    if (type >= 5 && type <= 9) return 1;
    return 0;
}

// A chestnut's class is its stage plus one, up to 4; the other forest trees reach 3. Apple trees
// and empty rows give 0.
int32_t VegTable::veg_size_class(int32_t row) const {
    const Veg& v = rows[size_t(row)];
    if ((v.type >= 5 && v.type <= 14) || (v.type >= 16 && v.type <= 19)) return 1;
    if (v.type == VEG_CHESTNUT) return v.stage >= 3 ? 4 : v.stage + 1;
    if (v.type >= 2 && v.type <= 4) return v.stage <= 1 ? 1 : v.stage == 2 ? 2 : 3;
    return 0;
}

// ---- Growth -------------------------------------------------------------------------------

int32_t VegTable::find_seed_spot(int32_t row) {
    static constexpr int32_t kRing[8][2] = {{-4, -6}, {4, -6}, {6, -4}, {6, 4},
                                            {4, 6},   {-4, 6}, {-6, 4}, {-6, -4}};
    const Veg& v = rows[size_t(row)];
    WorldMap& w = world_map;
    // Begins at a random point of the ring and goes round once, so seedlings do not favour one
    // direction. The first suitable tile is taken.
    const int32_t first = random_table.secondary_value & 7;
    for (int32_t i = 0; i < 8; ++i) {
        const int32_t* o = kRing[(first + i) & 7];
        const int32_t x = v.tile_x + o[0], y = v.tile_y + o[1];
        if (!map_rows.is_tile_in_play_area(x, y)) continue;
        const size_t t = size_t(map_rows.tile_index(x, y));
        if (w.veg_layer[t] || (w.logic_layer[t] & kSeedBlockBits) || w.chimp_head_layer[t] ||
            w.structure_layer[t])
            continue;
        const bool fertile = (w.logic2_layer[t] & kFertileGround) != 0;
        // Chestnuts seed on ground that is not fertile, the other forest trees on fertile ground.
        if (fertile != (v.type != VEG_CHESTNUT)) continue;
        if (std::abs(w.height_layer[t] - w.height_layer[size_t(v.tile)]) > 64) continue;
        // The seed needs ground of its kind to grow into, with no tree in its ring.
        if (!map_search.tree_has_room(kSeedRoom, v.type == VEG_CHESTNUT ? 1 : 0, x, y)) continue;
        return plant_veg(x, y, v.type, 0);
    }
    return 0;
}

void VegTable::update_growing_veg(int32_t row) {
    Veg& v = rows[size_t(row)];
    // A tree that has taken a chop stops growing, because a new stage would reset its chops and
    // undo the woodcutter's work.
    if (!growth_on || !is_growing_tree(v.type) || v.felled || v.cut_left < v.cut_full) return;
    // Outside network games the forest waits while the interface holds the world still.
    if (!net_session.in_network_game() && interface_holds_world()) return;
    if (v.stage >= 6) return;
    if (++v.stage_timer < stage_times(v.type)[size_t(std::min(v.stage, 5))]) return;
    ++v.stage;
    set_growth_stage_values(row, v.stage);
    if (v.stage >= 6) {
        v.state = VEG_STATE_TO_REMOVE;
        return;
    }
    // A tree that comes of age, or reaches old age by its timer, either dies or seeds.
    if (v.stage != 4 && v.stage != 5) return;
    GameStateArea& g = players.game_state;
    // With a rate of 10, ten trees seed in turn and the eleventh dies. A rate of 0 makes every
    // tree die when it gets here.
    if (++g.growth_counter > g.growth_rate) {
        g.growth_counter = 0;
        v.stage = 5;  // it will die
    } else {
        v.stage = 3;
        ++g.blight_count;
        if (find_seed_spot(row)) ++g.new_veg_count;
    }
    // The timer must follow the stage. An oak sent back from stage 4 to 3 returns from 96 to 72
    // and has 24 pulses before it is judged again; left at 96, it would be judged at the very next
    // pulse.
    v.stage_timer = stage_start(v.type, v.stage);
    set_growth_stage_values(row, v.stage);
}

// ---- The tick -----------------------------------------------------------------------------

void VegTable::step_pulse_pattern() {
    VegWind& w = wind;
    // Every second call does the work, so a sweep step lasts two calls.
    w.tick_count ^= 1;
    if (w.tick_count) return;
    --w.sweep;
    w.gust_1 = w.gust_2 = 0;
    if (w.sweep >= 0) return;
    // As the sweep falls from 32 to 0, the new wind reaches rows of each 32-tile band from the
    // highest tile_y down. A gust flag is raised here and lasts for one step.
    w.sweep = 32;
    w.wind_value = kWindPattern[size_t(w.pattern_index)];
    if (w.wind_value == 2) w.gust_2 = 1;
    if (w.wind_value == 1) w.gust_1 = 1;
    w.pattern_index = (w.pattern_index + 1) % 40;
}

void VegTable::update_veg() {
    const int32_t tick = game_session.turn;
    trees_on_fire = 0;
    // Measures the highest used row again, so the mark can also shrink: if row 57 is the last in
    // use it becomes 58.
    if (tick % 10 == 8) {
        high_water = 0;
        for (int32_t r = kVegRows - 1; r > 0 && !high_water; --r)
            if (rows[size_t(r)].state != VEG_STATE_FREE) high_water = r + 1;
    }
    int32_t phase = -1;
    if (tick % 8 == 4) {
        // Every eighth tick one of 64 phases is drawn, and trees whose random value matches it get
        // one growth pulse. That spreads the work and gives a tree a pulse about every 512 ticks
        // on average.
        phase = random_table.secondary_value & 63;
        random_table.next_secondary();
    }
    players.game_state.new_veg_count = 0;
    live_count = 0;
    // The sway runs on the local clock: it only moves view words.
    const uint32_t now = platform::clock_ms();
    const bool editor = game_session.game_mode == GAME_MODE_MAP_EDITOR;
    // The limit is read afresh at each turn, so a seedling planted during the pass in a later row
    // is visited in the same pass.
    for (int32_t r = 1; r < high_water && r < kVegRows; ++r) {
        Veg& v = rows[size_t(r)];
        switch (v.state) {
            case VEG_STATE_FREE:
                continue;
            case VEG_STATE_NEW:
                v.state = VEG_STATE_LIVE;
                break;
            case VEG_STATE_TO_REMOVE:
                remove_veg(r);
                continue;
            case VEG_STATE_ANIMATED:
                if (simple_draw) v.anim_frame = 0;
                if (v.type > 0 && v.type < VEG_TYPE_COUNT) veg_type_handlers[size_t(v.type)](r);
                continue;
            default:
                break;
        }
        ++live_count;
        if ((v.tile_y & 31) >= wind.sweep) v.sway = int16_t(wind.wind_value);
        if (v.sway == 3 && !v.felled) v.felled = 1;
        // The unsigned difference stays correct when the clock wraps. At most one step is made per
        // pass, so a long pause does not make the trees race to catch up.
        if (v.sway && now - v.last_step_time >= uint32_t(std::max(v.period_ms, 1))) {
            v.last_step_time = now;
            ++v.anim_step;
        }
        if (v.crow_timer > 0) --v.crow_timer;
        // Growth comes before the handler, so the picture already shows the new stage.
        if (phase >= 0 && (v.random & 63) == phase && !editor) update_growing_veg(r);
        if (v.type > 0 && v.type < VEG_TYPE_COUNT) veg_type_handlers[size_t(v.type)](r);
        if (v.burn_timer > 0) {
            if (v.type != VEG_APPLE_TREE) ++trees_on_fire;
            if (--v.burn_timer == 0) v.state = VEG_STATE_TO_REMOVE;
        }
    }
}

// ---- After loading ------------------------------------------------------------------------

void VegTable::after_load_fixups(int32_t file_version, int32_t) {
    WorldMap& w = world_map;
    for (int32_t r = 1; r < kVegRows; ++r) {
        Veg& v = rows[size_t(r)];
        if (v.state == VEG_STATE_FREE) continue;
        if (is_growing_tree(v.type)) {
            set_anchor(v);
            // A tree is kept only if its tile names this row and carries the veg mark; otherwise
            // the table and the map would disagree about it.
            const bool allowed = v.tile > 0 && v.tile < kTileCount &&
                                 w.veg_layer[size_t(v.tile)] == r &&
                                 (w.logic_layer[size_t(v.tile)] & LOGIC_VEG);
            if (!allowed) remove_veg(r);
        } else if (v.type >= VEG_FIRST_CACTUS && v.type <= VEG_LAST_CACTUS) {
            v.state = VEG_STATE_ANIMATED;
            // Sets the animation frame again right away, without waiting for a tick.
            veg_type_handlers[size_t(v.type)](r);
        }
    }
    for (int32_t r = 1; r < kSmallVegRows; ++r) {
        SmallVeg& s = small_rows[size_t(r)];
        if (s.state == 0) continue;
        const bool named = s.tile > 0 && s.tile < kTileCount &&
                           w.veg_layer[size_t(s.tile)] == kSmallVegBase + r &&
                           (w.logic_layer[size_t(s.tile)] & LOGIC_SMALL_VEG);
        // Small veg from files before version 165 is dropped without touching the tile layers; in
        // later files a rock that its tile does not name is removed.
        if (file_version < 165)
            std::memset(&s, 0, sizeof s);
        else if (!named)
            remove_small_veg(r);
    }
    high_water = kVegRows;
}

void VegTable::restamp_after_load(uint32_t now_ms) {
    for (Veg& v : rows) {
        // A saved time comes from another run of the clock. Restamped, each plant waits one full
        // period before its next step.
        if (v.state != VEG_STATE_FREE) v.last_step_time = now_ms;
    }
}
