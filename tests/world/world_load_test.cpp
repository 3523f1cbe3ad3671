// Maps written and read back through the section file: every world layer round-trips, damaged
// files are refused whole, and files of older versions are converted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "app/section_hooks.h"
#include "app/section_table.h"
#include "tests/world/world_fixture.h"

namespace {

using WorldLoadTest = WorldTest;
using Bytes = std::vector<uint8_t>;

// The bytes of every world field the section table stores.
std::vector<Bytes> stored_world() {
    // Copies the bytes, so a snapshot stays as it was when the world changes later. The walk ends
    // at the first row without a destination, and rows after it are not copied.
    std::vector<Bytes> layers;
    for (const SectionRow& row : world_section_rows()) {
        if (!row.destination) break;
        const auto* at = static_cast<const uint8_t*>(row.destination);
        layers.emplace_back(at, at + row.size);
    }
    return layers;
}

// A painted 300 map with some of everything, prepared as a loaded map would be.
void paint_a_map() {
    MapPainter map(300);
    map.fill(150, 150, 170, 160, '~').fill(160, 150, 160, 160, '=');
    map.fill(180, 180, 190, 190, 's').fill(200, 200, 210, 205, '5');
    map.paint(220, 220, {"###", "#.#", "###"});
    // The step 97 shares no factor with 9, so t % 9 reaches all nine player maps: tiles 0, 97 and
    // 194 go to maps 0, 7 and 5. The structure and veg values stop at 1999 and 5999, just under
    // the 2000 and 6000 that the damage cases expect to be refused.
    for (int32_t t = 0; t < kTileCount; t += 97) {
        world_map.structure_layer[size_t(t)] = int16_t(t % 2000);
        world_map.chimp_head_layer[size_t(t)] = int16_t(t % 10000);
        world_map.veg_layer[size_t(t)] = int16_t(t % 6000);
        world_map.player_tile_maps[size_t(t % 9)][size_t(t)] = uint8_t(t);
    }
    // The moat mark set on the tile by the next statement is what lets site 3 survive the
    // preparation.
    world_map.moat_sites[3] = {map.tile(200, 150), 200, 150, 2, {}, 2, 4, 2, 0};
    world_map.logic_layer[size_t(map.tile(200, 150))] |= LOGIC_MOAT;
    // A site whose tile has lost its moat marks does not outlive the load.
    world_map.moat_sites[4] = {map.tile(205, 150), 205, 150, 2, {}, 2, 0, 1, 0};
    world_map.pitch_ditches[5] = {map.tile(210, 150), 77, 1, 210, 150, 3, 0, 0};
    world_map.emitter_counter = 1234;
    world_map.view_rotation = 6;
    // The preparation takes no version argument, so the version is set in the section file first;
    // a number left there by an earlier load could bring in conversion steps for old files.
    section_file.file_version = kSectionFileVersion;
    world_map.prepare_world_after_load();
}

TEST_F(WorldLoadTest, APaintedMapLoadsBackIntoAnEqualWorld) {
    paint_a_map();
    // Taken after the preparation, so the bytes compared are those of a settled world in which
    // site 4 is already dropped.
    const std::vector<Bytes> before = stored_world();
    ASSERT_TRUE(MapPainter::save(path("painted.map")));
    // With the painted world wiped, equality afterwards can only come from the file.
    world_map.reset_world();
    ASSERT_EQ(MapPainter::load(path("painted.map")), SectionError::none);
    const std::vector<Bytes> after = stored_world();
    // The loop below indexes both snapshots by the same i, so a difference in size has to end the
    // test here.
    ASSERT_EQ(after.size(), before.size());
    const auto rows = world_section_rows();
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_TRUE(after[i] == before[i]) << "section " << rows[i].id();
    EXPECT_EQ(world_map.map_size, 300);
    EXPECT_EQ(world_map.view_front_dir, 1) << "the stored rotation is applied";
    EXPECT_EQ(world_map.moat_site_count, 1);
    EXPECT_EQ(world_map.moat_sites[4].player, 0);
}

TEST_F(WorldLoadTest, ADamagedMapIsRefusedAndNothingOfItLoads) {
    struct Case {
        const char* what;
        std::function<void()> damage;
        int32_t section, row;  // where the refusal says the bad value lies
        const char* field;
    };
    // Several values sit right at the edge of their range: 401 for a largest size of 400, or
    // kTileCount, one past the last tile. For a layer the expected row is the tile index, for a
    // table the index of the record, and for a single value 0.
    const Case cases[] = {
        {"map size above 400", [] { world_map.map_size = 401; }, 1050, 0, "map_size"},
        {"map size below 0", [] { world_map.map_size = -2; }, 1050, 0, "map_size"},
        {"odd rotation", [] { world_map.view_rotation = 3; }, 1044, 0, "view_rotation"},
        {"rotation 8", [] { world_map.view_rotation = 8; }, 1044, 0, "view_rotation"},
        {"structure row", [] { world_map.structure_layer[500] = 2000; }, 1012, 500, "structure"},
        {"negative chimp row", [] { world_map.chimp_head_layer[60000] = -1; }, 1010, 60000,
         "chimp_head"},
        {"veg row", [] { world_map.veg_layer[700] = 6000; }, 1004, 700, "veg"},
        {"fly row", [] { world_map.fly_head_layer[800] = 6000; }, 1026, 800, "fly_head"},
        {"reserved fly row", [] { world_map.fly_reserved_layer[900] = 25; }, 1118, 900,
         "fly_reserved"},
        {"region", [] { world_map.region_layer[1000] = 1000; }, 1021, 1000, "region"},
        {"ruin type", [] { world_map.ruin_type_layer[1100] = 110; }, 1049, 1100, "ruin_type"},
        {"moat site off the map", [] { world_map.moat_sites[2] = {5, 0, 0, 2, {}, 1, 0, 1, 0}; },
         1041, 2, "tile"},
        {"moat site of player 9",
         [] { world_map.moat_sites[2] = {40300, 100, 200, 2, {}, 9, 0, 1, 0}; }, 1041, 2, "player"},
        {"pitch ditch beyond the tiles",
         [] { world_map.pitch_ditches[1] = {kTileCount, 0, 1, 200, 399, 0, 0, 0}; }, 1083, 1,
         "tile"},
        {"moat-site count", [] { world_map.moat_site_count = 16000; }, 1042, 0, "moat_site_count"},
    };
    MapPainter map(160);
    // Kept on the heap because the world holds many layers with an entry for every tile, too much
    // to put on the stack lightly.
    const auto painted = std::make_unique<WorldMap>(world_map);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the undamaged copy, so the damage of one case cannot be what
        // refuses the next.
        world_map = *painted;
        c.damage();
        ASSERT_TRUE(MapPainter::save(path("damaged.map")));
        world_map = *painted;
        // Makes the live world differ from the file in undamaged places too. Without this patch, a
        // load that wrote its good sections before refusing the bad one would leave the same bytes
        // and pass unnoticed.
        map.fill(200, 200, 201, 201, '~');
        const std::vector<Bytes> before = stored_world();
        EXPECT_EQ(MapPainter::load(path("damaged.map")), SectionError::bad_values);
        const LoadRefusal& r = section_file.refusal;
        EXPECT_EQ(r.section, c.section);
        EXPECT_EQ(r.row, c.row);
        EXPECT_STREQ(r.field, c.field);
        EXPECT_NE(r.reason, nullptr);
        EXPECT_TRUE(stored_world() == before);
    }
}

