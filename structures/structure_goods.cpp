/*
 * Keeps goods in yards, granaries and armouries, and each player's totals beside them. The stock
 * in the structures is the source: most changes write a structure's goods, refresh its derived
 * fields with recount_structure_goods, then rebuild the owner's totals from finished structures.
 * Gold lies in no store, so it lives in the player's record alone and the recounts carry it
 * across. store_goods asks goods_room first and places goods through change_stored_goods, while
 * take_goods writes the structures itself. The find functions only choose a row and move nothing.
 */
#include <algorithm>

#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/world_map.h"

namespace {

// Shared by all the foods in one granary.
constexpr int32_t kGranaryCapacity = 250;
// Shared by all the kinds in one armoury; a yard is limited by goods_slot_capacity instead.
constexpr int32_t kArmouryCapacity = 50;
constexpr int32_t kDisplayTimer = 600;
// Reported as the room for gold whatever the treasury already holds.
constexpr int32_t kGoldRoom = 1000000;

// Row 0 of the player table is not a player.
bool is_player(int32_t player) {
    return player >= 1 && player < kPlayerRows;
}

bool is_storage_type(int32_t type) {
    return type == STRUCT_GOODS_YARD || type == STRUCT_ARMOURY || type == STRUCT_GRANARY;
}

bool is_editor_play() {
    return game_session.game_mode == GAME_MODE_EDITOR_PLAY;
}

// Counts kind 0 too, unlike goods_total, which starts from kind 1.
int32_t sum_all_kinds(const Structure& s) {
    int32_t sum = 0;
    for (int32_t v : s.goods)
        sum += v;
    return sum;
}

}  // namespace

// Adds up the room in the player's finished stores for this kind. -1 means there is no such store,
// 0 that those standing are full or hold something else.
int32_t StructureTable::goods_room(int32_t player, int32_t kind) const {
    if (kind == GOODS_GOLD) return kGoldRoom;
    const int32_t store = goods_store_type_of(kind);
    if (store == 0 || !is_player(player)) return -1;
    int32_t room = -1;
    for (int32_t row = 1; row < row_limit; ++row) {
        if (!is_finished_of(row, player, store)) continue;
        const Structure& s = rows[size_t(row)];
        // The first finished store lifts the answer from -1 to 0, even if it adds no room.
        room = std::max(room, 0);
        if (store == STRUCT_ARMOURY) {
            room += armoury_room(row);
        } else if (store == STRUCT_GRANARY) {
            // Any food uses up the space: a granary with 230 goods of mixed kinds has room for 20
            // more.
            room += std::max(0, kGranaryCapacity - s.goods_total);
        } else if (s.goods_total == 0) {
            // An empty yard can take a full load of any kind; one holding a different kind adds
            // nothing.
            room += goods_slot_capacity(kind);
        } else if (s.goods[size_t(kind)] > 0) {
            room += std::max(0, goods_slot_capacity(kind) - s.goods[size_t(kind)]);
        }
    }
    return room;
}

