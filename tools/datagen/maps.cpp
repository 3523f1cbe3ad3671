#include "tools/datagen/maps.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "app/section_hooks.h"
#include "app/section_table.h"
#include "chimps/chimp_table.h"
#include "chimps/sector_map.h"
#include "chimps/tribe_table.h"
#include "engine/core/random_table.h"
#include "engine/files/file_manager.h"
#include "engine/files/section_file.h"
#include "frontend/map_preview.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "rules/scenario.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tools/datagen/data_set.h"
#include "ui/ui_saved_state.h"
#include "world/fly_table.h"
#include "world/logic_bits.h"
#include "world/map_search.h"
#include "world/veg_table.h"
#include "world/world_map.h"

namespace datagen {

namespace {

constexpr int32_t kCentre = 200;  // the diamond's centre tile is (200, 200) in every size

// Sets one tile's terrain; tiles outside the playable area are left alone.
void paint(int32_t x, int32_t y, uint32_t logic, int32_t height, uint8_t logic2 = 0) {
    if (!is_on_diamond(x, y)) return;
    WorldMap& w = world_map;
    const size_t t = size_t(map_rows.tile_index(x, y));
    if (w.logic_layer[t] & LOGIC_OFF_MAP) return;
    w.logic_layer[t] = logic;
    w.logic2_layer[t] = logic2;
    w.height_layer[t] = w.base_height_layer[t] = uint8_t(height);
}

template <typename F>
void disc(int32_t cx, int32_t cy, int32_t r, F&& f) {
    for (int32_t y = cy - r; y <= cy + r; ++y)
        for (int32_t x = cx - r; x <= cx + r; ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) f(x, y);
}

// Rolling ground: a low swell whose height depends on the tile alone.
int32_t swell(int32_t x, int32_t y, int32_t amplitude) {
    const int32_t a = (x * 7 + y * 3) % 64, b = (x * 2 + y * 5) % 48;
    return kPlainHeight + amplitude * (std::abs(a - 32) + std::abs(b - 24)) / 56;
}

void rolling_land(int32_t amplitude) {
    for (int32_t y = 0; y < kMapRows; ++y)
        for (int32_t x = row_first_x(y); x < row_first_x(y) + row_length(y); ++x)
            paint(x, y, 0, swell(x, y, amplitude));
}

// A river of the given width down the map, wandering by x; a ford where y is ford_y.
void river(int32_t x0, int32_t width, int32_t ford_y) {
    for (int32_t y = 0; y < kMapRows; ++y) {
        const int32_t x = x0 + (y % 40 < 20 ? y % 20 : 20 - y % 20) / 2;
        for (int32_t dx = 0; dx < width; ++dx) {
            const bool ford = y >= ford_y && y < ford_y + 3;
            paint(x + dx, y, ford ? LOGIC_FORD : LOGIC_WATER, kPlainHeight,
                  dx == width / 2 ? LOGIC2_FERTILE_2 : 0);
        }
    }
}

// Around a start position the land is levelled far enough for a keep with its campground and
// goods yard laid out on any side of the start; beyond it, as far as the lord's castle and farms
// reach, the swell is gentled to a quarter, so that his buildings find even ground; then it is
// eased back into the swell so that no step is left at the edge. Only bare land is levelled:
// water, ore, rocks and plateaus stay.
constexpr int32_t kLevelRadius = 16;
constexpr int32_t kEaseWidth = 8;
// A lord's castle stands within some 33 tiles of his start, his farms' grassland just beyond it.
constexpr int32_t kCastleReach = 34, kGrasslandRadius = 60, kOuterEase = 12;

int32_t whole_root(int32_t n) {
    int32_t r = 0;
    while ((r + 1) * (r + 1) <= n)
        ++r;
    return r;
}

// The height of bare ground d tiles from a start whose swell rises `rise` above the plain.
int32_t gentled_height(int32_t d, int32_t rise) {
    if (d <= kLevelRadius) return kPlainHeight;
    if (d <= kLevelRadius + kEaseWidth)
        return kPlainHeight + rise * (d - kLevelRadius) / (4 * kEaseWidth);
    if (d <= kGrasslandRadius) return kPlainHeight + rise / 4;
    return kPlainHeight + rise / 4 + rise * 3 * (d - kGrasslandRadius) / (4 * kOuterEase);
}

// Grassland where farms can stand: bare land in a disc turns fertile, its heights kept; none
// within `bare` tiles across or down of the centre.
void meadow(int32_t cx, int32_t cy, int32_t r, uint8_t grass, int32_t bare = 0) {
    disc(cx, cy, r, [=](int32_t x, int32_t y) {
        if (!is_on_diamond(x, y) || std::max(std::abs(x - cx), std::abs(y - cy)) < bare) return;
        WorldMap& w = world_map;
        const size_t t = size_t(map_rows.tile_index(x, y));
        if (w.logic_layer[t] == 0 && (w.logic2_layer[t] == 0 || bare == 0))
            w.logic2_layer[t] = grass;
    });
}

// Plain ground where the lord begins, even land around it, and grassland for his farms beyond
// his castle.
void start_position(const StartPosition& s) {
    disc(s.x, s.y, kGrasslandRadius + kOuterEase, [s](int32_t x, int32_t y) {
        if (!is_on_diamond(x, y)) return;
        WorldMap& w = world_map;
        const size_t t = size_t(map_rows.tile_index(x, y));
        if (w.logic_layer[t] != 0 || w.logic2_layer[t] != 0) return;
        const int32_t d = whole_root((x - s.x) * (x - s.x) + (y - s.y) * (y - s.y));
        const int32_t h = gentled_height(d, w.height_layer[t] - kPlainHeight);
        w.height_layer[t] = w.base_height_layer[t] = uint8_t(h);
    });
    disc(s.x, s.y, 6, [](int32_t x, int32_t y) { paint(x, y, 0, kPlainHeight); });
    meadow(s.x, s.y, kGrasslandRadius, LOGIC2_FERTILE_2 | LOGIC2_FERTILE_3, kCastleReach);
}

// Whether a deposit of radius r may lie at (x, y): on bare land of the map, clear of every
// start's castle.
bool deposit_fits(int32_t x, int32_t y, int32_t r, std::span<const StartPosition> starts) {
    for (const StartPosition& s : starts)
        if (std::max(std::abs(x - s.x), std::abs(y - s.y)) < kCastleReach + r + 2) return false;
    for (int32_t dy = -r; dy <= r; ++dy)
        for (int32_t dx = -r; dx <= r; ++dx) {
            if (!is_on_diamond(x + dx, y + dy)) return false;
            if (world_map.logic_layer[size_t(map_rows.tile_index(x + dx, y + dy))] != 0)
                return false;
        }
    return true;
}

// Stone and iron a short walk beyond each castle, each on the first open side of eight, so that
// every lord can quarry and mine.
void start_deposits(std::span<const StartPosition> starts) {
    constexpr int32_t kSides[8][2] = {{1, 0},  {1, 1},   {0, 1},  {-1, 1},
                                      {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    // Stone stands as a rise; iron lies level with the ground about it, as a mine stands on even
    // ground.
    constexpr int32_t kStoneRadius = 5, kIronRadius = 6, kStoneHeight = 24;
    struct Deposit {
        uint32_t logic;
        int32_t radius;
        int32_t height;  // 0: the ground's own at the middle
    };
    constexpr Deposit kDeposits[] = {{LOGIC_STONE, kStoneRadius, kStoneHeight},
                                     {LOGIC_IRON, kIronRadius, 0}};
    for (const StartPosition& s : starts) {
        std::array<bool, 8> taken{};
        for (const Deposit& d : kDeposits) {
            for (size_t i = 0; i < taken.size(); ++i) {
                const int32_t reach = kCastleReach + d.radius + 4;
                const int32_t x = s.x + kSides[i][0] * reach, y = s.y + kSides[i][1] * reach;
                if (taken[i] || !deposit_fits(x, y, d.radius, starts)) continue;
                const int32_t h =
                    d.height ? d.height : world_map.height_layer[size_t(map_rows.tile_index(x, y))];
                disc(x, y, d.radius,
                     [l = d.logic, h](int32_t px, int32_t py) { paint(px, py, l, h); });
                taken[i] = true;
                break;
            }
        }
    }
}

void start_positions(std::span<const StartPosition> starts) {
    for (const StartPosition& s : starts)
        start_position(s);
    start_deposits(starts);
}

// A plateau with cliff edges of rocks around it.
void plateau(int32_t cx, int32_t cy, int32_t r, int32_t height, uint8_t kind) {
    disc(cx, cy, r + 1, [](int32_t x, int32_t y) { paint(x, y, LOGIC_ROCKS, 40); });
    disc(cx, cy, r, [=](int32_t x, int32_t y) { paint(x, y, 0, height, kind); });
}

// A value of the tile alone, so the same map grows the same woods on every run.
uint32_t tile_hash(int32_t x, int32_t y) {
    return (uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u) >> 4;
}

// True when a tile is bare ground that veg may stand on.
bool bare(int32_t x, int32_t y) {
    if (!is_on_diamond(x, y)) return false;
    const size_t t = size_t(map_rows.tile_index(x, y));
    return world_map.logic_layer[t] == 0 && world_map.veg_layer[t] == 0;
}

// Trees of all ages in a disc, `density` in a hundred tiles; chestnuts only where the ground
// is not fertile, as they seed.
void woods(int32_t cx, int32_t cy, int32_t r, uint32_t density) {
    disc(cx, cy, r, [density](int32_t x, int32_t y) {
        const uint32_t h = tile_hash(x, y);
        if (h % 100 >= density || !bare(x, y)) return;
        const bool fertile = world_map.logic2_layer[size_t(map_rows.tile_index(x, y))] & 0x90;
        const int32_t type = fertile ? 2 + int32_t(h / 100 % 3) : 1 + int32_t(h / 100 % 4);
        veg_table.plant_veg(x, y, type, int32_t(h / 1000 % 5));
    });
}

// Shrubs scattered in a disc.
void shrubs(int32_t cx, int32_t cy, int32_t r, uint32_t density) {
    disc(cx, cy, r, [density](int32_t x, int32_t y) {
        const uint32_t h = tile_hash(x, y);
        if (h % 100 < density && bare(x, y))
            veg_table.plant_veg(x, y, 5 + int32_t(h / 100 % 10), 4);
    });
}

// Rocks lying in a disc.
void rocks(int32_t cx, int32_t cy, int32_t r, uint32_t density) {
    disc(cx, cy, r, [density](int32_t x, int32_t y) {
        const uint32_t h = tile_hash(x, y);
        if (h % 100 < density && bare(x, y))
            veg_table.place_small_veg(x, y, 1 + int32_t(h / 100 % 16));
    });
}

// How far from his start a lord's woodcutters are sure to find trees.
constexpr int32_t kWoodReach = 60;

// Ground a woodcutter walks over: no water, cliff, deposit or edge of the map.
bool walkable(int32_t x, int32_t y) {
    constexpr uint32_t kBarred =
        LOGIC_SEA | LOGIC_OFF_MAP | LOGIC_ROCKS | LOGIC_WATER | LOGIC_STONE | LOGIC_IRON;
    return is_on_diamond(x, y) &&
           (world_map.logic_layer[size_t(map_rows.tile_index(x, y))] & kBarred) == 0;
}

// The ground a lord's woodcutters reach on foot from his start, out to their reach.
class WalkFromStart {
public:
    explicit WalkFromStart(const StartPosition& s) : start_(s), reached_(size_t(kSide * kSide)) {
        std::vector<StartPosition> open = {s};
        mark(s.x, s.y);
        while (!open.empty()) {
            const StartPosition p = open.back();
            open.pop_back();
            for (const StartPosition step : {StartPosition{1, 0}, StartPosition{-1, 0},
                                             StartPosition{0, 1}, StartPosition{0, -1}}) {
                const int32_t x = p.x + step.x, y = p.y + step.y;
                if (!within(x, y) || reaches(x, y) || !walkable(x, y)) continue;
                mark(x, y);
                open.push_back({x, y});
            }
        }
    }
    bool reaches(int32_t x, int32_t y) const { return within(x, y) && reached_[index(x, y)]; }
    // Trees of the growing kinds on the ground reached.
    bool finds_trees() const {
        for (int32_t y = start_.y - kWoodReach; y <= start_.y + kWoodReach; ++y)
            for (int32_t x = start_.x - kWoodReach; x <= start_.x + kWoodReach; ++x) {
                if (!reaches(x, y)) continue;
                // The layer holds small veg above the rows of the growing kinds.
                const int32_t row = world_map.veg_layer[size_t(map_rows.tile_index(x, y))];
                if (row <= 0 || row >= kVegRows) continue;
                const Veg& v = veg_table.rows[size_t(row)];
                if (v.state && v.type >= VEG_CHESTNUT && v.type <= VEG_BIRCH) return true;
            }
        return false;
    }

private:
    static constexpr int32_t kSide = 2 * kWoodReach + 1;
    bool within(int32_t x, int32_t y) const {
        const int32_t dx = x - start_.x, dy = y - start_.y;
        return dx * dx + dy * dy <= kWoodReach * kWoodReach;
    }
    size_t index(int32_t x, int32_t y) const {
        return size_t((y - start_.y + kWoodReach) * kSide + (x - start_.x + kWoodReach));
    }
    void mark(int32_t x, int32_t y) { reached_[index(x, y)] = 1; }
    StartPosition start_;
    std::vector<uint8_t> reached_;
};

// Whether a wood of radius r may grow about (x, y): clear of every start's castle, and most of
// its ground bare land of the map.
bool wood_fits(int32_t x, int32_t y, int32_t r, std::span<const StartPosition> starts) {
    for (const StartPosition& s : starts)
        if (std::max(std::abs(x - s.x), std::abs(y - s.y)) < kCastleReach + r + 2) return false;
    int32_t tiles = 0, open = 0;
    disc(x, y, r, [&](int32_t px, int32_t py) {
        ++tiles;
        open += is_on_diamond(px, py) &&
                world_map.logic_layer[size_t(map_rows.tile_index(px, py))] == 0;
    });
    return open * 4 >= tiles * 3;
}

// A wood on the grassland of each castle that has no trees within its woodcutters' reach: on the
// first of sixteen sides, nearest first, where it fits and he can walk to it.
void start_woods(std::span<const StartPosition> starts) {
    constexpr int32_t kWoodRadius = 7;
    // The sixteen sides, in hundredths of a step along each axis.
    constexpr int32_t kSides[16][2] = {
        {100, 0},  {92, 38},   {71, 71},   {38, 92},   {0, 100},  {-38, 92}, {-71, 71}, {-92, 38},
        {-100, 0}, {-92, -38}, {-71, -71}, {-38, -92}, {0, -100}, {38, -92}, {71, -71}, {92, -38}};
    for (const StartPosition& s : starts) {
        const WalkFromStart walk(s);
        if (walk.finds_trees()) continue;
        bool planted = false;
        for (int32_t d = kCastleReach + kWoodRadius + 2; !planted && d + kWoodRadius <= kWoodReach;
             ++d) {
            for (const auto& side : kSides) {
                const int32_t x = s.x + side[0] * d / 100, y = s.y + side[1] * d / 100;
                if (!walk.reaches(x, y) || !wood_fits(x, y, kWoodRadius, starts)) continue;
                woods(x, y, kWoodRadius, 45);
                planted = true;
                break;
            }
        }
    }
}

constexpr StartPosition kRiverlandsStarts[] = {{120, 120}, {280, 120}, {120, 285}, {280, 285}};
constexpr StartPosition kCoastlineStarts[] = {{200, 260}, {270, 190}};
constexpr StartPosition kHighlandsStarts[] = {{150, 230}, {240, 160}, {200, 200}};
constexpr StartPosition kMarshStarts[] = {{170, 230}, {235, 170}};
// The two lords of the island begin toward its ends, far enough apart that the troops each keeps
// at home stand beyond the other's reach.
constexpr StartPosition kIsletStarts[] = {{160, 200}, {240, 200}};
constexpr StartPosition kSmallIsleStarts[] = {{180, 190}, {220, 210}};
// Eight lordships in a ring about a lake, every start 70 tiles or more from its neighbours and
// far enough in from the map's edge that every lord's every layout, turned to face the lake,
// lies whole on the land; the slots take them in turn round the ring's opposite sides, so that a
// game of fewer players still spreads over the map.
constexpr StartPosition kShiresStarts[] = {{125, 125}, {270, 270}, {272, 128}, {128, 272},
                                           {200, 55},  {200, 335}, {55, 200},  {335, 200}};

void paint_riverlands() {
    rolling_land(24);
    river(170, 5, 230);
    disc(232, 165, 12, [](int32_t x, int32_t y) { paint(x, y, LOGIC_WATER, kPlainHeight); });
    disc(120, 260, 6, [](int32_t x, int32_t y) { paint(x, y, LOGIC_IRON, 24); });
    disc(280, 270, 7, [](int32_t x, int32_t y) { paint(x, y, LOGIC_STONE, 24); });
    start_positions(kRiverlandsStarts);
    // A meadow a short walk from each start, wide enough for a few farms side by side.
    meadow(148, 148, 12, LOGIC2_FERTILE_2);
    meadow(300, 150, 12, LOGIC2_FERTILE_2);
    meadow(148, 258, 12, LOGIC2_FERTILE_2);
    meadow(252, 258, 12, LOGIC2_FERTILE_2);
    woods(200, 120, 14, 45);
    woods(210, 310, 12, 40);
    woods(250, 200, 10, 35);
    shrubs(150, 200, 20, 4);
    rocks(270, 255, 6, 30);
    rocks(130, 250, 5, 25);
    // Each lord's own wood on his castle's flank, toward the middle of the map's side and out
    // from its middle: clear of the ground between his castle and the river, where his town and
    // his meadow lie, and on his bank of it.
    for (const StartPosition& s : kRiverlandsStarts) {
        const int32_t out = s.x < kCentre ? -1 : 1, in = s.y < kCentre ? 1 : -1;
        woods(s.x + out * 18, s.y + in * 43, 7, 45);
    }
}

void paint_coastline() {
    rolling_land(16);
    for (int32_t y = 0; y < kMapRows; ++y)
        for (int32_t x = 0; x < kMapWidth; ++x)
            if (x + y < 330) paint(x, y, LOGIC_SEA, 0, y % 9 == 0 ? LOGIC2_PLATEAU_HIGH : 0);
    for (int32_t y = 0; y < kMapRows; ++y)
        for (int32_t x = 0; x < kMapWidth; ++x)
            if (x + y >= 330 && x + y < 334) paint(x, y, 0, kPlainHeight, LOGIC2_TAN);
    plateau(250, 230, 14, 80, LOGIC2_PLATEAU_LOW);
    start_positions(kCoastlineStarts);
    woods(230, 290, 10, 40);
    woods(300, 220, 9, 40);
    shrubs(240, 190, 12, 5);
    rocks(265, 245, 4, 30);
}

void paint_highlands() {
    rolling_land(40);
    plateau(170, 170, 16, 80, LOGIC2_PLATEAU_LOW);
    plateau(235, 225, 12, 130, LOGIC2_PLATEAU_HIGH);
    disc(200, 240, 5, [](int32_t x, int32_t y) { paint(x, y, LOGIC_PITCH_GROUND, kPlainHeight); });
    start_positions(kHighlandsStarts);
    woods(170, 170, 10, 35);
    woods(245, 250, 8, 40);
    shrubs(200, 160, 10, 6);
    rocks(185, 150, 5, 30);
    start_woods(kHighlandsStarts);
}

void paint_marsh() {
    rolling_land(8);
    // Pools over the marsh, clear of the ground each start's castle needs.
    constexpr struct {
        int32_t x, y, r;
    } kPools[] = {{150, 150, 3}, {175, 175, 4}, {225, 225, 5}, {250, 250, 4}, {140, 195, 3},
                  {260, 215, 4}, {205, 130, 3}, {130, 230, 3}, {205, 272, 3}};
    for (const auto& pool : kPools)
        disc(pool.x, pool.y, pool.r, [](int32_t x, int32_t y) { paint(x, y, LOGIC_WATER, 6); });
    disc(200, 200, 3, [](int32_t x, int32_t y) { paint(x, y, LOGIC_FORD, 6); });
    start_positions(kMarshStarts);
    woods(200, 235, 7, 30);
    shrubs(200, 170, 8, 12);
    rocks(230, 215, 3, 35);
    start_woods(kMarshStarts);
}

// A long island across the map from its western end to its eastern, open water along its north
// and south shores; its two lords begin toward its ends. Each has a wood on either side of his
// castle and stone and iron on the grassland before it, which is the farmland of both.
void paint_islet() {
    constexpr int32_t kShore = 48;  // the shore's distance from the middle row, at the middle
    for (int32_t y = 0; y < kMapRows; ++y)
        for (int32_t x = row_first_x(y); x < row_first_x(y) + row_length(y); ++x) {
            const int32_t dx = x - kCentre, dy = y - kCentre;
            const bool land = std::abs(dy) <= kShore - dx * dx / 400;
            paint(x, y, land ? 0 : LOGIC_WATER, land ? swell(x, y, 12) : 4);
        }
    for (const StartPosition& s : kIsletStarts)
        start_position(s);
    // Each lord's deposits and woods, the east lord's the west's turned about the centre.
    constexpr int32_t kStoneRadius = 5, kIronRadius = 6, kStoneHeight = 24;
    for (const int32_t side : {-1, 1}) {
        const auto at = [side](int32_t dx, int32_t dy) {
            return StartPosition{kCentre + side * dx, kCentre + side * dy};
        };
        const StartPosition stone = at(-1, -28), iron = at(-1, 44);
        disc(stone.x, stone.y, kStoneRadius,
             [](int32_t x, int32_t y) { paint(x, y, LOGIC_STONE, kStoneHeight); });
        // Iron lies level with the ground about it, as a mine stands on even ground.
        const int32_t ground = world_map.height_layer[size_t(map_rows.tile_index(iron.x, iron.y))];
        disc(iron.x, iron.y, kIronRadius,
             [ground](int32_t x, int32_t y) { paint(x, y, LOGIC_IRON, ground); });
        for (const int32_t flank : {-1, 1}) {
            const StartPosition wood = at(-26, 40 * flank);
            woods(wood.x, wood.y, 6, 45);
        }
        // A little scree on the shore between the lord's wood and his neighbour's iron.
        const StartPosition scree = at(-14, -46);
        rocks(scree.x, scree.y, 3, 30);
    }
}

// The missions' small round island, one castle's worth of land.
void paint_small_isle() {
    disc(kCentre, kCentre, 60, [](int32_t x, int32_t y) { paint(x, y, LOGIC_WATER, 4); });
    disc(kCentre, kCentre, 48, [](int32_t x, int32_t y) { paint(x, y, 0, swell(x, y, 12)); });
    start_positions(kSmallIsleStarts);
    woods(185, 218, 6, 45);
    woods(218, 183, 5, 45);
    rocks(185, 235, 3, 30);
}

// The widest map's land for eight castles: gentle country with a lake in the middle, a wood
// before each castle on the side toward the lake, stone and iron a short walk from each.
void paint_shires() {
    rolling_land(16);
    disc(kCentre, kCentre, 14,
         [](int32_t x, int32_t y) { paint(x, y, LOGIC_WATER, kPlainHeight); });
    start_positions(kShiresStarts);
    constexpr int32_t kWoodReach = 46;  // from the start, toward the lake
    for (const StartPosition& s : kShiresStarts) {
        const int32_t dx = s.x == kCentre ? 0 : s.x < kCentre ? 1 : -1;
        const int32_t dy = s.y == kCentre ? 0 : s.y < kCentre ? 1 : -1;
        woods(s.x + dx * kWoodReach, s.y + dy * kWoodReach, 8, 40);
    }
    shrubs(kCentre, kCentre, 40, 3);
    rocks(kCentre - 26, kCentre, 4, 30);
    rocks(kCentre + 26, kCentre, 4, 30);
}

constexpr std::array<GeneratedMap, 6> kMaps = {{
    {"Riverlands", 400, kRiverlandsStarts, paint_riverlands, {}},
    {"Coastline", 300, kCoastlineStarts, paint_coastline, {}},
    // Its signpost stands below the low plateau, in sight as a game on the map begins.
    {"Highlands", 300, kHighlandsStarts, paint_highlands, {178, 190}},
    {"Marsh", 200, kMarshStarts, paint_marsh, {}},
    {"Islet", 160, kIsletStarts, paint_islet, {}},
    {"Shires", 400, kShiresStarts, paint_shires, {}},
}};

constexpr GeneratedMap kSmallIsle = {"Isle", 100, kSmallIsleStarts, paint_small_isle, {}};

// Keeps the global tables a map is painted in, and puts them back.
struct SavedGameState {
    std::unique_ptr<WorldMap> world = std::make_unique<WorldMap>(world_map);
    std::unique_ptr<MapSearch> search = std::make_unique<MapSearch>(map_search);
    std::unique_ptr<RandomTable> random = std::make_unique<RandomTable>(random_table);
    // Resetting the world resets the players' records too.
    std::unique_ptr<Players> player_state = std::make_unique<Players>(players);
    std::unique_ptr<VegTable> veg = std::make_unique<VegTable>(veg_table);
    std::unique_ptr<FlyTable> flies = std::make_unique<FlyTable>(fly_table);
    // The start keeps fill structure rows and their lords chimp and tribe rows.
    std::unique_ptr<StructureTable> structures = std::make_unique<StructureTable>(structure_table);
    std::unique_ptr<ChimpTable> chimps = std::make_unique<ChimpTable>(chimp_table);
    std::unique_ptr<TribeTable> tribes = std::make_unique<TribeTable>(tribe_table);
    // Each map starts from the new map's scenario defaults.
    std::unique_ptr<Scenario> scenario_state = std::make_unique<Scenario>(scenario);
    std::unique_ptr<SectorMap> sectors = std::make_unique<SectorMap>(sector_map);
    MapHeaderValues header = map_header;
    int32_t serial_counter = players_saved_state.serial_counter;
    int32_t file_version = section_file.file_version;
    ~SavedGameState() {
        world_map = *world;
        map_search = *search;
        random_table = *random;
        players = *player_state;
        veg_table = *veg;
        fly_table = *flies;
        structure_table = *structures;
        chimp_table = *chimps;
        tribe_table = *tribes;
        scenario = *scenario_state;
        sector_map = *sectors;
        map_header = header;
        players_saved_state.serial_counter = serial_counter;
        section_file.file_version = file_version;
    }
};

}  // namespace

std::span<const GeneratedMap> generated_maps() {
    return kMaps;
}

const GeneratedMap& small_isle() {
    return kSmallIsle;
}

void paint_generated_map(const GeneratedMap& map) {
    // Every map draws its tile randoms from a table of its own seed.
    random_table.seed = map.size;
    random_table.refill();
    world_map.construct();
    map_search.construct();
    // Serials count from one in every map, so the same map is written alike on every run.
    players_saved_state.serial_counter = 1;
    world_map.reset_world();
    world_map.set_map_size(map.size);
    map.paint();
    section_file.file_version = kSectionFileVersion;
    world_map.prepare_world_after_load();
    // The sway clock is the local machine's; a written map starts it at 0 on every run.
    veg_table.restamp_after_load(0);
    map_header.map_is_multiplayer = 1;
    map_header.map_player_count = int32_t(map.starts.size());
    map_header.map_kind = 0;  // whatever map was loaded before: every list shows a painted map
}

bool place_start_keeps(const GeneratedMap& map) {
    constexpr int32_t kKeepBuildKind = 61, kKeepSide = 7, kKeepFacing = 15;
    int32_t player = 0;
    for (const StartPosition& s : map.starts) {
        // The ground was levelled for it; the site rules of a player's own placing (the
        // regions he may build in, what he can afford) do not apply to the map's maker.
        world_map.skip_site_check = 1;
        world_map.place_structure(++player, s.x - kKeepSide / 2, s.y - kKeepSide / 2,
                                  kKeepBuildKind, kKeepSide, kKeepFacing);
        if (world_map.site_refused) return false;
    }
    if (map.entry.x > 0) {
        const int32_t signpost = structure_type_to_build_kind(STRUCT_SIGNPOST);
        world_map.skip_site_check = 1;
        world_map.place_structure(0, map.entry.x, map.entry.y, signpost,
                                  footprint_size_of_build_kind(signpost), 0);
        if (world_map.site_refused) return false;
    }
    // What the keeps changed is derived again, as a loaded map derives it, and the sway clock
    // starts at 0 again, as in every written map.
    world_map.prepare_world_after_load();
    veg_table.restamp_after_load(0);
    return true;
}

namespace {

// One map's scenario has a jester come to the castle as play starts, so that a game on it soon
// has something to announce, and a company of invaders at its signpost the month after.
void give_scenario_events(const GeneratedMap* map) {
    scenario.events = {};
    scenario.event_count = 0;
    if (!map || std::string_view(map->name) != "Highlands") return;
    ScenarioEvent& e = scenario.events[0];
    e.init_event();
    e.record_type = SCN_RECORD_EVENT;
    e.month = players.game_state.game_month;
    e.year = players.game_state.game_year;
    e.event.kind = SCN_EVENT_JESTER;
    constexpr int32_t kArchers = 0, kSpearmen = 2, kMacemen = 4;
    ScenarioEvent& a = scenario.events[1];
    a.init_troops();
    constexpr int32_t kMonthsPerYear = 12;
    const bool new_year = e.month + 1 == kMonthsPerYear;
    a.month = new_year ? 0 : e.month + 1;
    a.year = e.year + (new_year ? 1 : 0);
    a.arrival.entry_marker = 1;
    a.arrival.troops[kArchers] = 8;
    a.arrival.troops[kSpearmen] = 10;
    a.arrival.troops[kMacemen] = 6;
    scenario.event_count = 2;
}

void give_generated_scenario(const GeneratedMap& map) {
    give_scenario_events(&map);
}

}  // namespace

namespace {

// Holds the game's tables and its section writer's hooks while maps are painted and written.
struct MapWriting {
    std::lock_guard<std::mutex> lock{game_state_mutex()};
    SavedGameState saved;
    SectionFileHooks kept_hooks = section_file_hooks;
    MapWriting() {
        // The game's own header writer, so that every map is listed with its start positions,
        // as the map lists read them.
        install_section_file_hooks();
    }
    ~MapWriting() { section_file_hooks = kept_hooks; }
};

bool write_map_file(const std::string& folder, const char* name) {
    // The lists show the map and its start positions from its header.
    render_map_preview();
    pack_map_preview();
    const std::string path = folder + "/mapsZenlith/" + name + ".map";
    if (!file_manager.set_path(FILE_TYPE_NONE, path.c_str())) {
        std::fprintf(stderr, "ombrevia-data: path too long: %s\n", path.c_str());
        return false;
    }
    if (SectionError e = write_section_file(); e != SectionError::none) {
        std::fprintf(stderr, "ombrevia-data: %s: %s\n", path.c_str(), section_error_text(e));
        return false;
    }
    return true;
}

}  // namespace

bool write_maps(std::span<const GeneratedMap> maps, const std::string& folder,
                void (*give_scenario)(const GeneratedMap&)) {
    if (give_scenario == nullptr) give_scenario = give_generated_scenario;
    constexpr int32_t kStartPopularity = 500;  // tenths of a percent
    std::error_code ec;
    std::filesystem::create_directories(folder + "/mapsZenlith", ec);
    const MapWriting writing;
    for (const GeneratedMap& map : maps) {
        paint_generated_map(map);
        if (!place_start_keeps(map)) {
            std::fprintf(stderr, "ombrevia-data: %s: a start position refuses its keep\n",
                         map.name);
            return false;
        }
        if (map.finish) map.finish();
        // Its players start at half popularity: people come to a new castle at a steady pace.
        players.game_state.start_popularity = kStartPopularity;
        // A new map's scenario, as the editor starts one: the default start date and market,
        // every building allowed.
        scenario.reset();
        give_scenario(map);
        if (!write_map_file(folder, map.name)) return false;
        give_scenario_events(nullptr);
    }
    return true;
}

bool write_generated_maps(const std::string& folder, std::string_view only) {
    std::span<const GeneratedMap> maps = kMaps;
    if (!only.empty()) {
        const auto it = std::find_if(kMaps.begin(), kMaps.end(),
                                     [&](const GeneratedMap& m) { return only == m.name; });
        maps = it == kMaps.end() ? std::span<const GeneratedMap>{} : std::span(&*it, 1);
    }
    return write_maps(maps, folder);
}

bool write_dressed_map(const std::string& folder, const GeneratedMap& map, void (*dress)()) {
    std::error_code ec;
    std::filesystem::create_directories(folder + "/mapsZenlith", ec);
    const MapWriting writing;
    paint_generated_map(map);
    if (!place_start_keeps(map)) {
        std::fprintf(stderr, "ombrevia-data: %s: a start position refuses its keep\n", map.name);
        return false;
    }
    scenario.reset();
    dress();
    return write_map_file(folder, map.name);
}

}  // namespace datagen
