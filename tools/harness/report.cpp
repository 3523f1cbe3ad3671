/*
 * Boils the live game tables down to one integer per player slot and report key, prints those
 * integers as report lines and holds them against a script's expectations. Both uses go through
 * value_of, which reads simple figures from the player's record, counts others by scanning the
 * structure, chimp, tile or tree tables, and leaves the remainder to the end-game statistics.
 * parse_expectation turns a script line's words into an Expectation, and expectations_reachable
 * turns down those a run is too short for. after_turn then prints and checks after a turn, keeping
 * the first failure in the RunChecks it is given. Figures are counted afresh at each call, so they
 * show the tables as they stand at that moment.
 */
#include "tools/harness/report.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "ai/lord_army.h"
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "net/end_game_statistics.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/fly_table.h"
#include "world/logic_bits.h"
#include "world/map_rows.h"
#include "world/map_search.h"
#include "world/veg_table.h"
#include "world/world_map.h"

namespace harness {
namespace {

// Slots are counted from 1. The result words are indexed by the number game_result_of returns, so
// 0 is playing, 1 won and 2 lost; reordering them would change both the printed reports and what
// an expectation on the result means.
constexpr int32_t kFirstPlayer = 1, kLastPlayer = 8;
constexpr std::array<const char*, 3> kResultWords = {"playing", "won", "lost"};

// Both ends are included, so the sum relies on the goods between `first` and `last` having
// neighbouring numbers. A new goods number put inside such a range joins the total.
int32_t goods_total(const PlayerRecord& r, int32_t first, int32_t last) {
    int32_t n = 0;
    for (int32_t k = first; k <= last; ++k)
        n += r.goods[size_t(k)];
    return n;
}

// Counts the slot's structures in the finished state whose type `match` accepts. Row 0 is left out
// here as in the other table scans, since a row number of 0 stands for no structure.
template <typename Match>
int32_t finished_structures(int32_t slot, Match match) {
    int32_t n = 0;
    for (int32_t row = 1; row < kStructureRows; ++row) {
        const Structure& s = structure_table[row];
        n += s.state == STRUCT_STATE_FINISHED && s.owner == slot && match(s.type);
    }
    return n;
}

// Wall tiles carry their owner in the low three bits of the owner byte. The tiles of keeps,
// towers and gates are wall parts of their structures and are left out.
int32_t wall_tiles(int32_t slot) {
    int32_t n = 0;
    for (int32_t t = 0; t < kTileCount; ++t) {
        const size_t i = size_t(t);
        // Masking with both bits and comparing with LOGIC_WALL alone demands the wall bit set and
        // the wall-part bit clear. The owner bits hold the slot less one: bits of 2 belong to slot
        // 3, bits of 7 to slot 8.
        n += (world_map.logic_layer[i] & (LOGIC_WALL | LOGIC_WALL_PART)) == LOGIC_WALL &&
             (world_map.owner_layer[i] & 7) + 1 == slot;
    }
    return n;
}

// A range test, which holds only while the workshop types stay next to each other in the type
// numbering.
bool is_weapon_workshop(int32_t type) {
    return type >= STRUCT_FLETCHERS_WORKSHOP && type <= STRUCT_TANNERS_WORKSHOP;
}

// The plain tower type lies outside the numbered range and is tested by itself.
bool is_tower(int32_t type) {
    return type == STRUCT_TOWER || (type >= STRUCT_TOWER1 && type <= STRUCT_TOWER5);
}

// A drawbridge facing north or south (facing 0 or 4) crosses the moat along its three middle
// rows, one facing east or west along its three middle columns: those cells and no others keep a
// moat site. 1 when the bridge's square is so, 2 when the span is open water as well.
int32_t bridge_lie(const Structure& s) {
    // The bridge covers a square of 5 by 5 cells starting at its own tile. The span is the 15
    // cells of the three middle lines, the other 10 being the two banks.
    constexpr int32_t kSide = 5;
    bool across = true, raised = true;
    for (int32_t cy = 0; cy < kSide; ++cy) {
        for (int32_t cx = 0; cx < kSide; ++cx) {
            const int32_t tile = map_rows.tile_index(s.tile_x + cx, s.tile_y + cy);
            // A square that reaches off the map counts as no proper bridge, and the return comes
            // before the negative index can be used on a layer.
            if (tile < 0) return 0;
            // Facing 0 or 4 leaves no remainder, so the row decides whether a cell belongs to the
            // span; with facing 2 or 6 the column does.
            const int32_t middle = s.facing % 4 == 0 ? cy : cx;
            const bool span = middle >= 1 && middle <= 3;
            // The match must hold both ways: a span cell without a moat site spoils the bridge,
            // and so does a bank cell that has one.
            across = across && (world_map.find_moat_site(tile) != 0) == span;
            // Open water is asked of the span alone; the moat bit of a bank cell has no say.
            if (span) raised = raised && (world_map.logic_layer[size_t(tile)] & LOGIC_MOAT) != 0;
        }
    }
    return across ? (raised ? 2 : 1) : 0;
}

// With `raised` only a lie of 2 counts, without it 1 and 2 both do. The raised bridges are thus
// always among the plain count, never on top of it.
int32_t bridges(int32_t slot, bool raised) {
    int32_t n = 0;
    for (int32_t row = 1; row < kStructureRows; ++row) {
        const Structure& s = structure_table[row];
        if (s.state != STRUCT_STATE_FINISHED || s.owner != slot || s.type != STRUCT_DRAWBRIDGE)
            continue;
        const int32_t lie = bridge_lie(s);
        n += raised ? lie == 2 : lie != 0;
    }
    return n;
}

// The row noted in the player's record is not enough: the structure in it must still be live and
// still belong to the slot. Gives 1 or 0.
int32_t has_keep(int32_t slot) {
    const int32_t row = players[slot].key_structures[kKeepSlot].structure;
    return structure_table.is_live(row) && structure_table.owner(row) == slot;
}

// Trees of the growing kinds on the map, all of them or those alight.
int32_t tree_count(bool burning) {
    int32_t n = 0;
    for (int32_t row = 1; row < kVegRows; ++row) {
        const Veg& v = veg_table.rows[size_t(row)];
        // Newly placed trees count along with the live ones, so a tree shows up from the start.
        const bool live = v.state == VEG_STATE_NEW || v.state == VEG_STATE_LIVE;
        n +=
            live && v.type >= VEG_CHESTNUT && v.type <= VEG_BIRCH && (!burning || v.burn_timer > 0);
    }
    return n;
}

// Counts the fires of the whole map, whoever's buildings or trees they burn; a fire already marked
// to be freed no longer counts.
int32_t fire_count() {
    int32_t n = 0;
    for (int32_t row = 1; row < kFlyRows; ++row) {
        const Fly& f = fly_table.rows[size_t(row)];
        n += f.state != FLY_STATE_FREE && f.state != FLY_STATE_TO_FREE && f.type == FLY_FIRE;
    }
    return n;
}

// Unlike finished_structures this asks is_live instead of the finished state, which suits siege
// tents and tunnels that are still being set up.
template <typename Match>
int32_t standing_structures(int32_t slot, Match match) {
    int32_t n = 0;
    for (int32_t row = 1; row < kStructureRows; ++row)
        n += structure_table.is_live(row) && structure_table[row].owner == slot &&
             match(structure_table[row].type);
    return n;
}

// Engines that came out of a siege tent carry the tent's mark.
int32_t tent_engines(int32_t slot) {
    int32_t n = 0;
    for (int32_t row = 1; row < kChimpRows; ++row) {
        const Chimp& c = chimp_table[row];
        // Dying engines are left out although their status is still alive, so an engine drops out
        // of the count as soon as it begins to die.
        if (c.status != CHIMP_STATUS_ALIVE || c.dying || c.player != slot || c.tent_mark == 0)
            continue;
        switch (c.type) {
            case CHIMP_CATAPULT:
            case CHIMP_TREBUCHET:
            case CHIMP_SIEGE_TOWER:
            case CHIMP_BATTERING_RAM:
            case CHIMP_PORTABLE_SHIELD:
            case CHIMP_ARAB_BALLISTA:
                ++n;
                break;
            default:
                break;
        }
    }
    return n;
}

// The regions of the open tiles beside other players' keeps; the slot's live troops standing in
// one of them.
int32_t troops_in_castles(int32_t slot) {
    // Works in two passes: the first marks the regions touching other players' keeps, the second
    // counts the slot's fighters standing in a marked region. The test goes by region and not by
    // distance, so where a region reaches far from the keep, all of it counts.
    std::vector<bool> castle(size_t(kMaxRegions), false);
    const WorldMap& w = world_map;
    // The outermost rows and columns are skipped so that the neighbours one step away stay within
    // the map's bounds.
    for (int32_t y = 1; y + 1 < kMapRows; ++y) {
        for (int32_t x = 1; x + 1 < kMapWidth; ++x) {
            if (!is_on_diamond(x, y)) continue;
            const int32_t s = w.structure_layer[size_t(map_rows.tile_index(x, y))];
            if (!s) continue;
            const int32_t owner = structure_table.owner(s);
            const int32_t type = structure_table.structure_type(s);
            // Every owner other than the slot counts, allies included, since no team is looked at
            // here.
            if (owner == slot || type < STRUCT_KEEP1 || type > STRUCT_KEEP5) continue;
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    if (!is_on_diamond(x + dx, y + dy)) continue;
                    // Region 0 is no region, and the upper bound keeps the number inside the
                    // `castle` vector. A tile shared by several keep cells is marked again without
                    // harm.
                    const int32_t r = w.region_layer[size_t(map_rows.tile_index(x + dx, y + dy))];
                    if (r > 0 && r < kMaxRegions) castle[size_t(r)] = true;
                }
        }
    }
    int32_t n = 0;
    for (int32_t row = 1; row < kChimpRows; ++row) {
        const Chimp& c = chimp_table[row];
        if (c.status != CHIMP_STATUS_ALIVE || c.player != slot || !c.fighter || c.dying) continue;
        if (!is_on_diamond(c.tile_x, c.tile_y)) continue;
        const int32_t r = w.region_layer[size_t(map_rows.tile_index(c.tile_x, c.tile_y))];
        // The bounds are tested before the vector is indexed, so the order of the three conditions
        // matters.
        n += r > 0 && r < kMaxRegions && castle[size_t(r)];
    }
    return n;
}

// Goes by the role the chimp has been given, so a digger still on his way to the moat counts too.
int32_t moat_diggers(int32_t slot) {
    int32_t n = 0;
    for (int32_t row = 1; row < kChimpRows; ++row) {
        const Chimp& c = chimp_table[row];
        n += c.status == CHIMP_STATUS_ALIVE && c.player == slot && !c.dying &&
             c.ai_role == LORD_GROUP_MOAT;
    }
    return n;
}

// In a game of several players the end marks every seat's record decided and keeps who won in
// the slot results; a lord killed before the end has lost, whoever goes on playing.
int32_t game_result_of(int32_t slot) {
    const NetSession& n = net_session;
    const PlayerRecord& r = players[slot];
    if (n.net_mode == NET_MODE_SINGLE) return r.game_result;
    // This comes before the lord's death on purpose: once the game is over the slot results decide
    // alone. A player whose lord died but whose slot is marked as a winner reads 2 until the end
    // and 1 after it.
    if (n.game_over != 0) return n.slot_results[size_t(slot)] != 0 ? 1 : 2;
    return r.lord_killed != 0 ? 2 : 0;
}

// Draws up the statistics as of the current game year and month at every call, so these keys can
// be read in the middle of a game as well as at its end.
int32_t statistic_of(int32_t slot, ReportKey key) {
    const GameStateArea& g = players.game_state;
    const EndGameStatistics s = end_game_statistics_now(g.game_year, g.game_month);
    const size_t i = size_t(slot);
    switch (key) {
        case ReportKey::units_killed:
            return s.enemy_units_killed(slot);
        case ReportKey::units_lost:
            return s.own_units_lost(slot);
        case ReportKey::structures_razed:
            return s.enemy_structures_destroyed[i];
        case ReportKey::lords_killed:
            return s.lords_killed[i];
        case ReportKey::gold_earned:
            return s.gold_earned[i];
        case ReportKey::peak_pop:
            return s.peak_population[i];
        case ReportKey::troops_recruited:
            return s.troops_recruited[i];
        case ReportKey::food_produced:
            return s.food_produced[i];
        case ReportKey::wood_cut:
            return s.wood_cut[i];
        case ReportKey::stone_quarried:
            return s.stone_quarried[i];
        case ReportKey::iron_mined:
            return s.iron_mined[i];
        case ReportKey::pitch_gathered:
            return s.pitch_gathered[i];
        case ReportKey::weapons_made:
            return s.weapons_made[i];
        // Reached by a key that neither this switch nor value_of handles; such a key reports 0
        // without any complaint.
        default:
            return 0;
    }
}

// Expects a slot that has been checked, as it indexes the player table at once; report_value does
// that check for outside callers. A key without a case here goes on to statistic_of.
int32_t value_of(int32_t slot, ReportKey key) {
    const PlayerRecord& r = players[slot];
    switch (key) {
        case ReportKey::keep:
            return has_keep(slot);
        case ReportKey::pop:
            return r.pop;
        case ReportKey::gold:
            return r.goods[GOODS_GOLD];
        case ReportKey::food:
            return goods_total(r, GOODS_BREAD, GOODS_APPLES);
        case ReportKey::wood:
            return r.goods[GOODS_WOOD];
        case ReportKey::stone:
            return r.goods[GOODS_STONE];
        case ReportKey::iron:
            return r.goods[GOODS_IRON];
        case ReportKey::pitch:
            return r.goods[GOODS_PITCH];
        case ReportKey::weapons:
            return goods_total(r, GOODS_BOWS, GOODS_METAL_ARMOUR);
        case ReportKey::troops:
            return r.troops;
        case ReportKey::structures:
            return finished_structures(slot, [](int32_t) { return true; });
        case ReportKey::walls:
            return wall_tiles(slot);
        case ReportKey::towers:
            return finished_structures(slot, is_tower);
        case ReportKey::barracks:
            return finished_structures(slot, [](int32_t type) {
                return type == STRUCT_BARRACKS || type == STRUCT_BARRACKS2;
            });
        case ReportKey::attack_state:
            return r.ai_attack_state;
        case ReportKey::attacks_started:
            return r.ai_attack_number;
        case ReportKey::bridges:
            return bridges(slot, false);
        case ReportKey::bridges_raised:
            return bridges(slot, true);
        case ReportKey::result:
            return game_result_of(slot);
        case ReportKey::power:
            return r.power_points;
        // The trees, burning trees and fires ignore the slot and come out the same for every
        // player.
        case ReportKey::trees:
            return tree_count(false);
        case ReportKey::burning_trees:
            return tree_count(true);
        case ReportKey::fires:
            return fire_count();
        case ReportKey::troops_in_castles:
            return troops_in_castles(slot);
        case ReportKey::popularity:
            // The record keeps popularity in hundredths, and the division drops the rest: 5250
            // reports as 52.
            return r.popular / 100;
        case ReportKey::workshops:
            return finished_structures(slot, is_weapon_workshop);
        case ReportKey::siege_tents:
            return standing_structures(slot, [](int32_t type) {
                // Besides the plain siege tent this takes the structure types named after the
                // engines, from catapult to portable shield. The engines themselves are chimps and
                // are counted by tent_engines.
                return type == STRUCT_SIEGE_TENT ||
                       (type >= STRUCT_CATAPULT && type <= STRUCT_PORTABLE_SHIELD);
            });
        case ReportKey::siege_engines:
            return tent_engines(slot);
        case ReportKey::tunnels:
            return standing_structures(slot, [](int32_t type) {
                return type == STRUCT_TUNNEL_ENTRANCE || type == STRUCT_TUNNEL_CONSTRUCTION;
            });
        case ReportKey::moat_sites:
            // Entry 0 of the moat sites is skipped. This counts the player's sites in any state,
            // so the dug ones below are part of it.
            return int32_t(std::count_if(world_map.moat_sites.begin() + 1,
                                         world_map.moat_sites.end(),
                                         [slot](const MoatSite& m) { return m.player == slot; }));
        case ReportKey::moat_dug:
            return int32_t(std::count_if(
                world_map.moat_sites.begin() + 1, world_map.moat_sites.end(),
                [slot](const MoatSite& m) { return m.player == slot && m.state == MOAT_DUG; }));
        case ReportKey::moat_diggers:
            return moat_diggers(slot);
        default:
            return statistic_of(slot, key);
    }
    return 0;
}

// A name's place is the number of its ReportKey, so the order must follow that enum exactly,
// whatever the order of the cases above. A swapped pair would label figures wrongly, and a name
// too few would leave a null pointer at the end, which report_key_by_name cannot compare with.
constexpr std::array<const char*, size_t(ReportKey::count)> kKeyNames = {
    "keep",
    "pop",
    "gold",
    "food",
    "wood",
    "stone",
    "iron",
    "pitch",
    "weapons",
    "troops",
    "structures",
    "walls",
    "towers",
    "barracks",
    "attack_state",
    "attacks_started",
    "result",
    "units_killed",
    "units_lost",
    "structures_razed",
    "lords_killed",
    "gold_earned",
    "peak_pop",
    "troops_recruited",
    "food_produced",
    "wood_cut",
    "stone_quarried",
    "iron_mined",
    "pitch_gathered",
    "weapons_made",
    "power",
    "bridges",
    "bridges_raised",
    "trees",
    "burning_trees",
    "fires",
    "troops_in_castles",
    "popularity",
    "workshops",
    "siege_tents",
    "siege_engines",
    "tunnels",
    "moat_sites",
    "moat_dug",
    "moat_diggers",
};

struct ComparisonWord {
    const char* word;
    Comparison comparison;
};
// Serves both ways: parse_expectation looks up the word, and comparison_word finds it again for
// the failure message.
constexpr std::array<ComparisonWord, 6> kComparisons = {{
    {"==", Comparison::eq},
    {"!=", Comparison::ne},
    {"<", Comparison::lt},
    {"<=", Comparison::le},
    {">", Comparison::gt},
    {">=", Comparison::ge},
}};

const char* comparison_word(Comparison c) {
    for (const ComparisonWord& w : kComparisons)
        if (w.comparison == c) return w.word;
    return "?";
}

// The game's figure stands on the left and the script's on the right, so "gold >= 1000" holds when
// the player has 1000 or more.
bool holds(int32_t got, Comparison c, int32_t want) {
    switch (c) {
        case Comparison::eq:
            return got == want;
        case Comparison::ne:
            return got != want;
        case Comparison::lt:
            return got < want;
        case Comparison::le:
            return got <= want;
        case Comparison::gt:
            return got > want;
        case Comparison::ge:
            return got >= want;
    }
    return false;
}

bool read_number(const std::string& word, int32_t& value) {
    char* end = nullptr;
    const long n = std::strtol(word.c_str(), &end, 10);
    // The whole word must be a number: "12x" stops at the x and is refused. An empty word needs
    // its own test, because strtol reads it as 0 and ends on the terminator. `value` is left as it
    // was on failure.
    if (word.empty() || *end != '\0' || n < INT32_MIN || n > INT32_MAX) return false;
    value = int32_t(n);
    return true;
}

}  // namespace

