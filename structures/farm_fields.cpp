/*
 * Turns the crop byte on each field tile into the farm's stage, the next tile to work and the
 * picture drawn there. The free functions hold the rules on plain bytes; the StructureTable
 * methods walk a row's work_tiles and read or write the map through world_map. The stage has to be
 * updated before a tile is searched for, because check_farm_field and check_hops_field choose the
 * bytes they want by farm_stage. They return 1 when a tile is found and leave it in field_tile,
 * with the place to stand beside it for hops. The blight resets change crops, stage and timer
 * together.
 */
#include "structures/farm_fields.h"

#include <array>
#include <cstdlib>

#include "chimps/chimp_table.h"
#include "engine/core/math_helper.h"
#include "engine/gfx/sprite_bank.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/map_rows.h"
#include "world/veg_table.h"
#include "world/world_map.h"

namespace {

constexpr int32_t kWheatFieldTiles = 36;
// The field redraw goes round all 36 work tiles, whatever the size of the farm's field.
constexpr int32_t kRedrawRing = 36;
constexpr int32_t kHopsFieldTiles = 24;
constexpr int32_t kOrchardTrees = 8;
// The first four work tiles are where the cattle start, so the fence takes entries 4 to 26.
constexpr int32_t kFirstPastureTile = 4;
constexpr int32_t kPastureTiles = 23;
constexpr int32_t kFieldGraphicsFile = 14;
constexpr int32_t kPastureFrame = 55;
constexpr uint16_t kPastureClearedFlags = 0x4 | 0x8;
constexpr int32_t kStandHeightSpread = 16;
// The stage both stage functions return when no tile needs work; the tile searches find nothing in
// it.
constexpr int16_t kStageIdle = 2;
// A crop byte neither farm's stage counts.
constexpr uint8_t kCountsNothing = 2;
// Hops planted in rows running one way are stood beside from another than those running the
// other way.
constexpr int16_t kHopsRowsAcross = 81;

// Crops that are not tended any more.
constexpr uint8_t kWheatDeadBelow = 8, kWheatDead = 101;
constexpr uint8_t kHopsDeadBelow = 6, kHopsWithered = 28;
constexpr int16_t kWheatDeadTimer = -1200, kHopsDeadTimer = -1800;
constexpr int16_t kOrchardBlightStage = 4, kOrchardBlightTimer = -1200;
constexpr int16_t kHerdGrace = 1600;

// Wheat: sown to standing corn, standing until cut; dead corn withers until it can be ploughed.
constexpr uint8_t kWheatSown = 2, kWheatStanding = 100, kWheatWithered = 119;
// Hops: climbing to ready to withered; withered and picked plants die back.
constexpr uint8_t kHopsPlanted = 2, kHopsLastWithered = 31, kHopsPicked = 80;
constexpr uint8_t kHopsDyingBack = 81;

int32_t field_graphics_base() {
    return sprite_bank.first_image[kFieldGraphicsFile];
}

// Tile 0 stands for "no tile" in the work tiles, and the upper bound keeps the layer lookups in
// range.
bool is_field_tile(int32_t tile) {
    return tile > 0 && tile < kTileCount;
}

int32_t tile_y_of(int32_t tile) {
    return map_rows.tile_row[size_t(tile)];
}

// Redraws field tiles from `field_refresh` on: one a call, all of them while the fields are to
// be redrawn (the ring then comes round to its start); `picture` gives a crop byte's picture for
// the tile.
template <typename Picture>
void refresh_field_tiles(StructureTable& st, Structure& s, int32_t tiles, Picture picture) {
    WorldMap& w = world_map;
    const auto redraw = [&](int32_t at) {
        // Entries past the farm's own field count as no tile. A hops farm has 24 tiles, so steps
        // 24 to 35 of the ring draw nothing and both farms come round at the same pace.
        const int32_t tile = at < tiles ? s.work_tiles[size_t(at)] : 0;
        if (!is_field_tile(tile)) return;
        // Written whether or not it changed: the same picture again changes nothing, and the
        // tile's redraw then waits on no comparison with the map.
        w.tile_gfx_layer[size_t(tile)] = uint16_t(
            field_graphics_base() + picture(w.crop_byte(tile), w.tile_random_layer[size_t(tile)]));
    };
    if (st.redraw_fields) {
        for (int32_t at = 0; at < kRedrawRing; ++at)
            redraw(at);
        s.field_refresh = 0;
        return;
    }
    // Every other tick of a farm is this one tile.
    const int32_t at = s.field_refresh;
    redraw(at);
    // The wrap takes entry 35 back to 0, so a tile whose crop has changed waits at most one round
    // of 36 calls for its new picture.
    s.field_refresh = int16_t((at + 1) % kRedrawRing);
}

std::span<const int32_t> field_tiles(const Structure& s, int32_t count) {
    // The count must not exceed the size of work_tiles, since taking the first part of a span does
    // not check it.
    return std::span<const int32_t>(s.work_tiles).first(size_t(count));
}

template <size_t N>
std::array<uint8_t, N> crops_of(const Structure& s) {
    std::array<uint8_t, N> crops{};
    for (size_t i = 0; i < N; ++i) {
        const int32_t tile = s.work_tiles[i];
        // A field cut off by the map's edge has no tile there; it counts as nothing.
        crops[i] = is_field_tile(tile) ? world_map.crop_byte(tile) : kCountsNothing;
    }
    return crops;
}

bool is_farm_of(const Structure& s, int32_t owner, int32_t type) {
    return s.state != STRUCT_STATE_FREE && s.owner == owner && s.type == type;
}

// Blight on one kind of field: young crops leave bare ground, grown ones die, and the farm waits
// before it looks at the field again.
struct Blight {
    int32_t type, tiles;
    uint8_t young_below, dead;
    int16_t wait;
};

void kill_field_crops(StructureTable& st, int32_t owner, const Blight& b) {
    // Rows start at 1, as 0 is the answer for "no structure"; row_limit itself is not visited.
    for (int32_t row = 1; row < st.row_limit; ++row) {
        Structure& s = st[row];
        if (!is_farm_of(s, owner, b.type)) continue;
        // The threshold splits the bytes in two. For wheat 7 becomes bare ground and 8 becomes
        // 101, and a sheaf at 121 also becomes 101; for hops 5 becomes 0 and 6 becomes 28.
        for (const int32_t tile : field_tiles(s, b.tiles))
            if (is_field_tile(tile))
                world_map.set_crop_byte(tile,
                                        world_map.crop_byte(tile) < b.young_below ? 0 : b.dead);
        s.field_timer = b.wait;
        // Setting the stage here keeps the old one, say harvesting, from sending the farmer to
        // look for crops that have just died.
        s.farm_stage = kStageIdle;
    }
}

}  // namespace

