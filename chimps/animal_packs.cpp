// The wild animals: deer herds, wolf packs, rabbit warrens and bears, each a tribe of player 0.
// They are spawned by the editor's brush, at the scenario's markers and at the map's entry, breed
// up to their bounds, and their controllers walk them between grazing spots that the sector map
// chooses, or make them flee when something alarms them.
#include <array>

#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "chimps/tribe_table.h"
#include "engine/core/random_table.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "ui/local_view.h"
#include "world/fly_table.h"
#include "world/logic_bits.h"
#include "world/map_search.h"
#include "world/veg_record.h"
#include "world/veg_table.h"
#include "world/world_map.h"

namespace {

// Creates packs and lets them grow, and keeps the tiles where they appeared so that later arrivals
// can use them. A spawn takes a tribe row, fills it with new chimps, sets its size bounds and
// writes its tile into the kind's marker list in the game state; the entry and marker spawners
// read the deer and rabbit lists back and call the same spawn. Breeding adds one animal at a time
// to an existing pack, paced by counters in the tribe row and a draw from the shared random table.
// Scattering and release also work through the tribe row and its members.
enum : int32_t {
    ANIMALS_DEER = 220,
    ANIMALS_WOLVES = 221,
    ANIMALS_RABBITS = 222,
    ANIMALS_BEARS = 223,
    ANIMALS_YOUNG_VEG = 224,
    ANIMALS_CIRCLING_BIRD = 225,
};

constexpr int32_t kFadingIn = 32;  // Chimp::shade of an animal not drawn yet
// Values of a deer's behaviour_113. find_breeding_member looks for kBreedingDoe, and the reroll
// after a birth changes fawns only.
constexpr uint8_t kAdult = 0, kBreedingDoe = 1, kFawn = 2;
constexpr int32_t kEntryFree = 0x50501581;  // bits that keep arrivals off a tile
constexpr int32_t kMaxMovingDeer = 5;
constexpr int32_t kRabbitCap = 160;
constexpr int32_t kNoBearsMission = 38;
constexpr int32_t kMarkers = 4;
constexpr int32_t kSignpostSlots = 8;

// Each is the lowest draw out of 0 to 127 that succeeds, so a larger number means fewer births: 25
// passes 103 draws of 128, 100 passes 28 and 110 passes 18.
constexpr int32_t kBreedChanceFew = 25, kBreedChance = 100, kBreedChanceBoosted = 110;
constexpr int32_t kNewPackChance = 100;
constexpr int32_t kScatterSteps = 5000, kScatterRoomPerMember = 16, kScatterRoomBase = 200;
constexpr int32_t kScatterFirstTile = 100;

// The table's order must follow the codes from ANIMALS_DEER to ANIMALS_BEARS, since the spawn
// indexes it by code - ANIMALS_DEER. The bits are a mask: deer come as 9 to 12, wolves 3 or 4,
// rabbits 14 to 21 and bears 2 to 5.
struct PackKind {
    int16_t kind;
    int16_t type;
    int32_t base;  // animals: base + the random bits
    int32_t bits;
};
// clang-format off
constexpr PackKind kPackKinds[] = {
    {TRIBE_KIND_DEER, CHIMP_DEER, 9, 3},
    {TRIBE_KIND_WOLVES, CHIMP_WOLF, 3, 1},
    {TRIBE_KIND_RABBITS, CHIMP_RABBIT, 14, 7},
    {TRIBE_KIND_BEARS, CHIMP_BEAR, 2, 3},
};
// clang-format on

// A draw that names no cursor: the secondary value, and the cursor moves on.
int32_t draw() {
    const int32_t r = random_table.secondary_value;
    random_table.next_secondary();
    return r;
}

bool in_editor_view() {
    return local_view.current_view == VIEW_MAP_EDITOR;
}

bool is_live(const Chimp& c) {
    return c.status == CHIMP_STATUS_ALIVE && c.dying == 0;
}

GameStateArea& state() {
    return players.game_state;
}

// The wolves' marker list shares its block with the invasion entries' cursor, which comes first.
std::span<int16_t, 2 * kMarkers> wolf_marker_words() {
    // Word 0 is the cursor; words 1 to 8 hold four x, y pairs.
    return std::span(state().scenario_tribe_markers).subspan<1, 2 * kMarkers>();
}

// An x of 0 marks an empty slot, and every empty slot takes the tile. The first spawn therefore
// fills the whole list, and later ones change nothing until it is cleared.
void fill_empty_markers(std::span<TilePoint16, kMarkers> markers, int32_t x, int32_t y) {
    for (TilePoint16& m : markers) {
        if (m.x == 0) m = {int16_t(x), int16_t(y)};
    }
}

bool arrival_tile_free(int32_t x, int32_t y) {
    // The play area test must come first, because the tile index is used to read the logic layer.
    return map_rows.is_tile_in_play_area(x, y) &&
           (world_map.logic_layer[size_t(map_rows.tile_index(x, y))] & uint32_t(kEntryFree)) == 0;
}

int32_t ground_height(int32_t x, int32_t y) {
    return world_map.height_layer[size_t(map_rows.tile_index(x, y))];
}

// An animal that has just come into the world: it fades in and idles its own way.
void start_animal(Chimp& c) {
    c.idle_anim = int16_t(c.random & 3);
    c.shade = kFadingIn;
}

}  // namespace

