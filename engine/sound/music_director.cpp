// The music director: requests by track number, fades, random in-game pieces between silences,
// battle music sequenced piece by piece, and the streaming of the music files into the music
// voice from the timer thread. Every entry point takes the sound lock.
#include <algorithm>
#include <array>
#include <cstring>

#include "engine/files/engine_saved_state.h"
#include "engine/sound/fx_manager.h"
#include "engine/sound/sound_hooks.h"
#include "engine/sound/sound_system.h"
#include "engine/sound/sound_tables.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/os.h"

namespace {

using SoundGuard = std::lock_guard<std::recursive_mutex>;

// A request for this number is not played as such: play_music_scaled swaps it for the track of the
// running mission.
constexpr int32_t TRACK_MISSION = 4;
constexpr int32_t TRACK_FIRST_MISSION = 46;  // track of mission m is 46 + m, m = 1..20
constexpr int32_t kLastMission = 20;
constexpr int32_t TRACK_EDITOR = 15;
constexpr int32_t TRACK_CREDITS_NEXT = 16;
constexpr int32_t TRACK_CREDITS_END = 38;
constexpr int32_t TRACK_FIRST_BIGWIN = 42;
constexpr int32_t TRACK_FIRST_BIGLOSS = 45;
constexpr int32_t TRACK_PICTURE_A = 50;
constexpr int32_t TRACK_PICTURE_B = 72;
constexpr int32_t TRACK_FIRST_OUD = 73;
constexpr int32_t TRACK_FIRST_FLUTE = 97;
// The oud pieces fill tracks 73 to 96, right up to TRACK_FIRST_FLUTE, so stream_music can tell the
// two groups apart by range alone. A changed count has to move the flute tracks as well.
constexpr int32_t kOudCount = 24;
constexpr int32_t kFluteCount = 19;
// Bounds the search for a piece other than the last one, so that an unlucky run of draws cannot
// hold up the streaming.
constexpr int32_t kMaxInterludeDraws = 16;
constexpr uint32_t kFadeInStepMs = 100;

// Returns a reference, so what the director writes through it lands directly in the block that is
// saved.
MusicDirectorState& state() {
    return engine_saved_state.music_director_state;
}

int32_t list_volume_of_track(int32_t track) {
    return fx_manager.fx_volume_of(music_table[size_t(track)].file);
}

}  // namespace

void SoundSystem::play_music(int32_t track) {
    play_music_scaled(track, 100);
}

// Only records the request and its volume; no file is opened here. With a list volume of 100 and a
// factor of 100 the requested volume is 100 * 100 / 127 = 78.
void SoundSystem::play_music_scaled(int32_t track, int32_t factor) {
    SoundGuard g(sound_lock());
    if (track == TRACK_MISSION) {
        const int32_t m = sound_hooks.current_mission();
        // Mission 3 gives track 49. A mission outside 1..20 gives 0, which the range test below
        // turns away.
        track = m >= 1 && m <= kLastMission ? TRACK_FIRST_MISSION + m : 0;
    }
    // Repeating the pending request changes nothing, not even the volume when the factor differs.
    if (track <= 0 || track >= kMusicTrackCount || track == requested_track) return;
    requested_track = track;
    requested_volume = list_volume_of_track(track) * factor / 127;
    restart_request = 0;
}

void SoundSystem::fade_out_music() {
    SoundGuard g(sound_lock());
    if (current_track <= 0 || music_fade == MUSIC_FADE_OUT) return;
    const uint32_t now = platform::clock_ms();
    if (music_fade == MUSIC_FADE_IN) {
        // Turns the age of the running fade-in into a back-dated start for the fade-out: 2000 ms
        // of fade-in give level 20 and a start 201 ms before now.
        const uint32_t level = (now - music_fade_start) / kFadeInStepMs;
        music_fade_start = now - 10 * level - 1;
    } else {
        music_fade_start = now;
    }
    music_fade = MUSIC_FADE_OUT;
}

void SoundSystem::play_track15_then_fade() {
    SoundGuard g(sound_lock());
    play_music_scaled(TRACK_EDITOR, 100);
    // The new request is already recorded at this point, so the fade only has to clear away a
    // different track that is still current.
    if (current_track != 0 && current_track != TRACK_EDITOR) fade_out_music();
}

