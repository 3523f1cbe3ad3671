#pragma once
// Maps and saved games arrive from other machines: the world's sections of a file are checked
// before any of it is taken, and files of older versions are brought up to date after loading.
#include <cstdint>
#include <span>

#include "engine/files/section_file.h"

constexpr int32_t kCurrentWorldVersion = kSectionFileVersion;

// The load check of the world's sections: true when they pass, else false with the refusal
// filled in. A stored map size below 0 or above 400, a view rotation other than 0, 2, 4, 6, a
// row reference or tile index that points outside its table, a tile's chimp list that loops,
// joins another or runs past its length, or a player word that indexes a history or the update
// cycle out of range refuses the file.
bool check_world_sections(std::span<const StagedSection> sections, LoadRefusal& refusal);

// The version of the file read last.
int32_t section_file_version();
