#include "app/map_showcase.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "app/win_main.h"
#include "behaviours/siege_engines.h"
#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"
#include "engine/core/math_helper.h"
#include "engine/gfx/display.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/input/input.h"
#include "rules/game_session.h"
#include "rules/game_tick.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "ui/map_view.h"
#include "ui/screen_manager.h"
#include "world/fly_table.h"
#include "world/veg_table.h"
#include "world/world_map.h"

namespace {

// Sprite files of the stand-in set the scene draws from.
constexpr int32_t kLand = 2, kSea = 5, kCastle = 52;
constexpr int32_t kCentre = 200;
constexpr int32_t kKnightRider = 110, kCarriedShield = 104;

int32_t tile_of(int32_t x, int32_t y) {
    return map_rows.tile_index(x, y);
}

void set_ground(int32_t x, int32_t y, uint32_t logic, int32_t height, int32_t image) {
    if (!map_rows.is_tile_in_play_area(x, y)) return;
    const size_t t = size_t(tile_of(x, y));
    world_map.logic_layer[t] = logic;
    world_map.height_layer[t] = uint8_t(height);
    world_map.tile_gfx_layer[t] = uint16_t(image);
}

// Structures placed by the game's own placement service, as a player's placing chore would:
// the keep, its stores, workshops, farms, a church and towers on the castle's flat ground.
struct ShowStructure {
    int32_t type, x, y;
};
constexpr std::array<ShowStructure, 26> kStructures = {{
    {STRUCT_KEEP2, 200, 200},
    {STRUCT_GRANARY, 207, 193},
    {STRUCT_GOODS_YARD, 193, 193},
    {STRUCT_ARMOURY, 193, 207},
    {STRUCT_TOWER1, 208, 208},
    {STRUCT_BARRACKS, 178, 200},
    {STRUCT_CHURCH1, 220, 201},
    {STRUCT_INN, 192, 222},
    {STRUCT_MILL, 184, 222},
    {STRUCT_WOODCUTTERS_HUT, 216, 209},
    {STRUCT_FLETCHERS_WORKSHOP, 220, 190},
    {STRUCT_BAKERS_WORKSHOP, 214, 222},
    {STRUCT_WELL, 178, 190},
    {STRUCT_WHEATFARM, 170, 176},
    {STRUCT_APPLEFARM, 164, 214},
    {STRUCT_TOWER1, 182, 182},
    {STRUCT_HUNTERS_HUT, 150, 190},
    {STRUCT_BLACKSMITHS_WORKSHOP, 226, 210},
    {STRUCT_QUARRY, 206, 228},
    {STRUCT_IRON_MINE, 228, 196},
    // The military corner: stables, a catapult tent and three punishments (the town's fear
    // level comes to -3).
    {STRUCT_STABLES, 190, 172},
    {STRUCT_CATAPULT, 198, 174},
    {STRUCT_GALLOWS, 204, 176},
    {STRUCT_STOCKS, 207, 176},
    {STRUCT_DUNGEON, 205, 180},
    {STRUCT_HOUSE1, 170, 196},
}};

// Three of the large gardens north of the keep, so that the lady's stroll goes from one to the
// next.
constexpr int32_t kLargeGarden = 169;
constexpr std::array<std::pair<int32_t, int32_t>, 3> kGardens = {
    {{198, 188}, {203, 188}, {200, 193}}};

void place_structures() {
    players[1].goods[GOODS_GOLD] = 100000;
    for (int32_t g : {GOODS_WOOD, GOODS_STONE, GOODS_IRON})
        players[1].goods[size_t(g)] = 5000;
    for (const ShowStructure& s : kStructures) {
        const int32_t kind = structure_type_to_build_kind(s.type);
        const int32_t side = footprint_size_of_build_kind(kind);
        if (side < 1) continue;
        // The scene's ground is painted clear for them; the site rules (fertile ground, the
        // height tolerance) are the placing player's business, not the scene's.
        // Facing 15: none, as the placement sends for every kind but the wall-side workshops.
        world_map.skip_site_check = 1;
        world_map.place_structure(1, s.x, s.y, kind, side, 15);
    }
    for (const auto& [x, y] : kGardens) {
        world_map.skip_site_check = 1;
        world_map.place_structure(1, x, y, kLargeGarden, footprint_size_of_build_kind(kLargeGarden),
                                  15);
    }
}

// The workshops, producers and the military corner run their own handlers in the game's ticks.
bool works_by_its_handler(const Structure& s) {
    const bool workshop = s.type >= STRUCT_FLETCHERS_WORKSHOP && s.type <= STRUCT_BREWERS_WORKSHOP;
    const bool military = s.type == STRUCT_STABLES || s.type == STRUCT_CATAPULT ||
                          s.type == STRUCT_GALLOWS || s.type == STRUCT_STOCKS ||
                          s.type == STRUCT_DUNGEON;
    return workshop || military || s.type == STRUCT_QUARRY || s.type == STRUCT_IRON_MINE;
}

// Their workers report in at every place before each structure tick, as they do in the chimp
// tick of a played game.
void report_in_then_tick_structures() {
    for (int32_t row = 1; row < structure_table.row_limit && row < kStructureRows; ++row) {
        Structure& s = structure_table[row];
        if (s.state == STRUCT_STATE_FREE || !works_by_its_handler(s)) continue;
        s.worker_here = {1, 1, 1, 0};
        s.step_size = 1;
    }
    structure_table.tick();
}

void report_workers_in_every_tick() {
    for (TickStep& step : game_tick_steps.simulation)
        if (std::strcmp(step.name, "StructureTable::tick") == 0)
            step.run = report_in_then_tick_structures;
}

// A fire set in the inn by another player, and the north tower brought down by hits until only
// its ruin stands: the structure fire and the damage code of a played game do the rest, so the
// inn burns on in the ticks and the ruin stays.
void burn_and_batter() {
    if (const int32_t inn = structure_table.find_structure_of_type(1, STRUCT_INN)) {
        structure_table[inn].fire_guard = 0;
        structure_table.set_structure_on_fire(inn, 2, 0);
    }
    constexpr int32_t kTowerX = 182, kTowerY = 182;
    const int32_t tile = tile_of(kTowerX, kTowerY);
    for (int32_t hit = 0; hit < 100 && world_map.structure_layer[size_t(tile)] != 0; ++hit) {
        const int32_t row = world_map.structure_layer[size_t(tile)];
        if (structure_table[row].type != STRUCT_TOWER1) break;
        world_map.damage_tile(tile, kTowerX, kTowerY, 200, 0, 2, 0, 0);
    }
}

// Two engineers inside the catapult tent, as their own routine leaves them when they arrive: the
// tent turns into its catapult once their work is done.
void staff_tent() {
    const int32_t row = structure_table.find_structure_of_type(1, STRUCT_CATAPULT);
    if (row == 0) return;
    Structure& s = structure_table[row];
    for (size_t slot = 0; slot < 2; ++slot) {
        const int32_t chimp = chimp_table.create_chimp(1, 1, s.tile_x * 8, s.tile_y * 8,
                                                       s.base_height, CHIMP_ENGINEER);
        if (chimp <= 0) return;
        chimp_table[chimp].new_type = CHIMP_ENGINEER;
        chimp_table.activate_chimp(chimp);
        chimp_table.chimp_enter_building(chimp);
        Chimp& c = chimp_table[chimp];
        c.work_structure = int16_t(row);
        c.work_serial = s.serial;
        s.worker[slot] = int16_t(chimp);
        s.worker_serial[slot] = c.serial;
        ++s.workers_present;
    }
}

// People of several kinds made by the chimp table, each walking to and fro between two tiles
// through the game's own route finding and walking, in the players' colours.
struct ShowWalker {
    int32_t row;
    int32_t from_x, from_y, to_x, to_y;
};
std::array<ShowWalker, 48> walkers;
int32_t walker_count;
// A calm scene: every player on one team, no walkers about, no fires and no arrows from the
// towers, so that the household and the townsfolk are seen at their own steps (among the
// walkers are ladies, jesters and priests, and a worker turned back by fire dies).
bool showcase_calm;

// The household and the townsfolk at their own routines: the lady strolls to the garden with the
// lord walking beside her, the children of a house play chase, and the priest goes out to bless
// a worker who stands by the church.
int32_t show_chimp(int32_t type, int32_t x, int32_t y, int16_t step) {
    const int32_t row = chimp_table.create_chimp(
        1, 1, x * 8, y * 8, world_map.height_layer[size_t(tile_of(x, y))], type);
    if (row <= 0) return 0;
    // Activation takes on the type waiting in `new_type`: unset, it would be type 0's.
    chimp_table[row].new_type = int16_t(type);
    chimp_table.activate_chimp(row);
    chimp_table[row].ai_status = step;
    chimp_table[row].rest_mode = 1;
    return row;
}

// A worker of the type at the structure's door, hired there as the hiring leaves him: his
// workplace, its door as his work tile, and his slot in it.
int32_t staff(int32_t structure, int32_t type, int16_t step) {
    const Structure& s = structure_table[structure];
    const int32_t row = show_chimp(type, s.access_x, s.access_y, step);
    if (row == 0) return 0;
    Chimp& c = chimp_table[row];
    c.work_structure = int16_t(structure);
    c.work_serial = s.serial;
    c.work_x = s.access_x, c.work_y = s.access_y;
    structure_table.attach_worker(structure, row, 0);
    return row;
}

// The smith works inside his shop (the forge glows, the door stands open); the baker is out at
// his door (the chimney smokes all the same). Both are hired as any worker is, with the door as
// their work tile: without one they could not walk back to work and would die on the spot.
void staff_workshops() {
    constexpr struct {
        int32_t structure, chimp;
        int16_t job_step;
        bool inside;
    } kStaff[] = {{STRUCT_BLACKSMITHS_WORKSHOP, CHIMP_BLACKSMITH, 5, true},
                  {STRUCT_BAKERS_WORKSHOP, CHIMP_BAKER, 0, false}};
    for (const auto& w : kStaff) {
        const int32_t shop = structure_table.find_structure_of_type(1, w.structure);
        const int32_t worker = shop ? staff(shop, w.chimp, w.job_step) : 0;
        // Gone in, as his routine leaves him once he has carried his iron through the door.
        if (worker != 0 && w.inside) chimp_table.chimp_enter_building(worker);
    }
}

void start_household() {
    const int32_t keep = structure_table.find_structure_of_type(1, STRUCT_KEEP2);
    const int32_t garden = structure_table.find_structure_of_type(1, STRUCT_GARDEN);
    const int32_t house = structure_table.find_structure_of_type(1, STRUCT_HOUSE1);
    const int32_t church = structure_table.find_structure_of_type(1, STRUCT_CHURCH1);
    if (keep == 0 || garden == 0 || house == 0 || church == 0) return;
    PlayerRecord& r = players[1];
    r.popular = 10000;
    constexpr int16_t kStrolling = 3, kGathering = 16, kResting = 1, kToBless = 8;
    const Structure& k = structure_table[keep];
    const int32_t lady = show_chimp(CHIMP_LADY, k.access_x, k.access_y, kStrolling);
    // Both on the door's tile: the tile beside it is the keep's own, and no route starts there.
    const int32_t lord = show_chimp(CHIMP_LORD, k.access_x, k.access_y, kStrolling);
    for (const int32_t row : {lady, lord}) {
        if (row == 0) return;
        Chimp& c = chimp_table[row];
        c.work_structure = int16_t(keep);
        c.work_x = k.access_x, c.work_y = k.access_y;
        c.target_object = int16_t(garden);
    }
    r.lady_chimp = {lady, chimp_table[lady].serial};
    r.lord_chimp = {lord, chimp_table[lord].serial};
    const Structure& h = structure_table[house];
    for (int32_t i = 0; i < 6; ++i) {
        // At the house's door, where the families spawner puts them.
        const int32_t child =
            show_chimp(CHIMP_CHILD, h.access_x, h.access_y, i == 0 ? kGathering : kResting);
        if (child == 0) continue;
        chimp_table[child].work_structure = int16_t(house);
        chimp_table[child].work_serial = h.serial;
    }
    // The one he blesses is the woodcutter of the hut beside the church, at his door as he sets
    // out (a peasant standing about would soon be hired away).
    const Structure& ch = structure_table[church];
    const int32_t hut = structure_table.find_structure_of_type(1, STRUCT_WOODCUTTERS_HUT);
    const int32_t worker = hut ? staff(hut, CHIMP_WOODCUTTER, 0) : 0;
    const int32_t priest = show_chimp(CHIMP_PRIEST, ch.access_x, ch.access_y, kToBless);
    if (worker == 0 || priest == 0) return;
    Chimp& p = chimp_table[priest];
    p.work_structure = int16_t(church);
    p.work_serial = ch.serial;
    p.work_x = ch.access_x, p.work_y = ch.access_y;
    p.target_chimp = int16_t(worker);
    p.target_serial = chimp_table[worker].serial;
}

// The miller leaves the mill with a sack of flour for the goods yard, and the hunter sets out
// from his hut west of the town after a herd of deer on the open grass, his dog (which the hut
// gives a hunter) at his heels.
constexpr int16_t kMillerSettingOff = 7;
constexpr int32_t kDeerHerd = 220, kDeerX = 136, kDeerY = 178;

void start_trades() {
    if (const int32_t mill = structure_table.find_structure_of_type(1, STRUCT_MILL))
        staff(mill, CHIMP_MILLER, kMillerSettingOff);
    const int32_t hut = structure_table.find_structure_of_type(1, STRUCT_HUNTERS_HUT);
    if (hut == 0) return;
    tribe_table.spawn_animal_pack(kDeerHerd, kDeerX, kDeerY,
                                  world_map.height_layer[size_t(tile_of(kDeerX, kDeerY))]);
    staff(hut, CHIMP_HUNTER, 0);
}

void place_walkers() {
    constexpr std::array<int32_t, 12> types = {CHIMP_PEASANT, CHIMP_ARCHER,     CHIMP_SPEARMAN,
                                               CHIMP_MACEMAN, CHIMP_SWORDSMAN,  CHIMP_KNIGHT,
                                               CHIMP_PRIEST,  CHIMP_WOODCUTTER, CHIMP_MONK,
                                               CHIMP_LADY,    CHIMP_JESTER,     CHIMP_COW};
    walker_count = 0;
    for (int32_t i = 0; i < int32_t(walkers.size()); ++i) {
        const int32_t x = 176 + (i * 7) % 44, y = 178 + (i * 11) % 44;
        const int32_t tx = 176 + (i * 13 + 9) % 44, ty = 178 + (i * 5 + 17) % 44;
        if (!map_rows.is_tile_in_play_area(x, y)) continue;
        const uint32_t logic = world_map.logic_layer[size_t(tile_of(x, y))];
        if (logic & (LOGIC_BLOCKED | LOGIC_WALL | LOGIC_SEA | LOGIC_WATER)) continue;
        const int32_t player = 1 + i % 4;
        const int32_t row = chimp_table.create_chimp(player, player, x * 8, y * 8,
                                                     world_map.height_layer[size_t(tile_of(x, y))],
                                                     types[size_t(i) % types.size()]);
        if (row <= 0) continue;
        chimp_table[row].selected = int16_t(i % 6 == 0 ? 1 : 0);
        chimp_table[row].hp_tenths = int16_t(4 + i % 7);
        // The rider on each knight's horse, and a shield carried by every fifth walker.
        Chimp& c = chimp_table[row];
        if (c.type == CHIMP_KNIGHT) c.layer2_gm1 = kKnightRider;
        if (i % 5 == 2) {
            c.drawing_kind = 4;
            c.extra_gm1 = kCarriedShield, c.extra_frame = 1 + i % 8, c.extra_lift = 14;
        }
        walkers[size_t(walker_count++)] = {row, x, y, tx, ty};
        chimp_table.chimp_move_to(row, tx, ty, 0);
    }
}

// The siege corner, on open ground south of the castle: a stretch of wall of player 1's, where
// player 2's laddermen raise their ladders against it and his macemen go for its top, player
// 1's engineer on the wall pours his oil at its foot (the scene's hand fills his pot again every
// few seconds), player 2's tunneler digs a tunnel under it, and player 2's knights charge along
// it. Their own routines do the rest.
constexpr int32_t kSiegeX = 196, kSiegeWallY = 240;
int32_t siege_pourer;

int32_t siege_chimp(int32_t player, int32_t type, int32_t x, int32_t y, int16_t step) {
    const int32_t row = chimp_table.create_chimp(
        player, player, x * 8, y * 8, world_map.height_layer[size_t(tile_of(x, y))], type);
    if (row <= 0) return 0;
    // Activation takes the row's type from its new-type word, which a fresh row leaves 0.
    chimp_table[row].new_type = int16_t(type);
    chimp_table.activate_chimp(row);
    chimp_table[row].order_pending = 0;
    chimp_table[row].ai_status = step;
    return row;
}

void arm_pourer() {
    if (siege_pourer == 0) return;
    Chimp& c = chimp_table[siege_pourer];
    if (c.status != CHIMP_STATUS_ALIVE || c.type != CHIMP_ENGINEER) return;
    c.load = 1;
    c.ai_status = 10;  // pouring
    c.anim_frame_no = 0;
    c.target_x = int16_t(kSiegeX), c.target_y = int16_t(kSiegeWallY + 2);
}

// A straight stretch of wall 21 tiles long round x on row y, raised by `rise` over the ground
// and owned by `owner_layer` (0: player 1).
void paint_wall_row(int32_t x0, int32_t y, int32_t rise, uint8_t owner_layer) {
    WorldMap& w = world_map;
    const int32_t castle = sprite_bank.first_image[kCastle];
    for (int32_t x = x0 - 10; x <= x0 + 10; ++x) {
        const size_t t = size_t(tile_of(x, y));
        w.logic_layer[t] = LOGIC_WALL;
        w.height_layer[t] = int16_t(w.height_layer[t] + rise);
        w.owner_layer[t] = owner_layer;
        w.tile_gfx_layer[t] = uint16_t(castle + 100 + x % 3);
        w.upper_gfx_layer[t] = w.side_gfx_layer[size_t(tile_of(x + 1, y + 1))];
    }
}

void paint_siege_wall() {
    paint_wall_row(kSiegeX, kSiegeWallY, 0, 0);
}

void stage_troop_siege() {
    paint_siege_wall();
    for (const int32_t dx : {-3, 1, 5})
        siege_chimp(2, CHIMP_LADDERMAN, kSiegeX + dx, kSiegeWallY + 1, AI_STATUS_SIEGE_WALK);
    for (const int32_t dx : {-4, -2, 0, 2, 4}) {
        if (const int32_t m = siege_chimp(2, CHIMP_MACEMAN, kSiegeX + dx, kSiegeWallY + 4, 0))
            chimp_table.chimp_move_to(m, kSiegeX + dx, kSiegeWallY, 0);
    }
    siege_pourer = siege_chimp(1, CHIMP_ENGINEER, kSiegeX, kSiegeWallY, 0);
    arm_pourer();
    if (const int32_t t = siege_chimp(2, CHIMP_TUNNELER, kSiegeX - 7, kSiegeWallY + 7, 3)) {
        chimp_table.chimp_move_to(t, kSiegeX - 7, kSiegeWallY - 7, 2);
        chimp_table[t].underground = 1;
    }
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t y = kSiegeWallY + 6 + i;
        const int32_t k = siege_chimp(2, CHIMP_KNIGHT, kSiegeX - 14 + 2 * i, y, 0);
        if (k == 0) continue;
        chimp_table[k].target_type = 4;  // riding at an enemy
        chimp_table.chimp_move_to(k, kSiegeX + 14, y, 0);
        chimp_table[k].ai_status = AI_STATUS_WALK;
    }
}