void SoundSystem::play_next_bigwin_music() {
    SoundGuard g(sound_lock());
    // Turns 0, 1 and 2 ask for tracks 42, 43 and 44, then the cycle starts again.
    play_music_scaled(TRACK_FIRST_BIGWIN + bigwin_turn, 100);
    bigwin_turn = (bigwin_turn + 1) % 3;
}

void SoundSystem::play_next_bigloss_music() {
    SoundGuard g(sound_lock());
    play_music_scaled(TRACK_FIRST_BIGLOSS + bigloss_turn, 100);
    bigloss_turn = (bigloss_turn + 1) % 2;
}

void SoundSystem::set_music_hold(int32_t flag) {
    SoundGuard g(sound_lock());
    state().music_hold = flag;
}

void SoundSystem::reset_music_director() {
    SoundGuard g(sound_lock());
    MusicDirectorState& st = state();
    st.music_phase = MUSIC_PHASE_NORMAL;
    st.spare_pick = random.next_mod(4);
    st.mood_turn = random.next_mod(4) + 1;
    combat = {};
    // Starts the combat window at the present turn, because the cleared value would date it back
    // to turn 0.
    combat.window_start_turn = sound_hooks.logic_turn();
    SiegeAlertWords& siege = *sound_hooks.siege_alerts;
    // Clears three of the five alert words; invasion_arrived and invasion_spent keep their values.
    siege.structures_hit = siege.invasion_alert = siege.troops_attacked = 0;
    picks_made = 0;
}

void SoundSystem::prepare_for_load() {
    SoundGuard g(sound_lock());
    // The phase has to be tested before the reset, which sets it to normal and would hide that
    // battle music was on.
    if (state().music_phase == MUSIC_PHASE_BATTLE) {
        state().music_phase = MUSIC_PHASE_NORMAL;
        fade_out_music();
    }
    reset_music_director();
}

void SoundSystem::settle_after_load() {
    SoundGuard g(sound_lock());
    state().music_phase = 0;
    state().music_hold = 0;
}

// ---- Starting music files ---------------------------------------------------------------------

void SoundSystem::start_music_with_volume(const char* file, int32_t volume, uint32_t flags) {
    // strncpy writes no terminator when the name fills the space, so the last byte is set by hand.
    // sound_on later restarts the music from this stored name.
    std::strncpy(music_file_name.data(), file, music_file_name.size() - 1);
    music_file_name.back() = 0;
    // play_on_channel takes its starting volume from file_volume, so a fade-in starts silent. The
    // real volume is put back afterwards because ducking and its end compute from file_volume.
    file_volume[0] = music_fade == MUSIC_FADE_IN ? 0 : volume;
    play_on_channel(SOUND_CHANNEL_MUSIC, file, flags);
    file_volume[0] = volume;
}

void SoundSystem::play_music_named(const char* file) {
    SoundGuard g(sound_lock());
    if (!driver_open) return;
    music_list_volume = fx_manager.fx_volume_of(file);
    start_music_with_volume(file, music_scale * music_list_volume / 100, 0);
}

void SoundSystem::play_music_named_scaled(const char* file, int32_t percent) {
    SoundGuard g(sound_lock());
    if (!driver_open) return;
    music_list_volume = fx_manager.fx_volume_of(file);
    // Each division truncates in turn: a list volume of 75 at 50 percent gives 37, and a
    // music_scale of 100 leaves it at 37. Flags of 0 make stream_music rewind the file at its end.
    start_music_with_volume(file, music_list_volume * percent / 100 * music_scale / 100, 0);
}

void SoundSystem::play_music_named_scaled_once(const char* file, int32_t percent) {
    SoundGuard g(sound_lock());
    if (!driver_open) return;
    music_list_volume = fx_manager.fx_volume_of(file);
    // A loop count of 1 lets the file run out once instead of being rewound.
    start_music_with_volume(file, music_list_volume * percent / 100 * music_scale / 100, 1);
}

// Starts the file at once when the music is stopped; otherwise queues it for stream_music to take
// up when the current file ends. A file queued earlier is closed and replaced.
void SoundSystem::play_music_file(const char* file) {
    SoundGuard g(sound_lock());
    if (!driver_open) return;
    if (music_stopped != 0) {
        play_music_named(file);
        return;
    }
    std::strncpy(music_file_name.data(), file, music_file_name.size() - 1);
    music_file_name.back() = 0;
    music_stop_flag = 1;
    if (next_music_file) std::fclose(next_music_file);
    next_music_file = std::fopen(platform::resolve_path(file).c_str(), "rb");
    music_stop_flag = 0;
}

