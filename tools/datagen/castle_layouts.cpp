#include "tools/datagen/castle_layouts.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "ai/ai_lords.h"
#include "ai/castle_scheme_table.h"
#include "ai/lord_army.h"
#include "engine/files/file_manager.h"
#include "engine/files/section_file.h"
#include "structures/placement_preview.h"
#include "structures/structure_types.h"
#include "tools/datagen/data_set.h"

namespace datagen {

namespace {

constexpr int32_t kLast = kLayoutSide - 1;
// A plan turns its layout to face the map's centre; the four turns, and each one's facing index
// (the turn's facing, halved), by which a keep, barracks or guild lays out its squares.
constexpr std::array<int32_t, 4> kCorners = {0, 2, 4, 6};
// The keep stands at its anchor, its door, campground and yard beside it: a castle is laid out
// about them in every turn. The campground lies behind the keep as the plan turns it, so the
// anchor stands a little before the layout's middle, and as far right of it as the yard beside
// the keep leaves the campground left of it.
constexpr int32_t kKeepAnchorX = 49, kKeepAnchorY = 42;
// Nothing is planned nearer the layout's edge: the stand-in maps level the ground for some 30
// tiles about a start, which lies 3 tiles from the keep's corner and 46 from the layout's.
constexpr int32_t kEdge = 19;
// The map's start point, on the same cell of every turned layout: the plan's origin lies 43
// cells up and left of the keep's tile, itself 3 up and left of the start point.
constexpr int32_t kStartCell = 46;
// A plan faces the map's centre and turns the castle's back to the edge of the land, which on the
// map's diamond runs at 45 degrees across it: what the land must hold is a cell's distance behind
// the start plus its distance to the side. A start the plan turns toward the centre by rounding
// its facing has the edge on the castle's left (as the castle faces); one straight out from the
// centre on both sides. The stand-in maps' starts leave at least 32 such tiles on the left and
// 37 on the right.
constexpr int32_t kReachLeft = 32, kReachRight = 37;
constexpr int32_t kGateDepth = 7;  // the main gate's footprint, across and deep
constexpr int32_t kLargestTower = 6;

enum Code : int16_t {
    CODE_HIGH_WALL = 10,
    CODE_LOW_WALL = 11,
    CODE_CRENELLATED_WALL = 12,
    CODE_CRENELLATED_LOW_WALL = 13,
    CODE_STAIRS_LOW = 18,
    CODE_MOAT = 20,
    CODE_TOWER1 = 30,
    CODE_TOWER4 = 33,
    CODE_OIL_SMELTER = 35,
    CODE_KILLING_PIT = 37,
    CODE_MERCENARY_POST = 39,
    CODE_MAIN_GATE = 42,
    CODE_POLETURNER = 50,
    CODE_FLETCHER = 51,
    CODE_BLACKSMITH = 52,
    CODE_TANNER = 53,
    CODE_ARMOURER = 54,
    CODE_BARRACKS = 55,
    CODE_ARMOURY = 56,
    CODE_ENGINEERS_GUILD = 57,
    CODE_TUNNELLERS_GUILD = 58,
    CODE_STABLES = 59,
    CODE_TRADEPOST = 66,
    CODE_GRANARY = 70,
    CODE_MILL = 76,
    CODE_BAKER = 77,
    CODE_BREWER = 78,
    CODE_INN = 79,
    CODE_HOUSE = 80,
    CODE_CHURCH = 81,
    CODE_WELL = 85,
    CODE_MAYPOLE = 90,
    CODE_GARDEN = 94,
};

// Position kinds of the lords (the layout kinds of their units), and those of their engines.
constexpr int32_t kPositionOil = 1, kPositionMangonel = 2, kPositionBallista = 3;
constexpr int32_t kPositionTrebuchet = 4, kPositionArabBallista = 5;
constexpr std::array<int32_t, 5> kRangedKinds = {6, 7, 14, 16, 19};
constexpr std::array<int32_t, 3> kWallKinds = {8, 10, 17};

struct Cell {
    int32_t x, y;
};

// A rectangle of the layout by its edges: columns left..right, rows front..back.
struct Ring {
    int32_t left, right, front, back;
};

// The cells of a ring's four sides: the front and back rows pair by pair from the left, then the
// side columns between them.
std::vector<Cell> ring_cells(const Ring& r) {
    std::vector<Cell> cells;
    for (int32_t x = r.left; x <= r.right; ++x)
        for (const Cell c : {Cell{x, r.front}, Cell{x, r.back}})
            cells.push_back(c);
    for (int32_t y = r.front + 1; y < r.back; ++y)
        for (const Cell c : {Cell{r.left, y}, Cell{r.right, y}})
            cells.push_back(c);
    return cells;
}

Cell turned(int32_t corner, Cell c) {
    Cell t{};
    turn_layout_cell(corner, c.x, c.y, t.x, t.y);
    return t;
}

// A number of the lord and layout alone, so every run makes the same castles.
uint32_t mix(uint32_t a, uint32_t b) {
    uint32_t h = a * 2654435761u ^ (b + 0x9e3779b9u + (a << 6) + (a >> 2));
    h ^= h >> 15;
    h *= 2246822519u;
    return h ^ (h >> 13);
}

// What stands on a cell as each of the four turns lays the castle on the map. A building's
// footprint lies right and down of its anchor on the map whichever way the layout was turned,
// so each turn is kept apart: a building fits where it fits in all four.
enum Use : uint8_t { USE_FREE = 0, USE_WALL = 1, USE_SOLID = 2 };

class Ground {
public:
    static bool inside(int32_t x, int32_t y) {
        return x >= kEdge && y >= kEdge && x <= kLast - kEdge && y <= kLast - kEdge;
    }
    // Whether a cell of turn k lies on the ground a start leaves behind it: inside, and no
    // farther behind and to the side of the start than the land reaches.
    static bool within_reach(size_t k, int32_t x, int32_t y) {
        if (!inside(x, y)) return false;
        const int32_t rx = x - kStartCell, ry = y - kStartCell;
        // Behind the start, and to its left as the castle faces, in the turn's map directions.
        static constexpr std::array<std::array<int32_t, 4>, 4> kAxes = {
            {{0, 1, -1, 0}, {1, 0, 0, 1}, {0, -1, 1, 0}, {-1, 0, 0, -1}}};
        const auto& a = kAxes[k];
        const int32_t back = a[0] * rx + a[1] * ry, left = a[2] * rx + a[3] * ry;
        // On the right the land reaches as far on either side of the start's line, no farther
        // straight behind it than on the left.
        return left >= 0 ? back + left <= kReachLeft
                         : back - left <= kReachRight && back + left <= kReachLeft;
    }
    // Whether the square is free in turn k: inside the usable ground, nothing solid on it or (with
    // a margin) around it, and no wall unless the item stands on walls.
    bool free(size_t k, int32_t x0, int32_t y0, int32_t side, int32_t margin,
              bool over_walls) const {
        // The anchor first: on ground already built up most tries end there.
        if (!within_reach(k, x0, y0)) return false;
        const uint8_t anchor = use_[k][size_t(y0 * kLayoutSide + x0)];
        if (anchor == USE_SOLID || (anchor == USE_WALL && !over_walls)) return false;
        for (int32_t y = y0 - margin; y < y0 + side + margin; ++y)
            for (int32_t x = x0 - margin; x < x0 + side + margin; ++x) {
                if (!within_reach(k, x, y)) return false;
                const uint8_t u = use_[k][size_t(y * kLayoutSide + x)];
                const bool own = x >= x0 && x < x0 + side && y >= y0 && y < y0 + side;
                if (u == USE_SOLID || (u == USE_WALL && !(own && over_walls))) return false;
            }
        return true;
    }
    void take(size_t k, int32_t x0, int32_t y0, int32_t side, Use u) {
        for (int32_t y = std::max(0, y0); y < std::min(kLayoutSide, y0 + side); ++y)
            for (int32_t x = std::max(0, x0); x < std::min(kLayoutSide, x0 + side); ++x) {
                uint8_t& cell = use_[k][size_t(y * kLayoutSide + x)];
                cell = std::max(cell, uint8_t(u));
            }
    }
    Use at(size_t k, int32_t x, int32_t y) const {
        return Use(use_[k][size_t(y * kLayoutSide + x)]);
    }

private:
    std::array<std::array<uint8_t, kLayoutCells>, 4> use_{};
};

// Kinds that lay out their squares by the plan's corner (barracks, guilds, smelter).
bool faces_the_corner(int32_t kind) {
    return (kind >= 86 && kind <= 89) || kind == 180;
}

class LayoutMaker {
public:
    LayoutMaker(CastleLayoutFile& f, uint32_t seed) : f_(f), seed_(seed) {
        f_ = {};
        set({kKeepAnchorX, kKeepAnchorY}, LAYOUT_CODE_KEEP, 0);
        take_keep();
    }

