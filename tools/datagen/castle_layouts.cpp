#include "tools/datagen/castle_layouts.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/files/file_manager.h"
#include "engine/files/section_file.h"
#include "structures/structure_types.h"
#include "tools/datagen/data_set.h"

namespace datagen {

namespace {

// A layout is turned about its centre, (49.5, 49.5), to face the map's centre; what stands
// about that centre stays in place whichever way the castle faces.
constexpr int32_t kTurnSum = kLayoutSide - 1;  // x and 99 - x are one cell turned half round
// The keep is planted at its anchor and lays out its door, campground and yard beside it toward
// its facing; in every turn they fall inside this square, which nothing else claims.
constexpr int32_t kKeepLow = 39, kKeepHigh = 60;
constexpr int32_t kKeepAnchorX = 47, kKeepAnchorY = 45;
// Nothing is planned nearer the layout's edge than this: the stand-in maps level the ground for
// some 24 tiles around a start, and the castle's centre lies 6 or 7 tiles from it.
constexpr int32_t kEdge = 20;
constexpr int32_t kEntranceHalf = 3;  // the gap in the front wall is 6 cells wide

enum Code : int16_t {
    CODE_HIGH_WALL = 10,
    CODE_LOW_WALL = 11,
    CODE_CRENELLATED_WALL = 12,
    CODE_STAIRS_LOW = 18,
    CODE_MOAT = 20,
    CODE_TOWER1 = 30,
    CODE_KILLING_PIT = 37,
    CODE_BARRACKS = 39,
    CODE_POLETURNER = 50,
    CODE_FLETCHER = 51,
    CODE_BLACKSMITH = 52,
    CODE_TANNER = 53,
    CODE_ARMOURER = 54,
    CODE_ARMOURY = 56,
    CODE_GOODS_YARD = 60,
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

// Position kinds the lords read: where his defenders stand, and his castle's way in.
constexpr int32_t kPositionDefenders = 0, kPositionEntrance = 1;

// Cells a building may reach in some turn: a footprint of side s anchored at a cell covers one
// of the four s by s squares that share that corner, so the building claims all four.
int32_t reach_of(int32_t code) {
    // The barracks clears ground beside itself for its parade.
    if (code == CODE_BARRACKS) return 10;
    return std::max(1, footprint_size_of_build_kind(layout_code_to_build_kind(code)));
}

// A number of the lord and layout alone, so every run makes the same castles.
uint32_t mix(uint32_t a, uint32_t b) {
    uint32_t h = a * 2654435761u ^ (b + 0x9e3779b9u + (a << 6) + (a >> 2));
    h ^= h >> 15;
    h *= 2246822519u;
    return h ^ (h >> 13);
}

class LayoutMaker {
public:
    LayoutMaker(CastleLayoutFile& f, uint32_t seed) : f_(f), seed_(seed) {
        f_ = {};
        claim(kKeepLow, kKeepLow, kKeepHigh, kKeepHigh);
        set(kKeepAnchorX, kKeepAnchorY, LAYOUT_CODE_KEEP, 0);
    }

    int32_t next_step() { return ++step_; }

    // Places a building at the free cell nearest the centre (ties broken by the seed); false
    // when none is left.
    bool building(int32_t code) {
        const int32_t r = reach_of(code);
        for (const int32_t cell : candidates()) {
            const int32_t x = cell % kLayoutSide, y = cell / kLayoutSide;
            // One cell of margin beyond the reach, so neighbours keep a path between them.
            if (!is_free(x - r, y - r, x + r, y + r)) continue;
            claim(x - r, y - r, x + r, y + r);
            set(x, y, code, next_step());
            return true;
        }
        return false;
    }

