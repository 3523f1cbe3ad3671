#include "world/world_load.h"

#include <cstring>

#include "chimps/chimp_table.h"
#include "structures/structure_table.h"
#include "world/fly_record.h"
#include "world/map_search.h"
#include "world/veg_record.h"
#include "world/world_map.h"

namespace {

// Table sizes the layers refer into; their owners keep the same numbers.
constexpr int32_t kBigVegRows = kVegRows;
constexpr int32_t kRegions = 1000;
constexpr int32_t kPlayers = 8;

std::span<const uint8_t> find(std::span<const StagedSection> sections, int32_t id) {
    for (const StagedSection& s : sections) {
        if (s.id == id) return s.bytes;
    }
    return {};
}

template <typename T>
T value_at(std::span<const uint8_t> bytes, size_t i) {
    T v;
    std::memcpy(&v, bytes.data() + i * sizeof(T), sizeof(T));
    return v;
}

// True when every element of the section lies in lo..hi.
template <typename T>
bool all_within(std::span<const uint8_t> bytes, int32_t lo, int32_t hi) {
    for (size_t i = 0; i < bytes.size() / sizeof(T); ++i) {
        const int32_t v = value_at<T>(bytes, i);
        if (v < lo || v > hi) return false;
    }
    return true;
}

bool tile_matches(int32_t tile, int32_t x, int32_t y) {
    return is_on_diamond(x, y) && row_start(y) + x == tile;
}

bool moat_sites_valid(std::span<const uint8_t> bytes) {
    for (size_t i = 1; i < bytes.size() / sizeof(MoatSite); ++i) {
        const MoatSite m = value_at<MoatSite>(bytes, i);
        if (m.player == 0) continue;
        if (m.player < 0 || m.player > kPlayers || !tile_matches(m.tile, m.x, m.y)) return false;
    }
    return true;
}

bool pitch_ditches_valid(std::span<const uint8_t> bytes) {
    for (size_t i = 1; i < bytes.size() / sizeof(PitchDitch); ++i) {
        const PitchDitch p = value_at<PitchDitch>(bytes, i);
        if (p.player == 0) continue;
        if (p.player < 0 || p.player > kPlayers || !tile_matches(p.tile, p.x, p.y)) return false;
    }
    return true;
}

bool within(int32_t v, int32_t lo, int32_t hi) {
    return v >= lo && v <= hi;
}

// A link end is a tile on the diamond, or all zero while its first tick has not placed it.
bool link_end_valid(int32_t x, int32_t y, int32_t tile) {
    return (x == 0 && y == 0 && tile == 0) || tile_matches(tile, x, y);
}

bool region_links_valid(std::span<const uint8_t> bytes) {
    for (size_t i = 0; i < bytes.size() / sizeof(RegionLink); ++i) {
        const RegionLink l = value_at<RegionLink>(bytes, i);
        if (!l.active) continue;
        if (i == 0 || !within(l.kind, REGION_LINK_LADDER, REGION_LINK_KIND7) ||
            !within(l.structure, 0, kStructureRows - 1) || !within(l.chimp, 0, kChimpRows - 1) ||
            !within(l.user_count, 0, kLinkUsers) || !within(l.region_a, -1, kRegions - 1) ||
            !within(l.region_b, -1, kRegions - 1) || !within(l.third_region, -1, kRegions - 1) ||
            !link_end_valid(l.entry_x, l.entry_y, l.entry_tile) ||
            !link_end_valid(l.exit_x, l.exit_y, l.exit_tile)) {
            return false;
        }
        for (int32_t user : l.users) {
            if (!within(user, 0, kChimpRows - 1)) return false;
        }
    }
    return true;
}

bool veg_ids_valid(std::span<const uint8_t> bytes) {
    return all_within<int16_t>(bytes, 0, kBigVegRows + kSmallVegRows - 1);
}

// Every row reference and index a fly row carries; a free row is not looked at.
bool fly_rows_valid(std::span<const uint8_t> bytes) {
    for (size_t i = 0; i < bytes.size() / sizeof(Fly); ++i) {
        const Fly f = value_at<Fly>(bytes, i);
        if (f.state == FLY_STATE_FREE) continue;
        if (!within(f.state, 0, FLY_STATE_FADING_MOVING) ||
            !within(f.type, 0, FLY_TYPE_COUNT - 1) || !within(f.next, 0, kFlyRows - 1) ||
            !within(f.tile, 0, kTileCount - 1) || !within(f.target, 0, kChimpRows - 1) ||
            !within(f.source, 0, kChimpRows - 1) || !within(f.healer, 0, kChimpRows - 1) ||
            !within(f.bound_fly, 0, kFlyRows - 1) || !within(f.owner, 0, kPlayers) ||
            (i < size_t(kReservedFlyRows) && f.next >= kReservedFlyRows))
            return false;
    }
    return true;
}

bool circling_records_valid(std::span<const uint8_t> bytes) {
    for (size_t i = 0; i < bytes.size() / sizeof(CirclingRecord); ++i) {
        if (!within(value_at<CirclingRecord>(bytes, i).fly, 0, kFlyRows - 1)) return false;
    }
    return true;
}

bool veg_rows_valid(std::span<const uint8_t> bytes) {
    for (size_t i = 0; i < bytes.size() / sizeof(Veg); ++i) {
        const Veg v = value_at<Veg>(bytes, i);
        if (v.state == VEG_STATE_FREE) continue;
        if (!within(v.state, 0, VEG_STATE_ANIMATED) || !within(v.type, 1, VEG_TYPE_COUNT - 1) ||
            !within(v.tile, 0, kTileCount - 1) || !within(v.stage, 0, 6) ||
            !within(v.owner_row, 0, kStructureRows - 1))
            return false;
    }
    return true;
}

bool small_veg_rows_valid(std::span<const uint8_t> bytes) {
    for (size_t i = 0; i < bytes.size() / sizeof(SmallVeg); ++i) {
        const SmallVeg s = value_at<SmallVeg>(bytes, i);
        if (s.state == 0) continue;
        if (!within(s.type, 1, 16) || !within(s.tile, 0, kTileCount - 1)) return false;
    }
    return true;
}

struct SectionCheck {
    int32_t id;
    bool (*valid)(std::span<const uint8_t>);
    const char* reason;
};

// clang-format off
constexpr SectionCheck kChecks[] = {
    {1050, [](auto b) { return all_within<int32_t>(b, 0, kMaxMapSize); }, "the map size is not between 0 and 400"},
    {1044, [](auto b) { return all_within<int32_t>(b, 0, 6) && value_at<int32_t>(b, 0) % 2 == 0; }, "the view rotation is not 0, 2, 4 or 6"},
    {1012, [](auto b) { return all_within<int16_t>(b, 0, kStructureRows - 1); }, "a tile names a structure row that does not exist"},
    {1004, veg_ids_valid, "a tile names a vegetation row that does not exist"},
    {1010, [](auto b) { return all_within<int16_t>(b, 0, kChimpRows - 1); }, "a tile names a chimp row that does not exist"},
    {1026, [](auto b) { return all_within<int16_t>(b, 0, kFlyRows - 1); }, "a tile names a flying-object row that does not exist"},
    {1118, [](auto b) { return all_within<uint8_t>(b, 0, kReservedFlyRows - 1); }, "a tile names a reserved flying-object row that does not exist"},
    {1021, [](auto b) { return all_within<int16_t>(b, 0, kRegions - 1); }, "a tile names a region that does not exist"},
    {1013, [](auto b) { return check_structure_rows(b) == nullptr; }, "a structure row names a row, tile, player or type that does not exist"},
    {1049, [](auto b) { return all_within<uint8_t>(b, 0, kStructureTypeCount - 1); }, "a tile names a ruin of a structure type that does not exist"},
    {1041, moat_sites_valid, "a moat site lies off the map or has no player"},
    {1042, [](auto b) { return all_within<int32_t>(b, 0, kMoatSiteRows - 1); }, "the moat-site count is out of range"},
    {1083, pitch_ditches_valid, "a pitch ditch lies off the map or has no player"},
    {1031, region_links_valid, "a region link names a row, region or tile that does not exist"},
    {1025, fly_rows_valid, "a flying object names a row, type or tile that does not exist"},
    {1077, circling_records_valid, "a circling bird names a flying-object row that does not exist"},
    {1014, veg_rows_valid, "a tree names a type, stage, tile or row that does not exist"},
    {1038, small_veg_rows_valid, "a rock names a type or tile that does not exist"},
};
// clang-format on

}  // namespace