// Refuses the whole amount, storing nothing, when the combined room is too small. Because a
// missing store counts as -1, even an amount of 0 returns 0 then.
int32_t StructureTable::store_goods(int32_t player, int32_t kind, int32_t amount) {
    if (goods_room(player, kind) < amount) return 0;
    if (amount <= 0) return 1;
    if (kind == GOODS_GOLD) {
        players[player].goods[GOODS_GOLD] += amount;
        return 1;
    }
    const int32_t store = goods_store_type_of(kind);
    if (store == STRUCT_ARMOURY) {
        // One armoury that can take everything is preferred. With 45 and 20 held, 10 bows go to
        // the second; with 45 and 43 held, neither fits them, so 5 go into each.
        int32_t whole = 0;
        for (int32_t row = 1; row < row_limit && !whole; ++row)
            whole = armoury_has_room(row, 0, player, amount);
        if (whole) {
            change_stored_goods(whole, rows[size_t(whole)].serial, kind, amount, kArmouryCapacity,
                                1);
            return 1;
        }
        for (int32_t row = 1; row < row_limit && amount > 0; ++row) {
            // armoury_has_room tests the sum of all kinds, which change_stored_goods does not: it
            // compares just this kind with the capacity.
            while (
                amount > 0 && armoury_has_room(row, 0, player, 1) &&
                change_stored_goods(row, rows[size_t(row)].serial, kind, 1, kArmouryCapacity, 1)) {
                --amount;
            }
        }
        return 1;
    }
    if (store == STRUCT_GRANARY) {
        for (int32_t row = 1; row < row_limit && amount > 0; ++row) {
            if (!is_finished_of(row, player, STRUCT_GRANARY)) continue;
            // The room is measured once and counted down with each unit, keeping the granary's
            // total within its limit.
            for (int32_t n = room_left(row, 0, kGranaryCapacity); n > 0 && amount > 0; --n) {
                change_stored_goods(row, rows[size_t(row)].serial, kind, 1, kGranaryCapacity, 1);
                --amount;
            }
        }
        recount_player_goods(player);
        return 1;
    }
    const int32_t capacity = goods_slot_capacity(kind);
    // Yards that already hold the kind fill first, then empty ones.
    for (int32_t pass = 0; pass < 2; ++pass) {
        for (int32_t row = 1; row < row_limit; ++row) {
            if (!is_finished_of(row, player, STRUCT_GOODS_YARD)) continue;
            const Structure& s = rows[size_t(row)];
            const bool wanted =
                pass == 0 ? s.goods_total != 0 && s.goods[size_t(kind)] > 0 : s.goods_total == 0;
            if (!wanted) continue;
            // The call returns 0 once the slot is full, which ends the loop and moves on to the
            // next yard.
            while (amount > 0 && change_stored_goods(row, s.serial, kind, 1, capacity, 1)) {
                --amount;
            }
            if (amount == 0) return 1;
        }
    }
    recount_player_goods(player);
    return 0;
}

// Changes one kind in one structure, wholly or not at all. A commit of 0 only asks whether the
// change would fit. A capacity of 0 empties the kind, ignoring delta and commit, and returns 0
// although it has acted.
int32_t StructureTable::change_stored_goods(int32_t row, int32_t serial, int32_t kind,
                                            int32_t delta, int32_t capacity, int32_t commit) {
    if (!matches(row, serial) || uint32_t(kind) >= uint32_t(kGoodsKindCount)) return 0;
    Structure& s = rows[size_t(row)];
    const bool storage = is_storage_type(s.type) && is_player(s.owner);
    if (capacity == 0) {
        // Emptying a storage place takes its stock out of the owner's totals as well.
        if (storage) {
            int32_t& total = players[s.owner].goods[size_t(kind)];
            total = std::max(0, total - s.goods[size_t(kind)]);
        }
        // Cleared only after the owner's total was lowered, since that step reads the old amount.
        s.goods[size_t(kind)] = 0;
        recount_structure_goods(row);
        return 0;
    }
    const int32_t now = s.goods[size_t(kind)] + delta;
    // With 48 held, a delta of 5 and a capacity of 50, the 53 is refused and nothing changes.
    if (now < 0 || now > capacity) return 0;
    if (!commit) return 1;
    // The new amount must be in place first, because both recounts below read it back from the
    // structure.
    s.goods[size_t(kind)] = now;
    if (storage) players[s.owner].goods[size_t(kind)] += delta;
    recount_structure_goods(row);
    // Rebuilds the owner's totals and, in the same walk, raises the timers of the local player's
    // finished structures of this type.
    recount_goods_raising_timers(s.owner, s.type, kDisplayTimer, net_session.local_slot);
    world_map.refresh_structure_tiles(row);
    return 1;
}