// Names must match exactly, case included, and `key` is untouched when none does.
bool report_key_by_name(const std::string& word, ReportKey& key) {
    for (size_t k = 0; k < kKeyNames.size(); ++k) {
        if (word != kKeyNames[k]) continue;
        key = ReportKey(k);
        return true;
    }
    return false;
}

const char* report_key_name(ReportKey key) {
    return key < ReportKey::count ? kKeyNames[size_t(key)] : "?";
}

// A slot outside 1 to 8 reads as 0 and never gets as far as the player table.
int32_t report_value(int32_t slot, ReportKey key) {
    if (slot < kFirstPlayer || slot > kLastPlayer) return 0;
    return value_of(slot, key);
}

// The result key takes its words alone: "won" gives 1, while a plain "1" is refused. Every other
// key takes a whole number.
bool read_report_value(ReportKey key, const std::string& word, int32_t& value) {
    if (key != ReportKey::result) return read_number(word, value);
    for (size_t i = 0; i < kResultWords.size(); ++i) {
        if (word != kResultWords[i]) continue;
        value = int32_t(i);
        return true;
    }
    return false;
}

// The reverse of read_report_value. A result outside the known words is printed as its number, so
// an odd value still shows.
std::string report_value_text(ReportKey key, int32_t value) {
    if (key == ReportKey::result && value >= 0 && value < int32_t(kResultWords.size()))
        return kResultWords[size_t(value)];
    return std::to_string(value);
}

