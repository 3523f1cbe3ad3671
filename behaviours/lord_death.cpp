// The lord's death. Outside network games it sets the words the scenario goals read; in a
// network game the killer takes part of the loser's wealth, the chat tells of it, the computer
// lords speak, and when the corpse is cleared away the loser leaves the map.
#include <algorithm>
#include <array>
#include <string>

#include "ai/lord_messages.h"
#include "behaviours/household_states.h"
#include "behaviours/lord.h"
#include "behaviours/soldier_states.h"
#include "engine/core/random_table.h"
#include "engine/sound/fx_manager.h"
#include "engine/text/text_resources.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "rules/scenario.h"
#include "structures/structure_table.h"

LordDeathHooks lord_death_hooks;

namespace {

constexpr uint8_t kDeathSettled = 99;
constexpr int32_t kNoKillerFlag = 10;
constexpr int32_t kGold = 15;
constexpr std::array<int32_t, 20> kLootKinds = {2,  3,  4,  6,  7,  8,  9,  10, 11, 12,
                                                13, 14, 17, 18, 19, 20, 21, 22, 23, 24};
constexpr int64_t kLootPercent = 25;
constexpr int64_t kLeastGold = 500, kMostGold = 100000;
constexpr int32_t kLootNoticeKind = 2, kLootNoticeHeight = 60;
constexpr int32_t kIntakePause = 160;
constexpr int32_t kChatTexts = 76, kChatFallen = 40, kChatGoldBefore = 41, kChatGoldAfter = 42;
constexpr int32_t kKeepMarkerKind = 5;
constexpr int32_t SOUND_DECIMATE = 244;
constexpr int32_t kSpeechFrame = 16;
constexpr int32_t kGamePageOfTheFallen = 10;
constexpr int16_t kCorpseFaded = 32, kCorpseTicks = 32;
constexpr auto kDeath = counted_then_held<91>(28);
constexpr std::array<const char*, 3> kVictorySpeech = {
    "general_victory3.wav", "general_victory4.wav", "general_victory5.wav"};

bool network_game() {
    return net_session.net_mode != NET_MODE_SINGLE;
}

// The killer word comes from a stored row: only players 1..8 take anything.
int32_t killer_of(const Chimp& c) {
    return c.killer_player >= 1 && c.killer_player <= 8 ? c.killer_player : 0;
}

bool seat_of(int32_t player) {
    return player >= 1 && player <= 8;
}

// The two campaign missions whose lords fall without a word in the chat.
bool silent_fall(int32_t loser) {
    if (game_session.game_mode != GAME_MODE_COMBAT_CAMPAIGN) return false;
    const int32_t mission = game_session.current_mission;
    return (mission == 19 && loser == 3) || (mission == 17 && loser == 2);
}

const char* text_or_empty(const char* text) {
    return text ? text : "";
}

void announce_fall(int32_t killer, int32_t loser, int32_t amount) {
    if (silent_fall(loser)) return;
    net_session.add_chat_message(killer, loser, text_resources.get_text(kChatTexts, kChatFallen));
    // A text is valid only until the next is asked for: the first half is copied first. The
    // chat cuts the line to its room.
    std::string line = text_or_empty(text_resources.get_text(kChatTexts, kChatGoldBefore));
    line += ' ' + std::to_string(amount) + ' ';
    line += text_or_empty(text_resources.get_text(kChatTexts, kChatGoldAfter));
    net_session.add_chat_message(killer, 0, line.c_str());
    lords_speak_on_lord_killed(killer, loser);
}

void take_loot(int32_t killer, int32_t loser) {
    PlayerRecord& k = players[killer];
    const PlayerRecord& l = players[loser];
    const int32_t amount = lord_loot_gold(l.goods[kGold]);
    ++net_session.lords_killed[size_t(killer)];
    k.goods[kGold] += amount;
    int64_t shared = 0;
    for (const int32_t kind : kLootKinds) {
        const int32_t share = lord_loot_share(l.goods[size_t(kind)]);
        k.pending_goods[size_t(kind)] += share;
        shared += share;
    }
    if (shared > 0) {
        k.loot_notice = {0, kLootNoticeKind, kLootNoticeHeight};
        k.intake_pause = kIntakePause;
    }
    net_session.gold_taken[size_t(killer)] += amount;
    // The panels show this machine's player's gold: they are drawn afresh when it is his.
    if (killer == net_session.local_slot) local_gold_paid();
    announce_fall(killer, loser, amount);
}

void settle_network_death(Chimp& c) {
    if (c.death_settled == kDeathSettled) return;
    c.death_settled = kDeathSettled;
    const GameStateArea& g = players.game_state;
    net_session.lord_death_month[size_t(c.player)] = g.game_year * 12 + g.game_month;
    const int32_t killer = killer_of(c);
    if (killer != 0 && !c.cast_out) take_loot(killer, c.player);
}

// Repeated every dying tick; it comes to the same each time.
void settle_death(Chimp& c) {
    if (network_game()) return settle_network_death(c);
    if (game_session.game_mode == GAME_MODE_MAP_EDITOR) return;
    for (int32_t p = 1; p <= 8; ++p)
        if (p != c.player && players[p].other_lord_killed == 0) players[p].other_lord_killed = 1;
    if (game_session.game_mode == GAME_MODE_MAP_PLAY &&
        scenario_saved_state.scenario_type == SCN_TYPE_JUST_BUILD)
        return;
    const int32_t killer = killer_of(c);
    players[c.player].lord_killed =
        killer != 0 && killer != net_session.local_slot ? killer : kNoKillerFlag;
}

void death_speech(const Chimp& c) {
    if (c.player == net_session.local_slot) {
        fx_manager.play_speech_file("general_warning1.wav");
    } else if (killer_of(c) != 0 && killer_of(c) == net_session.local_slot) {
        fx_manager.play_speech_file(kVictorySpeech[random_table.primary_value % 3]);
    }
}

// In a network game the fallen player leaves the map with all he had.
void take_player_out(const Chimp& c) {
    PlayerRecord& r = players[c.player];
    r.lord_killed = 1;
    const KeyStructureSlot& keep = r.key_structures[kKeepSlot];
    int32_t x = keep.x, y = keep.y;
    if (structure_table.is_row(keep.structure)) {
        x = structure_table.tile_x(keep.structure);
        y = structure_table.tile_y(keep.structure);
    }
    fx_manager.play_fx_at_panned(SOUND_DECIMATE, x, y);
    r.keep_marker = {kKeepMarkerKind, int16_t(x), int16_t(y)};
    players.remove_player_assets(c.player);
    if (c.player == net_session.local_slot && lord_death_hooks.local_lord_fell)
        lord_death_hooks.local_lord_fell();
}

}  // namespace

