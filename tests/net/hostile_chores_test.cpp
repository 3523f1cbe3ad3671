/*
 * Plays chores from the other machine into the session and checks what they do. Payloads are built
 * byte by byte, stored for a turn with store_received_chore, and carried out by run_due_chores.
 * The outcome is then read from three records: the service calls noted in service_calls, the count
 * per reason in net_session.refusals, and the state checksum. The fixture gives player 1 a wall, a
 * pitch ditch and a moat site, so that chores sent by player 2 have something of another's to aim
 * at. Calls and refusals add up over runs, so a test either clears them or expects the running
 * total.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/chore_fields.h"
#include "rules/scenario.h"
#include "structures/structure_types.h"
#include "tests/net/chore_fixture.h"

namespace {

// Payload bytes from (value, width) pairs, little-endian.
std::vector<uint8_t> payload(std::initializer_list<std::pair<int64_t, int>> fields) {
    // Fields follow each other with no padding, low byte first, and a value wider than its field
    // loses its high bytes. {2500, 2} gives C4 09, and a negative value keeps its two's complement
    // form, so {-5, 2} gives FB FF.
    std::vector<uint8_t> bytes;
    // The cast to uint64_t comes before the shift, so a negative value is shifted as a plain bit
    // pattern. The width must not exceed 8, since a shift by 64 or more is undefined.
    for (const auto& [value, width] : fields)
        for (int i = 0; i < width; ++i)
            bytes.push_back(uint8_t(uint64_t(value) >> (8 * i)));
    return bytes;
}

// A called army: the 25 slot counts, then the side.
std::vector<uint8_t> army(std::initializer_list<std::pair<size_t, int32_t>> counts, int32_t side) {
    // Slots the caller does not name stay at zero but are still sent, four bytes each, so the
    // length is the same for any army.
    std::vector<std::pair<int64_t, int>> fields(kEventTroopSlots, {0, 4});
    // The slot is used as an index without a check and must be below kEventTroopSlots. A slot
    // named twice keeps the later count.
    for (const auto& [slot, n] : counts)
        fields[slot].first = n;
    // payload() takes an initializer list, which cannot be made from a vector filled at run time,
    // so the same byte split is done here.
    std::vector<uint8_t> bytes;
    for (const auto& [value, width] : fields)
        for (int i = 0; i < width; ++i)
            bytes.push_back(uint8_t(uint64_t(value) >> (8 * i)));
    // The side takes a single byte, which makes the whole payload 4 * kEventTroopSlots + 1 bytes
    // long.
    bytes.push_back(uint8_t(side));
    return bytes;
}

// One row of the refusal table: a chore as it would arrive, and the single reason it must be
// counted under.
struct HostileCase {
    // Shown by SCOPED_TRACE when a check fails. It need not be unique, as two rows are both called
    // "long payload".
    const char* what;
    int32_t type;
    // Raw bytes rather than parsed fields, so a row can be too short or too long. For
    // CHORE_RECRUIT, {22, 1} alone is one byte and a bad payload, while {22, 1}, {6, 2}, {0, 1} is
    // four bytes and a long one.
    std::vector<uint8_t> bytes;
    // Also the index into net_session.refusals at which the count of 1 is expected.
    ChoreRefusal refusal;
};

// Adds player 1's wall, ditch and moat site to the small painted game. The tests also lean on rows
// that are already there: structure 6 with serial 78 and tribe 4 are the sender's, while structure
// 5 with serial 77, tribe 3 and chimp 7 are not.
class HostileChoreTest : public ChoreTest {
protected:
    // The base set-up and the painted game come first, because the tiles and rows added afterwards
    // are written into that world.
    void SetUp() override {
        ChoreTest::SetUp();
        two_player_network_game();
        paint_small_game();
        // A wall tile of player 1.
        const size_t wall = size_t(map_rows.tile_index(230, 230));
        world_map.logic_layer[wall] |= LOGIC_WALL;
        // The value for player 1 is 1 - 1 = 0, so a zero here is an owner and not an empty mark.
        world_map.owner_layer[wall] = 0;  // the layer holds the player less one
        // A pitch ditch of player 1.
        ditch = world_map.add_pitch_ditch(1, 232, 232);
        // The row has to be above zero because the demolish cases send it negated, and minus zero
        // would no longer stand apart from a structure row.
        ASSERT_GT(ditch, 0);
        // A moat site of player 1, waiting to be dug.
        service_result("find_moat_site") = world_map.add_moat_site(1, 234, 234, 0);
        ASSERT_GT(service_result("find_moat_site"), 0);
    }
    // Kept as a positive row. CHORE_DEMOLISH_STRUCTURE takes a structure as a positive number and
    // a pitch ditch as a negative one, so the cases send -ditch.
    int32_t ditch = 0;
    // Works the checksum out afresh on each call and stores it in the session. Two results can be
    // compared to tell whether the summed state changed between the calls.
    static int32_t state_sum() {
        net_session.compute_state_checksums(1);
        return net_session.reported_checksums[1];
    }
};

// What another machine sends is outside input: each of these chores, sent by the player in slot
// 2, changes nothing on any machine and is counted with its reason.
TEST_F(HostileChoreTest, HostilePayloadsChangeNothingAndAreReported) {
    using R = ChoreRefusal;
    // Worked out again from the same coordinates SetUp uses, 230 by 230, and must stay in step
    // with them.
    const int32_t wall = map_rows.tile_index(230, 230);
    // A free tribe row whose owner word still names the sender.
    tribe_table.rows[5].player = 2;
    // Built inside the test, after SetUp, because some rows read the ditch's row and serial from
    // the live world. Most rows bend one field and keep the others good, so the count shows which
    // check fired: a refund of 100, 99 or 200 on structure 6 is refused, while 50 with the same
    // serial goes through in the next test. The army past 500 sums to 200 + 200 + 101 = 501.
    const std::vector<HostileCase> cases = {
        {"another's structure", CHORE_RECRUIT, payload({{22, 1}, {5, 2}}), R::not_owner},
        {"structure row past the table", CHORE_RECRUIT, payload({{22, 1}, {2500, 2}}),
         R::bad_payload},
        {"chimp type past the types", CHORE_RECRUIT, payload({{200, 1}, {6, 2}}), R::bad_payload},
        {"short: no structure", CHORE_RECRUIT, payload({{22, 1}}), R::bad_payload},
        {"goods kind past the goods", CHORE_SET_PRODUCT, payload({{6, 2}, {30, 1}, {78, 4}}),
         R::bad_payload},
        {"tax level 12", CHORE_SET_TAX, payload({{12, 1}}), R::bad_payload},
        {"rations 5", CHORE_SET_RATIONS, payload({{5, 1}}), R::bad_payload},
        {"market mode 2", CHORE_MARKET_TRADE, payload({{2, 1}, {3, 1}}), R::bad_payload},
        {"another's tribe moved", CHORE_MOVE_TRIBE,
         payload({{3, 2}, {200, 2}, {200, 2}, {0, 1}, {0, 1}}), R::not_owner},
        {"tribe past the table", CHORE_MOVE_TRIBE,
         payload({{2000, 2}, {200, 2}, {200, 2}, {0, 1}, {0, 1}}), R::bad_payload},
        {"a free tribe row moved", CHORE_MOVE_TRIBE,
         payload({{5, 2}, {200, 2}, {200, 2}, {0, 1}, {0, 1}}), R::bad_payload},
        {"a free tribe row ordered", CHORE_ORDER_TRIBE,
         payload({{5, 2}, {3, 1}, {0, 4}, {0, 4}, {0, 4}}), R::bad_payload},
        {"move off the map", CHORE_MOVE_TRIBE,
         payload({{4, 2}, {400, 2}, {200, 2}, {0, 1}, {0, 1}}), R::bad_payload},
        {"a human's tribe ordered", CHORE_ORDER_TRIBE,
         payload({{3, 2}, {9, 1}, {5, 4}, {77, 4}, {0, 4}}), R::not_owner},
        {"attack on a structure past the table", CHORE_ORDER_TRIBE,
         payload({{4, 2}, {9, 1}, {5000, 4}, {0, 4}, {0, 4}}), R::bad_payload},
        {"another's stance", CHORE_SET_TRIBE_STANCE, payload({{3, 2}, {1, 1}}), R::not_owner},
        {"stance 3", CHORE_SET_TRIBE_STANCE, payload({{4, 2}, {3, 1}}), R::bad_payload},
        {"waypoint 10", CHORE_SET_TRIBE_WAYPOINT, payload({{4, 2}, {200, 2}, {200, 2}, {10, 1}}),
         R::bad_payload},
        {"another's structure demolished", CHORE_DEMOLISH_STRUCTURE,
         payload({{5, 2}, {50, 1}, {77, 4}}), R::not_owner},
        {"pitch ditch past the table", CHORE_DEMOLISH_STRUCTURE,
         payload({{-5000, 2}, {50, 1}, {0, 4}}), R::bad_payload},
        {"another's pitch ditch taken up", CHORE_DEMOLISH_STRUCTURE,
         payload({{-ditch, 2}, {50, 1}, {world_map.pitch_ditches[size_t(ditch)].serial, 4}}),
         R::not_owner},
        {"refund above 100", CHORE_DEMOLISH_STRUCTURE, payload({{6, 2}, {200, 1}, {78, 4}}),
         R::not_offered},
        {"the undo's full refund in a network game", CHORE_DEMOLISH_STRUCTURE,
         payload({{6, 2}, {100, 1}, {78, 4}}), R::not_offered},
        {"a refund the tool never gives", CHORE_DEMOLISH_STRUCTURE,
         payload({{6, 2}, {99, 1}, {78, 4}}), R::not_offered},
        {"a full refund on a ditch", CHORE_DEMOLISH_STRUCTURE,
         payload({{-ditch, 2}, {100, 1}, {world_map.pitch_ditches[size_t(ditch)].serial, 4}}),
         R::not_offered},
        {"a full refund on a wall cell", CHORE_DEMOLISH_TILE,
         payload({{map_rows.tile_index(236, 236), 4}, {100, 1}}), R::not_offered},
        {"a free keep", CHORE_PLACE_STRUCTURE,
         payload({{200, 2}, {200, 2}, {60, 2}, {0, 1}, {0, 1}, {1, 2}}), R::not_offered},
        {"a ruin", CHORE_PLACE_STRUCTURE,
         payload({{200, 2}, {200, 2}, {248, 2}, {0, 1}, {0, 1}, {1, 2}}), R::not_offered},
        {"a signpost", CHORE_PLACE_STRUCTURE,
         payload({{200, 2}, {200, 2}, {59, 2}, {0, 1}, {0, 1}, {1, 2}}), R::not_offered},
        {"a pond", CHORE_PLACE_STRUCTURE,
         payload({{200, 2}, {200, 2}, {325, 2}, {0, 1}, {0, 1}, {1, 2}}), R::not_offered},
        {"an outpost from the editor", CHORE_PLACE_STRUCTURE,
         payload({{200, 2}, {200, 2}, {178, 2}, {0, 1}, {0, 1}, {1, 2}}), R::not_offered},
        {"a main gate no button offers", CHORE_PLACE_STRUCTURE,
         payload({{200, 2}, {200, 2}, {101, 2}, {0, 1}, {0, 1}, {1, 2}}), R::not_offered},
        {"a wooden gate nothing builds", CHORE_PLACE_STRUCTURE,
         payload({{200, 2}, {200, 2}, {140, 2}, {0, 1}, {0, 1}, {1, 2}}), R::not_offered},
        {"build kind past the kinds", CHORE_PLACE_STRUCTURE,
         payload({{200, 2}, {200, 2}, {9999, 2}, {0, 1}, {0, 1}, {1, 2}}), R::bad_payload},
        {"wood sold without a market", CHORE_MARKET_TRADE, payload({{1, 1}, {2, 1}}),
         R::not_offered},
        {"stone bought without a market", CHORE_MARKET_TRADE, payload({{0, 1}, {4, 1}}),
         R::not_offered},
        {"tile past the map", CHORE_DEMOLISH_TILE, payload({{90000, 4}, {50, 1}}), R::bad_payload},
        {"another's wall", CHORE_DEMOLISH_TILE, payload({{wall, 4}, {50, 1}}), R::not_owner},
        {"another's moat site called off", CHORE_DEMOLISH_TILE,
         payload({{map_rows.tile_index(234, 234), 4}, {-1, 1}}), R::not_owner},
        {"refund below the dig mark", CHORE_DEMOLISH_TILE, payload({{wall, 4}, {-2, 1}}),
         R::not_offered},
        {"chimp type 99", CHORE_PLACE_CHIMP, payload({{1600, 2}, {1600, 2}, {0, 2}, {99, 1}}),
         R::bad_payload},
        {"chimp off the map", CHORE_PLACE_CHIMP, payload({{4000, 2}, {1600, 2}, {0, 2}, {22, 1}}),
         R::bad_payload},
        {"structure type 200", CHORE_TOGGLE_STRUCTURE_TYPE, payload({{200, 2}}), R::bad_payload},
        {"animal code 5", CHORE_SPAWN_ANIMALS, payload({{200, 2}, {200, 2}, {5, 1}}),
         R::bad_payload},
        {"animal code 226", CHORE_SPAWN_ANIMALS, payload({{200, 2}, {200, 2}, {226, 1}}),
         R::bad_payload},
        {"gate state 12", CHORE_SET_GATE_STATE, payload({{6, 2}, {12, 1}, {78, 4}}),
         R::bad_payload},
        {"another's gate", CHORE_SET_GATE_STATE, payload({{5, 2}, {10, 1}, {77, 4}}), R::not_owner},
        {"negative repair cost", CHORE_REPAIR_STRUCTURE,
         payload({{6, 2}, {-5, 2}, {0, 2}, {78, 4}}), R::bad_payload},
        {"fly off the map", CHORE_PLACE_TILE_FLY,
         payload({{2, 1}, {-8, 2}, {8, 2}, {0, 2}, {10, 1}, {0, 1}}), R::bad_payload},
        {"a fire for a tile object", CHORE_PLACE_TILE_FLY,
         payload({{2, 1}, {1600, 2}, {1600, 2}, {0, 2}, {4, 1}, {0, 1}}), R::bad_payload},
        {"fly type past the tile objects", CHORE_PLACE_TILE_FLY,
         payload({{2, 1}, {1600, 2}, {1600, 2}, {0, 2}, {16, 1}, {0, 1}}), R::bad_payload},
        {"another's chimp selected", CHORE_CLEAR_SHARED_SELECTION, payload({{7, 2}, {0, 2}}),
         R::not_owner},
        {"selection code -3", CHORE_CLEAR_SHARED_SELECTION, payload({{-3, 2}, {0, 2}}),
         R::bad_payload},
        {"another's chimp added", CHORE_ADD_TO_SHARED_SELECTION, payload({{7, 2}, {4, 2}}),
         R::not_owner},
        {"into another's tribe", CHORE_ADD_TO_SHARED_SELECTION, payload({{8, 2}, {3, 2}}),
         R::not_owner},
        {"another's dogs", CHORE_RELEASE_DOGS, payload({{5, 2}, {77, 4}}), R::not_owner},
        {"another's chimp undone", CHORE_UNDO_PLACEMENT, payload({{2, 2}, {7, 2}}), R::not_owner},
        {"fly row past the table", CHORE_UNDO_PLACEMENT, payload({{1, 2}, {7000, 2}}),
         R::bad_payload},
        {"undo cell count past the cells", CHORE_UNDO_TILES,
         payload({{5000, 4}, {0, 4}, {0, 4}, {3, 1}}), R::bad_payload},
        {"deselect chimp past the table", CHORE_DESELECT_CHIMP, payload({{20000, 2}}),
         R::bad_payload},
        {"another's engine resupplied", CHORE_RESUPPLY_SIEGE, payload({{7, 2}, {0, 1}}),
         R::not_owner},
        {"marker 8 names no point", CHORE_SET_PLAYER_MARKER, payload({{8, 1}, {200, 2}, {200, 2}}),
         R::bad_payload},
        {"marker at x 400", CHORE_SET_PLAYER_MARKER, payload({{5, 1}, {400, 2}, {200, 2}}),
         R::bad_payload},
        {"marker at y -1", CHORE_SET_PLAYER_MARKER, payload({{5, 1}, {200, 2}, {-1, 2}}),
         R::bad_payload},
        {"power on a tile past the map", CHORE_USE_POWER, payload({{1, 2}, {90000, 4}, {2, 2}}),
         R::bad_payload},
        {"army side 2", CHORE_SEND_CALLED_ARMY, army({{0, 10}}, 2), R::bad_payload},
        {"army slot past its most", CHORE_SEND_CALLED_ARMY, army({{6, 51}}, 0), R::bad_payload},
        {"army of a negative count", CHORE_SEND_CALLED_ARMY, army({{0, -1}}, 0), R::bad_payload},
        {"army past 500", CHORE_SEND_CALLED_ARMY, army({{0, 200}, {2, 200}, {16, 101}}, 1),
         R::bad_payload},
        {"army in a lord game", CHORE_SEND_CALLED_ARMY, army({{0, 10}}, 0), R::bad_payload},
        {"event control 140", CHORE_CALL_EVENT, payload({{140, 2}, {0, 1}}), R::bad_payload},
        {"bandits 51", CHORE_CALL_EVENT, payload({{146, 2}, {51, 1}}), R::bad_payload},
        {"plague 0", CHORE_CALL_EVENT, payload({{139, 2}, {0, 1}}), R::bad_payload},
        {"fair with an amount", CHORE_CALL_EVENT, payload({{133, 2}, {1, 1}}), R::bad_payload},
        {"event in a lord game", CHORE_CALL_EVENT, payload({{146, 2}, {50, 1}}), R::bad_payload},
        {"long payload", CHORE_SET_TAX, payload({{3, 1}, {0, 1}}), R::long_payload},
        {"long payload", CHORE_RECRUIT, payload({{22, 1}, {6, 2}, {0, 1}}), R::long_payload},
    };
    // Another's chimp among a shared selection.
    std::vector<uint8_t> set(kChimpRows / 8 + 2, 0);
    // The set holds one bit per chimp, lowest bit first: chimp 7 is byte 7 / 8 = 0, bit 7 % 8 = 7,
    // hence 0x80.
    set[0] = 0x80;  // chimp 7
    // The tribe row follows the bits as two bytes, low byte first. Row 4 is the sender's own,
    // which leaves the chimp as the cause of the refusal.
    set[kChimpRows / 8] = 4;

    // Taken after the owner word of tribe row 5 was changed above, so that change is part of the
    // baseline.
    const int32_t before = state_sum();
    // Runs one case by itself: it clears the counts and calls, stores the chore from the peer for
    // turn 10, runs it, and then looks at what was recorded.
    auto check = [&](const HostileCase& c) {
        SCOPED_TRACE(c.what);
        net_session.refusals = {};
        service_calls.clear();
        net_session.store_received_chore(c.type, kPeerId, 10, c.bytes);
        net_session.run_due_chores();
        // Look-ups change nothing; what a chore does beyond them is what counts.
        std::erase_if(service_calls,
                      [](const ServiceCall& call) { return call.name.rfind("find_", 0) == 0; });
        // front() is reached only when the expectation fails, which means the list has an entry,
        // because gtest evaluates the streamed message only on failure.
        EXPECT_TRUE(service_calls.empty()) << service_calls.front().name;
        // The whole array is compared, so a second count, or one under another reason, fails the
        // case as well.
        auto expected = decltype(net_session.refusals){};
        expected[size_t(c.refusal)] = 1;
        EXPECT_EQ(net_session.refusals, expected);
    };
    for (const HostileCase& c : cases)
        check(c);
    // Checked apart from the table because its bytes are sized from kChimpRows and filled by hand.
    check({"another's chimp shared", CHORE_SHARE_SELECTION, set, R::not_owner});
    // One comparison covers all the cases together, so a mismatch here does not name the chore
    // that caused it.
    EXPECT_EQ(state_sum(), before);
    // The first byte sent was 0x80, so a zero shows that the refused set was not taken over.
    EXPECT_EQ(chimp_table.chore_chimp_set[0], 0);
}

// What the peer's own interface sends passes the same checks: a building off his menu, the
// demolish tool's half refund, a trade at his own finished trading post.
TEST_F(HostileChoreTest, WhatThePeersInterfaceSendsGoesThrough) {
    // The trading post makes the difference for the trade below: the same two payload bytes are
    // refused as not_offered in the table above, where player 2 has no market.
    paint_structure(9, 2, STRUCT_TRADEPOST, 79, 206, 200);
    players.game_state.market_goods_enabled.fill(1);
    players[2].goods[GOODS_WOOD] = 20;
    service_result("can_afford") = 1;
    // The three chores are stored for the same turn and carried out by a single run_due_chores
    // call.
    net_session.store_received_chore(
        CHORE_PLACE_STRUCTURE, kPeerId, 10,
        payload({{210, 2}, {210, 2}, {51, 2}, {0, 1}, {0, 1}, {1, 2}}));
    net_session.store_received_chore(CHORE_DEMOLISH_STRUCTURE, kPeerId, 10,
                                     payload({{6, 2}, {50, 1}, {78, 4}}));
    net_session.store_received_chore(CHORE_MARKET_TRADE, kPeerId, 10, payload({{1, 1}, {2, 1}}));
    net_session.run_due_chores();
    EXPECT_EQ(net_session.refusals, decltype(net_session.refusals){});
    EXPECT_EQ(calls_named("place_structure").size(), 1u);
    EXPECT_EQ(calls_named("refund_structure_cost"),
              (std::vector<ServiceCall>{{"refund_structure_cost", {6, 2, 50}}}));
    // The call carries the issuer's slot 2, then the two payload bytes 1 and 2.
    EXPECT_EQ(calls_named("market_trade"), (std::vector<ServiceCall>{{"market_trade", {2, 1, 2}}}));
    // With nothing to sell, the same trade is refused.
    players[2].goods[GOODS_WOOD] = 0;
    net_session.store_received_chore(CHORE_MARKET_TRADE, kPeerId, 10, payload({{1, 1}, {2, 1}}));
    net_session.run_due_chores();
    // The first run left every count at zero, so exactly one refusal comes from the repeated
    // trade.
    EXPECT_EQ(refusals(ChoreRefusal::not_offered), 1);
}

// A command that comes after its turn is refused, whoever sent it, and the chores behind it
// still run; the session's own save still runs late rather than never.
TEST_F(HostileChoreTest, ACommandPastItsTurnIsRefused) {
    // With the turn at 313, the chore stored for turn 1 is behind and the one for 313 is just due,
    // which tests both sides of the limit.
    game_session.turn = 313;
    net_session.store_received_chore(CHORE_SET_TAX, kPeerId, 1, payload({{6, 1}}));
    net_session.store_received_chore(CHORE_SET_RATIONS, kPeerId, 313, payload({{3, 1}}));
    net_session.run_due_chores();
    EXPECT_EQ(refusals(ChoreRefusal::late), 1);
    EXPECT_TRUE(calls_named("set_player_tax_level").empty());
    // The late tax chore was stored first, so this call shows that a refusal does not hold up the
    // chore after it.
    EXPECT_EQ(calls_named("set_player_ration_level").size(), 1u);
    // A machine's own command made late is refused the same way on the machine itself.
    net_session.chore_latency = -300;
    set_args({4});
    // Issuing still succeeds. The refusal is looked for only after the run, where it raises the
    // count from 1 to 2.
    ASSERT_TRUE(net_session.issue_chore(CHORE_SET_TAX));
    net_session.run_due_chores();
    EXPECT_EQ(refusals(ChoreRefusal::late), 2);
    EXPECT_TRUE(calls_named("set_player_tax_level").empty());
}

// Chores that name a player act for their issuer: the payload's player is not believed.
TEST_F(HostileChoreTest, FliesAndPowersAreTheIssuers) {
    // A spawn that returns a row rules out failure as the reason for the missing record_fly call
    // checked at the end.
    service_result("spawn_fly") = 40;
    net_session.store_received_chore(
        CHORE_PLACE_TILE_FLY, kPeerId, 10,
        payload({{1, 1}, {1600, 2}, {1608, 2}, {0, 2}, {10, 1}, {0, 1}}));
    net_session.store_received_chore(CHORE_USE_POWER, kPeerId, 10,
                                     payload({{1, 2}, {500, 4}, {1, 2}}));
    net_session.run_due_chores();
    // The payload names player 1 in its first byte, yet the call starts with 2, the sender's slot.
    // The position 1600, 1608 and the type 10 pass through as sent.
    EXPECT_EQ(calls_named("spawn_fly"),
              (std::vector<ServiceCall>{{"spawn_fly", {2, 0, 1600, 1608, 0, 10}}}));
    // Here the player is the last payload field. Its 1 is replaced by the sender's 2, and the
    // power 1 and tile 500 are kept.
    EXPECT_EQ(calls_named("use_power"), (std::vector<ServiceCall>{{"use_power", {2, 1, 500}}}));
    // The fly is recorded for undo only on the machine that placed it.
    EXPECT_TRUE(calls_named("record_fly").empty());
}

// A human orders only his own tribes: a computer lord's tribes are driven by their lord, from
// whichever machine the order comes, and so are another human's.
TEST_F(HostileChoreTest, TribesTakeOrdersOnlyFromTheirOwner) {
    // Slot 3 becomes a computer's and tribe 9 is given to it, so neither of the two senders below
    // owns the tribe.
    net_session.computer_slots[3] = 4;
    paint_tribe(9, 3);
    const std::vector<uint8_t> order = payload({{9, 2}, {9, 1}, {5, 4}, {77, 4}, {0, 4}});
    net_session.store_received_chore(CHORE_ORDER_TRIBE, kPeerId, 10, order);
    // The same bytes go in under the local machine's id, so being local gives no extra right. Each
    // sender adds one refusal, two in all.
    net_session.store_received_chore(CHORE_ORDER_TRIBE, kLocalId, 10, order);
    net_session.run_due_chores();
    EXPECT_TRUE(service_calls.empty());
    EXPECT_EQ(net_session.refusals[size_t(ChoreRefusal::not_owner)], 2);

    // The owner's own order goes through.
    net_session.store_received_chore(CHORE_ORDER_TRIBE, kPeerId, 10,
                                     payload({{4, 2}, {9, 1}, {5, 4}, {77, 4}, {0, 4}}));
    net_session.run_due_chores();
    // Tribe 4 is the peer's own. Apart from the tribe row the bytes match the refused order, so
    // ownership alone decides.
    EXPECT_EQ(calls_named("order_tribe_args").size(), 1u);
}

// The sender kept a tribe row for his selection before he sent it, on his machine alone; when the
// selection is refused the tribes sum as if the chore had never been sent.
TEST_F(HostileChoreTest, ARefusedSelectionGivesItsTribeRowBack) {
    // Must come before the reservation, since the test asks that the tribes sum as they did
    // without it.
    const int32_t before = state_sum();
    // Stands for the row the sender sets aside on his own machine. It is reserved directly,
    // without a chore.
    const int32_t kept = tribe_table.reserve_tribe_row(2);
    ASSERT_GT(kept, 0);
    std::vector<uint8_t> set(kChimpRows / 8 + 2, 0);
    set[0] = 0x80;  // chimp 7, player 1's
    // The row is split low byte first, so a row of 300 would be sent as 44 and 1.
    set[kChimpRows / 8] = uint8_t(kept);
    set[kChimpRows / 8 + 1] = uint8_t(kept >> 8);
    net_session.store_received_chore(CHORE_SHARE_SELECTION, kPeerId, 10, set);
    net_session.run_due_chores();
    EXPECT_EQ(net_session.refusals[size_t(ChoreRefusal::not_owner)], 1);
    // An owner of 0 means the row is nobody's again, so the refusal has undone the reservation
    // too.
    EXPECT_EQ(tribe_owner(kept), 0);
    EXPECT_EQ(state_sum(), before);
    // A row this machine keeps for its own player is not the peer's to give back.
    const int32_t other = tribe_table.reserve_tribe_row(1);
    // Only the row changes. Chimp 7 is still in the set, so the selection is again one that player
    // 2 may not share.
    set[kChimpRows / 8] = uint8_t(other);
    set[kChimpRows / 8 + 1] = uint8_t(other >> 8);
    net_session.store_received_chore(CHORE_SHARE_SELECTION, kPeerId, 10, set);
    net_session.run_due_chores();
    // The reservation made for player 1 must outlast the refusal, because giving a row back
    // depends on whom it was kept for and not just on the number sent.
    EXPECT_NE(tribe_table.rows[size_t(other)].reservation, 0);
}

// Taking a chimp out of a selection acts on the chimp's owner, whoever asks.
TEST_F(HostileChoreTest, DeselectActsOnTheChimpsOwner) {
    // Chimp 7 is player 1's and the sender is player 2. Unlike the selection chores refused in the
    // table above, this one is carried out for a chimp the sender does not own.
    net_session.store_received_chore(CHORE_DESELECT_CHIMP, kPeerId, 10, payload({{7, 2}}));
    net_session.run_due_chores();
    // The first argument is 1, the chimp's owner, and not 2, the sender.
    EXPECT_EQ(calls_named("clear_shared_selection"),
              (std::vector<ServiceCall>{{"clear_shared_selection", {1, 7, 0}}}));
}

}  // namespace
