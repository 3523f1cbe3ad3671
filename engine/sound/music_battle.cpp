// The music director's frame and its battle music: when a battle starts, which piece opens it,
// how each piece is followed when its file ends, and how the battle's music ends.
#include <algorithm>
#include <array>

#include "engine/files/engine_saved_state.h"
#include "engine/sound/fx_manager.h"
#include "engine/sound/sound_hooks.h"
#include "engine/sound/sound_system.h"
#include "engine/sound/sound_tables.h"
#include "platform/clock.h"

namespace {

using SoundGuard = std::lock_guard<std::recursive_mutex>;

constexpr int32_t GAME_MODE_MAP_EDITOR_VALUE = 1;
constexpr int32_t GAME_MODE_TUTORIAL_VALUE = 4;
constexpr int32_t GAME_MODE_EDITOR_PLAY_VALUE = 6;
constexpr int32_t NET_MODE_SKIRMISH_SETUP_VALUE = 99;

constexpr uint32_t kFadeOutStepMs = 10;  // one level of a fade-out
constexpr uint32_t kFadeInStepMs = 100;  // one level of a fade-in
constexpr uint32_t kTrendPeriodMs = 30000;
constexpr uint32_t kWarningPeriodMs = 90000;
constexpr int32_t kCombatWindowTurns = 200;
constexpr int32_t kBattleLevelStart = 2500;
constexpr int32_t kBattleLevelMax = 50000;
constexpr int32_t kNetStepLevel = 2000;
constexpr int32_t kNetHonourLevel = 5000;
constexpr int32_t kTownPopulation = 50;
constexpr int32_t kSmallArmy = 100;
constexpr int32_t kMiddleArmy = 250;
// director_silences waits these in turn through gap_index and starts over after the sixth.
constexpr std::array<uint32_t, 6> kSilenceGapsMs = {22500, 33750, 45000, 33750, 67500, 45000};
constexpr std::array<int32_t, 3> kTownTracks = {14, 15, 20};

// The values matter: start_battle_music stores mood_turn (1 to 4) and a drawn v + 1 directly as
// moods. In battles of kind 0, honour and glory merely select suspense pieces.
enum : int32_t {
    MOOD_HONOUR = 1,
    MOOD_GLORY = 2,
    MOOD_DRUMS = 3,
    MOOD_DRUMS2 = 4,
    MOOD_SUSPENSE = 5,
};

constexpr int32_t TRACK_SUSPENSE_1A = 22;
constexpr int32_t TRACK_SUSPENSE_1B = 23;
constexpr int32_t TRACK_SUSPENSE_2A = 24;
constexpr int32_t TRACK_SUSPENSE_2B = 25;
constexpr int32_t TRACK_DRUMS = 27;
constexpr int32_t TRACK_PERCUSSION = 28;
constexpr int32_t TRACK_DRUMS_ALT = 2;
constexpr int32_t TRACK_HONOUR = 29;
constexpr int32_t TRACK_HONOUR_NEXT = 30;
constexpr int32_t TRACK_HONOUR_LAST = 31;
constexpr int32_t TRACK_HONOUR_WIN = 32;
constexpr int32_t TRACK_GLORY = 33;
constexpr int32_t TRACK_FIRST_GLORY_PIECE = 34;
constexpr int32_t TRACK_FIRST_BIGWIN = 42;
constexpr int32_t TRACK_FIRST_OUD = 73;
constexpr int32_t TRACK_FIRST_FLUTE = 97;
constexpr int32_t kFirstInGameTrack = 10;

// Glory pieces 0..7 (tracks 34..41): which may follow which (row: the piece just played), and
// their character (1 and 2 lean to one side of the battle).
// clang-format off
constexpr std::array<std::array<uint8_t, 8>, 8> kGloryNext = {{
    {0, 1, 1, 1, 0, 1, 1, 1},
    {1, 0, 1, 1, 0, 1, 1, 1},
    {1, 1, 0, 1, 0, 1, 1, 1},
    {1, 1, 1, 0, 1, 1, 1, 1},
    {0, 0, 0, 1, 0, 0, 1, 1},
    {1, 1, 1, 1, 0, 0, 1, 1},
    {1, 1, 1, 1, 0, 0, 0, 0},
    {1, 1, 1, 0, 0, 0, 0, 0},
}};
// clang-format on
constexpr std::array<int32_t, 8> kGloryCharacter = {1, 0, 2, 1, 0, 0, 0, 0};
constexpr int32_t kCommonGloryPiece = 4;
// Only the row of piece 3 allows piece 4. With no trend its weight of 6 stands against six others
// of 1, so it follows in half of the draws.
constexpr int32_t kCommonGloryWeight = 6;

MusicDirectorState& state() {
    return engine_saved_state.music_director_state;
}
bool single_player() {
    return sound_hooks.net_mode() == 0;
}
bool shows_game() {
    return sound_hooks.in_map_view() || sound_hooks.in_briefing_continuing();
}

}  // namespace