    // A square ring of walls lo..hi on both axes, with towers at its corners and a gap in the
    // front wall, which faces the map's centre; the walls come after the buildings.
    void ring(int32_t lo, int32_t wall_code, int32_t tower_code, bool moat) {
        const int32_t hi = kTurnSum - lo;
        const int32_t gap_lo = kTurnSum / 2 - kEntranceHalf + 1, gap_hi = kTurnSum - gap_lo;
        claim(gap_lo, lo - 3, gap_hi, kKeepLow);  // the way in stays open
        const int32_t tower = reach_of(tower_code);
        for (const int32_t x : {lo, hi})
            for (const int32_t y : {lo, hi}) {
                claim(x - tower + 1, y - tower + 1, x + tower - 1, y + tower - 1);
                set(x, y, int16_t(tower_code), next_step());
                position(kPositionDefenders, y * kLayoutSide + x);
            }
        position(kPositionEntrance, (lo - 2) * kLayoutSide + kTurnSum / 2);
        const struct {
            int32_t x0, y0, x1, y1;
        } sides[] = {{lo, lo, hi, lo}, {hi, lo, hi, hi}, {lo, hi, hi, hi}, {lo, lo, lo, hi}};
        for (const auto& side : sides) {
            const int32_t step = next_step();
            for (int32_t y = side.y0; y <= side.y1; ++y)
                for (int32_t x = side.x0; x <= side.x1; ++x) {
                    if (y == lo && x >= gap_lo && x <= gap_hi) continue;
                    set(x, y, int16_t(wall_code), step);
                }
        }
        // A stair up onto each side wall, inside the ring.
        set(lo + 1, kTurnSum / 2, CODE_STAIRS_LOW, next_step());
        set(hi - 1, kTurnSum / 2, CODE_STAIRS_LOW, next_step());
        if (!moat) return;
        const int32_t m = lo - 3, step = next_step();
        for (int32_t i = m; i <= kTurnSum - m; ++i) {
            if (i < gap_lo || i > gap_hi) set(i, m, CODE_MOAT, step);
            set(i, kTurnSum - m, CODE_MOAT, step);
            set(m, i, CODE_MOAT, step);
            set(kTurnSum - m, i, CODE_MOAT, step);
        }
    }

    // Pits in front of the way in, the first thing an attacker walks over.
    void killing_pits(int32_t lo, int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            const int32_t x = kTurnSum / 2 - count + 2 * i + 1, y = lo - 5;
            if (is_free(x, y, x, y)) set(x, y, CODE_KILLING_PIT, next_step());
        }
    }

    void pacing(int32_t first, int32_t second, int32_t length) {
        f_.pause_points[1] = first;
        f_.pause_points[2] = second;
        f_.pause_length = length;
    }

private:
    void set(int32_t x, int32_t y, int16_t code, int32_t step) {
        const size_t c = size_t(y * kLayoutSide + x);
        f_.code_grid[c] = code;
        f_.step_grid[c] = step;
    }
    void claim(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        for (int32_t y = std::max(0, y0); y <= std::min(kLayoutSide - 1, y1); ++y)
            for (int32_t x = std::max(0, x0); x <= std::min(kLayoutSide - 1, x1); ++x)
                claimed_[size_t(y * kLayoutSide + x)] = 1;
    }
    bool is_free(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
        if (x0 < kEdge || y0 < kEdge || x1 > kTurnSum - kEdge || y1 > kTurnSum - kEdge)
            return false;
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x)
                if (claimed_[size_t(y * kLayoutSide + x)]) return false;
        return true;
    }
    void position(int32_t kind, int32_t value) {
        auto* row = &f_.positions[size_t(kind * kLayoutPositionsPerKind)];
        for (int32_t i = 0; i < kLayoutPositionsPerKind; ++i)
            if (row[i] == 0) return void(row[i] = value);
    }
    // Every cell, nearest the centre first; cells at one distance in the seed's order.
    const std::vector<int32_t>& candidates() {
        if (!order_.empty()) return order_;
        order_.resize(kLayoutCells);
        for (int32_t i = 0; i < kLayoutCells; ++i)
            order_[size_t(i)] = i;
        auto key = [this](int32_t c) {
            const int32_t dx = std::abs(2 * (c % kLayoutSide) - kTurnSum);
            const int32_t dy = std::abs(2 * (c / kLayoutSide) - kTurnSum);
            return std::pair(std::max(dx, dy), mix(seed_, uint32_t(c)));
        };
        std::stable_sort(order_.begin(), order_.end(),
                         [&](int32_t a, int32_t b) { return key(a) < key(b); });
        return order_;
    }

