/*
 * Builds one flat list of video file names, each paired with the shape it is shown at. The tables
 * hold bare names without an extension, and the table a name stands in decides its shape. On the
 * first call video_names walks the tables in a fixed order, adds the extension and drops repeats;
 * later calls return the same finished list.
 */
#include "tools/datagen/video_names.h"

#include <array>
#include <set>

namespace datagen {

namespace {

// Videos named one by one: the front end, the events, the lords and the trail's ending.
constexpr std::array kFull{"KVRZ_Intro3", "arabian_win", "arabian_lose", "ombrevia_win",
                           "ombrevia_lose"};
// The only table whose names get the menu shape. As with the other tables, the array's size is
// deduced from its entries, so a name can be added without changing a count.
constexpr std::array kMenu{"corwenna_swordswing", "corwenna_ambient"};
// Entries are file names without ".bik" and reach the list exactly as spelled here. "null" is an
// ordinary string among them, not a null pointer, and comes out as "null.bik".
constexpr std::array kPortraits{
    "action_fair",
    "action_plague",
    "action_wheat_die",
    "action_hops_die",
    "action_apples_die",
    "action_trees_die",
    "action_rabbits",
    "action_wolves",
    "action_bandits",
    "action_mad_cows",
    "action_archers",
    "action_marriage",
    "action_jester",
    "action_steal_bread",
    "action_fire",
    "ap_civil12",
    "good_arab_nervous",
    "good_soldier_nervous",
    "good_soldier_taunt",
    "bad_soldier_taunt",
    "bad_arab_taunt",
    "sultan_nervous",
    "null",
    "bad_soldier_nevous",
    "rt_taunt2",
    "rt_vict1",
    "sn_vict2",
    "pg_taunt2",
    "wf_anger1",
    "haldric_angry",
    "sultan_natural",
    "corwenna_taunting",
};

// The structure videos, one row per name the object panel's table gives.
constexpr std::array kStructures{
    "st02_house",
    "st03_woodcutters_hut",
    "st04_oxen_base",
    "st05_iron_mine",
    "st06_pitch_digger",
    "st07_hunters_hut",
    "st08_barracks",
    "st10_goods_yard",
    "st11_armoury",
    "st12_fletchers_workshop",
    "st13_blacksmiths_workshop",
    "st14_poleturners_workshop",
    "st15_armourers_workshop",
    "st16_tanners_workshop",
    "st17_bakers_workshop",
    "st18_brewers_workshop",
    "st19_granary",
    "st20_quarry",
    "st21_quarrypile",
    "st22_inn",
    "st23_healer",
    "st24_engineers_guild",
    "st25_tunnellers_guild",
    "st26_tradepost",
    "st28_oil_smelter",
    "st30_wheatfarm",
    "st31_hopsfarm",
    "st32_applefarm",
    "st33_cattlefarm",
    "st34_mill",
    "st35_stables",
    "st36_church1",
    "st40_keep1",
    "st41_keep2",
    "st42_keep3",
    "st43_keep4",
    "st44_keep5",
    "st45_gate_main",
    "st46_gate_inner",
    "st47_gate_wood",
    "st48_gate_postern",
    "st49_drawbridge",
    "st50_tunnel_entrance",
    "st51_paradeground_oil",
    "st52_signpost",
    "st53_paradeground_eng",
    "st55_campground",
    "st56_paradeground_miss",
    "st57_paradeground_lgt",
    "st58_paradeground_hvy",
    "st59_paradeground_tun",
    "st60_gatehouse",
    "st61_tower",
    "st62_gallows",
    "st63_stocks",
    "st65_maypole",
    "st66_garden",
    "st67_killing_pit",
    "st68_pitch_ditch",
    "st71_keepdoor_left",
    "st72_keepdoor_right",
    "st73_keepdoor",
    "st74_tower1",
    "st75_tower2",
    "st76_tower3",
    "st77_tower4",
    "st78_tower5",
    "st80_catapult",
    "st81_trebuchet",
    "st82_siege_tower",
    "st83_battering_ram",
    "st84_portable_shield",
    "st85_tunnel_construction",
    "st91_cess_pit",
    "st92_burning_stake",
    "st93_gibbet",
    "st94_dungeon",
    "st95_rack_stretching",
    "st96_rack_flogging",
    "st97_chopping_block",
    "st98_dunking_stool",
    "st99_dog_cage",
    "st100_statue",
    "st101_shrine",
    "st102_bee_hive",
    "st103_dancing_bear",
    "st104_pond",
    "st105_bear_cave",
};

// The people's videos: "chimp", the two-digit type and the type's name, for every type with a
// portrait of its own (not 38, 53 or 54).
constexpr std::array kChimps{
    "chimp01_peasant",       "chimp02_burning_man",   "chimp03_woodcutter",
    "chimp04_fletcher",      "chimp05_tunneler",      "chimp06_hunter",
    "chimp07_quarry_mason",  "chimp08_quarry_grunt",  "chimp09_quarry_ox",
    "chimp10_pitchman",      "chimp11_farmer_wheat",  "chimp12_farmer_hops",
    "chimp13_farmer_apples", "chimp14_farmer_cattle", "chimp15_miller",
    "chimp16_baker",         "chimp17_brewer",        "chimp18_poleturner",
    "chimp19_blacksmith",    "chimp20_armourer",      "chimp21_tanner",
    "chimp22_archer",        "chimp23_xbowman",       "chimp24_spearman",
    "chimp25_pikeman",       "chimp26_maceman",       "chimp27_swordsman",
    "chimp28_knight",        "chimp29_ladderman",     "chimp30_engineer",
    "chimp31_miner1",        "chimp32_miner2",        "chimp33_preist",
    "chimp34_healer",        "chimp35_drunkard",      "chimp36_innkeeper",
    "chimp37_monk",          "chimp39_catapult",      "chimp40_trebuchet",
    "chimp41_mangonel",      "chimp42_trader",        "chimp43_trader_horse",
    "chimp44_deer",          "chimp45_wolf",          "chimp46_rabbit",
    "chimp47_bear",          "chimp48_crow",          "chimp49_seagull",
    "chimp50_siege_tent",    "chimp51_cow",           "chimp52_dog",
    "chimp55_lord",          "chimp56_lady",          "chimp57_jester",
    "chimp58_siege_tower",   "chimp59_battering_ram", "chimp60_portable_shield",
    "chimp61_ballista",      "chimp62_chicken",       "chimp63_mother",
    "chimp64_child",         "chimp65_juggler",       "chimp66_fireeater",
};

}  // namespace

// The reference points to a static list that lasts until the program ends and is not changed after
// it is built, so callers may keep it without copying.
const std::vector<VideoName>& video_names() {
    // The lambda runs once, when control first gets here. C++ makes other threads that arrive
    // meanwhile wait until the list is complete.
    static const std::vector<VideoName> names = [] {
        std::vector<VideoName> out;
        // Needed only while the list is built. The vector keeps the order of the tables, which a
        // set alone would lose by sorting the names.
        std::set<std::string> seen;
        // Captures out and seen by reference, which holds because add is used only inside this
        // builder and never outlives them.
        auto add = [&](const char* stem, VideoShape shape) {
            std::string name = std::string(stem) + ".bik";
            // insert reports false in second when the name is already there, so the first mention
            // wins. A name listed in both kMenu and kPortraits would appear once, with the menu
            // shape. The comparison is exact, so names differing only in case count as two.
            if (seen.insert(name).second) out.push_back({name, shape});
        };
        // The order of these loops sets both the order of the result and which shape a repeated
        // name keeps. The five full-size names take places 0 to 4 and the two menu names 5 and 6,
        // so "action_fair.bik" is at 7.
        for (const char* n : kFull)
            add(n, VideoShape::full);
        for (const char* n : kMenu)
            add(n, VideoShape::menu);
        for (const char* n : kPortraits)
            add(n, VideoShape::portrait);
        // Structures, and the people after them, use the same shape as kPortraits; they are
        // separate tables only to keep the source in groups.
        for (const char* n : kStructures)
            add(n, VideoShape::portrait);
        for (const char* n : kChimps)
            add(n, VideoShape::portrait);
        return out;
    }();
    return names;
}

}  // namespace datagen
