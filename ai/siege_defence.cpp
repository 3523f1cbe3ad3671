// Where the castle is the computer's and the player comes without a keep, the computer defends
// it with a few fixed measures: archers kept on the walls, ditches fired under crowds, oil poured
// on them, a guard at the keep once the marked point can be reached, and sorties of macemen and
// knights.
#include <algorithm>
#include <cstdlib>
#include <span>

#include "ai/siege_ai.h"
#include "ai/siege_map.h"
#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"
#include "engine/core/random_table.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "rules/scenario.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/fly_table.h"
#include "world/logic_bits.h"
#include "world/map_rows.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

// defence_tick runs from 0 to 100 and then goes back to 2, not 0. Ticks 0 and 1 therefore do their
// setup once, while a later cycle is the 99 calls from 2 to 100.
constexpr int32_t kCycleEnd = 100;
constexpr int32_t kCycleRestart = 2;
// Also the mark of a fresh entry: check_watched_tiles makes its decision only while the countdown
// still has exactly this value.
constexpr int32_t kWatchTicks = 100;
// Measured as tiles across plus tiles down, not as a straight line.
constexpr int32_t kGuardReach = 30;
// A radius of 50 tiles: an archer 30 across and 40 down is at 900 + 1600 = 2500 and still counts.
constexpr int32_t kDitchReach = 2500;  // squared tiles
constexpr int16_t kOilReady = 11;
constexpr int16_t kFireAim = 6;
constexpr int16_t kWalkToPost = 101;
constexpr int16_t kPitchDitchTarget = 34;
constexpr int16_t kPourTarget = 20;
constexpr int32_t kOilFrame = 4;
constexpr uint32_t kRaised = LOGIC_STRUCTURE | LOGIC_WALL;

bool siege_map_played() {
    return game_session.game_mode == GAME_MODE_MAP_PLAY &&
           scenario_saved_state.scenario_type == SCN_TYPE_SIEGE;
}

// The range test lets callers pass a player number unchecked; 0 and numbers past the table simply
// have no keep.
bool has_keep(int32_t player) {
    return player >= 1 && player < kPlayerRows &&
           players.records[size_t(player)].key_structures[0].structure > 0;
}

// A chimp can still carry the alive status while he is dying, so both fields have to be asked
// before he is given an order.
bool alive(const Chimp& c) {
    return c.status == CHIMP_STATUS_ALIVE && !c.dying;
}

bool on_raised_tile(const Chimp& c) {
    return c.tile_index >= 0 && c.tile_index < kTileCount &&
           (world_map.logic_layer[size_t(c.tile_index)] & kRaised) != 0;
}

bool is_archer(int32_t type) {
    return type == CHIMP_ARCHER || type == CHIMP_ARAB_ARCHER;
}

// Has to come before add_chimp_to_tribe when a man changes tribe, so that his old tribe no longer
// counts him. A man without a live tribe is left as he is.
void leave_tribe(int32_t row) {
    const Chimp& c = chimp_table[row];
    if (tribe_table.in_use(c.tribe)) tribe_table.remove_chimp_from_tribe(row, c.tribe);
}

// Groups of `size` in row order, at most 100, each a new tribe of the kind.
void form_groups(SortieGroups& groups, std::span<const int16_t> members, int32_t size,
                 int32_t player, int16_t kind) {
    // Only the list is cleared; tribes it named before are not disbanded here.
    groups = {};
    const int32_t m = int32_t(members.size());
    // One group more than the whole division, to take the remainder: 12 men by 5 give 3 groups of
    // 5, 5 and 2. With 10 men the count is also 3, but the loop stops after two because `next` has
    // reached m, so no empty tribe is allocated.
    const int32_t count = m == 0 ? 0 : m <= size ? 1 : std::min(m / size + 1, 100);
    int32_t next = 0;
    for (int32_t g = 0; g < count && next < m; ++g) {
        const int32_t row = tribe_table.alloc_tribe(player);
        // Row 0 means no tribe could be had. The groups made so far stay valid, and the men left
        // over remain without a new tribe.
        if (row == 0) break;
        tribe_table.rows[size_t(row)].kind = kind;
        for (int32_t k = 0; k < size && next < m; ++k)
            tribe_table.add_chimp_to_tribe(members[size_t(next++)], row);
        groups.tribes[size_t(groups.count++)] = int16_t(row);
    }
}

}  // namespace