// The order carries the logic: while a fade is moving, neither a requested track nor a battle
// decision is handled. In the call where a fade-out finishes, the requested track can start at
// once, because director_fades then returns false.
void SoundSystem::music_director() {
    SoundGuard g(sound_lock());
    const uint32_t now = platform::clock_ms();
    copy_timer_view();
    director_warnings();
    const int32_t turn = sound_hooks.logic_turn();
    // The count of the closed window is kept apart, so director_network compares a complete window
    // and not one that is still filling.
    if (turn - combat.window_start_turn > kCombatWindowTurns) {
        combat.last_window_events = combat.combat_events;
        combat.window_start_turn = turn;
        combat.combat_events = 0;
    }
    if (director_fades(now)) return;
    director_requested_track();
    if (single_player()) {
        director_single_player(now);
    } else {
        director_network(now);
    }
}

// The steps taken at the end of a music file run on the timer thread and read these copies instead
// of calling the hooks from there.
void SoundSystem::copy_timer_view() {
    timer_view.shows_game = shows_game();
    timer_view.mission_pictures = sound_hooks.in_mission_picture_views();
    timer_view.credits = sound_hooks.in_credits_view();
    timer_view.credits_ending = sound_hooks.credits_ending();
    timer_view.network = !single_player();
}

void SoundSystem::director_warnings() {
    const int32_t mode = sound_hooks.game_mode();
    if (!single_player() || !sound_hooks.in_map_view() || mode == GAME_MODE_MAP_EDITOR_VALUE)
        return;
    SiegeAlertWords& siege = *sound_hooks.siege_alerts;
    if (!sound_hooks.local_has_campground_and_lord()) {
        // Dropping the flag here keeps an old attack from being announced once the player has a
        // campground and lord again.
        siege.troops_attacked = 0;
        return;
    }
    // Moving the alert from 1 to 2 lets the warning be spoken once per alert.
    if (siege.structures_hit > 0 && siege.invasion_alert == 1) {
        siege.invasion_alert = 2;
        fx_manager.play_speech_file("General_Warning15.wav");
    }
    if (siege.troops_attacked != 0) {
        // The flag is used up even inside the 90 seconds of quiet, so an attack in that time is
        // not reported afterwards.
        siege.troops_attacked = 0;
        const uint32_t now = platform::clock_ms();
        if (now - last_warning_time > kWarningPeriodMs) {
            fx_manager.play_speech_file("General_Warning4.wav");
            last_warning_time = now;
        }
    }
}

// Returns true while a fade is still moving. A fade-out takes 100 steps of 10 ms, one second, and
// a fade-in 100 steps of 100 ms, ten seconds. 250 ms into a fade-out the level is 75, which with a
// file volume of 80 sets 60.
bool SoundSystem::director_fades(uint32_t now) {
    if (current_track <= 0) return false;
    const uint32_t elapsed = now - music_fade_start;
    if (music_fade == MUSIC_FADE_OUT) {
        if (elapsed / kFadeOutStepMs < 100) {
            const int32_t level = 100 - int32_t(elapsed / kFadeOutStepMs);
            set_stream_volume(SOUND_CHANNEL_MUSIC, level * file_volume[0] / 100);
            return true;
        }
        stop_music();
        current_track = 0;
        music_fade = MUSIC_FADE_NONE;
    } else if (music_fade == MUSIC_FADE_IN) {
        if (elapsed / kFadeInStepMs < 100) {
            const int32_t level = int32_t(elapsed / kFadeInStepMs);
            set_stream_volume(SOUND_CHANNEL_MUSIC, level * file_volume[0] / 100);
            return true;
        }
        set_stream_volume(SOUND_CHANNEL_MUSIC, file_volume[0]);
        music_fade = MUSIC_FADE_NONE;
    }
    return false;
}

