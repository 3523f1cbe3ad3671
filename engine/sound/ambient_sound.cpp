// Ambient sound: loops on channel 1 (wind, sea, fire, waterfall) and a fading stream on channel 2
// (river, birds), chosen from the sound sources the map view counted in the visible area.
#include <algorithm>
#include <array>

#include "engine/sound/fx_manager.h"
#include "engine/sound/sound_hooks.h"
#include "platform/clock.h"

namespace {

constexpr int32_t ROW_WIND = 0, ROW_GUST = 1, ROW_SEA = 2, ROW_FIRE = 3, ROW_WATERFALL = 4,
                  ROW_RIVER = 5, ROW_BIRDS = 6;
constexpr int32_t kStepMs = 16;  // one unit of the time step
// Caps the time one update can count at 20 steps, 320 ms, so that a long stall moves a fade by at
// most 40 points.
constexpr int32_t kMaxStep = 20;
constexpr int32_t kQuietForLoops = 300;  // about 4.8 s of steps
constexpr int32_t kQuietForWind = 150;
constexpr int32_t kQuietForBirds = 900;
constexpr uint32_t kAmbientLoops = 50;
constexpr const char* kRiverFile = "fx\\streamlp_02.wav";

int32_t row_of_loop_kind(int32_t kind) {
    return kind == AMBIENT_FIRE ? ROW_FIRE : kind == AMBIENT_WATERFALL ? ROW_WATERFALL : -1;
}

int32_t row_of_fade_kind(int32_t kind) {
    return kind == AMBIENT_RIVER ? ROW_RIVER : kind == AMBIENT_BIRDS ? ROW_BIRDS : -1;
}

// One step of a fade; true when the fade has reached its end.
bool step_fade(AmbientFade& f, int32_t step) {
    // Two points a step: from 1 to 100, or back, takes 50 steps, about 0.8 s. The way out ends at
    // 1, not 0; the callers then stop the channel.
    if (f.fade == MUSIC_FADE_IN) {
        f.level = std::min(f.level + 2 * step, 100);
        return f.level >= 100;
    }
    f.level = std::max(f.level - 2 * step, 1);
    return f.level <= 1;
}

// A fade-out begun during a fade-in starts from the level reached, not with a jump to full.
void start_fade_out(AmbientFade& f) {
    // The callers ask again on each update while the reason lasts; without this return the level
    // would go back to 100 each time and the fade would not end.
    if (f.fade == MUSIC_FADE_OUT) return;
    if (f.fade != MUSIC_FADE_IN) f.level = 100;
    f.fade = MUSIC_FADE_OUT;
}

}  // namespace

void FxManager::count_ambient_source(int32_t kind, int32_t sources) {
    if (kind < 0 || kind >= kAmbientKindCount || sources <= 0 || sound_hooks.game_paused()) return;
    ambient_counts[size_t(kind)] += sources;
}

void FxManager::clear_ambient_counters() {
    ambient_counts = {};
}

// Turns the raw counts into comparable levels and empties the counts for the next pass. A sea
// count of 320 gives 10, the same wind count 80; a waterfall is all or nothing, 100 from two
// sources up.
void FxManager::derive_ambient_levels() {
    const auto& c = ambient_counts;
    for (int32_t k = 0; k < kAmbientKindCount; ++k)
        ambient_levels[size_t(k)] = c[size_t(k)];
    ambient_levels[AMBIENT_SEA] = c[AMBIENT_SEA] >> 5;
    ambient_levels[AMBIENT_WIND] = c[AMBIENT_WIND] >> 2;
    ambient_levels[AMBIENT_WATERFALL] = c[AMBIENT_WATERFALL] > 1 ? 100 : 0;
    ambient_levels[AMBIENT_RIVER] = c[AMBIENT_RIVER] >> 4;
    ambient_levels[AMBIENT_BIRDS] = c[AMBIENT_BIRDS] >> 1;
    for (int32_t k = 0; k < kAmbientKindCount; ++k) {
        int32_t& level = ambient_levels[size_t(k)];
        if (level <= 99) continue;
        // The caps also rank full levels: fire at 101 beats a waterfall at 100, which beats the
        // rest at 99.
        level = k == AMBIENT_WATERFALL ? 100 : k == AMBIENT_FIRE ? 101 : 99;
    }
    ambient_counts = {};
}

void FxManager::apply_fade(int32_t channel, const AmbientFade& f, int32_t row) {
    if (row < 0) return;
    const AmbientRow& r = ambient_rows[size_t(row)];
    sound_system.set_stream_volume(channel, f.level * r.volumes[size_t(r.cursor)] / 100);
}

