// The chat as this machine draws it: how long the overlay keeps a message, the dead lord's mark
// and the room names from other machines may take.
#include "ui/chat_drawing.h"

#include <gtest/gtest.h>

#include <string>

#include "chimps/chimp_table.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "net/net_session.h"
#include "platform/clock.h"
#include "rules/game_session.h"
#include "tests/support/game_fixture.h"
#include "ui/ui_saved_state.h"

namespace {

class ChatDrawingTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // No glyph pictures: every character takes its font's space width.
        text_resources.init_fonts();
        platform::fake_clock_enable(50000);
        net_session.clear_chat();
        game_session.turn = 0;
        screen_saved_words.second_turn = 0;
    }
    void TearDown() override {
        platform::fake_clock_disable();
        GameTest::TearDown();
    }
};

TEST_F(ChatDrawingTest, TheOverlayLetsAMessageGoForGoodAfterTenSeconds) {
    NetSession& n = net_session;
    for (const char* text : {"one", "two", "three", "four", "five"})
        n.add_chat_message(2, 0, text);
    platform::fake_clock_set(60000);
    draw_chat_overlay(4, 367);
    for (int32_t i = 1; i <= 5; ++i)
        EXPECT_EQ(n.chat_entries[size_t(i)].shown, 1) << i;
    n.add_chat_message(3, 0, "six");
    platform::fake_clock_set(60001);
    draw_chat_overlay(4, 367);
    // The four the overlay looked at and found older than ten seconds are let go; the newest and
    // the one it did not reach stay.
    EXPECT_EQ(n.chat_entries[6].shown, 1);
    for (int32_t i = 3; i <= 5; ++i)
        EXPECT_EQ(n.chat_entries[size_t(i)].shown, 0) << i;
    EXPECT_EQ(n.chat_entries[2].shown, 1);
    draw_chat_history(10, 500, 0);  // draws what is still shown, changes nothing
    EXPECT_EQ(n.chat_entries[2].shown, 1);
}

TEST_F(ChatDrawingTest, ADeadLordIsMarkedOnceTheFirst200TurnsArePast) {
    chimp_table.row_limit = 50;
    Chimp& lord = chimp_table[20];
    lord.status = CHIMP_STATUS_ALIVE;
    lord.type = CHIMP_LORD;
    lord.player = 2;
    screen_saved_words.second_turn = 1000;  // the game was loaded at turn 1000
    game_session.turn = 1300;
    EXPECT_FALSE(chat_sender_lord_gone(2));
    EXPECT_TRUE(chat_sender_lord_gone(3)) << "no lord at all";
    EXPECT_FALSE(chat_sender_lord_gone(0)) << "the program has no lord";
    lord.status = 0;
    EXPECT_TRUE(chat_sender_lord_gone(2));
    game_session.turn = 1200;
    EXPECT_FALSE(chat_sender_lord_gone(2)) << "not within the first 200 turns";
}

TEST_F(ChatDrawingTest, ALongNameIsClippedSoTheTextKeepsItsRoom) {
    const std::string name(249, 'W');
    const std::string clipped = clip_to_width(name.c_str(), kChatNameWidth, FONT_SMALL);
    EXPECT_LT(clipped.size(), name.size());
    EXPECT_LE(text_resources.text_width(clipped.c_str(), FONT_SMALL), kChatNameWidth);
    for (int32_t width : {0, 100, kChatNameWidth, 5000})
        EXPECT_GE(chat_wrap_width(width), kChatBoxWidth - kChatNameWidth - 6) << width;
    EXPECT_EQ(clip_to_width(nullptr, 100, FONT_SMALL), "");
}

}  // namespace
