// The castle building turns: every 50 ticks one computer player raises a few items of his plan
// (walls cell by cell, buildings one at a time, repairs and rebuilds later), paced by his gold
// and his layout's pauses; a lord without a fitting layout builds by a scheme of his own. The
// per-tick driver of all computer players lives here too.
#include <algorithm>
#include <array>

#include "ai/ai_lords.h"
#include "ai/castle_builder.h"
#include "ai/castle_lord_rules.h"
#include "ai/castle_scheme_table.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/fly_record.h"
#include "world/fly_table.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace {

// Handed on to place_structure as it is, while place_building turns it into placement facing 0.
constexpr int32_t kNoFacing = 15;
// With fewer free structure rows than this, no castle item is placed.
constexpr int32_t kRowsNeeded = 20;
constexpr int32_t kEnemyTooNear = 120;
// Above the first amount the plan advances two steps a turn; above the second the lord's pace is
// ignored.
constexpr int32_t kRichGold = 16000, kComfortableGold = 5000;
constexpr int32_t kEconomyRoutines = 5;
constexpr int32_t kStoneWanted = 5;
constexpr int32_t kKillingPitLimit = 100;
constexpr int32_t kSchemeItems = 50;

constexpr int32_t kKindHouse = 54, kKindWoodcutter = 51, kKindGranary = 80, kKindArmoury = 81;
constexpr int32_t kKindGoodsYard = 52, kKindKillingPit = 98, kKindPitchDitch = 99;
constexpr int32_t kKindMoat = 106, kKindDrawbridge = 105;
constexpr int32_t kFirstStair = 181, kLastStair = 186;
// The layout's places of the lord's own tile objects and of braziers.
constexpr int32_t kPositionBraziers = 20, kPositionLordObjects = 21;

// Turns a placed item waits before it is looked at again, and a failed one before it is tried.
constexpr uint8_t kWallRelay = 20, kDitchRelay = 200, kMoatRelay = 50, kBuildingRelay = 10;
// These count visits to the item, not game ticks. An item is not visited in a turn that ends at an
// earlier step.
constexpr uint8_t kStairRelay = 1, kStairRetry = 4, kRetry = 16;

bool is_wall_kind(int32_t kind) {
    return kind == 25 || kind == 46 || kind == 26 || kind == 35;
}
bool is_farm_kind(int32_t kind) {
    return kind >= 70 && kind <= 73;
}

struct TilePoint {
    int32_t x, y;
};
TilePoint point_of(int32_t tile) {
    const int32_t y = map_rows.tile_row[size_t(tile)];
    return {map_rows.tile_x_in_row(tile, y), y};
}

// Every map tile of a wall, moat or ditch run.
template <typename F>
void for_each_item_tile(const AiBuildPlan& plan, const AiBuildItem& item, F&& f) {
    // For a run, position is an index into the plan's cell_tiles, not a map tile as it is for a
    // single building. Position 10 with 4 cells visits entries 10 to 13. The clamps keep a bad
    // range inside the array.
    const int32_t first = std::clamp<int32_t>(item.position, 0, kPlanCellTiles);
    const int32_t last = std::clamp<int32_t>(first + item.cell_count, first, kPlanCellTiles);
    for (int32_t i = first; i < last; ++i) {
        const int32_t tile = plan.cell_tiles[size_t(i)];
        if (tile < 0 || tile >= kTileCount) continue;
        const TilePoint p = point_of(tile);
        f(p.x, p.y);
    }
}

AiBuildPlan* plan_of_player(int32_t player) {
    const int32_t slot = players[player].ai_plan_slot;
    // Slot 0 means no plan, so callers must handle a null result.
    if (slot < 1 || slot >= kPlanSlots) return nullptr;
    return &ai_saved_state.castle_plans[size_t(slot)];
}