void FxManager::update_ambient() {
    const uint32_t now = platform::clock_ms();
    const uint32_t diff = now == ambient_last_ms ? 1 : now - ambient_last_ms;
    ambient_last_ms = now;
    const int32_t t = int32_t(std::min<uint32_t>(diff / kStepMs, kMaxStep));
    loop.quiet = loop.kind < 0 ? loop.quiet + t : 0;

    if (!sound_hooks.in_map_view()) {
        ambient_levels = {};
        ambient_counts = {};
        sound_system.stop_channel(SOUND_CHANNEL_AMBIENT);
        loop.fade = MUSIC_FADE_NONE;
        loop.kind = -1;
    } else {
        derive_ambient_levels();
    }

    const auto& lv = ambient_levels;
    int32_t fade_kind = 0;
    // A river needs a level above 3, which is 64 sources, and no waterfall in its way. At 4 to 28
    // it only calls for birds; the river stream itself needs 29, or 464 sources. A fade_kind of 0
    // means no stream is wanted, which makes a running one fade out.
    if (lv[AMBIENT_RIVER] > 3 && (loop.kind != AMBIENT_WATERFALL || loop.fade == MUSIC_FADE_OUT) &&
        lv[AMBIENT_WATERFALL] != 100) {
        fade_kind = lv[AMBIENT_RIVER] > 28 ? AMBIENT_RIVER : AMBIENT_BIRDS;
    } else if (lv[AMBIENT_BIRDS] > 10) {
        fade_kind = AMBIENT_BIRDS;
    }
    update_ambient_fades(fade_kind, t);

    if (loop.fade != MUSIC_FADE_NONE && loop.kind < 0) {
        loop.fade = MUSIC_FADE_NONE;
    } else if (loop.fade != MUSIC_FADE_NONE) {
        const bool ended = step_fade(loop, t);
        apply_fade(SOUND_CHANNEL_AMBIENT, loop, row_of_loop_kind(loop.kind));
        if (ended && loop.fade == MUSIC_FADE_OUT) {
            sound_system.stop_channel(SOUND_CHANNEL_AMBIENT);
            loop.kind = -1;
            // The kind that was waiting for the channel becomes the preferred one in
            // choose_ambient_loop, which runs later in this same update.
            preferred_kind = loop.waiting_kind;
            loop.waiting_kind = -1;
        }
        if (ended) loop.fade = MUSIC_FADE_NONE;
    } else {
        if (loop.kind >= 0 && !sound_system.is_channel_playing(SOUND_CHANNEL_AMBIENT))
            loop.kind = -1;
        // Sea and wind are left to play out: no new choice is made while either is still on the
        // channel.
        if (loop.kind == AMBIENT_SEA || loop.kind == AMBIENT_WIND) return;
    }
    choose_ambient_loop();
}

void FxManager::choose_ambient_loop() {
    const auto& lv = ambient_levels;
    if ((loop.kind == AMBIENT_WATERFALL && lv[AMBIENT_WATERFALL] == 0) ||
        (loop.kind == AMBIENT_FIRE && lv[AMBIENT_FIRE] == 0)) {
        start_fade_out(loop);
    }
    std::array<int32_t, 7> candidates{};
    int32_t count = 0;
    for (int32_t k = 0; k <= AMBIENT_WATERFALL; ++k)
        if (lv[size_t(k)] > 0) candidates[size_t(count++)] = k;
    if (count == 0) return;
    std::stable_sort(candidates.begin(), candidates.begin() + count,
                     [&](int32_t a, int32_t b) { return lv[size_t(a)] > lv[size_t(b)]; });
    // Fire keeps the channel while its level is above 8, even against a stronger kind.
    if (loop.kind == AMBIENT_FIRE && lv[AMBIENT_FIRE] > 8) return;

    const int32_t best = candidates[0];
    int32_t choice = best;
    if (best != AMBIENT_WATERFALL) {
        if (preferred_kind >= 0) {
            const int32_t p = lv[size_t(preferred_kind)];
            // A preferred kind wins if it is less than 40 below the best: with the best at 60 it
            // needs 21.
            if (p > 0 && p > lv[size_t(best)] - 40) choice = preferred_kind;
        } else {
            for (int32_t i = 1; i < count; ++i) {
                const int32_t k = candidates[size_t(i)];
                // Each kind less than 20 below the best gets a coin toss, and the last to win is
                // taken. With levels 50, 35 and 28, the second can win and the third cannot.
                if (lv[size_t(k)] > lv[size_t(best)] - 20 && (sound_system.random.next() & 1)) {
                    choice = k;
                }
            }
        }
    }
    if (choice == loop.kind) return;
    const int32_t wind_flags = sound_hooks.wind_flags();
    if (choice == AMBIENT_WIND && (wind_flags & 3) == 0) return;
    const bool loud_kind = choice == AMBIENT_FIRE || choice == AMBIENT_WATERFALL;
    // Fire and waterfall need no silence first; wind needs 150 steps of it and the sea 300. The
    // silence is 0 while a loop is held, so past this point a running fire or waterfall can only
    // give way to the other of the two.
    if (loop.quiet < kQuietForLoops && !loud_kind &&
        !(choice == AMBIENT_WIND && loop.quiet >= kQuietForWind)) {
        return;
    }
    if (loop.kind == AMBIENT_FIRE || loop.kind == AMBIENT_WATERFALL) {
        start_fade_out(loop);
        loop.waiting_kind = choice;
        return;
    }
    int32_t row = -1;
    if (choice == AMBIENT_SEA) row = ROW_SEA;
    if (choice == AMBIENT_WIND) row = (wind_flags & 1) ? ROW_GUST : ROW_WIND;
    if (loud_kind) row = row_of_loop_kind(choice);
    if (row < 0) return;
    play_ambient_loop(row);
    // If the stream did not start, kind and preferred_kind stay as they are and the next update
    // chooses again.
    if (!sound_system.in_use[SOUND_CHANNEL_AMBIENT]) return;
    loop.kind = choice;
    preferred_kind = -1;
    if (loud_kind) {
        loop.fade = MUSIC_FADE_IN;
        loop.level = 1;
        // Sets the low volume right away rather than on the next update, so that the loop does not
        // start loud.
        apply_fade(SOUND_CHANNEL_AMBIENT, loop, row);
    }
}

