/*
 * Turns a structure or chimp type into the names of the files that belong to it. Structures go
 * through plain tables, one each for help pages, videos and sketches, searched by find. Chimp
 * portraits, help pages and videos have names built from the type number and kChimpNames by
 * chimp_stem, with an extension added, while chimp sketches come from a table again. The functions
 * share no changing state and touch no files, so a returned name does not prove that the file
 * exists.
 */
#include "ui/object_panel_files.h"

#include <cstdio>
#include <cstring>
#include <span>

namespace {

// One row of a lookup table. The tables have gaps, and a type may stand in one and not in another:
// 27 has a help page and a sketch but no video, and 79 has only a sketch. A new type therefore
// needs a row in each table that should know it.
struct TypeFile {
    int32_t type;
    // Points to a string literal, which lives as long as the program, so callers may keep the
    // pointer.
    const char* name;
};

// Help pages by structure type; several types share one.
constexpr TypeFile kHelpPages[] = {
    {1, "st02_house.hlp"},
    {2, "st02_house.hlp"},
    {3, "st03_woodcutters_hut.hlp"},
    {4, "st04_oxen_base.hlp"},
    {5, "st05_iron_mine.hlp"},
    {6, "st06_pitch_digger.hlp"},
    {7, "st07_hunters_hut.hlp"},
    {8, "st08_mercenary_post.hlp"},
    {9, "st09_barracks.hlp"},
    {10, "st10_goods_yard.hlp"},
    {11, "st11_armoury.hlp"},
    {12, "st12_fletchers_workshop.hlp"},
    {13, "st13_blacksmiths_workshop.hlp"},
    {14, "st14_poleturners_workshop.hlp"},
    {15, "st15_armourers_workshop.hlp"},
    {16, "st16_tanners_workshop.hlp"},
    {17, "st17_bakers_workshop.hlp"},
    {18, "st18_brewers_workshop.hlp"},
    {19, "st19_granary.hlp"},
    {20, "st20_quarry.hlp"},
    {21, "st21_quarrypile.hlp"},
    {22, "st22_inn.hlp"},
    {23, "st23_healer.hlp"},
    {24, "st24_engineers_guild.hlp"},
    {25, "st25_tunnellers_guild.hlp"},
    {26, "st26_tradepost.hlp"},
    {27, "st27_well.hlp"},
    {28, "st28_oil_smelter.hlp"},
    {30, "st30_wheatfarm.hlp"},
    {31, "st31_hopsfarm.hlp"},
    {32, "st32_applefarm.hlp"},
    {33, "st33_cattlefarm.hlp"},
    {34, "st34_mill.hlp"},
    {35, "st35_stables.hlp"},
    {36, "st36_church.hlp"},
    {37, "st36_church.hlp"},
    {38, "st36_church.hlp"},
    {40, "st40_keep.hlp"},
    {41, "st40_keep.hlp"},
    {42, "st40_keep.hlp"},
    {43, "st40_keep.hlp"},
    {44, "st40_keep.hlp"},
    {45, "st60_gatehouse.hlp"},
    {46, "st60_gatehouse.hlp"},
    {47, "st60_gatehouse.hlp"},
    {48, "st60_gatehouse.hlp"},
    {49, "st49_drawbridge.hlp"},
    {50, "st50_tunnel_entrance.hlp"},
    {51, "st28_oil_smelter.hlp"},
    {52, "st52_signpost.hlp"},
    {53, "st24_engineers_guild.hlp"},
    {55, "st55_campground.hlp"},
    {56, "st09_barracks.hlp"},
    {57, "st09_barracks.hlp"},
    {58, "st09_barracks.hlp"},
    {59, "st25_tunnellers_guild.hlp"},
    {60, "st60_gatehouse.hlp"},
    {61, "st61_tower.hlp"},
    {62, "st62_bad_things.hlp"},
    {63, "st62_bad_things.hlp"},
    {64, "st62_bad_things.hlp"},
    {65, "st65_good_things.hlp"},
    {66, "st65_good_things.hlp"},
    {67, "st67_killing_pit.hlp"},
    {68, "st68_pitch_ditch.hlp"},
    {70, "st70_water_pot.hlp"},
    {71, "st71_keepdoor_left.hlp"},
    {72, "st72_keepdoor_right.hlp"},
    {73, "st73_keepdoor.hlp"},
    {74, "st74_tower1.hlp"},
    {75, "st75_tower2.hlp"},
    {76, "st76_tower3.hlp"},
    {77, "st77_tower4.hlp"},
    {78, "st78_tower5.hlp"},
    {80, "st80_catapult.hlp"},
    {81, "st81_trebuchet.hlp"},
    {82, "st82_siege_tower.hlp"},
    {83, "st83_battering_ram.hlp"},
    {84, "st84_portable_shield.hlp"},
    {85, "st85_tunnel_construction.hlp"},
    {91, "st62_bad_things.hlp"},
    {92, "st62_bad_things.hlp"},
    {93, "st62_bad_things.hlp"},
    {94, "st62_bad_things.hlp"},
    {95, "st62_bad_things.hlp"},
    {96, "st62_bad_things.hlp"},
    {97, "st62_bad_things.hlp"},
    {98, "st62_bad_things.hlp"},
    {99, "st99_dog_cage.hlp"},
    {100, "st65_good_things.hlp"},
    {101, "st65_good_things.hlp"},
    {102, "st65_good_things.hlp"},
    {103, "st65_good_things.hlp"},
    {104, "st65_good_things.hlp"},
    {105, "st105_bear_cave.hlp"},
};

// Videos by structure type: the help page's name, or a video of the type's own.
constexpr TypeFile kVideos[] = {
    {1, "st02_house.bik"},
    {2, "st02_house.bik"},
    {3, "st03_woodcutters_hut.bik"},
    {4, "st04_oxen_base.bik"},
    {5, "st05_iron_mine.bik"},
    {6, "st06_pitch_digger.bik"},
    {7, "st07_hunters_hut.bik"},
    {8, "st08_barracks.bik"},
    {9, "st08_barracks.bik"},
    {10, "st10_goods_yard.bik"},
    {11, "st11_armoury.bik"},
    {12, "st12_fletchers_workshop.bik"},
    {13, "st13_blacksmiths_workshop.bik"},
    {14, "st14_poleturners_workshop.bik"},
    {15, "st15_armourers_workshop.bik"},
    {16, "st16_tanners_workshop.bik"},
    {17, "st17_bakers_workshop.bik"},
    {18, "st18_brewers_workshop.bik"},
    {19, "st19_granary.bik"},
    {20, "st20_quarry.bik"},
    {21, "st21_quarrypile.bik"},
    {22, "st22_inn.bik"},
    {23, "st23_healer.bik"},
    {24, "st24_engineers_guild.bik"},
    {25, "st25_tunnellers_guild.bik"},
    {26, "st26_tradepost.bik"},
    {28, "st28_oil_smelter.bik"},
    {30, "st30_wheatfarm.bik"},
    {31, "st31_hopsfarm.bik"},
    {32, "st32_applefarm.bik"},
    {33, "st33_cattlefarm.bik"},
    {34, "st34_mill.bik"},
    {35, "st35_stables.bik"},
    {36, "st36_church1.bik"},
    {37, "st36_church1.bik"},
    {38, "st36_church1.bik"},
    {40, "st40_keep1.bik"},
    {41, "st41_keep2.bik"},
    {42, "st42_keep3.bik"},
    {43, "st43_keep4.bik"},
    {44, "st44_keep5.bik"},
    {45, "st45_gate_main.bik"},
    {46, "st46_gate_inner.bik"},
    {47, "st47_gate_wood.bik"},
    {48, "st48_gate_postern.bik"},
    {49, "st49_drawbridge.bik"},
    {50, "st50_tunnel_entrance.bik"},
    {51, "st51_paradeground_oil.bik"},
    {52, "st52_signpost.bik"},
    {53, "st53_paradeground_eng.bik"},
    {55, "st55_campground.bik"},
    {56, "st56_paradeground_miss.bik"},
    {57, "st57_paradeground_lgt.bik"},
    {58, "st58_paradeground_hvy.bik"},
    {59, "st59_paradeground_tun.bik"},
    {60, "st60_gatehouse.bik"},
    {61, "st61_tower.bik"},
    {62, "st62_gallows.bik"},
    {63, "st63_stocks.bik"},
    {65, "st65_maypole.bik"},
    {66, "st66_garden.bik"},
    {67, "st67_killing_pit.bik"},
    {68, "st68_pitch_ditch.bik"},
    {71, "st71_keepdoor_left.bik"},
    {72, "st72_keepdoor_right.bik"},
    {73, "st73_keepdoor.bik"},
    {74, "st74_tower1.bik"},
    {75, "st75_tower2.bik"},
    {76, "st76_tower3.bik"},
    {77, "st77_tower4.bik"},
    {78, "st78_tower5.bik"},
    {80, "st80_catapult.bik"},
    {81, "st81_trebuchet.bik"},
    {82, "st82_siege_tower.bik"},
    {83, "st83_battering_ram.bik"},
    {84, "st84_portable_shield.bik"},
    {85, "st85_tunnel_construction.bik"},
    {91, "st91_cess_pit.bik"},
    {92, "st92_burning_stake.bik"},
    {93, "st93_gibbet.bik"},
    {94, "st94_dungeon.bik"},
    {95, "st95_rack_stretching.bik"},
    {96, "st96_rack_flogging.bik"},
    {97, "st97_chopping_block.bik"},
    {98, "st98_dunking_stool.bik"},
    {99, "st99_dog_cage.bik"},
    {100, "st100_statue.bik"},
    {101, "st101_shrine.bik"},
    {102, "st102_bee_hive.bik"},
    {103, "st103_dancing_bear.bik"},
    {104, "st104_pond.bik"},
    {105, "st105_bear_cave.bik"},
};

// Sketches by structure type.
constexpr TypeFile kStructureSketches[] = {
    {1, "house_sketch.tgx"},
    {2, "house_sketch.tgx"},
    {3, "woodcutter_hut_sketch.tgx"},
    {4, "ox_tether_sketch.tgx"},
    {5, "iron_sketch.tgx"},
    {6, "pitch_sketch.tgx"},
    {7, "hunter_hut_sketch.tgx"},
    {12, "fletcher_building_sketch.tgx"},
    {13, "bsmith_sketch.tgx"},
    {14, "pole_sketch.tgx"},
    {15, "armourer_sketch.tgx"},
    {16, "tanner_building_sketch.tgx"},
    {17, "bakery_sketch.tgx"},
    {18, "brewer_sketch.tgx"},
    {20, "quarry_sketch.tgx"},
    {21, "quarry_sketch.tgx"},
    {22, "inn_sketch.tgx"},
    {23, "healers_sketch.tgx"},
    {25, "tunnelors_guild_sketch.tgx"},
    {27, "well_sketch.tgx"},
    {28, "oil_smelter_sketch.tgx"},
    {30, "wheat_sketch.tgx"},
    {31, "hop_sketch.tgx"},
    {32, "fruit_sketch.tgx"},
    {33, "dairy_sketch.tgx"},
    {34, "mill_sketch.tgx"},
    {35, "stables_sketch.tgx"},
    {36, "church_sketch.tgx"},
    {37, "church_sketch.tgx"},
    {38, "church_sketch.tgx"},
    {40, "keep_sketch.tgx"},
    {41, "keep_sketch.tgx"},
    {42, "keep_sketch.tgx"},
    {43, "keep_sketch.tgx"},
    {44, "keep_sketch.tgx"},
    {55, "campfire_sketch.tgx"},
    {61, "tower_sketch.tgx"},
    {62, "gallows_sketch.tgx"},
    {63, "stocks_sketch.tgx"},
    {65, "maypole_sketch.tgx"},
    {66, "gardens_sketch.tgx"},
    {67, "killing_pits_sketch.tgx"},
    {70, "waterpot_sketch.tgx"},
    {71, "keep_sketch.tgx"},
    {72, "keep_sketch.tgx"},
    {73, "keep_sketch.tgx"},
    {74, "tower_sketch.tgx"},
    {75, "tower_sketch.tgx"},
    {76, "tower_sketch.tgx"},
    {77, "tower_sketch.tgx"},
    {78, "tower_sketch.tgx"},
    {79, "tower_sketch.tgx"},
    {86, "tower_sketch.tgx"},
    {87, "tower_sketch.tgx"},
    {88, "tower_sketch.tgx"},
    {89, "tower_sketch.tgx"},
    {91, "cess_pit_sketch.tgx"},
    {92, "stake_sketch.tgx"},
    {93, "gibbet_sketch.tgx"},
    {94, "dungeon_sketch.tgx"},
    {95, "stretching_rack_sketch.tgx"},
    {97, "chopping_block_sketch.tgx"},
    {98, "ducking_stool_sketch.tgx"},
    {99, "dog_cage_sketch.tgx"},
    {100, "statue_sketch.tgx"},
    {101, "ghost_sketch.tgx"},
    {103, "dancing_bear_sketch.tgx"},
    {104, "ponds_sketch.tgx"},
};

// Sketches by chimp type; the others have "null_chimp_sketch.tgx".
constexpr TypeFile kChimpSketches[] = {
    {3, "woodcutter_sketch.tgx"},  {4, "fletcher_sketch.tgx"},     {5, "tunnelor_sketch.tgx"},
    {6, "hunter_sketch.tgx"},      {7, "stonemason_sketch.tgx"},   {8, "stonemason_sketch.tgx"},
    {9, "ox_tether_sketch.tgx"},   {10, "pitchworker_sketch.tgx"}, {11, "farmer_sketch.tgx"},
    {12, "farmer_sketch.tgx"},     {13, "farmer_sketch.tgx"},      {14, "farmer_sketch.tgx"},
    {15, "child_sketch.tgx"},      {16, "baker_sketch.tgx"},       {17, "brewer_sketch.tgx"},
    {18, "poleturner_sketch.tgx"}, {19, "blacksmith_sketch.tgx"},  {20, "armourer_sketch.tgx"},
    {21, "tanner_sketch.tgx"},     {31, "iron_miner_sketch.tgx"},  {32, "iron_miner_sketch.tgx"},
    {33, "priest_sketch.tgx"},     {34, "healer_sketch.tgx"},      {35, "drunk_sketch.tgx"},
    {36, "innkeeper_sketch.tgx"},  {53, "firewatch_sketch.tgx"},   {54, "ghost_sketch.tgx"},
    {57, "jester_sketch.tgx"},     {62, "chicken_sketch.tgx"},     {63, "mother_sketch.tgx"},
    {64, "child_sketch.tgx"},
};

// The names of the chimp types 0..66 in their portraits' file names.
constexpr std::array<const char*, 67> kChimpNames = {
    "null",
    "peasant",
    "burning_man",
    "woodcutter",
    "fletcher",
    "tunneler",
    "hunter",
    "quarry_mason",
    "quarry_grunt",
    "quarry_ox",
    "pitchman",
    "farmer_wheat",
    "farmer_hops",
    "farmer_apples",
    "farmer_cattle",
    "miller",
    "baker",
    "brewer",
    "poleturner",
    "blacksmith",
    "armourer",
    "tanner",
    "archer",
    "xbowman",
    "spearman",
    "pikeman",
    "maceman",
    "swordsman",
    "knight",
    "ladderman",
    "engineer",
    "miner1",
    "miner2",
    "preist",
    "healer",
    "drunkard",
    "innkeeper",
    "monk",
    "",
    "catapult",
    "trebuchet",
    "mangonel",
    "trader",
    "trader_horse",
    "deer",
    "wolf",
    "rabbit",
    "bear",
    "crow",
    "seagull",
    "siege_tent",
    "cow",
    "dog",
    "",
    "ghost",
    "lord",
    "lady",
    "jester",
    "siege_tower",
    "battering_ram",
    "portable_shield",
    "ballista",
    "chicken",
    "mother",
    "child",
    "juggler",
    "fireeater",
};
// The ghost has an entry in kChimpNames and so a portrait, but with_extension refuses this type,
// which leaves it without a help page or video.
constexpr int32_t kGhost = 54;

// A linear search by the type number, not an index into the rows, so gaps do no harm and the rows
// need no particular order. If a type stood in a table twice, the first row would win.
constexpr const char* find(std::span<const TypeFile> rows, int32_t type) {
    for (const TypeFile& r : rows)
        if (r.type == type) return r.name;
    // The public functions for structures pass this null on as their answer for a type without a
    // row; chimp_sketch replaces it with a default name.
    return nullptr;
}

// The stem "chimpNN_name" of a type with a portrait of its own; false for the others.
bool chimp_stem(int32_t type, PanelFileName& out) {
    // Cleared before the checks, so a refused type leaves an empty string and never the remains of
    // an earlier name.
    out = {};
    // The range is tested before the table is read, since a type outside 0..66 has no entry. Type
    // 0 is refused although it has the name "null", and types 38 and 53 are refused because their
    // names are empty.
    if (type < 1 || type >= int32_t(kChimpNames.size()) || kChimpNames[size_t(type)][0] == 0)
        return false;
    // The number is padded to two digits, so type 7 gives "chimp07_quarry_mason" and type 22 gives
    // "chimp22_archer". The spelling in kChimpNames goes into the file name unchanged, so altering
    // an entry there changes which file is asked for.
    std::snprintf(out.data(), out.size(), "chimp%02d_%s", int(type), kChimpNames[size_t(type)]);
    return true;
}

// Builds the names that have no default: unlike chimp_portrait, it gives an empty name back when
// the type has no stem.
PanelFileName with_extension(int32_t type, const char* extension) {
    PanelFileName name{};
    // The ghost is tested first because chimp_stem would accept it. The empty braces return an
    // array of zeros, which callers recognise by its first character.
    if (type == kGhost || !chimp_stem(type, name)) return {};
    // The extension is written over the stem's terminating zero, with only the room behind it
    // allowed. For type 15 the stem "chimp15_miller" has 14 characters, which leaves 26 of the 40
    // for ".hlp" and its zero. snprintf cuts a longer text short and still terminates it, so n
    // stays below the array's size.
    const size_t n = std::strlen(name.data());
    std::snprintf(name.data() + n, name.size() - n, "%s", extension);
    return name;
}

}  // namespace

