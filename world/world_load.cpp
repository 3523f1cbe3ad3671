/*
 * Checks the staged sections of a map or saved game, and later brings the loaded world of an older
 * file up to the current layout. check_world_sections hands the raw bytes of the sections listed
 * in kChecks to their checks, which copy rows out, test them and stop at the first bad value with
 * the reason in the refusal. Only then are the chimp lists followed, since they run through two
 * sections. Conversion works on the filled WorldMap: convert_after_load makes the repairs due on
 * every load, then the steps for the file's version, oldest first, because later steps read layers
 * that earlier ones rebuild.
 */
#include "world/world_load.h"

#include <cstdint>
#include <cstring>

#include "chimps/chimp_table.h"
#include "chimps/sector_map.h"
#include "rules/player_load.h"
#include "structures/structure_table.h"
#include "world/fly_record.h"
#include "world/map_search.h"
#include "world/veg_record.h"
#include "world/world_map.h"

namespace {

// Table sizes the layers refer into; their owners keep the same numbers.
constexpr int32_t kBigVegRows = kVegRows;
constexpr int32_t kRegions = 1000;
// Player checks run from 0 to 8 with both ends allowed, so this is the highest slot number and not
// a row count; the other limits are used less one.
constexpr int32_t kPlayers = 8;

// Gives the first section with this id, or an empty span when there is none, which the caller
// takes as nothing to check. The span only borrows the staged bytes.
std::span<const uint8_t> find(std::span<const StagedSection> sections, int32_t id) {
    for (const StagedSection& s : sections) {
        if (s.id == id) return s.bytes;
    }
    return {};
}

// Copies the element out because section bytes carry no promise of alignment for T. There is no
// bounds test here: the caller keeps i below the section's size divided by sizeof(T).
template <typename T>
T value_at(std::span<const uint8_t> bytes, size_t i) {
    T v;
    std::memcpy(&v, bytes.data() + i * sizeof(T), sizeof(T));
    return v;
}

// True when every element of the section lies in lo..hi; else the first that does not is refused.
template <typename T>
bool all_within(std::span<const uint8_t> bytes, int32_t id, LoadRefusal& refusal, const char* field,
                int32_t lo, int32_t hi, const char* why) {
    // The division counts whole elements only: 10 bytes of int32_t give 2 elements, and the last 2
    // bytes are not looked at.
    for (size_t i = 0; i < bytes.size() / sizeof(T); ++i) {
        if (!refusal.within(id, int32_t(i), field, value_at<T>(bytes, i), lo, hi, why))
            return false;
    }
    return true;
}

// The coordinates are tested first, so row_start is asked only about a place on the diamond. The
// stored tile must then agree with them, which keeps the two forms of one position from pointing
// at different tiles.
bool tile_matches(int32_t tile, int32_t x, int32_t y) {
    return is_on_diamond(x, y) && row_start(y) + x == tile;
}

constexpr const char* kNoPlayer = "names a player slot that does not exist";

// A moat site or pitch ditch in use: its player, and a tile that is where x and y say.
template <typename Site>
bool sites_valid(std::span<const uint8_t> bytes, int32_t id, LoadRefusal& refusal,
                 const char* off_map) {
    // Row 0 is passed over, whatever it holds; the count of moat sites made after a load starts at
    // row 1 too.
    for (size_t i = 1; i < bytes.size() / sizeof(Site); ++i) {
        const Site m = value_at<Site>(bytes, i);
        if (m.player == 0) continue;
        RowCheck k(refusal, id, int32_t(i));
        if (!k.within("player", m.player, 0, kPlayers, kNoPlayer)) return false;
        if (!tile_matches(m.tile, m.x, m.y)) return k.refuse("tile", m.tile, off_map);
    }
    return true;
}

// A link end is a tile on the diamond, or all zero while its first tick has not placed it.
bool link_end_valid(int32_t x, int32_t y, int32_t tile) {
    return (x == 0 && y == 0 && tile == 0) || tile_matches(tile, x, y);
}

// Region fields may be -1 as well as a real region, so code that indexes by them has to test for
// that first. Structure and chimp fields have no such value and must name a row, with row 0
// allowed.
bool region_links_valid(std::span<const uint8_t> bytes, int32_t id, LoadRefusal& refusal) {
    constexpr const char* kNoRegion = "a region link names a region that does not exist";
    constexpr const char* kNoChimp = "a region link names a chimp row that does not exist";
    for (size_t i = 0; i < bytes.size() / sizeof(RegionLink); ++i) {
        const RegionLink l = value_at<RegionLink>(bytes, i);
        if (!l.active) continue;
        RowCheck k(refusal, id, int32_t(i));
        // Row 0 has to stay inactive, so an active link there is refused before its other fields
        // are read.
        if (i == 0) return k.refuse("active", l.active, "the unused first region link is in use");
        if (!k.within("kind", l.kind, REGION_LINK_LADDER, REGION_LINK_KIND7,
                      "a region link is of no known kind") ||
            !k.within("structure", l.structure, 0, kStructureRows - 1,
                      "a region link names a building row that does not exist") ||
            !k.within("chimp", l.chimp, 0, kChimpRows - 1, kNoChimp) ||
            !k.within("user_count", l.user_count, 0, kLinkUsers,
                      "a region link has more users than it can hold") ||
            !k.within("region_a", l.region_a, -1, kRegions - 1, kNoRegion) ||
            !k.within("region_b", l.region_b, -1, kRegions - 1, kNoRegion) ||
            !k.within("third_region", l.third_region, -1, kRegions - 1, kNoRegion)) {
            return false;
        }
        if (!link_end_valid(l.entry_x, l.entry_y, l.entry_tile))
            return k.refuse("entry_tile", l.entry_tile, "a region link starts off the map");
        if (!link_end_valid(l.exit_x, l.exit_y, l.exit_tile))
            return k.refuse("exit_tile", l.exit_tile, "a region link ends off the map");
        // All the user slots are checked, not just the first user_count of them, so a slot beyond
        // the count must also hold a valid chimp row; 0 passes.
        for (int32_t user : l.users) {
            if (!k.within("users", user, 0, kChimpRows - 1, kNoChimp)) return false;
        }
    }
    return true;
}

// Every row reference and index a fly row carries; a free row is not looked at.
bool fly_rows_valid(std::span<const uint8_t> bytes, int32_t id, LoadRefusal& refusal) {
    constexpr const char* kNoFly = "a flying object names a flying-object row that does not exist";
    constexpr const char* kNoChimp = "a flying object names a chimp row that does not exist";
    // The type decides how target is read. A dust puff with target -5 passes and one with 5 is
    // refused, while for another type 5 is a chimp row and -5 is refused. The reserved rows get a
    // second, narrower test on next: the tile heads in section 1118 are held to reserved rows, so
    // with both tests a list begun there cannot leave them.
    for (size_t i = 0; i < bytes.size() / sizeof(Fly); ++i) {
        const Fly f = value_at<Fly>(bytes, i);
        if (f.state == FLY_STATE_FREE) continue;
        RowCheck k(refusal, id, int32_t(i));
        if (!k.within("state", f.state, 0, FLY_STATE_FADING_MOVING,
                      "a flying object is in no known state") ||
            !k.within("type", f.type, 0, FLY_TYPE_COUNT - 1,
                      "a flying object is of no known type") ||
            !k.within("next", f.next, 0, kFlyRows - 1, kNoFly) ||
            !k.within("tile", f.tile, 0, kTileCount - 1, "a flying object is off the map") ||
            // A dust puff keeps its wait before it rises in the target word, counting up to 0.
            (f.type == FLY_DUST ? !k.within("target", f.target, INT16_MIN, 0,
                                            "a dust puff counts its wait up to 0, never past")
                                : !k.within("target", f.target, 0, kChimpRows - 1, kNoChimp)) ||
            !k.within("source", f.source, 0, kChimpRows - 1, kNoChimp) ||
            !k.within("healer", f.healer, 0, kChimpRows - 1, kNoChimp) ||
            !k.within("bound_fly", f.bound_fly, 0, kFlyRows - 1, kNoFly) ||
            !k.within("owner", f.owner, 0, kPlayers, kNoPlayer)) {
            return false;
        }
        // The reserved rows chain only among themselves.
        if (i < size_t(kReservedFlyRows) &&
            !k.within("next", f.next, 0, kReservedFlyRows - 1,
                      "a reserved flying object is chained to an ordinary one")) {
            return false;
        }
    }
    return true;
}

bool circling_records_valid(std::span<const uint8_t> bytes, int32_t id, LoadRefusal& refusal) {
    // These records have no free mark that is tested here, so each one must name a row in the
    // flying-object table, in use or not; 0 passes.
    for (size_t i = 0; i < bytes.size() / sizeof(CirclingRecord); ++i) {
        if (!refusal.within(id, int32_t(i), "fly", value_at<CirclingRecord>(bytes, i).fly, 0,
                            kFlyRows - 1,
                            "a circling bird names a flying-object row that does not exist")) {
            return false;
        }
    }
    return true;
}

bool veg_rows_valid(std::span<const uint8_t> bytes, int32_t id, LoadRefusal& refusal) {
    for (size_t i = 0; i < bytes.size() / sizeof(Veg); ++i) {
        const Veg v = value_at<Veg>(bytes, i);
        if (v.state == VEG_STATE_FREE) continue;
        RowCheck k(refusal, id, int32_t(i));
        // Type starts at 1, so a row in use with type 0 is refused. A free row was skipped above
        // and may hold anything.
        if (!k.within("state", v.state, 0, VEG_STATE_ANIMATED, "a tree is in no known state") ||
            !k.within("type", v.type, 1, VEG_TYPE_COUNT - 1, "a tree is of no known type") ||
            !k.within("tile", v.tile, 0, kTileCount - 1, "a tree stands off the map") ||
            !k.within("stage", v.stage, 0, 6, "a tree is at no known stage of growth") ||
            !k.within("owner_row", v.owner_row, 0, kStructureRows - 1,
                      "a tree names a building row that does not exist")) {
            return false;
        }
    }
    return true;
}

bool small_veg_rows_valid(std::span<const uint8_t> bytes, int32_t id, LoadRefusal& refusal) {
    for (size_t i = 0; i < bytes.size() / sizeof(SmallVeg); ++i) {
        const SmallVeg s = value_at<SmallVeg>(bytes, i);
        if (s.state == 0) continue;
        RowCheck k(refusal, id, int32_t(i));
        if (!k.within("type", s.type, 1, 16, "a rock is of no known type") ||
            !k.within("tile", s.tile, 0, kTileCount - 1, "a rock lies off the map")) {
            return false;
        }
    }
    return true;
}

// One row of the check table. The check is a plain function pointer, so the lambdas in kChecks can
// capture nothing; the id is passed in so that a shared check such as all_within can name its
// section in the refusal.
struct SectionCheck {
    int32_t id;
    bool (*valid)(std::span<const uint8_t> bytes, int32_t id, LoadRefusal& refusal);
};

// clang-format off
constexpr SectionCheck kChecks[] = {
    {1050, [](auto b, int32_t id, LoadRefusal& r) { return all_within<int32_t>(b, id, r, "map_size", 0, kMaxMapSize, "the map size is not between 0 and 400"); }},
    {1044, [](auto b, int32_t id, LoadRefusal& r) {
        // The range test alone would let 1, 3 and 5 through, so a second test refuses odd values:
        // 3 lies in 0..6, but 3 % 2 is 1. The parity test comes second and reads the first element
        // only.
        return all_within<int32_t>(b, id, r, "view_rotation", 0, 6, "the view rotation is not 0, 2, 4 or 6") &&
               (value_at<int32_t>(b, 0) % 2 == 0 || r.refuse(id, 0, "view_rotation", value_at<int32_t>(b, 0), "the view rotation is not 0, 2, 4 or 6")); }},
    {1012, [](auto b, int32_t id, LoadRefusal& r) { return all_within<int16_t>(b, id, r, "structure", 0, kStructureRows - 1, "a tile names a building row that does not exist"); }},
    {1004, [](auto b, int32_t id, LoadRefusal& r) { return all_within<int16_t>(b, id, r, "veg", 0, kBigVegRows + kSmallVegRows - 1, "a tile names a vegetation row that does not exist"); }},
    {1010, [](auto b, int32_t id, LoadRefusal& r) { return all_within<int16_t>(b, id, r, "chimp_head", 0, kChimpRows - 1, "a tile names a chimp row that does not exist"); }},
    {1026, [](auto b, int32_t id, LoadRefusal& r) { return all_within<int16_t>(b, id, r, "fly_head", 0, kFlyRows - 1, "a tile names a flying-object row that does not exist"); }},
    {1118, [](auto b, int32_t id, LoadRefusal& r) { return all_within<uint8_t>(b, id, r, "fly_reserved", 0, kReservedFlyRows - 1, "a tile names a reserved flying-object row that does not exist"); }},
    {1021, [](auto b, int32_t id, LoadRefusal& r) { return all_within<int16_t>(b, id, r, "region", 0, kRegions - 1, "a tile names a region that does not exist"); }},
    {1013, [](auto b, int32_t, LoadRefusal& r) { return check_structure_rows(b, r); }},
    {1049, [](auto b, int32_t id, LoadRefusal& r) { return all_within<uint8_t>(b, id, r, "ruin_type", 0, kStructureTypeCount - 1, "a tile names a ruin of a building type that does not exist"); }},
    {1041, [](auto b, int32_t id, LoadRefusal& r) { return sites_valid<MoatSite>(b, id, r, "a moat site lies off the map"); }},
    {1042, [](auto b, int32_t id, LoadRefusal& r) { return all_within<int32_t>(b, id, r, "moat_site_count", 0, kMoatSiteRows - 1, "the moat-site count is out of range"); }},
    {1083, [](auto b, int32_t id, LoadRefusal& r) { return sites_valid<PitchDitch>(b, id, r, "a pitch ditch lies off the map"); }},
    {1031, region_links_valid},
    {1025, fly_rows_valid},
    {1077, circling_records_valid},
    {1014, veg_rows_valid},
    {1038, small_veg_rows_valid},
    {1015, [](auto b, int32_t, LoadRefusal& r) { return check_chimp_rows(b, r); }},
    {1016, [](auto b, int32_t, LoadRefusal& r) { return check_tribe_rows(b, section_file.file_version, r); }},
    {1034, check_sector_cells},
    {1022, check_player_records},
    {1023, check_game_state_words},
    {1024, check_update_step},
    {1137, [](auto b, int32_t id, LoadRefusal& r) { return all_within<int32_t>(b, id, r, "free_hint", 0, kFlyRows - 1, "the search start of the flying objects names no row"); }},
    {1138, [](auto b, int32_t id, LoadRefusal& r) { return all_within<int32_t>(b, id, r, "live_count", 0, kVegRows, "the count of living trees is out of range"); }},
    {1139, [](auto b, int32_t id, LoadRefusal& r) { return all_within<int32_t>(b, id, r, "game_over", 0, INT32_MAX, "the turn the game ended at is negative"); }},
    {1140, [](auto b, int32_t id, LoadRefusal& r) { return all_within<int32_t>(b, id, r, "slot_results", 0, 1, "a player's result is neither won nor lost"); }},
    {1141, [](auto b, int32_t id, LoadRefusal& r) { return all_within<int32_t>(b, id, r, "goods_received", 0, INT32_MAX, "the worth of the gifts a player received is negative"); }},
    {1142, [](auto b, int32_t id, LoadRefusal& r) { return all_within<int32_t>(b, id, r, "goods_given", 0, INT32_MAX, "the worth of the gifts a player gave is negative"); }},
    {1143, [](auto b, int32_t id, LoadRefusal& r) { return all_within<int32_t>(b, id, r, "troops_recruited", 0, INT32_MAX, "a player's count of troops recruited is negative"); }},
};
// clang-format on

}  // namespace