// ---- Spawning and breeding ---------------------------------------------------------------------

int32_t TribeTable::spawn_animal_pack(int32_t code, int32_t x, int32_t y, int32_t height) {
    // A return of 0 means only that no pack was made: the codes for young plants and the circling
    // bird do their work and return 0 as well.
    const int32_t row = alloc_tribe(0);
    if (row == 0 || !map_rows.is_tile_in_play_area(x, y)) return 0;
    const uint32_t logic = world_map.logic_layer[size_t(map_rows.tile_index(x, y))];
    if (code == ANIMALS_YOUNG_VEG) {
        veg_table.flag_young_veg_near(x, y);
        return 0;
    }
    if (code == ANIMALS_CIRCLING_BIRD) {
        // Tile coordinates are multiplied by 8 to give positions, here as for the chimps below.
        if (logic & LOGIC_SEA) fly_table.add_circling_fly(x * 8, y * 8);
        return 0;
    }
    if (code < ANIMALS_DEER || code > ANIMALS_BEARS || (logic & LOGIC_BLOCKED)) return 0;
    const PackKind& k = kPackKinds[code - ANIMALS_DEER];
    Tribe& t = rows[size_t(row)];
    t.kind = k.kind;
    const int32_t count = k.base + (draw() & k.bits);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t c = chimp_table.create_chimp(0, 0, x * 8, y * 8, height, k.type);
        // An animal that cannot be created is skipped, so a pack may be smaller than the count
        // drawn. The bounds below therefore use member_count.
        if (c == 0) continue;
        add_chimp_to_tribe(c, row);
        Chimp& a = chimp_table[c];
        start_animal(a);
        if (k.type != CHIMP_DEER) continue;
        // The herd's first deer is a stag and the next two breed; later deer as they come.
        const int32_t r = a.random & 7;
        // After the first three, a random value of 3 to 5 gives a breeding doe and 6 or 7 a fawn;
        // 0 to 2 leaves the field as create_chimp set it.
        if (i == 0)
            a.behaviour_113 = kAdult;
        else if (i < 3 || (r >= 3 && r <= 5))
            a.behaviour_113 = kBreedingDoe;
        else if (r >= 6)
            a.behaviour_113 = kFawn;
    }
    // Wolves may only breed back to the number they started with: 4 wolves give bounds of 2 and 4.
    // The other kinds may double, so 14 rabbits give 7 and 28.
    t.pack_min = int16_t(t.member_count / 2);
    t.pack_max = int16_t(k.kind == TRIBE_KIND_WOLVES ? t.member_count : t.member_count * 2);
    switch (k.kind) {
        case TRIBE_KIND_DEER:
            record_deer_spawn_tile(x, y);
            break;
        case TRIBE_KIND_WOLVES:
            record_wolf_spawn_tile(x, y);
            break;
        case TRIBE_KIND_RABBITS:
            record_rabbit_spawn_tile(x, y);
            break;
        default:
            record_bear_spawn_tile(x, y);
            break;
    }
    return row;
}

