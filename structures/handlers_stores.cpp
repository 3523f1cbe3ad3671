// The stores: goods a player receives without a carrier wait in his pending goods, and the stores
// take them in a unit at a time so that the stocks fill up where they are seen. The armoury and
// the granary open their door while goods come in and show their piles through it.
#include <algorithm>
#include <array>
#include <span>

#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/handler_parts.h"
#include "structures/handler_shape.h"
#include "structures/store_piles.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/world_map.h"

namespace {

constexpr int32_t kIntakePeriod = 4;
constexpr int32_t kDoorOpenTicks = 100;
constexpr int32_t kGranaryHolds = 250;
constexpr int32_t kArmouryHolds = 50;
// Below these the computer lords think a store low.
constexpr int32_t kArmouryLow = 10;
constexpr int32_t kGranaryLow = 230;

struct PileKind {
    int32_t kind;
    int32_t most;   // units one pile shows
    int32_t frame;  // added to the units shown
};

// In the order that wins ties.
constexpr PileKind kArmouryPileKinds[] = {
    {GOODS_BOWS, 16, 32},        {GOODS_CROSSBOWS, 16, 48},       {GOODS_SPEARS, 16, 64},
    {GOODS_PIKES, 16, 80},       {GOODS_MACES, 16, 96},           {GOODS_SWORDS, 16, 112},
    {GOODS_METAL_ARMOUR, 16, 0}, {GOODS_LEATHER_ARMOUR, 16, 128},
};
constexpr PileKind kGranaryPileKinds[] = {
    {GOODS_BREAD, 32, 0},
    {GOODS_CHEESE, 16, 160},
    {GOODS_MEAT, 16, 176},
    {GOODS_APPLES, 8, 152},
};

template <size_t N>
std::array<int32_t, N> choose_piles(const Structure& s, std::span<const PileKind> kinds) {
    std::array<int32_t, 25> left{};
    for (const PileKind& k : kinds)
        left[size_t(k.kind)] = s.goods[size_t(k.kind)];
    std::array<int32_t, N> frames{};
    for (int32_t& frame : frames) {
        const PileKind* best = nullptr;
        for (const PileKind& k : kinds)
            if (left[size_t(k.kind)] > 0 &&
                (best == nullptr || left[size_t(k.kind)] > left[size_t(best->kind)]))
                best = &k;
        if (best == nullptr) break;
        const int32_t shown = std::min(left[size_t(best->kind)], best->most);
        left[size_t(best->kind)] -= shown;
        frame = shown + best->frame;
    }
    return frames;
}

int32_t held_of(const Structure& s, int32_t first, int32_t last) {
    int32_t held = 0;
    for (int32_t kind = first; kind <= last; ++kind)
        held += s.goods[size_t(kind)];
    return held;
}

// The armoury and the granary each take one unit of every kind they have room for on an intake
// turn, every building of the player, and open their door for a while.
void take_pending_into(int32_t first, int32_t last, int32_t holds) {
    Structure& s = structure_table[current_structure];
    if (!takes_pending_goods(s)) return;
    PlayerRecord& owner = players[s.owner];
    bool moved = false;
    for (int32_t kind = first; kind <= last; ++kind) {
        if (owner.pending_goods[size_t(kind)] <= 0) continue;
        if (held_of(s, first, last) >= holds) break;
        --owner.pending_goods[size_t(kind)];
        ++s.goods[size_t(kind)];
        s.display_timer = kDoorOpenTicks;
        moved = true;
    }
    if (!moved) return;
    structure_table.recount_structure_goods(current_structure);
    structure_table.recount_player_goods(s.owner);
}

// The door opens for the stores the local player looks after (his team's, and in a network game
// the computer's, which nobody else runs): a view word on each machine, which the simulation never
// reads and the structure checksum leaves out. Other stores keep their door as it is.
void step_store_door(Structure& s) {
    const int32_t owner = s.owner;
    const bool looked_after = players.same_team(owner, net_session.local_slot) ||
                              (net_session.in_network_game() && owner >= 0 && owner < kSlotCount &&
                               net_session.computer_slots[size_t(owner)] != 0);
    if (!looked_after) return;
    if (s.display_timer > 0) {
        s.worker_inside = 1;
        --s.display_timer;
    } else if (structure_table.door_step != 0) {
        s.worker_inside = 0;
    }
    structure_table.step_door_fade(current_structure);
}

void refresh_door_look(Structure& s) {
    if (s.worker_inside == s.drawn_look) return;
    world_map.refresh_structure_tiles(current_structure);
    s.drawn_look = s.worker_inside;
}

}  // namespace

std::array<int32_t, kArmouryPiles> armoury_pile_frames(const Structure& s) {
    return choose_piles<kArmouryPiles>(s, kArmouryPileKinds);
}

std::array<int32_t, kGranaryPiles> granary_pile_frames(const Structure& s) {
    return choose_piles<kGranaryPiles>(s, kGranaryPileKinds);
}