    CastleLayoutFile& f_;
    uint32_t seed_;
    int32_t step_ = 0;
    std::array<uint8_t, kLayoutCells> claimed_{};
    std::vector<int32_t> order_;
};

// What a lord's castles hold beyond stores and houses: his trades, his faith, his comforts.
struct LordTaste {
    std::array<int16_t, 3> workshops;  // 0 none
    bool brews, bakes, prays, drinks;
    int16_t wall_code;
};

LordTaste taste_of(int32_t lord, uint32_t seed) {
    static constexpr std::array<int16_t, 5> kShops = {CODE_FLETCHER, CODE_POLETURNER,
                                                      CODE_BLACKSMITH, CODE_TANNER, CODE_ARMOURER};
    static constexpr std::array<int16_t, 3> kWalls = {CODE_LOW_WALL, CODE_HIGH_WALL,
                                                      CODE_CRENELLATED_WALL};
    LordTaste t{};
    const int32_t shops = 1 + lord % 3;
    for (int32_t i = 0; i < shops; ++i)
        t.workshops[size_t(i)] = kShops[size_t((lord + 2 * i) % 5)];
    t.brews = lord % 2 == 0;
    t.bakes = lord % 3 != 1;
    t.prays = lord % 4 == 0 || lord == 16;
    t.drinks = (seed >> 5) % 3 == 0;
    // The first lords keep poor castles of timber, the last ones the strongest stone.
    t.wall_code = kWalls[size_t(std::min(2, (lord - 1) / 5))];
    return t;
}

}  // namespace

void make_castle_layout(int32_t lord, int32_t number, CastleLayoutFile& layout) {
    const uint32_t seed = mix(uint32_t(lord), uint32_t(number));
    LayoutMaker m(layout, seed);
    const LordTaste t = taste_of(lord, seed);
    // Stores and homes first: a castle that fits only in part still feeds and houses its people.
    m.building(CODE_GOODS_YARD);
    m.building(CODE_GRANARY);
    // The first layout is a hamlet close about the keep, for land hemmed in by water or rock.
    const int32_t houses = number == 1 ? 2 : 2 + (lord + number) % 4;
    for (int32_t i = 0; i < houses; ++i)
        m.building(CODE_HOUSE);
    m.building(CODE_WELL);
    if (number == 1) {
        m.pacing(2 + houses, 0, 10 + lord);
        return;
    }
    if (number % 2 == 0) m.building(CODE_TRADEPOST);
    if (t.bakes) {
        m.building(CODE_MILL);
        m.building(CODE_BAKER);
    }
    if (t.brews) m.building(CODE_BREWER);
    if (t.drinks) m.building(CODE_INN);
    for (const int16_t shop : t.workshops)
        if (shop) m.building(shop);
    m.building(CODE_ARMOURY);
    m.building(CODE_BARRACKS);
    if (t.prays) m.building(CODE_CHURCH);
    m.building(number % 3 == 0 ? CODE_GARDEN : CODE_MAYPOLE);
    // Layout 5 is an open settlement; the others are walled, the wider ring round the later
    // layouts, a moat before some lords' strongest.
    const bool plain = number == 5;
    const int32_t lo = number <= 4 ? 31 : 28;
    if (!plain) {
        m.ring(lo, t.wall_code, CODE_TOWER1 + (lord + number) % 5, number == 8 && lord % 2 == 0);
        m.killing_pits(lo, lord > 8 ? 2 : 0);
    }
    // A pause while the first stores fill, another before the walls; some lords take the long
    // pause a zero pause length stands for.
    m.pacing(2 + houses, 8 + houses, number % 4 == 0 ? 0 : 10 + lord);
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