// The facing a building of the plan is placed with.
int32_t facing_for(int32_t kind, int32_t corner) {
    switch (kind) {
        case 50:
        case 75:
        case 76:
        case 82:
        case 83:
        case 84:
        case 85:
            return 8;
        case 86:
        case 87:
        case 88:
        case 89:
        case 180:
            return corner;
        case 144:
        case 146:
            // The pairs 144/146 and 145/147 take opposite values at the same corner: at corner 0,
            // kind 144 gets 81 and kind 145 gets 80. A quarter turn swaps them.
            return corner == 0 || corner == 4 ? 81 : 80;
        case 145:
        case 147:
            return corner == 2 || corner == 6 ? 81 : 80;
        default:
            return kNoFacing;
    }
}

// Ground some buildings clear beside themselves (a barracks its parade), turned by the corner.
struct Offset {
    int32_t dx, dy;
};
std::span<const Offset> extra_clearing(int32_t kind, int32_t corner) {
    static constexpr std::array<std::array<Offset, 3>, 4> kBarracks = {{
        {{{5, 0}, {0, 5}, {5, 5}}},
        {{{0, -5}, {5, 0}, {5, -5}}},
        {{{-5, 0}, {0, -5}, {-5, -5}}},
        {{{0, 5}, {-5, 0}, {-5, 5}}},
    }};
    static constexpr std::array<Offset, 4> kGuilds = {{{0, 5}, {5, 0}, {0, -5}, {-5, 0}}};
    static constexpr std::array<Offset, 4> kSmelter = {{{0, 4}, {4, 0}, {0, -4}, {-4, 0}}};
    // Corners 0, 2, 4 and 6 become rows 0 to 3, so a kind 88 building at corner 6 also clears the
    // site at (-5, 0). The tables are static because the returned span points into them.
    const size_t c = size_t((corner / 2) & 3);
    if (kind == 86 || kind == 87) return kBarracks[c];
    if (kind == 88 || kind == 89) return {&kGuilds[c], 1};
    if (kind == 180) return {&kSmelter[c], 1};
    return {};
}

// Whether a structure of the kind's own type still stands on the tile.
bool kind_stands_on(int32_t kind, int32_t tile) {
    // The layer can hold a row of another building or a dead one, so both liveness and type are
    // checked before the site counts as occupied by this kind.
    if (tile < 0 || tile >= kTileCount) return false;
    const int32_t row = world_map.structure_layer[size_t(tile)];
    return structure_table.is_live(row) &&
           structure_table[row].type == build_kind_to_structure_type(kind);
}

bool castle_alarm(const PlayerRecord& r) {
    return r.ai_crisis != 0 || r.ai_besieged != 0;
}

// Clears the site of gatherers and farms and places the building; its row, or 0.
int32_t place_building(int32_t player, int32_t tile, int32_t kind, int32_t facing, int32_t corner) {
    WorldMap& w = world_map;
    const int32_t side = footprint_size_of_build_kind(kind);
    const auto [x, y] = point_of(tile);
    // Corner 6 becomes placement facing 3. The undivided value still goes to place_structure
    // below.
    w.placement_facing = facing == kNoFacing ? 0 : facing / 2;
    w.check_footprint_cells(player, x, y, kind, side);
    for (const Offset& o : extra_clearing(kind, corner))
        w.check_footprint_cells(player, x + o.dx, y + o.dy, kind, side);
    // Reset after the footprint checks, so that the test below sees only a refusal by the
    // placement itself.
    w.site_refused = 0;
    w.place_structure(player, x, y, kind, side, facing);
    if (w.site_refused) return 0;
    const int32_t row = w.structure_layer[size_t(tile)];
    if (!structure_table.is_live(row)) return 0;
    // The lord's own: his layout counts apart from what a player would place.
    structure_table[row].ai_layout_flag = 1;
    ai_choose_workshop_product(player, row);
    return row;
}

// The item's turn to wait; true while it waits.
bool counting_down(AiBuildItem& item) {
    // Only placed items wait here; place_plan_item counts down the retry state itself. A countdown
    // of 20 holds the item for 20 visits, and the 21st goes on.
    if (item.state != BUILD_ITEM_PLACED || item.countdown == 0) return false;
    --item.countdown;
    return true;
}

}  // namespace