// Runs the checks in table order and returns at the first failure, so the refusal describes one
// fault and later sections stay unchecked.
bool check_world_sections(std::span<const StagedSection> sections, LoadRefusal& refusal) {
    for (const SectionCheck& c : kChecks) {
        const std::span<const uint8_t> bytes = find(sections, c.id);
        // A section that is absent or empty passes, so a file without it is not refused here.
        if (!bytes.empty() && !c.valid(bytes, c.id, refusal)) return false;
    }
    // The lists run through two sections; each passed its own range check above.
    const std::span<const uint8_t> heads = find(sections, 1010), rows = find(sections, 1015);
    // Following a list uses the stored heads and links as row numbers, so this must stay after the
    // loop. With either section missing there is no list to follow and the check passes.
    return heads.empty() || rows.empty() || check_tile_chimp_lists(heads, rows, refusal);
}

// This does not stay at the number read from the file: prepare_world_after_load sets it to the
// current version once the conversions are done, so a second preparation of the same load skips
// the version steps.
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
// Like kCrenelRise, but for a plain wall cell: a wall on ground of height 8 stands at 98.
constexpr int32_t kWallRise = 90;
// The highest base that version 147 and later keep. A crenel on it stands at 156 + 98 = 254, which
// still fits in a byte.
constexpr int32_t kHighestBase = 156;

