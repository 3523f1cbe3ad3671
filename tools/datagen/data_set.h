#pragma once
// The whole stand-in data set: what `ombrevia-data DIR` writes.
#include <string>

#include "tools/datagen/text_sources.h"

namespace datagen {

// "cr.tex" from the built-in text sources. False, with the reason on stderr, on a fault.
bool write_text_table(const std::string& folder);

// "mapsZenlith/Blank.map": a map with every section of the map list at the state the game
// starts from, written by the game's own section writer.
bool write_blank_map(const std::string& folder);

// Every file of the data set (the start pictures included). Output depends on nothing but the
// program: the same bytes on every run.
bool write_data_set(const std::string& folder);

}  // namespace datagen