// One build turn: a possible wait after losses, the pace check, one economy routine, then the
// castle itself and the objects on the layout's places. An early return skips all that follows, so
// the order decides what still happens in a slow or paused turn.
void AiCastleBuilder::build_step(int32_t player) {
    AiBuildPlan* plan = plan_of_player(player);
    if (!plan) return;
    PlayerRecord& r = players[player];
    // A lord who lost buildings waits a while before he builds again.
    if (r.lost_structure_in_melee != 0) {
        // The field is both flag and counter. Starting at 1 with a pause of 5, three turns return
        // here and the fourth resets it and builds.
        if (++r.lost_structure_in_melee < ai_build_pause(player)) return;
        r.lost_structure_in_melee = 0;
    }
    const int32_t gold = r.goods[GOODS_GOLD];
    int32_t speed = 1;
    // The pace counter moves only at 5000 gold or less: with a pace of 3, two turns return and the
    // third builds. Above that the short-circuit skips the count, and the counter is reset below.
    if (gold > kRichGold) {
        speed = 2;
    } else if (gold <= kComfortableGold && ++plan->pace_counter < plan->pace) {
        return;
    }
    plan->pace_counter = 0;

    // One of the five economy routines runs per build turn, also while the layout pauses, because
    // this comes before the pause is looked at.
    r.ai_build_rotation = (r.ai_build_rotation + 1) % kEconomyRoutines;
    place_economy(player, r.ai_build_rotation);

    int32_t houses_only = 0;
    if (r.ai_pause_countdown != 0) {
        // A rich lord ends the pause at once, but this turn is still for houses only. Otherwise a
        // pause of 3 gives three such turns.
        r.ai_pause_countdown = speed == 2 ? 0 : r.ai_pause_countdown - 1;
        houses_only = 1;
    } else {
        // The clamp keeps the index valid even when all 20 points are used up; the test on the
        // next line then gives 0, which means no further pause.
        const size_t at = size_t(std::clamp(r.ai_pause_index, 0, 19));
        const int32_t point = r.ai_pause_index < 20 ? r.ai_pause_points[at] : 0;
        // Progress can jump over a point, as from 11 to 13 past a point at 12, so the test is not
        // for equality. The index moves on so that the same point cannot start a second pause, and
        // this turn places nothing from the plan.
        if (point > 0 && plan->progress >= point) {
            r.ai_pause_countdown = r.ai_pause_length;
            ++r.ai_pause_index;
            return;
        }
        plan->progress += speed;
    }
    if (plan->fit_state == 0) {
        build_without_layout(player, houses_only);
    } else if (!ai_sells_house(player)) {
        // Each turn walks the plan again from step 1, so lost or refused early items come before
        // new ones. The walk ends at the first step that reports something built, and later items'
        // countdowns stand still that turn. Progress may run past max_step, hence the minimum.
        const int32_t last = std::min(plan->max_step, plan->progress);
        for (int32_t step = 1; step <= last; ++step)
            if (place_plan_item(player, step, houses_only)) break;
    }
    place_lord_position_objects(player);
    place_type14_position_objects(player);
}

void AiCastleBuilder::place_economy(int32_t player, int32_t routine) {
    switch (routine) {
        case 0:
            // When the demolition check returns true, no woodcutter is placed in this turn.
            if (!ai_demolishes_woodcutter(player) && ai_wants_economy(player, routine))
                place_woodcutter(player);
            break;
        case 1:
            // The farm kind advances only after a successful placement, so a farm that found no
            // place is tried again on the next round.
            if (ai_wants_economy(player, routine) &&
                place_economy_building(player, ai_next_farm_kind(player)))
                ai_advance_farm_kind(player);
            break;
        case 2:
            if (ai_wants_economy(player, routine)) place_quarry(player);
            if (ai_want_oxen_base(player)) place_oxen_base(player);
            break;
        case 3:
            if (ai_wants_economy(player, routine)) place_iron_mine(player);
            break;
        default:
            if (ai_wants_economy(player, routine)) place_pitch_digger(player);
            break;
    }
}