// Returning false from the callback ends the walk over the members, so the first live breeding doe
// is taken; 0 means there is none.
int32_t TribeTable::find_breeding_member(int32_t row) {
    const Tribe* t = in_use(row);
    int32_t found = 0;
    if (t)
        t->for_each_member([&](int32_t m) {
            const Chimp& c = chimp_table[m];
            if (is_live(c) && c.behaviour_113 == kBreedingDoe) found = m;
            return found == 0;
        });
    return found;
}

void TribeTable::reroll_herd_age_classes(int32_t row) {
    const Tribe* t = in_use(row);
    if (!t || t->alarm != 0) return;
    t->for_each_member([](int32_t m) {
        Chimp& c = chimp_table[m];
        if (!is_live(c) || c.behaviour_113 != kFawn) return true;
        const int32_t r = c.random & 7;
        // Of the eight random values, 6 and 7 keep the fawn a fawn, 2 to 5 make it a breeding doe,
        // and 0 and 1 an adult.
        c.behaviour_113 = r > 5 ? kFawn : r > 1 ? kBreedingDoe : kAdult;
        return true;
    });
}

// Adds at most one animal per call and returns 1 only when it did. Each call advances the counter
// by one, so the period is measured in calls and not in game ticks: a caller that skips ticks
// stretches it.
int32_t TribeTable::breed_animal_pack(int32_t row, int32_t period, int32_t type) {
    Tribe* tribe = in_use(row);
    if (in_editor_view() || !tribe || tribe->alarm != 0) return 0;
    Tribe& t = *tribe;
    // The leader stands in as mother for the other kinds, and for a herd without a breeding doe.
    int32_t mother = tribe_leader(row);
    if (type == CHIMP_DEER) {
        if (const int32_t doe = find_breeding_member(row)) mother = doe;
    }
    ++t.breed_counter;
    // At or below its lower bound a pack tries four times as often: a wolf pack's 500 calls become
    // 125.
    if (t.breed_counter < (t.member_count > t.pack_min ? period : period / 4)) return 0;
    // Reset before the remaining tests, so a full pack or a failed draw waits out a whole period
    // again.
    t.breed_counter = 0;
    if (t.member_count >= t.pack_max || mother <= 0) return 0;
    const int32_t r = draw() & 0x7f;
    const bool boosted = type == CHIMP_RABBIT && state().scenario_tribe_word != 0;
    const int32_t needed = boosted                       ? kBreedChanceBoosted
                           : t.member_count < t.pack_min ? kBreedChanceFew
                                                         : kBreedChance;
    if (r < needed) return 0;
    const Chimp& m = chimp_table[mother];
    const int32_t young = chimp_table.create_chimp(0, 0, m.tile_x * 8, m.tile_y * 8, m.z, type);
    if (young == 0) return 0;
    add_chimp_to_tribe(young, row);
    start_animal(chimp_table[young]);
    if (type == CHIMP_DEER) {
        // Set before the reroll, which goes over the herd's fawns with the newborn among them.
        chimp_table[young].behaviour_113 = kFawn;
        reroll_herd_age_classes(row);
    }
    return 1;
}

// Returns 1 when the period is up, the draw succeeds and fewer than max animals of the type exist.
// For bears it also spawns the new pack itself, as a tribe of its own.
int32_t TribeTable::animal_pack_spawn_due(int32_t row, int32_t period, int32_t max, int32_t type) {
    Tribe* tribe = in_use(row);
    if (in_editor_view() || !tribe || tribe->alarm != 0) return 0;
    if (type == CHIMP_BEAR && game_session.current_mission == kNoBearsMission) return 0;
    Tribe& t = *tribe;
    if (++t.spawn_counter < period) return 0;
    t.spawn_counter = 0;
    // The draw stands first, so the cursor moves on every time the period ends, and the chimps are
    // counted only for the 28 draws of 128 that pass.
    if ((draw() & 0x7f) < kNewPackChance || chimp_table.count_chimps_of_type(type) >= max) return 0;
    if (type == CHIMP_BEAR) {
        if (const int32_t mother = tribe_leader(row); mother > 0) {
            const Chimp& m = chimp_table[mother];
            spawn_animal_pack(ANIMALS_BEARS, m.tile_x, m.tile_y, m.z);
        }
    }
    return 1;
}

