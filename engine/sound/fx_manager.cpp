/*
 * Turns requests for effect groups into sounding files. Loading finds a sample file for each
 * usable name and gives every named file a volume from the parsed volume list, so the names have
 * to be loaded before the volumes are applied. A play call selects a file and only marks its slot
 * with a level, a pan and a request. update_frame works off the marked slots on every second call
 * and then resets them all.
 */
#include "engine/sound/fx_manager.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "engine/gfx/sprite_bank.h"
#include "engine/sound/sound_hooks.h"
#include "platform/os.h"

FxManager fx_manager;

namespace {

constexpr const char* kVolumeFileName = "fx\\volume.txt";
constexpr int32_t kVisibleHalfWidth = 45;   // screen offset u, in tiles
constexpr int32_t kVisibleHalfHeight = 36;  // screen offset v
constexpr int32_t kMaxAttenuation = 70;
constexpr int32_t kLoadingBarStretch = 80;
constexpr int32_t kLoadingBarAfterSprites = 180;  // effects, then the map list

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The whole square root of n, but never above `most`: the callers cap the result, and counting
// up to the root of a far sound's distance took longer than the rest of playing it. Most sounds
// are far (off the screen): they reach the cap without counting.
int32_t integer_sqrt_up_to(int32_t n, int32_t most) {
    // With a cap of 35, any n from 1225 up returns here; n = 1000 counts to 31, since 31 * 31 is
    // 961 and 32 * 32 is 1024.
    if (n >= most * most) return most;
    int32_t r = 0;
    while (r < most && (r + 1) * (r + 1) <= n)
        ++r;
    return r;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
bool is_line_end(char c) {
    return c == '\n' || c == '\r';
}

}  // namespace

// Rotation 2, 4 or 6 turns the offset by quarter turns; any other value leaves it as it is.
// Unrotated (10, 4) gives u = 6, v = 7, pan 74 and attenuation 20, twice the whole root of 116.
FxPosition fx_position(int32_t dx, int32_t dy, int32_t rotation) {
    int32_t rx = dx, ry = dy;
    if (rotation == 2) rx = dy, ry = -dx;
    if (rotation == 4) rx = -dx, ry = -dy;
    if (rotation == 6) rx = -dy, ry = dx;
    const int32_t u = rx - ry;
    const int32_t v = (rx + ry) >> 1;
    const bool audible = u >= -kVisibleHalfWidth && u <= kVisibleHalfWidth &&
                         v >= -kVisibleHalfHeight && v <= kVisibleHalfHeight;
    // The pan reaches 0 at u = -31 and 127 at u = 33, so it is already fully to one side before
    // the audible edge at 45.
    const int32_t pan = std::clamp(2 * u + 62, 0, 127);
    // The unrotated offset serves here because a quarter turn keeps the distance. The root is
    // capped at 35, so the doubled value ends exactly at 70.
    const int32_t attenuation = std::min(
        2 * integer_sqrt_up_to(dx * dx + dy * dy, (kMaxAttenuation + 1) / 2), kMaxAttenuation);
    return {audible, pan, attenuation};
}

void FxManager::construct() {
    *this = FxManager{};
}

void FxManager::load_tables(int32_t) {
    load_name_table();
    read_volume_file();
}

void FxManager::load_name_table() {
    for (int32_t g = 0; g < kEffectGroupCount; ++g) {
        FxGroup& group = groups[size_t(g)];
        group = {};
        const EffectGroupNames& names = effect_group_names[size_t(g)];
        while (group.name_count < kEffectVariants && names[size_t(group.name_count)] != nullptr &&
               std::string_view(names[size_t(group.name_count)]) != kNullSoundName) {
            ++group.name_count;
        }
        for (int32_t v = 0; v < group.name_count; ++v) {
            const int32_t f = sound_system.load_sample_file(names[size_t(v)]);
            // Stopping at the first failure keeps `loaded` an unbroken run from variant 0;
            // name_count may then be larger.
            if (f < 0) break;
            // Only the first number is kept. Later variants are addressed as first_file + v, so
            // the files of a group need consecutive numbers.
            if (group.loaded++ == 0) group.first_file = f;
            play_slots[size_t(f)].name = names[size_t(v)];
        }
        // The effects fill the loading bar's stretch between the sprite files and the map list.
        const int32_t base = sprite_bank.gm1_file_count;
        draw_loading_bar(base + kLoadingBarStretch * (g + 1) / kEffectGroupCount,
                         base + kLoadingBarAfterSprites);
    }
}

void FxManager::read_volume_file() {
    std::FILE* f = std::fopen(platform::resolve_path(kVolumeFileName).c_str(), "rb");
    if (!f) return;
    std::string text;
    char chunk[8192];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        text.append(chunk, n);
    std::fclose(f);
    parse_volume_text(std::move(text));
    // Without a volume file this is never reached and the slots keep their default of 100.
    for (FxPlaySlot& slot : play_slots)
        if (slot.name) slot.own_volume = fx_volume_of(slot.name);
    for (int32_t r = 0; r < kAmbientRowCount; ++r)
        for (int32_t k = 0; k < kEffectVariants; ++k)
            ambient_rows[size_t(r)].volumes[size_t(k)] =
                fx_volume_of(ambient_row_names[size_t(r)].files[size_t(k)]);
}

// An offset holds for all following names until the next directive: after "- 1 -10", the line
// "Arrow.wav" 80 (name in quotes) stores arrow.wav with 70. The stored names are views into
// volume_text, so that string must not change while they are in use.
void FxManager::parse_volume_text(std::string text) {
    volume_text = std::move(text);
    volume_names.clear();
    volume_values.clear();
    std::string& t = volume_text;
    const size_t end = t.size();
    size_t at = 0;
    int32_t offset = 0;
    auto read_number = [&](size_t& p) {
        int32_t value = 0;
        while (p < end && is_digit(t[p]))
            value = std::min(value * 10 + (t[p++] - '0'), 1000000);
        return value;
    };
    auto skip_line = [&] {
        while (at < end && !is_line_end(t[at]))
            ++at;
        while (at < end && is_line_end(t[at]))
            ++at;
    };
    while (at < end) {
        if (t[at] == '-') {
            // An offset directive: its first number is skipped, its second is the offset.
            ++at;
            while (at < end && !is_digit(t[at]))
                ++at;
            read_number(at);
            while (at < end && !is_digit(t[at]))
                ++at;
            const bool negative = at > 0 && at < end && t[at - 1] == '-';
            const int32_t value = read_number(at);
            offset = negative ? -value : value;
            skip_line();
        } else if (t[at] == '"') {
            const size_t name_start = ++at;
            while (at < end && t[at] != '"' && !is_line_end(t[at]))
                ++at;
            const size_t name_end = at;
            for (size_t i = name_start; i < name_end; ++i)
                t[i] = char(std::tolower(static_cast<unsigned char>(t[i])));
            if (at < end && t[at] == '"') ++at;
            while (at < end && (t[at] == ' ' || t[at] == '\t'))
                ++at;
            // A missing number reads as 0, so such an entry gets the bare offset, clamped to
            // 0..127.
            const int32_t volume = std::clamp(read_number(at) + offset, 0, 127);
            if (int32_t(volume_names.size()) < kVolumeEntryMax) {
                volume_names.emplace_back(t.data() + name_start, name_end - name_start);
                volume_values.push_back(volume);
            }
            skip_line();
        } else {
            ++at;
        }
    }
    volume_count = int32_t(volume_names.size());
}

// The first matching entry wins when a name is listed twice; a null or unlisted name gets 100.
int32_t FxManager::fx_volume_of(const char* name) const {
    if (name == nullptr) return 100;
    for (int32_t i = 0; i < volume_count; ++i)
        if (equal_ignoring_case(volume_names[size_t(i)], name)) return volume_values[size_t(i)];
    return 100;
}

// Variants take turns: first_file 12 with three loaded files gives 12, 13, 14, then 12 again.
// Callers read the result 0 as nothing to play.
int32_t FxManager::queue_variant(int32_t g) {
    if (g < 0 || g >= kEffectGroupCount) return 0;
    FxGroup& group = groups[size_t(g)];
    if (group.loaded == 0) return 0;
    const int32_t f = group.first_file + group.next_variant;
    group.next_variant = (group.next_variant + 1) % group.loaded;
    return f;
}

// A later request for the same file before the flush replaces the level and pan of the earlier
// one.
void FxManager::mark(int32_t f, int32_t level, int32_t pan) {
    FxPlaySlot& slot = play_slots[size_t(f)];
    slot.level = level;
    slot.pan = pan;
    ++slot.requests;
    ++request_count;
}

void FxManager::play_fx(int32_t g) {
    if (const int32_t f = queue_variant(g)) mark(f, play_slots[size_t(f)].own_volume, 64);
}

void FxManager::play_fx_at_level(int32_t g, int32_t level) {
    if (const int32_t f = queue_variant(g)) mark(f, std::clamp(level, 0, 127), 64);
}

void FxManager::play_fx_variant(int32_t g, int32_t v) {
    if (g < 0 || g >= kEffectGroupCount) return;
    const FxGroup& group = groups[size_t(g)];
    if (v < 0 || v >= group.loaded) return;
    const int32_t f = group.first_file + v;
    mark(f, play_slots[size_t(f)].own_volume, 64);
}

void FxManager::play_fx_at(int32_t g, int32_t x, int32_t y) {
    int32_t cx = 0, cy = 0;
    sound_hooks.view_centre(&cx, &cy);
    const FxPosition p = fx_position(x - cx, y - cy, sound_hooks.view_rotation());
    // Leaving before queue_variant means that an unheard sound does not use up a variant's turn.
    if (!p.audible) return;
    if (const int32_t f = queue_variant(g)) {
        // Attenuation 20 with an own volume of 90 gives 80 * 90 / 100 = 72.
        mark(f, (100 - p.attenuation) * play_slots[size_t(f)].own_volume / 100, p.pan);
    }
}

// Only the pan follows the position; distance and the audible area are ignored, so the effect
// keeps its file's full volume.
void FxManager::play_fx_at_panned(int32_t g, int32_t x, int32_t y) {
    int32_t cx = 0, cy = 0;
    sound_hooks.view_centre(&cx, &cy);
    const FxPosition p = fx_position(x - cx, y - cy, sound_hooks.view_rotation());
    if (const int32_t f = queue_variant(g)) mark(f, play_slots[size_t(f)].own_volume, p.pan);
}

void FxManager::update_frame() {
    if (sound_hooks.net_mode() != 0) sound_hooks.advisor_frame_check();
    sound_system.restore_ducked_music();
    update_ambient();
    flush_turn ^= 1;
    if (flush_turn == 0) flush_queue();
}

void FxManager::flush_queue() {
    for (int32_t f = 0; f < sound_system.file_count && f < kEffectFileCount; ++f) {
        const FxPlaySlot& slot = play_slots[size_t(f)];
        // Only one sound per file plays at a time: requests for a file still playing are dropped.
        if (slot.requests == 0 || sound_system.is_effect_playing(f)) continue;
        sound_system.assign_effect_sample(f);
        sound_system.set_effect_volume_pan(f, slot.level, slot.pan);
        sound_system.start_effect(f);
    }
    // Dropped requests are cleared too; left standing, they would sound late, once the file had
    // finished.
    for (FxPlaySlot& slot : play_slots) {
        slot.level = 100;
        slot.pan = 64;
        slot.requests = 0;
    }
    request_count = 0;
}