bool is_gate(int32_t type) {
    return type == STRUCT_GATE_MAIN || type == STRUCT_GATE_INNER || type == STRUCT_GATE_WOOD;
}

// Repairs made on every load, whatever the version. Each step removes the condition it tests for,
// so running them again on the same world changes nothing more.
void convert_always(WorldMap& w) {
    w.clear_preview_marks();
    for (int32_t t = 0; t < kTileCount; ++t) {
        const size_t i = size_t(t);
        // A gate mark is kept only where the tile's structure is one of the three gate types. On
        // other tiles just that bit goes: flags 0x21 become 0x01.
        if ((w.tile_flags16_layer[i] & kGateMark) &&
            !is_gate(structure_table.structure_type(w.structure_layer[i]))) {
            w.tile_flags16_layer[i] &= uint16_t(~kGateMark);
        }
        // Stairs that rise no higher than their base are no stairs: the cell is levelled to the
        // base and loses its stairs, wall, crenel and merlon bits together, so that no height is
        // later subtracted for them.
        if ((w.logic_layer[i] & LOGIC_STAIRS) && w.height_layer[i] <= w.base_height_layer[i]) {
            w.height_layer[i] = w.base_height_layer[i];
            w.logic_layer[i] &=
                ~(LOGIC_WALL | LOGIC_CRENEL | LOGIC_STAIRS | LOGIC_WOODEN_WALL | LOGIC_MERLON);
        }
    }
    for (MoatSite& m : w.moat_sites) {
        // The tile is bounded again because this loop includes row 0, which sites_valid skips. The
        // unsigned comparison refuses negative and too large tiles in one test.
        if (m.player != 0 && m.state == 1 && uint32_t(m.tile) < uint32_t(kTileCount) &&
            (w.logic_layer[size_t(m.tile)] & LOGIC_MOAT)) {
            // State 2 with progress 4 is the very pair the step for files before version 128 looks
            // for, so in such a file a site changed here is also lowered there.
            m.state = 2;
            m.progress = 4;
        }
    }
    // The load check lets a size of 0 through, and it means the full map. Left at 0, it would give
    // set_map_size a margin of 200 and no playable rows.
    if (w.map_size == 0) w.map_size = kMaxMapSize;
}