// Takes from the stores in row order until the amount is met; a shortfall is not reported. With
// plan_only, the stock stays put and planned_take notes each store's share.
void StructureTable::take_goods(int32_t player, int32_t kind, int32_t amount, int32_t plan_only) {
    if (kind <= 0 || kind >= kGoodsKindCount || !is_player(player)) return;
    PlayerRecord& p = players[player];
    // In this mode the amount is booked against pending_goods, and no structure is touched.
    if (is_editor_play()) {
        if (!plan_only) p.pending_goods[size_t(kind)] -= amount;
        return;
    }
    if (kind == GOODS_GOLD) {
        if (!plan_only) p.goods[GOODS_GOLD] -= amount;
        return;
    }
    const int32_t store = goods_store_type_of(kind);
    bool any = false;
    int32_t left = amount;
    for (int32_t row = 1; row < row_limit; ++row) {
        if (!is_finished_of(row, player, store)) continue;
        Structure& s = rows[size_t(row)];
        int32_t& held = s.goods[size_t(kind)];
        if (held <= 0) continue;
        any = true;
        // Stores of 10 and 30 asked for 25 give 10 and 15. Later stores are still visited with
        // nothing left to take, which resets their planned_take to 0.
        const int32_t taken = std::min(held, left);
        left -= taken;
        if (plan_only) {
            s.planned_take = int16_t(taken);
        } else {
            s.planned_take = 0;
            // held refers to the structure's own entry, so this must come before the recounts that
            // read it.
            held -= taken;
            p.goods[size_t(kind)] -= taken;
            recount_structure_goods(row);
            recount_player_goods(player);
        }
        world_map.refresh_structure_tiles(row);
    }
    // With no finished store holding the kind, the total is set to zero, even when only planning.
    if (!any) p.goods[size_t(kind)] = 0;
}

// Each food is cut by itself and rounded down: 25 percent of 30 is 7, and 25 percent of 3 is
// nothing.
void StructureTable::take_food_percent(int32_t player, int32_t percent) {
    if (!is_player(player)) return;
    for (int32_t kind = GOODS_BREAD; kind <= GOODS_APPLES; ++kind)
        take_goods(player, kind, percent * players[player].goods[size_t(kind)] / 100, 0);
}

// Takes the structure's stock out of its owner's totals but leaves the stock in the structure. The
// closing recount adds up finished structures again, so the stock stays out only if the state has
// already left finished.
void StructureTable::forget_stored_goods(int32_t row) {
    if (!is_row(row)) return;
    const Structure& s = rows[size_t(row)];
    if (!is_storage_type(s.type) || !is_player(s.owner)) return;
    PlayerRecord& p = players[s.owner];
    for (int32_t kind = 1; kind < kGoodsKindCount; ++kind) {
        if (s.goods[size_t(kind)] != 0) {
            p.goods[size_t(kind)] = std::max(0, p.goods[size_t(kind)] - s.goods[size_t(kind)]);
        }
    }
    recount_player_goods(s.owner);
}

// Derives the total, kind and capacity from the goods array, so it must follow each change there.
// An empty structure gets zeros, which the yard code reads as free for any kind. The row is not
// checked here.
void StructureTable::recount_structure_goods(int32_t row) {
    Structure& s = rows[size_t(row)];
    s.goods_total = 0;
    s.goods_capacity = 0;
    s.goods_kind = 0;
    for (int32_t kind = 1; kind < kGoodsKindCount; ++kind)
        s.goods_total += s.goods[size_t(kind)];
    // The lowest-numbered kind held wins; where foods are mixed, goods_kind names just the first
    // of them.
    for (int32_t kind = 1; kind < kGoodsKindCount; ++kind) {
        if (s.goods[size_t(kind)] != 0) {
            s.goods_capacity = goods_slot_capacity(kind);
            s.goods_kind = int16_t(kind);
            break;
        }
    }
}

// Type -1 and value 0 leave only the recounting half of the shared walk.
void StructureTable::recount_player_goods(int32_t player) {
    recount_goods_raising_timers(player, -1, 0, 0);
}

