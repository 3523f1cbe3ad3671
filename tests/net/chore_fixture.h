#pragma once
// A small game for the chore tests: services recorded, chores due at once, a fresh 400 map, and a
// few owned rows painted into the stored tables near the middle of the map.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "chimps/chimp_table.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "structures/structure_table.h"
#include "tests/support/chore_recorder.h"
#include "tests/support/game_fixture.h"
#include "tests/support/map_painter.h"
#include "world/fly_table.h"
#include "world/map_rows.h"
#include "world/world_map.h"
#include "world/world_saved_state.h"

constexpr int32_t kLocalId = 11;
constexpr int32_t kPeerId = 22;

inline int32_t half_row_start(int32_t row) {
    return row * 200;
}

inline void put32(uint8_t* at, int32_t v) {
    std::memcpy(at, &v, 4);
}

class ChoreTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        MapPainter map(400);
        record_chore_services();
        net_session.chore_latency = 0;
        game_session.turn = 10;
    }

    // Single player after its join: the one human in slot 1.
    static void join_single_player() {
        ASSERT_TRUE(net_session.issue_chore(CHORE_JOIN_SESSION));
        ASSERT_EQ(net_session.local_slot, 1);
    }
    // A network game of two humans: this machine in slot 1, the peer in slot 2.
    static void two_player_network_game() {
        NetSession& n = net_session;
        n.net_mode = NET_MODE_NETWORK;
        n.local_slot = 1;
        n.local_player_id = kLocalId;
        n.slot_player_ids[1] = kLocalId;
        n.slot_player_ids[2] = kPeerId;
    }

    static void paint_structure(int32_t row, int32_t owner, int32_t type, int32_t serial, int32_t x,
                                int32_t y) {
        Structure& s = structure_table[row];
        s.state = STRUCT_STATE_FINISHED;
        s.type = int16_t(type);
        s.owner = int16_t(owner);
        s.serial = serial;
        s.tile_x = int16_t(x);
        s.tile_y = int16_t(y);
        s.size = 1;
        world_map.structure_layer[size_t(map_rows.tile_index(x, y))] = int16_t(row);
        // The building bit placement leaves, on which the demolish check finds it standing.
        world_map.logic_layer[size_t(map_rows.tile_index(x, y))] |= LOGIC_STRUCTURE_BLOCK;
    }
    // A wall cell of the player; the owner layer holds the player less one.
    static void paint_wall(int32_t tile, int32_t owner) {
        world_map.logic_layer[size_t(tile)] |= LOGIC_WALL;
        world_map.owner_layer[size_t(tile)] = uint8_t(owner - 1);
    }
    static void paint_chimp(int32_t row, int32_t owner, int32_t type) {
        Chimp& c = chimp_table[row];
        c.status = CHIMP_STATUS_ALIVE;
        c.type = int16_t(type);
        c.player = int16_t(owner);
    }
    static void paint_tribe(int32_t row, int32_t owner) {
        put32(tribe_table.stored_row(row) + 4, owner);
        tribe_table.rows[size_t(row)].state = TRIBE_STATE_IN_USE;
    }
    // Rows of players 1 and 2 used by the tables of cases.
    static void paint_small_game() {
        paint_structure(5, 1, 32, 77, 200, 200);
        paint_structure(6, 2, 32, 78, 202, 200);
        paint_chimp(7, 1, 22);
        paint_chimp(8, 2, 22);
        paint_tribe(3, 1);
        paint_tribe(4, 2);
    }

    static void set_args(std::initializer_list<int32_t> words) {
        net_session.chore_args.fill(0);
        size_t i = 0;
        for (int32_t w : words)
            net_session.chore_args[i++] = w;
    }
    static int32_t refusals(ChoreRefusal why) { return net_session.refusals[size_t(why)]; }
};