    // Lays a building of the code at the free cell nearest the castle's middle (ties broken by the
    // seed), to be built at the step; false when it fits nowhere.
    bool building(int16_t code, int32_t step) {
        const Shape shape = shape_of(code);
        for (const int32_t c : candidates()) {
            const Cell at{c % kLayoutSide, c / kLayoutSide};
            if (!fits(shape, at, false)) continue;
            take(code, at, USE_SOLID);
            set(at, code, step);
            return true;
        }
        return false;
    }

    // The ground the keep, its campground and yard take in any turn, with the cell about them
    // kept clear: the walls run round it.
    Ring keep_ground() const {
        Ring box{kLast, 0, kLast, 0};
        for (size_t k = 0; k < kCorners.size(); ++k)
            for (int32_t y = 0; y < kLayoutSide; ++y)
                for (int32_t x = 0; x < kLayoutSide; ++x) {
                    if (ground_.at(k, x, y) == USE_FREE) continue;
                    // The layout's cell that turn k lays on (x, y): the turn back.
                    const Cell c =
                        turned(kCorners[(kCorners.size() - k) % kCorners.size()], {x, y});
                    box = {std::min(box.left, c.x), std::max(box.right, c.x),
                           std::min(box.front, c.y), std::max(box.back, c.y)};
                }
        return box;
    }