// Zero, a number outside the table or the track already current changes nothing, so a looping
// track can stay requested without being started again every frame.
void SoundSystem::director_requested_track() {
    if (requested_track <= 0 || requested_track >= kMusicTrackCount ||
        requested_track == current_track) {
        return;
    }
    if (restart_request == 1) {
        music_fade = MUSIC_FADE_IN;
        music_fade_start = platform::clock_ms();
        restart_request = 0;
    }
    // The track is current before its file starts, so that a file shorter than the two buffers
    // queues its follower by it; the follower then becomes the current track.
    current_track = requested_track;
    const MusicTrack& entry = music_table[size_t(requested_track)];
    if (entry.loops) {
        play_music_named_scaled(entry.file, requested_volume);
    } else {
        play_music_named_scaled_once(entry.file, requested_volume);
        // A piece played once must not stay requested: as soon as its follower became current, the
        // two numbers would differ and the piece would start over.
        requested_track = 0;
    }
}

void SoundSystem::director_single_player(uint32_t now) {
    if (!shows_game() || sound_hooks.game_mode() == GAME_MODE_TUTORIAL_VALUE) return;
    MusicDirectorState& st = state();
    SiegeAlertWords& siege = *sound_hooks.siege_alerts;
    const int32_t enemies = sound_hooks.local_enemies();
    if (siege.invasion_arrived && enemies > 0) {
        start_battle_music(st.music_hold ? 2 : 1);
        // Cleared only after the start, because start_battle_music reads the flag to decide
        // whether the troops need counting.
        siege.invasion_arrived = 0;
    }
    if (st.music_phase == MUSIC_PHASE_BATTLE) {
        // A set music_hold keeps the battle music going even with no enemies left.
        if (enemies == 0 && st.music_hold == 0) end_battle_music();
        update_battle_trend(now);
        // end_battle_music may have returned the phase to normal, in which case the silences are
        // handled in this same frame.
        if (st.music_phase == MUSIC_PHASE_BATTLE) return;
    } else {
        if (st.music_hold) {
            start_battle_music(2);
        } else if (enemies > 0 && !siege.invasion_spent) {
            start_battle_music(1);
            // This takes effect only if the call above settled on kind 1 and glory, which needs at
            // least 250 enemy points; smaller armies keep their opening piece.
            play_glory_music_once();
        }
        if (st.music_phase == MUSIC_PHASE_BATTLE) return;
    }
    director_silences(now);
}

void SoundSystem::update_battle_trend(uint32_t now) {
    const MusicDirectorState& st = state();
    if (st.battle_kind == 0 || st.battle_mood != MOOD_GLORY ||
        now - battle_start_time <= kTrendPeriodMs) {
        return;
    }
    // The start time doubles as the time of the last update, so the trend changes at most once in
    // 30 seconds.
    battle_start_time = now;
    if (!single_player()) {
        const int32_t r = random.next_mod(3);
        battle_trend = r == 0 ? 1 : r == 1 ? 2 : 0;
        return;
    }
    sound_hooks.count_troop_points();
    sound_hooks.troop_points(&own_points_now, &enemy_points_now);
    // Each side's strength is a percentage of its starting points, capped at 100 so that
    // reinforcements do not count. Own 200 down to 180 is 90, enemy 400 down to 240 is 60; the
    // difference of 30 exceeds 20 and gives trend 1. The lower bound of 1 prevents a division by
    // zero.
    const int32_t own = std::min(own_points_now * 100 / std::max(own_points_start, 1), 100);
    const int32_t enemy = std::min(enemy_points_now * 100 / std::max(enemy_points_start, 1), 100);
    battle_trend = own - enemy > 20 ? 1 : own - enemy < -20 ? 2 : 0;
}

