#pragma once
// Fixed-shape pictures drawn without run-length coding: the 64 x 66 face tiles of the lords and
// players, and the terrain tiles of the map view: the flat 30 x 16 diamond every map tile lays and
// the side strips below raised tiles. The terrain blitters draw into the map buffer from the tile
// drawing state the map renderer fills before each call, and follow the target's half scale.
//
// None of them clips columns; a caller that would write outside the buffer draws nothing (the test
// build stops on an assertion). Rows past the end of the buffer are never written, even where the
// row clip would let a diamond or a strip run on.
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/gfx/blit_target.h"

constexpr int32_t FACE_TILE_WIDTH = 64;
constexpr int32_t FACE_TILE_HEIGHT = 66;
constexpr int32_t FACE_TILE_PIXELS = FACE_TILE_WIDTH * FACE_TILE_HEIGHT;
constexpr int32_t FACE_TILE_COUNT = 36;
using FaceTile = std::span<const uint16_t, FACE_TILE_PIXELS>;

// Copies the tile, skipping pixels of the colour key.
void blit_face_tile(const BlitTarget& target, FaceTile tile, int32_t x, int32_t y);
// The tile at half size: 32 x 33 pixels, pixel (c, r) from (2c, 2r).
void blit_face_tile_half(const BlitTarget& target, FaceTile tile, int32_t x, int32_t y);
// Level 0 is the plain copy, 32 draws nothing; between them every non-key pixel s over d becomes,
// field by field, floor(s x (32 - level) / 32) + floor(d x level / 32).
void blit_face_tile_shaded(const BlitTarget& target, FaceTile tile, int32_t x, int32_t y,
                           int32_t level);

constexpr int32_t TERRAIN_TILE_WIDTH = 30;
constexpr int32_t TERRAIN_TILE_HEIGHT = 16;
constexpr int32_t TERRAIN_DIAMOND_BYTES = 512;  // 256 pixels
constexpr int32_t STRIP_ROW_PIXELS = 30;

// Set by the map renderer before each terrain call.
struct TileDrawState {
    int32_t tile_x;            // map-buffer column of the tile cell's left edge
    int32_t tile_base_row;     // base row of the tile
    int32_t tile_elevation;    // pixels by which the tile is raised
    int32_t tile_row_origin;   // row offset of the map view in the map buffer
    int32_t tile_image;        // global image of the diamond, or of the strip's first image
    int32_t strip_fill_image;  // global image of the strip's second image
    int32_t strip_rows;        // rows of side strip to draw; the strip blitters leave 0
    int32_t strip_mode;        // 0 both faces, 1 right face, 2 left face, 3 the middle columns

    // The diamond's top row in the map buffer; a strip starts 9 rows below it.
    int32_t diamond_top() const { return tile_base_row - tile_elevation + tile_row_origin; }
};

extern TileDrawState tile_draw_state;

// The diamond: 256 raw pixels, rows of 2, 6 .. 30 then 30 .. 2 pixels, centred in the cell.
using TerrainDiamond = std::span<const uint8_t, TERRAIN_DIAMOND_BYTES>;

// Copies the diamond when its top row lies inside the row clip range; all 16 rows are drawn.
void blit_tile_diamond(const BlitTarget& map, const TileDrawState& state, TerrainDiamond diamond);
// The same, drawn at half scale from `half_form`, diamond_half_form(diamond, the parity of the
// diamond's top row), when the diamond lies wholly inside the band and the buffer; else, or
// without a form, as above. The pixels are the same either way.
void blit_tile_diamond_from_form(const BlitTarget& map, const TileDrawState& state,
                                 TerrainDiamond diamond, const uint8_t* half_form);
// A diamond laid out for drawing at half scale, for diamonds whose top row lies on map rows of
// `parity`: the eight rows the half scale draws, each row's pixels side by side.
std::vector<uint8_t> diamond_half_form(TerrainDiamond diamond, int32_t parity);
// The same, blended over the map buffer: T[32 - level](s) + T[level](d).
void blit_tile_diamond_blended(const BlitTarget& map, const TileDrawState& state,
                               TerrainDiamond diamond, int32_t level);
// A damage picture laid over a wall: pixels of the colour key are skipped, the others drawn
// darkened to the level, T[32 - level](s); level 0 copies them unchanged, 32 draws black.
void blit_tile_diamond_masked(const BlitTarget& map, const TileDrawState& state,
                              TerrainDiamond diamond, int32_t level);

// A side-strip image: rows of 30 raw pixels. Sixteen bytes, so that it travels to the blitters
// in registers: a strip is drawn under nearly every raised tile, and a copy through memory
// stalled on its way.
struct StripImage {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    int32_t height = 0;