void TribeTable::spawn_deer_at_entry() {
    const int32_t mode = game_session.game_mode;
    if (mode == GAME_MODE_MAP_EDITOR || mode == GAME_MODE_EDITOR_PLAY) return;
    if (mode == GAME_MODE_MAP_PLAY && scenario_saved_state.scenario_type == 0) return;
    GameStateArea& g = state();
    if (net_session.in_network_game() || g.deer_count == 0 || g.deer_tick_count > kMaxMovingDeer)
        return;
    // Tried in order, the four markers before the first edge point; only the first usable place
    // gets a herd.
    std::array<TilePoint16, kMarkers + 1> places;
    std::copy(g.deer_markers.begin(), g.deer_markers.end(), places.begin());
    places[kMarkers] = {int16_t(g.edge_points[0]), int16_t(g.edge_points[1])};
    for (const TilePoint16& p : places) {
        if (!map_rows.is_tile_in_play_area(p.x, p.y)) continue;
        const int32_t tile = map_rows.tile_index(p.x, p.y);
        const int32_t veg = world_map.veg_layer[size_t(tile)];
        if (!arrival_tile_free(p.x, p.y)) {
            // An occupied tile is passed over unless it holds a plant, which is removed to make
            // room. Valid plant rows run from 1 to kVegRows - 1.
            if (veg <= 0 || veg >= kVegRows) continue;
            veg_table.remove_veg(veg);
        }
        spawn_animal_pack(ANIMALS_DEER, p.x, p.y, ground_height(p.x, p.y));
        return;
    }
}

namespace {

// The places rabbits may come in at: the markers, then the first edge point of each signpost.
template <typename F>
void for_each_rabbit_place(F&& f) {
    // The callback returns true to go on to the next place and false to stop.
    GameStateArea& g = players.game_state;
    for (const TilePoint16& m : g.rabbit_markers) {
        if (!f(m.x, m.y)) return;
    }
    for (int32_t s = 0; s < kSignpostSlots; ++s) {
        if (g.signpost_slots[size_t(s)] == 0) continue;
        // The edge points lie in one flat array, a run of kEdgePointsPerSlot values for each
        // signpost, with x and y first.
        const auto at = size_t(s * kEdgePointsPerSlot);
        if (!f(g.edge_points[at], g.edge_points[at + 1])) return;
    }
}

bool rabbits_may_come() {
    return !net_session.in_network_game() && players.game_state.rabbit_tick_count < kRabbitCap;
}

}  // namespace

void TribeTable::spawn_rabbits_at_marker() {
    if (!rabbits_may_come()) return;
    for_each_rabbit_place([this](int32_t x, int32_t y) {
        if (!arrival_tile_free(x, y)) return true;
        // This call rewrites rabbit_markers while the loop is going over them. That does no harm
        // because x and y are copies and the false below ends the loop.
        spawn_animal_pack(ANIMALS_RABBITS, x, y, ground_height(x, y));
        rabbit_spawn_x = x;
        rabbit_spawn_y = y;
        return false;
    });
}

// Only asks whether there is a place to try, not whether its tile is free, so
// spawn_rabbits_at_marker can still come away without a pack after a 1 here.
int32_t TribeTable::animal_marker_present() {
    if (!rabbits_may_come()) return 0;
    GameStateArea& g = state();
    for (const TilePoint16& m : g.rabbit_markers) {
        if (map_rows.is_tile_in_play_area(m.x, m.y)) return 1;
    }
    for (int32_t s : g.signpost_slots) {
        if (s != 0) return 1;
    }
    return 0;
}