// Off a siege map this can hold for several players at once, whereas the member `defender` names
// just one, the owner of the tribes formed here.
bool SiegeAi::is_defender_player(int32_t player) const {
    if (siege_map_played()) return player == 1;
    return player != 1 && has_keep(player);
}

// One call is one tick of the defence. Sides are settled first because the steps below allocate
// tribes for `defender` and look for targets among the men of `attacker`.
void SiegeAi::run_castle_defence() {
    if (siege_map_played()) {
        defender = 1, attacker = 2;
    } else {
        defender = 0, attacker = 1;
        // The lowest player from 2 to 5 with a keep wins, as the loop ends once defender is set;
        // with no such keep it stays 0.
        for (int32_t p = 2; p <= 5 && defender == 0; ++p)
            if (has_keep(p)) defender = p;
    }
    switch (defence_tick) {
        case 0:
            keep_guarded = 0;
            defence_cycles = 0;
            // The posts and the sortie groups are drawn up once, at tick 0. Later ticks only use
            // them up: refill_wall_posts takes spare archers and the sorties take groups off the
            // end.
            list_wall_posts();
            make_sortie_groups();
            break;
        case 1:
            refresh_archer_fire();
            break;
        case 60:
            send_knight_sortie();
            break;
        case 70:
            send_mace_sortie();
            break;
        default:
            break;
    }
    // Oil falls on ticks 0, 16, up to 96 and the posts on 8, 24, up to 88, so the two scans never
    // share a call.
    if (defence_tick % 16 == 0) defenders_pour_oil();
    if (defence_tick % 16 == 8) refill_wall_posts();
    if (++defence_tick > kCycleEnd) {
        ++defence_cycles;
        defence_tick = kCycleRestart;
    }
    // The flag is set before the guard is called and only tick 0 clears it, so the guard is formed
    // once. From then on refill_wall_posts does nothing.
    if (!keep_guarded && players.can_reach_marked_point(1)) {
        keep_guarded = 1;
        guard_keep();
    }
    check_watched_tiles();
}

// Notes a tile where the player's fighters stand, for check_watched_tiles to judge. It applies to
// single player games in which the local player has no keep.
void SiegeAi::watch_attacker_tile(int32_t tile) {
    if (net_session.net_mode != NET_MODE_SINGLE || tile < 0 || tile >= kTileCount) return;
    if (has_keep(net_session.local_slot)) return;
    const int32_t c = world_map.chimp_head_layer[size_t(tile)];
    if (!ChimpTable::valid_row(c)) return;
    // Only the first chimp in the tile's list is looked at; if he is no fighter or is steered by
    // the siege AI, the tile is passed over.
    const Chimp& first = chimp_table[c];
    if (siege_steers_player(first.player) || !first.fighter) return;
    const int32_t f = world_map.fly_head_layer[size_t(tile)];
    // A tile already burning needs no second fire; again only the head of its fly list is looked
    // at.
    if (f > 0 && f < kFlyRows && fly_table.type(f) == FLY_FIRE) return;
    WatchedTile* free = nullptr;
    // The search goes on after a free slot is found, because slots empty out of order and the same
    // tile may be watched further along. Tile 0 is the mark of a free slot and so is never
    // entered. With no slot free the tile is dropped.
    for (WatchedTile& w : watched_tiles) {
        if (w.tile == tile) return;
        if (!free && w.tile == 0) free = &w;
    }
    if (free) *free = {tile, kWatchTicks};
}

void SiegeAi::check_watched_tiles() {
    for (WatchedTile& w : watched_tiles) {
        if (w.tile <= 0) continue;
        if (w.tile >= kTileCount) {
            w = {};
            continue;
        }
        // The crowd is weighed once, on the first call after the tile was entered. The slot is
        // then kept for 99 more calls, whether or not a ditch was lit, and in that time
        // watch_attacker_tile refuses the same tile.
        if (w.countdown == kWatchTicks) {
            if (attackers_outnumber(w.tile, defender)) light_pitch_ditch(w.tile);
            w.countdown = kWatchTicks - 1;
            continue;
        }
        if (--w.countdown <= 0) w = {};
    }
}