// The hired troops' corner, south-west of the siege: player 1's assassin throws his hook at a
// raised stretch of wall and climbs it while another slides down its far side, his slaves put
// their torches to player 2's wooden hut, and his horse archers gallop past player 2's
// spearmen shooting. Their own routines do the rest.
constexpr int32_t kHiredX = 160, kHiredWallY = 250, kHiredWallRise = 150;

// An assassin at the wall's foot (or on its top) set to climb onto the tile beside him.
void start_rope(int32_t x, int32_t y, int32_t to_y, bool up) {
    const int32_t a = siege_chimp(1, CHIMP_ASSASSIN, x, y, AI_STATUS_WALK);
    if (a == 0) return;
    Chimp& c = chimp_table[a];
    c.facing = int16_t(up ? 0 : 4);
    c.next_tile_x = int16_t(x), c.next_tile_y = int16_t(to_y);
    c.next_tile_index = tile_of(x, to_y);
    const int32_t rise = world_map.height_layer[size_t(tile_of(x, kHiredWallY))] -
                         world_map.height_layer[size_t(tile_of(x, kHiredWallY + 1))];
    chimp_table.start_climb(a, up, rise, 2);
}

void stage_hired_troops() {
    paint_wall_row(kHiredX, kHiredWallY, kHiredWallRise, 1);  // player 2's
    start_rope(kHiredX - 3, kHiredWallY + 1, kHiredWallY, true);
    start_rope(kHiredX + 4, kHiredWallY, kHiredWallY - 1, false);
    world_map.skip_site_check = 1;
    world_map.last_placed_structure = 0;
    const int32_t hut_kind = structure_type_to_build_kind(STRUCT_WOODCUTTERS_HUT);
    world_map.place_structure(2, kHiredX + 2, kHiredWallY + 8, hut_kind,
                              footprint_size_of_build_kind(hut_kind), 0);
    if (const int32_t hut = world_map.last_placed_structure) {
        structure_table[hut].fire_guard = 0;
        // Beside the hut's first column, each at a tile of it.
        const int32_t hx = structure_table.tile_x(hut), hy = structure_table.tile_y(hut);
        for (const int32_t dy : {0, 1}) {
            const int32_t v = siege_chimp(1, CHIMP_SLAVE, hx - 1, hy + dy, AI_STATUS_ATTACK_TILE);
            if (v == 0) continue;
            Chimp& c = chimp_table[v];
            c.target_x = int16_t(hx), c.target_y = int16_t(hy + dy);
            c.target_tile = tile_of(hx, hy + dy);
        }
    }
    for (const int32_t dx : {-2, 0, 2})
        siege_chimp(2, CHIMP_SPEARMAN, kHiredX + dx, kHiredWallY + 20, 1);
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t y = kHiredWallY + 14 + i;
        const int32_t h = siege_chimp(1, CHIMP_HORSE_ARCHER, kHiredX - 24 + 2 * i, y, 0);
        if (h == 0) continue;
        chimp_table[h].enemyD = 64;  // the band is in sight as they set off
        chimp_table.chimp_move_to(h, kHiredX + 30, y, 0);
        chimp_table[h].ai_status = AI_STATUS_WALK;
    }
}

