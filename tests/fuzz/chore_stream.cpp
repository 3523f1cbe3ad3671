// Fuzz target: a stream of chores from three machines (one of them without a slot) and from this
// one, applied to a small painted map over many ticks. Whatever the bytes, no handler may read or
// write outside its tables, every chore stored is applied or skipped within its turns (none is
// lost to a full ring), and at most a hundred run in one tick.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "chimps/chimp_table.h"
#include "chimps/sector_map.h"
#include "net/chore_services.h"
#include "net/game_setup.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "tests/fuzz/driver/world_snapshot.h"
#include "world/fly_table.h"
#include "world/map_rows.h"
#include "world/world_map.h"
#include "world/world_saved_state.h"

namespace {

constexpr int32_t kIds[4] = {11, 22, 33, 44};  // slots 1 and 2, no slot, slot 4
constexpr int32_t kPaintedSide = 24;
constexpr int32_t kCorner = 190;  // the painted square starts here, inside the diamond
constexpr int32_t kLatestDue = 64;

void put16(uint8_t* at, int32_t v) {
    const int16_t w = int16_t(v);
    std::memcpy(at, &w, 2);
}

// A corner of the map with heights, walls of two owners, structures, chimps, tribes and flies of
// players 1, 2 and the computer lord in slot 3.
void paint_small_map() {
    WorldMap& w = world_map;
    auto tile = [](int32_t x, int32_t y) {
        return size_t(map_rows.tile_index(kCorner + x, kCorner + y));
    };
    for (int32_t y = 0; y < kPaintedSide; ++y) {
        for (int32_t x = 0; x < kPaintedSide; ++x) {
            const size_t t = tile(x, y);
            w.height_layer[t] = uint8_t((x * 7 + y * 3) % 90);
            if ((x + y) % 9 == 0) {
                w.logic_layer[t] |= LOGIC_WALL;
                w.owner_layer[t] = uint8_t(1 + (x % 3));
            }
        }
    }
    for (int32_t row = 1; row <= 12; ++row) {
        uint8_t* s = structure_table.stored_row(row);
        const int32_t x = 2 * row % kPaintedSide, y = row % kPaintedSide;
        put16(s + 208, 2);
        put16(s + 210, row * 7 % 110);
        put16(s + 214, 1 + row % 3);
        put16(s + 216, row);
        put16(s + 238, kCorner + x);
        put16(s + 240, kCorner + y);
        w.structure_layer[tile(x, y)] = int16_t(row);
    }
    for (int32_t row = 1; row <= 30; ++row) {
        Chimp& c = chimp_table[row];
        c.status = CHIMP_STATUS_ALIVE;
        c.type = int16_t(row % 3 == 0 ? 41 : row * 5 % 80);
        c.player = int16_t(1 + row % 3);
        c.tile_x = int16_t(kCorner + row % kPaintedSide);
        c.tile_y = int16_t(kCorner + row * 3 % kPaintedSide);
    }
    for (int32_t row = 1; row <= 9; ++row)
        put16(tribe_table.stored_row(row) + 4, 1 + row % 3);
    for (int32_t row = 25; row < 40; ++row)
        fly_table.rows[size_t(row)].owner = int16_t(1 + row % 3);
}

// The world every input starts from; its set-up is far dearer than most streams.
void set_up_world() {
    // Cleared in place: these tables are too large for a temporary.
    sector_map.construct();
    std::memset(&world_saved_state, 0, sizeof world_saved_state);
    fly_table.clear_flies();
    world_map.reset_world();
    world_map.set_map_size(400);
    players.construct();
    chimp_table.construct();
    tribe_table.construct();
    structure_table.construct();
    placement_undo = {};
    game_setup = {};
    paint_small_map();
}

fuzz::WorldSnapshot& new_world() {
    static fuzz::WorldSnapshot* world = [] {
        set_up_world();
        auto* kept = new fuzz::WorldSnapshot;
        kept->keep_game_state();
        kept->take();
        kept->track_writes();
        return kept;
    }();
    return *world;
}

void start_game() {
    new_world().begin_input();
    net_session.init();
    chore_services = default_chore_services();
    NetSession& n = net_session;
    n.net_mode = NET_MODE_NETWORK;
    n.local_slot = 1;
    n.local_player_id = kIds[0];
    n.slot_player_ids[1] = kIds[0];
    n.slot_player_ids[2] = kIds[1];
    n.slot_player_ids[4] = kIds[3];
    n.computer_slots[3] = 5;
    n.chore_latency = 3;
    game_session.turn = 1;
}

// Due chores whose issuer holds a slot; those of an issuer without one are skipped, not run, and
// late ones refused.
int32_t due_now() {
    const NetSession& n = net_session;
    int32_t due = 0;
    auto count = [&](const Chore& c) {
        due += chore_is_pending(c.status) && c.due_turn <= game_session.turn &&
               n.slot_of_player(c.player_id) != 0 && !n.is_late_chore(c);
    };
    for (const Chore& c : n.chore_ring)
        count(c);
    for (const Chore& c : n.chore_overflow)
        count(c);
    return due;
}

void tick() {
    const int32_t before = due_now();
    net_session.run_due_chores();
    // At most a hundred run; the rest stay due.
    if (due_now() != (before > kMaxDueChores ? before - kMaxDueChores : 0)) std::abort();
    if (chore_is_pending(net_session.immediate_chore.status)) std::abort();
    ++game_session.turn;
}

void play(const uint8_t* data, size_t size) {
    start_game();
    NetSession& n = net_session;
    size_t at = 0;
    auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    while (at < size) {
        switch (next() % 4) {
            case 0: {  // a chore from another machine (or from this one, echoed)
                const int32_t type = next();
                const int32_t sender = kIds[next() % 4];
                const uint8_t due = next();
                const int32_t due_turn = due == 255 ? 0 : game_session.turn + due % kLatestDue;
                const size_t length = std::min<size_t>(next() * 8 + next() % 8, size - at);
                n.store_received_chore(type, sender, due_turn, std::span(data + at, length));
                at += length;
                break;
            }
            case 1: {  // a chore issued here from arbitrary argument words
                const int32_t type = next() % CHORE_TYPE_COUNT;
                for (int32_t& word : n.chore_args) {
                    uint32_t v = 0;
                    for (int i = 0; i < 4; ++i)
                        v |= uint32_t(next()) << (8 * i);
                    word = int32_t(v);
                }
                n.issue_chore(type);
                break;
            }
            case 2:
                tick();
                break;
            default:  // single player takes the same road, acting for the local slot
                n.net_mode = n.net_mode == NET_MODE_NETWORK ? NET_MODE_SINGLE : NET_MODE_NETWORK;
                break;
        }
    }
    // Every chore stored comes due within its latest turn and runs, a hundred a tick at most.
    const int32_t pending = n.count_pending_chores();
    for (int32_t i = 0; i < kLatestDue + pending / kMaxDueChores + 2; ++i)
        tick();
    if (n.count_pending_chores() != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::run_input(new_world(), [&] { play(data, size); });
    return 0;
}
