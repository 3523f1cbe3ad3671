#pragma once
// The sector map: a coarse 40 x 40 picture of the world, each sector 10 x 10 tiles, counting what
// stands on it and holding a few values spread outward from their sources (threat, the pull of
// farmland, the pull of the home castle). The animal packs graze and flee by it; the siege AI
// picks the sectors it attacks from. The cells are stored in maps and saved games as they lie,
// so the cell layout is a file format; the trailer is the working state of the last flood.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/files/section_file.h"

constexpr int32_t kSectorsPerSide = 40;
constexpr int32_t kSectorCount = kSectorsPerSide * kSectorsPerSide;
constexpr int32_t kSectorSide = 10;  // tiles per sector side
constexpr int32_t kSectorDebugModes = 10;
// The shades of the debug view's cells: the background of a sector without a region, the plain
// shade of one that passes none of its mode's tests, one shade per test in the mode's order (at
// most five), and eight region shades for the connection view.
constexpr int32_t kSectorDebugTests = 5;
enum : int32_t {
    SECTOR_SHADE_BACKGROUND = 0,
    SECTOR_SHADE_PLAIN = 1,
    SECTOR_SHADE_FIRST_TEST = 2,
    SECTOR_SHADE_FIRST_REGION = SECTOR_SHADE_FIRST_TEST + kSectorDebugTests,
};

struct Sector {
    int32_t tiles;            // tiles in the play area; a sector with none is never searched
    int32_t region;           // the region holding most of those tiles
    int32_t no_region_tiles;  // tiles of region 0
    int32_t structures;       // tiles under a structure other than a signpost
    int32_t keep_tiles;
    int32_t wall_tiles;
    int32_t trees;
    int32_t chimp_tiles;  // tiles whose chimp list is not empty, counted by the first chimp:
    int32_t animals;
    int32_t bears;
    int32_t wolves;
    int32_t deer;
    int32_t people;
    int32_t threat;  // spread from people, structures and wolves
    int32_t search;  // working value of the searches
    int32_t visited;
    int32_t flag29_tiles;  // tiles of dark ground
    int32_t flag_count_a;  // stone, small vegetation and rocks bits set, up to 3 a tile
    int32_t panic;         // people, and deer of an alarmed herd
    int32_t farmland;      // wheat and hops field bits set
    int32_t farm_pull;     // spread from farmland
    int32_t rabbits;
    int32_t home_tiles;  // tiles in the home region of a human player
    int32_t defence_tiles;
    int32_t castle;        // keep tiles and defence tiles in a home sector: 0..2
    int32_t castle_walls;  // defence sectors joined to the castle
    int32_t target_pull;   // spread from the castle
    int32_t camp_site;     // a calm open sector beside the castle's pull
    int32_t height;        // sum of ground heights, divided by 100 when ageing
    int32_t slink;         // reached from the invasion start around the castle's pull
    std::array<int32_t, 10> reserved_120;
};
// clang-format off
static_assert(sizeof(Sector) == 160);
static_assert(offsetof(Sector, region) == 4 && offsetof(Sector, structures) == 12 && offsetof(Sector, wall_tiles) == 20);
static_assert(offsetof(Sector, chimp_tiles) == 28 && offsetof(Sector, people) == 48 && offsetof(Sector, threat) == 52);
static_assert(offsetof(Sector, search) == 56 && offsetof(Sector, visited) == 60 && offsetof(Sector, flag29_tiles) == 64);
static_assert(offsetof(Sector, panic) == 72 && offsetof(Sector, farm_pull) == 80 && offsetof(Sector, rabbits) == 84);
static_assert(offsetof(Sector, home_tiles) == 88 && offsetof(Sector, castle) == 96 && offsetof(Sector, target_pull) == 104);
static_assert(offsetof(Sector, camp_site) == 108 && offsetof(Sector, height) == 112 && offsetof(Sector, slink) == 116);
static_assert(offsetof(Sector, reserved_120) == 120);
// clang-format on

