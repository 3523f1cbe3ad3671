// Joining a network game over scripted peers: the handshake as each side sends it, the set-up
// chores as they arrive, and what a hostile peer cannot change.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ai/ai_lords.h"
#include "engine/core/random_table.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/text/edit_boxes.h"
#include "net/chore.h"
#include "net/game_setup.h"
#include "net/net_session.h"
#include "platform/clock.h"
#include "rules/game_session.h"
#include "tests/net/chat_ring_view.h"
#include "tests/support/game_fixture.h"
#include "tests/support/layout_inventory.h"
#include "tests/support/scripted_peers.h"
#include "tests/support/setup_packets.h"
#include "ui/screen_manager.h"

namespace join_chores_test {

namespace {

using namespace setup_packets;

// These are player ids, not slot numbers. They lie outside the slot range 0 to 8, so a table that
// mixes up ids and slots gives a visibly wrong value: the joiner in slot 2 is id 22, never 2.
constexpr int32_t kHost = 11, kJoiner = 22, kThird = 33;

// Counted by the hooks that SetUp installs. Those lambdas capture nothing, so what they count must
// have static storage, and SetUp zeroes it because it outlives each test.
int32_t assigned_positions = 0, games_started = 0, timeouts = 0, returns_to_setup = 0;
// What the scripted host does while a joiner waits for its answer; runs once per pump.
void (*on_pump)() = nullptr;

// Word i holds base + i, so one value tells both whose table it is and which place it came from:
// with base 500, entry 77 is 577. Two senders need bases that keep their values apart.
Bytes layout_sums(int32_t base) {
    Bytes p;
    for (int32_t i = 0; i < kLayoutFiles; ++i)
        put32(p, base + i);
    return p;
}

// The whole 136 bytes are first filled with the shade, then the first eight are overwritten by the
// row and the slot. The remaining 128 bytes are the pixels. A pixel takes two of them, so a shade
// of 0x12 reads back as 0x1212.
Bytes face_row(int32_t row, int32_t slot, uint8_t shade) {
    Bytes p(8 + 128, shade);
    std::memcpy(p.data(), &row, 4);
    std::memcpy(p.data() + 4, &slot, 4);
    return p;
}

// The three words go out in the order seed, autosave, speed, with the map name behind them. The
// receiver reads them by position, so a new field or a changed order must be matched there.
Bytes start_game(int32_t seed, int32_t autosave, int32_t speed, const std::u16string& map) {
    Bytes p;
    for (int32_t w : {seed, autosave, speed})
        put32(p, w);
    put_name(p, map, 1000);
    return p;
}

// Runs one real machine, the global net_session, against peers that exist only as ids and packets.
// A test picks which id is local, lets packets arrive, and reads the session's tables and the list
// of what was sent. Nothing answers by itself unless on_pump is set.
class JoinTest : public GameTest {
protected:
    // The base fixture comes first, then the session and set-up options, then the hooks, which are
    // emptied before the chosen ones go in. State left in these globals by an earlier test would
    // otherwise leak into the counts.
    void SetUp() override {
        GameTest::SetUp();
        net_session.reset_session_state();
        reset_game_setup_options();
        assigned_positions = games_started = timeouts = returns_to_setup = 0;
        on_pump = nullptr;
        session_interface_hooks = {};
        session_interface_hooks.assign_setup_slot = [](int32_t) { ++assigned_positions; };
        session_interface_hooks.start_game_from_map = [] { ++games_started; };
        session_interface_hooks.join_timed_out = [] { ++timeouts; };
        session_interface_hooks.return_to_setup = [] { ++returns_to_setup; };
        session_interface_hooks.pump_window_events = [] {
            if (on_pump) on_pump();
        };
        edit_boxes.set_field_text(0, "Alda");
        ai_castle_builder.layout_byte_sums.fill(-1);
        give_every_lord_layouts();
        // With the reported rows at zero, a value found there later can only have come from a
        // chore applied during the test. The tests on held chores read a 0 as "not yet applied".
        for (auto& row : ai_castle_builder.reported_byte_sums)
            row.fill(0);
        screen_manager.current_view = VIEW_GAME_SETUP;
    }
    // The scripted peers go while the session still stands, and the hooks are emptied because they
    // are global and would go on calling into this file's counters from other tests.
    void TearDown() override {
        wire.reset();
        session_interface_hooks = {};
        GameTest::TearDown();
    }
    // Three machines in a fresh session, none of them seated: the host hands the slots out.
    void open_session(int32_t local) {
        // The local id decides which of the three this process plays. The host is kHost whichever
        // side is local, so passing kJoiner or kThird gives a machine that must take its slots
        // from the host.
        wire = std::make_unique<ScriptedPeers>(
            std::initializer_list<ScriptedPeer>{{kHost, 1}, {kJoiner, 2}, {kThird, 3}}, local,
            kHost);
        NetSession& n = net_session;
        n.net_mode = NET_MODE_NETWORK;
        n.local_player_id = local;
        n.is_host = local == kHost ? 1 : 0;
    }
    // The same three, already in their slots 1, 2 and 3.
    void seated_session(int32_t local) {
        // Seating happens on an open session, so open_session has to run first. The information
        // flags are set by hand because no CHORE_PLAYER_INFO has arrived; a test about that chore
        // clears its slot's flag again.
        open_session(local);
        wire->seat();
        for (int32_t s = 1; s <= 3; ++s)
            net_session.info_received[size_t(s)] = 1;
    }
    // The packet takes the normal way in through receive_packets, so the checks on sender and
    // payload apply to it. The sender is the id given here, whatever slot the payload claims. It
    // is read at once, so the effects can be checked as soon as this returns.
    void arrive(int32_t from, int32_t type, const Bytes& payload) {
        wire->send_from(from, chore_packet(type, payload));
        net_session.receive_packets();
    }
    // (type, target) of what this machine sent since the last call.
    std::vector<std::pair<int32_t, int32_t>> sent_chores() {
        // Emptying the list makes each call cover only what was sent since the one before. Some
        // tests call it just to discard earlier traffic. A target of 0 means everyone; otherwise
        // it is the id of the one receiver.
        std::vector<std::pair<int32_t, int32_t>> out;
        for (const auto& s : wire->sent)
            out.emplace_back(type_of(s.bytes), s.target);
        wire->sent.clear();
        return out;
    }
    // Own pictures start at tile choice - 2, so choice 5 paints tile 3. The choice must be at
    // least 2, since a smaller one would start before the tiles.
    static void paint_own_face(int32_t choice, uint16_t colour) {
        net_session.local_face_choice = choice;
        auto& tiles = sprite_bank.face_tiles;
        const size_t pixels = size_t(kFaceTileWidth) * kFaceTileHeight;
        std::fill_n(tiles.begin() + ptrdiff_t(size_t(choice - 2) * pixels), pixels, colour);
    }
    // The picture of a slot lies at tile 19 + slot, which makes slot 2 tile 21, the index the
    // tests use with face_tile_bytes. Only the first pixel of the row is read, which is enough for
    // rows painted in one colour.
    static uint16_t slot_face_pixel(int32_t slot, int32_t row) {
        const size_t pixels = size_t(kFaceTileWidth) * kFaceTileHeight;
        return sprite_bank.face_tiles[size_t(19 + slot) * pixels + size_t(row * kFaceTileWidth)];
    }