// ---- Streaming --------------------------------------------------------------------------------

int32_t SoundSystem::read_music(uint8_t* into, int32_t size) {
    if (!music_file || size <= 0) return 0;
    return int32_t(std::fread(into, 1, size_t(size), music_file));
}

// Opens the new file before closing the queued one, so a failed open leaves both the queue and
// current_track as they were. On success current_track changes at once, although the old file's
// tail has yet to be loaded. The track must be a valid index, as it is not checked here.
bool SoundSystem::queue_track_file(int32_t track) {
    std::FILE* f =
        std::fopen(platform::resolve_path(music_table[size_t(track)].file).c_str(), "rb");
    if (!f) return false;
    if (next_music_file) std::fclose(next_music_file);
    next_music_file = f;
    current_track = track;
    return true;
}

// Draws a piece that differs from the last one and queues it. After 16 draws in all a repeat is
// accepted.
void SoundSystem::chain_interlude(int32_t first_track, int32_t choices, int32_t& runs_left,
                                  int32_t& last) {
    int32_t pick = music_random.next_mod(choices);
    for (int32_t draws = 1; pick == last && draws < kMaxInterludeDraws; ++draws)
        pick = music_random.next_mod(choices);
    last = pick;
    queue_track_file(first_track + pick);
    if (--runs_left > 3) runs_left = 0;
}

// Refills one free music buffer. A short read means the file has ended, and only then is a
// successor chosen; the steps run in order, each seeing the current_track that the ones before it
// left, and a later queued file replaces an earlier one.
void SoundSystem::stream_music() {
    SoundGuard g(sound_lock());
    if (music_draining) return;
    const int index = platform::audio_music_buffer_ready();
    if (index < 0 || music_buffer_size <= 0) return;
    music_buffer.resize(size_t(music_buffer_size));
    int32_t got = read_music(music_buffer.data(), music_buffer_size);
    if (got < music_buffer_size) {
        battle_music_step();
        if (timer_view.mission_pictures) {
            if (current_track == TRACK_PICTURE_A)
                queue_track_file(TRACK_PICTURE_B);
            else if (current_track == TRACK_PICTURE_B)
                queue_track_file(TRACK_PICTURE_A);
        }
        if (timer_view.credits) continue_music();
        if (current_track >= TRACK_FIRST_OUD && current_track < TRACK_FIRST_FLUTE &&
            oud_runs_left > 0) {
            chain_interlude(TRACK_FIRST_OUD, kOudCount, oud_runs_left, last_oud);
        } else if (current_track >= TRACK_FIRST_FLUTE && flute_runs_left > 0) {
            chain_interlude(TRACK_FIRST_FLUTE, kFluteCount, flute_runs_left, last_flute);
        }
        // The successor fills the rest of the same buffer, so the join has no gap: after 300 bytes
        // of tail in a 1000 byte buffer, up to 700 come from the new file.
        if (next_music_file) {
            std::fclose(music_file);
            music_file = next_music_file;
            next_music_file = nullptr;
            got += read_music(music_buffer.data() + got, music_buffer_size - got);
        } else {
            const uint32_t loops = play_flags[0] & PLAY_LOOP_COUNT_MASK;
            if (loops == 1) {
                // The other buffer still holds unplayed music: let it and this tail play out;
                // the timer stops the music once the voice runs dry.
                music_draining = 1;
            }
            if (loops == 0 && music_file) {
                std::rewind(music_file);
                got += read_music(music_buffer.data() + got, music_buffer_size - got);
            }
        }
    }
    if (got > 0) platform::audio_music_load_buffer(index, {music_buffer.data(), size_t(got)});
}

void SoundSystem::continue_music() {
    if (timer_view.credits_ending) {
        queue_track_file(TRACK_CREDITS_END);
    } else if (current_track == TRACK_EDITOR) {
        // Queuing sets current_track to 16, and the next line clears it. When track 16 ends, the
        // last branch is therefore taken instead of track 16 being queued again.
        queue_track_file(TRACK_CREDITS_NEXT);
        current_track = 0;
    } else {
        // Forgetting the request lets play_music_scaled accept the same track again.
        requested_track = 0;
    }
}
