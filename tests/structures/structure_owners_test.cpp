// Structures passing to another player or trading owners, with the key slots that name them.
#include <gtest/gtest.h>

#include "net/net_session.h"
#include "tests/structures/structure_fixture.h"

namespace {

class StructureOwnersTest : public StructureTest {
protected:
    // A hut of the owner in the state, each beside the last.
    int32_t row_in_state(int32_t owner, int32_t state) {
        x_ += 4;
        const int32_t row = place(owner, STRUCT_HUNTERS_HUT, x_, 150, 3);
        EXPECT_NE(row, 0);
        structure_table[row].state = int16_t(state);
        structure_table[row].flag_player = owner;
        return row;
    }

private:
    int32_t x_ = 120;
};

// Gives every key slot of the player words that tell player and slot apart.
void mark_slots(int32_t player) {
    for (int32_t c = 0; c < kKeyStructureSlots; ++c) {
        KeyStructureSlot& s = players[player].key_structures[size_t(c)];
        const int32_t v = player * 1000 + c * 10;
        s = {v + 1, v + 2, v + 3, v + 4, v + 5, {}};
        s.moves_with_owner[0] = uint8_t(player);
    }
}

constexpr bool moves(int32_t category) {
    return category <= 12 && category != 4;
}

TEST_F(StructureOwnersTest, TransferHandsOverFinishedRowsAndTheCastleSlots) {
    net_session.net_mode = NET_MODE_NETWORK;
    const int32_t finished = row_in_state(2, STRUCT_STATE_FINISHED);
    const int32_t placed = row_in_state(2, STRUCT_STATE_NEW);
    const int32_t going = row_in_state(2, STRUCT_STATE_REMOVING);
    const int32_t other = row_in_state(4, STRUCT_STATE_FINISHED);
    mark_slots(2);
    mark_slots(3);
    structure_table.transfer_structures(2, 3);

    EXPECT_EQ(structure_table[finished].owner, 3);
    EXPECT_EQ(structure_table[finished].flag_player, 3);
    for (const int32_t row : {placed, going}) {
        EXPECT_EQ(structure_table[row].owner, 2);
        EXPECT_EQ(structure_table[row].flag_player, 2);
    }
    EXPECT_EQ(structure_table[other].owner, 4);
    for (int32_t c = 0; c < kKeyStructureSlots; ++c) {
        const KeyStructureSlot& from = players[2].key_structures[size_t(c)];
        const KeyStructureSlot& to = players[3].key_structures[size_t(c)];
        const int32_t v2 = 2000 + c * 10, v3 = 3000 + c * 10;
        const int32_t v = moves(c) ? v2 : v3;
        EXPECT_EQ(to.structure, v + 1) << "slot " << c;
        EXPECT_EQ(to.region, v + 5) << "slot " << c;
        EXPECT_EQ(to.moves_with_owner[0], 3) << "slot " << c;
        // The old owner's slot no longer names the building, but keeps its standing point.
        EXPECT_EQ(from.structure, moves(c) ? 0 : v2 + 1) << "slot " << c;
        EXPECT_EQ(from.x, v2 + 2) << "slot " << c;
    }

    // Nothing finished left to hand over: the slots stay as they are.
    mark_slots(3);
    structure_table.transfer_structures(2, 3);
    EXPECT_EQ(players[3].key_structures[0].structure, 3001);
    // A slot the old owner never filled leaves the new owner's granary named.
    const int32_t again = row_in_state(2, STRUCT_STATE_FINISHED);
    mark_slots(2);
    players[2].key_structures[2].structure = 0;
    structure_table.transfer_structures(2, 3);
    EXPECT_EQ(structure_table[again].owner, 3);
    EXPECT_EQ(players[3].key_structures[2].structure, 3021);
    EXPECT_EQ(players[3].key_structures[1].structure, 2011);
    mark_slots(3);
    // Handing a castle to its own owner keeps its slots.
    structure_table.transfer_structures(3, 3);
    EXPECT_EQ(players[3].key_structures[0].structure, 3001);
}

TEST_F(StructureOwnersTest, PlayersOutsideOneToEightChangeNothing) {
    const int32_t of_two = row_in_state(2, STRUCT_STATE_FINISHED);
    const int32_t nobodys = row_in_state(0, STRUCT_STATE_FINISHED);
    mark_slots(2);
    const KeyStructureSlot keep = players[2].key_structures[0];
    structure_table.transfer_structures(2, 0);
    structure_table.transfer_structures(0, 2);
    structure_table.transfer_structures(2, 9);
    structure_table.swap_structure_owners(0, 2);
    structure_table.swap_structure_owners(2, -1);
    EXPECT_EQ(structure_table[of_two].owner, 2);
    EXPECT_EQ(structure_table[nobodys].owner, 0);
    EXPECT_EQ(players[2].key_structures[0].structure, keep.structure);
}

TEST_F(StructureOwnersTest, SwapExchangesRowsAndSlotsBothWays) {
    const int32_t of_a = row_in_state(2, STRUCT_STATE_FINISHED);
    const int32_t of_b = row_in_state(5, STRUCT_STATE_FINISHED);
    const int32_t placed = row_in_state(5, STRUCT_STATE_NEW);
    mark_slots(2);
    mark_slots(5);
    structure_table.swap_structure_owners(2, 5);

    EXPECT_EQ(structure_table[of_a].owner, 5);
    EXPECT_EQ(structure_table[of_b].owner, 2);
    EXPECT_EQ(structure_table[placed].owner, 5);
    // Outside network games the flag stays the builder's.
    EXPECT_EQ(structure_table[of_a].flag_player, 2);
    for (int32_t c = 0; c < kKeyStructureSlots; ++c) {
        const bool swapped = moves(c);
        EXPECT_EQ(players[2].key_structures[size_t(c)].tile, (swapped ? 5000 : 2000) + c * 10 + 4)
            << "slot " << c;
        EXPECT_EQ(players[5].key_structures[size_t(c)].structure,
                  (swapped ? 2000 : 5000) + c * 10 + 1)
            << "slot " << c;
        EXPECT_EQ(players[5].key_structures[size_t(c)].moves_with_owner[0], 5) << "slot " << c;
    }
}

}  // namespace
