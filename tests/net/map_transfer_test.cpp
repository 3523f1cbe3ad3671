/*
 * Runs the map transfer from both ends over the fixture's wire and checks net_session, the chores
 * sent and the files on disk. As the sender, a test lists a map, sets who wants it, calls
 * start_map_send and then send_map_blocks once a frame, feeding acknowledgements back in. As the
 * receiver, it first joins 22 as host and then plays the host's part in the order offer, answer,
 * begin, blocks. take_sent empties the wire, so a check sees just what was sent since the call
 * before.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "net/map_transfer.h"
#include "net/net_session.h"
#include "tests/net/network_game_fixture.h"
#include "ui/confirm_box.h"
#include "ui/popup_panels.h"

namespace {

// The pattern steps by 7 and wraps at 256: seed 3 gives 3, 10, 17 and so on. Two maps with
// different seeds (0 to 255) differ at every index, so old and new contents can't be mistaken for
// each other.
Bytes map_bytes(size_t n, uint8_t seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = uint8_t(seed + i * 7);
    return b;
}

// The part of a data chore that the tests compare: how many bytes count and whether an
// acknowledgement is asked for. The defaulted equality lets whole vectors of blocks be compared in
// one check.
struct Block {
    int32_t count;
    bool request;
    bool operator==(const Block&) const = default;
};

class MapTransferTest : public NetworkGameTest {
protected:
    // The host (this machine) lists one map, "hill", of the given bytes.
    void list_hill(const Bytes& bytes) {
        write_bytes(user_file(true, "hill.map"), bytes);
        file_manager.map_list_count = 1;
        std::strcpy(file_manager.map_list_names[0], "hill");
    }
    // The blocks sent to each peer since the last call, in order.
    std::vector<Block> blocks_to(int32_t peer, const std::vector<SentChore>& sent) {
        // The caller passes in the list because take_sent clears the wire: to look at two peers in
        // the same frame, take once and filter twice.
        std::vector<Block> out;
        for (const SentChore& c : sent) {
            // The count follows the fixed block of data and the request flag follows the four
            // bytes of the count: with 1024-byte blocks that is offsets 1024 and 1028.
            if (c.type == CHORE_MAP_TRANSFER_DATA && c.target == peer)
                out.push_back({get_i32(c.payload, kTransferBlockBytes),
                               c.payload[kTransferBlockBytes + 4] != 0});
        }
        return out;
    }
    void acknowledge(int32_t peer, uint8_t cancelled = 0) {
        arrive(peer, chore_packet(CHORE_MAP_TRANSFER_ACK, 0, {cancelled}));
    }

    // The host's offer, the begin and the blocks as a receiver gets them from the host (22).
    void offer(const std::string& name, int32_t sum) {
        // The name takes a zero-padded field of 1000 bytes, so the number after it sits at offset
        // 1000. The chore comes from 22, who counts as the host only after join(kPeer).
        Bytes p = name_field(name, 1000, false);
        put_i32(p, sum);
        arrive(kPeer, chore_packet(CHORE_CHECK_MAP, 0, p));
    }
    void begin(const std::string& name, int32_t size) {
        Bytes p = name_field(name, 1000, false);
        put_i32(p, size);
        arrive(kPeer, chore_packet(CHORE_MAP_TRANSFER_BEGIN, 0, p));
    }
    void block(const Bytes& bytes, size_t from, int32_t count, bool request) {
        // The data field has its full length even for a short block, the rest being zero. The
        // count is written as given, so a test can claim 1025 or -2 bytes, while the loop stops at
        // the end of the source bytes.
        Bytes p(kTransferBlockBytes, 0);
        for (int32_t i = 0; i < count && from + size_t(i) < bytes.size(); ++i)
            p[size_t(i)] = bytes[from + size_t(i)];
        put_i32(p, count);
        p.push_back(request ? 1 : 0);
        arrive(kPeer, chore_packet(CHORE_MAP_TRANSFER_DATA, 0, p));
    }
    // Every block of the map, the request on the last.
    void send_all(const Bytes& bytes) {
        // The at == 0 test lets an empty map in for its single block of count 0. A map of 2500
        // bytes goes as 1024, 1024 and 452, and only the third asks, since 2048 + 452 reaches the
        // size.
        for (size_t at = 0; at < bytes.size() || at == 0; at += kTransferBlockBytes) {
            const int32_t count = int32_t(std::min<size_t>(kTransferBlockBytes, bytes.size() - at));
            block(bytes, at, count, at + size_t(count) >= bytes.size());
            if (bytes.empty()) break;
        }
    }
    // This is a running count, so tests note it beforehand and check the difference.
    static int32_t bad_payloads() {
        return net_session.refusals[size_t(ChoreRefusal::bad_payload)];
    }
};

}  // namespace

TEST_F(MapTransferTest, TheHostSendsBlocksAndWaitsForAnAcknowledgementEveryTenBlocks) {
    struct Case {
        size_t size;
        std::vector<Block> blocks;
    };
    // The request is on index 9, the tenth block. For 11000 bytes the eleventh carries the
    // remaining 11000 - 10240 = 760.
    std::vector<Block> ten(10, {1024, false});
    ten[9].request = true;
    std::vector<Block> eleven = ten;
    eleven.push_back({760, true});
    const Case cases[] = {
        {10240, ten},      // block 9 is the last: it asks and closes the file at once
        {0, {{0, true}}},  // the first block reads nothing, reaches the size and asks
        {11000, eleven},   // the tenth block asks, the last asks again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        list_hill(map_bytes(c.size, 3));
        // One answer for each slot 0 to 8: 1 wants the map, 2 needs nothing sent. Slot 2 is 22 and
        // slot 3 is 33.
        net_session.map_answers = {2, 2, 1, 2, 2, 2, 2, 2, 2};  // only 22 wants it; 33 declined
        start_map_send(0);
        std::vector<SentChore> sent = take_sent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].type, CHORE_MAP_TRANSFER_BEGIN);
        EXPECT_EQ(sent[0].target, kPeer);
        EXPECT_EQ(get_i32(sent[0].payload, 1000), int32_t(c.size));
        std::vector<Block> got;
        // The limit of 40 frames makes a transfer that never finishes fail the checks below
        // instead of hanging. The longest case sends only eleven blocks, one a frame.
        for (int32_t frame = 0; frame < 40 && net_session.transfer_state == 1; ++frame) {
            send_map_blocks();
            const std::vector<Block> now = blocks_to(kPeer, take_sent());
            got.insert(got.end(), now.begin(), now.end());
            if (now.empty() || !now.back().request) continue;
            send_map_blocks();  // an owed acknowledgement holds the next block back
            EXPECT_TRUE(blocks_to(kPeer, take_sent()).empty());
            acknowledge(kPeer);
        }
        EXPECT_EQ(got, c.blocks);
        EXPECT_EQ(net_session.transfer_state, 0);
        EXPECT_EQ(net_session.transfer_files[2], nullptr);
        EXPECT_EQ(net_session.transfer_done[3], 0);  // the one who declined got nothing
        EXPECT_GE(panels_closed, 1);
    }
}

// Both peers want the map, and each has its own block count and its own owed acknowledgement, so a
// slow receiver doesn't hold up the other.
TEST_F(MapTransferTest, TwoReceiversHaveTheirOwnCountersAndOneWhoLeavesHoldsNothingOpen) {
    list_hill(map_bytes(11000, 9));
    net_session.map_answers = {2, 2, 1, 1, 2, 2, 2, 2, 2};
    start_map_send(0);
    take_sent();
    for (int32_t frame = 0; frame < 10; ++frame)
        send_map_blocks();
    EXPECT_EQ(blocks_to(kThird, take_sent()).size(), 10u);
    acknowledge(kPeer);  // 33 is slow to acknowledge block 9
    send_map_blocks();
    // Taken once for both peers: 22 has moved on to the last 760 bytes, while 33 still owes an
    // acknowledgement and gets nothing.
    const std::vector<SentChore> sent = take_sent();
    EXPECT_EQ(blocks_to(kPeer, sent), (std::vector<Block>{{760, true}}));
    EXPECT_TRUE(blocks_to(kThird, sent).empty());
    EXPECT_EQ(net_session.transfer_blocks[2], 11);
    EXPECT_EQ(net_session.transfer_blocks[3], 10);
    // This settles what 22 owed for the last block, so only 33 still keeps the send open when he
    // vanishes.
    acknowledge(kPeer);
    // 33 vanishes with blocks still to come: his file closes and the send ends without him.
    net_session.slot_player_ids[3] = kNoPlayerId;
    send_map_blocks();
    EXPECT_EQ(net_session.transfer_files[3], nullptr);
    EXPECT_EQ(net_session.transfer_state, 0);
}

// The host's question sets the slots of the two other humans to 0, unanswered, and the rest to 2.
// The panel must wait for the last 0 to go, whichever answer replaces it.
TEST_F(MapTransferTest, TheSendPanelOpensOnceEveryHumanHasAnsweredADeclineIncluded) {
    list_hill(map_bytes(100, 1));
    net_session.chore_args = {0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(net_session.issue_chore(CHORE_CHECK_MAP));
    EXPECT_EQ(net_session.map_answers, (std::array<int16_t, 9>{2, 2, 0, 0, 2, 2, 2, 2, 2}));
    // The status byte and the stored answer use different numbers: byte 1 is stored as 2, and byte
    // 0, which asks for the map, as 1.
    arrive(kPeer, chore_packet(CHORE_MAP_STATUS, 0, {1}));  // has it, or declined
    EXPECT_EQ(net_session.map_answers[2], 2);
    EXPECT_TRUE(opened_panels.empty());
    arrive(kThird, chore_packet(CHORE_MAP_STATUS, 0, {0}));  // wants it
    EXPECT_EQ(net_session.map_answers[3], 1);
    EXPECT_EQ(opened_panels, (std::vector<int32_t>{NET_PANEL_SEND_MAP}));
}

TEST_F(MapTransferTest, AReceivedMapReplacesTheOldOneOnlyWhenWholeAndAsOffered) {
    // The old map is the longer one, so bytes left over from it would show in the comparison.
    const Bytes old_map = map_bytes(3000, 5), new_map = map_bytes(2500, 77);
    const int32_t right = FileManager::byte_sum(new_map);
    struct Case {
        const char* what;
        int32_t offered_sum;
        bool cancel;
        // Refers to old_map or new_map above, which outlive the table.
        const Bytes& expected;
        std::vector<int32_t> acks;  // the cancelled byte of each acknowledgement sent
    };
    // A complete map with the wrong sum is still acknowledged with 0, because its last block asked
    // for it, yet the old file stays. Only a cancel sends 1.
    const Case cases[] = {
        {"whole, as offered", right, false, new_map, {0}},
        {"cancelled after a block", right, true, old_map, {1}},
        {"another byte sum", right + 1, false, old_map, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        join(kPeer);  // 22 hosts; this machine receives
        const std::string path = user_file(true, "hill.map");
        write_bytes(path, old_map);
        offer("hill", c.offered_sum);
        EXPECT_EQ(opened_panels.back(), NET_PANEL_CONFIRM_WIDE);
        answer_map_offer(true);
        std::vector<SentChore> sent = take_sent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].type, CHORE_MAP_STATUS);
        EXPECT_EQ(sent[0].payload, Bytes{0});  // send it
        begin("hill", int32_t(new_map.size()));
        EXPECT_EQ(net_session.transfer_state, 2);
        if (c.cancel) {
            block(new_map, 0, 1024, false);
            cancel_map_transfer();
        } else {
            send_all(new_map);
        }
        // Three blocks arrive in the uncancelled cases but only the last asks, so one
        // acknowledgement is expected, not three.
        std::vector<int32_t> acks;
        for (const SentChore& s : take_sent())
            if (s.type == CHORE_MAP_TRANSFER_ACK) acks.push_back(s.payload[0]);
        EXPECT_EQ(acks, c.acks);
        EXPECT_EQ(read_bytes(path), c.expected);
        EXPECT_EQ(net_session.transfer_state, 0);
        // The incoming bytes must not leave their temporary file behind, whether the map was kept,
        // cancelled or rejected.
        EXPECT_FALSE(std::filesystem::exists(path + ".writing"));
    }
}

TEST_F(MapTransferTest, AnEmptyMapArrivesWithItsOneBlock) {
    join(kPeer);
    offer("empty", 0);
    answer_map_offer(true);
    begin("empty", 0);
    block({}, 0, 0, true);
    // Existence is checked first because read_bytes also returns nothing for a file that isn't
    // there.
    EXPECT_TRUE(std::filesystem::exists(user_file(true, "empty.map")));
    EXPECT_TRUE(read_bytes(user_file(true, "empty.map")).empty());
    EXPECT_EQ(net_session.transfer_state, 0);
}

TEST_F(MapTransferTest, AnOfferOrTransferFromOutsideItsBoundsChangesNothing) {
    join(kPeer);
    std::string long_name(1000, 'x');  // fills its field without an end
    // Names that climb or enter folders, name a drive or a root, hold a control character or lack
    // an ending zero are each refused as a bad payload, with no offer stored and no reply sent.
    for (const std::string& name : {std::string("../x"), std::string("a/b"), std::string("C:x"),
                                    std::string("/x"), std::string("a\x01"), long_name}) {
        SCOPED_TRACE(name.substr(0, 8));
        const int32_t before = bad_payloads();
        offer(name, 5);
        EXPECT_EQ(bad_payloads(), before + 1);
        EXPECT_EQ(net_session.offered_map_name[0], 0);
        EXPECT_TRUE(take_sent().empty());
    }
    // A joiner cannot offer a map.
    Bytes p = name_field("hill", 1000, false);
    put_i32(p, 5);
    // 22 is the host here, so the same well-formed offer from 33 is ignored.
    arrive(kThird, chore_packet(CHORE_CHECK_MAP, 0, p));
    EXPECT_EQ(net_session.offered_map_name[0], 0);

    // Only the map offered and asked for, at a size a map can have, begins.
    offer("hill", 5);
    begin("hill", 100);  // not asked for yet
    answer_map_offer(true);
    begin("other", 100);
    begin("hill", -1);
    begin("hill", largest_transferred_map() + 1);
    EXPECT_EQ(net_session.transfer_state, 0);
    begin("hill", 100);
    EXPECT_EQ(net_session.transfer_state, 2);
    // A block claiming more than a block, or more than the map, is bounded.
    const int32_t before = bad_payloads();
    // Both counts are refused without ending the transfer, so the next block is still taken.
    block(map_bytes(1024, 1), 0, 1025, false);
    block(map_bytes(1024, 1), 0, -2, false);
    EXPECT_EQ(bad_payloads(), before + 2);
    // 1024 is a valid count for a block but more than this map's 100 bytes, so only the first 100
    // count and the transfer is complete.
    block(map_bytes(1024, 1), 0, 1024, false);
    EXPECT_EQ(net_session.transfer_done[0], 100);  // never more than the map, and then it ends
    EXPECT_EQ(net_session.transfer_state, 0);
}

TEST_F(MapTransferTest, TheConfirmBoxAnswersTheOfferYesToSendNoToDecline) {
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes);
        join(kPeer);
        offer("hill", 5);
        take_sent();
        // The fixture's open_panel hook only records the panel, so the purpose that leads the
        // answer to the map offer is set by hand.
        popup_stack.confirm_purpose = kConfirmMapOffer;
        // Here 22 is the box's yes and 23 its no, not a player. Yes sends status 0, no sends 1.
        on_confirm_box_answer(yes ? 22 : 23);
        const std::vector<SentChore> sent = take_sent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].type, CHORE_MAP_STATUS);
        EXPECT_EQ(sent[0].payload, Bytes{uint8_t(yes ? 0 : 1)});
        EXPECT_EQ(net_session.offer_accepted, yes ? 1 : 0);
    }
}
