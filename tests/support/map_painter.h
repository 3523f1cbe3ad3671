#pragma once
// Paints small maps through the world map for tests. A painter starts from a fresh world of the
// chosen size (reset, edges marked) and lays terrain from rows of symbols, one symbol per tile,
// read left to right from a top-left tile:
//
//     MapPainter map(160);
//     map.paint(200, 200, {
//         "..~~..",
//         ".#~~#.",
//         "..==..",   // a ford across the river
//     });
//
// The default legend: '.' plain ground, '~' water, '=' ford, 's' sea, 'm' dug moat, '#' wall,
// 'T' a tree, 'r' rocks, 'B' a building's footprint, 'x' a structure's blocked cell, ' ' leaves
// the tile as it is, and digits
// '0'..'9' plain ground of height 8 + 8 * digit. Painting sets the logic word (border bits are
// kept), logic2, the height and the base height of every painted tile.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "engine/files/section_file.h"

struct TilePaint {
    char symbol;
    uint32_t logic;
    int32_t height;
    uint8_t logic2 = 0;
};

std::span<const TilePaint> default_tile_legend();

// The rows of the map/save section list that hold the world map's own fields, closed by the
// list's end row: a small map file of the world alone.
std::span<const SectionRow> world_section_rows();

class MapPainter {
public:
    // A fresh world: reset_world, then set_map_size(size).
    explicit MapPainter(int32_t map_size = 400);

    int32_t tile(int32_t x, int32_t y) const;
    // Paints rows of symbols with (x, y) as the top-left tile; tiles off the diamond are skipped.
    MapPainter& paint(int32_t x, int32_t y, std::initializer_list<std::string_view> rows,
                      std::span<const TilePaint> legend = default_tile_legend());
    // One symbol over the rectangle x0..x1, y0..y1 (inclusive).
    MapPainter& fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, char symbol,
                     std::span<const TilePaint> legend = default_tile_legend());
    MapPainter& set_height(int32_t x, int32_t y, int32_t height);
    MapPainter& add_logic(int32_t x, int32_t y, uint32_t bits);
    // Recomputes every move flag and relabels the regions, as after a map is set up.
    MapPainter& update_passability();
    // The move flags and the region of a tile.
    uint8_t moves(int32_t x, int32_t y) const;
    int32_t region(int32_t x, int32_t y) const;

    // Writes the game as a map file through the game's section writer, every section of it as
    // the game writes one (a load refuses a file that lacks any); false on a failure.
    static bool save(const std::string& path);
    // Reads a map file through the section reader (with the world's load check) and prepares
    // the world when it was taken.
    static SectionError load(const std::string& path);
};