// Returns 1 when the item used up the turn's building, which ends the walk in build_step. Moats
// and pitch ditches return 0 even after work, so the walk goes on past them.
int32_t AiCastleBuilder::place_plan_item(int32_t player, int32_t step, int32_t houses_only) {
    AiBuildPlan* plan = plan_of_player(player);
    if (!plan || step < 1 || step >= kPlanItems) return 0;
    AiBuildItem& item = plan->items[size_t(step)];
    PlayerRecord& r = players[player];
    const int32_t kind = item.kind;
    if (houses_only && kind != kKindHouse) return 0;
    if (item.state == BUILD_ITEM_DISABLED || item.state == BUILD_ITEM_GIVEN_UP) return 0;
    if (item.state == BUILD_ITEM_RETRY && item.countdown > 0) {
        --item.countdown;
        return 0;
    }
    // A first placement is held back only by its cost, even with an enemy near. Upkeep of a placed
    // item instead waits while an enemy is closer than 120, and its countdown waits too; its cost
    // is checked further on.
    if (item.state == BUILD_ITEM_PLACED ? r.lord_enemy_d < kEnemyTooNear
                                        : !players.can_afford(kind, player, 0))
        return 0;
    if (structure_table.free_rows < kRowsNeeded) return 0;
    if (kind == kKindWoodcutter && castle_block().tree_score_total <= 0) return 0;
    if (is_wall_kind(kind)) return place_wall_item(player, *plan, item);
    if (kind == kKindPitchDitch) {
        // The cost is tested again because the check above skips it for items already placed.
        if (counting_down(item) || !players.can_afford(kind, player, 0)) return 0;
        for_each_item_tile(*plan, item, [&](int32_t x, int32_t y) {
            world_map.site_refused = 0;
            world_map.place_structure(player, x, y, kind, 1, kNoFacing);
        });
        // Refused tiles are not noted: the whole run counts as placed and is laid again after 200
        // more visits, which also fills gaps.
        item.state = BUILD_ITEM_PLACED, item.countdown = kDitchRelay;
        return 0;
    }
    if (kind == kKindMoat) {
        if (counting_down(item)) return 0;
        // Tiles outside the play area are dropped before marking. This only marks the sites.
        for_each_item_tile(*plan, item, [&](int32_t x, int32_t y) {
            if (map_rows.is_tile_in_play_area(x, y))
                world_map.mark_moat_site_tile(player, map_rows.tile_index(x, y), y);
        });
        item.state = BUILD_ITEM_PLACED, item.countdown = kMoatRelay;
        return 0;
    }
    if (kind >= kFirstStair && kind <= kLastStair) {
        if (counting_down(item)) return 0;
        // A stair is a single cell, so its position is a map tile.
        if (item.position < 0 || item.position >= kTileCount) return 0;
        const auto [x, y] = point_of(item.position);
        world_map.check_footprint_cells(player, x, y, kind, 1);
        world_map.place_wall_cell(player, x, y, kind);
        // A refused stair lets the walk go on to later steps, and is tried again after 4 waiting
        // visits.
        if (world_map.wall_cell_refused) {
            item.state = BUILD_ITEM_RETRY, item.countdown = kStairRetry;
            return 0;
        }
        item.state = BUILD_ITEM_PLACED, item.countdown = kStairRelay;
        return 1;
    }
    return place_building_item(player, *plan, item);
}

