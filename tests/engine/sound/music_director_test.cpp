#include <set>

#include "engine/core/random_table.h"
#include "engine/files/engine_saved_state.h"
#include "engine/sound/sound_tables.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "tests/engine/sound/sound_fixture.h"

namespace {

// A data path of the music table written as a file of this file system.
std::string music_path(int32_t track) {
    std::string p = music_table[size_t(track)].file;
    for (char& c : p)
        if (c == '\\') c = '/';
    return p;
}

void write_track(int32_t track, size_t bytes) {
    write_music(music_path(track), bytes);
}

MusicDirectorState& director() {
    return engine_saved_state.music_director_state;
}

class MusicTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        sound_system.music_buffer_size = 4000;  // 2,000 output frames a buffer
        world.map_view = true;
    }
    // One frame of the director after the clock moved on.
    static void frame(uint32_t ms) {
        advance_ms(ms);
        sound_system.music_director();
    }
};

}  // namespace

TEST_F(MusicTest, TrackFourIsTheCampaignMissionsOwnTrack) {
    struct Case {
        int32_t mission, requested;
    };
    for (Case c : {Case{7, 53}, Case{1, 47}, Case{20, 66}, Case{0, -1}, Case{21, -1}}) {
        sound_system.requested_track = -1;
        world.mission = c.mission;
        sound_system.play_music(4);
        EXPECT_EQ(sound_system.requested_track, c.requested) << c.mission;
    }
}

TEST_F(MusicTest, RequestingTheRequestedTrackAgainChangesNothing) {
    write_track(3, 400000);
    sound_system.play_music(3);
    const int32_t volume = sound_system.requested_volume;
    frame(10);
    ASSERT_EQ(sound_system.current_track, 3);
    stream_frames(1000);
    sound_system.play_music_scaled(3, 50);
    frame(10);
    EXPECT_EQ(sound_system.requested_volume, volume);
    // No second start: the music voice carried on from where it was.
    EXPECT_EQ(platform::audio_inspect(platform::VoiceKind::music, 0).frame, 1000u);
}

TEST_F(MusicTest, InGamePiecesFollowEachOtherAfterTheSilenceGapsInTurn) {
    // No music file exists: every pick starts nothing, so each pick is followed by a silence.
    std::vector<uint32_t> silences;
    uint32_t silence_start = 0;
    for (int i = 0; i < 1400 && silences.size() < 7; ++i) {
        const int32_t gap_before = sound_system.gap_index;
        frame(250);
        if (sound_system.gap_index != gap_before)
            silences.push_back(platform::clock_ms() - silence_start);
        silence_start = sound_system.silence_start;
    }
    const std::vector<uint32_t> gaps = {22500, 33750, 45000, 33750, 67500, 45000, 22500};
    ASSERT_EQ(silences.size(), gaps.size());
    for (size_t i = 0; i < gaps.size(); ++i) {
        EXPECT_GT(silences[i], gaps[i]) << i;
        EXPECT_LE(silences[i], gaps[i] + 250) << i;
    }
}

TEST_F(MusicTest, AnOudTrackChainsFurtherOudTracksWithoutAGap) {
    for (int32_t t = 73; t <= 96; ++t)
        write_track(t, 10000);  // 5,000 output frames each
    sound_system.oud_runs_left = 2;
    sound_system.last_oud = 0;
    sound_system.play_music(73);
    std::vector<int32_t> ouds = {0};
    frame(10);
    ASSERT_TRUE(sound_system.is_channel_playing(SOUND_CHANNEL_MUSIC));
    size_t played = 0;
    while (sound_system.in_use[SOUND_CHANNEL_MUSIC] && played < 20000) {
        if (sound_system.last_oud != ouds.back()) ouds.push_back(sound_system.last_oud);
        stream_frames(100, 100);
        played += 100;
    }
    ASSERT_EQ(ouds.size(), 3u);
    EXPECT_NE(ouds[1], ouds[0]);
    EXPECT_NE(ouds[2], ouds[1]);
    EXPECT_EQ(sound_system.oud_runs_left, 0);
    // Three files of 5,000 output frames, heard back to back.
    EXPECT_GE(played, 15000u);
    EXPECT_LE(played, 15100u);
}