    // Keeps the ground of a ring of walls (the front wall faces the map's centre), a tower on each
    // corner (the front ones of the code, the back ones of their own), the gate in the middle of
    // the front wall and a stair up the inside of each side wall, for lay_ring to plan later;
    // false when the ground leaves no room for it.
    bool keep_ring(const Ring& r, int16_t wall_code, int16_t tower_code, int16_t back_tower_code) {
        const std::vector<Cell> cells = ring_cells(r);
        for (const Cell& c : cells)
            if (!cell_free(c)) return false;
        const int32_t gate_x = (r.left + r.right) / 2;
        // The stairs stand inside the side walls, as near the front as the ground about the front
        // towers allows.
        int32_t stair_y = 0;
        for (int32_t y = r.front + kLargestTower; y < r.back && stair_y == 0; ++y)
            if (cell_free({r.left + 1, y}) && cell_free({r.right - 1, y})) stair_y = y;
        if (stair_y == 0) return false;
        const std::array<Cell, 2> stairs = {Cell{r.left + 1, stair_y}, Cell{r.right - 1, stair_y}};
        Ground kept = ground_;
        for (const Cell& c : cells)
            take_cell(c, USE_WALL);
        for (const Cell& c : stairs)
            take_cell(c, USE_SOLID);
        const std::array<std::pair<Cell, int16_t>, 4> towers = {
            {{{r.left, r.front}, tower_code},
             {{r.right, r.front}, tower_code},
             {{r.right, r.back}, back_tower_code},
             {{r.left, r.back}, back_tower_code}}};
        bool room = fits(CODE_MAIN_GATE, {gate_x, r.front}, true);
        for (const auto& [c, code] : towers)
            room = room && fits(code, c, true);
        if (!room) {
            ground_ = kept;
            return false;
        }
        for (const auto& [c, code] : towers)
            take(code, c, USE_SOLID);
        take(CODE_MAIN_GATE, {gate_x, r.front}, USE_SOLID);
        // The way out of the gate stays open.
        for (int32_t y = kEdge; y < r.front - 1; ++y)
            for (int32_t x = gate_x - 3; x <= gate_x + 3; ++x)
                take_cell({x, y}, USE_SOLID);
        ring_ = r;
        gate_x_ = gate_x;
        stair_y_ = stair_y;
        wall_code_ = wall_code;
        tower_code_ = tower_code;
        back_tower_code_ = back_tower_code;
        return true;
    }