// The player is told the file and the reason; the detail names the bytes for whoever looks.
TEST_F(WorldLoadTest, ARefusalSaysWhatWasRefusedAndWhy) {
    MapPainter map(160);
    world_map.structure_layer[500] = 2000;
    ASSERT_TRUE(MapPainter::save(path("damaged.map")));
    // The error is only a code; the reason and detail checked below also draw on the refusal this
    // load left in section_file, so they must be read before another load replaces it.
    const SectionError e = MapPainter::load(path("damaged.map"));
    ASSERT_EQ(e, SectionError::bad_values);
    EXPECT_STREQ(section_file.error_reason(e), "a tile names a building row that does not exist");
    EXPECT_EQ(section_file.error_detail(e),
              "section 1012, row 500, structure = 2000: a tile names a building row that does "
              "not exist");
    // Errors of the file itself keep their own words.
    EXPECT_STREQ(section_file.error_reason(SectionError::truncated), "the file ends early");
}

TEST_F(WorldLoadTest, StoredSizeZeroMeansFourHundred) {
    MapPainter map;
    // Set after the painter has prepared the map, so that the file itself carries the zero.
    world_map.map_size = 0;
    ASSERT_TRUE(MapPainter::save(path("zero.map")));
    ASSERT_EQ(MapPainter::load(path("zero.map")), SectionError::none);
    EXPECT_EQ(world_map.map_size, 400);
    // Checks more than the number: a size used as 0 before being replaced by 400 could leave even
    // the central tiles marked off the map.
    EXPECT_FALSE(world_map.logic_layer[size_t(map.tile(200, 200))] & LOGIC_OFF_MAP)
        << "the middle of the map is in play";
}

