// The structure rows travel in maps and saved games byte for byte; rows naming rows, tiles,
// players or types that do not exist refuse the file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "app/section_table.h"
#include "engine/files/section_file.h"
#include "tests/structures/structure_fixture.h"
#include "world/map_rows.h"

namespace {

// Each test saves into a temporary folder of its own, made after the base fixture is ready and
// removed before that is torn down, so runs side by side cannot meet in one file.
class StructureFileTest : public StructureTest {
protected:
    void SetUp() override {
        StructureTest::SetUp();
        // A writable array is needed, because mkdtemp replaces the X characters in place with the
        // name it picked.
        char pattern[] = "/tmp/ombrevia-structures-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        // With an error code, remove_all reports a failure instead of throwing out of the
        // teardown.
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
        StructureTest::TearDown();
    }
    std::string path() const { return folder_ + "/structures.map"; }

private:
    std::string folder_;
};

// A row whose every byte differs from its neighbours', with its references made sound.
void fill_sound_row(int32_t row) {
    auto* bytes = reinterpret_cast<uint8_t*>(&structure_table[row]);
    // Steps of 31 give 7, 38, 69 and so on, wrapping at 256 and repeating only after 256 bytes, so
    // a field that is shifted, swapped or dropped on the way through a file shows up.
    for (size_t i = 0; i < sizeof(Structure); ++i)
        bytes[i] = uint8_t(i * 31 + 7);
    // From here on, the fields a load checks get values it accepts. Many are the very highest
    // allowed, and the refusal test uses the next one up: link 1999 against 2000, worker 9999
    // against 10000, tribe 1249 against 1250, goods kind 24 against 25.
    Structure& s = structure_table[row];
    s.state = STRUCT_STATE_FINISHED;
    s.type = STRUCT_WELL;
    s.owner = 3;
    s.size = 3;
    s.tile_x = 210;
    s.tile_y = 190;
    // The index has to agree with tile_x and tile_y; a load refuses a row where it is off by one.
    s.tile_index = map_rows.tile_index(210, 190);
    // The tile just below the footprint, which covers rows 190 to 192.
    s.access_x = 211;
    s.access_y = 193;
    s.linked_structure = 1999;
    s.linked_chimp = s.animal = 9999;
    s.camp_block.tribe = 1249;
    s.goods_kind = 24;
    s.worker = {1, 2, 3, 9999};
    s.attached = {0, 0, 0, 5};
    s.tower_engine = {7, 8};
    s.fired_by = 8;
    for (size_t i = 0; i < s.work_tiles.size(); ++i)
        s.work_tiles[i] = int32_t(i * 2000);
    // Entry 24 would hold 65520, just under the 65536 that a load refuses.
    for (size_t k = 0; k < s.goods.size(); ++k)
        s.goods[k] = int32_t(k * 2730);
    s.random = 65535;
    s.field_refresh = 35;
    s.cattle_bytes[0] = 6;
    s.cattle_bytes[1] = 3;
    s.house_word = 6;
    s.mill_word = 9999;
}

// A raider camp whose own words are the most a camp may hold.
void sound_camp(Structure& s) {
    s.type = STRUCT_RAIDER_CAMP2;
    // All three are upper limits: wave 16 or delay 24001 would be refused, and level may not go
    // below zero either.
    s.camp_block.wave = 15;
    s.camp_block.level = 5;
    s.camp_block.delay = 24000;
}

using Bytes = std::vector<uint8_t>;

// The words a load lets through as they are (phases, steps, counters, looks, timers) index the
// handlers' frame tables: a row of every type filled with stray values, its references made
// sound as a load demands, ticks without reaching outside any table (the sanitizer build).
TEST_F(StructureFileTest, StrayWordsOfALoadedRowStayInsideTheHandlersTables) {
    // Repeated through a whole word, the four fills give a large positive number, a large negative
    // one, -1 and 0, the values most likely to run off either end of a table.
    for (const uint8_t fill : {uint8_t(0x7F), uint8_t(0x80), uint8_t(0xFF), uint8_t(0)}) {
        for (int32_t type = 0; type < kStructureTypeCount; ++type) {
            SCOPED_TRACE(testing::Message() << "type " << type << " fill " << int32_t(fill));
            structure_table.clear_rows();
            fill_sound_row(77);
            Structure& s = structure_table[77];
            auto* bytes = reinterpret_cast<uint8_t*>(&s);
            // Kept aside before the fill overwrites the row, as the checked fields are copied back
            // from it.
            const Structure sound = s;
            std::memset(bytes, fill, sizeof s);
            // What the load check refuses stays as the sound row has it.
            s.state = sound.state, s.owner = sound.owner, s.size = sound.size;
            s.tile_x = sound.tile_x, s.tile_y = sound.tile_y, s.tile_index = sound.tile_index;
            s.access_x = sound.access_x, s.access_y = sound.access_y;
            s.linked_structure = sound.linked_structure, s.linked_chimp = sound.linked_chimp;
            s.animal = sound.animal, s.camp_block.tribe = sound.camp_block.tribe;
            s.camp_block.wave = s.camp_block.level = s.camp_block.delay = 0;
            // Fields whose limits depend on the type get fixed values: a tent slot of 0, and for
            // the killing pit a phase of -2, since stray phases there are refused at load. Other
            // types keep the stray phase, which is what the test is after.
            s.link = 0, s.work_phase = type == STRUCT_KILLING_PIT ? int16_t(-2) : s.work_phase;
            s.goods_kind = sound.goods_kind, s.worker = sound.worker, s.attached = sound.attached;
            s.tower_engine = sound.tower_engine, s.fired_by = sound.fired_by;
            s.work_tiles = sound.work_tiles, s.gate_passage = 0, s.max_hit_points = 100;
            s.field_refresh = sound.field_refresh, s.cattle_bytes = sound.cattle_bytes;
            s.house_word = sound.house_word, s.mill_word = sound.mill_word;
            // Goods take the two ends of their accepted range, 0 or 65535, in place of the raw
            // fill.
            s.goods.fill(fill == 0 ? 0 : 65535);
            s.random = fill == 0 ? 0 : 65535;
            // A drawbridge facing is checked at load, where 3 is refused, so that type alone gets
            // a valid 2.
            s.variant = type == STRUCT_DRAWBRIDGE ? 2 : s.variant;
            s.type = int16_t(type);
            // Row 77 was written straight into the table, so the limit is set by hand to one past
            // it.
            structure_table.row_limit = 78;
            // Nothing is compared afterwards; the test passes if the handlers get through three
            // ticks without a bad access.
            for (int32_t t = 0; t < 3; ++t)
                tick();
        }
    }
}

// Copies the entire table as raw bytes, free rows and padding included, so comparisons miss
// nothing that field-by-field checks would skip.
Bytes stored_rows() {
    const auto* at = reinterpret_cast<const uint8_t*>(structure_table.rows.data());
    return Bytes(at, at + sizeof structure_table.rows);
}

// Loading re-derives the anchor marks, the shown layer and the drawn top from the map; every other
// byte of a row, reserved ranges included, comes back as it was written.
TEST_F(StructureFileTest, RowsComeBackByteForByte) {
    fill_sound_row(1);
    fill_sound_row(1234);
    sound_camp(structure_table[1234]);
    // The last row of the table, and the one both filled rows link to. Its index is worked out for
    // y 0, matching the tile_y it keeps.
    structure_table[1999].state = STRUCT_STATE_NEW;
    structure_table[1999].tile_x = 200;
    structure_table[1999].size = 1;  // every live row has a footprint
    structure_table[1999].tile_index = map_rows.tile_index(200, 0);
    const Bytes before = stored_rows();
    ASSERT_TRUE(MapPainter::save(path()));
    // Emptied first, so whatever the comparison finds can only have come from the file.
    structure_table.clear_rows();
    ASSERT_EQ(MapPainter::load(path()), SectionError::none);
    const Bytes after = stored_rows();
    // Tells whether a byte offset within one row belongs to a field that the load works out again,
    // in which case the written value is not expected back.
    auto derived = [](size_t offset) {
        // The highlight byte is one machine's view, cleared by the load; the type's own words
        // are taken again from the type.
        struct Word {
            size_t at, width;
        };
        const Word words[] = {
            {offsetof(Structure, mark_value), 4},    {offsetof(Structure, anchor_marks), 2},
            {offsetof(Structure, top_shown), 4},     {offsetof(Structure, mark_value2), 4},
            {offsetof(Structure, overlay_shown), 2}, {offsetof(Structure, highlighted), 1},
            {offsetof(Structure, graphic), 4},       {offsetof(Structure, gfx_set), 2},
            {offsetof(Structure, alt_graphic), 4},   {offsetof(Structure, top_graphic), 4},
            {offsetof(Structure, leaf_graphic), 4},  {offsetof(Structure, leaf_graphic2), 4},
            {offsetof(Structure, blocks_flood), 1},  {offsetof(Structure, anim_offset_x), 2},
            {offsetof(Structure, anim_offset_y), 2}, {offsetof(Structure, step_interval), 4},
            {offsetof(Structure, panel_image), 2},   {offsetof(Structure, drawn_look), 2},
        };
        // Each range runs from its offset up to but not including offset plus width, so the byte
        // right after a derived field is still compared.
        for (const Word& w : words) {
            if (offset >= w.at && offset < w.at + w.width) return true;
        }
        return false;
    };
    for (size_t i = 0; i < before.size(); ++i) {
        if (derived(i % sizeof(Structure))) continue;
        EXPECT_EQ(after[i], before[i]) << "row " << i / 812 << " offset " << i % 812;
    }
    // The filler bytes had put another number here; 1 shows the load counted the marks afresh from
    // the map.
    EXPECT_EQ(structure_table[1].anchor_marks, 1);
    // After one load the derived fields hold settled values, so a second round trip must return
    // every byte, this time without exceptions.
    ASSERT_TRUE(MapPainter::save(path()));
    structure_table.clear_rows();
    ASSERT_EQ(MapPainter::load(path()), SectionError::none);
    EXPECT_TRUE(stored_rows() == after);
}

// Each case spoils one aspect of an otherwise sound row, so the refusal can be traced to it.
// Limits that only hold for certain types set that type in the same step, as a dairy step of 7
// does for the cattle farm.
TEST_F(StructureFileTest, ARowNamingWhatDoesNotExistRefusesTheFile) {
    struct Case {
        const char* what;
        std::function<void(Structure&)> damage;
    };
    const Case cases[] = {
        {"state", [](Structure& s) { s.state = 4; }},
        {"type", [](Structure& s) { s.type = 110; }},
        {"owner", [](Structure& s) { s.owner = 9; }},
        {"side", [](Structure& s) { s.size = 14; }},
        {"origin off the diamond", [](Structure& s) { s.tile_x = 0; }},
        {"tile index", [](Structure& s) { s.tile_index += 1; }},
        {"footprint past the edge", [](Structure& s) { s.tile_x = 399, s.tile_y = 200; }},
        {"access tile", [](Structure& s) { s.access_x = 0, s.access_y = 5; }},
        {"linked structure", [](Structure& s) { s.linked_structure = 2000; }},
        {"worker", [](Structure& s) { s.worker[2] = 10000; }},
        {"attached chimp", [](Structure& s) { s.attached[0] = -1; }},
        {"tower engine", [](Structure& s) { s.tower_engine[1] = 10000; }},
        {"ox", [](Structure& s) { s.animal = -5; }},
        {"camp tribe", [](Structure& s) { s.camp_block.tribe = 1250; }},
        {"goods kind", [](Structure& s) { s.goods_kind = 25; }},
        {"goods held", [](Structure& s) { s.goods[GOODS_STONE] = -1; }},
        {"random value", [](Structure& s) { s.random = -3; }},
        {"more goods than any store", [](Structure& s) { s.goods[GOODS_BREAD] = 65536; }},
        {"work tile", [](Structure& s) { s.work_tiles[35] = kTileCount; }},
        {"no footprint", [](Structure& s) { s.size = 0; }},
        {"fire by no player", [](Structure& s) { s.fired_by = 9; }},
        {"gate passage", [](Structure& s) { s.type = STRUCT_GATE_INNER, s.gate_passage = 200; }},
        {"tower without hit points",
         [](Structure& s) { s.type = STRUCT_TOWER2, s.max_hit_points = 0; }},
        {"drawbridge facing", [](Structure& s) { s.type = STRUCT_DRAWBRIDGE, s.variant = 3; }},
        {"camp wave", [](Structure& s) { sound_camp(s), s.camp_block.wave = 16; }},
        {"camp level", [](Structure& s) { sound_camp(s), s.camp_block.level = -1; }},
        {"camp delay", [](Structure& s) { sound_camp(s), s.camp_block.delay = 24001; }},
        {"tent slot", [](Structure& s) { s.type = STRUCT_TREBUCHET, s.link = 50; }},
        {"pit phase", [](Structure& s) { s.type = STRUCT_KILLING_PIT, s.work_phase = 3; }},
        {"dairy step", [](Structure& s) { s.type = STRUCT_CATTLEFARM, s.cattle_bytes[0] = 7; }},
        {"dairy cow", [](Structure& s) { s.type = STRUCT_CATTLEFARM, s.cattle_bytes[1] = 4; }},
        {"field tile to draw",
         [](Structure& s) { s.type = STRUCT_HOPSFARM, s.field_refresh = 36; }},
        {"house look", [](Structure& s) { s.type = STRUCT_HOUSE1, s.house_word = 7; }},
        {"hoist miller", [](Structure& s) { s.type = STRUCT_MILL, s.mill_word = -1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        structure_table.clear_rows();
        fill_sound_row(77);
        c.damage(structure_table[77]);
        // Saving does not check the rows, which lets the test write a bad file through the
        // ordinary path.
        ASSERT_TRUE(MapPainter::save(path()));
        structure_table.clear_rows();
        // A different row stands in memory during the load, so a refused file that had already
        // overwritten or cleared any part of the table would be noticed.
        fill_sound_row(5);
        const Bytes before = stored_rows();
        EXPECT_EQ(MapPainter::load(path()), SectionError::bad_values);
        EXPECT_TRUE(stored_rows() == before);
    }
}

}  // namespace