// battle_level is a moving threshold for the events of the last full window. Outside a battle it
// sinks by 1 a frame and music starts at 2500 above it; during one it rises by 1 a frame until the
// events fall below it. A battle that ended at level 3000 thus needs 5500 events if another is to
// start at once.
void SoundSystem::director_network(uint32_t now) {
    if (!sound_hooks.in_map_view()) return;
    MusicDirectorState& st = state();
    if (st.music_phase != MUSIC_PHASE_BATTLE) {
        combat.battle_level = std::max(combat.battle_level - 1, 0);
        if (combat.last_window_events >= combat.battle_level + kBattleLevelStart) {
            start_battle_music(2);
            // Starting from 0 also keeps the check below from ending the battle in the frame that
            // began it.
            combat.battle_level = 0;
        }
    } else {
        combat.battle_level = std::min(combat.battle_level + 1, kBattleLevelMax);
    }
    if (st.music_phase == MUSIC_PHASE_BATTLE) {
        if (combat.last_window_events < combat.battle_level) end_battle_music();
        update_battle_trend(now);
        return;
    }
    director_silences(now);
}

void SoundSystem::director_silences(uint32_t now) {
    if (current_track > 0 && !is_channel_playing(SOUND_CHANNEL_MUSIC)) {
        if (current_track >= kFirstInGameTrack) silence_start = now;
        // The request is cleared along with the track, or a looping request would be started again
        // and no silence would follow.
        current_track = requested_track = 0;
    }
    if (current_track != 0) return;
    // A silence_start of 0 means that no gap is being measured yet.
    if (silence_start == 0) silence_start = now;
    if (now - silence_start > kSilenceGapsMs[size_t(gap_index)]) {
        gap_index = (gap_index + 1) % int32_t(kSilenceGapsMs.size());
        pick_game_music();
    }
}

void SoundSystem::pick_game_music() {
    SoundGuard g(sound_lock());
    const int32_t population = sound_hooks.local_population();
    const bool town_size = single_player() && population >= kTownPopulation;
    const bool skirmish_setup =
        sound_hooks.net_mode() == NET_MODE_SKIRMISH_SETUP_VALUE && sound_hooks.game_mode() == 0;
    // Any value but 0 leads to an oud or flute piece: three draws in four, or four in five for a
    // single player's town of 50 or more and for a skirmish setup.
    const int32_t a = random.next_mod(town_size || skirmish_setup ? 5 : 4);
    if (a > 0) {
        if (random.next() % 2 == 0) {
            oud_runs_left = random.next_mod(4);
            // The draws cover tracks 73 to 96 for the oud and 97 to 115 for the flute, so the
            // ranges do not overlap.
            last_oud = random.next_mod(24);
            play_music(TRACK_FIRST_OUD + last_oud);
        } else {
            flute_runs_left = random.next_mod(4);
            last_flute = random.next_mod(19);
            play_music(TRACK_FIRST_FLUTE + last_flute);
        }
    } else if (population >= kTownPopulation) {
        play_music(kTownTracks[size_t(town_turn)]);
        town_turn = (town_turn + 1) % 3;
        ++picks_made;
    } else {
        static constexpr std::array<int32_t, 5> kVillageTracks = {10, 13, 16, 12, 11};
        const int32_t r = random.next_mod(5);
        // Track 13 is replaced by 16 as long as no town or village track has been picked; oud and
        // flute picks do not count towards that.
        play_music(r == 1 && picks_made == 0 ? 16 : kVillageTracks[size_t(r)]);
        ++picks_made;
    }
    silence_start = 0;
}

// Start and current points begin equal, so a trend measures only what changes from here on. The
// figures come from the latest troop count, which has to be made before this call.
void SoundSystem::count_battle_points() {
    sound_hooks.troop_points(&own_points_start, &enemy_points_start);
    own_points_now = own_points_start;
    enemy_points_now = enemy_points_start;
}