// Does two jobs in one walk over finished structures: rebuilds the totals of player and raises the
// timers of timer_player, who may be someone else. A player out of range skips the first job.
void StructureTable::recount_goods_raising_timers(int32_t player, int32_t type, int32_t value,
                                                  int32_t timer_player) {
    const bool recount = is_player(player);
    // Row 0 merely gives the reference something valid to name; nothing is written to it, as each
    // write depends on recount.
    PlayerRecord& p = players[recount ? player : 0];
    const int32_t gold = p.goods[GOODS_GOLD];
    if (recount) p.goods.fill(0);
    for (int32_t row = 1; row < row_limit; ++row) {
        Structure& s = rows[size_t(row)];
        if (s.state != STRUCT_STATE_FINISHED) continue;
        if (s.owner == timer_player && s.type == type)
            s.display_timer = int16_t(std::max<int32_t>(s.display_timer, value));
        if (!recount || s.owner != player) continue;
        // An empty range, so structures that are not stores add nothing.
        int32_t first = 0, last = -1;
        if (s.type == STRUCT_GRANARY) first = GOODS_BREAD, last = GOODS_APPLES;
        // Kind 1 in a yard is not counted into the player's totals.
        if (s.type == STRUCT_GOODS_YARD) first = GOODS_WOOD, last = GOODS_FLOUR;
        if (s.type == STRUCT_ARMOURY) first = GOODS_BOWS, last = GOODS_METAL_ARMOUR;
        for (int32_t kind = first; kind <= last; ++kind)
            p.goods[size_t(kind)] += s.goods[size_t(kind)];
    }
    if (recount) p.goods[GOODS_GOLD] = gold;
}

// Rebuilds the totals of each player without touching timers. It adds every kind a storage
// structure holds, so kind 1 in a yard counts here, unlike in recount_goods_raising_timers.
void StructureTable::recount_all_player_goods() {
    for (int32_t player = 1; player < kPlayerRows; ++player) {
        PlayerRecord& p = players[player];
        const int32_t gold = p.goods[GOODS_GOLD];
        p.goods.fill(0);
        for (int32_t row = 1; row < row_limit; ++row) {
            const Structure& s = rows[size_t(row)];
            if (s.state != STRUCT_STATE_FINISHED || s.owner != player || !is_storage_type(s.type))
                continue;
            for (int32_t kind = 0; kind < kGoodsKindCount; ++kind)
                p.goods[size_t(kind)] += s.goods[size_t(kind)];
        }
        // Written last, replacing whatever the loop added to the gold entry.
        p.goods[GOODS_GOLD] = gold;
    }
}

// A row whose serial does not match gives 0, the same answer as an empty store.
int32_t StructureTable::get_stored_goods(int32_t row, int32_t serial, int32_t kind) const {
    if (!matches(row, serial) || uint32_t(kind) >= uint32_t(kGoodsKindCount)) return 0;
    return rows[size_t(row)].goods[size_t(kind)];
}

// An empty yard accepts any kind; otherwise it must already hold this one and have space left. Row
// and kind must be valid.
int32_t StructureTable::yard_slot_accepts(int32_t row, int32_t kind) const {
    const Structure& s = rows[size_t(row)];
    if (s.goods_total == 0) return 1;
    if (s.goods[size_t(kind)] == 0) return 0;
    return s.goods[size_t(kind)] < goods_slot_capacity(kind);
}

int32_t StructureTable::room_for_goods(int32_t row, int32_t kind, int32_t capacity) const {
    const Structure& s = rows[size_t(row)];
    // Unequal figures mean that something else lies there too. A total of 12 with 5 of this kind
    // gives no room; 12 of 12 with a capacity of 48 gives 36.
    if (s.goods_total != s.goods[size_t(kind)]) return 0;
    return std::max(0, capacity - s.goods[size_t(kind)]);
}