// Floods outward from the leader and gives each live member a tile from the flood's queue as its
// home. Returns 0 and changes no member when there is no leader or too little room.
int32_t TribeTable::scatter_tribe(int32_t row) {
    const Tribe* t = in_use(row);
    const int32_t leader = t ? tribe_leader(row) : 0;
    if (leader <= 0) return 0;
    const Chimp& l = chimp_table[leader];
    map_search.flood_on_map_tiles(kScatterSteps, l.tile_x, l.tile_y);
    const int32_t reached = map_search.queued_count();
    // Ten members need 360 tiles. From 100, with at most 16 tiles for each, the last of them gets
    // no further than 260, so the room is enough for the whole pack.
    if (reached < kScatterRoomPerMember * t->member_count + kScatterRoomBase) return 0;
    int32_t d = kScatterFirstTile;
    t->for_each_member([&](int32_t m) {
        Chimp& c = chimp_table[m];
        if (!is_live(c)) return true;
        // The step is 1 to 16 and never 0, so no two members are given the same place in the
        // queue.
        d += (c.random & 15) + 1;
        if (d >= reached) return false;
        const int32_t tile = map_search.queued_tile(d);
        const int32_t y = map_rows.tile_row[size_t(tile)];
        // Each sets off for its tile on a tick of its own, so the pack spreads out.
        c.ai_status = AI_STATUS_SCATTER;
        c.home_x = int16_t(map_rows.tile_x_in_row(tile, y));
        c.home_y = int16_t(y);
        return true;
    });
    return 1;
}

void TribeTable::count_deer() {
    // spawn_deer_at_entry reads this count and brings in no herd while it is 0.
    state().deer_count = chimp_table.count_chimps_of_type(CHIMP_DEER);
}

// Only marks the tribes. A marked wolf pack keeps breeding and resting but does not set off on its
// route, until release_flagged_tribes clears the mark.
void TribeTable::flag_tribes_of_kind(int32_t kind) {
    for (int32_t row = 1; row < kTribeRows; ++row) {
        if (Tribe* t = in_use(row); t && t->kind == kind) t->release_request = 1;
    }
}

// Takes the first n marked tribes in row order; unmarked ones do not count towards n.
void TribeTable::release_flagged_tribes(int32_t kind, int32_t n) {
    for (int32_t row = 1; row < kTribeRows && n > 0; ++row) {
        Tribe* t = in_use(row);
        if (!t || t->kind != kind || t->release_request == 0) continue;
        t->release_request = 0;
        t->released = 1;
        --n;
    }
}

void TribeTable::clear_scenario_markers() {
    GameStateArea& g = state();
    g.deer_markers.fill({});
    g.rabbit_markers.fill({});
    g.bear_markers.fill({});
    // The cursor in word 0 is cleared by itself because wolf_marker_words starts after it.
    g.scenario_tribe_markers[0] = 0;
    std::ranges::fill(wolf_marker_words(), int16_t(0));
}

void TribeTable::record_deer_spawn_tile(int32_t x, int32_t y) {
    fill_empty_markers(state().deer_markers, x, y);
}

void TribeTable::record_wolf_spawn_tile(int32_t x, int32_t y) {
    const auto words = wolf_marker_words();
    for (size_t i = 0; i < words.size(); i += 2) {
        // Follows the rule of fill_empty_markers on plain words, with x at even places and y after
        // it, so one spawn fills every empty pair.
        if (words[i] == 0) words[i] = int16_t(x), words[i + 1] = int16_t(y);
    }
}

void TribeTable::record_rabbit_spawn_tile(int32_t x, int32_t y) {
    // After spawns at (10, 20) and then (30, 40), the first marker holds (30, 40) and the other
    // three keep (10, 20).
    fill_empty_markers(state().rabbit_markers, x, y);
    // The newest tile is always tried first.
    state().rabbit_markers[0] = {int16_t(x), int16_t(y)};
}

void TribeTable::record_bear_spawn_tile(int32_t x, int32_t y) {
    fill_empty_markers(state().bear_markers, x, y);
}