// The order of the tests is the farmer's priority. Four sheaves are gathered before more is cut;
// cutting starts at 12 standing tiles and then goes on below that while cut tiles remain. With 12
// standing and 3 sheaves the stage is 6, with 4 sheaves it is 8. Bytes 2 to 10, 101 and 122 to 127
// are not counted, so a field of only freshly sown corn gives 2.
int16_t wheat_farm_stage(std::span<const uint8_t> crops) {
    int32_t ploughed = 0, standing = 0, sheaves = 0, bare = 0, cut = 0, withering = 0;
    for (const uint8_t c : crops) {
        if (c == 1)
            ++ploughed;
        else if (c >= 11 && c <= 100)
            ++standing;
        else if (c >= 102 && c <= 119)
            ++withering;
        else if (c == 120)
            ++cut;
        else if (c == 121)
            ++sheaves;
        else if (c == 0 || c >= 128)
            ++bare;
    }
    if (sheaves >= 4) return 8;
    if (standing > 11 || (standing > 0 && cut > 0)) return 6;
    if (sheaves > 0) return 8;
    if (bare > 0 || withering > 0 || cut > 0) return 3;
    if (ploughed > 0) return 5;
    return 2;
}

int16_t hops_farm_stage(std::span<const uint8_t> crops) {
    int32_t mature = 0, high = 0, bare = 0;
    for (const uint8_t c : crops) {
        if (c > 13 && c < 28) ++mature;
        if (c > 80) ++high;
        if (c < 2) ++bare;
    }
    // Picking starts at six ripe plants, but once a plant is dying back a single ripe one is
    // enough, so a harvest under way is finished before replanting. A byte of exactly 80 is in
    // none of the counts until it grows to 81.
    if (mature >= 6 || (mature > 0 && high > 0)) return 5;
    if (bare > 0) return 3;
    return 2;
}