// The wall fight, east of the siege corner: player 1's archers on a raised stretch of his wall
// shoot at player 2's macemen, who hack at its foot. Their own routines do the rest.
constexpr int32_t kFightX = 250, kFightWallY = 250, kFightWallRise = 90;

void stage_wall_fight() {
    paint_wall_row(kFightX, kFightWallY, kFightWallRise, 0);
    // The archers stand along the east half, the macemen hack at the west half: the arrows fly
    // the length of the wall between them.
    for (const int32_t dx : {3, 5, 7, 9})
        siege_chimp(1, CHIMP_ARCHER, kFightX + dx, kFightWallY, 0);
    for (const int32_t dx : {-9, -8, -7, -6, -5, -4}) {
        const int32_t m =
            siege_chimp(2, CHIMP_MACEMAN, kFightX + dx, kFightWallY + 1, AI_STATUS_ATTACK_TILE);
        if (m == 0) continue;
        Chimp& c = chimp_table[m];
        c.target_x = int16_t(kFightX + dx), c.target_y = int16_t(kFightWallY);
        c.target_tile = tile_of(kFightX + dx, kFightWallY);
    }
}

// Fire in a corner of the wood, gulls over the sea shore and, every second, arrows from the
// towers toward the fields: flies of the fly table, moved by the game tick.
void start_flies() {
    for (auto [x, y] : {std::pair{216, 186}, std::pair{217, 187}, std::pair{215, 188}})
        fly_table.start_fire(0, x * 8 + 4, y * 8 + 4, 0, 200);
    for (auto [x, y] : {std::pair{232, 184}, std::pair{238, 196}})
        fly_table.add_circling_fly(x * 8, y * 8);
}