    // Plans the kept ring from the step on: the towers on their corners and the gate first, so
    // that the walls run up to them, then the walls a side at a time and the stairs up them.
    void lay_ring(int32_t& step) {
        if (!has_ring()) return;
        const Ring& r = ring_;
        set({r.left, r.front}, tower_code_, ++step);
        set({r.right, r.front}, tower_code_, ++step);
        set({r.right, r.back}, back_tower_code_, ++step);
        set({r.left, r.back}, back_tower_code_, ++step);
        set({gate_x_, r.front}, CODE_MAIN_GATE, ++step);
        const std::array<std::array<Cell, 2>, 4> sides = {
            {{Cell{r.left, r.front}, Cell{r.right, r.front}},
             {Cell{r.right, r.front}, Cell{r.right, r.back}},
             {Cell{r.left, r.back}, Cell{r.right, r.back}},
             {Cell{r.left, r.front}, Cell{r.left, r.back}}}};
        for (const auto& side : sides) {
            ++step;
            for (int32_t y = side[0].y; y <= side[1].y; ++y)
                for (int32_t x = side[0].x; x <= side[1].x; ++x)
                    if (f_.code_grid[size_t(y * kLayoutSide + x)] == 0)
                        set({x, y}, wall_code_, step);
        }
        set({r.left + 1, stair_y_}, CODE_STAIRS_LOW, ++step);
        set({r.right - 1, stair_y_}, CODE_STAIRS_LOW, ++step);
    }

    // A moat before the walls, with a causeway before the gate; where the land behind the castle
    // runs out it stops.
    void moat(int32_t step) {
        const Ring m{ring_.left - 3, ring_.right + 3, ring_.front - 3, ring_.back + 3};
        const std::vector<Cell> cells = ring_cells(m);
        for (const Cell& c : cells) {
            if (c.y == m.front && c.x >= gate_x_ - 3 && c.x <= gate_x_ + 3) continue;
            if (!cell_free(c)) continue;
            take_cell(c, USE_SOLID);
            set(c, CODE_MOAT, step);
        }
    }

    // Pits across the way to the gate, the first thing an attacker walks over.
    void killing_pits(int32_t count, int32_t& step) {
        for (int32_t i = 0; i < count; ++i) {
            const Cell c{gate_x_ - count + 2 * i + 1, ring_.front - 5};
            if (!on_the_land(c)) continue;
            set(c, CODE_KILLING_PIT, ++step);
        }
    }

    // The places of the layout: the tower tops and the walls for shooters and wall guards, the
    // ground inside the gate for the others, the large towers for engines.
    void position(int32_t kind, Cell c) {
        auto* row = &f_.positions[size_t(kind * kLayoutPositionsPerKind)];
        for (int32_t i = 0; i < kLayoutPositionsPerKind; ++i)
            if (row[i] == 0) return void(row[i] = c.y * kLayoutSide + c.x);
    }
    bool has_ring() const { return ring_.right > ring_.left; }
    int16_t back_tower_code() const { return back_tower_code_; }
    std::vector<Cell> cells_of(int16_t code) const {
        std::vector<Cell> found;
        for (int32_t c = 0; c < kLayoutCells; ++c)
            if (f_.code_grid[size_t(c)] == code)
                found.push_back({c % kLayoutSide, c / kLayoutSide});
        return found;
    }
    // Open ground inside the walls, nearest the gate first but clear of the gate itself, which
    // the units standing there would keep from being built.
    std::vector<Cell> inner_ground(int32_t count) const {
        std::vector<Cell> found;
        for (int32_t d = kGateDepth + 2; d < kGateDepth + 12 && int32_t(found.size()) < count; ++d)
            for (int32_t x = std::max(gate_x_ - d, ring_.left + 1);
                 x <= std::min(gate_x_ + d, ring_.right - 1) && int32_t(found.size()) < count;
                 x += 2) {
                const Cell c{x, ring_.front + d};
                if (cell_free(c) && f_.code_grid[size_t(c.y * kLayoutSide + c.x)] == 0)
                    found.push_back(c);
            }
        return found;
    }

