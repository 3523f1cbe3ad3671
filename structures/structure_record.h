/*
 * Lays out a structure as one 812-byte row, with a 26-byte camp block nested at offset 768. Other
 * code reaches a row by its number and filters on state, owner and type before it uses the rest,
 * since many words have a meaning for some types only. Each integer falls on its natural alignment
 * without hidden padding; the one word that cannot, special_slot, is kept as bytes and put
 * together by its getter. A new field has to come out of reserved bytes, because any other
 * insertion moves the fields behind it and the static_asserts stop the build.
 */
#pragma once
// The structure record: one row of the structure table. Maps and saved games store the rows as
// they lie in memory, so every field sits at a fixed byte offset, reserved bytes included, and
// the static_asserts below pin the layout.
#include <array>
#include <cstddef>
#include <cstdint>

// The searches and picks start at row 1 and return 0 for no match, so row 0 cannot be a result and
// real answers run from 1 to 1,999.
constexpr int32_t kStructureRows = 2000;
constexpr int32_t kStructureTypeCount = 110;
// Sizes the goods array inside the row: one more kind would push goods_total and the fields after
// it four bytes along.
constexpr int32_t kGoodsKindCount = 25;  // 0 = none, 1..24
constexpr int32_t kMaxFootprintSide = 13;

// The 16-bit base type matches the state word of the row. Free is 0, so a zero-filled row reads as
// unused. Callers differ in what they accept: some want finished rows only, some take new ones
// too, and the has-a-structure test also accepts rows being removed.
enum : int16_t {
    STRUCT_STATE_FREE = 0,
    STRUCT_STATE_NEW = 1,
    STRUCT_STATE_FINISHED = 2,
    STRUCT_STATE_REMOVING = 3,
};

// A raider camp's state: the raid waves it may send, the raid it gathers, its strength and start
// delay (set in the map editor), and what the raids sent so far have cut from its waits. Packed:
// the record fills a 26-byte slot of the row.
struct [[gnu::packed]] CampBlock {
    // Wave 3 is bit 3 (value 8) for the first camp type and bit 11 (value 2,048) for the second.
    // Bit 15 is the sign bit of this word, so test single bits with a mask and do not compare the
    // word with zero by size.
    int16_t wave_kinds;  // bit k allows wave k (k + 8 for the second camp type)
    int16_t tribe;       // the raid being gathered, 0 none
    int32_t tribe_serial;
    int16_t timer;  // toward the next raid, then toward the next recruit
    int16_t raid_size;
    int16_t wave;   // 0..15
    int16_t level;  // 0..5
    // The top of the range, 24,000, still fits a signed 16-bit word, whose limit is 32,767.
    int16_t delay;  // start delay in ticks, 0..24,000
    int16_t catapult_due;
    uint8_t started;
    // Fills offset 21, so that the 16-bit words after it start on the even offset 22.
    uint8_t reserved13;
    // After three raids this holds 300 and spawn_cut holds 12. At 100 a raid the word has room for
    // 327 raids.
    int16_t wait_cut;   // +100 per raid sent
    int16_t spawn_cut;  // +4 per raid sent
};
// The 32-bit serial would give an unpacked struct 4-byte alignment and round its size up to 28,
// which would push the tail of the row two bytes along. Packing keeps it at 26.
static_assert(sizeof(CampBlock) == 26);
static_assert(offsetof(CampBlock, wave_kinds) == 0);
static_assert(offsetof(CampBlock, tribe) == 2);
static_assert(offsetof(CampBlock, tribe_serial) == 4);
static_assert(offsetof(CampBlock, timer) == 8);
static_assert(offsetof(CampBlock, raid_size) == 10);
static_assert(offsetof(CampBlock, wave) == 12);
static_assert(offsetof(CampBlock, level) == 14);
static_assert(offsetof(CampBlock, delay) == 16);
static_assert(offsetof(CampBlock, catapult_due) == 18);
static_assert(offsetof(CampBlock, started) == 20);
static_assert(offsetof(CampBlock, wait_cut) == 22);
static_assert(offsetof(CampBlock, spawn_cut) == 24);