const char* check_world_sections(std::span<const StagedSection> sections) {
    for (const SectionCheck& c : kChecks) {
        const std::span<const uint8_t> bytes = find(sections, c.id);
        if (!bytes.empty() && !c.valid(bytes)) return c.reason;
    }
    return nullptr;
}

int32_t section_file_version() {
    return section_file.file_version;
}

// ---- Conversion of older files ----------------------------------------------------------------

namespace {

constexpr uint16_t kGateMark = 0x20;
constexpr int32_t STRUCT_GATE_MAIN = 45;
constexpr int32_t STRUCT_GATE_INNER = 46;
constexpr int32_t STRUCT_GATE_WOOD = 47;
constexpr int32_t kCrenelRise = 98;  // a crenel cell stands this far above its base
constexpr int32_t kWallRise = 90;
constexpr int32_t kHighestBase = 156;

bool is_gate(int32_t type) {
    return type == STRUCT_GATE_MAIN || type == STRUCT_GATE_INNER || type == STRUCT_GATE_WOOD;
}

void convert_always(WorldMap& w) {
    for (int32_t t = 0; t < kTileCount; ++t) {
        const size_t i = size_t(t);
        if ((w.tile_flags16_layer[i] & kGateMark) &&
            !is_gate(structure_table.structure_type(w.structure_layer[i]))) {
            w.tile_flags16_layer[i] &= uint16_t(~kGateMark);
        }
        if ((w.logic_layer[i] & LOGIC_STAIRS) && w.height_layer[i] <= w.base_height_layer[i]) {
            w.height_layer[i] = w.base_height_layer[i];
            w.logic_layer[i] &=
                ~(LOGIC_WALL | LOGIC_CRENEL | LOGIC_STAIRS | LOGIC_WOODEN_WALL | LOGIC_MERLON);
        }
    }
    for (MoatSite& m : w.moat_sites) {
        if (m.player != 0 && m.state == 1 && uint32_t(m.tile) < uint32_t(kTileCount) &&
            (w.logic_layer[size_t(m.tile)] & LOGIC_MOAT)) {
            m.state = 2;
            m.progress = 4;
        }
    }
    if (w.map_size == 0) w.map_size = kMaxMapSize;
}

// Files before version 102 stored the logic word in 16 bits.
void widen_logic_layer(WorldMap& w) {
    std::array<uint16_t, kTileCount> narrow;
    std::memcpy(narrow.data(), w.logic_layer.data(), sizeof narrow);
    for (size_t i = 0; i < narrow.size(); ++i)
        w.logic_layer[i] = narrow[i];
}

// The ground height of a neighbour as the base of a stairs cell sees it.
uint8_t ground_under(const WorldMap& w, size_t n) {
    const uint8_t h = w.height_layer[n];
    if (w.logic_layer[n] & LOGIC_CRENEL) return uint8_t(h - kCrenelRise);
    if (w.logic_layer[n] & LOGIC_WALL) return uint8_t(h - kWallRise);
    return h;
}

// Files before version 120 kept no base heights.
void rebuild_base_heights(WorldMap& w) {
    for (int32_t y = 0; y < kMapRows; ++y) {
        for (int32_t t = row_first_index(y); t < row_first_index(y) + row_length(y); ++t) {
            const size_t i = size_t(t);
            const uint32_t logic = w.logic_layer[i];
            const uint8_t h = w.height_layer[i];
            if (logic & LOGIC_CRENEL) {
                w.base_height_layer[i] = uint8_t(h - kCrenelRise);
            } else if (logic & LOGIC_STAIRS) {
                int32_t sum = 0, count = 0;
                for (int32_t d = 0; d < 8; ++d) {
                    const int32_t n = w.neighbour(t, y, d);
                    if (uint32_t(n) >= uint32_t(kTileCount)) continue;
                    if (w.logic_layer[size_t(n)] & LOGIC_STAIRS) continue;
                    sum += ground_under(w, size_t(n));
                    ++count;
                }
                w.base_height_layer[i] = uint8_t(count ? sum / count : kPlainHeight);
            } else if (logic & LOGIC_WALL) {
                w.base_height_layer[i] = uint8_t(h - kWallRise);
            } else {
                w.base_height_layer[i] = h;
            }
        }
    }
}

}  // namespace