// One candidate point of an invasion's attack: a camp-site sector's centre, scored by its steps
// from the invasion start and its height (lower scores first).
struct AttackFpoint {
    int32_t x, y;
    int32_t zero;
    int32_t region;
    int32_t height;
    int32_t steps;
    int32_t score;
    int32_t spare;
};

constexpr int32_t kAttackFpoints = 100;

struct AttackFpointList {
    std::array<AttackFpoint, kAttackFpoints> points;
    int32_t count;
};

struct SectorMap {
    std::array<Sector, kSectorCount> cells;  // stored: cell (sx, sy) is sx * 40 + sy

    // The trailer, never stored.
    int32_t debug_mode;    // the debug overlay's view, 0..9
    int32_t spread_value;  // the value being spread or searched
    int32_t queue_read;
    int32_t queue_write;
    std::array<int16_t, kSectorCount> queue_y;
    std::array<int16_t, kSectorCount> queue_x;

    static bool on_grid(int32_t sx, int32_t sy) {
        return uint32_t(sx) < uint32_t(kSectorsPerSide) && uint32_t(sy) < uint32_t(kSectorsPerSide);
    }
    Sector& at(int32_t sx, int32_t sy) { return cells[size_t(sx * kSectorsPerSide + sy)]; }
    const Sector& at(int32_t sx, int32_t sy) const {
        return cells[size_t(sx * kSectorsPerSide + sy)];
    }
    // The sector of a tile on the map's 400 x 400 square.
    Sector& of_tile(int32_t x, int32_t y) { return at(x / kSectorSide, y / kSectorSide); }

    void construct();
    void clear();
    // Recounts the 40 sectors whose y-sector is the slice.
    void rebuild_sector_slice(int32_t slice);
    // Clears and spreads threat and the farmland's pull again.
    void age_sector_counts();
    // The castle's walls, its pull and the camp sites beside it.
    void mark_sector_flags();
    // The whole refresh at once, as after a load, at the map start and after a resync.
    void refresh_all();

    void spread_sector_value(int32_t sx, int32_t sy, int32_t value);
    void spread_farm_pull(int32_t sx, int32_t sy, int32_t value);
    void spread_target_pull(int32_t sx, int32_t sy, int32_t value);
    bool sector_has_marked_neighbour(int32_t sx, int32_t sy) const;
    bool sector_is_quiet_near_target(int32_t sx, int32_t sy) const;

    // A route of waypoints for the tribe away from its leader's sector: outward to the edge of
    // the area a flood of the value reaches.
    void search_sectors_from_tribe(int32_t tribe, int32_t value, bool avoid_people);
    // A route up the farmland's pull; 0 when the leader's sector has none.
    int32_t follow_farm_pull(int32_t tribe, int32_t value);

    // The siege AI's services, from the start tile of the invasion's entry (a signpost point).
    // The candidate attack points: camp sites of the start's region by ascending score.
    void build_attack_fpoints(int32_t start_x, int32_t start_y, AttackFpointList& list);
    // The same for the siege AI's current invasion, from its entry's signpost point into the
    // siege AI's list (a step of the player update).
    void build_invasion_attack_fpoints();
    // Steps from the start sector to every sector of its region reached round the castle's pull.
    void mark_slink_sectors(int32_t start_sx, int32_t start_sy);
    // Steps to the first sector beside the castle's pull; 0 when none within 100.
    int32_t sector_steps_from_invasion_start(int32_t start_x, int32_t start_y);

    // The page of the developer's overlay at (x, y), in its debug view mode
    // (sector_debug_view.cpp).
    void draw_sector_debug_view(int32_t x, int32_t y) const;
};

// The shade a sector takes in a debug view mode 0..9.
int32_t sector_debug_shade(const Sector& c, int32_t mode);

extern SectorMap sector_map;

// The load check of the stored cells: every count within what a sector can hold.
bool check_sector_cells(std::span<const uint8_t> bytes, int32_t section, LoadRefusal& refusal);