// offsetof needs a plain standard-layout type, so keep base classes and virtual functions out: a
// virtual function would put a hidden pointer in the row and shift the fields. Ordinary member
// functions such as the getter at the end take no room.
struct Structure {
    int32_t graphic;
    int16_t gfx_set;
    // The number in the name of a reserved field of this struct is its byte offset, so this one
    // covers bytes 6 and 7 and brings flag_player to 8.
    uint8_t reserved6[2];
    // Can differ from owner. When structures change hands, this word follows the new owner in
    // network modes but keeps its old value in single-player mode.
    int32_t flag_player;
    int16_t anim_offset_x;
    int16_t anim_offset_y;
    int32_t step_interval;
    int32_t last_step_tick;
    int32_t work_ticks;
    int32_t anim_frame;
    int16_t anim_step;
    int16_t panel_image;
    int16_t work_allowed;
    int16_t work_state;
    int32_t work_cycles;
    int16_t cycle_done;
    int16_t step_size;
    int16_t stepped;
    // Nonzero while the animation layer (anim_frame at the anim offsets) is drawn.
    int16_t overlay_shown;
    int32_t layers_on;
    std::array<int32_t, 4> layer_frame;
    std::array<int32_t, 5> layer_counter;
    std::array<int32_t, 9> extra_frame;
    int32_t flag_step;
    int32_t flag_frame;
    int32_t top_frame;
    int32_t mark_value;  // tile index of the main anchor cell
    int16_t view_mark;   // view state: the map view and build menu's own
    // Even values 2, 4 and 6 choose the side on which a campground's gathering tile lies; any
    // other value takes the default side.
    int16_t facing;
    // Nonzero while the footprint carries anchor marks; set at creation. It takes the first
    // word of a reserved gap, so rows written before it existed read 0 and the upgrade sets it.
    int16_t anchor_marks;
    // A look that replaces the drawn slots of towers and keeps (and hides their cracks) while
    // nonzero; an unaligned 32-bit word, read through special_slot_value().
    std::array<uint8_t, 4> special_slot;
    int16_t map_flag;
    int16_t planned_take;
    int16_t worker_inside;
    int32_t alt_graphic;
    int16_t display_timer;
    // How battered a wall piece looks, 1..4 (0 whole); the map view darkens its damage picture.
    int16_t damage_stage;
    int32_t door_graphic;
    int32_t top_graphic;
    int32_t top_shown;
    int32_t leaf_graphic;
    int32_t leaf_graphic2;
    int16_t door_fade;
    int16_t shade;
    int16_t tick_cycle;
    int16_t panel_state;
    int16_t leaves_wreck;
    // A one-shot icon over the structure: 1 and 2 pick the picture; 0 none.
    int16_t event_icon;
    int32_t mark_value2;  // tile index of the second anchor cell
    int16_t saved_gate_state;
    int16_t drawn_look;
    // Test this first: the walks over the table look at owner and type only once the state has
    // passed.
    int16_t state;
    // Compared by range as well as by value (keeps, towers, statue to pond), so the numeric order
    // of the type constants matters to code that reads this word.
    int16_t type;
    uint8_t reserved212[2];
    // Player number, held in 16 bits while callers pass 32-bit numbers, hence the casts where it
    // is written. The hand-over code checks the number against the player table before it stores
    // it here.
    int16_t owner;
    int32_t serial;
    uint8_t reserved220[12];
    int16_t fine_x;
    int16_t fine_y;
    int16_t base_height;
    // The corner of the footprint with the lowest x and y: a footprint walk runs from here up to,
    // but not including, tile_x + size, and likewise for tile_y.
    int16_t tile_x;
    int16_t tile_y;
    uint8_t reserved242[2];
    int32_t tile_index;
    // Side of the square footprint in tiles, so a size of 3 covers nine tiles. Code that loops
    // over it clamps it first, since the value may come straight from a stored row.
    int32_t size;
    int16_t access_start;
    // The point from which the walking distance to an inn is judged, which is not the same as the
    // footprint corner in tile_x and tile_y.
    int16_t access_x;
    int16_t access_y;
    int16_t variant;
    int32_t random;
    int16_t height_flag;
    uint8_t reserved266[2];
    int16_t hit_points;
    int16_t max_hit_points;
    int16_t linked_chimp;
    // The two variant words shift the iron mine's drawn slots (x, then y); the map view reads
    // them.
    int16_t variant_dx;
    int32_t linked_chimp_serial;
    int16_t work_phase;
    std::array<int16_t, 3> layer_phase;
    // Indexed by goods kind itself, with no shift by one: entry 0 belongs to the none kind, and
    // kind 24 sits at 288 + 24 * 4 = 384, right before goods_total.
    std::array<int32_t, kGoodsKindCount> goods;
    // Kept beside the per-kind amounts, so a change to goods has to be carried over here too: the
    // search for empty structures reads this word alone and takes 0 or less as empty.
    int32_t goods_total;
    int32_t goods_capacity;
    int16_t goods_kind;
    int16_t old_group;
    int16_t placed_piece;
    int16_t linked_structure;
    int16_t countdown;
    int16_t housing;
    int16_t workers_wanted;
    int16_t workers_present;
    int16_t workers_missing;
    std::array<int16_t, 4> worker;
    int16_t variant_dy;
    std::array<int32_t, 4> worker_serial;
    std::array<int16_t, 4> worker_here;
    int16_t mill_word;
    int16_t workshop_word;
    int16_t field_timer;
    // While above 0 a killing pit is drawn to every player, not only to its owner.
    int16_t reveal_counter;
    // Tile indexes, where 0 stands for no tile. The position lookup reads entries 0 to 23 only,
    // although 36 are stored and the full 144 bytes belong to the layout.
    std::array<int32_t, 36> work_tiles;
    int16_t farm_stage;
    uint8_t hidden;       // not drawn on the map
    uint8_t highlighted;  // drawn with the highlight mark
    int32_t search_word;
    // Zero means no rally point: the search for a reachable defence passes over such a row before
    // it asks for a route.
    int16_t rally_x;
    int16_t rally_y;
    int16_t dog_delay;
    // Nonzero: the structure carries the special mark (while the view's mark switch is on).
    int16_t special_mark;
    int32_t animal_serial;
    int16_t animal;
    int16_t placement_word;
    // Four separate words, not part of camp_block, which lies further down the row.
    std::array<int16_t, 4> camp_words;
    int32_t progress;
    int32_t age;
    std::array<uint8_t, 4> wall_sides;
    int16_t house_word;
    int16_t house_word2;
    int16_t placed_flags;
    int16_t inn_word;
    // The defence searches do not read this word; they decide by type, so setting it does not make
    // a structure a gathering place for them.
    int16_t is_defence;
    int16_t product;
    int16_t next_product;
    uint8_t glow;
    uint8_t bridge_command;
    uint8_t bridge_state;
    uint8_t chimp_flag;
    uint8_t switched_off;
    uint8_t animals_seen;
    std::array<uint8_t, 2> cattle_bytes;
    int16_t type_timer;
    int32_t variant_graphic;
    int16_t smelter_word;
    uint8_t gate_state;
    uint8_t gate_command;
    uint8_t blocks_flood;
    uint8_t look;
    uint8_t family_byte;
    uint8_t attached_count;
    int32_t group;
    int32_t link;
    // The meaning depends on the type. For an inn, a value above 0 makes it a candidate for the
    // nearest-inn search, and 0 or less shuts it out.
    int16_t counter;
    int16_t counter2;
    int16_t ai_target_word;
    int16_t gate_close_reason;
    int16_t gate_timer;
    int16_t built_month;
    int16_t access_checked;
    int16_t burning;
    int16_t enemy_alarm;
    int16_t start_word;
    int16_t fire_guard;
    int16_t captured_by;
    // Nonzero leaves the row out of the counts whose caller asks to skip such rows; the other
    // searches ignore it.
    int16_t ai_layout_flag;
    int16_t ai_word;
    uint8_t reserved716[4];
    int16_t ai_word2;
    int16_t gate_passage;
    int16_t tree_distance;
    int16_t job_priority;
    int16_t tent_state;
    int16_t church_word;
    // Three lost woodcutters read as 30, so divide by 10 for a head count.
    int16_t worker_losses;  // a computer lord's hut: woodcutters lost, 10 a corpse
    int16_t fired_by;
    std::array<int16_t, 4> attached;
    std::array<int32_t, 4> attached_serial;
    std::array<int16_t, 2> tower_engine;
    int16_t field_refresh;
    int16_t site_word;
    // Starts at 768, a multiple of 4, so the serial inside it at 772 is aligned as well even
    // though the block is packed.
    CampBlock camp_block;
    // The tail that brings the row to full length: 794 + 18 = 812.
    uint8_t reserved794[18];

