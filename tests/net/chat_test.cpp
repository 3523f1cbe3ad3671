// The chat as three machines see it: messages, quick lines, the computer lords' lines and the
// notices, each kept only where it was meant to be seen.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "engine/sound/fx_manager.h"
#include "engine/text/text_resources.h"
#include "net/chat.h"
#include "net/chore.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "tests/net/wire_fixture.h"

namespace {

using Recipients = std::array<int32_t, kSlotCount>;

// A CHORE_CHAT payload as a sender's machine writes it.
Bytes chat_payload(int32_t code, const std::u16string& text, const Recipients& to,
                   int32_t speaker = 0) {
    Bytes p(kChatChoreBytes, 0);
    std::memcpy(p.data(), &code, 4);
    std::memcpy(p.data() + 4, text.data(), std::min<size_t>(text.size(), 250) * 2);
    std::memcpy(p.data() + 504, to.data(), sizeof to);
    std::memcpy(p.data() + 540, &speaker, 4);
    return p;
}

Recipients only(std::initializer_list<int32_t> slots) {
    Recipients r{};
    for (int32_t s : slots)
        r[size_t(s)] = 1;
    return r;
}

class ChatTest : public WireTest {
protected:
    void SetUp() override {
        WireTest::SetUp();
        NetSession& n = net_session;
        n.clear_chat();
        for (int32_t s = 1; s <= 4; ++s)
            std::snprintf(n.slot_names[size_t(s)].data(), kChatTextBytes, "Player %d", s);
        n.computer_slots[4] = 3;  // slot 4 a computer lord
        std::strcpy(n.slot_names[4].data(), "Lord of slot 4");
    }
    void chat_from(int32_t peer, const Bytes& payload) {
        arrive(peer, chore_packet(CHORE_CHAT, 0, payload));
    }
    static const ChatEntry& newest() {
        return net_session.chat_entries[size_t(net_session.chat_ring_index)];
    }
    static std::string newest_text() {
        return net_session.chat_ring_text[size_t(net_session.chat_ring_index)].data();
    }
    static std::string newest_sender() {
        return net_session.chat_ring_sender[size_t(net_session.chat_ring_index)].data();
    }
};

TEST_F(ChatTest, AMessageToOnePlayerIsKeptByTheRecipientAndTheSenderOnly) {
    // Slot 2 writes to slot 3: this machine (slot 1) receives it and keeps nothing.
    chat_from(kPeer, chat_payload(0, u"to three", only({2, 3})));
    EXPECT_EQ(net_session.chat_ring_index, 0);
    // Slot 2 writes to this machine.
    chat_from(kPeer, chat_payload(0, u"to one", only({2, 1})));
    ASSERT_EQ(net_session.chat_ring_index, 1);
    EXPECT_EQ(newest().sender, 2);
    EXPECT_EQ(newest().recipient, 0);
    EXPECT_EQ(newest().shown, 1);
    EXPECT_EQ(newest_text(), "to one");
    EXPECT_EQ(newest_sender(), "Player 2");
    // This machine writes to slot 3 alone: it goes to every machine and this one keeps it too.
    net_session.chat_recipients = only({3});
    EXPECT_FALSE(send_typed_chat("   "));  // a blank line is not sent
    ASSERT_TRUE(send_typed_chat("hello three"));
    EXPECT_EQ(net_session.chat_ring_index, 2);
    EXPECT_EQ(newest_text(), "hello three");
    EXPECT_EQ(newest().sender, 1);
    const std::vector<Bytes> sent = wire->packets();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0][0], PACKET_PACKED);  // above 200 bytes the payload travels packed
    EXPECT_EQ(wire->received_by(kThird).size(), 1u);
    EXPECT_EQ(wire->received_by(kPeer).size(), 1u);
    EXPECT_EQ(net_session.chat_recipients, only({1, 3}));
}

TEST_F(ChatTest, ATeamMessageInAGameWithoutTeamsReachesTheSenderOnly) {
    // Without set-up teams every player has a number of his own.
    players.game_state.team_of_player = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    select_team_chat_recipients();
    EXPECT_EQ(net_session.chat_recipients, only({1}));
    players.game_state.team_of_player = {0, 1, 2, 1, 4, 5, 6, 7, 8};
    select_team_chat_recipients();
    EXPECT_EQ(net_session.chat_recipients, only({1, 3}));
}