void shoot_arrows() {
    constexpr std::array<std::array<int32_t, 4>, 2> shots = {
        {{208, 208, 222, 230}, {182, 182, 168, 196}}};
    for (const auto& s : shots)
        fly_table.spawn_fly(0, 1, 0, s[0] * 8 + 4, s[1] * 8 + 4, 40, s[2] * 8 + 4, s[3] * 8 + 4, 8,
                            FLY_ARROW, 0);
}

// A walker that has arrived turns back toward where it came from.
void turn_walkers() {
    for (int32_t i = 0; i < walker_count; ++i) {
        ShowWalker& w = walkers[size_t(i)];
        if (chimp_table[w.row].status == CHIMP_STATUS_FREE || !chimp_table.chimp_is_settled(w.row))
            continue;
        std::swap(w.from_x, w.to_x);
        std::swap(w.from_y, w.to_y);
        chimp_table.chimp_move_to(w.row, w.to_x, w.to_y, 0);
    }
}

// The world's own refreshers choose the ground, shore, wall and cliff images of what was painted.
void refresh_world() {
    WorldMap& w = world_map;
    w.apply_display_heights();
    w.request_world_refresh();
    w.refresh_height_flags();
    w.terrain_blend_request = 1;
    w.refresh_terrain_blends();
    w.refresh_tile_graphics();
    w.refresh_terrain_blend_blocks();
}