    // Puts the four bytes together with the lowest first, whatever the byte order of the machine.
    // Bytes 16, 39, 0, 0 give 16 + 39 * 256 = 10,000.
    int32_t special_slot_value() const {
        // Each byte is widened to unsigned before its shift, so a top byte of 128 or more does not
        // run into the sign bit of an int; only the finished word is turned into a signed value.
        return int32_t(uint32_t(special_slot[0]) | uint32_t(special_slot[1]) << 8 |
                       uint32_t(special_slot[2]) << 16 | uint32_t(special_slot[3]) << 24);
    }
};
// Row n of a stored table begins at n * 812, so a wrong size would misplace each row after the
// first, not just the end of one.
static_assert(sizeof(Structure) == 812);
// Among the reserved fields only the last has a line of its own below. A wrong width in another
// shows up as a failed offset of the named field that follows it.
static_assert(offsetof(Structure, graphic) == 0);
static_assert(offsetof(Structure, gfx_set) == 4);
static_assert(offsetof(Structure, flag_player) == 8);
static_assert(offsetof(Structure, anim_offset_x) == 12);
static_assert(offsetof(Structure, anim_offset_y) == 14);
static_assert(offsetof(Structure, step_interval) == 16);
static_assert(offsetof(Structure, last_step_tick) == 20);
static_assert(offsetof(Structure, work_ticks) == 24);
static_assert(offsetof(Structure, anim_frame) == 28);
static_assert(offsetof(Structure, anim_step) == 32);
static_assert(offsetof(Structure, panel_image) == 34);
static_assert(offsetof(Structure, work_allowed) == 36);
static_assert(offsetof(Structure, work_state) == 38);
static_assert(offsetof(Structure, work_cycles) == 40);
static_assert(offsetof(Structure, cycle_done) == 44);
static_assert(offsetof(Structure, step_size) == 46);
static_assert(offsetof(Structure, stepped) == 48);
static_assert(offsetof(Structure, overlay_shown) == 50);
static_assert(offsetof(Structure, layers_on) == 52);
static_assert(offsetof(Structure, layer_frame) == 56);
static_assert(offsetof(Structure, layer_counter) == 72);
static_assert(offsetof(Structure, extra_frame) == 92);
static_assert(offsetof(Structure, flag_step) == 128);
static_assert(offsetof(Structure, flag_frame) == 132);
static_assert(offsetof(Structure, top_frame) == 136);
static_assert(offsetof(Structure, mark_value) == 140);
static_assert(offsetof(Structure, view_mark) == 144);
static_assert(offsetof(Structure, facing) == 146);
static_assert(offsetof(Structure, anchor_marks) == 148);
// 150 is not a multiple of 4. A plain int32_t here would be aligned up to 152 and drag the later
// fields with it, which is why the field is an array of bytes.
static_assert(offsetof(Structure, special_slot) == 150);
static_assert(offsetof(Structure, map_flag) == 154);
static_assert(offsetof(Structure, planned_take) == 156);
static_assert(offsetof(Structure, worker_inside) == 158);
static_assert(offsetof(Structure, alt_graphic) == 160);
static_assert(offsetof(Structure, display_timer) == 164);
static_assert(offsetof(Structure, damage_stage) == 166);
static_assert(offsetof(Structure, door_graphic) == 168);
static_assert(offsetof(Structure, top_graphic) == 172);
static_assert(offsetof(Structure, top_shown) == 176);
static_assert(offsetof(Structure, leaf_graphic) == 180);
static_assert(offsetof(Structure, leaf_graphic2) == 184);
static_assert(offsetof(Structure, door_fade) == 188);
static_assert(offsetof(Structure, shade) == 190);
static_assert(offsetof(Structure, tick_cycle) == 192);
static_assert(offsetof(Structure, panel_state) == 194);
static_assert(offsetof(Structure, leaves_wreck) == 196);
static_assert(offsetof(Structure, event_icon) == 198);
static_assert(offsetof(Structure, mark_value2) == 200);
static_assert(offsetof(Structure, saved_gate_state) == 204);
static_assert(offsetof(Structure, drawn_look) == 206);
static_assert(offsetof(Structure, state) == 208);
static_assert(offsetof(Structure, type) == 210);
static_assert(offsetof(Structure, owner) == 214);
static_assert(offsetof(Structure, serial) == 216);
static_assert(offsetof(Structure, fine_x) == 232);
static_assert(offsetof(Structure, fine_y) == 234);
static_assert(offsetof(Structure, base_height) == 236);
static_assert(offsetof(Structure, tile_x) == 238);
static_assert(offsetof(Structure, tile_y) == 240);
static_assert(offsetof(Structure, tile_index) == 244);
static_assert(offsetof(Structure, size) == 248);
static_assert(offsetof(Structure, access_start) == 252);
static_assert(offsetof(Structure, access_x) == 254);
static_assert(offsetof(Structure, access_y) == 256);
static_assert(offsetof(Structure, variant) == 258);
static_assert(offsetof(Structure, random) == 260);
static_assert(offsetof(Structure, height_flag) == 264);
static_assert(offsetof(Structure, hit_points) == 268);
static_assert(offsetof(Structure, max_hit_points) == 270);
static_assert(offsetof(Structure, linked_chimp) == 272);
static_assert(offsetof(Structure, variant_dx) == 274);
static_assert(offsetof(Structure, linked_chimp_serial) == 276);
static_assert(offsetof(Structure, work_phase) == 280);
static_assert(offsetof(Structure, layer_phase) == 282);
static_assert(offsetof(Structure, goods) == 288);
static_assert(offsetof(Structure, goods_total) == 388);
static_assert(offsetof(Structure, goods_capacity) == 392);
static_assert(offsetof(Structure, goods_kind) == 396);
static_assert(offsetof(Structure, old_group) == 398);
static_assert(offsetof(Structure, placed_piece) == 400);
static_assert(offsetof(Structure, linked_structure) == 402);
static_assert(offsetof(Structure, countdown) == 404);
static_assert(offsetof(Structure, housing) == 406);
static_assert(offsetof(Structure, workers_wanted) == 408);
static_assert(offsetof(Structure, workers_present) == 410);
static_assert(offsetof(Structure, workers_missing) == 412);
static_assert(offsetof(Structure, worker) == 414);
static_assert(offsetof(Structure, variant_dy) == 422);
static_assert(offsetof(Structure, worker_serial) == 424);
static_assert(offsetof(Structure, worker_here) == 440);
static_assert(offsetof(Structure, mill_word) == 448);
static_assert(offsetof(Structure, workshop_word) == 450);
static_assert(offsetof(Structure, field_timer) == 452);
static_assert(offsetof(Structure, reveal_counter) == 454);
static_assert(offsetof(Structure, work_tiles) == 456);
static_assert(offsetof(Structure, farm_stage) == 600);
static_assert(offsetof(Structure, hidden) == 602);
static_assert(offsetof(Structure, highlighted) == 603);
static_assert(offsetof(Structure, search_word) == 604);
static_assert(offsetof(Structure, rally_x) == 608);
static_assert(offsetof(Structure, rally_y) == 610);
static_assert(offsetof(Structure, dog_delay) == 612);
static_assert(offsetof(Structure, special_mark) == 614);
static_assert(offsetof(Structure, animal_serial) == 616);
static_assert(offsetof(Structure, animal) == 620);
static_assert(offsetof(Structure, placement_word) == 622);
static_assert(offsetof(Structure, camp_words) == 624);
static_assert(offsetof(Structure, progress) == 632);
static_assert(offsetof(Structure, age) == 636);
static_assert(offsetof(Structure, wall_sides) == 640);
static_assert(offsetof(Structure, house_word) == 644);
static_assert(offsetof(Structure, house_word2) == 646);
static_assert(offsetof(Structure, placed_flags) == 648);
static_assert(offsetof(Structure, inn_word) == 650);
static_assert(offsetof(Structure, is_defence) == 652);
static_assert(offsetof(Structure, product) == 654);
static_assert(offsetof(Structure, next_product) == 656);
static_assert(offsetof(Structure, glow) == 658);
static_assert(offsetof(Structure, bridge_command) == 659);
static_assert(offsetof(Structure, bridge_state) == 660);
static_assert(offsetof(Structure, chimp_flag) == 661);
static_assert(offsetof(Structure, switched_off) == 662);
static_assert(offsetof(Structure, animals_seen) == 663);
static_assert(offsetof(Structure, cattle_bytes) == 664);
static_assert(offsetof(Structure, type_timer) == 666);
static_assert(offsetof(Structure, variant_graphic) == 668);
static_assert(offsetof(Structure, smelter_word) == 672);
static_assert(offsetof(Structure, gate_state) == 674);
static_assert(offsetof(Structure, gate_command) == 675);
static_assert(offsetof(Structure, blocks_flood) == 676);
static_assert(offsetof(Structure, look) == 677);
static_assert(offsetof(Structure, family_byte) == 678);
static_assert(offsetof(Structure, attached_count) == 679);
static_assert(offsetof(Structure, group) == 680);
static_assert(offsetof(Structure, link) == 684);
static_assert(offsetof(Structure, counter) == 688);
static_assert(offsetof(Structure, counter2) == 690);
static_assert(offsetof(Structure, ai_target_word) == 692);
static_assert(offsetof(Structure, gate_close_reason) == 694);
static_assert(offsetof(Structure, gate_timer) == 696);
static_assert(offsetof(Structure, built_month) == 698);
static_assert(offsetof(Structure, access_checked) == 700);
static_assert(offsetof(Structure, burning) == 702);
static_assert(offsetof(Structure, enemy_alarm) == 704);
static_assert(offsetof(Structure, start_word) == 706);
static_assert(offsetof(Structure, fire_guard) == 708);
static_assert(offsetof(Structure, captured_by) == 710);
static_assert(offsetof(Structure, ai_layout_flag) == 712);
static_assert(offsetof(Structure, ai_word) == 714);
static_assert(offsetof(Structure, ai_word2) == 720);
static_assert(offsetof(Structure, gate_passage) == 722);
static_assert(offsetof(Structure, tree_distance) == 724);
static_assert(offsetof(Structure, job_priority) == 726);
static_assert(offsetof(Structure, tent_state) == 728);
static_assert(offsetof(Structure, church_word) == 730);
static_assert(offsetof(Structure, worker_losses) == 732);
static_assert(offsetof(Structure, fired_by) == 734);
static_assert(offsetof(Structure, attached) == 736);
static_assert(offsetof(Structure, attached_serial) == 744);
static_assert(offsetof(Structure, tower_engine) == 760);
static_assert(offsetof(Structure, field_refresh) == 764);
static_assert(offsetof(Structure, site_word) == 766);
static_assert(offsetof(Structure, camp_block) == 768);
// The sums check the place of a camp word within the whole row: 768 + 2 = 770. A failure here
// while the block's own checks pass means the block has moved, not its contents.
static_assert(offsetof(Structure, camp_block) + offsetof(CampBlock, tribe) == 770);
static_assert(offsetof(Structure, camp_block) + offsetof(CampBlock, tribe_serial) == 772);
static_assert(offsetof(Structure, camp_block) + offsetof(CampBlock, level) == 782);
static_assert(offsetof(Structure, camp_block) + offsetof(CampBlock, delay) == 784);
static_assert(offsetof(Structure, reserved794) == 794);