int32_t AiCastleBuilder::place_wall_item(int32_t player, const AiBuildPlan& plan,
                                         AiBuildItem& item) {
    PlayerRecord& r = players[player];
    // After 20 waiting visits the entire run is gone over again, which is how breaches get closed.
    if (counting_down(item)) return 0;
    // Without stone the lord asks his market for some.
    if (r.goods[GOODS_STONE] <= 0) {
        // A request already above zero is left as it is, so a larger order is not cut down to 5.
        // No countdown is set, so the wall is looked at again on its next visit.
        int32_t& wanted = r.ai_buy_requests[GOODS_STONE];
        if (wanted <= 0) wanted = kStoneWanted;
        return 0;
    }
    int32_t built = 0;
    for_each_item_tile(plan, item, [&](int32_t x, int32_t y) {
        world_map.check_footprint_cells(player, x, y, item.kind, 1);
        world_map.place_wall_cell(player, x, y, item.kind);
        // Refusals are counted per cell. If every cell is refused, the item still counts as placed
        // and waits, but 0 is returned so that a later step may use the turn.
        built += world_map.wall_cell_refused ? 0 : 1;
    });
    item.state = BUILD_ITEM_PLACED, item.countdown = kWallRelay;
    return built > 0 ? 1 : 0;
}

int32_t AiCastleBuilder::place_building_item(int32_t player, const AiBuildPlan& plan,
                                             AiBuildItem& item) {
    const PlayerRecord& r = players[player];
    const int32_t kind = item.kind;
    if (lord_skips_building(player, kind)) return 0;
    int32_t facing = facing_for(kind, plan.corner);
    if (item.position < 0 || item.position >= kTileCount) return 0;
    // A drawbridge takes its side from the gate the map finds at its tile, not from the plan's
    // corner. Without a gate it is left for a later visit with its state unchanged.
    if (kind == kKindDrawbridge) {
        const auto [x, y] = point_of(item.position);
        world_map.site_refused = 0;
        world_map.find_gate_facing(x, y);
        if (world_map.site_refused) return 0;
        facing = world_map.placement_side;
    }
    if (item.state == BUILD_ITEM_PLACED) {
        // While the building stands its countdown does not move, so the 10 visits of waiting begin
        // only once it is gone. A crisis or siege skips that wait and rebuilds as soon as there is
        // money.
        if (kind_stands_on(kind, item.position)) return 0;
        if (!castle_alarm(r) && item.countdown > 0) {
            --item.countdown;
            return 0;
        }
        if (!players.can_afford(kind, player, 0)) return 0;
    }
    if (ai_paces_building(player, kind)) return 0;
    if (place_building(player, item.position, kind, facing, plan.corner)) {
        item.state = BUILD_ITEM_PLACED, item.countdown = kBuildingRelay;
        return 1;
    }
    // A refused farm is given up for good, since place_plan_item passes over that state. Other
    // buildings wait 16 visits and try again, even if they had been placed before.
    item.state = is_farm_kind(kind) ? BUILD_ITEM_GIVEN_UP : BUILD_ITEM_RETRY;
    item.countdown = kRetry;
    return 0;
}

bool AiCastleBuilder::lord_skips_building(int32_t player, int32_t kind) const {
    const PlayerRecord& r = players[player];
    // Another store only once every one he has is well stocked.
    if (kind == kKindGranary && r.ai_granaries_stocked == 0) return true;
    if (kind == kKindArmoury && r.ai_armouries_stocked == 0) return true;
    // The count is taken in update_computer_players just before build_step, so it is current for
    // this turn.
    if (kind == kKindKillingPit &&
        castle_block().killing_pit_counts[size_t(player)] >= kKillingPitLimit)
        return true;
    return ai_skips_building(player, kind);
}

