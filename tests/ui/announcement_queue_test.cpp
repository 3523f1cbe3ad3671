/*
 * Checks how announcements posted to the global queue are shown, kept waiting, closed and, for a
 * lord's message, given a voice and a face. The fixture starts each test from an empty queue and
 * puts in a show hook that records the speech names, so a test can read the order of showing from
 * `speech`. Times are passed in by hand, in milliseconds.
 */
#include "ui/announcement_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/game_fixture.h"

namespace {

// The hook's lambda captures nothing, so it reaches the running test's `speech` through this
// pointer.
std::vector<std::string>* shown_speech = nullptr;

class AnnouncementQueueTest : public GameTest {
protected:
    AnnouncementQueue& q = announcement_queue;
    std::vector<std::string> speech;

    void SetUp() override {
        GameTest::SetUp();
        q = {};
        shown_speech = &speech;
        announcement_hooks.show = [](const char*, const char* s) { shown_speech->push_back(s); };
    }
    void TearDown() override {
        // Unhooked before the fixture goes, since the hook writes into its `speech` vector.
        announcement_hooks = {};
        q = {};
        GameTest::TearDown();
    }
};

TEST_F(AnnouncementQueueTest, TenWaitInOrderAndTheEleventhIsDropped) {
    q.post(nullptr, "v.bik", "null.wav", 0);  // no text: nothing
    EXPECT_EQ(q.shown, 0);
    // Twelve posts: "0" is shown at once, "1" to "10" fill the ten waiting places, and "11" finds
    // none and never reaches the hook.
    const std::string names[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"};
    for (const std::string& n : names)
        q.post("line", nullptr, n.c_str(), 0);
    EXPECT_EQ(q.count, 10);
    uint32_t now = 0;
    while (q.next(now += 1)) {
    }
    EXPECT_EQ(speech, (std::vector<std::string>{names, names + 11}));
}

TEST_F(AnnouncementQueueTest, ClearShowsTheFirstWaitingAndDropsTheRest) {
    q.post("shown", nullptr, "a", 0);
    q.post("first", nullptr, "b", 0);
    q.post("second", nullptr, "c", 0);
    q.clear(5);
    EXPECT_EQ(q.count, 0);
    EXPECT_STREQ(q.text, "first");
    // The hook ran for "b" too, so clearing really shows the announcement and does not just copy
    // its text.
    EXPECT_EQ(speech.back(), "b");
}

TEST_F(AnnouncementQueueTest, ClosesAfterItsTextTimeOrWhenItsMediaEndNeverWhilePaused) {
    struct Case {
        const char* name;
        const char* text;
        const char* video;
        const char* speech;
        uint32_t at;
        // As the cases use them, the four flags are in order: video playing, sound available,
        // speech playing, paused.
        AnnouncementMedia media;
        bool closes;
    };
    const AnnouncementMedia quiet{false, true, false, false};
    const Case cases[] = {
        {"text before 10 s", "line", nullptr, nullptr, 9999, quiet, false},
        {"text at 10 s", "line", nullptr, nullptr, 10000, quiet, true},
        {"video still playing", "line", "v.bik", nullptr, 20000, {true, true, false, false}, false},
        {"video over", "line", "v.bik", nullptr, 20000, quiet, true},
        {"empty text, speech on", "", nullptr, "s.wav", 1, {false, true, true, false}, false},
        {"empty text, speech over", "", nullptr, "s.wav", 1, quiet, true},
        {"empty text, no sound", "", nullptr, "s.wav", 1, {false, false, true, false}, true},
        {"paused", "line", nullptr, nullptr, 50000, {false, true, false, true}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        q = {};
        q.post(c.text, c.video, c.speech, 0);
        // Posted at time 0, so `at` is also the announcement's age: 9999 keeps the text up and
        // 10000 closes it, while a playing video or a pause holds it well past that.
        EXPECT_EQ(q.update(c.media, c.at), c.closes);
        EXPECT_EQ(q.shown, c.closes ? 0 : 1);
    }
}

TEST_F(AnnouncementQueueTest, LongNamesAreCutAndLordMessagesKeepToTheirRanges) {
    const std::string long_name(300, 'x');
    q.post("line", long_name.c_str(), long_name.c_str(), 0);
    EXPECT_EQ(std::string(q.video.data()).size(), size_t(kAnnouncementNameSize - 1));

    // The long-named announcement is still on show and would fail the check of `shown` below.
    q = {};
    // Each pair is one step outside lords 1 to 16 or messages 1 to 33; the call after the check
    // takes both upper ends.
    for (const auto& [lord, message] : {std::pair{0, 1}, {17, 1}, {1, 0}, {1, 34}})
        queue_lord_message(2, lord, message, 0);
    EXPECT_EQ(q.shown, 0);
    queue_lord_message(2, 16, 33, 0);
    EXPECT_EQ(q.shown_player, 2);
    EXPECT_STREQ(q.speech.data(), "general_message38.wav");
    // The general message takes the empty display at once, so the lord's own line is the one left
    // waiting, queued with -2 for player 2.
    ASSERT_EQ(q.count, 1);
    EXPECT_EQ(q.queued_player[0], -2);
    EXPECT_STREQ(q.queued_speech[0].data(), "all_willattack_01.wav");
    // Lord 0, refused by queue_lord_message, still gets the common line here; 17 gets null.
    EXPECT_EQ(lord_speech(0, 1), std::string("all_taunt_01.wav"));
    EXPECT_EQ(lord_speech(17, 1), nullptr);
}

// A lord speaks his own line under his own face where he has one, and the common line under a
// soldier's face where he has none; the set-up's lines show no face.
TEST_F(AnnouncementQueueTest, LordsSpeakTheirOwnLines) {
    struct Case {
        int32_t lord, message;
        const char *speech, *video;
    };
    const Case cases[] = {
        {0, 5, "all_anger_01.wav", "null.bik"},
        {1, 1, "rt_taunt_01.wav", "rt_taunt2.bik"},
        {4, 6, "wf_anger_02.wav", "wf_anger1.bik"},
        {7, 17, "su_congrats_01.wav", "su_vict2.bik"},
        {6, 22, "ca_add_player_01.wav", "null.bik"},
        {16, 21, "ab_kick_player_01.wav", "null.bik"},
        {2, 15, "all_thanks_01.wav", "bad_soldier_taunt.bik"},
        {3, 19, "all_help_01.wav", "bad_soldier_nevous.bik"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lord << " " << c.message);
        EXPECT_STREQ(lord_speech(c.lord, c.message), c.speech);
        EXPECT_STREQ(lord_video(c.lord, c.message), c.video);
    }
    // The message's announcement carries the lord's face and voice.
    queue_lord_message(2, 1, 1, 0);
    // The general message is already on show, so index 0 holds the lord's line.
    ASSERT_EQ(q.count, 1);
    EXPECT_STREQ(q.queued_video[0].data(), "rt_taunt2.bik");
    EXPECT_STREQ(q.queued_speech[0].data(), "rt_taunt_01.wav");
}

}  // namespace