// Each stage has four looks, chosen by the two low random bits: crop 6 with random 3 gives 12 + 3
// = 15. A sheaf gives 36 whatever the random value, so wheat uses offsets 0 to 36.
int32_t wheat_field_picture(int32_t crop, int32_t tile_random) {
    int32_t base = 0;
    if (crop == 1)
        base = 4;
    else if (crop >= 2 && crop <= 4)
        base = 8;
    else if (crop >= 5 && crop <= 7)
        base = 12;
    else if (crop >= 8 && crop <= 10)
        base = 16;
    else if (crop >= 11 && crop <= 100)
        base = 20;
    else if (crop == 101)
        base = 28;
    else if (crop >= 102 && crop <= 119)
        base = 32;
    else if (crop == 120)
        base = 24;
    else if (crop == 121)
        base = 36;
    // Ripe wheat stands even; the tile's random look shows on every other stage.
    const bool even = crop >= 121 && crop <= 127;
    return base + (even ? 0 : (tile_random & 3));
}

// The climbing plant changes its look every two steps: crop 5 gives (5 - 2) / 2 + 1 = 2. An odd
// random value adds a second set of nine looks, making 9 + 2 + 37 = 48. The offsets run from 37 to
// 54, between wheat's and the pasture's. Picked plants look like bare ground.
int32_t hops_field_picture(int32_t crop, int32_t tile_random) {
    int32_t e = 0;
    if (crop >= 2 && crop <= 13)
        e = (crop - 2) / 2 + 1;
    else if (crop >= 14 && crop <= 27)
        e = 7;
    else if (crop >= 28 && crop <= 31)
        e = 8;
    return (tile_random & 1) * 9 + e + 37;
}

// Growth stops at 100 and withering at 119, so standing corn does not die of age. Ploughed, cut
// and sheaf tiles keep their byte until something else changes it.
uint8_t grow_wheat_crop(uint8_t crop) {
    if (crop >= kWheatSown && crop < kWheatStanding) return uint8_t(crop + 1);
    if (crop >= kWheatDead && crop < kWheatWithered) return uint8_t(crop + 1);
    return crop;
}

// Unlike wheat, ripe hops are lost if left: 27 goes on to 28, then 31 falls to 0. A picked plant
// takes two steps to become bare, 80 to 81 to 0.
uint8_t grow_hops_crop(uint8_t crop) {
    if (crop >= kHopsPlanted && crop < kHopsLastWithered) return uint8_t(crop + 1);
    if (crop == kHopsLastWithered || crop > kHopsPicked) return 0;
    if (crop == kHopsPicked) return kHopsDyingBack;
    return crop;
}

// ---- The structure table's field services ----

int32_t StructureTable::check_farm_field(int32_t row) {
    const Structure& s = rows[size_t(row)];
    for (const int32_t tile : field_tiles(s, kWheatFieldTiles)) {
        if (!is_field_tile(tile)) continue;
        // Written for each tile looked at, before the test, so it means something to the caller
        // only when the result is 1.
        field_tile = tile;
        const uint8_t c = world_map.crop_byte(tile);
        switch (s.farm_stage) {
            case 6:
                if (c > 10 && c <= 100) return 1;
                break;
            case 8:
                if (c == 121) return 1;
                break;
            case 3:
                // This takes in 101, which wheat_farm_stage does not count, so freshly dead corn
                // is worked only once other tiles have brought the farm to stage 3.
                if (c == 0 || c == 120 || (c > 100 && c < 120)) return 1;
                break;
            case 5:
                if (c == 1) return 1;
                break;
            default:
                return 0;
        }
    }
    return 0;
}