// Files before version 102 stored the logic word in 16 bits.
void widen_logic_layer(WorldMap& w) {
    // The 16-bit words lie packed at the front of the 32-bit layer, so they are copied out before
    // widening. Done in place from the front, writing tile 0 would cover the stored words of tiles
    // 0 and 1 before tile 1 was read. The upper 16 bits of each widened word end up zero.
    std::array<uint16_t, kTileCount> narrow;
    std::memcpy(narrow.data(), w.logic_layer.data(), sizeof narrow);
    for (size_t i = 0; i < narrow.size(); ++i)
        w.logic_layer[i] = narrow[i];
}

// The ground height of a neighbour as the base of a stairs cell sees it.
uint8_t ground_under(const WorldMap& w, size_t n) {
    const uint8_t h = w.height_layer[n];
    // Crenel is tested before wall so that a cell with both bits loses the larger rise: height 106
    // gives 8, as a plain wall of height 98 does.
    if (w.logic_layer[n] & LOGIC_CRENEL) return uint8_t(h - kCrenelRise);
    if (w.logic_layer[n] & LOGIC_WALL) return uint8_t(h - kWallRise);
    return h;
}

// Files before version 120 kept no base heights.
void rebuild_base_heights(WorldMap& w) {
    // Tiles are walked row by row because finding a neighbour needs the row as well as the tile
    // index.
    for (int32_t y = 0; y < kMapRows; ++y) {
        for (int32_t t = row_first_index(y); t < row_first_index(y) + row_length(y); ++t) {
            const size_t i = size_t(t);
            const uint32_t logic = w.logic_layer[i];
            const uint8_t h = w.height_layer[i];
            // The order of the tests matters for cells with several bits: crenel wins over stairs
            // and stairs over wall, so a stairs cell that also has the wall bit is averaged
            // instead of being lowered by 90.
            if (logic & LOGIC_CRENEL) {
                w.base_height_layer[i] = uint8_t(h - kCrenelRise);
            } else if (logic & LOGIC_STAIRS) {
                // The height of a stairs cell does not tell how far it stands above the ground, so
                // its base is the mean of the ground around it. Neighbours at 8, 20 and a wall at
                // 98, which counts as 8, give 36 / 3 = 12; the division rounds down. Only stored
                // heights are read, not bases already rebuilt, so the order of the walk does not
                // affect the result.
                int32_t sum = 0, count = 0;
                for (int32_t d = 0; d < 8; ++d) {
                    const int32_t n = w.neighbour(t, y, d);
                    // A neighbour step at the edge can leave the table; as an unsigned number a
                    // negative index is huge, so one test covers both ends.
                    if (uint32_t(n) >= uint32_t(kTileCount)) continue;
                    // Other stairs are left out, since their own ground is just as unknown. A cell
                    // with nothing else around it falls back to kPlainHeight.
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

// Each step runs for files older than its own number, so a file of version 130 takes only the 145
// and 147 steps, and one of version 110 takes all but the widening. The widening comes before the
// steps that test logic bits, and the bases are rebuilt before the steps that read or cap them.
void WorldMap::convert_after_load(int32_t file_version, int32_t current_version) {
    convert_always(*this);
    if (file_version == current_version) return;
    if (file_version < 102) widen_logic_layer(*this);
    if (file_version < 120) rebuild_base_heights(*this);
    for (size_t i = 0; i < size_t(kTileCount); ++i) {
        if (file_version < 125) {
            // The plateau mark is assigned and not added, so it replaces whatever the tile's
            // second logic word held. Only the exact heights 80 and 130 count.
            if (height_layer[i] == 80) logic2_layer[i] = LOGIC2_PLATEAU_LOW;
            if (height_layer[i] == 130) logic2_layer[i] = LOGIC2_PLATEAU_HIGH;
        }
    }
    if (file_version < 128) {
        for (const MoatSite& m : moat_sites) {
            if (m.player != 0 && m.state == 2 && m.progress == 4 &&
                uint32_t(m.tile) < uint32_t(kTileCount) &&
                (logic_layer[size_t(m.tile)] & LOGIC_MOAT)) {
                // Only the height of the finished moat tile drops to 0; its base height is left as
                // it is.
                height_layer[size_t(m.tile)] = 0;
            }
        }
    }
    for (size_t i = 0; i < size_t(kTileCount); ++i) {
        if (file_version < 145) {
            const uint32_t logic = logic_layer[i];
            // Sea tiles go to height 0, and so do tan tiles unless they are water. Both layers are
            // set, so no rise is left between height and base.
            if ((logic & LOGIC_SEA) || ((logic2_layer[i] & LOGIC2_TAN) && !(logic & LOGIC_WATER))) {
                height_layer[i] = base_height_layer[i] = 0;
            }
            // These bits are cleared on every tile of such a file, whether or not its height was
            // changed above.
            logic_layer[i] &= ~(LOGIC_UNUSED_4 | LOGIC_PITCH | LOGIC_UNUSED_40);
        }
        if (file_version < 147 && base_height_layer[i] > kHighestBase) {
            // Height and base drop by the same amount, which keeps whatever stands on the tile as
            // tall as before: base 160 with a wall at 250 has an excess of 4 and becomes 156 and
            // 246, still 90 apart.
            const int32_t excess = base_height_layer[i] - kHighestBase;
            height_layer[i] = uint8_t(height_layer[i] - excess);
            base_height_layer[i] = kHighestBase;
        }
    }
}