// Related types may share a page: the keeps 40 to 44 all give "st40_keep.hlp". Type 29 has no row
// and gives null, so test the result before reading it.
const char* structure_help_page(int32_t type) {
    return find(kHelpPages, type);
}
// Sharing differs from the help pages: gates 45 and 46 have one page between them but a video
// each, while types 8 and 9 have a page each but one video. One table cannot be derived from the
// other.
const char* structure_video(int32_t type) {
    return find(kVideos, type);
}
// Several types with a help page have no sketch, among them 8 to 11, 19 and 24. They give null,
// which the object panel takes as a panel without a sketch.
const char* structure_sketch(int32_t type) {
    return find(kStructureSketches, type);
}

// Gives a usable name for every number, including negative ones and those past the end of
// kChimpNames. Type 53 has no name there, so it gets the null portrait although it has a sketch of
// its own.
PanelFileName chimp_portrait(int32_t type) {
    PanelFileName name{};
    if (!chimp_stem(type, name)) std::snprintf(name.data(), name.size(), "chimp00_null");
    // Measured after the fallback, so the stem and "chimp00_null" both get their extension from
    // the same step.
    const size_t n = std::strlen(name.data());
    std::snprintf(name.data() + n, name.size() - n, ".tgx");
    return name;
}

// Never returns null, so the result can go straight to a picture loader. Type 1 has no row, for
// example, and gets the default sketch.
const char* chimp_sketch(int32_t type) {
    const char* own = find(kChimpSketches, type);
    return own ? own : "null_chimp_sketch.tgx";
}

// The name comes back by value. A pointer taken from the temporary with data() holds only until
// the end of the full expression, so store the array first if the name is needed for longer.
PanelFileName chimp_help_page(int32_t type) {
    return with_extension(type, ".hlp");
}
// Follows the same rules as the help page, so a type has either both names or neither: 22 gives
// "chimp22_archer.bik" and 54 gives an empty name.
PanelFileName chimp_video(int32_t type) {
    return with_extension(type, ".bik");
}