TEST_F(ChatTest, TheTwentyFirstMessageOverwritesTheOldestAndLongTextsAreCut) {
    NetSession& n = net_session;
    n.chat_scroll = 3;
    const std::string long_text(400, 'x');
    n.add_chat_message(2, 0, long_text.c_str());
    EXPECT_EQ(std::strlen(n.chat_ring_text[1].data()), size_t(kChatTextBytes - 1));
    EXPECT_EQ(n.chat_scroll, 0);
    for (int32_t i = 2; i <= 21; ++i)
        n.add_chat_message(3, 0, std::to_string(i).c_str());
    // The first went to entry 1; the 21st wrapped round onto it.
    EXPECT_EQ(n.chat_ring_index, 1);
    EXPECT_STREQ(n.chat_ring_text[1].data(), "21");
    EXPECT_STREQ(n.chat_ring_text[2].data(), "2");
    EXPECT_STREQ(n.chat_ring_text[0].data(), "20");
    n.add_chat_message(0, 2, "notice");
    EXPECT_STREQ(n.chat_ring_sender[2].data(), text_resources.get_text(kNetTextGroup, 7));
    EXPECT_STREQ(n.chat_ring_recipient[2].data(), "Player 2");
    n.clear_chat();
    EXPECT_EQ(n.chat_entries[2].shown, 0);
    EXPECT_STREQ(n.chat_ring_text[2].data(), "");
}

TEST_F(ChatTest, QuickLinesSpeakTheirTauntAndALordsLineShowsUnderTheLord) {
    chat_from(kPeer, chat_payload(20, u"", only({1, 2})));
    EXPECT_EQ(fx_manager.remembered_speech, "insult20.wav");
    EXPECT_EQ(newest_text(), text_resources.get_text(kQuickChatTextGroup, 20));
    EXPECT_EQ(newest().sender, 2);
    // The host (slot 2 here) speaks for the lord of slot 4: his line, under the lord's name.
    join(kPeer);
    net_session.clear_chat();
    chat_from(kPeer, chat_payload(-6, u"", only({1, 2, 3}), 4));
    ASSERT_EQ(net_session.chat_ring_index, 1);
    EXPECT_EQ(fx_manager.remembered_speech, "insult5.wav");
    EXPECT_EQ(newest_text(), text_resources.get_text(kQuickChatTextGroup, 5));
    EXPECT_EQ(newest().sender, 4);
    EXPECT_EQ(newest_sender(), "Lord of slot 4");
    // A program notice has no sender.
    chat_from(kPeer, chat_payload(kChatNoticeCode, u"Speed :50", only({1})));
    EXPECT_EQ(newest().sender, 0);
    EXPECT_EQ(newest_text(), "Speed :50");
}

TEST_F(ChatTest, AHostileChatChangesNothing) {
    std::u16string full(250, u'a');  // fills the field without an end
    struct Case {
        const char* what;
        int32_t from;
        Bytes payload;
        ChoreRefusal why;
    };
    const Case cases[] = {
        {"code 21", kPeer, chat_payload(21, u"", only({1})), ChoreRefusal::bad_payload},
        {"code -22", kPeer, chat_payload(-22, u"", only({1}), 4), ChoreRefusal::bad_payload},
        {"code 9,999", kPeer, chat_payload(9999, u"", only({1})), ChoreRefusal::bad_payload},
        {"code -1", kPeer, chat_payload(-1, u"", only({1}), 4), ChoreRefusal::bad_payload},
        {"a lord's line from a joiner", kPeer, chat_payload(-2, u"", only({1}), 4),
         ChoreRefusal::not_owner},
        {"a lord's line for a human", kPeer, chat_payload(-2, u"", only({1}), 3),
         ChoreRefusal::not_owner},
        {"a lord's line for slot 9", kPeer, chat_payload(-2, u"", only({1}), 9),
         ChoreRefusal::not_owner},
        {"an unterminated text", kPeer, chat_payload(0, full, only({1})),
         ChoreRefusal::bad_payload},
        {"a character no 8-bit text has", kPeer, chat_payload(0, u"\u0416", only({1})),
         ChoreRefusal::bad_payload},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t refused = net_session.refusals[size_t(c.why)];
        chat_from(c.from, c.payload);
        EXPECT_EQ(net_session.chat_ring_index, 0);
        EXPECT_EQ(net_session.refusals[size_t(c.why)], refused + 1);
    }
}

}  // namespace
