#pragma once
// Short synthesised sounds for every effect and speech file, short tunes for the music
// tracks, and the per-file volume list. Integer synthesis only, so the bytes are the same on
// every machine.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/datagen/sound_names.h"

namespace datagen {

constexpr int SOUND_RATE = 22050;

// Sine of a phase in 1/65536 turns, scaled to +-32767.
int sine(uint32_t phase);
// A mono 16-bit PCM RIFF WAVE file of the samples.
std::vector<uint8_t> wav_bytes(const std::vector<int16_t>& samples);
// The samples of one sound: its character follows its group and its name.
std::vector<int16_t> synthesise_sound(const SoundName& sound);
// A music track: headerless little-endian 16-bit stereo at 22,050 Hz, a few seconds long.
std::vector<uint8_t> music_bytes(const std::string& name);
// "fx\volume.txt": the sound files with their volumes, in the game's own spelling.
std::string volume_list();

// Writes all sound and music files and the volume list into a data folder.
bool write_sounds(const std::string& folder);

}  // namespace datagen
