// The fixed places idle troops, engineers and tunnellers stand on when their player has set no
// gathering point: blocks of places on the parade grounds beside barracks and guilds, rebuilt
// whenever such a ground is placed or the key structures change.
#include <array>

#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"

namespace {

constexpr int32_t kKeyBarracks = 11;    // STRUCT_BARRACKS
constexpr int32_t kKeyBarracks2 = 5;    // STRUCT_BARRACKS2
constexpr int32_t kKeyEngineers = 9;    // engineers guild
constexpr int32_t kKeyTunnellers = 10;  // tunnellers guild
// The 25 cells of a 5 by 5 ground less its centre; three such blocks make the 72 places of a
// formation.
constexpr int32_t kBlockPlaces = 24;
constexpr int32_t kFormationPlaces = 72;
constexpr int32_t kGuildPlaces = 25;

// A 5 by 5 ground walked row by row, the centre left free: from the back row (order A) or from
// the front row (order B).
constexpr std::array<TilePoint16, kBlockPlaces> ground_order(bool from_back) {
    std::array<TilePoint16, kBlockPlaces> order{};
    size_t i = 0;
    for (int32_t r = 0; r < 5; ++r) {
        const int32_t y = from_back ? 4 - r : r;
        for (int32_t x = 0; x < 5; ++x)
            if (x != 2 || y != 2) order[i++] = {int16_t(x), int16_t(y)};
    }
    return order;
}
constexpr auto kOrderA = ground_order(true);
constexpr auto kOrderB = ground_order(false);

// Each formation: its place order and the ground (0: type 56, 1: 57, 2: 58) of each block.
struct Formation {
    bool from_back;
    std::array<int32_t, 3> grounds;
};
// Six formations of 72 places fill exactly the 432 entries link_grounds is given. Each number
// indexes its grounds array, so the order of kGroundTypes there must not change.
constexpr std::array<Formation, 6> kFormations = {{
    {true, {1, 2, 0}},
    {false, {1, 2, 1}},
    {true, {2, 0, 1}},
    {false, {2, 0, 2}},
    {true, {1, 0, 2}},
    {false, {1, 0, 0}},
}};

// Row by row from y 0, each row filled from its middle outwards: (2, 0), (1, 0), (3, 0), (0, 0),
// (4, 0), then the same at y 1.
constexpr std::array<TilePoint16, kGuildPlaces> kEngineerPlaces = [] {
    std::array<TilePoint16, kGuildPlaces> places{};
    constexpr int16_t kColumns[5] = {2, 1, 3, 0, 4};
    for (int16_t y = 0; y < 5; ++y)
        for (size_t c = 0; c < 5; ++c)
            places[size_t(y) * 5 + c] = {kColumns[c], y};
    return places;
}();

// Runs from the centre outwards with the corners last, so a few tunnellers placed in this order
// stand close together.
constexpr std::array<TilePoint16, kGuildPlaces> kTunnellerPlaces = {{
    {2, 2}, {3, 2}, {1, 2}, {2, 3}, {2, 1}, {1, 3}, {3, 3}, {1, 1}, {3, 1},
    {0, 2}, {4, 2}, {2, 4}, {2, 0}, {1, 4}, {3, 4}, {0, 3}, {4, 3}, {0, 1},
    {4, 1}, {1, 0}, {3, 0}, {0, 4}, {4, 4}, {0, 0}, {4, 0},
}};

// The player's last live structure of the type (in row order) that passes the test; 0 none.
template <typename F>
int32_t last_of(int32_t player, int32_t type, F&& test) {
    // No early exit: a later match replaces the earlier one, so the highest row wins.
    const StructureTable& st = structure_table;
    int32_t found = 0;
    for (int32_t row = 1; row < kStructureRows; ++row) {
        const Structure& s = st[row];
        if (st.is_live(row) && s.owner == player && s.type == type && test(s)) found = row;
    }
    return found;
}

bool has_key(int32_t player, int32_t slot) {
    return players[player].key_structures[size_t(slot)].structure != 0;
}

// Fills one player's six formations for one kind of barracks. The places and the count are cleared
// before the key and ground tests, so a player without the key structure, or lacking one of the
// three grounds, is left with none.
void link_grounds(int32_t player, int32_t barracks_type, int32_t key_slot,
                  std::array<TilePoint16, 432>& places, int32_t& count) {
    if (player < 1 || player >= kPlayerRows) return;
    places.fill({0, 0});
    count = 0;
    if (!has_key(player, key_slot)) return;
    static constexpr int32_t kGroundTypes[3] = {STRUCT_PARADEGROUND_MISS, STRUCT_PARADEGROUND_LGT,
                                                STRUCT_PARADEGROUND_HVY};
    std::array<int32_t, 3> grounds{};
    for (size_t g = 0; g < 3; ++g) {
        // A ground counts only if the structure it is linked to is of the wanted barracks type,
        // which keeps the two barracks' grounds apart.
        grounds[g] = last_of(player, kGroundTypes[g], [&](const Structure& s) {
            return structure_table.structure_type(s.linked_structure) == barracks_type;
        });
        if (!grounds[g]) return;
    }
    // The count is the size of one formation, not of the whole array of six.
    count = kFormationPlaces;
    for (size_t f = 0; f < kFormations.size(); ++f) {
        const auto& order = kFormations[f].from_back ? kOrderA : kOrderB;
        for (size_t j = 0; j < 3; ++j) {
            const Structure& ground = structure_table[grounds[size_t(kFormations[f].grounds[j])]];
            for (size_t i = 0; i < order.size(); ++i) {
                // Formation 2, block 1, place 5 lands at 2 * 72 + 24 + 5 = 173; its ground is
                // number 0 and its offset (0, 3), so a ground at tile (30, 40) gives (30, 43).
                places[f * kFormationPlaces + j * kBlockPlaces + i] = {
                    int16_t(ground.tile_x + order[i].x), int16_t(ground.tile_y + order[i].y)};
            }
        }
    }
}

// Like link_grounds, but one ground of the type is enough and its linked structure is not asked
// about; the places keep the order of the table.
void build_guild_places(int32_t player, int32_t key_slot, int32_t ground_type,
                        const std::array<TilePoint16, kGuildPlaces>& table,
                        std::array<TilePoint16, kGuildPlaces>& places, int32_t& count) {
    if (player < 1 || player >= kPlayerRows) return;
    places.fill({0, 0});
    count = 0;
    if (!has_key(player, key_slot)) return;
    const int32_t ground = last_of(player, ground_type, [](const Structure&) { return true; });
    if (!ground) return;
    const Structure& g = structure_table[ground];
    count = kGuildPlaces;
    for (size_t i = 0; i < table.size(); ++i)
        places[i] = {int16_t(g.tile_x + table[i].x), int16_t(g.tile_y + table[i].y)};
}

}  // namespace

