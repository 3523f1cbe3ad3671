// Whether a player can pay for a build item or for wall pieces. The interface asks to grey out
// items and refuse clicks, the placement chore asks before it places, and the castle builder asks
// with the computer lords' shortfall words recording what was missing.
#include <algorithm>

#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"

// Optional hook, null until something sets it. can_afford calls it with mode 1 and the shortage
// kind, and only when its notify argument is nonzero.
void (*notify_player_shortage)(int32_t mode, int32_t kind) = nullptr;

namespace {

constexpr int32_t kFirstKeyKind = 60;
constexpr int32_t kLastKeyKind = 62;
constexpr int32_t kMaxWallPieces = 250;
constexpr int32_t kFreeWallPieces = 100;

bool builds_for_free() {
    return game_session.free_build || game_session.game_mode == GAME_MODE_MAP_EDITOR;
}

// Keeps the largest positive shortfall seen.
void record_shortfall(bool records, int32_t& word, int32_t missing) {
    // Repeated checks do not add up: a shortfall of 5 followed by one of 3 leaves 5 in the word.
    if (records && missing > 0) word = std::max(word, missing);
}

}  // namespace

// Tests iron, pitch, gold, wood and stone in that order and stops at the first refusal, so a
// player short of iron and gold hears only about iron. Nothing is deducted here.
bool Players::can_afford(int32_t build_kind, int32_t player, int32_t notify) {
    if (player < 1 || player >= kPlayerRows) return false;
    const int32_t type = build_kind_to_structure_type(build_kind & 0xffff);
    if (builds_for_free()) return true;
    // Stays false in NET_MODE_SINGLE, so shortfalls are recorded only for computer slots in the
    // other modes.
    bool tracks = false;
    if (net_session.net_mode == NET_MODE_SINGLE) {
        // Compares the whole build_kind, whereas the type lookup above uses only its low 16 bits.
        if (build_kind >= kFirstKeyKind && build_kind <= kLastKeyKind) return true;
    } else {
        tracks = net_session.is_computer_slot(player);
    }
    if (structure_table.is_free_woodcutters_hut(player, type)) return true;
    // The unsigned cast makes a negative type huge, so one test guards both ends of the cost table
    // index. A type without a cost row counts as affordable.
    if (uint32_t(type) >= uint32_t(kStructureTypeCount)) return true;
    const CostRow& cost = structure_table.structure_cost_table[size_t(type)];
    PlayerRecord& p = records[size_t(player)];
    const auto& have = p.goods;
    const auto refuse = [&](int32_t kind) {
        if (notify && notify_player_shortage) notify_player_shortage(1, kind);
        return false;
    };
    if (cost[COST_IRON] > have[GOODS_IRON]) {
        record_shortfall(tracks, p.ai_buy_requests[GOODS_IRON], cost[COST_IRON] - have[GOODS_IRON]);
        return refuse(SHORTAGE_IRON);
    }
    if (cost[COST_PITCH] > have[GOODS_PITCH]) {
        // A nonzero ditch_counter lets the ditch through despite too little pitch, and returns
        // before gold, wood and stone are looked at.
        if (type == STRUCT_PITCH_DITCH && p.ditch_counter != 0) return true;
        record_shortfall(tracks, p.ai_buy_requests[GOODS_PITCH],
                         cost[COST_PITCH] - have[GOODS_PITCH]);
        return refuse(SHORTAGE_PITCH);
    }
    // Unlike the goods, missing gold leaves no entry in ai_buy_requests.
    if (cost[COST_GOLD] > have[GOODS_GOLD]) return refuse(SHORTAGE_GOLD);
    // Worked out before the wood test so that a lack of both can be reported as one combined
    // shortage.
    const bool stone_short = cost[COST_STONE] > have[GOODS_STONE];
    if (cost[COST_WOOD] > have[GOODS_WOOD]) {
        record_shortfall(tracks, p.ai_buy_requests[GOODS_WOOD], cost[COST_WOOD] - have[GOODS_WOOD]);
        if (!stone_short) return refuse(SHORTAGE_WOOD);
        record_shortfall(tracks, p.ai_buy_requests[GOODS_STONE],
                         cost[COST_STONE] - have[GOODS_STONE]);
        return refuse(SHORTAGE_WOOD_AND_STONE);
    }
    if (stone_short) {
        record_shortfall(tracks, p.ai_buy_requests[GOODS_STONE],
                         cost[COST_STONE] - have[GOODS_STONE]);
        return refuse(SHORTAGE_STONE);
    }
    return true;
}

int32_t Players::wall_pieces_affordable(int32_t player, int32_t goods_kind) const {
    if (player < 1 || player >= kPlayerRows) return 0;
    if (builds_for_free()) return kFreeWallPieces;
    const PlayerRecord& p = records[size_t(player)];
    if (game_session.game_mode == GAME_MODE_EDITOR_PLAY) {
        // Here one pending stone counts as one piece, without the doubling used below.
        return std::min(p.pending_goods[GOODS_STONE], kMaxWallPieces);
    }
    int32_t pieces = 0;
    if (goods_kind == GOODS_STONE) {
        // Each stone yields two pieces, less one while wall_quarters is nonzero: 10 stone gives 20
        // pieces, or 19. A goods kind other than stone or wood leaves the count at 0.
        pieces = 2 * p.goods[GOODS_STONE] - (p.wall_quarters != 0 ? 1 : 0);
    } else if (goods_kind == GOODS_WOOD) {
        pieces = 2 * p.goods[GOODS_WOOD] - (p.wall_wood_remainder != 0 ? 1 : 0);
    }
    return std::min(pieces, kMaxWallPieces);
}