// The pending-marker bit goes with a one-frame preview picture that no file stores: a save leaves
// it out, and a file that carries it anyway loads without it, the flag's other bits kept.
TEST_F(WorldLoadTest, ThePreviewMarkerBitIsNeitherSavedNorLoaded) {
    MapPainter map;
    const size_t marked = size_t(map.tile(200, 200));
    // One bit in each byte of the flag word (bits 12 and 4), so clearing a whole byte along with
    // the marker would show.
    constexpr uint16_t kOtherFlags = 0x1010;
    world_map.tile_flags16_layer[marked] = kPreviewMarkerFlag | kOtherFlags;
    // The hooks are global. They are put back before the ASSERT, because a failing ASSERT returns
    // at once and would leave them installed for later tests.
    const SectionFileHooks kept = section_file_hooks;
    install_section_file_hooks();
    const bool saved = MapPainter::save(path("marked.map"));
    section_file_hooks = kept;
    ASSERT_TRUE(saved);
    // Cleared so that the value checked next must come from the file. The sections are read
    // directly, without the test calling convert_after_load, so a marker that had been saved would
    // still be visible.
    world_map.tile_flags16_layer[marked] = 0;
    ASSERT_EQ(section_file.read_all(world_section_rows()), SectionError::none);
    EXPECT_EQ(world_map.tile_flags16_layer[marked], kOtherFlags) << "as stored";

    // Puts the marker back in memory as if a file had carried it. Both versions are 172, so the
    // marker must go even when no older-version step applies.
    world_map.tile_flags16_layer[marked] = kPreviewMarkerFlag | kOtherFlags;
    world_map.convert_after_load(172, 172);
    EXPECT_EQ(world_map.tile_flags16_layer[marked], kOtherFlags) << "as loaded";
}

TEST_F(WorldLoadTest, ConversionRunsOnlyTheStepsOfOlderVersions) {
    MapPainter map;
    const size_t high = size_t(map.tile(200, 200)), plateau = size_t(map.tile(210, 200));
    const size_t stairs = size_t(map.tile(220, 200));
    // The conversion changes the world in place, so every case needs its input written again;
    // otherwise the heights lowered for one version would be lowered again for the next.
    auto prepare = [&] {
        world_map.height_layer[high] = 210;
        world_map.base_height_layer[high] = 200;
        world_map.height_layer[plateau] = world_map.base_height_layer[plateau] = 80;
        world_map.logic2_layer[plateau] = 0;
        world_map.logic_layer[stairs] = LOGIC_STAIRS | LOGIC_WALL;
        world_map.height_layer[stairs] = 8;
        world_map.base_height_layer[stairs] = 8;
        world_map.map_size = 0;
    };
    struct Case {
        int32_t version;
        int32_t high_height, high_base;
        uint8_t plateau_kind;
    };
    // Version 172 keeps the heights 210 and 200. Version 146 lowers both by 44, to 166 and 156.
    // Version 124 does the same and also gives the plateau tile, at height 80, its low plateau
    // kind. The stairs and the zero map size come out alike for all three.
    for (const Case& c : {Case{172, 210, 200, 0}, Case{146, 166, 156, 0},
                          Case{124, 166, 156, LOGIC2_PLATEAU_LOW}}) {
        prepare();
        world_map.convert_after_load(c.version, 172);
        EXPECT_EQ(world_map.height_layer[high], c.high_height) << c.version;
        EXPECT_EQ(world_map.base_height_layer[high], c.high_base) << c.version;
        EXPECT_EQ(world_map.logic2_layer[plateau], c.plateau_kind) << c.version;
        // The stairs tile stands no higher than its base (8 and 8). The whole word must become 0,
        // so the stairs mark goes together with the wall mark.
        EXPECT_EQ(world_map.logic_layer[stairs], 0u) << "sunken stairs always lose their wall";
        EXPECT_EQ(world_map.map_size, 400);
    }
}