int32_t AiCastleBuilder::build_without_layout(int32_t player, int32_t houses_only) {
    AiBuildPlan* plan = plan_of_player(player);
    // The scheme table starts at lord 2, so lord 2 uses row 0 and lord 1 has no scheme.
    const int32_t lord = plan ? plan->lord - 2 : -1;
    if (!plan || lord < 0 || lord >= int32_t(ai_no_layout_scheme.size())) return 0;
    PlayerRecord& r = players[player];
    const KeyStructureSlot& home = r.key_structures[8];
    if (home.structure <= 0) return 0;
    // A working copy, counted down as the items are walked; the table itself stays whole.
    std::array<int32_t, kSchemeKinds> wanted{};
    std::copy(ai_no_layout_scheme[size_t(lord)].begin(), ai_no_layout_scheme[size_t(lord)].end(),
              wanted.begin());
    // Item 0 is used here, unlike in a layout plan, whose steps start at 1. Progress of 49 or more
    // covers all 50 items.
    const int32_t last = std::min(plan->progress, kSchemeItems - 1);
    for (int32_t i = 0; i <= last; ++i) {
        AiBuildItem& item = plan->items[size_t(i)];
        // An unused item takes the first kind in scheme order that is still wanted. With counts of
        // 1 and 3, the first item takes the first kind, the next three the second, and any after
        // them stay disabled.
        if (item.state == BUILD_ITEM_DISABLED) {
            const auto next =
                std::find_if(wanted.begin(), wanted.end(), [](int32_t n) { return n > 0; });
            if (next == wanted.end()) continue;
            item.kind = kSchemeOrder[size_t(next - wanted.begin())];
            item.state = BUILD_ITEM_PLANNED;
        }
        const auto at = std::find(kSchemeOrder.begin(), kSchemeOrder.end(), item.kind);
        if (at == kSchemeOrder.end()) continue;
        int32_t& still_wanted = wanted[size_t(at - kSchemeOrder.begin())];
        // Each item uses up one of its kind whether it stands or not, so this must come before the
        // checks that skip it. Otherwise a later item would be given the same building again.
        --still_wanted;
        const int32_t kind = item.kind;
        if (houses_only && kind != kKindHouse) continue;
        if (item.state == BUILD_ITEM_PLACED && kind_stands_on(kind, item.position)) continue;
        // Unlike in a layout plan, a near enemy holds back first placements here as well.
        if (r.lord_enemy_d < kEnemyTooNear || !players.can_afford(kind, player, 0) ||
            structure_table.free_rows < kRowsNeeded || lord_skips_building(player, kind) ||
            ai_paces_building(player, kind))
            continue;
        const int32_t tile = scheme_site(player, kind, still_wanted);
        if (tile < 0) continue;
        if (place_building(player, tile, kind, facing_for(kind, plan->corner), plan->corner)) {
            // Stored only on success: kind_stands_on needs the tile on later turns to tell a
            // standing building from a lost one.
            item.position = tile;
            item.state = BUILD_ITEM_PLACED, item.countdown = kBuildingRelay;
            return 1;
        }
        item.countdown = kRetry;
    }
    return 0;
}

int32_t AiCastleBuilder::scheme_site(int32_t player, int32_t kind, int32_t yards_after) {
    const KeyStructureSlot& home = players[player].key_structures[8];
    int32_t x, y;
    if (kind == kKindGoodsYard) {
        // Yards line up beside the campground.
        static constexpr Offset kYards[] = {{9, -11}, {4, -11}, {9, -6}};
        // yards_after is how many yards are still wanted after this one. With three wanted, the
        // first gets (9, -6), the second (4, -11) and the last (9, -11).
        const Offset o = kYards[std::clamp(yards_after, 0, 2)];
        x = home.x + o.dx, y = home.y + o.dy;
    } else {
        const int32_t cx = home.x / kGridCellTiles, cy = home.y / kGridCellTiles;
        const bool wide = (kind >= 86 && kind <= 89) || kind == 97;
        // The finders work in grid cells and leave their answer in the shared result member, which
        // must be read before another grid walk overwrites it. Kinds 86 to 89 and 97 ask for a
        // block instead of a single cell.
        if (!(wide ? find_free_block(cx, cy) : find_free_cell(cx, cy))) return -1;
        x = result.x * kGridCellTiles, y = result.y * kGridCellTiles;
    }
    if (!map_rows.is_tile_in_play_area(x, y)) return -1;
    return map_rows.tile_index(x, y);
}

