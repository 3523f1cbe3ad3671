/*
 * Checks the session's network traffic in both directions: what a chore looks like once sent, and
 * what arriving bytes do to the session. Sending cases call send_packet and read the bytes
 * recorded in wire->sent. Arriving cases queue bytes or a departure on the scripted network, let
 * receive_packets take them in, and then compare session fields and refusal counts. The session,
 * the game and the screen manager are globals, so loops that replay arrivals run init and join
 * again before a case. They also set current_view before receiving, because a departure is handled
 * differently in the set-up and in a game.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>

#include "engine/files/compressor.h"
#include "rules/game_session.h"
#include "tests/net/wire_fixture.h"
#include "ui/screen_manager.h"

namespace packets_test {

namespace {

using platform::Delivery;

// Four bytes of a run-length block's header word.
int32_t word_at(const Bytes& b, size_t at) {
    // Copied with memcpy because the word may start at an odd offset, as it does at bytes 5 and 9
    // of a packet; the caller must leave four bytes after it.
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// A lone byte before each run of three: the payload that packs worst.
Bytes worst_payload(size_t n) {
    // Four raw bytes cost six packed: two header bytes and the lone byte, then two header bytes
    // and the repeated 7. The 102,592 bytes used below make 25,648 groups, so the packet is 5 + 8
    // + 25,648 * 6 = 153,901 bytes. The lone byte runs from 8 to 207, so it never equals 7 and
    // never joins a neighbouring run.
    Bytes b;
    for (size_t i = 0; b.size() < n; ++i)
        b.insert(b.end(), {uint8_t(8 + i % 200), 7, 7, 7});
    // Whole groups of four are appended, so a length that is no multiple of four overshoots and is
    // cut here.
    b.resize(n);
    return b;
}

// Alternates 50 changing bytes with 100 equal ones, so packing has to switch between literal and
// repeat runs. Bytes 0, 1 and 2 are 0, 4 and 9, while bytes 50 to 149 are all 0.
Bytes mixed_payload(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = (i / 50) % 3 == 0 ? uint8_t(i * 37 >> 3) : uint8_t(i / 300);
    return b;
}

// The packed block of a packet, unpacked again.
Bytes unpacked(const Bytes& packet) {
    Bytes out(static_cast<size_t>(kLargestChorePayload));
    // The block starts after five bytes: the 125 marker, the chore type and three bytes of turn.
    const int32_t n = unpack_rle(std::span(packet).subspan(5), out);
    EXPECT_GE(n, 0);
    // A failed unpack gives a negative count; without the clamp it would turn into a huge size_t
    // in resize.
    out.resize(size_t(std::max(n, 0)));
    return out;
}

}  // namespace

// What goes on the wire for payloads of every shape: small ones plain, large ones packed, and the
// largest whole.
TEST_F(WireTest, ChorePacketsPackLargePayloads) {
    struct Case {
        const char* what;
        int32_t type;
        Bytes payload;
        // Zero leaves the length unchecked, for a payload whose packed size is not worked out
        // here.
        size_t length;  // of the whole packet
        bool packed;
    };
    // A plain packet is four bytes longer than its payload, one for the type and three for the
    // turn, so 200 bytes make 204. A packed one has five bytes of head, an eight-byte block header
    // and its runs, so 201 equal bytes make 5 + 8 + 3 = 16. The first two rows sit on either side
    // of the size where packing starts.
    const Case cases[] = {
        {"201 zeros: one repeat run", CHORE_RESYNC_PLAYER, Bytes(201, 0), 16, true},
        {"200 bytes go plain", CHORE_RESYNC_PLAYER, mixed_payload(200), 204, false},
        {"the logic layer goes plain", CHORE_RESYNC_LOGIC_LAYER, Bytes(2520, 0), 2524, false},
        {"40,000 equal bytes: two runs", CHORE_RESYNC_PLAYER, Bytes(40000, 9), 5 + 8 + 3 + 3, true},
        {"mixed", CHORE_RESYNC_PLAYER, mixed_payload(14840), 0, true},
        {"the largest at its worst", CHORE_OBJECT_CHECKSUMS, worst_payload(102592), 153901, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, so that exactly one packet is expected and index 0 is the one
        // just sent.
        wire->sent.clear();
        net_session.send_packet(c.type, 0x030201, c.payload.data(), int32_t(c.payload.size()), 0);
        ASSERT_EQ(wire->sent.size(), 1u);
        const Bytes& p = wire->sent[0].bytes;
        if (c.length) {
            EXPECT_EQ(p.size(), c.length);
        }
        EXPECT_EQ(wire->sent[0].delivery, Delivery::guaranteed);
        // The recorded size leaves out four bytes in both forms, although a packed head has five:
        // the 16-byte packet is recorded as 12.
        EXPECT_EQ(net_session.last_packet_size, int32_t(p.size()) - 4);
        if (!c.packed) {
            EXPECT_EQ(p, chore_packet(c.type, 0x030201, c.payload));
            continue;
        }
        // The turn travels low byte first, so 0x030201 appears as 1, 2, 3.
        EXPECT_EQ(Bytes(p.begin(), p.begin() + 5), (Bytes{125, uint8_t(c.type), 1, 2, 3}));
        // The block's first word is its own length, header included; the second is the size of the
        // raw payload.
        EXPECT_EQ(word_at(p, 5), int32_t(p.size()) - 5);
        EXPECT_EQ(word_at(p, 9), int32_t(c.payload.size()));
        EXPECT_EQ(unpacked(p), c.payload);
    }
    // The runs of the long case: 32,767 and 7,233 copies.
    net_session.send_packet(CHORE_RESYNC_PLAYER, 1, Bytes(40000, 9).data(), 40000, 0);
    const Bytes& runs = wire->sent.back().bytes;
    // Runs begin at byte 13, after the head of five and the block header of eight. A run's count
    // is stored less one, low byte first: FE 7F is 0x7FFE, or 32,766, for 32,767 copies, and 40 1C
    // is 0x1C40, or 7,232, for 7,233.
    EXPECT_EQ(Bytes(runs.begin() + 13, runs.end()), (Bytes{0xFE, 0x7F, 9, 0x40, 0x1C, 9}));
}

// The session's own packet is fed back to it as if the host had sent it, so one payload passes
// through both packing and unpacking.
TEST_F(WireTest, PackedPayloadsArriveWholeAndChecksumReportsAreNotGuaranteed) {
    // The host's packed resync row reaches the chore's handler as it was sent.
    join(kPeer);
    const Bytes row = mixed_payload(14840);
    net_session.send_packet(CHORE_RESYNC_PLAYER, 0, row.data(), int32_t(row.size()), kPeer);
    ASSERT_EQ(wire->sent.back().target, kPeer);
    arrive(kPeer, wire->sent.back().bytes);
    EXPECT_EQ(net_session.packets_in, 1);
    EXPECT_EQ(refused_total(), 0);
    // Compares just the row's length from the start of the buffer; what lies beyond it is not
    // looked at.
    EXPECT_TRUE(std::equal(row.begin(), row.end(), net_session.immediate_buffer.begin()));

    // Delivery depends on the chore type and, for the face row, also on the view: guaranteed in
    // the game view, plain in view 0.
    struct Case {
        int32_t type;
        int32_t view;
        Delivery delivery;
    };
    for (const Case c :
         {Case{CHORE_CHECKSUM_REPORT, VIEW_GAME, Delivery::plain},
          Case{CHORE_FACE_ROW, VIEW_GAME, Delivery::guaranteed},
          Case{CHORE_FACE_ROW, 0, Delivery::plain}, Case{CHORE_SET_TAX, 0, Delivery::guaranteed}}) {
        screen_manager.current_view = c.view;
        const uint8_t payload[1] = {1};
        net_session.send_packet(c.type, 5, payload, 1, 0);
        EXPECT_EQ(wire->sent.back().delivery, c.delivery) << c.type << " " << c.view;
    }
    // The local-only numbers above 119 never travel.
    const size_t before = wire->sent.size();
    net_session.send_packet(CHORE_SEND_CALLED_ARMY, 5, row.data(), 101, 0);
    EXPECT_EQ(wire->sent.size(), before);
}

// Every first byte goes to its reader, or is dropped before anything reads it.
TEST_F(WireTest, PacketsAreDispatchedByTheirFirstByte) {
    struct Case {
        std::string what;
        int32_t from;
        Bytes packet;
        PacketRefusal refusal;  // PacketRefusal::count: accepted
        std::function<bool()> took_effect;
    };
    const auto heartbeat_seen = [] { return net_session.heartbeat_turns[2] == 990; };
    const auto chore_stored = [] {
        return net_session.packets_in == 1 && net_session.count_pending_chores() == 1;
    };
    const auto nothing = [] { return true; };
    const auto packed_tax = [](uint8_t type) {
        // The turn bytes 0x10, 0x04, 0 make 0x0410, or 1040, the turn the plain chore packets
        // carry too.
        Bytes p = {125, type, 0x10, 0x04, 0};
        Bytes block(rle_bound(1));
        const uint8_t level[1] = {4};
        // The buffer is first made as large as one packed byte can need, then cut to the length
        // pack_rle returns.
        block.resize(size_t(pack_rle(level, block)));
        p.insert(p.end(), block.begin(), block.end());
        return p;
    };
    std::vector<Case> cases = {
        {"heartbeat 0", kPeer, heartbeat_packet(990, 0, 0), PacketRefusal::count, heartbeat_seen},
        {"heartbeat 1", kPeer, heartbeat_packet(990, 0, 1), PacketRefusal::count, heartbeat_seen},
        {"heartbeat 128", kPeer, heartbeat_packet(990, 0, 128), PacketRefusal::count,
         heartbeat_seen},
        {"heartbeat 255", kPeer, heartbeat_packet(990, 0, 255), PacketRefusal::count,
         heartbeat_seen},
        {"ping",
         kPeer,
         {126, 9},
         PacketRefusal::count,
         [&] {
             return wire->received_by(kPeer) == std::vector<Bytes>{{127, 9}};
         }},
        {"pong",
         kPeer,
         {127, 0},
         PacketRefusal::count,
         [] { return net_session.ping_records[2].last_answer_time != 0; }},
        {"chore 34", kPeer, chore_packet(CHORE_SET_TAX, 1040, {4}), PacketRefusal::count,
         chore_stored},
        {"packed chore 34", kPeer, packed_tax(CHORE_SET_TAX), PacketRefusal::count, chore_stored},
        {"own id", kLocal, chore_packet(CHORE_SET_TAX, 1040, {4}), PacketRefusal::own_id, nothing},
    };
    // These numbers lie between the chore types and the markers 125 to 127, so no reader takes
    // them.
    for (int32_t first = 120; first <= 124; ++first)
        cases.push_back({"first byte " + std::to_string(first), kPeer,
                         chore_packet(first, 1040, {1, 2, 3}), PacketRefusal::no_chore_type,
                         nothing});
    // The type inside a packed packet has to be a chore type as well. A 126 there is refused and
    // does not reach the ping reader.
    for (uint8_t inner : {0, 1, 120, 126, 200})
        cases.push_back({"packed inner " + std::to_string(inner), kPeer, packed_tax(inner),
                         PacketRefusal::no_chore_type, nothing});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting afresh keeps refusals and pending chores of one case out of the next, where
        // exact counts are expected.
        net_session.init();
        join(kLocal);
        screen_manager.current_view = VIEW_GAME;
        if (c.from == kLocal)
            wire->network.inject(kLocal, kLocal, c.packet);
        else
            wire->send_from(c.from, c.packet);
        net_session.receive_packets();
        // The enumerator count stands for no refusal at all, so it must not be passed to
        // refused().
        if (c.refusal == PacketRefusal::count) {
            EXPECT_EQ(refused_total(), 0);
        } else {
            EXPECT_EQ(refused(c.refusal), 1);
            EXPECT_EQ(refused_total(), 1);
            EXPECT_EQ(net_session.packets_in, 0);
            EXPECT_EQ(net_session.count_pending_chores(), 0);
        }
        EXPECT_TRUE(c.took_effect());
    }
}

// Damaged and hostile packets are dropped, counted, and leave the game as it was.
TEST_F(WireTest, HostilePacketsChangeNothing) {
    // The 300 raw bytes become 14: eight of header, a literal run of one byte (00 80 01) and a
    // repeat run of 299 (2A 01 05). The changes made below depend on this layout.
    const Bytes good_block = [] {
        Bytes raw(300, 5);
        raw[0] = 1;
        Bytes block(rle_bound(raw.size()));
        block.resize(size_t(pack_rle(raw, block)));
        return block;
    }();
    const auto packed = [](int32_t type, const Bytes& block) {
        const uint8_t head[] = {125, uint8_t(type), 0x10, 0x04, 0};
        Bytes p(sizeof head + block.size());
        std::copy(std::begin(head), std::end(head), p.begin());
        std::copy(block.begin(), block.end(), p.begin() + sizeof head);
        return p;
    };
    // Works on a copy of the good block, so a change made for one case does not reach the others.
    const auto with = [&](auto change) {
        Bytes b = good_block;
        change(b);
        return packed(CHORE_RESYNC_PLAYER, b);
    };
    struct Case {
        const char* what;
        int32_t from;
        Bytes packet;
        PacketRefusal refusal;
    };
    // The raw size 300 is stored as 2C 01 00 00, so setting byte 6 to 1 makes it 65,836, and 0x7F
    // in byte 7 makes it over two billion. Byte 11 is the low half of the second run's count:
    // 0x0140 means 321 copies, which with the first byte gives 322, more than 300. In the
    // hand-written block, 03 80 announces four literal bytes but two follow.
    const Case cases[] = {
        {"truncated block", kPeer,
         packed(CHORE_RESYNC_PLAYER, Bytes(good_block.begin(), good_block.end() - 1)),
         PacketRefusal::bad_block},
        {"header cut short", kPeer, Bytes{125, CHORE_RESYNC_PLAYER, 0, 0, 0, 8, 0, 0},
         PacketRefusal::bad_length},
        {"raw size above the type's payload", kPeer, with([](Bytes& b) { b[6] = 0x01; }),
         PacketRefusal::bad_block},
        {"raw size above every payload", kPeer, with([](Bytes& b) { b[7] = 0x7F; }),
         PacketRefusal::bad_block},
        {"a run past the raw size", kPeer, with([](Bytes& b) { b[11] = 0x40; }),
         PacketRefusal::bad_block},
        {"a run past the bytes received", kPeer,
         packed(CHORE_RESYNC_PLAYER, {16, 0, 0, 0, 4, 0, 0, 0, 3, 0x80, 1, 2}),
         PacketRefusal::bad_block},
        {"short heartbeat", kPeer, {0, 1, 2, 3}, PacketRefusal::bad_length},
        {"long heartbeat", kPeer, {0, 1, 2, 3, 4, 5}, PacketRefusal::bad_length},
        {"long ping", kPeer, {126, 1, 0}, PacketRefusal::bad_length},
        {"short pong", kPeer, {127}, PacketRefusal::bad_length},
        {"chore without its turn", kPeer, {CHORE_SET_TAX, 1, 2}, PacketRefusal::bad_length},
        {"empty", kPeer, {}, PacketRefusal::empty},
        {"unknown sender", 99, chore_packet(CHORE_SET_TAX, 1040, {4}),
         PacketRefusal::unknown_sender},
        {"heartbeat far ahead", kPeer, heartbeat_packet(1000 + 2001, 0), PacketRefusal::far_turn},
        {"stall from a joiner", kPeer, chore_packet(CHORE_PLAYER_STALLED, 0, {2, 0}),
         PacketRefusal::not_from_host},
        {"stall count from a joiner", kPeer, chore_packet(CHORE_STALL_COUNT, 0, {66, 0}),
         PacketRefusal::not_from_host},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        net_session.init();
        join(kThird);  // a joiner's stall chores are not the host's
        screen_manager.current_view = VIEW_GAME;
        // A known value, so that a packet altering the latency before being refused would show.
        net_session.chore_latency = 35;
        // Taken after the set-up of the case and before the packet, so any difference afterwards
        // comes from the packet.
        const int32_t checksum = net_session.game_state_checksum();
        if (c.from == 99)
            wire->network.inject(kLocal, 99, c.packet);
        else
            wire->send_from(c.from, c.packet);
        net_session.receive_packets();
        EXPECT_EQ(refused(c.refusal), 1);
        EXPECT_EQ(refused_total(), 1);
        EXPECT_EQ(net_session.packets_in, 0);
        EXPECT_EQ(net_session.count_pending_chores(), 0);
        // No heartbeat has been taken from slot 2, so its turn still reads -1.
        EXPECT_EQ(net_session.heartbeat_turns[2], -1);
        EXPECT_EQ(net_session.chore_latency, 35);
        EXPECT_EQ(net_session.stalled_slot, 0);
        EXPECT_EQ(stall_overlays_shown, 0);
        // A ping of the wrong length must not be answered either.
        EXPECT_TRUE(wire->received_by(kPeer).empty());
        EXPECT_EQ(net_session.game_state_checksum(), checksum);
    }
    // The same stall chore from the host is taken.
    arrive(kThird, chore_packet(CHORE_PLAYER_STALLED, 0, {2, 0}));
    // The payload's first two bytes name the stalled slot, low byte first.
    EXPECT_EQ(net_session.stalled_slot, 2);
    EXPECT_EQ(stall_overlays_shown, 1);
    // A stall naming no slot is refused by its handler.
    net_session.stalled_slot = 0;
    arrive(kThird, chore_packet(CHORE_PLAYER_STALLED, 0, {9, 0}));
    EXPECT_EQ(net_session.stalled_slot, 0);
    // The packet itself passes, since sender and length are right. Slot 9 lies beyond the eight
    // slots and is turned down later, in the chore's handler, which records its own kind of
    // refusal.
    EXPECT_EQ(net_session.last_refusal, ChoreRefusal::bad_payload);
}

// A machine that sends more than a message may hold is closed, and the others' packets go on
// arriving behind it.
TEST_F(WireTest, AnOversizePeerIsClosedAndTheQueueMovesOn) {
    // One byte over the limit, and queued ahead of the good heartbeat: a reader that stopped at it
    // would never reach turn 995.
    wire->send_from(kPeer, Bytes(platform::kSessionMessageLimit + 1, 0));
    wire->send_from(kThird, heartbeat_packet(995, 0));
    screen_manager.current_view = 0;  // in the set-up, the slot is freed at once
    net_session.receive_packets();
    EXPECT_EQ(net_session.slot_player_ids[2], kNoPlayerId);
    EXPECT_EQ(net_session.heartbeat_turns[3], 995);
}

TEST_F(WireTest, APlayerGoneIsDroppedOnceAndTheSetUpFreesHisSlot) {
    // In a game his leave is a chore at its turn; meanwhile nobody waits for him.
    net_session.far_ahead_speed = 1;
    wire->network.drop(kPeer);
    net_session.receive_packets();
    // Changed after the first departure was read, so a second leave could be told apart: the
    // payload checked below still carries 61.
    net_session.quit_notice = 62;
    net_session.drop_player(2);  // silent as well: still one leave
    ASSERT_EQ(wire->packets().size(), 1u);
    const Bytes quit = wire->packets()[0];
    EXPECT_EQ(quit[0], CHORE_PLAYER_QUIT);
    // After the type and the three turn bytes come two values of two bytes each: slot 2 and notice
    // 61.
    EXPECT_EQ(Bytes(quit.begin() + 4, quit.end()), (Bytes{2, 0, 61, 0}));
    // The speed was 1 before the drop, reads 41 while the leave is pending, and is 1 again once
    // the leave has run.
    EXPECT_EQ(net_session.far_ahead_speed, 41);
    EXPECT_EQ(net_session.slot_dropped[2], 1);
    EXPECT_EQ(net_session.slot_player_ids[2], kPeer);  // until the leave comes due
    // Moves the game on far enough for the leave to be due, so that run_due_chores takes it.
    game_session.turn = 1100;
    net_session.run_due_chores();
    EXPECT_EQ(net_session.far_ahead_speed, 1);

    // In the set-up the slot is free at once, its start position with it.
    screen_manager.current_view = 0;
    // Positions and their owners are both counted from zero here: index 4 is position 5, and the
    // value 2 is slot 3.
    net_session.position_owner[4] = 2;  // slot 3 holds position 5
    wire->network.drop(kThird);
    net_session.receive_packets();
    EXPECT_EQ(net_session.slot_player_ids[3], kNoPlayerId);
    EXPECT_EQ(net_session.position_owner[4], kPositionFree);
    EXPECT_EQ(net_session.setup_dirty, 1);
}

// What a leaver sent before his leave is his on every machine, however late each one takes
// it: the session still knows him until his leave's notice is read. Afterwards he is unknown.
TEST_F(WireTest, WhatALeaverSentBeforeHisLeaveIsStillHis) {
    // Looks through the whole ring for the tax chore by type, sender and turn. The later packet is
    // for turn 1041, so it could not be mistaken for this one.
    const auto tax_from_peer_pending = [] {
        return std::any_of(
            net_session.chore_ring.begin(), net_session.chore_ring.end(), [](const Chore& c) {
                return c.type == CHORE_SET_TAX && c.player_id == kPeer && c.due_turn == 1040;
            });
    };
    for (const int32_t view : {int32_t(VIEW_GAME), 0}) {
        SCOPED_TRACE(view);
        net_session.init();
        join(kLocal);
        screen_manager.current_view = view;
        wire->send_from(kPeer, chore_packet(CHORE_SET_TAX, 1040, {4}));
        // The drop comes after the send, so the chore lies ahead of the leave's notice in the
        // queue and one receive_packets call reads both, in that order.
        wire->network.drop(kPeer);
        net_session.receive_packets();
        EXPECT_EQ(refused_total(), 0);
        EXPECT_EQ(net_session.packets_in, 1);
        EXPECT_TRUE(tax_from_peer_pending());
        // The leave itself was read after it: in the set-up his slot is free now.
        EXPECT_EQ(net_session.slot_player_ids[2], view == 0 ? kNoPlayerId : kPeer);
        // In the game view slot 2 still holds his id, yet the network no longer counts him as a
        // peer. His next packet is refused in both views, so a sender is not known merely by being
        // in the slot table.
        EXPECT_FALSE(wire->network.find(kLocal)->is_peer(kPeer));
        wire->network.inject(kLocal, kPeer, chore_packet(CHORE_SET_TAX, 1041, {4}));
        net_session.receive_packets();
        EXPECT_EQ(refused(PacketRefusal::unknown_sender), 1);
    }
}

TEST_F(WireTest, BecomingHostTakesOverTheHostsDuties) {
    struct Case {
        int32_t view;
        int32_t setup_duties;
    };
    for (const Case c : {Case{0, 1}, Case{VIEW_GAME, 0}}) {
        SCOPED_TRACE(c.view);
        net_session.init();
        // This counter is no part of net_session, so init does not clear it and the loop has to.
        setup_host_duties = 0;
        join(kPeer);
        screen_manager.current_view = c.view;
        // Values other than zero, so that the clearing done on taking over can be seen.
        net_session.reported_checksums[2] = 77;
        net_session.reported_turns[2] = 400;
        wire->network.drop(kPeer);
        net_session.receive_packets();
        EXPECT_EQ(net_session.is_host, 1);
        EXPECT_EQ(net_session.host_slot, 1);
        EXPECT_EQ(net_session.checksum_skip_count, 2);
        EXPECT_EQ(net_session.reported_checksums[2], 0);
        EXPECT_EQ(net_session.reported_turns[2], 0);
        // The takeover writes one chat entry, at index 1, under this machine's slot; the assertion
        // guards the lookup after it.
        ASSERT_EQ(net_session.chat_ring_index, 1);
        EXPECT_EQ(net_session.chat_entries[1].sender, 1);
        EXPECT_EQ(setup_host_duties, c.setup_duties);
    }
    // When a lower id takes over, this machine only learns where the host is now.
    net_session.init();
    // Destroys the old wire before the new one is built. Plain assignment would construct the new
    // one while the old still existed.
    wire.reset();
    wire = std::make_unique<ScriptedPeers>(
        std::initializer_list<ScriptedPeer>{{kLocal, 1}, {5, 2}, {kPeer, 3}}, kLocal, kPeer);
    wire->seat();
    wire->network.drop(kPeer);
    net_session.receive_packets();
    EXPECT_EQ(net_session.is_host, 0);
    // Id 5 sits in slot 2 and becomes host in place of the departed peer.
    EXPECT_EQ(net_session.host_slot, 2);
}

}  // namespace packets_test