TEST_F(WorldLoadTest, VeryOldFilesWidenTheirLogicWordsAndGainBaseHeights) {
    MapPainter map;
    std::vector<uint16_t> narrow(kTileCount, 0);
    narrow[100] = uint16_t(LOGIC_WALL);
    narrow[101] = uint16_t(LOGIC_CRENEL);
    // Lays the 16-bit words at the front of the 32-bit layer, as an old section would fill it. The
    // word of tile 100 then lies in bytes 200 and 201, inside entry 50, and the conversion has to
    // move it out to entry 100.
    std::memcpy(world_map.logic_layer.data(), narrow.data(), narrow.size() * 2);
    world_map.height_layer[100] = 100;
    world_map.height_layer[101] = 110;
    world_map.convert_after_load(101, 172);
    EXPECT_EQ(world_map.logic_layer[100], LOGIC_WALL);
    EXPECT_EQ(world_map.logic_layer[101], LOGIC_CRENEL);
    EXPECT_EQ(world_map.logic_layer[40000], 0u);
    // The base height is derived from the height and is not simply copied: the wall tile goes from
    // 100 to 10, the crenel tile from 110 to 12.
    EXPECT_EQ(world_map.base_height_layer[100], 10);
    EXPECT_EQ(world_map.base_height_layer[101], 12);
}

// A very old file holds its logic words in 16 bits, its own rim marks among them. Preparing it
// must leave both outer rings of the diamond off the map, or the move-flag walk steps off the
// top rows into memory before the layer.
TEST_F(WorldLoadTest, AVeryOldMapKeepsTheDiamondRimOffTheMap) {
    MapPainter map;
    const size_t wall = size_t(map.tile(200, 200));
    world_map.logic_layer[wall] = LOGIC_WALL;
    // A separate buffer is needed because the narrow words go back into the same memory the wide
    // ones are read from.
    std::vector<uint16_t> narrow(kTileCount);
    std::transform(world_map.logic_layer.begin(), world_map.logic_layer.end(), narrow.begin(),
                   [](uint32_t l) { return uint16_t(l); });
    // The narrow words cover only the first half of the layer. Clearing it first keeps wide words
    // from surviving in the second half, where they could hide a tile the conversion missed.
    world_map.logic_layer.fill(0);
    std::memcpy(world_map.logic_layer.data(), narrow.data(), narrow.size() * 2);
    section_file.file_version = 101;
    world_map.prepare_world_after_load();
    // section_file is shared, so the current version is restored before the first ASSERT can leave
    // the test.
    section_file.file_version = kSectionFileVersion;
    for (int32_t y = 0; y < kMapRows; ++y) {
        // Checks two tiles at each end of every row, which covers the outer two rings. In a row of
        // two tiles the four indexes fall on the same two tiles.
        const size_t first = size_t(row_first_index(y)), last = first + size_t(row_length(y)) - 1;
        for (size_t t : {first, first + 1, last - 1, last})
            ASSERT_TRUE(world_map.logic_layer[t] & LOGIC_OFF_MAP) << "row " << y << " tile " << t;
    }
    // Exact equality: the wall tile keeps its mark and gains no other, so the rim was not marked
    // by blanking out the whole map.
    EXPECT_EQ(world_map.logic_layer[wall], LOGIC_WALL);
}

}  // namespace