namespace {

bool has_tile_object(int32_t tile, int32_t type) {
    int32_t f = world_map.fly_head_layer[size_t(tile)];
    // A tile's objects form a chain linked by row number, ended by 0. The guard stops the walk
    // after kFlyRows steps, so a chain that loops cannot hang the game.
    for (int32_t guard = 0; f > 0 && f < kFlyRows && guard < kFlyRows; ++guard) {
        if (fly_table.rows[size_t(f)].type == type) return true;
        f = fly_table.rows[size_t(f)].next;
    }
    return false;
}

// Sets a tile object of the type on each of the player's layout places of the kind that lacks
// one, at the height `height_of` gives for the tile (nothing where it gives none).
template <typename H>
void place_position_objects(int32_t player, int32_t kind, int32_t type, H&& height_of) {
    const PlayerRecord& r = players[player];
    // Places come first, ten per kind, and the counts follow from 220. Kind 21 has its places at
    // 210 to 219 and its count at 241.
    if (type <= 0 || r.ai_layout_positions[size_t(kLayoutPositionCounts + kind)] <= 0) return;
    for (int32_t i = 0; i < kLayoutPositionsPerKind; ++i) {
        const int32_t tile = r.ai_layout_positions[size_t(kind * kLayoutPositionsPerKind + i)];
        // Tile 0 marks an empty place. The check for an existing object makes the call repeatable
        // each build turn: it only replaces what has gone missing.
        if (tile <= 0 || tile >= kTileCount || has_tile_object(tile, type)) continue;
        const int32_t z = height_of(tile);
        if (z <= 0) continue;
        const TilePoint p = point_of(tile);
        // A tile is 8 units wide and the object goes to its middle, so tile 10 gives 84.
        const int32_t px = p.x * 8 + 4, py = p.y * 8 + 4;
        fly_table.spawn_fly(player, player, 0, px, py, z, px, py, z, type, 0);
    }
}

}  // namespace

void AiCastleBuilder::place_lord_position_objects(int32_t player) {
    // The lord's setting chooses the object type; a setting of 0 or less places nothing.
    place_position_objects(
        player, kPositionLordObjects, lord_setting(player, LORD_SETTING_TILE_OBJECT),
        [player](int32_t tile) { return world_map.tile_standing_height(tile, player); });
}

void AiCastleBuilder::place_type14_position_objects(int32_t player) {
    place_position_objects(player, kPositionBraziers, FLY_BRAZIER,
                           [](int32_t tile) { return world_map.tile_top_height(tile); });
}

void AiCastleBuilder::update_computer_players() {
    NetSession& n = net_session;
    if (n.net_mode == NET_MODE_SINGLE) return;
    AiCastleBlock& block = castle_block();
    // Successive farms and quarries take the next place of their cells.
    block.placement_cycle = (block.placement_cycle + 1) % kPlacementCycleLength;
    block.farm_placements = 0;
    // The lords' own turns come first, so on his BUILD turn a lord recruits and trades before his
    // castle is built with what remains.
    ai_lords.tick();
    const std::array<int32_t, 3>& turn = players.game_state.ai_turn;
    const int32_t p = turn[0];
    if (p >= 1 && p <= 8 && n.is_computer_slot(p) && players[p].lord_killed == 0 &&
        players[p].game_result == 0) {
        // Must precede build_step, which compares this count with the killing pit limit.
        block.killing_pit_counts[size_t(p)] =
            structure_table.count_structures_of_type(p, STRUCT_KILLING_PIT, 0);
        build_step(p);
        ai_update_structure_switches(p);
    }
    // Runs after the last player's build turn, once for all players.
    if (turn[0] == 8) structure_table.sync_type_settings();
    // Ten is no player number, so the grid refresh falls outside the lords' turns on this counter.
    if (turn[2] == 10) refresh_grid(0);
}