// A wall ring round the keep, in the castle pieces, with the cliff face of the ground beside it
// under each piece.
void paint_walls() {
    WorldMap& w = world_map;
    const int32_t castle = sprite_bank.first_image[kCastle];
    for (int32_t k = 0; k < 29; ++k) {
        for (auto [x, y] : {std::pair{186 + k, 186}, std::pair{186 + k, 214},
                            std::pair{186, 186 + k}, std::pair{214, 186 + k}}) {
            const size_t t = size_t(tile_of(x, y));
            const size_t beside = size_t(tile_of(x + 1, y + 1));
            w.logic_layer[t] = LOGIC_WALL;
            w.height_layer[t] = 8;
            w.display_height_layer[t] = uint8_t(w.display_height_table[8]);
            w.tile_gfx_layer[t] = uint16_t(castle + 100 + k % 3);
            w.upper_gfx_layer[t] = w.side_gfx_layer[beside];
        }
    }
}

// The siege corner: a computer player's engines at the castle, each with its crew hidden
// inside, run by their own routines in the game's ticks.
constexpr int32_t kBesieger = 2;

int32_t place_engine(int32_t type, int32_t x, int32_t y, int16_t crew, int16_t state) {
    const int32_t h = world_map.height_layer[size_t(tile_of(x, y))];
    const int32_t row = chimp_table.create_chimp(kBesieger, kBesieger, x * 8, y * 8, h, type);
    if (row <= 0) return 0;
    Chimp& e = chimp_table[row];
    e.status = CHIMP_STATUS_ALIVE;
    e.ai_status = state;
    for (int16_t i = 0; i < crew; ++i) {
        const int32_t m =
            chimp_table.create_chimp(kBesieger, kBesieger, x * 8, y * 8, h, CHIMP_ENGINEER);
        if (m <= 0) break;
        chimp_table[m].status = CHIMP_STATUS_ALIVE;
        chimp_table.chimp_enter_building(m);
        chimp_table[m].ai_status = ENGINE_CREW_HIDDEN;
        e.crew_rows[size_t(i)] = int16_t(m);
        e.crew_serials[size_t(i)] = chimp_table[m].serial;
        e.crew = int16_t(i + 1);
    }
    return row;
}