// Kinds 0 and 1 are decided anew from the enemy's points; any other kind takes the branch for held
// and network battles. A battle already under way is left untouched.
void SoundSystem::start_battle_music(int32_t kind) {
    SoundGuard g(sound_lock());
    MusicDirectorState& st = state();
    if (st.music_phase == MUSIC_PHASE_BATTLE) return;
    st.battle_mood = MOOD_GLORY;
    st.battle_step = 0;
    st.music_phase = MUSIC_PHASE_BATTLE;
    st.battle_ended = 0;
    st.battle_kind = kind;
    battle_start_time = platform::clock_ms();
    if (kind == 0 || kind == 1) {
        if (!sound_hooks.siege_alerts->invasion_arrived) sound_hooks.count_troop_points();
        count_battle_points();
        battle_trend = 0;
        // 80 points give kind 0 with the mood whose turn it is. 180 points give suspense on turns
        // 1 and 3 but honour on turns 2 and 4. From 250 points it is glory on every turn.
        if (enemy_points_start < kSmallArmy) {
            st.battle_kind = 0;
            st.battle_mood = st.mood_turn;
        } else if (enemy_points_start < kMiddleArmy) {
            const bool quiet_turn = st.mood_turn == 1 || st.mood_turn == 3;
            st.battle_kind = quiet_turn ? 0 : 1;
            st.battle_mood = quiet_turn ? MOOD_SUSPENSE : MOOD_HONOUR;
        } else {
            st.battle_kind = 1;
            st.battle_mood = MOOD_GLORY;
        }
    } else {
        // Network games decide by the value drawn last, without a draw of their own.
        const int32_t v = random.last % 5;
        // In a network game v = 0 or 1 makes a battle of kind 0, 2 chooses honour, and 3 or 4
        // falls through to glory, as single player does for every v.
        const bool network_choice = !single_player() && v <= 2;
        if (network_choice && v <= 1) {
            st.battle_kind = 0;
            st.battle_mood = v + 1;
        } else if (network_choice) {
            play_music(TRACK_HONOUR);
            st.battle_mood = MOOD_HONOUR;
        } else {
            sound_hooks.count_troop_points();
            count_battle_points();
            // Step 1 makes the next file end queue the first glory piece instead of the suspense
            // piece that belongs to step 0.
            st.battle_step = 1;
            st.battle_mood = MOOD_GLORY;
        }
    }
    // The turn runs 1, 2, 3, 4 and back to 1, and advances with every battle, even one that did
    // not use it.
    st.mood_turn = st.mood_turn % 4 + 1;
    fade_out_music();
    request_first_battle_piece();
}

void SoundSystem::request_first_battle_piece() {
    MusicDirectorState& st = state();
    if (st.battle_kind == 0) {
        static constexpr std::array<int32_t, 3> kDrumPieces = {TRACK_DRUMS, TRACK_PERCUSSION,
                                                               TRACK_DRUMS_ALT};
        // Both drum moods draw one of three pieces; glory and suspense share the second suspense
        // piece as their opening.
        const int32_t m = st.battle_mood;
        play_music(m == MOOD_HONOUR                      ? TRACK_SUSPENSE_1A
                   : m == MOOD_DRUMS || m == MOOD_DRUMS2 ? kDrumPieces[size_t(random.next_mod(3))]
                                                         : TRACK_SUSPENSE_2A);
    } else if (st.battle_kind == 1) {
        if (st.battle_mood == MOOD_HONOUR) play_music(TRACK_HONOUR);
        if (st.battle_mood == MOOD_GLORY) {
            // The step is still 0, so battle_music_step repeats this piece until
            // play_glory_music_once moves the battle on.
            play_music(TRACK_SUSPENSE_2B);
            request_music_restart();
        }
    } else {
        // Network games draw here as well, though only single player uses the result; moving the
        // draw would shift the later values of the sequence.
        const int32_t r = random.next();
        if (!single_player()) {
            stop_music();
            if (st.battle_mood != MOOD_HONOUR) {
                st.battle_step = 1;
                play_music(TRACK_GLORY);
            }
        } else if (r % 3 == 0) {
            play_music(TRACK_HONOUR);
            st.battle_mood = MOOD_HONOUR;
        } else {
            st.battle_step = 1;
            stop_music();
            st.battle_mood = MOOD_GLORY;
            play_music(TRACK_GLORY);
        }
        request_music_restart();
    }
}