// Picks the nearest defending archer with a clear shot at the ditch under this tile and sets him
// to fire at it. Nothing happens when the tile has no ditch or no archer qualifies.
void SiegeAi::light_pitch_ditch(int32_t tile) {
    const int32_t ditch = world_map.find_pitch_ditch(tile);
    if (ditch <= 0 || ditch >= kPitchDitchRows) return;
    const int32_t dx = siege_map::tile_x(tile), dy = siege_map::tile_y(tile);
    const int32_t height = world_map.height_layer[size_t(tile)];
    // One above the reach, so that the strict comparison below still accepts a distance of exactly
    // 2500.
    int32_t best = 0, best_d = kDitchReach + 1;
    for (int32_t row = 1; row < kChimpRows; ++row) {
        const Chimp& c = chimp_table[row];
        if (!alive(c) || !is_archer(c.type) || !is_defender_player(c.player)) continue;
        // The first field is the flag refresh_archer_fire sets when a type 14 fly is near the
        // archer. One who already aims at a ditch is left to it, so a second ditch gets another
        // archer.
        if (c.behaviour_1037[0] == 0 || c.target_type == kPitchDitchTarget) continue;
        const int32_t d = (c.tile_x - dx) * (c.tile_x - dx) + (c.tile_y - dy) * (c.tile_y - dy);
        // The cheap distance test comes first, so the line of flight is traced only for an archer
        // nearer than the best so far. At equal distance the lower row keeps the task.
        if (d >= best_d) continue;
        // The shot starts 30 above the archer's own height and ends in the middle of the tile: at
        // 8 units a tile, tile 10 becomes 84.
        if (fly_table.check_line_of_flight(c.pixel_x, c.pixel_y, c.z + c.jump + 30, dx * 8 + 4,
                                           dy * 8 + 4, height) <= 0) {
            continue;
        }
        best = row, best_d = d;
    }
    if (best == 0) return;
    aim_archer_at_ditch(chimp_table[best], ditch);
    chimp_table.stop_chimp_path(best);
    // Set last, so that the archer ends in this state whatever the two calls before it did to his
    // status.
    chimp_table[best].ai_status = kFireAim;
}

void SiegeAi::refresh_archer_fire() {
    for (int32_t row = 1; row < kChimpRows; ++row) {
        Chimp& c = chimp_table[row];
        if (!alive(c) || !is_archer(c.type) || !is_defender_player(c.player)) continue;
        c.behaviour_1037[0] =
            fly_table.is_type14_fly_near(c.tile_x, c.tile_y, c.z + c.jump) ? 1 : 0;
    }
}

void SiegeAi::defenders_pour_oil() {
    MapSearch& m = map_search;
    for (int32_t row = 1; row < kChimpRows; ++row) {
        Chimp& c = chimp_table[row];
        if (!alive(c) || c.type != CHIMP_ENGINEER || c.ai_status != kOilReady ||
            !is_defender_player(c.player) || c.tile_index < 0 || c.tile_index >= kTileCount) {
            continue;
        }
        // The search leaves its answer in fields of map_search that the next engineer's search
        // overwrites, so they are read at once. An engineer above height 110 looks 5 tiles out,
        // any other 3.
        m.count_team_chimps_in_reach(c.player, 0, 0, c.tile_index, c.z > 110 ? 5 : 3);
        // Both limits must be met: a single enemy does not draw the oil however many points he
        // brings, nor do two who together bring fewer than 10.
        if (m.reach_points < 10 || m.reach_count < 2 || !ChimpTable::valid_row(m.reach_first_chimp))
            continue;
        const Chimp& e = chimp_table[m.reach_first_chimp];
        c.target_type = kPourTarget;
        // The tile is copied, so the oil is aimed at where that enemy stood at this moment and
        // does not follow him.
        c.target_x = e.tile_x;
        c.target_y = e.tile_y;
        c.anim_frame = kOilFrame;
    }
}

