#include <gtest/gtest.h>

#include <vector>

#include "net/net_session.h"
#include "net/state_checksums.h"
#include "tests/support/game_fixture.h"

namespace {

class StateChecksumTest : public GameTest {};

uint8_t* object_byte(int32_t category, int32_t object, int32_t offset) {
    if (category == SPLINTER_LAY) {
        const ChecksumLayer& l = checksum_layers[size_t(object / 128)];
        return const_cast<uint8_t*>(l.bytes) + size_t(object % 128) * kLayerChunkBytes +
               size_t(offset);
    }
    const uint8_t* row = splinter_categories[size_t(category)].object_bytes(object);
    return const_cast<uint8_t*>(row) + offset;
}

struct ByteCase {
    int32_t category;
    int32_t object;
    int32_t offset;
    uint8_t value;
};

// One stored byte of every category counts: its object's checksum, the category's total and the
// overall sum all change.
TEST_F(StateChecksumTest, EveryCategoryCountsAStoredByte) {
    const ByteCase cases[] = {
        {SPLINTER_CHI, 5, 150, 2},     // Chimp::player
        {SPLINTER_CHI, 5, 64, 1},      // the animation clock the routines time their steps by
        {SPLINTER_STR, 9, 214, 1},     // Structure::owner
        {SPLINTER_STR, 9, 32, 1},      // a word before the summed range that is added alone
        {SPLINTER_VEG, 3, 100, 7},     //
        {SPLINTER_TRI, 1249, 4, 3},    // Tribe::player
        {SPLINTER_PLA, 8, 88, 1},      // the first summed byte of the last player
        {SPLINTER_PLA, 1, 8584, 4},    // tax level
        {SPLINTER_GAM, 0, 167, 1},     // the set-up tables just before the local tallies
        {SPLINTER_GAM, 0, 240, 1},     // the word just after them
        {SPLINTER_GAM, 1, 172, 1},     // the same place in the next chunk
        {SPLINTER_GAM, 17, 29565, 1},  // the last byte of the last chunk
        {SPLINTER_GAM, 18, 12, 1},     // the 16 bytes after the chunks
        {SPLINTER_GAM, 19, 815, 1},    // the castle builder's block
        {SPLINTER_LAY, 0 * 128 + 127, 2511, 1},  // the logic layer's last chunk
        {SPLINTER_LAY, 12 * 128 + 3, 0, 0x04},   // an owner bit
        {SPLINTER_LAY, 18 * 128 + 5, 7, 6},      // a danger mark
        {SPLINTER_LAY, 28 * 128 + 31, 0, 1},     // player 8's tile map
        {SPLINTER_FLY, 25, 40, 2},               // the first summed fly's state
        {SPLINTER_MOAT, 159, 1599, 1},           //
        {SPLINTER_TELE, 199, 0, 1},              //
        {SPLINTER_PIDI, 39, 4, 1},               //
        {SPLINTER_AI_PLAN, 8, 28055, 1},         //
        {SPLINTER_AI_GRID, 79, 0, 1},            //
    };
    NetSession& n = net_session;
    n.local_slot = 1;
    n.compute_state_checksums(1);
    const int32_t initial = n.reported_checksums[1];
    for (const ByteCase& c : cases) {
        SCOPED_TRACE(splinter_categories[size_t(c.category)].name);
        SCOPED_TRACE(c.offset);
        const uint32_t object_before = object_checksum(c.category, c.object);
        uint8_t* byte = object_byte(c.category, c.object, c.offset);
        const uint8_t old = *byte;
        *byte = c.value;
        EXPECT_NE(object_checksum(c.category, c.object), object_before);
        n.compute_state_checksums(1);
        EXPECT_NE(n.reported_checksums[1], initial);
        if (c.category < SPLINTER_ZONE) {
            EXPECT_EQ(uint32_t(n.category_totals[1][size_t(c.category)]),
                      uint32_t(object_checksum(c.category, c.object)));
        }
        *byte = old;
    }
    n.compute_state_checksums(1);
    EXPECT_EQ(n.reported_checksums[1], initial);
}

// What only this machine writes (the drawing words, the local selection and reservation) and
// what the categories leave out never changes a checksum.
TEST_F(StateChecksumTest, ViewAndLocalWordsAreLeftOut) {
    const ByteCase cases[] = {
        {SPLINTER_CHI, 5, 52, 1},           // Chimp::selected, local to each machine
        {SPLINTER_CHI, 5, 4, 9},            // the sprite drawn
        {SPLINTER_CHI, 5, 1052, 9},         //
        {SPLINTER_CHI, 5, 1059, 9},         //
        {SPLINTER_STR, 9, 194, 3},          // Structure::panel_state
        {SPLINTER_STR, 9, 764, 3},          //
        {SPLINTER_VEG, 3, 10, 3},           //
        {SPLINTER_TRI, 7, 2, 1},            // Tribe::reservation, local to each machine
        {SPLINTER_PLA, 1, 4, 1},            // an interface word
        {SPLINTER_PLA, 1, 14500, 1},        //
        {SPLINTER_PLA, 1, 14800, 1},        //
        {SPLINTER_GAM, 0, 168, 1},          // the local player's losses by killer
        {SPLINTER_GAM, 0, 239, 1},          // the last byte of his kills by victim
        {SPLINTER_LAY, 1 * 128, 0, 1},      // the tile random layer
        {SPLINTER_LAY, 11 * 128, 0, 1},     // the minimap layer
        {SPLINTER_LAY, 12 * 128, 0, 0x08},  // not an owner bit
        {SPLINTER_FLY, 30, 12, 1},          // Fly::screen_dx
        {SPLINTER_FLY, 30, 0, 1},           // Fly::frame
        {SPLINTER_FLY, 10, 40, 2},          // the reserved rows
    };
    NetSession& n = net_session;
    n.local_slot = 1;
    n.compute_state_checksums(1);
    const int32_t before = n.reported_checksums[1];
    for (const ByteCase& c : cases) {
        SCOPED_TRACE(splinter_categories[size_t(c.category)].name);
        SCOPED_TRACE(c.offset);
        uint8_t* byte =
            c.category == SPLINTER_LAY && checksum_layers[size_t(c.object / 128)].bytes == nullptr
                ? nullptr
                : object_byte(c.category, c.object, c.offset);
        if (!byte) continue;
        const uint32_t object_before = object_checksum(c.category, c.object);
        *byte = c.value;
        EXPECT_EQ(object_checksum(c.category, c.object), object_before);
    }
    n.compute_state_checksums(1);
    EXPECT_EQ(n.reported_checksums[1], before);
    EXPECT_EQ(object_checksum(SPLINTER_ZONE, 3), 0u);
}

TEST_F(StateChecksumTest, SkippedCyclesComputeNothing) {
    NetSession& n = net_session;
    n.local_slot = 1;
    n.checksum_skip_count = 2;
    *object_byte(SPLINTER_CHI, 1, 150) = 1;
    n.compute_state_checksums(1);
    n.compute_state_checksums(1);
    EXPECT_EQ(n.reported_checksums[1], 0);
    n.compute_state_checksums(1);
    EXPECT_NE(n.reported_checksums[1], 0);
}

}  // namespace

