#pragma once
// The stand-in help pages: a handful of linked pages (contents, building, economy, military,
// keys) in the game's help mark-up, as the sections of the edition help file.
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

// The names of the pages the edition help file holds, in file order.
std::vector<std::string> help_page_names();
// The edition help file: UTF-16 little-endian with its byte-order mark.
std::vector<uint8_t> help_file_bytes();
// Writes "help/ombrevia_zenlith_help.hlp". False, with a line on stderr, when it cannot.
bool write_help_pages(const std::string& folder);

}  // namespace datagen
