#pragma once
// Font sprite files for tests: the anti-aliased font file with its five fonts of 177 glyphs,
// the slanted big digits and the interface file that holds the key-cap boxes, made from a
// small embedded glyph set, written into gm/ of the current folder and loaded through the
// sprite bank.
#include <cstdint>

inline constexpr int32_t kFixtureGlyphsPerFont = 177;
// The key-cap boxes of the fixture: frame 19 for font height 27, frame 20 for height 20.
inline constexpr int32_t kFixtureBoxWidth27 = 26;
inline constexpr int32_t kFixtureBoxWidth20 = 20;

// Writes gm/font_vardelmont_aa.gm1, gm/font_slanted.gm1 and gm/interface_icons3.gm1.
void write_fixture_font_files();
// Loads the sprite file list (the fixture files and nothing else) and builds the fonts.
void load_fixture_fonts();