int32_t lord_loot_gold(int64_t gold) {
    return int32_t(std::clamp(gold * kLootPercent / 100, kLeastGold, kMostGold));
}

int32_t lord_loot_share(int64_t stock) {
    return stock > 0 ? int32_t(stock * kLootPercent / 100) : 0;
}

void lord_dying(int32_t row) {
    Chimp& c = chimp_table[row];
    if (seat_of(c.player)) settle_death(c);
    c.facing = 0;
    c.frame_delay = 2;
    const int32_t m = c.enemy_lord_mark == 1 ? 128 : 0;
    if (c.frame_advanced && c.anim_frame_no == kSpeechFrame) death_speech(c);
    if (play_sequence(c, kDeath, 736 - m, 764 - m, 1)) return;
    c.ai_status = AI_STATUS_DEAD;
    c.state_counter = 0;
}

void lord_corpse(int32_t row) {
    Chimp& c = chimp_table[row];
    if (c.shade < kCorpseFaded) ++c.shade;
    if (++c.state_counter <= kCorpseTicks || c.status == CHIMP_STATUS_REMOVE) return;
    c.status = CHIMP_STATUS_REMOVE;
    if (!c.cast_out) credit_soldier_loss(row, true);
    if (network_game() && seat_of(c.player)) take_player_out(c);
}