// Sorts the defending archers and crossbowmen into those who hold a wall tile and the spares on
// the ground who can replace them. Arab archers are in neither list.
void SiegeAi::list_wall_posts() {
    wall_post_count = 0;
    spare_archer_count = 0;
    for (int32_t row = 1; row < kChimpRows; ++row) {
        const Chimp& c = chimp_table[row];
        if (!alive(c) || (c.type != CHIMP_ARCHER && c.type != CHIMP_XBOWMAN) ||
            !is_defender_player(c.player)) {
            continue;
        }
        if (on_raised_tile(c)) {
            const Tribe* t = tribe_table.in_use(c.tribe);
            // A man whose tribe has a route is only passing over the wall, so his tile is no post.
            // He does not become a spare either, since the other branch is for men on the ground.
            if (wall_post_count < int32_t(wall_posts.size()) && (!t || t->route_mode == 0))
                wall_posts[size_t(wall_post_count++)] = {c.tile_index, c.serial, int16_t(row), {}};
        } else if (spare_archer_count < int32_t(spare_archers.size())) {
            leave_tribe(row);
            spare_archers[size_t(spare_archer_count++)] = int16_t(row);
        }
    }
}

// Sends spares to posts whose holder is gone. Each post gets at most one man per call, and the
// work ends when the spares run out.
void SiegeAi::refill_wall_posts() {
    if (keep_guarded) return;
    const int32_t posts = std::clamp<int32_t>(wall_post_count, 0, int32_t(wall_posts.size()));
    for (int32_t i = 0; i < posts && spare_archer_count > 0; ++i) {
        WallPost& p = wall_posts[size_t(i)];
        // A chimp row can be used again by somebody else, so the row alone proves nothing; the
        // serial must match the one noted with the post.
        if (ChimpTable::valid_row(p.row) && chimp_table[p.row].serial == p.serial) continue;
        // A post whose wall has been knocked down is skipped and costs no spare.
        if (p.tile < 0 || p.tile >= kTileCount ||
            !(world_map.logic_layer[size_t(p.tile)] & kRaised))
            continue;
        // Spares are taken from the end: of rows 12, 40 and 77, 77 is tried first. One who has
        // died meanwhile is dropped for good and the next is tried for the same post.
        while (spare_archer_count > 0) {
            const int32_t row = spare_archers[size_t(--spare_archer_count)];
            if (!ChimpTable::valid_row(row) || !alive(chimp_table[row])) continue;
            Chimp& c = chimp_table[row];
            // The post is signed over before the man arrives, so the next call sees it as held and
            // sends nobody else.
            p.serial = c.serial;
            p.row = int16_t(row);
            c.ai_status = kWalkToPost;
            chimp_table.chimp_move_to(row, siege_map::tile_x(p.tile), siege_map::tile_y(p.tile), 0);
            break;
        }
    }
}

void SiegeAi::guard_keep() {
    int32_t gx = 0, gy = 0;
    // Asked before any tribe is allocated, so a keep without a place to stand leaves no empty
    // tribes behind.
    if (!siege_map::keep_stand_tile(defender, gx, gy)) return;
    const int32_t swords = tribe_table.alloc_tribe(defender);
    const int32_t bows = tribe_table.alloc_tribe(defender);
    if (swords) tribe_table.rows[size_t(swords)].kind = 8;
    if (bows) tribe_table.rows[size_t(bows)].kind = 3;
    for (int32_t row = 1; row < kChimpRows; ++row) {
        const Chimp& c = chimp_table[row];
        if (!alive(c) || !is_defender_player(c.player)) continue;
        const bool foot =
            c.type == CHIMP_SWORDSMAN || c.type == CHIMP_SPEARMAN || c.type == CHIMP_MACEMAN;
        // Shooters on walls keep their posts; only those on the ground are called to the keep.
        const bool shooter =
            (c.type == CHIMP_ARCHER || c.type == CHIMP_XBOWMAN) && !on_raised_tile(c);
        if (!foot && !shooter) continue;
        // 18 across and 12 down make 30 and the man joins; 18 and 13 make 31 and he stays away.
        if (std::abs(c.tile_x - gx) + std::abs(c.tile_y - gy) > kGuardReach) continue;
        // Only swordsmen go to the first tribe. Spearmen and macemen join the archers and
        // crossbowmen in the second.
        const int32_t to = c.type == CHIMP_SWORDSMAN ? swords : bows;
        // Tested before leave_tribe, so that a man keeps his old tribe when the new one could not
        // be allocated.
        if (to == 0) continue;
        leave_tribe(row);
        tribe_table.add_chimp_to_tribe(row, to);
    }
    for (const int32_t t : {swords, bows}) {
        if (t == 0) continue;
        Tribe& tr = tribe_table.rows[size_t(t)];
        // The swordsmen stand one tile further along y than the bows. A tribe that nobody joined
        // gets no order and is marked empty instead.
        if (tr.member_count > 0)
            tribe_table.move_tribe_to(t, gx, gy + (t == swords ? 1 : 0), 0, 0, 0);
        else
            tr.state = TRIBE_STATE_EMPTY;
    }
}

