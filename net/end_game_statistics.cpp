#include "net/end_game_statistics.h"

#include <algorithm>
#include <cstring>

#include "net/net_session.h"
#include "rules/players.h"

EndGameStatistics end_game_statistics;

int32_t EndGameStatistics::enemy_units_killed(int32_t p) const {
    int32_t n = 0;
    for (int32_t victim = 1; victim < kStatisticsSlots; ++victim)
        if (victim != p) n += kills[size_t(p)][size_t(victim)];
    return n;
}

int32_t EndGameStatistics::own_units_lost(int32_t p) const {
    int32_t n = 0;
    for (int32_t killer = 0; killer < kStatisticsSlots; ++killer)
        if (killer != p) n += kills[size_t(killer)][size_t(p)];
    return n;
}

void reset_end_game_statistics(std::span<const uint8_t, kStatisticsSlots> present,
                               int32_t start_year, int32_t start_month) {
    EndGameStatistics& s = end_game_statistics;
    s = {};
    for (int32_t p = 1; p < kStatisticsSlots; ++p) {
        const size_t i = size_t(p);
        s.present[i] = present[i] ? 1 : 0;
        if (!s.present[i]) continue;
        const auto& name = net_session.slot_names[i];
        const size_t length = strnlen(name.data(), name.size());
        std::memcpy(s.names[i].data(), name.data(), std::min(length, s.names[i].size() - 1));
    }
    s.start_year = s.end_year = start_year;
    s.start_month = s.end_month = start_month;
}

namespace {

EndGameStatistics::Words* delivery_figure(int32_t goods_kind) {
    EndGameStatistics& s = end_game_statistics;
    switch (goods_kind) {
        case GOODS_WOOD:
            return &s.wood_cut;
        case GOODS_STONE:
            return &s.stone_quarried;
        case GOODS_PITCH:
            return &s.pitch_gathered;
        case GOODS_IRON:
            return &s.iron_mined;
        case GOODS_BREAD:
        case GOODS_CHEESE:
        case GOODS_MEAT:
        case GOODS_APPLES:
            return &s.food_produced;
        default:
            return goods_kind >= GOODS_BOWS && goods_kind <= GOODS_METAL_ARMOUR ? &s.weapons_made
                                                                                : nullptr;
    }
}

}  // namespace

void count_delivered_goods(int32_t player, int32_t goods_kind) {
    if (player < 1 || player >= kStatisticsSlots) return;
    if (EndGameStatistics::Words* figure = delivery_figure(goods_kind)) ++(*figure)[size_t(player)];
}

void collect_end_game_statistics(int32_t end_year, int32_t end_month) {
    EndGameStatistics& s = end_game_statistics;
    const NetSession& n = net_session;
    for (size_t killer = 0; killer < size_t(kStatisticsSlots); ++killer)
        s.kills[killer] = n.kills[killer];
    s.kill_score = n.kill_score;
    s.enemy_structures_destroyed = n.structures_destroyed;
    s.structure_points = n.destroy_score;
    s.own_structures_lost = n.structures_lost;
    s.best_fear_factor = n.best_fear_level;
    s.worst_fear_factor = n.worst_fear_level;
    s.goods_received = n.goods_received;
    s.goods_given = n.goods_given;
    s.lord_alive_turn = n.lord_seen_turn;
    s.lord_death_date = n.lord_death_month;
    for (size_t p = 0; p < size_t(kStatisticsSlots); ++p)
        s.lords_killed[p] = int8_t(std::clamp(n.lords_killed[p], -128, 127));
    s.end_year = end_year;
    s.end_month = end_month;
}