TEST_F(MusicTest, AnArrivingInvasionFadesIntoBattleMusicThenGloryByTheTransitionTable) {
    write_track(12, 400000);
    write_track(25, 3000);
    write_track(33, 3000);  // shorter than a buffer
    for (int32_t t = 34; t <= 41; ++t)
        write_track(t, 20000);
    sound_system.play_music(12);
    frame(10);
    ASSERT_EQ(sound_system.current_track, 12);
    world.enemies = 1;
    world.own_points = 500;
    world.other_points = 300;
    world.siege.invasion_arrived = 1;
    frame(10);
    EXPECT_EQ(director().music_phase, MUSIC_PHASE_BATTLE);
    EXPECT_EQ(director().battle_kind, 1);
    EXPECT_EQ(director().battle_mood, 2);
    EXPECT_EQ(world.siege.invasion_arrived, 0);
    EXPECT_EQ(sound_system.requested_track, 25);
    frame(500);  // half way through the one-second fade-out
    EXPECT_EQ(sound_system.current_track, 12);
    EXPECT_EQ(sound_system.current_volume[0], 50 * sound_system.file_volume[0] / 100);
    frame(500);
    ASSERT_EQ(sound_system.current_track, 25);
    EXPECT_EQ(sound_system.music_fade, MUSIC_FADE_IN);
    EXPECT_EQ(platform::audio_inspect(platform::VoiceKind::music, 0).volume, 0);
    frame(5000);
    EXPECT_EQ(sound_system.current_volume[0], 50 * sound_system.file_volume[0] / 100);
    stream_frames(20000);  // track 25 plays once and is far shorter: it repeats
    EXPECT_EQ(sound_system.current_track, 25);
    EXPECT_TRUE(sound_system.is_channel_playing(SOUND_CHANNEL_MUSIC));

    sound_system.play_glory_music_once();  // the siege AI's attack horn
    EXPECT_EQ(sound_system.requested_track, 33);
    frame(5001);  // the fade-out from the level the fade-in reached, then 33 starts
    EXPECT_EQ(sound_system.last_glory_track, 34);  // 33 is shorter than a buffer: 34 follows
    EXPECT_EQ(sound_system.current_track, 34);
    for (int i = 0; i < 40 && sound_system.last_glory_track == 34; ++i)
        stream_frames(500);
    const std::set<int32_t> after_first_piece = {35, 36, 37, 39, 40, 41};
    EXPECT_TRUE(after_first_piece.count(sound_system.last_glory_track))
        << sound_system.last_glory_track;
    EXPECT_TRUE(sound_system.is_channel_playing(SOUND_CHANNEL_MUSIC));
}

TEST_F(MusicTest, EnemiesAloneStartBattleMusicWhoseGloryReplacesTrack25AtOnce) {
    world.enemies = 1;
    world.other_points = 300;
    frame(10);
    EXPECT_EQ(director().music_phase, MUSIC_PHASE_BATTLE);
    EXPECT_EQ(sound_system.requested_track, 33);
    EXPECT_EQ(director().battle_step, 1);
}

TEST_F(MusicTest, BattleMoodFollowsTheEnemyStrengthAndTheMoodTurn) {
    struct Case {
        int32_t enemy_points, mood_turn, kind, mood, first_track;
    };
    for (Case c : {Case{50, 2, 0, 2, 24}, Case{50, 1, 0, 1, 22}, Case{150, 1, 0, 5, 24},
                   Case{150, 2, 1, 1, 29}, Case{300, 3, 1, 2, 25}}) {
        director() = {};
        director().mood_turn = c.mood_turn;
        sound_system.requested_track = -1;
        world.other_points = c.enemy_points;
        sound_system.start_battle_music(1);
        EXPECT_EQ(director().battle_kind, c.kind) << c.enemy_points << " " << c.mood_turn;
        EXPECT_EQ(director().battle_mood, c.mood) << c.enemy_points << " " << c.mood_turn;
        EXPECT_EQ(sound_system.requested_track, c.first_track) << c.enemy_points;
        EXPECT_EQ(director().mood_turn, c.mood_turn % 4 + 1);
    }
}

TEST_F(MusicTest, AFadeOutDuringAFadeInStartsFromTheLevelReached) {
    write_track(3, 400000);
    sound_system.play_music(3);
    sound_system.request_music_restart();
    frame(10);
    ASSERT_EQ(sound_system.music_fade, MUSIC_FADE_IN);
    frame(3000);  // level 30
    sound_system.fade_out_music();
    sound_system.requested_track = 0;  // nothing follows
    frame(0);
    const int32_t full = sound_system.file_volume[0];
    EXPECT_EQ(sound_system.current_volume[0], 70 * full / 100);
    frame(698);
    EXPECT_EQ(sound_system.current_track, 3);
    frame(1);
    EXPECT_EQ(sound_system.current_track, 0);
    EXPECT_FALSE(sound_system.is_channel_playing(SOUND_CHANNEL_MUSIC));
}

TEST_F(MusicTest, TheEndOfABattleInSinglePlayerRequestsTheBigWinAndSpeaksTheVictory) {
    write_sound("fx/speech/general_victory6.wav", 5000);
    world.enemies = 1;
    world.other_points = 300;
    frame(10);
    world.enemies = 0;
    frame(10);
    EXPECT_EQ(director().battle_ended, 1);
    EXPECT_EQ(sound_system.requested_track, 42);
    EXPECT_EQ(fx_manager.remembered_speech, "general_victory6.wav");
    EXPECT_TRUE(sound_system.is_channel_playing(SOUND_CHANNEL_SPEECH));
}

TEST_F(MusicTest, NetworkBattleMusicFollowsTheCombatWindow) {
    world.net_mode = 1;
    sound_system.combat.combat_events = 2600;
    world.turn = 201;
    frame(10);  // the window closes with 2,600 events
    EXPECT_EQ(sound_system.combat.last_window_events, 2600);
    EXPECT_EQ(director().music_phase, MUSIC_PHASE_BATTLE);
    EXPECT_EQ(sound_system.combat.battle_level, 0);
    world.turn = 402;  // a quiet window ends the battle
    frame(10);
    EXPECT_EQ(director().battle_ended, 1);
    EXPECT_EQ(director().music_phase, MUSIC_PHASE_NORMAL);
}

