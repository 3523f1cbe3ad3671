#pragma once
// What the rest of the program calls to make a noise: effects by group number (queued with a
// level and a pan and played every second frame), the per-file volume list "fx\volume.txt",
// the ambient loops chosen from the sound sources the map view counted, and speech.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sound/sound_system.h"
#include "engine/sound/sound_tables.h"

constexpr int32_t kVolumeEntryMax = 1000;
constexpr int32_t kAmbientKindCount = 10;

enum : int32_t {
    AMBIENT_SEA = 2,
    AMBIENT_WIND = 4,
    AMBIENT_FIRE = 5,
    AMBIENT_WATERFALL = 6,
    AMBIENT_RIVER = 7,
    AMBIENT_BIRDS = 8,
};

struct FxPlaySlot {
    int32_t level = 100;  // percent
    int32_t pan = 64;
    int32_t requests = 0;
    int32_t spare = 0;
    int32_t own_volume = 100;  // the file's volume-list value
    const char* name = nullptr;
};

struct FxGroup {
    int32_t first_file;  // effect file of variant 0; 0 none
    int32_t name_count;
    int32_t loaded;
    int32_t next_variant;
};

struct AmbientRow {
    std::array<int32_t, kEffectVariants> volumes = {100, 100, 100, 100, 100, 100, 100, 100};
    int32_t cursor = 0;
};

// A fading ambient stream's state: the kind playing (-1 none), its fade and its quiet time.
struct AmbientFade {
    int32_t kind = -1;
    int32_t fade = MUSIC_FADE_NONE;
    int32_t level = 1;
    int32_t waiting_kind = -1;  // to start after the fade-out
    int32_t quiet = 0;
};

struct FxManager {
    int32_t request_count = 0;
    std::string volume_text;
    std::vector<std::string_view> volume_names;  // into volume_text, lower case
    std::vector<int32_t> volume_values;
    int32_t volume_count = 0;
    std::array<FxPlaySlot, kEffectFileCount> play_slots{};
    std::array<FxGroup, kEffectGroupCount> groups{};
    std::array<int32_t, kAmbientKindCount> ambient_counts{};
    std::array<int32_t, kAmbientKindCount> ambient_levels{};
    std::array<AmbientRow, kAmbientRowCount> ambient_rows{};
    AmbientFade loop{};           // channel 1
    AmbientFade fading{};         // channel 2
    int32_t preferred_kind = -1;  // a kind that waited for a fade-out
    uint32_t ambient_last_ms = 0;
    std::string remembered_speech;
    std::array<std::array<int32_t, kUnitVoiceCount>, kUnitSpeechRowCount> unit_cursors{};
    std::array<int32_t, kEngineerSpeechCount> engineer_cursors{};
    int32_t victory_turn = 0;
    uint32_t last_rate_limited_warning = 0;
    int32_t flush_turn = 0;

    void construct();
    void load_tables(int32_t unused = 0);
    void load_name_table();
    void read_volume_file();
    void parse_volume_text(std::string text);
    int32_t fx_volume_of(const char* name) const;
    void update_frame();
    void destroy() { volume_text = {}; }

    // Effects.
    void play_fx(int32_t group);
    void play_fx_at_level(int32_t group, int32_t level);
    void play_fx_variant(int32_t group, int32_t variant);
    void play_fx_at(int32_t group, int32_t x, int32_t y);
    void play_fx_at_panned(int32_t group, int32_t x, int32_t y);

    // Ambient.
    // Counts `sources` more sources of the kind on screen.
    void count_ambient_source(int32_t kind, int32_t sources = 1);
    void clear_ambient_counters();
    void play_ambient_loop(int32_t row);
    void play_ambient_fade(int32_t row);
    void update_ambient_fades(int32_t kind, int32_t step);
    void update_ambient();

    // Speech.
    void play_speech_line(int32_t n);
    void play_speech_file(const char* name);
    void play_speech_file_alt(const char* name);
    void play_speech_if_idle(const char* name);
    void play_chimp_ack_speech(int32_t chimp_type, int32_t kind);
    void play_chimp_speech(int32_t index);
    void play_victory_speech();
    void play_rate_limited_warning();

private:
    int32_t queue_variant(int32_t group);  // the chosen file, or 0
    void mark(int32_t file, int32_t level, int32_t pan);
    void flush_queue();
    void derive_ambient_levels();
    void choose_ambient_loop();
    void apply_fade(int32_t channel, const AmbientFade& f, int32_t row);
    bool speech_plays() const;
    void speak_path(const std::string& path);
};

extern FxManager fx_manager;

// Screen offset, pan and attenuation of a positional effect at (dx, dy) tiles from the view
// centre after the view's rotation; audible is false outside the area the view can hear.
struct FxPosition {
    bool audible;
    int32_t pan;
    int32_t attenuation;
};
FxPosition fx_position(int32_t dx, int32_t dy, int32_t rotation);