// The numbering crosses over: STRUCT_BARRACKS fills parade_places2, while STRUCT_BARRACKS2 below
// fills parade_places.
void StructureTable::link_parade_grounds_barracks(int32_t player) {
    if (player < 1 || player >= kPlayerRows) return;
    PlayerRecord& p = players[player];
    link_grounds(player, STRUCT_BARRACKS, kKeyBarracks, p.parade_places2, p.parade_place_count2);
}

void StructureTable::link_parade_grounds_barracks2(int32_t player) {
    if (player < 1 || player >= kPlayerRows) return;
    PlayerRecord& p = players[player];
    link_grounds(player, STRUCT_BARRACKS2, kKeyBarracks2, p.parade_places, p.parade_place_count);
}

// The range test must come before players[player] is taken, so it is made here as well as in
// build_guild_places.
void StructureTable::build_engineer_places(int32_t player) {
    if (player < 1 || player >= kPlayerRows) return;
    PlayerRecord& p = players[player];
    build_guild_places(player, kKeyEngineers, STRUCT_PARADEGROUND_ENG, kEngineerPlaces,
                       p.engineer_places, p.engineer_place_count);
}

void StructureTable::build_tunneller_places(int32_t player) {
    if (player < 1 || player >= kPlayerRows) return;
    PlayerRecord& p = players[player];
    build_guild_places(player, kKeyTunnellers, STRUCT_PARADEGROUND_TUN, kTunnellerPlaces,
                       p.tunneller_places, p.tunneller_place_count);
}
