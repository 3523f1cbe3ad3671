// Speech: numbered lines, named files, the units' acknowledgements, the engineers' crew lines,
// victory speeches and the rate-limited warning. All of it goes to the speech channels 3 and 4.
#include <array>
#include <string>

#include "engine/sound/fx_manager.h"
#include "engine/sound/sound_hooks.h"
#include "platform/clock.h"

namespace {

constexpr const char* kSpeechFolder = "fx\\speech\\";
constexpr const char* kWreckSpeech = "buildingwreck_01.wav";
constexpr int32_t kArabianChapter = 2;
constexpr int32_t kRateLimitMs = 60000;
constexpr int32_t GAME_MODE_MAP_EDITOR_VALUE = 1;
constexpr int32_t GAME_MODE_MAP_PLAY_VALUE = 2;
constexpr int32_t GAME_MODE_EDITOR_PLAY_VALUE = 6;
// Lines 4 to 37 (population, food and taxes) are held back in single maps without a scenario.
constexpr int32_t kEconomyLinesFirst = 4;
constexpr int32_t kEconomyLinesLast = 37;

constexpr int8_t kSilent = -1;
constexpr int32_t kNoCrewLine = -2;  // the other kinds use the engineer voice

// The voice of each chimp type that speaks (by type number), -1 for the silent ones.
// clang-format off
constexpr std::array<int8_t, 80> kVoiceOfChimpType = {
    -1, -1, -1, -1, -1,  8, -1, -1, -1, -1,  // 5 tunneler
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1,  0,  1,  2,  4,  3,  5,  6,  9,  // 22 archer, crossbowman, spearman, pikeman, maceman, swordsman, knight, ladderman
    10, -1, -1, -1, -1, -1, -1,  7, -1, 10,  // 30 engineer, 37 monk, 39 catapult
    10, 10, -1, -1, -1, -1, -1, -1, -1, -1,  // 40 trebuchet, 41 mangonel
    -1, -1, -1, -1, -1, -1, -1, -1, 10, 10,  // 58 siege tower, 59 battering ram
    10, 10, -1, -1, -1, -1, -1, -1, -1, -1,  // 60 portable shield, 61 ballista
    11, 14, 12, 13, 17, 16, 15, 10, -1, -1,  // 70 Arabian archer, slave, slinger, assassin, horse archer, Arabian swordsman, grenadier, Arabian ballista
};
// clang-format on

// The siege engines' own crew lines: (chimp type, speech kind) -> engineer entry, or silent.
struct CrewLine {
    int32_t chimp_type, kind, entry;
};
constexpr std::array<CrewLine, 22> kCrewLines = {{
    {39, 0, 1}, {39, 6, 7},   {39, 16, 16},      // catapult
    {40, 0, 2}, {40, 17, 17}, {40, 6, kSilent},  // trebuchet
    {41, 0, 0}, {41, 15, 15}, {41, 6, kSilent},  // mangonel
    {58, 0, 3}, {58, 6, 8},                      // siege tower
    {59, 0, 4}, {59, 6, 9},   {59, 19, 19},      // battering ram
    {60, 0, 5}, {60, 6, 10},                     // portable shield
    {61, 0, 6}, {61, 18, 18}, {61, 6, kSilent},  // ballista
    {77, 0, 6}, {77, 18, 18}, {77, 6, kSilent},  // Arabian ballista
}};

// Returns the engineer entry of a crew line, kSilent, or kNoCrewLine.
int32_t crew_line(int32_t type, int32_t kind) {
    for (const CrewLine& c : kCrewLines)
        if (c.chimp_type == type && c.kind == kind) return c.entry;
    return kNoCrewLine;
}

int32_t next_variant(int32_t& cursor, int32_t count) {
    if (count < 2) return 0;
    const int32_t v = cursor;
    cursor = (cursor + 1) % count;
    return v;
}

}  // namespace

bool FxManager::speech_plays() const {
    return sound_system.is_channel_playing(SOUND_CHANNEL_SPEECH) ||
           sound_system.is_channel_playing(SOUND_CHANNEL_SPEECH2);
}