// A battle of kind 0 and network battles return to the normal phase at once. In single player,
// honour and glory stay in the battle phase while the closing piece plays; battle_music_step then
// sees battle_ended at the file's end and finishes the sequence.
void SoundSystem::end_battle_music() {
    SoundGuard g(sound_lock());
    MusicDirectorState& st = state();
    const int32_t mode = sound_hooks.game_mode();
    if (mode == GAME_MODE_MAP_EDITOR_VALUE || mode == GAME_MODE_EDITOR_PLAY_VALUE ||
        st.music_phase != MUSIC_PHASE_BATTLE || st.battle_ended) {
        return;
    }
    st.battle_ended = 1;
    if (st.battle_kind == 0 && st.battle_mood >= MOOD_HONOUR && st.battle_mood <= MOOD_SUSPENSE) {
        fade_out_music();
        st.music_phase = MUSIC_PHASE_NORMAL;
        return;
    }
    if (st.battle_mood == MOOD_HONOUR) {
        if (!single_player()) {
            fade_out_music();
            st.music_phase = MUSIC_PHASE_NORMAL;
            return;
        }
        stop_music();
        play_music_scaled(TRACK_HONOUR_WIN, 100);
        fx_manager.play_victory_speech();
    } else if (st.battle_mood == MOOD_GLORY) {
        fade_out_music();
        if (single_player()) {
            play_next_bigwin_music();
        } else {
            st.music_phase = MUSIC_PHASE_NORMAL;
        }
        fx_manager.play_victory_speech();
    }
}

// Moves a waiting battle from step 0 to the glory opening. Because the step becomes 1, a second
// call in the same battle does nothing.
void SoundSystem::play_glory_music_once() {
    SoundGuard g(sound_lock());
    MusicDirectorState& st = state();
    if (st.music_phase != MUSIC_PHASE_BATTLE || st.battle_ended || st.battle_kind == 0 ||
        st.battle_step != 0 || st.battle_mood == MOOD_HONOUR || st.music_hold) {
        return;
    }
    st.battle_step = 1;
    fade_out_music();
    play_music_scaled(TRACK_GLORY, 100);
}

// ---- At the end of every music file (timer thread) -------------------------------------------

void SoundSystem::play_once_after_queue() {
    // A loop count of 0 means endless play; 1 lets the piece finish so that the queued file can
    // follow. A count already set is kept.
    if ((play_flags[0] & PLAY_LOOP_COUNT_MASK) == 0) play_flags[0] |= 1;
}

void SoundSystem::repeat_current_piece() {
    // The reverse of play_once_after_queue: a last pass becomes endless play again, and higher
    // counts are left alone.
    if ((play_flags[0] & PLAY_LOOP_COUNT_MASK) == 1) play_flags[0] &= ~PLAY_LOOP_COUNT_MASK;
}

void SoundSystem::end_battle_sequence() {
    state().music_phase = MUSIC_PHASE_NORMAL;
    drop_queued_music();
    // A looping piece plays out once more so that the director's silences follow it.
    play_once_after_queue();
}

void SoundSystem::queue_next_glory_piece() {
    int32_t p = last_glory_track - TRACK_FIRST_GLORY_PIECE;
    // If the last piece was not one of the eight, the choice is made as if piece 0 had just
    // played.
    if (p < 0 || p > 7) p = 0;
    std::array<int32_t, 8> weight{};
    int32_t total = 0;
    for (int32_t q = 0; q < 8; ++q) {
        if (!kGloryNext[size_t(p)][size_t(q)]) continue;
        int32_t w = q == kCommonGloryPiece ? kCommonGloryWeight : 1;
        const int32_t c = kGloryCharacter[size_t(q)];
        // A piece whose character equals the trend is ruled out, and one of the opposite character
        // counts double. After piece 3 with trend 1 the weights are 0, 1, 2, 0, 6, 1, 1, 1, a
        // total of 12.
        if (c != 0 && battle_trend == c) w = 0;
        if (c != 0 && battle_trend != 0 && battle_trend != c) w *= 2;
        weight[size_t(q)] = w;
        total += w;
    }
    int32_t q = p;  // with no candidate the piece repeats
    if (total > 0) {
        int32_t r = music_random.next_mod(total);
        // The draw walks through the weights, and a weight of 0 can never be chosen. With the
        // weights above, r = 4 becomes 3 after piece 1 and 1 after piece 2, and stops at piece 4,
        // track 38. As r is below the total, the walk ends inside the array.
        for (q = 0; r >= weight[size_t(q)]; ++q)
            r -= weight[size_t(q)];
    }
    queue_track_file(TRACK_FIRST_GLORY_PIECE + q);
    last_glory_track = TRACK_FIRST_GLORY_PIECE + q;
}