// The whole-table sums that run several objects at a time give every object's own checksum,
// local words left out alike, on tables of noise.
TEST_F(StateChecksumTest, WholeTablesSumAsEachObjectDoes) {
    uint32_t seed = 3;
    auto noise = [&seed](uint8_t* bytes, size_t count) {
        for (size_t i = 0; i < count; ++i)
            bytes[i] = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
    };
    for (const ChecksumLayer& l : checksum_layers)
        if (l.bytes) noise(l.bytes, size_t(l.byte_count));
    // Every table with bytes of its own: the records, the game state's chunks (the last one's
    // odd length included), and the tables summed whole, whose object counts leave a short last
    // group of lanes.
    for (int32_t c = 0; c < SPLINTER_CATEGORY_COUNT; ++c) {
        const SplinterCategory& k = splinter_categories[size_t(c)];
        if (!k.object_bytes(0)) continue;
        const size_t stride = size_t(k.object_bytes(1) - k.object_bytes(0));
        for (int32_t o = 0; o < k.object_count; ++o)
            noise(k.object_bytes(o), c == SPLINTER_GAM ? size_t(game_element_size(o)) : stride);
    }
    for (int32_t c = 0; c < SPLINTER_CATEGORY_COUNT; ++c) {
        SCOPED_TRACE(splinter_categories[size_t(c)].name);
        const int32_t count = splinter_categories[size_t(c)].object_count;
        std::vector<int32_t> row(size_t(count), -1);
        category_object_checksums(c, row.data());
        int32_t differing = 0;
        for (int32_t o = 0; o < count; ++o)
            differing += row[size_t(o)] != int32_t(object_checksum(c, o)) ? 1 : 0;
        EXPECT_EQ(differing, 0);
    }
}