    void pacing(int32_t first, int32_t second, int32_t length) {
        f_.pause_points[1] = first;
        f_.pause_points[2] = second;
        f_.pause_length = length;
    }

private:
    void set(Cell c, int16_t code, int32_t step) {
        const size_t i = size_t(c.y * kLayoutSide + c.x);
        f_.code_grid[i] = code;
        f_.step_grid[i] = step;
    }
    void take_cell(Cell c, Use u) {
        for (size_t k = 0; k < kCorners.size(); ++k) {
            const Cell t = turned(kCorners[k], c);
            ground_.take(k, t.x, t.y, 1, u);
        }
    }
    bool on_the_land(Cell c) const {
        for (size_t k = 0; k < kCorners.size(); ++k) {
            const Cell t = turned(kCorners[k], c);
            if (!Ground::within_reach(k, t.x, t.y)) return false;
        }
        return true;
    }
    bool cell_free(Cell c) const {
        for (size_t k = 0; k < kCorners.size(); ++k) {
            const Cell t = turned(kCorners[k], c);
            if (!Ground::within_reach(k, t.x, t.y) || ground_.at(k, t.x, t.y) != USE_FREE)
                return false;
        }
        return true;
    }
    // The keep's footprint, doors, campground and yard as each turn lays them out.
    void take_keep() {
        for (size_t k = 0; k < kCorners.size(); ++k) {
            const Cell t = turned(kCorners[k], {kKeepAnchorX, kKeepAnchorY});
            constexpr int32_t kKeepSide = 7;
            ground_.take(k, t.x - 1, t.y - 1, kKeepSide + 2, USE_SOLID);
            SiteSquare q{};
            for (int32_t n = 0; keep_laid_out_square(int32_t(k), n, q); ++n)
                ground_.take(k, t.x + q.x - 1, t.y + q.y - 1, q.side + 2, USE_SOLID);
        }
    }
    // A building's footprint and the squares beside it in each turn, worked out once for all the
    // cells it is tried at.
    struct Shape {
        int32_t side = 0;
        std::array<std::vector<SiteSquare>, 4> squares;
    };
    static Shape shape_of(int16_t code) {
        Shape shape;
        const int32_t kind = layout_code_to_build_kind(code);
        shape.side = footprint_size_of_build_kind(kind);
        for (size_t k = 0; k < kCorners.size(); ++k) {
            SiteSquare q{};
            const int32_t facing = faces_the_corner(kind) ? int32_t(k) : 0;
            for (int32_t n = 0; site_attached_square(kind, facing, n, q); ++n)
                shape.squares[k].push_back(q);
        }
        return shape;
    }
    // Whether the code's building fits at the cell in every turn, with a cell of margin around
    // it and its squares beside it; towers and gates stand on the walls.
    bool fits(int16_t code, Cell at, bool on_walls) const {
        return fits(shape_of(code), at, on_walls);
    }
    bool fits(const Shape& shape, Cell at, bool on_walls) const {
        for (size_t k = 0; k < kCorners.size(); ++k) {
            const Cell t = turned(kCorners[k], at);
            if (!ground_.free(k, t.x, t.y, shape.side, on_walls ? 0 : 1, on_walls)) return false;
            for (const SiteSquare& q : shape.squares[k])
                if (!ground_.free(k, t.x + q.x, t.y + q.y, q.side, 0, false)) return false;
        }
        return true;
    }
    void take(int16_t code, Cell at, Use u) {
        const int32_t kind = layout_code_to_build_kind(code);
        const int32_t side = footprint_size_of_build_kind(kind);
        for (size_t k = 0; k < kCorners.size(); ++k) {
            const Cell t = turned(kCorners[k], at);
            ground_.take(k, t.x, t.y, side, u);
            SiteSquare q{};
            const int32_t facing = faces_the_corner(kind) ? int32_t(k) : 0;
            for (int32_t n = 0; site_attached_square(kind, facing, n, q); ++n)
                ground_.take(k, t.x + q.x, t.y + q.y, q.side, u);
        }
    }
    // Every cell, nearest the walls first (those within them before all); cells at one
    // distance in rows from the front, the seed choosing which end of a row comes first, so that
    // the buildings close up side by side about the castle.
    const std::vector<int32_t>& candidates() {
        if (!order_.empty()) return order_;
        std::vector<uint64_t> keyed(static_cast<size_t>(kLayoutCells));
        const bool from_right = mix(seed_, 1) & 1;
        for (int32_t c = 0; c < kLayoutCells; ++c) {
            const int32_t x = c % kLayoutSide, y = c / kLayoutSide;
            const int32_t dx = std::max({0, ring_.left - x, x - ring_.right});
            const int32_t dy = std::max({0, ring_.front - y, y - ring_.back});
            const int32_t d = std::max(dx, dy);
            const int32_t along = from_right ? kLast - x : x;
            keyed[size_t(c)] = uint64_t(d) << 32 | uint64_t(y) << 16 | uint64_t(along) << 0;
        }
        std::vector<size_t> index(keyed.size());
        for (size_t i = 0; i < index.size(); ++i)
            index[i] = i;
        std::sort(index.begin(), index.end(),
                  [&](size_t a, size_t b) { return keyed[a] < keyed[b]; });
        order_.assign(index.begin(), index.end());
        return order_;
    }