TEST_F(MusicTest, LoadingAGameFadesBattleMusicAndResetsTheDirector) {
    write_track(3, 400000);
    sound_system.play_music(3);
    frame(10);
    director().music_phase = MUSIC_PHASE_BATTLE;
    world.siege = {3, 1, 4, 1, 1};
    sound_system.prepare_for_load();
    EXPECT_EQ(director().music_phase, MUSIC_PHASE_NORMAL);
    EXPECT_EQ(sound_system.music_fade, MUSIC_FADE_OUT);
    EXPECT_GE(director().mood_turn, 1);
    EXPECT_LE(director().mood_turn, 4);
    EXPECT_EQ(world.siege.structures_hit, 0);
    EXPECT_EQ(world.siege.invasion_alert, 0);
    EXPECT_EQ(world.siege.troops_attacked, 0);
    EXPECT_EQ(world.siege.invasion_arrived, 1);  // the siege AI's own to clear
}

// A game saved in battle comes back with nothing playing. The director's restored battle phase
// would stop every choice of music until the battle ended, and never end once its end music had
// been chosen; with the phase and the hold dropped, the battle's music starts again while the
// enemies are there, and the pieces of peace follow their silences once they are gone.
TEST_F(MusicTest, AfterALoadTheMusicFollowsTheGameAsItStands) {
    write_track(12, 400000);
    write_track(25, 400000);
    for (const int32_t enemies : {1, 0}) {
        sound_system.prepare_for_load();
        director() = {MUSIC_PHASE_BATTLE, 0, 2, 3, 1, 2, 1, 1};
        sound_system.settle_after_load();
        EXPECT_EQ(director().music_phase, 0);
        EXPECT_EQ(director().music_hold, 0);
        EXPECT_EQ(director().battle_mood, 2) << "the rest of the saved words stand";
        world.enemies = enemies;
        world.other_points = 300 * enemies;
        frame(10);
        if (enemies) {
            EXPECT_EQ(director().music_phase, MUSIC_PHASE_BATTLE);
            EXPECT_EQ(director().battle_ended, 0);
            EXPECT_GT(sound_system.requested_track, 0);
        } else {
            const int32_t gap = sound_system.gap_index;
            for (int i = 0; i < 300; ++i)
                frame(250);  // longer than any silence between pieces
            EXPECT_NE(director().music_phase, MUSIC_PHASE_BATTLE);
            EXPECT_NE(sound_system.gap_index, gap) << "the silences end in a piece of peace";
        }
    }
}

// Whether a sound plays depends on what each machine shows: its choices never move the table the
// simulation draws from.
TEST_F(MusicTest, SoundChoicesNeverMoveTheSharedRandomTable) {
    const int32_t primary = random_table.primary_cursor;
    const int32_t secondary = random_table.secondary_cursor;
    sound_system.reset_music_director();
    for (int i = 0; i < 20; ++i)
        sound_system.pick_game_music();
    world.enemies = 1;
    world.other_points = 300;
    frame(10);
    for (int i = 0; i < 40; ++i) {
        advance_ms(320);
        for (int n = 0; n < 64; ++n) {
            fx_manager.count_ambient_source(AMBIENT_WIND);
            fx_manager.count_ambient_source(AMBIENT_SEA);
        }
        fx_manager.update_ambient();
    }
    EXPECT_EQ(random_table.primary_cursor, primary);
    EXPECT_EQ(random_table.secondary_cursor, secondary);
}

TEST_F(MusicTest, TheEndOfAFileQueuesTheNextOneByTheViewThatShows) {
    struct Case {
        const char* what;
        bool pictures, credits, ending;
        int32_t playing, current_after_end;
        bool still_playing;
    };
    for (Case c : {Case{"mission picture", true, false, false, 50, 72, true},
                   Case{"and back", true, false, false, 72, 50, true},
                   Case{"credits ending", false, true, true, 15, 38, true},
                   Case{"credits", false, true, false, 15, 0, true},
                   Case{"nothing to follow", false, false, false, 72, 72, false}}) {
        for (int32_t t : {15, 16, 38, 50, 72})
            write_track(t, 6000);  // shorter than the two buffers: it ends during the start
        world.map_view = false;
        world.mission_pictures = c.pictures;
        world.credits = c.credits;
        world.credits_ending = c.ending;
        frame(10);                               // the director copies what the timer may read
        sound_system.current_track = c.playing;  // as the director sets it before the start
        sound_system.play_music_named_scaled_once(music_table[size_t(c.playing)].file, 100);
        EXPECT_EQ(sound_system.current_track, c.current_after_end) << c.what;
        stream_frames(3500, 100);  // the first file is 3,000 output frames
        EXPECT_EQ(sound_system.is_channel_playing(SOUND_CHANNEL_MUSIC), c.still_playing) << c.what;
        sound_system.stop_music();
    }
}