// Any one trace of a player is enough. A beaten player who has lost keep, chimps and structures
// therefore keeps his report line through his killed lord or his decided result. The caller must
// pass a slot from 1 to 8.
bool slot_in_report(int32_t slot) {
    const PlayerRecord& r = players[slot];
    return has_keep(slot) || r.total_chimps > 0 || r.game_result != 0 || r.lord_killed != 0 ||
           value_of(slot, ReportKey::structures) > 0;
}

void print_report(std::FILE* out) {
    for (int32_t slot = kFirstPlayer; slot <= kLastPlayer; ++slot) {
        if (!slot_in_report(slot)) continue;
        std::string line =
            "report turn=" + std::to_string(game_session.turn) + " slot=" + std::to_string(slot);
        // The keys run in enum order, so the columns of two runs line up and their outputs can be
        // compared line by line.
        for (size_t k = 0; k < size_t(ReportKey::count); ++k) {
            const ReportKey key = ReportKey(k);
            line +=
                std::string(" ") + kKeyNames[k] + "=" + report_value_text(key, value_of(slot, key));
        }
        std::fprintf(out, "%s\n", line.c_str());
    }
}

// Reads words such as "500 2 gold >= 1000" into turn 500, slot 2, key, comparison and value. On
// failure `error` says why, and `e` may already hold the fields read before the bad one. The
// `line` field, which the later messages quote, is not set here.
bool parse_expectation(const std::vector<std::string>& words, Expectation& e, std::string& error) {
    if (words.size() != 5) {
        error = "an expect wants a turn, a slot, a report key, a comparison and a value";
        return false;
    }
    if (!read_number(words[0], e.turn) || e.turn < 1) {
        error = "bad expect turn '" + words[0] + "'";
        return false;
    }
    if (!read_number(words[1], e.slot) || e.slot < kFirstPlayer || e.slot > kLastPlayer) {
        error = "expect slot must be 1..8";
        return false;
    }
    if (!report_key_by_name(words[2], e.key)) {
        error = "'" + words[2] + "' is no report key";
        return false;
    }
    bool known = false;
    // Whole words are compared, so "<" cannot be taken for the start of "<=".
    for (const ComparisonWord& w : kComparisons)
        if (words[3] == w.word) {
            e.comparison = w.comparison;
            known = true;
        }
    if (!known) {
        error = "'" + words[3] + "' is no comparison (== != < <= > >=)";
        return false;
    }
    // The value comes last because its key decides how it is read, as a word for the result and as
    // a number otherwise.
    if (!read_report_value(e.key, words[4], e.value)) {
        error = "bad value '" + words[4] + "' for " + words[2];
        return false;
    }
    return true;
}

