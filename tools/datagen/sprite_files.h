#pragma once
// Writes every sprite file of the game's list into the "gm" folder of a data folder.
#include <string>

#include "tools/datagen/art.h"
#include "tools/datagen/formats.h"

namespace datagen {

// The stand-in art of one file in the form the sprite file writer takes.
Gm1File sprite_file_of(const ArtFile& art);

// Draws and writes all sprite files ("tile_null" once, though the list names it ten times).
// False, with a line on stderr, when one cannot be written.
bool write_sprite_files(const std::string& folder);

}  // namespace datagen