    std::unique_ptr<ScriptedPeers> wire;
};

using Sent = std::vector<std::pair<int32_t, int32_t>>;

// The host applies its own broadcasts as well as sending them, so one issued chore runs the whole
// handshake on this machine. The slot is taken directly, and the position hook runs once.
TEST_F(JoinTest, TheHostsOwnJoinTakesSlotOneWithoutAnAssignment) {
    open_session(kHost);
    paint_own_face(5, 0x1234);
    NetSession& n = net_session;
    // For the host this succeeds with no peer answering: on_pump is null here, so a wait for
    // CHORE_HOST_REPLY could not be met.
    ASSERT_TRUE(n.join_host());
    ASSERT_TRUE(n.issue_chore(CHORE_JOIN_SESSION));
    EXPECT_EQ(n.local_slot, 1);
    EXPECT_EQ(n.slot_player_ids[1], kHost);
    EXPECT_EQ(assigned_positions, 1);
    EXPECT_EQ(slot_face_pixel(1, 0), 0x1234);
    // No assignment; its own hello is answered here too, sums and all.
    const Sent expected = {
        {CHORE_JOIN_SESSION, 0}, {CHORE_LAYOUT_SUMS, 0},   {CHORE_SLOT_TABLE, 0},
        {CHORE_HOST_HELLO, 0},   {CHORE_VERSION_STAMP, 0}, {CHORE_PLAYER_INFO, 0},
        {CHORE_LAYOUT_SUMS, 0},  {CHORE_SELECT_MAP, 0},    {CHORE_GAME_SETTINGS, 0},
        {CHORE_TEAM_TABLE, 0},   {CHORE_SLOT_STATE, 0},
    };
    // The order is compared as well as the content. The layout sums appear twice for two reasons:
    // once because a slot was taken, and once as part of the reply to the hello. The map,
    // settings, teams and slot states follow that reply.
    EXPECT_EQ(sent_chores(), expected);
    // These three come from the host's own hello, information and version stamp, so they show that
    // the messages were applied here and not merely sent.
    EXPECT_EQ(n.host_slot, 1);
    EXPECT_STREQ(n.slot_names[1].data(), "Alda");
    EXPECT_EQ(n.version_stamps[1], kVersionStamp);
}

// A slot belongs to an id. The host looks for the id before it looks for a free slot, so a join
// that is repeated, as after a lost answer, must not use up a second one.
TEST_F(JoinTest, TheHostAnswersAJoinerAndTheSameIdTwiceKeepsOneSlot) {
    open_session(kHost);
    NetSession& n = net_session;
    n.issue_chore(CHORE_JOIN_SESSION);
    // Drops the messages of the host's own join, so that the next comparison sees only the answer
    // to the query.
    sent_chores();
    arrive(kJoiner, CHORE_QUERY_HOST, {});
    EXPECT_EQ(sent_chores(), (Sent{{CHORE_HOST_REPLY, 0}}));
    arrive(kJoiner, CHORE_JOIN_SESSION, {0});
    EXPECT_EQ(n.slot_player_ids[2], kJoiner);
    // The slot to the joiner alone, then the set-up to everyone.
    const Sent expected = {
        {CHORE_ASSIGN_SLOT, kJoiner}, {CHORE_SLOT_TABLE, 0},    {CHORE_HOST_HELLO, 0},
        {CHORE_VERSION_STAMP, 0},     {CHORE_PLAYER_INFO, 0},   {CHORE_LAYOUT_SUMS, 0},
        {CHORE_SELECT_MAP, 0},        {CHORE_GAME_SETTINGS, 0}, {CHORE_TEAM_TABLE, 0},
        {CHORE_SLOT_STATE, 0},
    };
    EXPECT_EQ(sent_chores(), expected);
    const auto to_joiner = wire->received_by(kJoiner);
    ASSERT_FALSE(to_joiner.empty());
    int32_t slot = 0;
    // The slot number is the first payload word, which starts at byte 4, behind the packet's
    // leading word. The start value 0 is no player's slot, so a missing assignment fails the check
    // below.
    for (const Bytes& p : to_joiner)
        if (type_of(p) == CHORE_ASSIGN_SLOT) std::memcpy(&slot, p.data() + 4, 4);
    EXPECT_EQ(slot, 2);
    const auto to_third = wire->received_by(kThird);
    EXPECT_TRUE(std::none_of(to_third.begin(), to_third.end(),
                             [](const Bytes& p) { return type_of(p) == CHORE_ASSIGN_SLOT; }));

    // The joiner already holds slot 2. Were the id not recognised, it would get slot 3 as well and
    // the count would be 2.
    arrive(kJoiner, CHORE_JOIN_SESSION, {0});
    EXPECT_EQ(std::count(n.slot_player_ids.begin(), n.slot_player_ids.end(), kJoiner), 1);
    EXPECT_EQ(n.slot_player_ids[2], kJoiner);
}

// Follows the joiner through every step: query, host's reply, join, assigned slot, slot table,
// hello. At each step the messages it sends are compared, since each must be set off by the host's
// message and not come early.
TEST_F(JoinTest, AJoinerWaitsForTheHostThenTakesItsSlotAndAnswersTheHello) {
    open_session(kJoiner);
    NetSession& n = net_session;
    n.local_face_choice = 0;  // no picture of his own: the sums go all the same
    // on_pump is a plain function pointer, so its lambda cannot capture the peers. A static
    // pointer gives it a way to reach them, and it is set anew from this test's wire.
    static ScriptedPeers* peers;
    peers = wire.get();
    // Replies at every pump of the wait inside join_host. Repeated replies do no harm, for the
    // flag they set is simply 1.
    on_pump = [] { peers->send_from(kHost, chore_packet(CHORE_HOST_REPLY, {})); };
    ASSERT_TRUE(n.join_host());
    EXPECT_EQ(n.host_answered, 1);
    n.issue_chore(CHORE_JOIN_SESSION);
    // Issuing the join gives the joiner nothing yet. Its slot stays 0 until the host's assignment
    // arrives, unlike on the host, which seats itself at once.
    EXPECT_EQ(n.local_slot, 0);
    EXPECT_EQ(sent_chores(), (Sent{{CHORE_QUERY_HOST, 0}, {CHORE_JOIN_SESSION, 0}}));

    Bytes assign;
    put32(assign, 2);
    arrive(kHost, CHORE_ASSIGN_SLOT, assign);
    EXPECT_EQ(n.local_slot, 2);
    EXPECT_EQ(n.slot_player_ids[2], kJoiner);
    // Tile 21 is slot 2's picture. It stays empty because a face choice of 0 leaves no own picture
    // to copy there.
    EXPECT_EQ(sprite_bank.face_tile_bytes[21], 0);
    EXPECT_EQ(sent_chores(), (Sent{{CHORE_LAYOUT_SUMS, 0}}));
    // The first list is indexed by slot, with -1 for an empty one: id 11 in slot 1 and id 22 in
    // slot 2. Start position 4 is then given the value 1, so the table changes something that can
    // be checked.
    SlotTableArgs t{{-1, kHost, kJoiner, -1, -1, -1, -1, -1, -1}, {}, {}, kNoNames, kAllFree};
    t.positions[4] = 1;
    arrive(kHost, CHORE_SLOT_TABLE, slot_table(t));
    EXPECT_EQ(n.position_owner[4], 1);
    EXPECT_EQ(n.setup_changed, 1);
    Bytes hello;
    // The first word asks for the layout sums when it is 1. The second says 0 for the host's slot,
    // yet host_slot becomes 1, because it is taken from the slot of the sender.
    put32(hello, 1);
    put32(hello, 0);  // the payload's host word is not believed, nor needed
    arrive(kHost, CHORE_HOST_HELLO, hello);
    EXPECT_EQ(n.host_slot, 1);
    EXPECT_EQ(sent_chores(),
              (Sent{{CHORE_VERSION_STAMP, 0}, {CHORE_PLAYER_INFO, 0}, {CHORE_LAYOUT_SUMS, 0}}));
    // The 30-s hello brings the information again, without the sums.
    hello[0] = 0;
    arrive(kHost, CHORE_HOST_HELLO, hello);
    EXPECT_EQ(sent_chores(), (Sent{{CHORE_VERSION_STAMP, 0}, {CHORE_PLAYER_INFO, 0}}));
}

// Time moves only through the fake clock, which each pump advances by 1,000 ms, so the wait runs
// out without real waiting. Without on_pump the clock would stand still.
TEST_F(JoinTest, NoAnswerInTwentySecondsIsBackAtTheConnectionPanel) {
    open_session(kJoiner);
    on_pump = [] { platform::fake_clock_advance(1000); };
    NetSession& n = net_session;
    const uint32_t start = platform::clock_ms();
    EXPECT_FALSE(n.join_host());
    // The lower bound shows that the joiner does not give up early. The upper one leaves 2,000 ms
    // of slack, because time moves in whole steps of 1,000 ms.
    EXPECT_GE(platform::clock_ms() - start, kJoinWaitMs);
    EXPECT_LT(platform::clock_ms() - start, kJoinWaitMs + 2000);
    EXPECT_EQ(timeouts, 1);
    // A failed join drops the transport and returns to single mode, so nothing of the half-opened
    // session remains to receive packets.
    EXPECT_EQ(n.transport, nullptr);
    EXPECT_EQ(n.net_mode, NET_MODE_SINGLE);
}

// A lord gives way to a human only when no empty slot is left. The slot's lord number survives, so
// the player id has to take precedence wherever the two are read together.
TEST_F(JoinTest, AHumanJoiningAFullSetUpTakesTheComputerPlayersSlot) {
    open_session(kHost);
    NetSession& n = net_session;
    n.issue_chore(CHORE_JOIN_SESSION);
    // Slots 2 to 8 get made-up ids, such as 107 in slot 7, except slot 5, which keeps no player
    // id. With lord 3 put there it is the one slot without a human.
    for (int32_t s = 2; s <= 8; ++s)
        n.slot_player_ids[size_t(s)] = s == 5 ? kNoPlayerId : 100 + s;
    n.computer_slots[5] = 3;
    arrive(kJoiner, CHORE_JOIN_SESSION, {0});
    EXPECT_EQ(n.slot_player_ids[5], kJoiner);
    EXPECT_EQ(n.computer_slots[5], 3);  // kept, but the slot counts as human
    EXPECT_FALSE(n.is_computer_slot(5));
    // Nothing is left for a third: he gets slot 0.
    n.slot_player_ids[5] = kJoiner;
    sent_chores();
    // Now eight humans hold the eight slots and no lord can be turned out. The third id must not
    // appear anywhere in the table.
    arrive(kThird, CHORE_JOIN_SESSION, {0});
    EXPECT_EQ(std::count(n.slot_player_ids.begin(), n.slot_player_ids.end(), kThird), 0);
}

// Chores are matched to a slot by the sender's id. Until the table names that id, the chores can
// be neither applied nor thrown away, so they are held and replayed once it does.
TEST_F(JoinTest, AJoinersChoresThatComeBeforeTheSlotTableWaitForIt) {
    // The third machine hears the joiner before the host's table names him.
    seated_session(kThird);
    NetSession& n = net_session;
    // Takes the joiner out of this machine's table while it remains on the wire, which is the
    // state between its join and the host's table.
    n.slot_player_ids[2] = kNoPlayerId;
    n.info_received[2] = 0;
    arrive(kJoiner, CHORE_LAYOUT_SUMS, layout_sums(500));
    arrive(kJoiner, CHORE_PLAYER_INFO, player_info(2, 4, 1, u"Joiner"));
    // Both chores have arrived, but row 2 and the flag still hold their starting zeros. The slot
    // number in the information's payload is not enough to have it applied.
    EXPECT_EQ(ai_castle_builder.reported_byte_sums[2][0], 0);
    EXPECT_EQ(n.info_received[2], 0);
    // The host's sums come between the held chores and the table, with a base of their own, so a
    // replay that filed the joiner's sums under the wrong sender would show in rows 1 and 2.
    arrive(kHost, CHORE_LAYOUT_SUMS, layout_sums(100));
    SlotTableArgs t{{-1, kHost, kJoiner, kThird, -1, -1, -1, -1, -1}, {}, {}, kNoNames, kAllFree};
    // Naming id 22 in slot 2 releases what was held. The list must be empty afterwards, or the
    // same chores would be applied again with a later table.
    arrive(kHost, CHORE_SLOT_TABLE, slot_table(t));
    EXPECT_TRUE(n.held_chores.empty());
    // Every row as its machine sent it: the same table the host holds.
    for (int32_t i : {0, 77, kLayoutFiles - 1}) {
        // For entry 77 the host's row must hold 177 and the joiner's 577.
        EXPECT_EQ(ai_castle_builder.reported_byte_sums[1][size_t(i)], 100 + i);
        EXPECT_EQ(ai_castle_builder.reported_byte_sums[2][size_t(i)], 500 + i);
    }
    EXPECT_EQ(n.info_received[2], 1);
    EXPECT_STREQ(n.slot_names[2].data(), "Joiner");
    // The 4 is the face choice sent in the information, so the whole chore was replayed, not only
    // its name.
    EXPECT_EQ(n.slot_face_choice[2], 4);
}

// Held chores take memory on behalf of a sender who has no slot, so their number is capped at
// kMostHeldChores. A new one beyond the cap pushes out the oldest.
TEST_F(JoinTest, AnUnnamedSenderCannotFillTheHeldChores) {
    seated_session(kThird);
    NetSession& n = net_session;
    n.slot_player_ids[2] = kNoPlayerId;
    for (int32_t i = 0; i < 40; ++i)
        arrive(kJoiner, CHORE_VERSION_STAMP, words({i}));
    EXPECT_EQ(n.held_chores.size(), kMostHeldChores);
    // Each chore lost to the cap counts as one refusal for want of a slot, so the held ones and
    // the refused ones add up to the 40 that were sent.
    EXPECT_EQ(n.refusals[size_t(ChoreRefusal::no_slot)], 40 - int32_t(kMostHeldChores));
    // The newest are kept: the stamp that stands is the last one sent.
    SlotTableArgs t{{-1, kHost, kJoiner, kThird, -1, -1, -1, -1, -1}, {}, {}, kNoNames, kAllFree};
    arrive(kHost, CHORE_SLOT_TABLE, slot_table(t));
    // The stamps ran from 0 to 39. That 39 stands shows two things: the last one survived the cap,
    // and the held ones were replayed in the order they came.
    EXPECT_EQ(n.version_stamps[2], 39);
    EXPECT_TRUE(n.held_chores.empty());
}

// The machine with the newest stamp speaks for all: it shows the notice itself and sends one chat
// line to everyone. If older machines spoke too, each player would read the same notice several
// times.
TEST_F(JoinTest, OnlyTheNewerVersionShowsItsNoticeAndTheOlderHearOnce) {
    seated_session(kHost);
    NetSession& n = net_session;
    // Indexed by slot, with slot 0 unused. The local machine in slot 1 is one version ahead of
    // slots 2 and 3.
    n.version_stamps = {0, kVersionStamp + 1, kVersionStamp, kVersionStamp};
    n.local_version_stamp = kVersionStamp + 1;
    n.slot_ready[1] = 1;
    n.check_version_stamps();
    ASSERT_EQ(chat_messages(), 1);
    const Sent first = sent_chores();
    EXPECT_EQ(std::count(first.begin(), first.end(), std::pair{int32_t(CHORE_CHAT), 0}), 1);
    EXPECT_EQ(n.slot_ready[1], 0);  // no longer ready, and says so
    EXPECT_EQ(std::count(first.begin(), first.end(), std::pair{int32_t(CHORE_SLOT_STATE), 0}), 1);
    // The stamps still differ, yet nothing more is shown or sent. The check must remember that it
    // has spoken, since it can be called any number of times.
    n.check_version_stamps();
    EXPECT_EQ(chat_messages(), 1);
    EXPECT_TRUE(sent_chores().empty());

    // An older machine says nothing of its own.
    n.reset_session_state();
    // The notice of the first half would otherwise be counted in the zero expected below.
    // Resetting the session also forgets that the notice was given, so the silence that follows is
    // due to the older stamp alone.
    n.clear_chat();
    seated_session(kJoiner);
    n.version_stamps = {0, kVersionStamp + 1, kVersionStamp, kVersionStamp};
    n.local_version_stamp = kVersionStamp;
    n.check_version_stamps();
    EXPECT_EQ(chat_messages(), 0);
    EXPECT_TRUE(sent_chores().empty());
}

// Pictures travel a row at a time, spread over set-up ticks so that they do not crowd out the
// other chores. The receiver files a row under the sender's slot.
TEST_F(JoinTest, FaceRowsFillTheSendersPictureAndTheSetUpSendsThemInTurn) {
    seated_session(kHost);
    NetSession& n = net_session;
    // Row 65 is the last one; row 66 is refused in the hostile cases below. This single row
    // already sets the tile's byte count to the full kFaceTileBytes.
    arrive(kJoiner, CHORE_FACE_ROW, face_row(65, 2, 0x12));
    EXPECT_EQ(slot_face_pixel(2, 65), 0x1212);
    EXPECT_EQ(sprite_bank.face_tile_bytes[21], kFaceTileBytes);

    paint_own_face(3, 0xABCD);
    const uint32_t t0 = 50000;
    // Sets the last hello to the starting moment, so that none is due in the next three ticks and
    // the one at exactly 30,000 ms is.
    n.hello_time = t0;
    // Three ticks within 250 ms send two rows, so a tick that comes too soon after a row sends
    // none. The counter names the next row to send: 2 means that rows 0 and 1 have gone.
    n.setup_network_tick(t0);
    n.setup_network_tick(t0 + 100);
    n.setup_network_tick(t0 + 250);
    const Sent rows = sent_chores();
    EXPECT_EQ(std::count(rows.begin(), rows.end(), std::pair{int32_t(CHORE_FACE_ROW), 0}), 2);
    EXPECT_EQ(n.face_row_counter, 2);
    // The 30-s hello from the host.
    n.setup_network_tick(t0 + 30000);
    const Sent later = sent_chores();
    EXPECT_EQ(std::count(later.begin(), later.end(), std::pair{int32_t(CHORE_HOST_HELLO), 0}), 1);
}

// In the game the rows the set-up left unsent follow: nothing for 20 s, then a row every
// 1,500 ms from where the set-up stopped, up to the last row and no further; a repair or a save
// holds them.
TEST_F(JoinTest, TheGameSendsTheFaceRowsTheSetUpLeftUnsent) {
    seated_session(kJoiner);
    NetSession& n = net_session;
    paint_own_face(3, 0xABCD);
    const uint32_t t0 = 50000;
    // Both times start together, so the quiet period and the spacing of the rows can be followed
    // from the same t0.
    n.game_start_time = t0;
    n.face_row_time = t0;
    // Rows 63, 64 and 65 are still to go, which makes three sends in all before the counter
    // reaches 66.
    n.face_row_counter = 63;
    // Reading the count also empties the list of sent chores, so each call reports only the rows
    // sent since the last one.
    const auto rows_sent = [&] {
        const Sent sent = sent_chores();
        return std::count(sent.begin(), sent.end(), std::pair{int32_t(CHORE_FACE_ROW), 0});
    };
    // One millisecond short of the quiet period sends nothing; at exactly 20,000 ms the first row
    // goes.
    n.resend_face_rows(t0 + 19999);
    EXPECT_EQ(rows_sent(), 0);
    n.resend_face_rows(t0 + 20000);
    EXPECT_EQ(rows_sent(), 1);
    EXPECT_EQ(n.face_row_counter, 64);
    n.resend_face_rows(t0 + 21000);
    EXPECT_EQ(rows_sent(), 0);
    // At 21,500 ms a row would be due, 1,500 ms after the last. Only the repair holds it back, and
    // the loop below sends it at that same time once the state is idle again.
    n.splinter_state = SPLINTER_STATE_RESYNC;
    n.resend_face_rows(t0 + 21500);
    EXPECT_EQ(rows_sent(), 0);
    n.splinter_state = SPLINTER_STATE_IDLE;
    // Row 64 goes at 21,500 and row 65 at 23,000. The ticks at 24,500 and 26,000 find the counter
    // at 66 and send nothing.
    for (const uint32_t t : {21500u, 23000u, 24500u, 26000u})
        n.resend_face_rows(t0 + t);
    EXPECT_EQ(rows_sent(), 2) << "rows 64 and 65, then no more";
    EXPECT_EQ(n.face_row_counter, 66);
}

// Every machine must run the same game, so the joiner replaces its own seed, speed and map with
// the host's. The autosave interval is checked against the choices offered and falls back to 10
// when it matches none.
TEST_F(JoinTest, TheStartTakesTheHostsSeedSpeedAndMap) {
    seated_session(kJoiner);
    NetSession& n = net_session;
    arrive(kHost, CHORE_START_GAME, start_game(4242, 7, 60, u"Islet"));
    EXPECT_EQ(games_started, 1);
    EXPECT_EQ(random_table.seed, 4242);
    EXPECT_EQ(n.autosave_minutes, 10);  // 7 is no choice of the set-up
    EXPECT_EQ(n.session_speed, 60);
    EXPECT_STREQ(game_setup.map_name.data(), "Islet");
    EXPECT_EQ(n.setup_open, 0);
}

// After a load, each player claims a slot of the saved game by naming the slot held before. The
// claim counts only if the sender's id stood in that old slot, which ids_before_load records.
TEST_F(JoinTest, LoadedSlotsAreAnsweredByTheirOldHoldersOnly) {
    seated_session(kHost);
    NetSession& n = net_session;
    n.ids_before_load = {-1, kHost, kJoiner, -1, -1, -1, -1, -1, -1};
    std::strcpy(n.names_before_load[2].data(), "Joiner");
    // The host was in slot 1 before the load. Its own answer, issued further down, needs this just
    // as the joiner's answer names its old slot 2.
    n.slot_before_load = 1;
    // Slot 3 has to be empty before it can be claimed.
    n.slot_player_ids[3] = kNoPlayerId;
    Bytes answer;
    for (int32_t w : {3, 2, 4, 1})  // slot 3 of the save, slot 2 before the load
        put32(answer, w);
    // Accepted because the old slot 2 belongs to id 22, the sender. The name is not in the answer:
    // it comes from names_before_load[2]. The last word, 1, becomes the side.
    arrive(kJoiner, CHORE_LOAD_SLOT_MAP, answer);
    EXPECT_EQ(n.slot_player_ids[3], kJoiner);
    EXPECT_STREQ(n.slot_names[3].data(), "Joiner");
    EXPECT_EQ(n.slot_side[3], 1);
    EXPECT_FALSE(n.all_setup_slots_ready());  // the host has not answered itself
    n.local_slot = 1;
    n.issue_chore(CHORE_LOAD_SLOT_MAP);
    // With both former players settled the set-up counts as ready. The joiner's old slot 2 is then
    // empty, so it does not hold two slots at once.
    EXPECT_TRUE(n.all_setup_slots_ready());
    EXPECT_EQ(n.slot_player_ids[2], kNoPlayerId);  // taken in the loaded game by nobody
    EXPECT_EQ(n.slot_player_ids[3], kJoiner);

    // A joiner does not wait for the host's table, only for a change.
    n.is_host = 0;
    // With no change from the host the same table no longer counts as ready for a joiner, although
    // nothing else about the slots has changed.
    n.setup_changed = 0;
    EXPECT_FALSE(n.all_setup_slots_ready());
}

// Going back to the set-up must separate what belongs to the players, who stay, from what belongs
// to the finished game, which goes. The values set first are of both kinds, and each is checked
// for surviving or being reset.
TEST_F(JoinTest, ANewGameKeepsThePlayersAndStartsTheSetUpAgain) {
    seated_session(kHost);
    NetSession& n = net_session;
    n.computer_slots[4] = 6;
    std::strcpy(n.slot_names[2].data(), "Joiner");
    n.autosave_minutes = 7;
    game_session.turn = 900;
    n.chore_latency = 60;
    n.host_new_game();
    EXPECT_EQ(returns_to_setup, 1);
    EXPECT_EQ(n.slot_player_ids[2], kJoiner);
    EXPECT_EQ(n.computer_slots[4], 6);
    EXPECT_STREQ(n.slot_names[2].data(), "Joiner");
    EXPECT_EQ(n.local_slot, 1);
    EXPECT_EQ(game_session.turn, 0);
    // The latency returns from 60 to its starting value of 35 and the autosave interval from 7 to
    // 10. Chores still pending belonged to the old game and must not run in the new one.
    EXPECT_EQ(n.chore_latency, 35);
    EXPECT_EQ(n.count_pending_chores(), 0);
    EXPECT_EQ(n.autosave_minutes, 10);
    const Sent sent = sent_chores();
    ASSERT_FALSE(sent.empty());
    // The host joins again first, which sends the set-up to everyone anew. Its slot is already
    // known, so no assignment to itself may follow.
    EXPECT_EQ(sent.front(), (std::pair{int32_t(CHORE_JOIN_SESSION), 0}));
    EXPECT_EQ(std::count(sent.begin(), sent.end(), std::pair{int32_t(CHORE_ASSIGN_SLOT), kHost}),
              0);
}

TEST_F(JoinTest, TheSkirmishSetUpAppliesItsChoresHere) {
    open_session(kHost);
    NetSession& n = net_session;
    // The mode decides how issue_chore works: here the chore is applied on the spot instead of
    // being sent. The wire is still open, so anything sent by mistake would be seen.
    n.net_mode = NET_MODE_SKIRMISH_SETUP;
    n.local_slot = 1;
    std::strcpy(game_setup.map_name.data(), "Marsh");
    game_setup.map_index = 3;
    // The map is chosen by its name, which passes through the chore unchanged, while the index of
    // 3 is replaced by -1.
    ASSERT_TRUE(n.issue_chore(CHORE_SELECT_MAP));
    EXPECT_STREQ(game_setup.map_name.data(), "Marsh");
    EXPECT_EQ(game_setup.map_index, -1);
    n.computer_slots[4] = 9;
    n.computer_name_index[4] = 0;
    // Arguments are handed to issue_chore through chore_args, so they must be in place before the
    // call. Here the only one set is the slot, 4; the lord was written to the tables above.
    n.chore_args[0] = 4;
    ASSERT_TRUE(n.issue_chore(CHORE_SET_COMPUTER_PLAYER));
    // A computer player has nobody to press a button, so its slot is ready as soon as it is set.
    // It also asks once for a start position.
    EXPECT_EQ(n.slot_ready[4], 1);
    EXPECT_EQ(assigned_positions, 1);
    EXPECT_TRUE(wire->sent.empty());  // nothing leaves this machine
}

// Whatever a hostile or broken peer sends, none of these changes the set-up.
Bytes team_table(const std::array<uint8_t, 9>& teams, const std::array<uint8_t, 9>& order,
                 uint8_t editing) {
    // Nine team bytes, nine order bytes and the editing flag make 19 bytes. The flag comes last,
    // which is why the host's test below looks for the order at ten bytes before the end.
    Bytes p(teams.begin(), teams.end());
    p.insert(p.end(), order.begin(), order.end());
    p.push_back(editing);
    return p;
}

// -1 means that the hook has not run; a call stores 0 or 1. The hook's lambda captures nothing, so
// the value lives here.
int32_t panel_shown = -1;  // what the teams table last asked of the set-up screen

// A joiner takes the host's teams and rows as they stand, and shows the teams panel while the
// host edits them; a table whose bytes are no teams or rows changes nothing.
TEST_F(JoinTest, AJoinerTakesTheHostsTeamTableAndFollowsHisPanel) {
    seated_session(kJoiner);
    NetSession& n = net_session;
    panel_shown = -1;
    session_interface_hooks.show_host_teams_panel = [](bool shown) { panel_shown = shown; };
    // Indexed by slot: slots 1 and 3 share team 1 and slot 2 is in team 0. Slots 4 to 8, where
    // nobody sits, carry 0xFF, which the check on teams has to let through.
    const std::array<uint8_t, 9> teams = {0, 1, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const std::array<uint8_t, 9> order = {0, 1, 3, 2, 4, 5, 6, 7, 8};
    arrive(kHost, CHORE_TEAM_TABLE, team_table(teams, order, 1));
    EXPECT_EQ(n.slot_teams, teams);
    EXPECT_EQ(n.team_order, order);
    EXPECT_EQ(panel_shown, 1);
    arrive(kHost, CHORE_TEAM_TABLE, team_table(teams, order, 0));
    EXPECT_EQ(panel_shown, 0);

    // Back to "not asked", so that a refused table which still showed or hid the panel would be
    // noticed.
    panel_shown = -1;
    // Each bad table has one wrong byte: team 5 for slot 2, row 9 at the end of the order, or an
    // editing flag of 2. Everything else in it equals what is already held, so the one byte must
    // cause the refusal.
    std::array<uint8_t, 9> team_five = teams, row_nine = order;
    team_five[2] = 5;
    row_nine[8] = 9;
    for (const Bytes& bad : {team_table(team_five, order, 1), team_table(teams, row_nine, 1),
                             team_table(teams, order, 2)}) {
        arrive(kHost, CHORE_TEAM_TABLE, bad);
        EXPECT_EQ(n.slot_teams, teams);
        EXPECT_EQ(n.team_order, order);
        EXPECT_EQ(panel_shown, -1);
    }
}

// The host's table says whether his panel is open as he sends it: open while he edits, closed
// once he is done or cancelled.
TEST_F(JoinTest, TheHostsTeamTableTellsWhetherHeEditsTheTeams) {
    seated_session(kHost);
    NetSession& n = net_session;
    // Static, so that the hook's lambda can read it without a capture. Changing it acts as the
    // host opening or closing the panel.
    static bool editing = false;
    session_interface_hooks.teams_panel_open = [] { return editing; };
    for (bool open : {true, false}) {
        editing = open;
        sent_chores();
        // Renumbering the teams also sends the table, and the flag is read from the hook at that
        // moment. The traffic before it is dropped, so the table is the first packet in the list.
        n.normalize_teams();
        const auto sent = wire->sent;
        ASSERT_FALSE(sent.empty());
        ASSERT_EQ(type_of(sent[0].bytes), CHORE_TEAM_TABLE);
        const Bytes& packet = sent[0].bytes;
        EXPECT_EQ(packet.back(), open ? 1 : 0);
        EXPECT_TRUE(std::equal(n.team_order.begin(), n.team_order.end(), packet.end() - 10));
    }
}

// Sends one faulty chore after another and compares the set-up with a snapshot after each. The
// state is not restored between cases, so a change let through by one of them also fails those
// after it; the first trace names the culprit.
TEST_F(JoinTest, HostileSetUpChoresChangeNothing) {
    seated_session(kThird);
    NetSession& n = net_session;
    n.slot_names[2].fill(0);
    std::strcpy(n.slot_names[2].data(), "Joiner");
    std::strcpy(game_setup.map_name.data(), "Kept");
    struct Case {
        const char* what;
        int32_t from, type;
        Bytes payload;
    };
    // Four payloads of a single word each, holding the slots 0, 9, -1 and 3. The longer lord
    // payloads start from copies of them.
    Bytes slot_words[4];
    for (int32_t i = 0; i < 4; ++i)
        put32(slot_words[i], std::array<int32_t, 4>{0, 9, -1, 3}[size_t(i)]);
    Bytes lord_zero = slot_words[0], lord_nine = slot_words[1];
    // Adds lord 4 and a closing 0, which leaves the slot number outside 1 to 8 as the thing wrong
    // with these two when the host sends them.
    for (Bytes* b : {&lord_zero, &lord_nine}) {
        put32(*b, 4);
        put32(*b, 0);
    }
    Bytes bad_lord = slot_words[3];
    put32(bad_lord, 17);
    put32(bad_lord, 0);
    Bytes far_save;
    for (int32_t w : {3, 3, 4, 1})  // answers for slot 3, which the joiner never held
        put32(far_save, w);
    // Id 22 stands in both slot 2 and slot 3. Accepting it would break the rule of one slot for
    // each id, and would also turn the local machine out of slot 3.
    SlotTableArgs twice{
        {-1, kHost, kJoiner, kJoiner, -1, -1, -1, -1, -1}, {}, {}, kNoNames, kAllFree};
    Bytes unterminated = player_info(2, 4, 1, std::u16string(250, u'x'));
    const Case cases[] = {
        {"host reply from a joiner", kJoiner, CHORE_HOST_REPLY, {}},
        {"a slot assigned by a joiner", kJoiner, CHORE_ASSIGN_SLOT, slot_words[0]},
        {"a slot table from a joiner", kJoiner, CHORE_SLOT_TABLE, slot_table(twice)},
        {"the start from a joiner", kJoiner, CHORE_START_GAME, start_game(1, 10, 40, u"Islet")},
        {"a map chosen by a joiner", kJoiner, CHORE_SELECT_MAP, Bytes(2004, 0)},
        {"settings from a joiner", kJoiner, CHORE_GAME_SETTINGS, Bytes(88, 1)},
        {"teams from a joiner", kJoiner, CHORE_TEAM_TABLE, Bytes(19, 1)},
        {"a lord set by a joiner", kJoiner, CHORE_SET_COMPUTER_PLAYER, lord_nine},
        {"a lord removed by a joiner", kJoiner, CHORE_REMOVE_COMPUTER_PLAYER, slot_words[3]},
        {"a lord in slot 0", kHost, CHORE_SET_COMPUTER_PLAYER, lord_zero},
        {"a lord in slot 9", kHost, CHORE_SET_COMPUTER_PLAYER, lord_nine},
        {"lord 17", kHost, CHORE_SET_COMPUTER_PLAYER, bad_lord},
        {"removal of slot -1", kHost, CHORE_REMOVE_COMPUTER_PLAYER, slot_words[2]},
        {"removal of slot 9", kHost, CHORE_REMOVE_COMPUTER_PLAYER, slot_words[1]},
        {"one id in two slots", kHost, CHORE_SLOT_TABLE, slot_table(twice)},
        {"face row 66", kJoiner, CHORE_FACE_ROW, face_row(66, 2, 0x55)},
        {"face row -1", kJoiner, CHORE_FACE_ROW, face_row(-1, 2, 0x55)},
        {"another's face", kJoiner, CHORE_FACE_ROW, face_row(3, 3, 0x55)},
        {"another's information", kJoiner, CHORE_PLAYER_INFO, player_info(3, 4, 1, u"Evil")},
        {"an unterminated name", kJoiner, CHORE_PLAYER_INFO, unterminated},
        {"face 22", kJoiner, CHORE_PLAYER_INFO, player_info(2, 22, 1, u"Joiner")},
        {"speed 0", kHost, CHORE_START_GAME, start_game(1, 10, 0, u"Islet")},
        {"the start on ../x", kHost, CHORE_START_GAME, start_game(1, 10, 40, u"../x")},
        {"a map ../x", kHost, CHORE_SELECT_MAP, select_map(2, u"../x")},
        {"a load answer for another's slot", kJoiner, CHORE_LOAD_SLOT_MAP, far_save},
    };
    // Slot 3 belonged to the third machine before the load, so the joiner's answer for it in the
    // last case has to be refused.
    n.ids_before_load = {-1, kHost, kJoiner, kThird, -1, -1, -1, -1, -1};
    const auto ids = n.slot_player_ids;
    const auto lords = n.computer_slots;
    const auto ready = n.slot_ready;
    const auto positions = n.position_owner;
    const auto teams = n.slot_teams;
    const auto names = n.slot_names;
    const auto setup = game_setup.map_name;
    const int32_t seed = random_table.seed;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        arrive(c.from, c.type, c.payload);
        EXPECT_EQ(n.slot_player_ids, ids);
        EXPECT_EQ(n.computer_slots, lords);
        EXPECT_EQ(n.slot_ready, ready);
        EXPECT_EQ(n.position_owner, positions);
        EXPECT_EQ(n.slot_teams, teams);
        EXPECT_EQ(n.slot_names, names);
        EXPECT_EQ(game_setup.map_name, setup);
        EXPECT_EQ(random_table.seed, seed);
        // Tiles 21 and 22 are the pictures of slots 2 and 3, the two slots that the face rows
        // above name.
        EXPECT_EQ(sprite_bank.face_tile_bytes[21], 0);
        EXPECT_EQ(sprite_bank.face_tile_bytes[22], 0);
        EXPECT_EQ(games_started, 0);
    }
    // The first nine cases are host chores sent by the joiner, and each is turned away for its
    // sender before its payload matters. A new case of that kind raises this number; the others
    // are refused for other reasons.
    EXPECT_EQ(n.packets_refused[size_t(PacketRefusal::not_from_host)], 9);
    EXPECT_TRUE(sent_chores().empty());
}

// Three machines in one process: each keeps its own session, set-up and layout sums, brought in
// in turn as the frame loop of its own process would run.
class ThreeMachinesTest : public GameTest {
protected:
    // Holds a machine's state while it is not running. Outside run the current values are here and
    // not in the globals, so tests read m.session and m.builder directly.
    struct Machine {
        int32_t id;
        std::unique_ptr<NetSession> session = std::make_unique<NetSession>();
        GameSetup setup{};
        AiCastleBuilder builder{};
        const char* name;
    };

