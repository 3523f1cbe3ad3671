#pragma once
// The sound's big tables, each kept as data in a file of its own, one row a line in table order:
// effect groups, music tracks, ambient rows, numbered speech lines, the units' speech and the
// engineers' speech. Names are matched exactly as written here.
#include <array>
#include <cstdint>

constexpr int32_t kEffectGroupCount = 270;
constexpr int32_t kEffectVariants = 8;
constexpr int32_t kMusicTrackCount = 116;
constexpr int32_t kAmbientRowCount = 10;
constexpr int32_t kSpeechLineCount = 65;
constexpr int32_t kUnitSpeechRowCount = 42;
constexpr int32_t kUnitVoiceCount = 18;
constexpr int32_t kEngineerSpeechCount = 40;

// The name that ends a group or marks a missing speech line.
inline constexpr const char* kNullSoundName = "Null.wav";

// Up to eight variant files ("fx\\" and the name); the first null pointer ends the group.
using EffectGroupNames = std::array<const char*, kEffectVariants>;

struct MusicTrack {
    const char* file;  // "" for track 0
    int32_t loops;     // 1: loops until replaced; 0: plays once
};

struct AmbientRowNames {
    int32_t declared_count;  // a count of 0 keeps the row's cursor at its first file
    EffectGroupNames files;
};

struct UnitSpeechRow {
    int32_t variant_count;  // on a speech kind's first row; 0 on the rows of its variants
    std::array<const char*, kUnitVoiceCount> voices;
};

struct EngineerSpeechEntry {
    int32_t variant_count;
    const char* european;
    const char* arabian;
};

extern const std::array<EffectGroupNames, kEffectGroupCount> effect_group_names;
extern const std::array<MusicTrack, kMusicTrackCount> music_table;
extern const std::array<AmbientRowNames, kAmbientRowCount> ambient_row_names;
extern const std::array<const char*, kSpeechLineCount> speech_line_names;
extern const std::array<UnitSpeechRow, kUnitSpeechRowCount> unit_speech_rows;
extern const std::array<EngineerSpeechEntry, kEngineerSpeechCount> engineer_speech_entries;