    StripImage() = default;
    StripImage(std::span<const uint8_t> bytes, int32_t rows)
        : data(bytes.data()), size(uint32_t(bytes.size())), height(rows) {}
};

// Side strip whose second image continues below the first.
void blit_tile_strip_b(const BlitTarget& map, TileDrawState& state, StripImage a, StripImage b);
// blit_tile_strip_b drawn at half scale from `a_half_form`, strip_half_form(a, the parity of the
// strip's first map row), when every row the strip draws is one of its first image's and lies
// wholly inside the clip, the band and the buffer; else, or without a form, as above. The pixels
// are the same either way.
void blit_tile_strip_b_from_form(const BlitTarget& map, TileDrawState& state, StripImage a,
                                 StripImage b, const uint8_t* a_half_form);
// A tile's diamond and the side strip under it (state.strip_rows of them; none when 0) at half
// scale in one call, as blit_tile_diamond_from_form and then blit_tile_strip_b_from_form draw
// them, when both are drawn from their forms: the diamond lies wholly inside the band and the
// buffer with its top in the clip, and the strip draws only its first image's rows, wholly inside
// the clip, the band and the buffer. Else nothing is drawn and the answer is false. The pixels
// are those of the two calls.
bool blit_tile_cell_from_half_forms(const BlitTarget& map, TileDrawState& state,
                                    const uint8_t* diamond_form, const uint8_t* strip_form);
// A tile's diamond and the side strip under it laid out as one half-scale picture: the cell's map
// rows of the diamond top's parity, each as the two calls above leave it, from the diamond's form
// and the strip's first image's form (of the other parity: the strip starts nine rows below the
// diamond's top) for a strip of `strip_rows` rows (0 none) in `mode`. The form draws the cells of
// that diamond parity and strip mode whose strips draw the same rows: those of `strip_rows` rows,
// or, when that is more than the first image holds, of any number of rows up to what the first
// image stands for. `tag` is kept with it for the caller to tell forms apart by. Empty where
// blit_tile_cell_from_half_forms would not draw such a cell (forms of parities that do not fit,
// a strip running into its second image) and for strips of more than 16 drawn rows.
std::vector<uint8_t> tile_cell_half_form(const uint8_t* diamond_form, const uint8_t* strip_form,
                                         int32_t mode, int32_t strip_rows, int32_t tag);
// What a half-scale target lets a cell drawn from its cell form write, worked out once for the
// many cells drawn onto it: a cell's top lies on row `first` or below (`clip_first` for the clip
// alone), its rows inside the clip before `clip_last`, and what it writes from `band_first` and
// before `end` (the buffer's and the band's end). Rows count as the clip counts them. No pixels:
// not a half-scale target.
struct HalfCellWindow {
    uint16_t* pixels = nullptr;
    intptr_t stride = 0;  // pixels from one buffer row to the next
    int32_t first = 0;
    int32_t clip_first = 0;
    int32_t clip_last = 0;
    int32_t end = 0;
    int32_t band_first = 0;
    int32_t width = 0;  // buffer columns
};
HalfCellWindow half_cell_window(const BlitTarget& map);
// Draws the cell from its cell form (tile_cell_half_form) into the target `window` was worked out
// for, when the form is one for the state (the diamond top's parity, the strip's rows and mode)
// made with `tag`, and the diamond's top and every row of the strip lie inside the clip; else
// nothing, and the answer is false. The pixels are those of blit_tile_diamond and then
// blit_tile_strip_b: of blit_tile_cell_from_half_forms where that draws the cell, and where the
// cell crosses the band's edge, its rows inside the band.
bool blit_tile_cell_from_cell_form(const HalfCellWindow& window, TileDrawState& state,
                                   const uint8_t* cell_form, int32_t tag);
// A side strip's first image laid out for drawing at half scale, for strips whose first row lies
// on map rows of `parity`: the strip rows that image holds (strip_b_rows_from_first_image), and
// for each map row of that parity from the strip's first on, the pixels of every pair as the
// half-scale strip shows them there, side by side.
std::vector<uint8_t> strip_half_form(StripImage a, int32_t parity);
// The map row of a strip's first row.
inline int32_t strip_first_row(const TileDrawState& state) {
    return state.diamond_top() + 9;
}

// Side strip whose second image is aligned to the bottom of a 160-row image.
void blit_tile_strip_a(const BlitTarget& map, TileDrawState& state, StripImage a, StripImage b);

// How many of its first rows a side strip drawn by blit_tile_strip_b takes from its first image:
// each of them is drawn whole, every pair its mode names, where the row clip lets it in.
inline int32_t strip_b_rows_from_first_image(const StripImage& a) {
    const int32_t held = int32_t(a.size / (2 * STRIP_ROW_PIXELS));
    return std::max(0, std::min(a.height - 7, held));
}