void SiegeAi::make_sortie_groups() {
    // Each array has room for every chimp row and a row is entered at most once, so neither can
    // overflow.
    std::array<int16_t, kChimpRows> maces{}, knights{};
    int32_t m = 0, k = 0;
    for (int32_t row = 1; row < kChimpRows; ++row) {
        const Chimp& c = chimp_table[row];
        if (!alive(c) || !is_defender_player(c.player)) continue;
        if (c.type == CHIMP_MACEMAN) {
            leave_tribe(row);
            maces[size_t(m++)] = int16_t(row);
        } else if (c.type == CHIMP_KNIGHT) {
            leave_tribe(row);
            knights[size_t(k++)] = int16_t(row);
        }
    }
    // Groups grow with the force: 23 macemen march by 8 as 8, 8 and 7, and 15 knights by 4 as 4,
    // 4, 4 and 3.
    const int32_t mace_size = m <= 20 ? 5 : m <= 40 ? 8 : 10;
    const int32_t knight_size = k <= 12 ? 2 : k <= 18 ? 4 : 6;
    form_groups(mace_groups, std::span(maces).first(size_t(m)), mace_size, defender, 9);
    form_groups(knight_groups, std::span(knights).first(size_t(k)), knight_size, defender, 10);
}

// Tried once a cycle, at tick 70. From the fourth finished cycle on, a group leaves when the low
// three bits of the random value are all zero, one value in eight.
void SiegeAi::send_mace_sortie() {
    if (mace_groups.count <= 0 || defence_cycles < 4 || (random_table.secondary_value & 7) != 0)
        return;
    // The group formed last goes first, and it is off the list before its tribe is tested, so a
    // group wiped out earlier uses up this turn.
    const int32_t t = mace_groups.tribes[size_t(--mace_groups.count)];
    if (!tribe_table.in_use(t)) return;
    tribe_table.rows[size_t(t)].stance = 2;
    // In the combat campaign before mission 15 the group changes its stance but gets no marching
    // order.
    if (game_session.game_mode != GAME_MODE_COMBAT_CAMPAIGN || game_session.current_mission >= 15) {
        const int32_t f = chimp_table.find_player_fighter(attacker);
        if (ChimpTable::valid_row(f))
            tribe_table.move_tribe_to(t, chimp_table[f].tile_x, chimp_table[f].tile_y, 0, 0, 0);
    }
}

// Knights wait longer than maces: at least ten finished cycles, and siege engines on the
// attacker's side. After 100 cycles they ride out even without engines.
void SiegeAi::send_knight_sortie() {
    if (knight_groups.count <= 0 || defence_cycles <= 9 || (random_table.secondary_value & 7) != 0)
        return;
    const bool engines_out = attacker >= 1 && attacker < kPlayerRows &&
                             players.records[size_t(attacker)].siege_engines_previous > 0;
    if (!engines_out && defence_cycles < 100) return;
    const int32_t t = knight_groups.tribes[size_t(--knight_groups.count)];
    if (!tribe_table.in_use(t)) return;
    tribe_table.rows[size_t(t)].stance = 2;
    // Engines are the first choice and any fighter of the attacker the second. With neither found,
    // the group only keeps its new stance.
    int32_t target = chimp_table.find_player_siege_engine(attacker);
    if (!ChimpTable::valid_row(target)) target = chimp_table.find_player_fighter(attacker);
    if (ChimpTable::valid_row(target))
        tribe_table.move_tribe_to(t, chimp_table[target].tile_x, chimp_table[target].tile_y, 0, 0,
                                  0);
}