    CastleLayoutFile& f_;
    uint32_t seed_;
    Ground ground_;
    Ring ring_{};
    int32_t gate_x_ = 0, stair_y_ = 0;
    int16_t wall_code_ = 0, tower_code_ = 0, back_tower_code_ = 0;
    std::vector<int32_t> order_;
};

// What a lord builds, from his own table of wanted buildings: (code, how many) in the order they
// go up, and the walls and towers of his castles.
struct Item {
    int16_t code;
    int32_t count;
};

// Int n of the lord's personality.
int32_t lord_int_of(int32_t lord, int32_t n) {
    static const std::unique_ptr<AiLords> lords = [] {
        auto l = std::make_unique<AiLords>();
        l->init_personalities();
        return l;
    }();
    return lords->personalities[size_t(lord)][size_t(n)];
}

int32_t wanted(int32_t lord, int32_t build_kind) {
    const auto& counts = ai_no_layout_scheme[size_t(lord - 1)];
    for (size_t i = 0; i < kSchemeOrder.size(); ++i)
        if (kSchemeOrder[i] == build_kind) return counts[i];
    return 0;
}

// At most `most` of what the table wants, at least one where it wants any; later layouts hold
// more of it.
int32_t some(int32_t lord, int32_t build_kind, int32_t most, int32_t number) {
    const int32_t n = wanted(lord, build_kind);
    if (n <= 0) return 0;
    return std::clamp(number >= 5 ? n : 1, 1, most);
}

// The buildings before the walls (stores, homes, the market, the army's) and after them.
std::vector<Item> first_buildings(int32_t lord, int32_t number) {
    const int32_t houses = std::clamp(wanted(lord, 54) - 2 + number % 3, 2, 6);
    return {
        {CODE_GRANARY, 1},
        {CODE_HOUSE, houses / 2},
        {CODE_TRADEPOST, 1},
        {CODE_WELL, 1},
        {CODE_FLETCHER, some(lord, 50, 2, number)},
        {CODE_POLETURNER, some(lord, 82, 2, number)},
        {CODE_BLACKSMITH, some(lord, 83, 2, number)},
        {CODE_TANNER, some(lord, 85, 1, number)},
        {CODE_ARMOURER, some(lord, 84, 2, number)},
        {CODE_ARMOURY, wanted(lord, 81) > 0 ? 1 : 0},
        {CODE_BARRACKS, wanted(lord, 87) > 0 ? 1 : 0},
        {CODE_MERCENARY_POST, wanted(lord, 86) > 0 ? 1 : 0},
        {CODE_HOUSE, houses - houses / 2},
        // A lord who lives on bread bakes it in every layout with all the bakeries and mills his
        // table wants: one bakery cannot keep up with his wheat farms.
        {CODE_MILL, wanted(lord, 74)},
        {CODE_BAKER, wanted(lord, 75)},
        {CODE_BREWER, some(lord, 76, 2, number)},
        {CODE_ENGINEERS_GUILD, 1},
    };
}

std::vector<Item> later_buildings(int32_t lord, int32_t number) {
    return {
        // Homes for the people a growing castle draws; the lord puts each up only once the
        // last are full.
        {CODE_HOUSE, std::clamp(wanted(lord, 54) + 4 + number % 3, 6, 12)},
        {CODE_INN, some(lord, 92, 1, number)},
        {CODE_CHURCH, some(lord, 95, 1, number)},
        {CODE_STABLES, some(lord, 65, 1, number)},
        {CODE_TUNNELLERS_GUILD, some(lord, 89, 1, number)},
        {number % 3 == 0 ? CODE_GARDEN : CODE_MAYPOLE, 1},
        {CODE_OIL_SMELTER, number >= 7 ? 1 : 0},
    };
}

int16_t wall_code_of(int32_t lord) {
    // The first lords keep poor castles of low walls, the last ones the strongest stone.
    static constexpr std::array<int16_t, 4> kWalls = {CODE_LOW_WALL, CODE_CRENELLATED_LOW_WALL,
                                                      CODE_HIGH_WALL, CODE_CRENELLATED_WALL};
    return kWalls[size_t(std::min(3, (lord - 1) / 4))];
}

// Small towers on the first layouts, the large ones that carry engines on the later.
int16_t tower_code_of(int32_t lord, int32_t number) {
    if (number <= 3) return int16_t(CODE_TOWER1 + (lord + number) % 3);
    return int16_t(CODE_TOWER4 + (lord + number) % 2);
}

// Whether the code's building lays out squares beside its own (a barracks' parade ground, a
// guild's yard).
bool lays_out_squares(int16_t code) {
    SiteSquare q{};
    return site_attached_square(layout_code_to_build_kind(code), 0, 0, q);
}

// Which buildings take the ground nearest the keep first: the granary and the market a lord
// lives by, then those that lay out squares beside them (a barracks' parade ground, a guild's
// yard), then the mill and bakery that feed him, the armoury, workshops and stables that arm him
// the rest after them. Where the ground runs out the last ones are the ones a layout goes
// without.
int32_t ground_rank(int16_t code) {
    switch (code) {
        case CODE_GRANARY:
        case CODE_TRADEPOST:
            return 0;
        case CODE_MILL:
        case CODE_BAKER:
        case CODE_ARMOURY:
        case CODE_FLETCHER:
        case CODE_POLETURNER:
        case CODE_BLACKSMITH:
        case CODE_TANNER:
        case CODE_ARMOURER:
        case CODE_STABLES:
            return 2;
        default:
            return lays_out_squares(code) ? 1 : 3;
    }
}

// Gives the items their steps in the order listed, and lays them on the ground by their rank.
int32_t place_items(LayoutMaker& m, const std::vector<Item>& items, int32_t& step) {
    struct Placed {
        int16_t code;
        int32_t step;
    };
    std::vector<Placed> order;
    for (const Item& it : items)
        for (int32_t i = 0; i < it.count; ++i)
            order.push_back({it.code, ++step});
    std::stable_sort(order.begin(), order.end(), [](const Placed& a, const Placed& b) {
        return ground_rank(a.code) < ground_rank(b.code);
    });
    int32_t missing = 0;
    for (const Placed& p : order)
        missing += m.building(p.code, p.step) ? 0 : 1;
    return missing;
}

// The lord's defenders stand at the places of their kinds: shooters on the towers and walls,
// wall guards along the walls, the others inside the gate; engines on the large towers and inside.
void place_positions(LayoutMaker& m, int32_t lord, int32_t number) {
    // The front towers carry the engines; the shooters stand on the back ones too.
    const std::vector<Cell> front_towers = m.cells_of(tower_code_of(lord, number));
    std::vector<Cell> towers = front_towers;
    if (m.back_tower_code() != tower_code_of(lord, number))
        for (const Cell& c : m.cells_of(m.back_tower_code()))
            towers.push_back(c);
    std::vector<Cell> walls = m.cells_of(wall_code_of(lord));
    const std::vector<Cell> inside = m.inner_ground(10);
    std::vector<int32_t> kinds;
    for (int32_t i = 97; i <= 104; ++i) {
        const int32_t kind = layout_kind_of_type(lord_int_of(lord, i));
        if (kind > 0 && std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
            kinds.push_back(kind);
    }
    const int32_t stride = std::max<int32_t>(1, int32_t(walls.size()) / 10);
    for (const int32_t kind : kinds) {
        const bool ranged =
            std::find(kRangedKinds.begin(), kRangedKinds.end(), kind) != kRangedKinds.end();
        const bool on_walls =
            std::find(kWallKinds.begin(), kWallKinds.end(), kind) != kWallKinds.end();
        if (ranged) {
            for (const Cell& t : towers)
                m.position(kind, t);
            for (size_t i = 0; i + 4 < walls.size() && i < 6 * size_t(stride); i += size_t(stride))
                m.position(kind, walls[i + 2]);
        } else if (on_walls) {
            for (size_t i = 0; i < walls.size(); i += size_t(stride))
                m.position(kind, walls[i]);
        } else {
            for (const Cell& c : inside)
                m.position(kind, c);
        }
    }
    if (tower_code_of(lord, number) >= CODE_TOWER4) {
        for (size_t i = 0; i < front_towers.size(); ++i)
            m.position(i % 2 == 0 ? kPositionMangonel : kPositionBallista, front_towers[i]);
        const bool arab = wanted(lord, 87) == 0;
        for (size_t i = 0; i + 1 < inside.size() && i < 4; i += 3)
            m.position(arab ? kPositionArabBallista : kPositionTrebuchet, inside[i + 1]);
    }
    if (!m.cells_of(CODE_OIL_SMELTER).empty()) {
        for (size_t i = 0; i < walls.size() && i < 3; ++i)
            m.position(kPositionOil, walls[i]);
    }
}

}  // namespace

void make_castle_layout(int32_t lord, int32_t number, CastleLayoutFile& layout) {
    const uint32_t seed = mix(uint32_t(lord), uint32_t(number));
    LayoutMaker m(layout, seed);
    // The walls' ground is kept first, so that the buildings find theirs about it; they go up
    // after the first buildings. The back wall runs close behind the keep's ground, where the land
    // behind a start is narrowest; the bailey before the keep is deeper on the later layouts.
    // Large towers that do not fit on the back corners give way to small ones.
    const Ring keep = m.keep_ground();
    const int32_t bailey = number <= 3 ? 10 : number <= 6 ? 12 : 14;
    const int16_t walls = wall_code_of(lord), towers = tower_code_of(lord, number);
    bool ringed = false;
    for (const int16_t back_towers : {towers, int16_t(CODE_TOWER1)})
        for (int32_t depth = bailey; depth >= 0 && !ringed; --depth)
            ringed =
                m.keep_ring({keep.left - 1, keep.right + 1, keep.front - 1 - depth, keep.back + 1},
                            walls, towers, back_towers);
    int32_t step = 0;
    place_items(m, first_buildings(lord, number), step);
    const int32_t walls_from = step + 1;
    m.lay_ring(step);
    if (number == 8 && lord_int_of(lord, 87) > 0) m.moat(++step);
    m.killing_pits(lord > 8 ? 2 : 0, step);
    place_items(m, later_buildings(lord, number), step);
    place_positions(m, lord, number);
    // A short pause while the first stores fill, another before the walls.
    m.pacing(4, walls_from, 8 + (lord + number) % 8);
}

bool write_layout_files(const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder + "/aiv", ec);
    auto layout = std::make_unique<CastleLayoutFile>();
    const std::lock_guard<std::mutex> lock(game_state_mutex());
    for (int32_t lord = 1; lord <= kLayoutLords; ++lord) {
        for (int32_t n = 1; n <= kLayoutsPerLord; ++n) {
            const std::string path =
                folder + "/aiv/" + layout_stem(lord) + std::to_string(n) + ".aiv";
            make_castle_layout(lord, n, *layout);
            const auto rows = aiv_section_rows(*layout);
            SectionError error = SectionError::cannot_write;
            if (file_manager.set_path(FILE_TYPE_NONE, path.c_str()))
                error = section_file.write_sections(rows);
            if (error != SectionError::none) {
                std::fprintf(stderr, "ombrevia-data: %s: %s\n", path.c_str(),
                             section_error_text(error));
                return false;
            }
        }
    }
    return true;
}

}  // namespace datagen