int32_t StructureTable::check_hops_field(int32_t row) {
    const Structure& s = rows[size_t(row)];
    if (s.farm_stage != 3 && s.farm_stage != 5) return 0;
    // Without an access tile on the map there is no region to compare the standing places with, so
    // no plant can be offered.
    if ((s.access_x == 0 && s.access_y == 0) || !is_on_diamond(s.access_x, s.access_y)) return 0;
    const WorldMap& w = world_map;
    const int16_t region = w.region_layer[size_t(map_rows.tile_index(s.access_x, s.access_y))];
    // The four sides are tried in steps of two directions: 4, 6, 0, 2 for rows running across,
    // otherwise 2, 4, 6, 0. The first that fits wins, so the start decides the preferred side.
    const int32_t first_dir = s.placement_word == kHopsRowsAcross ? 4 : 2;
    for (const int32_t tile : field_tiles(s, kHopsFieldTiles)) {
        if (!is_field_tile(tile)) continue;
        const uint8_t c = w.crop_byte(tile);
        const bool wanted = s.farm_stage == 5 ? (c > 13 && c < 28) : c < 2;
        if (!wanted) continue;
        const int32_t y = tile_y_of(tile), x = map_rows.tile_x_in_row(tile, y);
        for (int32_t k = 0; k < 4; ++k) {
            const DirOffset d = DIR_OFFSETS[size_t((first_dir + 2 * k) % 8)];
            if (!is_on_diamond(x + d.dx, y + d.dy)) continue;
            const size_t n = size_t(map_rows.tile_index(x + d.dx, y + d.dy));
            if (w.region_layer[n] != region) continue;
            // The farmer must stand at nearly the plant's height: a difference of 15 passes, 16
            // does not. A plant with no fitting side is passed over and the next one is tried.
            if (std::abs(w.height_layer[n] - w.height_layer[size_t(tile)]) >= kStandHeightSpread)
                continue;
            field_tile = tile;
            field_stand_dx = d.dx;
            field_stand_dy = d.dy;
            return 1;
        }
    }
    return 0;
}

void StructureTable::update_wheat_stage(int32_t row) {
    Structure& s = rows[size_t(row)];
    s.farm_stage = wheat_farm_stage(crops_of<kWheatFieldTiles>(s));
}

void StructureTable::update_hops_stage(int32_t row) {
    Structure& s = rows[size_t(row)];
    s.farm_stage = hops_farm_stage(crops_of<kHopsFieldTiles>(s));
}

void StructureTable::grow_crops(int32_t row) {
    const Structure& s = rows[size_t(row)];
    // Every type other than the wheat farm is grown by the hops rules, so callers must pass a row
    // of one of these two farms.
    const bool wheat = s.type == STRUCT_WHEATFARM;
    WorldMap& w = world_map;
    for (const int32_t tile : field_tiles(s, wheat ? kWheatFieldTiles : kHopsFieldTiles)) {
        if (!is_field_tile(tile)) continue;
        const uint8_t c = w.crop_byte(tile);
        w.set_crop_byte(tile, wheat ? grow_wheat_crop(c) : grow_hops_crop(c));
    }
}

namespace {

// A field tile's picture follows its crop byte and the two low bits of its random word alone, so
// the redraw reads it from a table instead of choosing among the crop's stages.
using FieldPictures = std::array<uint8_t, 256 * 4>;

// The index is crop * 4 plus the two random bits: crop 6 with random 3 is wheat entry 27 and holds
// 15. The largest offset, 54, fits the byte. Both tables are filled at start-up, before any field
// is redrawn.
FieldPictures field_pictures(int32_t (*picture)(int32_t crop, int32_t tile_random)) {
    FieldPictures t{};
    for (int32_t crop = 0; crop < 256; ++crop)
        for (int32_t r = 0; r < 4; ++r)
            t[size_t(crop * 4 + r)] = uint8_t(picture(crop, r));
    return t;
}

const FieldPictures kWheatPictures = field_pictures(wheat_field_picture);
const FieldPictures kHopsPictures = field_pictures(hops_field_picture);

}  // namespace

void StructureTable::refresh_wheat_field(int32_t row) {
    refresh_field_tiles(*this, rows[size_t(row)], kWheatFieldTiles, [](uint8_t crop, int32_t r) {
        return int32_t(kWheatPictures[size_t(crop) * 4 + size_t(r & 3)]);
    });
}

void StructureTable::refresh_hops_field(int32_t row) {
    refresh_field_tiles(*this, rows[size_t(row)], kHopsFieldTiles, [](uint8_t crop, int32_t r) {
        return int32_t(kHopsPictures[size_t(crop) * 4 + size_t(r & 3)]);
    });
}

