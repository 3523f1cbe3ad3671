/*
 * Drives the effects manager from files on disk to playing voices, through the globals fx_manager,
 * sound_system and world. Effect tests write their sound files before load_tables, which settles
 * how many variants a group has, then make requests and call update_frame twice, because requests
 * start on every second frame. Ambient tests move the clock, count sources and then call
 * update_ambient. Many speech tests read the chosen name from remembered_speech. The volume file
 * and position tests need no sound files.
 */
#include <string>

#include "engine/sound/sound_tables.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "tests/engine/sound/sound_fixture.h"

namespace fx_manager_test {

namespace {

using platform::VoiceKind;

std::string disk_path(std::string name) {
    for (char& c : name)
        if (c == '\\') c = '/';
    return name;
}

int32_t playing_samples() {
    int32_t n = 0;
    for (int32_t i = 1; i < kEffectSampleCount; ++i)
        n += platform::audio_sample_playing(i);
    return n;
}

// file_sample maps a file's number to its sample voice, whose view shows the length, volume and
// pan that the tests compare.
platform::VoiceView sample_of_file(int32_t f) {
    return platform::audio_inspect(VoiceKind::sample, sound_system.file_sample[size_t(f)]);
}

// Writes a group's files, each a little longer than the one before so they can be told apart.
void write_group(int32_t g) {
    const auto& names = effect_group_names[size_t(g)];
    for (size_t v = 0; v < names.size() && names[v]; ++v)
        write_sound(disk_path(names[v]), 20000 + v);
}

}  // namespace

TEST_F(SoundTest, EffectRequestsTakeTheVariantsInTurnAndStartAtTheNextFlush) {
    write_group(2);
    fx_manager.load_tables();
    const FxGroup& chop = fx_manager.groups[2];
    ASSERT_EQ(chop.loaded, 4);
    EXPECT_STREQ(fx_manager.play_slots[size_t(chop.first_file)].name, "fx\\chop1 22k.wav");
    for (int i = 0; i < 3; ++i)
        fx_manager.play_fx(2);
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ(fx_manager.play_slots[size_t(chop.first_file + v)].requests, v < 3 ? 1 : 0);
    fx_manager.update_frame();
    EXPECT_EQ(playing_samples(), 0);  // every second frame only
    fx_manager.update_frame();
    EXPECT_EQ(playing_samples(), 3);
    for (int v = 0; v < 3; ++v)
        EXPECT_EQ(sample_of_file(chop.first_file + v).frames, size_t(20000 + v));
    EXPECT_EQ(fx_manager.request_count, 0);
    // The turn survives the flush: these two requests go to variant 3 and then wrap round to
    // variant 0, whose count was cleared and is now 1 again.
    fx_manager.play_fx(2);
    fx_manager.play_fx(2);
    EXPECT_EQ(fx_manager.play_slots[size_t(chop.first_file + 3)].requests, 1);
    EXPECT_EQ(fx_manager.play_slots[size_t(chop.first_file)].requests, 1);
}

TEST_F(SoundTest, TwoRequestsForOneFileStartItOnceWithTheLaterLevelAndPan) {
    write_group(1);
    fx_manager.load_tables();
    const int32_t f = fx_manager.groups[1].first_file;
    // Both requests reach the same file before a flush. The second replaces level 30: an offset of
    // 3 takes off 6 percent and moves the pan from the middle, 62, to 62 + 2 x 3 = 68.
    fx_manager.play_fx_at_level(1, 30);
    fx_manager.play_fx_at(1, world.centre_x + 3, world.centre_y);
    fx_manager.update_frame();
    fx_manager.update_frame();
    EXPECT_EQ(playing_samples(), 1);
    EXPECT_EQ(sample_of_file(f).volume, 94);  // (100 - 2 x 3) percent of its own volume
    EXPECT_EQ(sample_of_file(f).pan, 68);
    // While it plays, a new request for it is dropped.
    fx_manager.play_fx(1);
    fx_manager.update_frame();
    fx_manager.update_frame();
    EXPECT_EQ(sample_of_file(f).frame, 0u);
    // The count is cleared although nothing was started, so the dropped request cannot start the
    // file later.
    EXPECT_EQ(fx_manager.play_slots[size_t(f)].requests, 0);
}

// The expected pan is 62 + 2u, where u = dx - dy after turning, held at 127: (10, 0) gives 82. The
// attenuation fits twice the straight-line distance rounded down, so (3, 4) gives 2 x 5 = 10 and
// (-5, -4), about 6.4 away, gives 12, while (-40, -40) is held at 70. It is compared for dropped
// positions too, the pan is not.
TEST(FxPosition, DropsPansAndAttenuatesByTheScreenOffset) {
    struct Case {
        int32_t dx, dy, rotation;
        bool audible;
        int32_t pan, attenuation;
    };
    for (Case c : {
             Case{0, 0, 0, true, 62, 0}, Case{23, -23, 0, false, 127, 64},  // u = 46
             Case{22, -23, 0, true, 127, 62},                               // u = 45
             Case{-40, -40, 0, false, 62, 70},                              // v = -40
             Case{10, 0, 0, true, 82, 20}, Case{10, 0, 2, true, 82, 20},    // turned to (0, -10)
             Case{10, 0, 4, true, 42, 20},                                  // (-10, 0)
             Case{10, 0, 6, true, 42, 20},                                  // (0, 10)
             Case{3, 4, 0, true, 60, 10}, Case{-5, -4, 0, true, 60, 12},  // v = -9 / 2 shifts to -5
         }) {
        const FxPosition p = fx_position(c.dx, c.dy, c.rotation);
        EXPECT_EQ(p.audible, c.audible) << c.dx << "," << c.dy << " r" << c.rotation;
        if (c.audible) {
            EXPECT_EQ(p.pan, c.pan) << c.dx << "," << c.dy << " r" << c.rotation;
        }
        EXPECT_EQ(p.attenuation, c.attenuation) << c.dx << "," << c.dy;
    }
}

// An entry is a quoted name and the number after it. A dash outside the quotes starts an offset of
// two numbers, and the second one shifts the volume: - 1 -20 turns 30 into 10. The sum is held
// between 0 and 127. A name that is not listed gets 100, but a listed one without a number gets 0.
TEST(FxVolumeFile, ParsesEntriesOffsetsAndALastLineWithoutABreak) {
    struct Case {
        const char* text;
        const char* name;
        int32_t volume;
    };
    for (Case c : {
             Case{"\"fx\\a.wav\" 30\n", "fx\\a.wav", 30},
             Case{"\"fx\\a.wav\"\t\t 30", "fx\\a.wav", 30},  // last line without a break
             Case{"\"FX\\A.WAV\" 30\n", "fx\\a.wav", 30},    // names ignore case
             Case{"\"fx\\a.wav\" 30\n", "fx\\A.Wav", 30},
             Case{"- 1 -20\n\"fx\\a.wav\" 30\n", "fx\\a.wav", 10},
             Case{"offset - 5\n 20 rest\n\"fx\\a.wav\" 30\n", "fx\\a.wav", 50},  // across lines
             Case{"-1 -90\n\"fx\\a.wav\" 30\n", "fx\\a.wav", 0},                 // clamped
             Case{"- 1 90\n\"fx\\a.wav\" 100\n", "fx\\a.wav", 127},
             Case{"\"fx\\a.wav\"\n", "fx\\a.wav", 0},  // no number
             Case{"comment \"fx\\a.wav\" 30 tail\n\"fx\\b.wav\" 40", "fx\\b.wav", 40},
             Case{"\"fx\\a.wav\" 30\n\"fx\\a.wav\" 40\n", "fx\\a.wav", 30},  // the first wins
             Case{"\"fx\\a.wav\" 30\n", "fx\\b.wav", 100},                   // not listed
             Case{"", "fx\\a.wav", 100},
         }) {
        FxManager fx{};
        fx.parse_volume_text(c.text);
        EXPECT_EQ(fx.fx_volume_of(c.name), c.volume) << c.text;
    }
}

TEST(FxVolumeFile, KeepsTheFirstThousandEntries) {
    std::string text;
    // The names run from e0 to e1000, so e999 is the thousandth and last one kept, and e1000 gets
    // the default 100 instead of 7.
    for (int i = 0; i < 1001; ++i)
        text += "\"e" + std::to_string(i) + "\" 7\n";
    FxManager fx{};
    fx.parse_volume_text(text);
    EXPECT_EQ(fx.volume_count, 1000);
    EXPECT_EQ(fx.fx_volume_of("e999"), 7);
    EXPECT_EQ(fx.fx_volume_of("e1000"), 100);
}

// The table strings serve as file names and as keys into the volume file, so tidying the spelling
// of one would stop it from matching.
TEST_F(SoundTest, TableNamesAreMatchedExactlyAsWritten) {
    EXPECT_STREQ(effect_group_names[8][0], "fx\\ilplop_01.wav");
    EXPECT_STREQ(ambient_row_names[0].files[3], "fx\\wind_short4wav");
    EXPECT_STREQ(effect_group_names[253][0], "fx\\skirmish master.wav");
    EXPECT_STREQ(music_table[82].file, "fx\\music\\oud_20.raw");
    EXPECT_STREQ(speech_line_names[64], "General_Message3.wav");
    EXPECT_STREQ(unit_speech_rows[33].voices[4], "spear_ladder1.wav");
    EXPECT_STREQ(engineer_speech_entries[0].arabian, "aengineer_sman.wav");
    // The group loads its files under their own odd names, and not under a tidier one.
    write_sound("fx/lilplop_01.wav", 100);
    fx_manager.load_tables();
    EXPECT_EQ(fx_manager.groups[8].loaded, 0);
    write_group(8);
    // The bytes spell "fx\wind_short4wav" 40, so the fourth file of ambient row 0 gets 40 while
    // the third, not listed, stays at 100.
    write_file("fx/volume.txt", {'"', 'f', 'x', '\\', 'w', 'i', 'n', 'd', '_', 's', 'h',
                                 'o', 'r', 't', '4',  'w', 'a', 'v', '"', ' ', '4', '0'});
    fx_manager.construct();
    sound_system.file_count = 1;
    fx_manager.load_tables();
    EXPECT_EQ(fx_manager.groups[8].loaded, 4);
    EXPECT_EQ(fx_manager.ambient_rows[0].volumes[3], 40);
    EXPECT_EQ(fx_manager.ambient_rows[0].volumes[2], 100);
}

TEST_F(SoundTest, AnUnreadableFileEndsItsGroupWithTheVariantsBeforeIt) {
    write_sound("fx/chop1 22k.wav", 100);
    write_sound("fx/chop2 22k.wav", 100);
    // The third file is left out. Loading stops there, so the fourth goes unused although it
    // exists, and loaded is 2 while name_count stays 4. Variant 2 therefore has a name but is
    // refused, just as -1 is.
    write_sound("fx/chop4 22k.wav", 100);
    fx_manager.load_tables();
    EXPECT_EQ(fx_manager.groups[2].name_count, 4);
    EXPECT_EQ(fx_manager.groups[2].loaded, 2);
    fx_manager.play_fx_variant(2, 2);
    fx_manager.play_fx_variant(2, -1);
    EXPECT_EQ(fx_manager.request_count, 0);
}

// Lengths of 100 to 104 frames tell the five files apart. Each call moves one file on in the row,
// and the sixth comes back to the first.
TEST_F(SoundTest, WindLoopsCycleTheirRowIncludingTheNameWithoutADot) {
    for (size_t k = 0; k < 5; ++k)
        write_sound(disk_path(ambient_row_names[0].files[k]), 100 + k);
    for (size_t k = 0; k < 5; ++k) {
        fx_manager.play_ambient_loop(0);
        EXPECT_EQ(stream_frames_of(SOUND_CHANNEL_AMBIENT), int32_t(100 + k)) << k;
        play_frames(200);
    }
    fx_manager.play_ambient_loop(0);
    EXPECT_EQ(stream_frames_of(SOUND_CHANNEL_AMBIENT), 100);
}

// At 20 steps a frame, 14 frames make 280 steps, too few for the sea, and 16 make 320, which is
// enough. Wind has started by 9 frames, or 180 steps, while waterfall and fire need a single
// frame.
TEST_F(SoundTest, TheAmbientChoiceFollowsTheCountedSources) {
    for (int32_t row = 0; row <= 6; ++row)
        for (size_t k = 0; k < 8 && ambient_row_names[size_t(row)].files[k]; ++k)
            write_sound(disk_path(ambient_row_names[size_t(row)].files[k]), 100000);
    struct Case {
        const char* what;
        int32_t kind, count, wind_flags, frames;  // frames of 320 ms, 20 time steps each
        int32_t loop_kind;
    };
    for (Case c : {
             Case{"sea waits for a quiet time", AMBIENT_SEA, 32 * 40, 0, 14, -1},
             Case{"sea after the quiet time", AMBIENT_SEA, 32 * 40, 0, 16, AMBIENT_SEA},
             Case{"waterfall at once", AMBIENT_WATERFALL, 2, 0, 1, AMBIENT_WATERFALL},
             Case{"fire at once", AMBIENT_FIRE, 30, 0, 1, AMBIENT_FIRE},
             Case{"wind needs a wind flag", AMBIENT_WIND, 4 * 50, 0, 20, -1},
             Case{"wind after half the quiet time", AMBIENT_WIND, 4 * 50, 2, 9, AMBIENT_WIND},
         }) {
        // The channels belong to sound_system, so they are stopped apart from construct. A loop
        // left over from the case before would spoil the check that a refused case is silent.
        sound_system.stop_effects_and_speech();
        sound_system.stop_channel(SOUND_CHANNEL_AMBIENT);
        fx_manager.construct();
        world.map_view = true;
        world.wind_flags = c.wind_flags;
        for (int i = 0; i < c.frames; ++i) {
            advance_ms(320);
            for (int n = 0; n < c.count; ++n)
                fx_manager.count_ambient_source(c.kind);
            fx_manager.update_ambient();
        }
        EXPECT_EQ(fx_manager.loop.kind, c.loop_kind) << c.what;
        EXPECT_EQ(sound_system.is_channel_playing(SOUND_CHANNEL_AMBIENT), c.loop_kind >= 0)
            << c.what;
        // These cases run for one frame, so the fade-in has just begun at level 1. Sea and wind
        // may have started some frames before the check, so their level is not compared.
        if (c.kind == AMBIENT_FIRE || c.kind == AMBIENT_WATERFALL) {
            EXPECT_EQ(fx_manager.loop.fade, MUSIC_FADE_IN) << c.what;
            EXPECT_EQ(fx_manager.loop.level, 1) << c.what;
        }
    }
}

TEST_F(SoundTest, AmbientSoundStopsOutsideTheMapViews) {
    write_sound("fx/waterfalllp_01.wav", 100000);
    world.map_view = true;
    advance_ms(320);
    fx_manager.count_ambient_source(AMBIENT_WATERFALL);
    fx_manager.count_ambient_source(AMBIENT_WATERFALL);
    fx_manager.update_ambient();
    ASSERT_EQ(fx_manager.loop.kind, AMBIENT_WATERFALL);
    // Leaving the map view ends the loop in the next update, without a fade-out.
    world.map_view = false;
    advance_ms(320);
    fx_manager.update_ambient();
    EXPECT_EQ(fx_manager.loop.kind, -1);
    EXPECT_FALSE(sound_system.is_channel_playing(SOUND_CHANNEL_AMBIENT));
}

TEST_F(SoundTest, SpeechLinesAreBoundedAndHeldBackInSingleMapsWithoutAScenario) {
    struct Case {
        int32_t line, game_mode;
        const char* spoken;  // "" for none
    };
    for (Case c :
         {Case{-1, 0, ""}, Case{65, 0, ""}, Case{0, 0, "fx\\speech\\general_startgame.wav"},
          Case{64, 0, "fx\\speech\\General_Message3.wav"}, Case{4, 2, ""},
          Case{38, 2, "fx\\speech\\rat_attack.wav"}}) {
        fx_manager.remembered_speech.clear();
        world.game_mode = c.game_mode;
        fx_manager.play_speech_line(c.line);
        EXPECT_EQ(fx_manager.remembered_speech, c.spoken) << c.line;
    }
}

TEST_F(SoundTest, ASpeechStillPlayingIsNotRestartedExceptTheWreck) {
    write_sound("fx/speech/General_Warning4.wav", 5000);
    write_sound("fx/speech/buildingwreck_01.wav", 5000);
    for (const char* name : {"General_Warning4.wav", "buildingwreck_01.wav"}) {
        fx_manager.play_speech_file(name);
        play_frames(100);
        fx_manager.play_speech_file(name);
        const bool restarted = std::string(name) == "buildingwreck_01.wav";
        // A restart shows as the second speech channel coming into use, and an ignored request
        // leaves it free. Only 100 of the 5000 frames have played, so the first speech is still
        // running.
        EXPECT_EQ(sound_system.in_use[SOUND_CHANNEL_SPEECH2] != 0, restarted) << name;
        sound_system.stop_speech();
    }
}

// The order of the cases matters: the manager is not constructed again between them, so the second
// request for type 22, kind 0 moves on from arch_s1 to arch_s2.
TEST_F(SoundTest, UnitsAcknowledgeInTheirOwnVoiceAndSiegeEnginesWithTheirCrewLines) {
    struct Case {
        int32_t chimp_type, kind, chapter;
        const char* spoken;
    };
    for (Case c : {
             Case{39, 0, 0, "engineer_scatplt.wav"},  // catapult
             Case{40, 6, 0, ""},                      // trebuchet, silent
             Case{41, 0, 2, "aengineer_sman.wav"},    // mangonel in the Arabian chapter
             Case{39, 11, 0, "engineer_moat1.wav"},   // other kinds use the engineer's voice
             Case{39, 1, 0, ""},                      // a variant row, not a kind's first
             Case{22, 0, 0, "arch_s1.wav"},
             Case{22, 0, 0, "arch_s2.wav"},  // the kind's own cursor
             Case{71, 0, 0, "aslave_s1.wav"},
             Case{71, 2, 0, ""},                    // no variants on that row
             Case{25, 33, 0, "spear_ladder1.wav"},  // the pike voice's ladder lines
             Case{22, 16, 0, "arch_atkh1.wav"},
             Case{24, 16, 0, ""},  // the spear voice has no such line
             Case{4, 0, 0, ""},    // outside the speaking types
             Case{78, 0, 0, ""},
         }) {
        fx_manager.remembered_speech.clear();
        world.chapter = c.chapter;
        fx_manager.play_chimp_ack_speech(c.chimp_type, c.kind);
        const std::string expected = *c.spoken ? std::string("fx\\speech\\") + c.spoken : "";
        EXPECT_EQ(fx_manager.remembered_speech, expected) << c.chimp_type << "/" << c.kind;
    }
}

TEST_F(SoundTest, VictorySpeechesTakeTurnsAndRateLimitedWarningsWaitAMinute) {
    struct Victory {
        bool campground;
        const char* spoken;
    };
    // The results fit one shared turn through 6, 7 and 8. After 8 it is back at 6, which is passed
    // over without the campground, so 7 is spoken and the next call goes on to 8 instead of
    // starting again at 6.
    for (Victory v : {Victory{true, "general_victory6.wav"},
                      {true, "general_victory7.wav"},
                      {true, "general_victory8.wav"},
                      {false, "general_victory7.wav"},
                      {true, "general_victory8.wav"}}) {
        world.campground_and_lord = v.campground;
        fx_manager.play_victory_speech();
        // Victory speeches and the warning below are remembered by bare file name, while
        // play_speech_line and the unit voices put the speech folder in front.
        EXPECT_EQ(fx_manager.remembered_speech, v.spoken);
    }
    world.net_mode = 1;
    struct Warning {
        uint32_t after_ms;
        bool spoken;
    };
    // The third warning comes 70 seconds after the spoken one and is still refused, which fits a
    // wait that restarts with each request, refused or not. The fourth comes exactly 60 seconds
    // after the third and is spoken.
    for (Warning w : {Warning{0, true}, {30000, false}, {40000, false}, {60000, true}}) {
        advance_ms(w.after_ms);
        fx_manager.remembered_speech.clear();
        fx_manager.play_rate_limited_warning();
        EXPECT_EQ(fx_manager.remembered_speech == "General_Warning10.wav", w.spoken) << w.after_ms;
    }
}

TEST_F(SoundTest, AWaterfallWaitsForAWeakFireToFadeOutAndThenFadesIn) {
    write_sound("fx/firelp_1.wav", 100000);
    write_sound("fx/waterfalllp_01.wav", 100000);
    world.map_view = true;
    auto frame_with = [](int32_t fire, int32_t waterfall) {
        advance_ms(320);  // 20 time steps: a fade moves by 40 a frame
        for (int n = 0; n < fire; ++n)
            fx_manager.count_ambient_source(AMBIENT_FIRE);
        for (int n = 0; n < waterfall; ++n)
            fx_manager.count_ambient_source(AMBIENT_WATERFALL);
        fx_manager.update_ambient();
    };
    frame_with(20, 0);
    ASSERT_EQ(fx_manager.loop.kind, AMBIENT_FIRE);
    frame_with(20, 2);  // a fire above level 8 keeps its loop
    EXPECT_EQ(fx_manager.loop.fade, MUSIC_FADE_IN);
    EXPECT_EQ(fx_manager.loop.level, 41);
    // With the fire down to 5 sources, the first step still rises from 41 to 81 before it turns.
    // The second falls to 41, and the third uses up the rest, ends the fire and starts the
    // waterfall at 1 in the same frame.
    struct Step {
        int32_t kind, fade, level;
    };
    // The fade-in turns into a fade-out from the level it reached.
    for (Step s :
         {Step{AMBIENT_FIRE, MUSIC_FADE_OUT, 81}, Step{AMBIENT_FIRE, MUSIC_FADE_OUT, 41},
          Step{AMBIENT_WATERFALL, MUSIC_FADE_IN, 1}, Step{AMBIENT_WATERFALL, MUSIC_FADE_IN, 41}}) {
        frame_with(5, 2);
        EXPECT_EQ(fx_manager.loop.kind, s.kind);
        EXPECT_EQ(fx_manager.loop.fade, s.fade);
        EXPECT_EQ(fx_manager.loop.level, s.level);
    }
    // The channel's volume follows the fade level, here one step of 40 above the starting 1.
    EXPECT_EQ(sound_system.current_volume[SOUND_CHANNEL_AMBIENT], 41);
}

}  // namespace fx_manager_test
