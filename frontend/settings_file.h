#pragma once
// The settings file keeps the player's options and progress between runs: the network entry
// fields and his name, game speed, help tips, the screen, scroll and cursor choices, sound and
// its volumes, the campaign and trail progress, the difficulties, the recent hosts and the
// advisor's speech. It is one little-endian record of fixed layout in the player's folder, read
// once at start-up (load_settings_file) and written whole at exit and after every won campaign
// mission (save_settings_file; both declared with the interface's services). A file shorter
// than 1,000 bytes is the older layout, with 8-bit texts; it is read and written back new.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr size_t kSettingsFileBytes = 1328;
inline constexpr const char* kSettingsFileName = "ombreviaZenlith.cfg";

// The record of the live values.
std::array<uint8_t, kSettingsFileBytes> settings_record();
// Sets the values the file may leave out to their defaults, then takes every field the bytes
// hold whole; a field cut short or missing keeps its default. Texts are cut at their field's
// width; recent hosts that are damaged are left out as a whole.
void apply_settings_record(std::span<const uint8_t> bytes);
// What a missing file gives.
void apply_settings_defaults();
