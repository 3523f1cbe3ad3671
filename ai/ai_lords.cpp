/*
 * Runs the computer lords' schedule and keeps track of which slots they hold. Three turn counters
 * in the saved game state drive the tick: a lord gets his recruiting and market work, his army and
 * household work, or his defence work when the matching counter equals his player number. A player
 * record holds the lord number plus one, while the session's slots and the personality table use
 * the lord number itself. Saving the slots, seating them after a load and looking up a personality
 * all convert between the two.
 */
#include "ai/ai_lords.h"

#include <cstddef>
#include <cstring>

#include "ai/lord_economy.h"
#include "ai/lord_messages.h"
#include "ai/siege_ai.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "world/world_map.h"

AiLords ai_lords;
SiegeAi siege_ai;

namespace {

constexpr int32_t kRegisteredTribesTurn = 10;  // of the BUILD counter
constexpr int32_t kRichGold = 49;              // personality int

}  // namespace

void clear_ai_state_of_humans() {
    // Ints 2709..3645 of the record.
    constexpr size_t kFirst = offsetof(PlayerRecord, ai_farm_cursor);
    // The end is exclusive and lies just past ai_raider_bonus: 10836 / 4 is int 2709 and 14584 / 4
    // is int 3646. The memset relies on the fields between the two staying contiguous, so the
    // assert stops the build if the record's layout moves either end.
    constexpr size_t kEnd = offsetof(PlayerRecord, ai_raider_bonus) + sizeof(int32_t);
    static_assert(kFirst == 10836 && kEnd == 14584);
    for (int32_t p = 0; p < kPlayerRows; ++p) {
        if (net_session.is_computer_slot(p)) continue;
        std::memset(reinterpret_cast<uint8_t*>(&players[p]) + kFirst, 0, kEnd - kFirst);
    }
}

void keep_computer_slots_for_saves() {
    GameStateArea& g = players.game_state;
    g.saved_game_type = net_session.net_mode;
    g.saved_computer_slots.fill(0);
    // Slots without a lord keep the 0 filled in above; a record with ai_lord 3 is saved as lord 2.
    for (int32_t s = 1; s < kPlayerRows; ++s)
        if (players[s].ai_lord != 0) g.saved_computer_slots[size_t(s)] = players[s].ai_lord - 1;
}

void reseat_computer_lords_after_load() {
    const GameStateArea& g = players.game_state;
    NetSession& n = net_session;
    // Saves of single-player games, and those written before the table was kept, seat nobody.
    if (g.saved_game_type != NET_MODE_NETWORK && g.saved_game_type != NET_MODE_SKIRMISH_SETUP)
        return;
    n.computer_slots[0] = 0;
    for (int32_t s = 1; s < kPlayerRows; ++s) {
        const int32_t lord = g.saved_computer_slots[size_t(s)];
        // The saved lord must be in range and agree with the player record, so a saved 2 is seated
        // only where ai_lord is 3. Otherwise the slot is emptied.
        const bool plays = lord >= SK_RAT && lord <= SK_ABBOT && players[s].ai_lord == lord + 1;
        n.computer_slots[size_t(s)] = plays ? lord : 0;
    }
    if (g.saved_game_type == NET_MODE_SKIRMISH_SETUP) n.net_mode = NET_MODE_SKIRMISH_SETUP;
}

void AiLords::construct() {
    *this = {};
    // The assignment above has just zeroed the table, so the personalities must be filled after
    // it.
    init_personalities();
}

void AiLords::clear_personalities() {
    for (LordPersonality& slot : personalities)
        slot.fill(0);
}

const LordPersonality& AiLords::personality(int32_t player) const {
    if (player < 1 || player >= kPlayerRows) return personalities[0];
    // A human's ai_lord of 0 gives -1 here and falls back to the all-zero slot, so callers can
    // index the result without a check.
    const int32_t lord = players[player].ai_lord - 1;
    if (lord < 1 || lord > SK_ABBOT) return personalities[0];
    return personalities[size_t(lord)];
}

// The schedule reads only saved state, so every machine of a game hands out the same turns in
// the same ticks.
void AiLords::tick() {
    const GameStateArea& g = players.game_state;
    // The bands' step waits for a counter value of its own, outside the player numbers.
    if (g.ai_turn[AI_TURN_BUILD] == kRegisteredTribesTurn) run_registered_tribes();
    for (int32_t p = 1; p < kPlayerRows; ++p) {
        const PlayerRecord& r = players[p];
        if (r.ai_lord == 0 || r.game_result != 0 || r.lord_killed != 0) continue;
        const bool peace = g.peace_countdown != 0;
        if (g.ai_turn[AI_TURN_BUILD] == p) {
            // During peace a lord still trades and runs his raiders, but recruits nobody and
            // builds no engines.
            if (!peace) {
                recruit_troops(p);
                recruit_response_troops(p);
                recruit_army(p);
                build_field_engines(p);
                assign_defenders(p);
                build_tower_engines(p);
                hire_engineer_on_request(p);
            }
            market_turn(p);
            run_raiders(p);
        }
        const bool defence_turn = g.ai_turn[AI_TURN_DEFENCE] == p;
        if (g.ai_turn[AI_TURN_ARMY] == p) {
            if (!peace) staff_oil_smelter(p);
            run_defenders(p);
            run_attack(p);
            set_tax_and_rations(p);
            request_food_stocks(p);
            // A month start gives the DEFENCE turn too, which runs the full update.
            if (!defence_turn) update_recruit_mode(p, 0);
            for (int32_t PlayerRecord::*cooldown : kAiSpeechCooldowns)
                if (players[p].*cooldown > 0) --(players[p].*cooldown);
        }
        if (defence_turn) {
            world_map.count_moat_sites_per_player();
            run_guard_group(p);
            run_response_group(p);
            update_recruit_mode(p, 1);
            choose_attack_target(p);
            PlayerRecord& w = players[p];
            // Read after the full recruit update above, so the flag follows the mode as that
            // update left it.
            w.ai_rich = w.ai_recruit_mode == AI_RECRUIT_RAIDERS ||
                                w.goods[GOODS_GOLD] > personality(p)[kRichGold]
                            ? 1
                            : 0;
        }
    }
}

bool ai_can_spare_goods(int32_t player, int32_t kind, int32_t amount) {
    if (player < 1 || player > 8 || kind <= 0 || kind >= GOODS_KIND_COUNT) return false;
    // A human's stock is not looked at. For a computer lord with a reserve of 10, a request for 20
    // needs at least 30 in stock.
    if (!net_session.is_computer_slot(player)) return true;
    if (kind == GOODS_GOLD) return false;
    constexpr size_t kKeptFromAllies = 41;  // personality int
    return players[player].goods[size_t(kind)] >=
           amount + ai_lords.personality(player)[kKeptFromAllies];
}
