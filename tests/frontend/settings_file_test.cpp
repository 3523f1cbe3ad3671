// The settings file's record: what a run keeps for the next, in the current and the older layout.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/gfx/display.h"
#include "engine/input/input.h"
#include "engine/text/edit_boxes.h"
#include "frontend/front_end_state.h"
#include "frontend/settings_file.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "tests/support/game_fixture.h"
#include "ui/game_menu.h"
#include "ui/screen_manager.h"

namespace {

class SettingsFileTest : public GameTest {};

int32_t word_at(const std::array<uint8_t, kSettingsFileBytes>& r, size_t at) {
    int32_t v;
    std::memcpy(&v, &r[at], 4);
    return v;
}

void put_word(std::vector<uint8_t>& bytes, size_t at, int32_t v) {
    std::memcpy(&bytes[at], &v, 4);
}

// The options a player sets in one run are there in the next, at their places in the record.
TEST_F(SettingsFileTest, TheOptionsOfOneRunComeBackInTheNext) {
    ScreenManager& sm = screen_manager;
    edit_boxes.set_field_text(0, "Aldric");
    edit_boxes.set_field_text(5, "10.0.0.2");
    game_session.game_speed = 55;
    sm.help_tips = 0;
    sm.speech_flag = 0;
    game_session.chapter_best = {3, 8, 12, 20};
    key_scroller.speed_mode = 2;
    mouse.cursor_set = 2;
    apply_volume(0, 40);
    apply_volume(1, 50);
    apply_volume(2, 60);
    front_end_state.difficulties = {2, 3, 1, 4, 1, 2};
    game_session.trail_blocks[1].best_times[29] = 777;
    game_session.trail_blocks[1].played = 4;
    remember_recent_host(net_session.recent_hosts, "10.0.0.9");
    display.screen_mode = SCREEN_MODE_1024X768;
    const auto record = settings_record();

    EXPECT_EQ(record[70], 'A');  // the name in UTF-16
    EXPECT_EQ(record[71], 0);
    EXPECT_EQ(record[72], 'l');
    EXPECT_EQ(word_at(record, 582), 55);
    EXPECT_EQ(word_at(record, 590), SCREEN_MODE_1024X768);
    EXPECT_EQ(word_at(record, 606), 40);
    EXPECT_EQ(word_at(record, 614), 60);
    EXPECT_EQ(word_at(record, 670), 2);
    EXPECT_EQ(record[674], '1');
    EXPECT_EQ(word_at(record, 1054), 0);
    EXPECT_EQ(word_at(record, 1058), 4);
    EXPECT_EQ(word_at(record, 1070 + 29 * 4), 777);
    EXPECT_EQ(word_at(record, 1324), SCREEN_MODE_1024X768);

    reset_game_state();
    apply_settings_record(record);
    EXPECT_STREQ(edit_boxes.field_text(0), "Aldric");
    EXPECT_STREQ(edit_boxes.field_text(5), "10.0.0.2");
    EXPECT_EQ(game_session.game_speed, 55);
    EXPECT_EQ(sm.help_tips, 0);
    EXPECT_EQ(sm.speech_flag, 0);
    EXPECT_EQ(game_session.chapter_best[3], 20);
    EXPECT_EQ(key_scroller.speed_mode, 2);
    EXPECT_EQ(mouse.cursor_set, 2);
    EXPECT_EQ(current_volume(0), 40);
    EXPECT_EQ(current_volume(1), 50);
    EXPECT_EQ(current_volume(2), 60);
    EXPECT_EQ(front_end_state.difficulties[3], 4);
    EXPECT_EQ(game_session.trail_blocks[1].best_times[29], 777);
    EXPECT_STREQ(net_session.recent_hosts[0].data(), "10.0.0.9");
    EXPECT_EQ(display.screen_mode, SCREEN_MODE_1024X768);
    EXPECT_EQ(edit_boxes.active, 9) << "no field is being edited after the reading";
    EXPECT_EQ(settings_record(), record);
}

// An older file (8-bit texts, raw host bytes) is read; a file cut short keeps the defaults of
// what it lacks; damaged hosts are left out without losing the rest; no file gives the defaults.
TEST_F(SettingsFileTest, OlderShortDamagedAndMissingFiles) {
    ScreenManager& sm = screen_manager;
    std::vector<uint8_t> old(957, 0);
    std::memcpy(&old[35], "Wenna", 5);  // the name after the three network texts
    put_word(old, 291, 30);             // the game speed
    std::memcpy(&old[291 + 92], "10.0.0.7", 8);
    put_word(old, 291 + 92 + 80 + 220, 0);  // speech off, after trail 1
    apply_settings_record(old);
    EXPECT_STREQ(edit_boxes.field_text(0), "Wenna");
    EXPECT_EQ(game_session.game_speed, 30);
    EXPECT_STREQ(net_session.recent_hosts[0].data(), "10.0.0.7");
    EXPECT_EQ(sm.speech_flag, 0);
    const auto upgraded = settings_record();
    EXPECT_EQ(upgraded[70], 'W');
    EXPECT_EQ(upgraded[71], 0);

    reset_game_state();
    const auto fresh = settings_record();
    std::vector<uint8_t> cut(fresh.begin(), fresh.begin() + 1040);  // ends before speech
    put_word(cut, 582, 70);
    sm.speech_flag = 0;
    game_session.trail_blocks[2].start_time = 5;
    apply_settings_record(cut);
    EXPECT_EQ(game_session.game_speed, 70);
    EXPECT_EQ(sm.speech_flag, 1) << "past the end: the default";
    EXPECT_EQ(game_session.trail_blocks[2].best_times[0], -1);

    std::vector<uint8_t> damaged(fresh.begin(), fresh.end());
    for (size_t i = 0; i < 40; i += 2)
        damaged[674 + i] = 'A';  // a host filling its entry
    put_word(damaged, 582, 45);
    remember_recent_host(net_session.recent_hosts, "10.0.0.1");
    apply_settings_record(damaged);
    EXPECT_EQ(net_session.recent_hosts[0][0], 0);
    EXPECT_EQ(game_session.game_speed, 45);

    // Best times as large as a word holds: the trail's start times stop at the largest.
    std::vector<uint8_t> huge(fresh.begin(), fresh.end());
    put_word(huge, 854, INT32_MAX);
    put_word(huge, 858, INT32_MAX);
    apply_settings_record(huge);
    EXPECT_EQ(game_session.trail_blocks[0].start_times[1], INT32_MAX);
    EXPECT_EQ(game_session.trail_blocks[0].start_times[2], INT32_MAX);

    edit_boxes.set_field_text(0, "Someone");
    mouse.cursor_set = 2;
    apply_volume(0, 10);
    apply_settings_defaults();
    EXPECT_STREQ(edit_boxes.field_text(0), "");
    EXPECT_EQ(mouse.cursor_set, 0);
    EXPECT_EQ(current_volume(0), 90);
    EXPECT_EQ(current_volume(1), 80);
    EXPECT_EQ(current_volume(2), 85);
}

}  // namespace