void aim_engine_at(int32_t row, int32_t x, int32_t y, int16_t target_type) {
    Chimp& e = chimp_table[row];
    e.target_type = target_type;
    e.target_x = int16_t(x);
    e.target_y = int16_t(y);
    e.target_tile = tile_of(x, y);
    e.facing = int16_t(math_helper.direction8(e.tile_x, e.tile_y, x, y));
}

// Before the south wall, clear of the buildings: the ram at a gate, the tower against the wall
// beside it, the catapult a little way off throwing at the wall.
void stage_siege() {
    const int32_t gate_kind = structure_type_to_build_kind(STRUCT_GATE_INNER);
    world_map.skip_site_check = 1;
    world_map.last_placed_structure = 0;
    world_map.place_structure(1, 202, 212, gate_kind, footprint_size_of_build_kind(gate_kind), 0);
    const int32_t gate = world_map.last_placed_structure;
    if (const int32_t r = place_engine(CHIMP_BATTERING_RAM, 204, 219, 4, RAM_BATTER))
        aim_engine_at(r, 204, 216, ENGINE_TARGET_STRUCTURE);
    if (const int32_t t = place_engine(CHIMP_SIEGE_TOWER, 194, 216, 4, ENGINE_TURN))
        aim_engine_at(t, 194, 214, ENGINE_TARGET_DOCK);
    // The catapult's target is the gate; the aiming of a computer's engine keeps to it.
    if (const int32_t c = place_engine(CHIMP_CATAPULT, 211, 226, 2, ENGINE_READY)) {
        chimp_table[c].ammunition = 1000;
        aim_engine_at(c, 204, 214, ENGINE_TARGET_STRUCTURE);
        chimp_table[c].target_object = int16_t(gate);
        chimp_table[c].target_serial = structure_table.serial(gate);
    }
}