void StructureTable::refresh_pasture(int32_t row) {
    const Structure& s = rows[size_t(row)];
    WorldMap& w = world_map;
    for (int32_t i = kFirstPastureTile; i < kFirstPastureTile + kPastureTiles; ++i) {
        const int32_t tile = s.work_tiles[size_t(i)];
        if (!is_field_tile(tile)) continue;
        // On a pasture the crop byte holds a fence piece code, and its frame follows the view's
        // rotation, so turning the view changes the picture while the byte stays the same.
        const uint16_t gfx = uint16_t(field_graphics_base() + kPastureFrame +
                                      w.piece_frame_for_rotation(w.crop_byte(tile)));
        // The two flags below are cleared only on tiles whose picture really changes.
        if (w.tile_gfx_layer[size_t(tile)] == gfx) continue;
        w.tile_gfx_layer[size_t(tile)] = gfx;
        w.tile_flags16_layer[size_t(tile)] &= uint16_t(~kPastureClearedFlags);
    }
}

void StructureTable::reset_wheat_fields(int32_t owner) {
    kill_field_crops(
        *this, owner,
        {STRUCT_WHEATFARM, kWheatFieldTiles, kWheatDeadBelow, kWheatDead, kWheatDeadTimer});
}

void StructureTable::reset_hops_fields(int32_t owner) {
    kill_field_crops(
        *this, owner,
        {STRUCT_HOPSFARM, kHopsFieldTiles, kHopsDeadBelow, kHopsWithered, kHopsDeadTimer});
}

void StructureTable::reset_orchard_trees(int32_t owner) {
    for (int32_t row = 1; row < row_limit; ++row) {
        const Structure& s = rows[size_t(row)];
        if (!is_farm_of(s, owner, STRUCT_APPLEFARM)) continue;
        for (const int32_t tile : field_tiles(s, kOrchardTrees)) {
            if (!is_field_tile(tile)) continue;
            // The work tile leads to its tree through the veg layer. Zero, a felled tree for
            // instance, and values outside the veg table are skipped, so the table is not indexed
            // out of range.
            const int32_t veg = world_map.veg_layer[size_t(tile)];
            if (veg <= 0 || veg >= kVegRows) continue;
            Veg& v = veg_table.rows[size_t(veg)];
            v.stage = kOrchardBlightStage;
            v.stage_timer = kOrchardBlightTimer;
        }
    }
}

void StructureTable::set_cattle_farm_timers(int32_t owner) {
    for (int32_t row = 1; row < row_limit; ++row) {
        Structure& s = rows[size_t(row)];
        if (is_farm_of(s, owner, STRUCT_CATTLEFARM)) s.counter = kHerdGrace;
    }
}

int32_t StructureTable::find_farm_with_field_tile(int32_t tile) const {
    for (int32_t row = 1; row < row_limit; ++row) {
        const Structure& s = rows[size_t(row)];
        // The type test is a range and relies on the farm types being numbered together from the
        // wheat farm to the cattle farm.
        if (s.state != STRUCT_STATE_FINISHED || s.type < STRUCT_WHEATFARM ||
            s.type > STRUCT_CATTLEFARM)
            continue;
        for (const int32_t t : s.work_tiles)
            if (t == tile) return row;
    }
    return 0;
}

int32_t StructureTable::get_work_tile(int32_t row, int32_t chimp, int32_t index) {
    const Chimp& c = chimp_table[chimp];
    // A loaded worker takes the path backwards: index 3 becomes 12. The clamp below catches what
    // this turns negative, so index 20 gives -5 and then entry 0. The first flag overrides the
    // load and holds him at entry 0.
    if (c.behaviour_962[2] != 0)
        index = 0;
    else if (c.load != 0)
        index = 15 - index;
    const int32_t tile = rows[size_t(row)].work_tiles[size_t(std::clamp(index, 0, 35))];
    const int32_t t = is_field_tile(tile) ? tile : 0;
    const int32_t y = tile_y_of(t);
    result_x = map_rows.tile_x_in_row(t, y);
    result_y = y;
    // The result is 0 when the worker already stands on the tile and 1 when he still has to go
    // there; result_x and result_y are set in both cases.
    return c.tile_x == result_x && c.tile_y == result_y ? 0 : 1;
}