void FxManager::play_ambient_loop(int32_t row) {
    if (row < 0 || row >= kAmbientRowCount) return;
    if (sound_system.is_channel_playing(SOUND_CHANNEL_AMBIENT)) return;
    AmbientRow& r = ambient_rows[size_t(row)];
    const AmbientRowNames& names = ambient_row_names[size_t(row)];
    const char* file = names.files[size_t(r.cursor)];
    if (file == nullptr) return;
    if (row == ROW_FIRE || row == ROW_WATERFALL) {
        sound_system.play_ambient_stream_flags(file, kAmbientLoops);
    } else {
        sound_system.play_ambient_stream(file);
    }
    // Steps through the row's files in turn: with three, 0, 1, 2, 0. The test keeps a count of 0
    // out of the remainder.
    if (names.declared_count > 0) r.cursor = (r.cursor + 1) % names.declared_count;
}

void FxManager::play_ambient_fade(int32_t row) {
    if (row < 0 || row >= kAmbientRowCount) return;
    if (sound_system.is_channel_playing(SOUND_CHANNEL_AMBIENT_FADE)) return;
    AmbientRow& r = ambient_rows[size_t(row)];
    const AmbientRowNames& names = ambient_row_names[size_t(row)];
    const char* file = names.files[size_t(r.cursor)];
    if (file == nullptr) return;
    sound_system.file_volume[SOUND_CHANNEL_AMBIENT_FADE] = r.volumes[size_t(r.cursor)];
    // The river plays its fixed file, though the row's entry at the cursor must exist to get this
    // far.
    if (row == ROW_RIVER) {
        sound_system.play_ambient_fade_stream_flags(kRiverFile, kAmbientLoops);
    } else {
        sound_system.play_ambient_fade_stream(file);
    }
    if (names.declared_count > 0) r.cursor = (r.cursor + 1) % names.declared_count;
}

void FxManager::update_ambient_fades(int32_t kind, int32_t t) {
    AmbientFade& f = fading;
    if (!sound_hooks.in_map_view()) {
        sound_system.stop_channel(SOUND_CHANNEL_AMBIENT_FADE);
        f.kind = -1;
        f.fade = MUSIC_FADE_NONE;
        return;
    }
    f.quiet = f.kind < 0 ? f.quiet + t : 0;
    if (f.fade != MUSIC_FADE_NONE && f.kind >= 0) {
        const bool ended = step_fade(f, t);
        apply_fade(SOUND_CHANNEL_AMBIENT_FADE, f, row_of_fade_kind(f.kind));
        if (ended && f.fade == MUSIC_FADE_OUT) {
            sound_system.stop_channel(SOUND_CHANNEL_AMBIENT_FADE);
            f.kind = -1;
        }
        if (ended) f.fade = MUSIC_FADE_NONE;
    }
    if (f.kind >= 0 && !sound_system.is_channel_playing(SOUND_CHANNEL_AMBIENT_FADE)) {
        f.kind = -1;
        f.fade = MUSIC_FADE_NONE;
    }
    if (f.kind >= 0 && kind != f.kind) {
        // The new stream has to wait until the old one has faded out and freed the channel. A
        // fade-out is not turned back if the old kind is wanted again.
        start_fade_out(f);
        return;
    }
    // Birds wait for 900 steps of silence, about 14.4 s; a river may start at once.
    if (kind == 0 || kind == f.kind || (kind == AMBIENT_BIRDS && f.quiet < kQuietForBirds)) return;
    const int32_t row = row_of_fade_kind(kind);
    play_ambient_fade(row);
    if (!sound_system.in_use[SOUND_CHANNEL_AMBIENT_FADE]) return;
    f.kind = kind;
    if (kind == AMBIENT_RIVER) {
        f.fade = MUSIC_FADE_IN;
        f.level = 1;
        apply_fade(SOUND_CHANNEL_AMBIENT_FADE, f, row);
    }
}