bool takes_pending_goods(const Structure& s) {
    const int32_t mode = game_session.game_mode;
    return game_session.turn % kIntakePeriod == 0 && mode != GAME_MODE_MAP_EDITOR &&
           mode != GAME_MODE_EDITOR_PLAY && s.owner >= 1 && s.owner < kPlayerRows &&
           players[s.owner].intake_pause == 0;
}

// One yard of the player takes one unit of each kind it has room for in a tick; the other yards
// wait for the next intake turn.
void tick_goods_yard() {
    static constexpr int32_t kYardKinds[] = {GOODS_WOOD,  GOODS_HOPS,  GOODS_STONE, GOODS_IRON,
                                             GOODS_PITCH, GOODS_WHEAT, GOODS_ALE,   GOODS_FLOUR};
    Structure& s = structure_table[current_structure];
    s.work_state = 0;
    if (!takes_pending_goods(s)) return;
    PlayerRecord& owner = players[s.owner];
    if (owner.intake_done != 0) return;
    bool moved = false;
    for (const int32_t kind : kYardKinds) {
        if (owner.pending_goods[size_t(kind)] <= 0 ||
            !structure_table.yard_slot_accepts(current_structure, kind))
            continue;
        --owner.pending_goods[size_t(kind)];
        ++s.goods[size_t(kind)];
        structure_table.recount_structure_goods(current_structure);
        owner.intake_done = 1;
        world_map.refresh_structure_tiles(current_structure);
        moved = true;
    }
    if (moved) structure_table.recount_player_goods(s.owner);
}

void tick_armoury() {
    register_structure(current_structure);
    take_pending_into(GOODS_BOWS, GOODS_METAL_ARMOUR, kArmouryHolds);
    Structure& s = structure_table[current_structure];
    if (s.owner < 0 || s.owner >= kPlayerRows) return;
    if (held_of(s, GOODS_BOWS, GOODS_METAL_ARMOUR) < kArmouryLow)
        players[s.owner].ai_armouries_stocked = 0;
    step_store_door(s);
    s.work_state = 0;
    s.layers_on = 0;
    s.extra_frame[0] = s.extra_frame[2] = s.extra_frame[8] = 0;
    s.flag_frame = 0;
    // In a network game the flag waves in a slot of its own, as the last pile takes flag_frame.
    if (net_session.in_network_game()) {
        wave_owner_flag(s);
        s.extra_frame[7] = s.flag_frame;
        s.flag_frame = 0;
    }
    refresh_door_look(s);
    if (s.worker_inside == 0) return;
    s.layers_on = 1;
    const std::array<int32_t, kArmouryPiles> piles = armoury_pile_frames(s);
    s.extra_frame[0] = piles[0];
    s.extra_frame[2] = piles[1];
    s.extra_frame[8] = piles[2];
    s.flag_frame = piles[3];
}

void tick_granary() {
    register_structure(current_structure);
    take_pending_into(GOODS_BREAD, GOODS_APPLES, kGranaryHolds);
    Structure& s = structure_table[current_structure];
    if (s.owner < 0 || s.owner >= kPlayerRows) return;
    PlayerRecord& owner = players[s.owner];
    const int32_t held = held_of(s, GOODS_BREAD, GOODS_APPLES);
    if (held < kGranaryLow) owner.ai_granaries_stocked = 0;
    step_store_door(s);
    s.work_state = 0;
    s.layers_on = 0;
    s.layer_frame.fill(0);
    s.extra_frame.fill(0);
    s.flag_step = s.flag_frame = s.top_frame = 0;
    // What the people may eat: every granary adds its food each tick to counts the players'
    // update cleared, leaving out the kinds the lord keeps back. The piles still show them.
    for (int32_t kind = GOODS_BREAD; kind <= GOODS_APPLES; ++kind) {
        const size_t i = size_t(kind - GOODS_BREAD);
        const int32_t units = owner.food_off[i] != 0 ? 0 : s.goods[size_t(kind)];
        owner.granary_food[i] += units;
        owner.food_in_store += units;
    }
    refresh_door_look(s);
    if (held <= 0 || s.worker_inside == 0) return;
    s.layers_on = 1;
    const std::array<int32_t, kGranaryPiles> piles = granary_pile_frames(s);
    // The pile slots the map view draws, in order.
    std::array<int32_t*, kGranaryPiles> slots = {
        &s.layer_frame[0], &s.layer_frame[1], &s.layer_frame[2], &s.layer_frame[3],
        &s.extra_frame[0], &s.extra_frame[1], &s.extra_frame[2], &s.extra_frame[3],
        &s.extra_frame[4], &s.extra_frame[5], &s.extra_frame[6], &s.extra_frame[7],
        &s.extra_frame[8], &s.flag_step,      &s.flag_frame,     &s.top_frame};
    for (size_t i = 0; i < slots.size(); ++i)
        *slots[i] = piles[i];
}