void WorldMap::convert_after_load(int32_t file_version, int32_t current_version) {
    convert_always(*this);
    if (file_version == current_version) return;
    if (file_version < 102) widen_logic_layer(*this);
    if (file_version < 120) rebuild_base_heights(*this);
    for (size_t i = 0; i < size_t(kTileCount); ++i) {
        if (file_version < 125) {
            if (height_layer[i] == 80) logic2_layer[i] = LOGIC2_PLATEAU_LOW;
            if (height_layer[i] == 130) logic2_layer[i] = LOGIC2_PLATEAU_HIGH;
        }
    }
    if (file_version < 128) {
        for (const MoatSite& m : moat_sites) {
            if (m.player != 0 && m.state == 2 && m.progress == 4 &&
                uint32_t(m.tile) < uint32_t(kTileCount) &&
                (logic_layer[size_t(m.tile)] & LOGIC_MOAT)) {
                height_layer[size_t(m.tile)] = 0;
            }
        }
    }
    for (size_t i = 0; i < size_t(kTileCount); ++i) {
        if (file_version < 145) {
            const uint32_t logic = logic_layer[i];
            if ((logic & LOGIC_SEA) || ((logic2_layer[i] & LOGIC2_TAN) && !(logic & LOGIC_WATER))) {
                height_layer[i] = base_height_layer[i] = 0;
            }
            logic_layer[i] &= ~(LOGIC_UNUSED_4 | LOGIC_PITCH | LOGIC_UNUSED_40);
        }
        if (file_version < 147 && base_height_layer[i] > kHighestBase) {
            const int32_t excess = base_height_layer[i] - kHighestBase;
            height_layer[i] = uint8_t(height_layer[i] - excess);
            base_height_layer[i] = kHighestBase;
        }
    }
}
