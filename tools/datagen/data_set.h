#pragma once
// The whole stand-in data set: what `ombrevia-data DIR` writes.
#include <mutex>
#include <string>

#include "engine/files/section_file.h"

#include "tools/datagen/text_sources.h"

namespace datagen {

// "cr.tex" from the built-in text sources. False, with the reason on stderr, on a fault.
bool write_text_table(const std::string& folder);

// The writers of maps work on the game's global tables: one at a time, under this lock.
std::mutex& game_state_mutex();

// Writes the game's map/save sections to FileManager::current_path as a new map (no time
// played). The caller holds game_state_mutex.
SectionError write_section_file();

// "mapsZenlith/Blank.map": a map with every section of the map list at the state the game
// starts from, written by the game's own section writer.
bool write_blank_map(const std::string& folder);

// Every file of the data set (the start pictures included). Output depends on nothing but the
// program: the same bytes on every run.
bool write_data_set(const std::string& folder);

}  // namespace datagen