// Measures against the total of all kinds, as mixed stores need.
int32_t StructureTable::room_left(int32_t row, int32_t, int32_t capacity) const {
    return std::max(0, capacity - rows[size_t(row)].goods_total);
}

int32_t StructureTable::armoury_room(int32_t row) const {
    const Structure& s = rows[size_t(row)];
    if (s.state != STRUCT_STATE_FINISHED || s.type != STRUCT_ARMOURY) return 0;
    return std::max(0, kArmouryCapacity - sum_all_kinds(s));
}

// Returns the row itself rather than 1, so that callers can use the answer as the armoury found.
// An amount that fills it exactly still fits.
int32_t StructureTable::armoury_has_room(int32_t row, int32_t, int32_t player,
                                         int32_t amount) const {
    if (!is_row(row) || !is_finished_of(row, player, STRUCT_ARMOURY)) return 0;
    return kArmouryCapacity - sum_all_kinds(rows[size_t(row)]) >= amount ? row : 0;
}

void StructureTable::raise_display_timer(int32_t type, int32_t value, int32_t player) {
    for (int32_t row = 1; row < row_limit; ++row) {
        if (!is_finished_of(row, player, type)) continue;
        int16_t& timer = rows[size_t(row)].display_timer;
        // Only ever lengthens the time; a longer one already running is kept.
        timer = int16_t(std::max<int32_t>(timer, value));
    }
}

int32_t StructureTable::find_storage_holding(int32_t kind, int32_t amount, int32_t player) const {
    const int32_t store = goods_store_type_of(kind);
    if (uint32_t(kind) >= uint32_t(kGoodsKindCount)) return 0;
    // Searches from the highest row down, and a single store must hold the full amount; stocks are
    // not added together.
    for (int32_t row = std::min(row_limit, kStructureRows) - 1; row >= 1; --row) {
        if (is_finished_of(row, player, store) && rows[size_t(row)].goods[size_t(kind)] >= amount)
            return row;
    }
    return 0;
}

// Returns 0 for kinds kept in an armoury; find_armoury_with_room serves those.
int32_t StructureTable::find_storage_with_room(int32_t kind, int32_t, int32_t player) {
    const int32_t store = goods_store_type_of(kind);
    if (store == STRUCT_GOODS_YARD) {
        const int32_t capacity = goods_slot_capacity(kind);
        for (int32_t row = 1; row < row_limit; ++row) {
            // Started yards come first, so an empty one is used only when no other has space for
            // the kind.
            const int32_t held = rows[size_t(row)].goods[size_t(kind)];
            if (is_finished_of(row, player, store) && held > 0 && held < capacity) return row;
        }
        for (int32_t row = 1; row < row_limit; ++row) {
            if (is_finished_of(row, player, store) && rows[size_t(row)].goods_total == 0)
                return row;
        }
        return 0;
    }
    if (store == STRUCT_GRANARY) {
        for (int32_t row = 1; row < row_limit; ++row) {
            // The access test comes last, so only finished granaries with space reach it.
            if (is_finished_of(row, player, store) &&
                rows[size_t(row)].goods_total < kGranaryCapacity && check_access_tile(row, 1))
                return row;
        }
    }
    return 0;
}

// An armoury being removed would lose what it is given, so only standing ones take goods.
int32_t StructureTable::find_armoury_with_room(int32_t row, int32_t player, int32_t,
                                               int32_t amount) {
    // A given row is tested for room alone, without the access check that the search makes.
    if (row != 0) return armoury_has_room(row, 0, player, amount);
    for (int32_t r = 1; r < row_limit; ++r) {
        const Structure& s = rows[size_t(r)];
        if (s.type != STRUCT_ARMOURY || s.state == STRUCT_STATE_FREE ||
            s.state == STRUCT_STATE_REMOVING)
            continue;
        if (check_access_tile(r, 1) && armoury_has_room(r, 0, player, amount)) return r;
    }
    return 0;
}