    void SetUp() override {
        GameTest::SetUp();
        session_interface_hooks = {};
        // All three enter the network before any is set up, so that find has an endpoint to return
        // for each in the loop below.
        for (int32_t id : {kHost, kJoiner, kThird})
            network.join(id);
        const char* names[] = {"Alda", "Bran", "Cade"};
        for (size_t i = 0; i < machines.size(); ++i) {
            Machine& m = machines[i];
            m.id = std::array{kHost, kJoiner, kThird}[i];
            m.name = names[i];
            // The session is set up inside run because init and the assignments work on the
            // globals. Outside it they would change the fixture's own session and leave the
            // machine's untouched.
            run(m, [&] {
                NetSession& n = net_session;
                n.init();
                n.transport = network.find(m.id);
                n.net_mode = NET_MODE_NETWORK;
                n.local_player_id = m.id;
                n.is_host = m.id == kHost ? 1 : 0;
                n.position_owner.fill(kPositionFree);  // as the set-up's reset leaves them
                // Every machine's layout files differ, so each row tells whose it is.
                for (int32_t f = 0; f < kLayoutFiles; ++f)
                    ai_castle_builder.layout_byte_sums[size_t(f)] = m.id * 1000 + f;
            });
        }
    }
    // The transports belong to the network of this fixture, so the sessions let go of them first.
    // The global session is cleared too, since the base fixture's TearDown follows.
    void TearDown() override {
        for (Machine& m : machines)
            m.session->transport = nullptr;
        net_session.transport = nullptr;
        GameTest::TearDown();
    }
    // Brings the machine's state in, runs what it does, and puts the state back.
    template <typename Step>
    void run(Machine& m, Step step) {
        // Calls must not nest, because an inner one would swap on top of a state already brought
        // in. An ASSERT that fails in the step returns only from the step, so the state is still
        // put back, but the test then carries on.
        swap_state(m);
        // The edit box is shared and not swapped, so it gets this machine's name before each step;
        // the player's name is read from it. Other globals, such as the sprite bank, are shared as
        // well.
        edit_boxes.set_field_text(0, m.name);
        step();
        swap_state(m);
    }
    // The exchange is its own inverse: the same call brings a state in and puts it back. State
    // that should differ between machines has to be added here, or all three will share it.
    static void swap_state(Machine& m) {
        auto kept = std::make_unique<NetSession>(std::move(net_session));
        net_session = std::move(*m.session);
        *m.session = std::move(*kept);
        std::swap(game_setup, m.setup);
        std::swap(ai_castle_builder, m.builder);
    }
    // Every machine reads what waits for it, until nothing is left anywhere.
    void settle() {
        // An answer sent to a machine already passed in this round waits for the next one, so
        // several rounds are normal. The limit of 20 turns machines that keep answering each other
        // into a failure instead of an endless loop.
        for (int32_t round = 0; round < 20; ++round) {
            bool any = false;
            for (Machine& m : machines) {
                if (network.find(m.id)->waiting() == 0) continue;
                any = true;
                run(m, [] { net_session.receive_packets(); });
            }
            if (!any) return;
        }
        FAIL() << "the machines never went quiet";
    }
    // What waits for a machine, taken and handed back with one sender's messages first.
    void reorder_first(int32_t machine, int32_t sender) {
        // The queue is emptied into two lists and then refilled. The order within each list stays
        // as it was; only the order between the sender and the others changes, as it may on a real
        // network.
        std::vector<std::pair<int32_t, Bytes>> first, rest;
        std::vector<uint8_t> buffer(platform::kSessionMessageLimit);
        platform::Received r{};
        // The buffer has room for the largest message and is used again for each one, so only the
        // first r.size bytes are copied out.
        while (network.find(machine)->receive(r, buffer) == platform::SessionResult::ok)
            (r.sender == sender ? first : rest)
                .emplace_back(r.sender, Bytes(buffer.begin(), buffer.begin() + ptrdiff_t(r.size)));
        for (auto* list : {&first, &rest})
            for (const auto& [from, bytes] : *list)
                network.inject(machine, from, bytes);
    }
    // The query has to be answered before the join, so the machines settle in between. The join
    // itself is left waiting at the host: the caller decides who reads next and in what order.
    void join(Machine& m) {
        run(m, [] { net_session.issue_chore(CHORE_QUERY_HOST); });
        settle();
        run(m, [] {
            ASSERT_EQ(net_session.host_answered, 1);
            net_session.issue_chore(CHORE_JOIN_SESSION);
        });
    }