void paint_scene() {
    WorldMap& w = world_map;
    const int32_t land = sprite_bank.first_image[kLand];
    const int32_t sea = sprite_bank.first_image[kSea];
    std::srand(7);
    for (int32_t y = 0; y < kMapRows; ++y)
        for (int32_t x = 0; x < kMapWidth; ++x) {
            if (!map_rows.is_tile_in_play_area(x, y)) continue;
            const size_t t = size_t(tile_of(x, y));
            w.tile_random_layer[t] = int16_t(std::rand() & 0x7fff);
            // Rolling grass, a sea in the west, a river and a rocky plateau with cliffs.
            const int32_t hill = 8 + ((x * 7 + y * 3) % 23 < 6 ? 2 : 0);
            set_ground(x, y, 0, hill, land + 2 + ((x ^ y) & 7));
            if (x - y > 34) set_ground(x, y, LOGIC_SEA, 0, sea + 1 + (w.tile_random_layer[t] & 7));
            const int32_t rx = 225 + ((y / 9) % 3);
            if (x >= rx && x < rx + 3 && y > 150)
                set_ground(x, y, LOGIC_WATER, 6, sea + 1 + (y & 7));
            const int32_t px = x - 203, py = y - 226;
            if (px * px + py * py < 30) {
                set_ground(x, y, 0, 40, land + 2 + ((x ^ y) & 7));
                w.display_height_layer[t] = 32;
            }
        }
    refresh_world();
    // Trees scattered on the grass; a wall with towers around the keep.
    for (int32_t i = 0; i < 160; ++i) {
        const int32_t x = 170 + std::rand() % 70, y = 160 + std::rand() % 40;
        if (!map_rows.is_tile_in_play_area(x, y)) continue;
        const size_t t = size_t(tile_of(x, y));
        // Grown trees of the four kinds, planted as the editor plants them; the veg update
        // of the game's ticks sways them.
        if ((w.logic_layer[t] & LOGIC_BLOCKED) == 0 && w.structure_layer[t] == 0)
            veg_table.plant_veg(x, y, VEG_CHESTNUT + i % 4, 3);
    }
    place_structures();
    staff_workshops();
    staff_tent();
    report_workers_in_every_tick();
    // Again for the walls and the structures' ground: every raised tile gets its cliff face, so
    // no part of the map buffer is left undrawn.
    refresh_world();
    paint_walls();
    for (int32_t y = 0; y < kMapRows; ++y)
        for (int32_t x = 0; x < kMapWidth; ++x) {
            const int32_t px = x - 203, py = y - 226;
            if (px * px + py * py < 30 && map_rows.is_tile_in_play_area(x, y))
                w.display_height_layer[size_t(tile_of(x, y))] = 32;
        }
    stage_siege();
    if (!showcase_calm) place_walkers();
    start_household();
    start_trades();
    stage_troop_siege();
    stage_hired_troops();
    stage_wall_fight();
    if (showcase_calm) return;
    start_flies();
    burn_and_batter();
}

