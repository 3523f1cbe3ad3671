#pragma once
// The ranges of the set-up's values, shared by the chores that carry them between machines and
// by the set-up screen that edits them: one test of each, wherever a value comes from.
#include <array>
#include <cstdint>

constexpr int32_t kSetupLords = 16;
constexpr int32_t kSetupNameIndexes = 8;  // a lord's eight names
constexpr int32_t kSetupStartPositions = 8;
constexpr int32_t kSetupMinSpeed = 20, kSetupMaxSpeed = 90;
constexpr int32_t kSetupDefaultAutosave = 10;

constexpr bool setup_lord_in_range(int32_t lord) {
    return lord >= 0 && lord <= kSetupLords;
}
constexpr bool setup_name_index_in_range(int32_t index) {
    return index >= -1 && index < kSetupNameIndexes;
}
constexpr bool setup_ready_in_range(int32_t ready) {
    return ready == 0 || ready == 1;
}
constexpr bool setup_speed_in_range(int32_t speed) {
    return speed >= kSetupMinSpeed && speed <= kSetupMaxSpeed;
}
constexpr bool setup_autosave_known(int32_t minutes) {
    return minutes == 0 || minutes == 5 || minutes == 10 || minutes == 20;
}
constexpr int32_t setup_autosave_or_default(int32_t minutes) {
    return setup_autosave_known(minutes) ? minutes : kSetupDefaultAutosave;
}

// Each start position is free (negative) or holds one slot 0..7, and no slot holds two.
bool setup_positions_valid(const std::array<int8_t, kSetupStartPositions>& owners);

// A map name received in UTF-16: taken into `name` only when it ends within its field, every
// character fits one byte, it leaves room for ".map" and, unless empty, it names a file in the
// maps folder.
bool setup_map_name_from_wide(const std::array<char16_t, 1000>& wide, std::array<char, 1000>& name);
