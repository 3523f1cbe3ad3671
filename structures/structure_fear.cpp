// A town's fear level, from the punishment and the pleasant structures its lord has built, and
// the info flies that show a number over another player's keep, campground or trade post.
#include <algorithm>

#include "chimps/chimp_table.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/fly_record.h"
#include "world/fly_table.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace {

constexpr int32_t kFirstPlayer = 1, kLastPlayer = 8;
constexpr int32_t kMaxFear = 5;
constexpr int32_t kPeoplePerStep = 16;  // each 16 people need one more structure per level
constexpr int16_t kChimpAlive = 2;

bool is_punishment(int32_t type) {
    return (type >= STRUCT_GALLOWS && type <= STRUCT_SPARE64) ||
           (type >= STRUCT_CESS_PIT && type <= STRUCT_DUNKING_STOOL);
}

bool is_pleasure(int32_t type) {
    return type == STRUCT_MAYPOLE || type == STRUCT_GARDEN || type == STRUCT_STATUE ||
           type == STRUCT_SHRINE || type == STRUCT_DANCING_BEAR;
}

bool lord_alive(const PlayerRecord& r) {
    const int32_t row = r.lord_chimp.row;
    return row > 0 && row < kChimpRows && chimp_table.serial(row) == r.lord_chimp.serial &&
           chimp_table.status(row) == kChimpAlive;
}

void set_fear_level(PlayerRecord& r) {
    // A population read from a save may be negative; the step is at least one structure.
    const int32_t step = std::max(r.pop, 0) / kPeoplePerStep + 1;
    const int32_t diff = r.pleasures - r.punishments;
    const int32_t size = diff < 0 ? -diff : diff;
    r.fear_factor = 0;
    r.fear_step = 0;
    if (diff == 0) return;
    const int32_t level = std::min(size / step, kMaxFear);
    r.fear_factor = diff < 0 ? -level : level;
    r.fear_step = step - size % step;
}

void record_extremes(int32_t player, int32_t level) {
    int8_t& best = net_session.best_fear_level[size_t(player)];
    int8_t& worst = net_session.worst_fear_level[size_t(player)];
    if (level > 0 && level > best) best = int8_t(level);
    if (level < 0 && level < worst) worst = int8_t(level);
}

struct InfoFly {
    int32_t kind;  // 0: the structure shows none
    int32_t lift;  // above the ground of the footprint's centre
};

InfoFly info_fly_of(int32_t type, int32_t second_kind) {
    if (type == STRUCT_TRADEPOST) return {second_kind ? FLY_MARKER_TRADE_2 : FLY_MARKER_TRADE, 80};
    if (type >= STRUCT_KEEP1 && type <= STRUCT_KEEP3) return {FLY_MARKER_KEEP, 120};
    if (type == STRUCT_CAMPGROUND) return {FLY_MARKER_CAMP, 40};
    return {0, 0};
}

constexpr int32_t kTradeIconBase = 141;  // trade marker icons come in pairs from here

}  // namespace

void StructureTable::recount_punishments_and_amusements() {
    for (int32_t p = kFirstPlayer; p <= kLastPlayer; ++p) {
        PlayerRecord& r = players[p];
        r.punishments = r.pleasures = r.fear_factor = 0;
    }
    const int32_t end = std::clamp(row_limit, 1, kStructureRows);
    for (int32_t row = 1; row < end; ++row) {
        const Structure& s = rows[size_t(row)];
        if (s.state == STRUCT_STATE_FREE || s.state == STRUCT_STATE_REMOVING) continue;
        if (s.owner < kFirstPlayer || s.owner > kLastPlayer) continue;
        if (is_punishment(s.type)) ++players[s.owner].punishments;
        if (is_pleasure(s.type)) ++players[s.owner].pleasures;
    }
    for (int32_t p = kFirstPlayer; p <= kLastPlayer; ++p) {
        PlayerRecord& r = players[p];
        set_fear_level(r);
        if (lord_alive(r)) record_extremes(p, r.fear_factor);
    }
}

// The hover and the players' signals call this on one machine or at one machine's moment, so
// it keeps to the marker rows, which carry no serial, draw no random value and are left out of
// the state checksums.
void StructureTable::show_structure_info_fly(int32_t row, int32_t second_kind, int32_t value,
                                             int32_t offset) {
    if (!is_row(row)) return;
    const Structure& s = rows[size_t(row)];
    if (s.state == STRUCT_STATE_FREE || s.owner == net_session.local_slot) return;
    const InfoFly info = info_fly_of(s.type, second_kind);
    if (info.kind == 0 || s.owner < 0 || s.owner >= kPlayerRows) return;
    if (fly_table.player_has_fly_of_type(s.owner, info.kind)) return;
    const int32_t half = s.size / 2;
    const int32_t tx = s.tile_x + half, ty = s.tile_y + half;
    if (!is_on_diamond(tx, ty)) return;
    const int32_t z = world_map.height_layer[size_t(row_start(ty) + tx)] + info.lift;
    const int32_t x = tx * 8 + 4, y = ty * 8 + 4;
    const int32_t fly = fly_table.spawn_fly(0, s.owner, 0, x, y, z, x, y, z, info.kind, 0);
    if (fly <= 0 || fly >= kReservedFlyRows) return;
    Fly& f = fly_table.rows[size_t(fly)];
    const PlayerRecord& owner = players[s.owner];
    switch (info.kind) {
        case FLY_MARKER_KEEP:
            f.marker_value = std::max(owner.goods[GOODS_GOLD], 0);
            break;
        case FLY_MARKER_CAMP:
            f.marker_value = owner.popular / 100;
            break;
        default:
            f.marker_value = value;
            f.icon_frame = int16_t(2 * offset + kTradeIconBase);
            break;
    }
}