void SoundSystem::drop_queued_music() {
    if (next_music_file) std::fclose(next_music_file);
    // The pointer is cleared with the close so that the same file cannot be closed twice.
    next_music_file = nullptr;
}

// Skirmish-sized battles: suspense pieces follow each other, drum loops repeat.
void SoundSystem::battle_step_small() {
    MusicDirectorState& st = state();
    const bool network = timer_view.network;
    const int32_t m = st.battle_mood;
    if (m == MOOD_HONOUR || m == MOOD_GLORY) {
        queue_track_file(m == MOOD_HONOUR ? TRACK_SUSPENSE_1B : TRACK_SUSPENSE_2B);
        if (st.battle_step == 0)
            st.battle_step = 1;
        else if (network)
            combat.battle_level += kNetStepLevel;
        play_once_after_queue();
    } else if (m == MOOD_SUSPENSE) {
        // The step goes 0, 1, 2, 1, 2, so the suspense piece and the drums alternate after the
        // opening.
        st.battle_step = st.battle_step >= 2 ? 1 : st.battle_step + 1;
        if (st.battle_step == 1 && network) combat.battle_level += kNetStepLevel;
        queue_track_file(st.battle_step == 1 ? TRACK_SUSPENSE_2B : TRACK_DRUMS);
        play_once_after_queue();
    } else if (m == MOOD_DRUMS || m == MOOD_DRUMS2) {
        // No follower may remain queued here, since the drum loop is meant to run until the
        // director ends the battle.
        drop_queued_music();
        repeat_current_piece();
    }
}

void SoundSystem::battle_music_step() {
    MusicDirectorState& st = state();
    if (st.music_phase != MUSIC_PHASE_BATTLE) return;
    // Once the game is no longer shown the battle is given up without queueing a follower.
    if (!timer_view.shows_game) {
        st.music_phase = MUSIC_PHASE_NORMAL;
        return;
    }
    if (st.battle_kind == 0) {
        battle_step_small();
        return;
    }
    const bool honour = st.battle_mood == MOOD_HONOUR, glory = st.battle_mood == MOOD_GLORY;
    if ((honour || glory) && st.battle_ended) {
        end_battle_sequence();
    } else if (honour) {
        // Honour runs through tracks 29 and 30 and then stays with 31. From step 2 on, each file
        // end in a network game adds 5000 to the threshold.
        queue_track_file(st.battle_step == 0 ? TRACK_HONOUR_NEXT : TRACK_HONOUR_LAST);
        if (st.battle_step >= 2 && timer_view.network) combat.battle_level += kNetHonourLevel;
        ++st.battle_step;
        play_once_after_queue();
    } else if (glory) {
        if (st.battle_step == 0) {
            // The lead-in repeats while the step is 0; if another track is still playing, the
            // lead-in is queued behind it.
            if (current_track == TRACK_SUSPENSE_2B) {
                repeat_current_piece();
                return;
            }
            queue_track_file(TRACK_SUSPENSE_2B);
        } else if (st.battle_step == 1) {
            st.battle_step = 2;
            queue_track_file(TRACK_FIRST_GLORY_PIECE);
            // Remembering this piece gives queue_next_glory_piece the right row at the next file
            // end.
            last_glory_track = TRACK_FIRST_GLORY_PIECE;
        } else {
            queue_next_glory_piece();
        }
        play_once_after_queue();
    } else {
        drop_queued_music();
        repeat_current_piece();
    }
}