    // Declared before the machines, so it is destroyed after them.
    platform::MemoryNetwork network;
    std::array<Machine, 3> machines;
};

// Lets three full sessions talk to each other with no scripted answers, and has one joiner's
// chores overtake the host's table. The tables must still end up the same on all of them.
TEST_F(ThreeMachinesTest, EveryMachineEndsTheHandshakeWithTheSameTables) {
    Machine &host = machines[0], &joiner = machines[1], &third = machines[2];
    run(host, [] {
        ASSERT_TRUE(net_session.join_host());
        net_session.issue_chore(CHORE_JOIN_SESSION);
    });
    join(third);
    settle();
    // The second joiner's first chores reach the third machine before the host's answer does.
    join(joiner);
    // The host reads the join and sends the slot and the table; the joiner reads these and sends
    // its own chores. Both sets now wait at the third machine, and putting the joiner's first
    // makes it hear from an id it does not know yet.
    run(host, [] { net_session.receive_packets(); });
    run(joiner, [] { net_session.receive_packets(); });
    reorder_first(kThird, kJoiner);
    settle();

    const NetSession& h = *host.session;
    EXPECT_EQ(h.slot_player_ids[1], kHost);
    // Slots follow the order of joining, not the order of the machines array: the third machine
    // came second and has slot 2, the joiner slot 3.
    EXPECT_EQ(h.slot_player_ids[2], kThird);
    EXPECT_EQ(h.slot_player_ids[3], kJoiner);
    EXPECT_EQ(joiner.session->local_slot, 3);
    for (const Machine* m : {&joiner, &third}) {
        SCOPED_TRACE(m->name);
        const NetSession& n = *m->session;
        EXPECT_TRUE(n.held_chores.empty());
        EXPECT_EQ(n.slot_player_ids, h.slot_player_ids);
        EXPECT_EQ(n.slot_names, h.slot_names);
        EXPECT_EQ(n.info_received, h.info_received);
        EXPECT_EQ(n.version_stamps, h.version_stamps);
        EXPECT_EQ(n.host_slot, 1);
        EXPECT_EQ(m->builder.reported_byte_sums, host.builder.reported_byte_sums);
    }
    // Each machine's sums start at its id times 1,000, so entry 5 must be 11005 for slot 1, 33005
    // for slot 2 and 22005 for slot 3.
    for (int32_t slot = 1; slot <= 3; ++slot)
        EXPECT_EQ(host.builder.reported_byte_sums[size_t(slot)][5],
                  h.slot_player_ids[size_t(slot)] * 1000 + 5);
    EXPECT_STREQ(h.slot_names[3].data(), "Bran");
}

}  // namespace

}  // namespace join_chores_test