void FxManager::speak_path(const std::string& path) {
    if (path == remembered_speech && speech_plays()) return;
    remembered_speech = path.substr(0, 63);
    sound_system.play_speech_stream(path.c_str());
}

void FxManager::play_speech_line(int32_t n) {
    // Negative line numbers would read before the table.
    if (n < 0 || n >= kSpeechLineCount) return;
    if (sound_hooks.game_mode() == GAME_MODE_MAP_PLAY_VALUE && n >= kEconomyLinesFirst &&
        n <= kEconomyLinesLast && sound_hooks.scenario_type() == 0) {
        return;
    }
    speak_path(std::string(kSpeechFolder) + speech_line_names[size_t(n)]);
}

void FxManager::play_speech_file(const char* name) {
    const std::string n(name);
    if (n == remembered_speech && speech_plays() && n != kWreckSpeech) return;
    remembered_speech = n.substr(0, 63);
    sound_system.play_speech_stream((kSpeechFolder + n).c_str());
}

void FxManager::play_speech_file_alt(const char* name) {
    const std::string n(name);
    if (n == remembered_speech && speech_plays() && n != kWreckSpeech) return;
    remembered_speech = n.substr(0, 63);
    sound_system.play_speech_alternating((kSpeechFolder + n).c_str());
}

void FxManager::play_speech_if_idle(const char* name) {
    if (speech_plays()) return;
    remembered_speech = std::string(name).substr(0, 63);
    sound_system.play_speech_stream((kSpeechFolder + std::string(name)).c_str());
}

void FxManager::play_chimp_speech(int32_t i) {
    if (i < 0 || i >= kEngineerSpeechCount) return;
    const int32_t count = engineer_speech_entries[size_t(i)].variant_count;
    if (count == 0) return;
    const int32_t v = next_variant(engineer_cursors[size_t(i)], count);
    const size_t e = size_t(std::min(i + v, kEngineerSpeechCount - 1));
    const EngineerSpeechEntry& entry = engineer_speech_entries[e];
    const bool arabian = sound_hooks.campaign_chapter() == kArabianChapter;
    speak_path(std::string(kSpeechFolder) + (arabian ? entry.arabian : entry.european));
}

void FxManager::play_chimp_ack_speech(int32_t type, int32_t kind) {
    if (type < 5 || type > 77) return;
    const int32_t voice = kVoiceOfChimpType[size_t(type)];
    if (voice == kSilent) return;
    if (const int32_t crew = crew_line(type, kind); crew != kNoCrewLine) {
        if (crew != kSilent) play_chimp_speech(crew);
        return;
    }
    if (kind < 0 || kind >= kUnitSpeechRowCount) return;
    const int32_t count = unit_speech_rows[size_t(kind)].variant_count;
    if (count <= 0) return;
    const int32_t v = next_variant(unit_cursors[size_t(kind)][size_t(voice)], count);
    const size_t row = size_t(std::min(kind + v, kUnitSpeechRowCount - 1));
    const std::string_view name = unit_speech_rows[row].voices[size_t(voice)];
    if (name == kNullSoundName) return;
    speak_path(std::string(kSpeechFolder) + std::string(name));
}

void FxManager::play_victory_speech() {
    const int32_t mode = sound_hooks.game_mode();
    if (sound_hooks.net_mode() != 0 || mode == GAME_MODE_MAP_EDITOR_VALUE ||
        mode == GAME_MODE_EDITOR_PLAY_VALUE) {
        return;
    }
    static constexpr std::array<const char*, 3> kVictory = {
        "general_victory6.wav", "general_victory7.wav", "general_victory8.wav"};
    if (victory_turn != 1 && !sound_hooks.local_has_campground_and_lord()) victory_turn = 1;
    play_speech_file(kVictory[size_t(victory_turn)]);
    victory_turn = (victory_turn + 1) % 3;
}

void FxManager::play_rate_limited_warning() {
    if (sound_hooks.net_mode() == 0) return;
    const uint32_t now = platform::clock_ms();
    if (now - last_rate_limited_warning >= uint32_t(kRateLimitMs)) {
        play_speech_file("General_Warning10.wav");
    }
    last_rate_limited_warning = now;
}