// The structures' moving parts, as their handlers will set them: workshop flags wave, the mill
// turns, the woodcutter chops, the inn serves, the keep's banners fly, the first tower is
// battered and cracked, and the barracks blinks its highlight.
void animate_structures() {
    const int32_t turn = game_session.turn;
    for (int32_t row = 1; row < structure_table.row_limit && row < kStructureRows; ++row) {
        Structure& s = structure_table[row];
        if (s.state == STRUCT_STATE_FREE || works_by_its_handler(s)) continue;
        s.layers_on = 1;
        s.flag_frame = 1 + (turn / 2 + row) % 16;
        switch (s.type) {
            case STRUCT_MILL:
                s.layer_frame = {1 + turn / 3 % 8, 0, 9 + turn / 6 % 4, 0};
                break;
            case STRUCT_WOODCUTTERS_HUT:
            case STRUCT_INN:
                s.layer_frame[0] = 1 + turn / 4 % 12;
                break;
            case STRUCT_KEEP2:
                s.layer_frame = {1 + turn / 4 % 4, 5 + turn / 4 % 4, 0, 0};
                break;
            case STRUCT_TOWER1:
                if (s.tile_x != 208) break;
                s.hit_points = int16_t(s.max_hit_points / 2);
                s.extra_frame[4] = 3, s.extra_frame[5] = 7, s.extra_frame[6] = 11;
                break;
            case STRUCT_BARRACKS:
                s.highlighted = 1;
                break;
            case STRUCT_CHURCH1:
                s.special_mark = 1;
                break;
            case STRUCT_GRANARY:
            case STRUCT_ARMOURY: {
                // One goods picture per cell: food from the goods file in the granary, weapons
                // (frames up to 31 of the shields file) and goods in the armoury.
                std::array<int32_t, 16> slot{};
                for (int32_t i = 0; i < 16; ++i)
                    slot[size_t(i)] =
                        s.type == STRUCT_GRANARY ? 1 + (i * 12) % 190 : (i % 2 ? 3 + i : 40 + i);
                for (int32_t i = 0; i < 4; ++i)
                    s.layer_frame[size_t(i)] = slot[size_t(i)];
                for (int32_t i = 0; i < 9; ++i)
                    s.extra_frame[size_t(i)] = slot[size_t(4 + i)];
                s.flag_step = slot[13], s.flag_frame = slot[14], s.top_frame = slot[15];
                break;
            }
            default:
                break;
        }
    }
}

int32_t showcase_rotation, showcase_zoom;
int32_t showcase_x = kCentre, showcase_y = kCentre;
int32_t last_turn = -1;

void draw_showcase_frame() {
    // The frame loop runs the game's ticks (the view is a game view): the people walk, the fire
    // burns and the arrows fly by them. Here the walkers that arrived turn back and the towers
    // shoot once a second.
    turn_walkers();
    animate_structures();
    if (!showcase_calm && game_session.turn / 25 != last_turn / 25) shoot_arrows();
    if (game_session.turn / 75 != last_turn / 75) arm_pourer();
    last_turn = game_session.turn;
    // Arrow keys and the screen edges move the view, as in a game view.
    const int32_t d = key_scroller.direction;
    if (key_scroller.active && d >= 0 && d < 8) {
        const int32_t speed = 4 + std::clamp(key_scroller.speed, 0, 4);
        static constexpr std::array<std::array<int32_t, 2>, 8> steps = {
            {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}}};
        map_view.scroll_x +=
            steps[size_t(d)][0] * speed * 2;  // pixels are twice as wide as rows are tall
        map_view.scroll_y += steps[size_t(d)][1] * speed;
        map_view.clamp_scroll();
    }
    map_view.draw();
}

}  // namespace

bool parse_map_showcase(const char* command_line, int32_t& rotation, int32_t& zoom) {
    const std::string line = command_line ? command_line : "";
    const size_t at = line.find("-showmap");
    if (at == std::string::npos) return false;
    rotation = 0, zoom = 0;
    const char* p = line.c_str() + at + 8;
    char* end = nullptr;
    const long r = std::strtol(p, &end, 10);
    if (end != p) {
        rotation = int32_t(r);
        p = end;
        const long z = std::strtol(p, &end, 10);
        if (end != p) zoom = int32_t(z);
        // Then the tile the view opens on; the map's middle unless both lie on the play area.
        p = end;
        const long x = std::strtol(p, &end, 10);
        const char* q = end;
        const long y = std::strtol(q, &end, 10);
        const bool centred = end != q && map_rows.is_tile_in_play_area(int32_t(x), int32_t(y));
        showcase_x = centred ? int32_t(x) : kCentre;
        showcase_y = centred ? int32_t(y) : kCentre;
    }
    if (rotation < 0 || rotation > 6 || rotation % 2 != 0) rotation = 0;
    zoom = zoom != 0 ? 1 : 0;
    showcase_calm = line.find(" -calm") != std::string::npos;
    return true;
}

void start_map_showcase(int32_t rotation, int32_t zoom) {
    showcase_rotation = rotation;
    showcase_zoom = zoom;
    walker_count = 0;
    siege_pourer = 0;
    world_map.view_rotation = rotation;
    world_map.set_view_rotation(rotation);
    world_map.set_height_view_mode(HEIGHT_VIEW_FULL);
    world_map.tick_height_view_fade();
    paint_scene();
    // In a calm scene every player is on one team: nobody is anybody's enemy, so the lord and
    // the townsfolk go about their peacetime steps.
    if (showcase_calm)
        for (int32_t p = 1; p < kPlayerRows; ++p)
            players.game_state.team_of_player[size_t(p)] = 1;
    screen_manager.current_view = VIEW_GAME;
    screen_manager.current_kind = 62;  // the bottom panel hidden: the map fills the screen
    screen_manager.requested_view = VIEW_GAME;
    screen_manager.requested_kind = 62;
    screen_manager.switch_delay = -1;
    map_view.set_zoom(zoom);
    map_view.centre_on_xy(showcase_x, showcase_y);
    loop_steps.draw_map_view = draw_showcase_frame;
    loop_steps.run_current_view = [] {};
}