// Checks only the expectations set for exactly this turn and stops at the first unmet one in list
// order. A turn without expectations passes, and `failure` is written only when one is unmet.
bool check_expectations(const std::vector<Expectation>& expects, int32_t turn,
                        std::string& failure) {
    for (const Expectation& e : expects) {
        if (e.turn != turn) continue;
        const int32_t got = report_value(e.slot, e.key);
        if (holds(got, e.comparison, e.value)) continue;
        failure = "line " + std::to_string(e.line) + ": expect " + std::to_string(e.turn) + " " +
                  std::to_string(e.slot) + " " + report_key_name(e.key) + " " +
                  comparison_word(e.comparison) + " " + report_value_text(e.key, e.value) +
                  " is unmet: slot " + std::to_string(e.slot) + " has " + report_key_name(e.key) +
                  "=" + report_value_text(e.key, got) + " at turn " + std::to_string(turn);
        return false;
    }
    return true;
}

void after_turn(RunChecks& checks, int32_t turn, int32_t last_turn, std::FILE* out) {
    // The test for a positive interval comes first and keeps the remainder from dividing by zero.
    // With an interval of 100 and a last turn of 250 the report is printed at turns 100, 200 and
    // 250.
    if (checks.report_every > 0 && (turn % checks.report_every == 0 || turn == last_turn))
        print_report(out);
    // Once a failure is noted, later turns are not checked, so the message kept is the earliest
    // one. The returned bool can be dropped because an unmet expectation always leaves a text in
    // `failure`.
    if (checks.failure.empty()) check_expectations(checks.expects, turn, checks.failure);
}

// Expectations are compared on their exact turn, so one past the end would never be looked at and
// the run would seem to pass. With a last turn of 250, an expect at 250 is accepted and one at 251
// is refused.
bool expectations_reachable(const RunChecks& checks, int32_t last_turn, std::string& error) {
    for (const Expectation& e : checks.expects) {
        if (e.turn <= last_turn) continue;
        error = "line " + std::to_string(e.line) + ": expect at turn " + std::to_string(e.turn) +
                " is past the run's last turn " + std::to_string(last_turn);
        return false;
    }
    return true;
}

}  // namespace harness
