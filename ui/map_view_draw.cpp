// The map renderer: walks the view-order grid of the current rotation grid row by grid row, from
// the back of the map to the front, and draws into the map buffer the terrain with what stands
// on each tile (pass 1), then the structures' tall parts (pass 2). Sprites that must stand over
// the rows in front of them go through the delayed queues. While drawing it finds the structure
// or chimp whose pixels cover the mouse pixel, so that picking is pixel-exact.
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "chimps/chimp.h"
#include "chimps/chimp_table.h"
#include "engine/core/cache_requests.h"
#include "engine/core/math_helper.h"
#include "engine/core/worker_pool.h"
#include "engine/gfx/blend_tables.h"
#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/gfx/rle_blit.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/gfx/tile_blit.h"
#include "engine/input/input.h"
#include "engine/sound/fx_manager.h"
#include "engine/text/text_resources.h"
#include "net/net_session.h"
#include "platform/clock.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "ui/map_view.h"
#include "ui/map_view_draw.h"
#include "ui/screen_manager.h"
#include "world/fly_table.h"
#include "world/veg_table.h"
#include "world/world_map.h"

namespace {

constexpr int32_t kGm1Floats = 16;         // health bars and markers
constexpr int32_t kGm1TileData = 38;       // border and debug tiles
constexpr int32_t kGm1Cliffs = 9;          // side faces and river banks
constexpr int32_t kGm1WallTiles = 12;      // wall and stair tiles
constexpr int32_t kGm1Flatties = 157;      // the plan view's flat pictures
constexpr int32_t kGm1Sparkles = 173;      // sea sparkles
constexpr int32_t kGm1EventIcons = 172;    // one-shot event icons
constexpr int32_t kGm1SmallVeg = 56;       // rocks
constexpr int32_t kSmallMapEdgeRow = 716;  // zoomed-out buffer row where a 160-tile map fades out
constexpr int32_t kBorderFrame = 321;
constexpr int32_t kDrop = 90;
constexpr int32_t kChainLinks = 9;
constexpr int32_t kExtraRows = 42;
constexpr int32_t kGm1Icons2 = 46;
constexpr int32_t kGm1Cursors = 107;
constexpr int32_t kBlockedFrame = 81;
constexpr int32_t kStoneIconFrame = 123;
constexpr int32_t kMoatMark = 57;
constexpr int32_t kMarkLevel = 24;
constexpr int32_t kGm1Castle = 54;
constexpr uint16_t kEdgePieceFlags = 0x3c0;
constexpr uint16_t kEffectsAnchor = 0x4;
constexpr uint16_t kWorkersAnchor = 0x8;

int32_t first_image(int32_t gm1) {
    return gm1 > 0 && gm1 < kMaxGm1Files ? sprite_bank.first_image[size_t(gm1)] : 0;
}

bool image_ok(int32_t g) {
    return g > 0 && g < sprite_bank.next_image && g < kMaxImages;
}

// The drawing state of one frame.
struct Frame {
    BlitTarget target;
    int32_t rotation = 0;
    bool full_heights = false;
    bool plan_view = false;
    uint16_t key = 0;
    uint16_t* mouse = nullptr;  // the pixel under the mouse, or null
    uint16_t saved = 0;
};
// Each band's thread has its own.
thread_local Frame frame;
// The animation counters the frame being drawn read, from every band.
std::atomic<uint32_t> frame_animation_reads{0};

void guard_begin() {
    if (!frame.mouse) return;
    frame.saved = *frame.mouse;
    *frame.mouse = frame.key;
}

// Ends a picking guard: when the object's pixels covered the mouse it becomes the picked one.
void guard_end(int32_t structure, int32_t chimp) {
    if (!frame.mouse) return;
    if (*frame.mouse == frame.key) {
        *frame.mouse = frame.saved;
        return;
    }
    map_view.picked_structure = structure;
    map_view.picked_chimp = chimp;
}

int32_t dht(int32_t h) {
    return world_map.display_height_table[size_t(std::clamp(h, 0, 255))];
}

// Whether the full-size rows top .. bottom - 1 lie wholly outside the rows the frame's target lets
// this thread write: the cells of a band's neighbours that reach none of its rows cost only the
// test.
inline bool rows_not_drawn(int32_t top, int32_t bottom) {
    const BlitTarget& t = frame.target;
    return top >= std::min(t.last_row, t.band_last) ||
           bottom <= std::max(t.first_row, t.band_first);
}

void draw_diamond(int32_t image, int32_t x, int32_t row_y, int32_t ground, int32_t drop) {
    if (!image_ok(image) || sprite_bank.image_sizes[size_t(image)] < kTileDiamondBytes) return;
    TileDrawState s{};
    s.tile_x = x;
    s.tile_base_row = row_y + drop;
    s.tile_elevation = ground;
    s.tile_image = image;
    SpriteBank::watch_area(x, s.diamond_top(), x + kMapCellWidth,
                           s.diamond_top() + TERRAIN_TILE_HEIGHT);
    if (rows_not_drawn(s.diamond_top(), s.diamond_top() + TERRAIN_TILE_HEIGHT)) return;
    if (sprite_bank.map_draw_left_out(x, s.diamond_top(), x + kMapCellWidth,
                                      s.diamond_top() + TERRAIN_TILE_HEIGHT))
        return;
    const TerrainDiamond diamond(sprite_bank.image_data(image), kTileDiamondBytes);
    if (frame.target.half_size) {
        // Zoomed out a diamond is every other pixel of every other row: its half form holds them
        // side by side, a copy a row.
        blit_tile_diamond_from_form(frame.target, s, diamond,
                                    sprite_bank.diamond_half_form(image, s.diamond_top() & 1));
    } else {
        blit_tile_diamond(frame.target, s, diamond);
    }
}

// The run-length part of a tile image above its diamond, which the image has.
[[gnu::noinline]] void draw_upper_part(int32_t image, int32_t x, int32_t top_y, bool shaded,
                                       int32_t level) {
    const Gm1ImageHeader& h = sprite_bank.image_headers[size_t(image)];
    const int32_t size = sprite_bank.image_sizes[size_t(image)];
    if (size <= kTileDiamondBytes) return;
    // A tile file's upper parts were checked whole when it was loaded.
    const bool checked =
        sprite_bank.gm1_headers[size_t(sprite_bank.image_file[size_t(image)])].type ==
        GM1_TYPE_TILE;
    RleSprite part{
        h.upper_width,
        h.offset_y + 7,
        {sprite_bank.image_data(image) + kTileDiamondBytes, size_t(size - kTileDiamondBytes)},
        checked ? 2 : 0};
    if (frame.target.half_size) {
        part.half = sprite_bank.half_form(image, part, 0);
    } else {
        sprite_bank.add_full_size_form(image, part);
    }
    SpriteBank::watch_area(x + h.upper_x, top_y - h.offset_y, x + h.upper_x + part.width,
                           top_y - h.offset_y + part.height);
    if (sprite_bank.map_draw_left_out(x + h.upper_x, top_y - h.offset_y, x + h.upper_x + part.width,
                                      top_y - h.offset_y + part.height))
        return;
    if (shaded) {
        blit_rle_shaded(frame.target, x + h.upper_x, top_y - h.offset_y, part, level);
    } else {
        blit_rle(frame.target, x + h.upper_x, top_y - h.offset_y, part);
    }
}

// The run-length part of a tile image above its diamond. Most terrain images have none: that is
// found here, without a call.
inline void draw_tall_part(int32_t image, int32_t x, int32_t top_y, bool shaded, int32_t level) {
    if (image_ok(image) && sprite_bank.image_headers[size_t(image)].has_upper_part)
        draw_upper_part(image, x, top_y, shaded, level);
}

// The side strip under a raised tile: `rows` rows of cliff face from the global image
// `strip_image`, continued by the image after it.
void draw_strip(int32_t strip_image, int32_t variant, bool strip_a, int32_t x, int32_t row_y,
                int32_t ground, int32_t drop, int32_t rows, int32_t covered) {
    const int32_t g = strip_image;
    if (!image_ok(g) || !image_ok(g + 1)) return;
    auto strip = [](int32_t i) {
        const Gm1ImageHeader& h = sprite_bank.image_headers[size_t(i)];
        return StripImage{{sprite_bank.image_data(i), size_t(sprite_bank.image_sizes[size_t(i)])},
                          h.height};
    };
    TileDrawState s{};
    s.tile_x = x;
    s.tile_base_row = row_y + drop;
    s.tile_elevation = ground;
    s.strip_rows = rows;
    s.strip_mode = variant;
    // A chevron's last pair lands seven rows below its strip row.
    SpriteBank::watch_area(x, s.diamond_top() + 9, x + kMapCellWidth,
                           s.diamond_top() + 9 + rows + 7);
    if (rows_not_drawn(s.diamond_top() + 9, s.diamond_top() + 9 + rows + 7)) return;
    if (sprite_bank.map_draw_left_out(x, s.diamond_top() + 9, x + kMapCellWidth,
                                      s.diamond_top() + 9 + rows + 7))
        return;
    // Covered rows are left out through the row clip; the rows below are drawn as ever.
    BlitTarget target = frame.target;
    target.first_row = std::max(target.first_row, s.diamond_top() + 9 + covered);
    if (strip_a) {
        blit_tile_strip_a(target, s, strip(g), strip(g + 1));
    } else if (target.half_size) {
        // Zoomed out nearly every tile has a strip, each a few rows of pixels: drawn from the
        // first image's half form, it is a copy or two a row.
        blit_tile_strip_b_from_form(target, s, strip(g), strip(g + 1),
                                    sprite_bank.strip_half_form(g, strip_first_row(s) & 1));
    } else {
        blit_tile_strip_b(target, s, strip(g), strip(g + 1));
    }
}

// Which faces of the side strip under a raised tile are drawn. The world marks the side
// neighbours at least as high as the tile (bit 0x1 the first side, on the right of the screen,
// 0x2 the second, on the left); such a neighbour covers the face on its own side, so the face
// drawn is the one on the other side, toward the lower neighbour (1 draws the right face, 2 the
// left one); else the pixels under the lower side keep whatever the buffer held before the frame.
int32_t strip_faces(uint16_t flags16) {
    return ((flags16 & 0x1) << 1) | ((flags16 & 0x2) >> 1);
}

// The tiles that hold a sparkle this frame, by their low ten bits: most sea tiles are passed over
// without looking through the sparkle slots, which zoomed out took a quarter of the walk over a
// wide sea.
std::array<uint64_t, 16> sparkle_filter{};

void fill_sparkle_filter() {
    sparkle_filter.fill(0);
    for (const int32_t t : map_view.sparkle_tiles)
        if (t != 0) sparkle_filter[size_t(t >> 6) & 15] |= uint64_t(1) << (t & 63);
}

bool may_sparkle(int32_t t) {
    return (sparkle_filter[size_t(t >> 6) & 15] >> (t & 63)) & 1;
}

// The sea's swell along a shore, by the 100-ms counter: frames of 34 images apart.
constexpr std::array<int8_t, 32> kSwell = {0, 0, 0, 1, 1, 1, 2, 2, 2, 1, 1, 1, 0, 0, 0, 0,
                                           0, 0, 1, 1, 1, 2, 2, 2, 1, 1, 1, 0, 0, 0, 0, 0};
constexpr uint32_t kPitchGroundLogic = LOGIC_PITCH_GROUND | LOGIC_DARK_GROUND | LOGIC_LEVEL;
constexpr int32_t kGm1SeaShore = 166;

// Frame offsets of pitch ground's shine over its step: the long glint of variant 0, the short
// one of the others (steps 33..47 rise 1..15).
int32_t shine_frame(int32_t variant, int32_t step) {
    static constexpr std::array<int8_t, 29> kLongGlint = {1,  2,  3,  4,  5,  6,  6,  7,  7,  8,
                                                          8,  8,  9,  9,  9,  9,  10, 10, 10, 11,
                                                          11, 12, 12, 13, 13, 14, 14, 15, 15};
    if (variant == 0) return step >= 33 && step <= 61 ? kLongGlint[size_t(step - 33)] : 0;
    return step >= 33 && step <= 47 ? step - 32 : 0;
}

// The sea's image by its shore marks: rocks foam, rising shores run their waves, a shore line
// swells.
int32_t sea_image(int32_t base, int32_t rnd, uint8_t logic2, uint16_t flags16) {
    if (logic2 & 0x8) return base + (((rnd & 15) + anim_16()) & 15);
    if (flags16 & 0x80) return base + (anim_36() + (rnd & 15) / 2) % 12;
    if (flags16 & 0x40) {
        const int32_t shore = first_image(kGm1SeaShore);
        const int32_t c = (anim_36() + (rnd & 127)) & 31;
        const int32_t cycle = base == shore + 1500 ? 6 : base == shore + 1506 ? 12 : 18;
        if (base != shore + 1500 && base != shore + 1506 && base != shore + 1518) return base;
        return c < 18 ? base + c % cycle : shore + 1488 + c % 12;
    }
    if (flags16 & 0x100) return base + 34 * kSwell[size_t(anim_32() & 31)];
    return base;
}

// The terrain image of a tile by its logic word, with the water's, sea's and pitch ground's
// animation. An animation frame the tile's sprite file does not hold leaves the still image.
int32_t terrain_image(int32_t t, uint32_t logic) {
    const WorldMap& w = world_map;
    const int32_t base = w.tile_gfx_layer[size_t(t)];
    const int32_t rnd = w.tile_random_layer[size_t(t)];
    const uint8_t logic2 = w.logic2_layer[size_t(t)];
    int32_t image = base;
    if (logic & LOGIC_SEA) {
        image = sea_image(base, rnd, logic2, w.tile_flags16_layer[size_t(t)]);
    } else if (logic & LOGIC_WATER) {
        const int32_t f = w.upper_gfx_layer[size_t(t)];
        if (logic2 & 0xc8) {
            image = base + ((f + anim_16()) & 15);
        } else if (logic2 & 0x7) {
            image = base + ((f + anim_16() / 2) & 7);
        } else if (logic2 & 0x10) {
            image = base + ((f + anim_16()) & 15);
        } else if (logic2 & 0x20) {
            image = base + (((f >> 10) + anim_16() / 2) & 7);
        }
    } else if (logic == kPitchGroundLogic) {
        // The phase word is the tile's start; the step is the view's own count.
        const int32_t variant = rnd & 7;
        const int32_t period = variant <= 1 ? 511 : variant <= 3 || variant >= 6 ? 127 : 255;
        const int32_t step = (w.upper_gfx_layer[size_t(t)] + decoration_step()) % period;
        image = base + shine_frame(variant, step);
    }
    if (image == base || !image_ok(image) || !image_ok(base) ||
        sprite_bank.image_file[size_t(image)] != sprite_bank.image_file[size_t(base)])
        return base;
    return image;
}

// The chimp's images and marks, inside the picking guard: the chimp is picked when any of its
// pixels covers the mouse.
void draw_chimp_now(int32_t row, const Chimp& c, int32_t x, int32_t y, bool queued) {
    const ChimpLook k = chimp_look(c);
    if (!k.drawn) return;
    guard_begin();
    draw_chimp_sprites(row, c, k, x, y);
    guard_end(0, row);
    draw_chimp_marks(row, c, k, x, y, queued);
}

// The cells of a grid row lie a map row apart, so each reads its own memory in every tile layer,
// and the row is too long for those reads to stay cached until the next grid row: the walk asks
// for the layer words a cell reads several cells before it gets there, and for those of the
// cell in front that the strip test reads. Full size only (see walk_rows).
constexpr int32_t kPrefetchLayerCells = 16;
void prefetch_cell_layers(int32_t t, int32_t t_front) {
    if (t <= 0 || t >= kTileCount) return;
    const WorldMap& w = world_map;
    const size_t i = size_t(t);
    ask_to_read(&w.logic_layer[i]);
    ask_to_read(&w.tile_flags16_layer[i]);
    ask_to_read(&w.tile_gfx_layer[i]);
    ask_to_read(&w.tile_random_layer[i]);
    ask_to_read(&w.logic2_layer[i]);
    ask_to_read(&w.structure_layer[i]);
    ask_to_read(&w.height_layer[i]);
    ask_to_read(&w.display_height_layer[i]);
    ask_to_read(&w.preview_layer[i]);
    ask_to_read(&w.chimp_head_layer[i]);
    ask_to_read(&w.fly_head_layer[i]);
    ask_to_read(&w.fly_reserved_layer[i]);
    ask_to_read(&w.veg_layer[i]);
    ask_to_read(&w.side_gfx_layer[i]);
    ask_to_read(&w.overlay_piece_layer[i]);
    ask_to_read(&map_view.overlay_heads[i]);
    if (t_front <= 0 || t_front >= kTileCount) return;
    ask_to_read(&w.logic_layer[size_t(t_front)]);
    ask_to_read(&w.tile_flags16_layer[size_t(t_front)]);
    ask_to_read(&w.height_layer[size_t(t_front)]);
}

// The first figure on a cell is drawn from a record of many lines, scattered over a table too
// large to stay cached: the walk asks for the lines the drawing reads a few cells ahead, once the
// cell's layer words (asked for further ahead) are at hand.
constexpr int32_t kFigureRecordCells = 8;
void ask_for_head_figure(int32_t t) {
    if (t <= 0 || t >= kTileCount) return;
    const int32_t row = world_map.chimp_head_layer[size_t(t)];
    if (row <= 0 || row >= kViewChimpRows || !ChimpTable::valid_row(row)) return;
    const Chimp& c = chimp_table[row];
    const std::array<const void*, 12> words = {
        &c.gfx_no,     &c.offset_y,     &c.draw_facing, &c.vanish,          &c.status,     &c.z,
        &c.next_chimp, &c.drawing_kind, &c.shade,       &c.nearest_fighter, &c.layer2_gm1, &c.lift};
    for (const void* word : words)
        ask_to_read(word);
}

// The frame's lines are written first by the cells of the grid rows below the one being walked:
// their diamonds and strips reach rows no earlier row drew on. Each cell asks for the lines under
// it in the rows that the grid rows two and three on first reach, so that their first stores find
// the lines at hand instead of each waiting for its own. Full size and whole rows only (a band
// drawing some columns walks few cells); a band asks only for its own rows.
constexpr int32_t kFrameRowsAhead = 16, kFrameRowsAsked = 8;
struct FrameRowsAhead {
    const uint16_t* first = nullptr;  // the first row's pixel 0
    intptr_t stride = 0;
    int32_t rows = 0;
    int32_t width = 0;
    explicit FrameRowsAhead(int32_t row_y) {
        const BlitTarget& t = frame.target;
        if (t.half_size || t.pixels == nullptr) return;
        const RowRange writable = writable_rows(t, false);
        const int32_t from = std::max(row_y + kFrameRowsAhead, writable.first);
        const int32_t end = std::min(row_y + kFrameRowsAhead + kFrameRowsAsked, writable.last);
        if (from >= end) return;
        first = t.row(from);
        stride = t.pitch / 2;
        rows = end - from;
        width = t.width;
    }
    // The lines under the cell whose left edge is at column x.
    void ask(int32_t x) const {
        if (x < 0 || x + kMapCellWidth >= width) return;
        const uint16_t* at = first + x;
        for (int32_t m = 0; m < rows; ++m, at += stride)
            ask_to_write(at);
    }
};

// The strip test of a cell looks up the cells in front of it in the grid rows up to four on,
// whose grid places no walk read since the last frame: those of the rows three and four on are
// asked for as the walk asks for the cell's layer words.
void ask_for_grid_places_in_front(int32_t q) {
    if (frame.target.half_size) return;
    const auto& grids = map_view.grids;
    for (const int32_t ahead : {602, 802})
        if (q >= 0 && size_t(q + ahead) < grids.size()) ask_to_read(&grids[size_t(q + ahead)]);
}

// The cells of the grid row being drawn that the second and third passes visit.
thread_local std::vector<int32_t> second_pass, third_pass;

// Pass 1, step: the chimps of the tile's list.
void draw_tile_chimps(int32_t t, int32_t x, int32_t row_y, int32_t ground, int32_t drop) {
    int32_t row = world_map.chimp_head_layer[size_t(t)];
    for (int32_t links = 0; row > 0 && row < kViewChimpRows && links < 64; ++links) {
        if (!ChimpTable::valid_row(row)) break;
        const Chimp& c = chimp_table[row];
        if (c.status == CHIMP_STATUS_FREE) break;
        ChimpViewWords& v = drawn_chimp_words(row);
        const int32_t next = c.next_chimp;
        // The gatehouse fade: the record starts it, the view counts its own copy down.
        if (c.vanish > 0 && v.vanish == 0) v.vanish = int16_t(c.vanish);
        if (c.vanish == 0) v.vanish = 0;
        const int32_t g = sprite_bank.image_number(c.sprite_set, c.gfx_no);
        // An enemy assassin out of sight is left out whole: not drawn and not pickable.
        if (v.vanish != 1 && g && chimp_look(c).drawn) {
            const Gm1ImageHeader& h = sprite_bank.image_headers[size_t(g)];
            const int32_t height = frame.full_heights && !frame.plan_view ? dht(c.z) : ground;
            const ChimpRect r = chimp_rect(c, x, row_y + drop, height, h.width, h.height);
            const int32_t cx = r.x, cy = r.y;
            v = {int16_t(cx),
                 int16_t(cy),
                 int16_t(r.width),
                 int16_t(r.height),
                 int16_t(cx - 6 + c.offset_x),
                 int16_t(cy - h.height - 12 + c.offset_y),
                 v.vanish,
                 1,
                 int16_t(drawing_queues().row_now),
                 int16_t(drawing_queues().column_now)};
            if (v.vanish > 1) {
                --v.vanish;
                sprite_bank.palette_file = c.sprite_set;
                sprite_bank.palette_colour = c.colour;
                sprite_bank.draw_image_shaded(c.sprite_set, c.gfx_no, cx, cy, 16);
            } else if (const int32_t delay = chimp_delay(c, t); delay >= 0) {
                drawing_queues().palette_gm1 = c.sprite_set;
                drawing_queues().palette_player = c.colour;
                map_view.queue_sprite(row, cx, cy, c.gfx_no, 0, 0, delay);
            } else {
                draw_chimp_now(row, c, cx, cy, false);
            }
        }
        if (next == row) break;
        row = next;
    }
}

// ---- Flies ----

constexpr int32_t kFlyChainLinks = 9;
constexpr int32_t kLabelFont = 18;
constexpr uint16_t kLabelColour = 0xFFFF;

int32_t tile_height(int32_t t) {
    return dht(world_map.height_layer[size_t(t)]);
}

// Where a fly stands over its tile and whether it is drawn at once or through the queues; false
// when this view leaves it out.
bool place_fly(const Fly& f, int32_t t, int32_t ground, int32_t& h, bool& queued) {
    const bool full = frame.full_heights && !frame.plan_view;
    const uint32_t logic = world_map.logic_layer[size_t(t)];
    const bool on_structure = world_map.structure_layer[size_t(t)] != 0;
    queued = false;
    switch (f.gm1) {
        case 76:
        case 201:
        case 202:
            if (frame.plan_view && f.gm1 != 202) return false;
            h = frame.full_heights ? f.z : ground;
            return true;
        case 118:
        case 134:
        case 141:
        case 144:
            queued = true;
            h = full ? f.z : ground;
            return true;
        case 135:
            queued = true;
            h = !full && f.hit_flag ? ground : f.z;
            return true;
        case 138:
            if (frame.plan_view) {
                h = ground;
            } else if (!frame.full_heights) {
                h = ground + (on_structure ? 20 : 0);
            } else {
                h = f.z + 4 + ground - tile_height(t) - (on_structure ? 10 : 0);
            }
            return true;
        case 187: {
            if (frame.plan_view) return false;
            const int32_t raised = (logic & 0x400000) ? 18 : 0;
            if (frame.full_heights) {
                h = f.z + 7 + ground - tile_height(t) + raised;
            } else {
                h = ground + (on_structure ? 20 : raised);
            }
            return true;
        }
        default:
            queued = true;
            h = f.z;
            return true;
    }
}

// Animals kept as flies, queued before the chimps and not again with the other flies.
bool is_tile_animal(const Fly& f) {
    return f.type == FLY_COW || f.type == FLY_CROW || f.type == FLY_CIRCLING;
}

bool fly_has_label(const Fly& f) {
    return f.icon_gm1 > 0 && f.icon_frame > 0;
}

void draw_fly_image(const Fly& f, int32_t x, int32_t y, int32_t shade) {
    SpriteBank& sb = sprite_bank;
    sb.palette_file = f.gm1;
    sb.palette_colour = f.owner;
    if (shade < 0) {
        sb.draw_image_highlighted(f.gm1, f.frame, x, y, f.gm1, f.second_frame,
                                  std::clamp(-1 - shade, 0, 32));
    } else if (shade > 0) {
        sb.draw_image_shaded(f.gm1, f.frame, x, y, std::min<int32_t>(shade, 32));
    } else {
        sb.draw_image(f.gm1, f.frame, x, y);
    }
}

// A marker's label: its icon and its number beside the fly.
void draw_fly_label(const Fly& f, int32_t x, int32_t y, int32_t shade) {
    // The text module writes a number through words of its own: one label at a time.
    static std::mutex text_lock;
    std::lock_guard lock(text_lock);
    sprite_bank.draw_image_shaded(f.icon_gm1, f.icon_frame, x + f.marker_pos[0],
                                  y + f.marker_pos[1], std::clamp<int32_t>(shade, 0, 32));
    text_resources.draw_number(f.marker_value, x + f.marker_pos[2], y + f.marker_pos[3], 0,
                               kLabelColour, kLabelFont, 0, 0);
}

// The fires met so far this frame, in drawing order; past the first so many, ownerless ones are
// thinned out.
thread_local int32_t fires_this_frame = 0;
constexpr int32_t kFiresBeforeThinning = 80;

// Thins out ownerless fires once a frame holds many of them; true when this one is left out.
bool fire_thinned(const Fly& f) {
    const int32_t n = fires_this_frame++;
    if (f.owner != 0 || n < kFiresBeforeThinning) return false;
    const int32_t phase = f.random & 0xff;
    return (phase & (n >= 200 ? 3 : 1)) != 0;
}

// The flies whose chain the tile heads, as the drawing meets them: animals are left to the queue
// and the walk ends at the first fire thinned out. `visit` gets each of the others.
template <class Visit>
void walk_tile_flies(int32_t t, Visit visit) {
    int32_t row = world_map.fly_head_layer[size_t(t)];
    for (int32_t links = 0; row > 0 && row < kFlyRows && links < kFlyChainLinks; ++links) {
        const Fly& f = fly_table.rows[size_t(row)];
        if (f.state == FLY_STATE_FREE || f.frame <= 0) break;
        if (is_tile_animal(f)) {
            row = f.next == row ? 0 : f.next;
            continue;
        }
        if ((f.gm1 == 118 || f.gm1 == 144) && fire_thinned(f)) break;
        visit(f);
        if (f.next == row) break;
        row = f.next;
    }
}

// Pass 1, the flies whose chain this tile heads: missiles, fire, smoke and other effects.
void draw_tile_flies(int32_t t, int32_t x, int32_t row_y, int32_t ground, int32_t drop) {
    walk_tile_flies(t, [&](const Fly& f) {
        if (f.gm1 == 118 || f.gm1 == 144) count_ambient(AMBIENT_FIRE);
        int32_t h = 0;
        bool queued = false;
        if (place_fly(f, t, ground, h, queued)) {
            const int32_t fx = x + f.screen_dx - f.anchor_x;
            const int32_t fy = row_y + drop + f.screen_dy - f.anchor_y - h;
            if (queued) {
                drawing_queues().palette_gm1 = f.gm1;
                drawing_queues().palette_player = f.owner;
                map_view.queue_sprite(QUEUE_IMAGE, fx, fy, f.frame, std::max<int32_t>(f.fade, 0),
                                      f.gm1, 0);
            } else if (!(fly_has_label(f) && map_view.zoom)) {
                draw_fly_image(f, fx, fy, f.fade);
            }
        }
    });
}

// A trade marker's label fades frame by frame between the fly code's steps; the view keeps the
// faded shade, the record keeps the fly code's.
int32_t marker_shade(int32_t row, const Fly& f) {
    if (f.type != FLY_MARKER_TRADE && f.type != FLY_MARKER_TRADE_2) return f.fade;
    if (row <= 0 || row >= kViewMarkerRows) return f.fade;
    int16_t& seen = drawn_word(map_view.marker_shade_seen, row);
    int16_t& shade = drawn_word(map_view.marker_shade, row);
    if (f.fade != seen) {
        seen = shade = f.fade;
    } else {
        shade = int16_t(std::max(shade - 2, 0));
    }
    return shade;
}

// Pass 1, the reserved flies (the info markers) over this tile, drawn at once with their labels.
// A link to a fly standing elsewhere ends the walk; the chain itself is the fly table's to mend.
// `visit` gets the row and record of each one with a picture.
template <class Visit>
void walk_tile_reserved_flies(int32_t t, Visit visit) {
    int32_t row = world_map.fly_reserved_layer[size_t(t)];
    for (int32_t links = 0; row > 0 && row < kReservedFlyRows && links < kFlyChainLinks; ++links) {
        const Fly& f = fly_table.rows[size_t(row)];
        if (f.state == FLY_STATE_FREE || f.tile != t) break;
        if (f.frame > 0) visit(row, f);
        if (f.next == row) break;
        row = f.next;
    }
}

void draw_tile_reserved_flies(int32_t t, int32_t x, int32_t row_y, int32_t drop) {
    walk_tile_reserved_flies(t, [&](int32_t row, const Fly& f) {
        const int32_t fx = x + f.screen_dx - f.anchor_x;
        const int32_t fy = row_y + drop + f.screen_dy - f.anchor_y - f.z;
        const int32_t shade = marker_shade(row, f);
        draw_fly_image(f, fx, fy, shade);
        if (fly_has_label(f)) draw_fly_label(f, fx, fy, shade);
    });
}

// Pass 1, before the chimps: cows, crows and seagulls walk or sit on the tile and go through the
// queue so the rows in front do not cut them. `visit` gets each one with a picture.
template <class Visit>
void walk_tile_animals(int32_t t, Visit visit) {
    int32_t row = world_map.fly_head_layer[size_t(t)];
    for (int32_t links = 0; row > 0 && row < kFlyRows && links < kFlyChainLinks; ++links) {
        const Fly& f = fly_table.rows[size_t(row)];
        if (f.state == FLY_STATE_FREE) break;
        if (is_tile_animal(f) && f.frame > 0) visit(f);
        if (f.next == row) break;
        row = f.next;
    }
}

void queue_tile_animals(int32_t t, int32_t x, int32_t row_y, int32_t h, int32_t drop) {
    walk_tile_animals(t, [&](const Fly& f) {
        drawing_queues().palette_gm1 = f.gm1;
        drawing_queues().palette_player = f.owner;
        map_view.queue_sprite(QUEUE_IMAGE, x + f.screen_dx - f.anchor_x,
                              row_y + drop + f.screen_dy - f.anchor_y - h, f.frame, 0, f.gm1, 0);
    });
}

void draw_big_veg(int32_t t, int32_t x, int32_t row_y, int32_t ground) {
    const int32_t id = world_map.veg_layer[size_t(t)];
    if (id < 1 || id >= 2000 || id >= kVegRows) return;
    // The veg record names its picture: the tree's growth stage, its sway, its fall.
    const Veg& v = veg_table.rows[size_t(id)];
    if (v.state == VEG_STATE_FREE || v.gm1 <= 0 || v.frame <= 0) return;
    if (!sprite_bank.image_number(v.gm1, v.frame)) return;
    // Trees on screen bring the wind in their leaves and the birds.
    count_ambient(AMBIENT_WIND);
    count_ambient(AMBIENT_BIRDS);
    // A tree is tall: it goes through the queue so the rows in front do not cut its trunk.
    drawing_queues().palette_gm1 = v.gm1;
    drawing_queues().palette_player = 0;
    map_view.queue_sprite(QUEUE_IMAGE, x - v.anchor_x + 14, row_y - v.anchor_y - ground + 6,
                          v.frame, 0, v.gm1, 0);
}

// The image a raised tile's side strip starts from, and whether its second image is aligned to
// the bottom of a 160-row image.
struct StripSource {
    int32_t image;
    bool strip_a;
};
inline StripSource strip_source(int32_t t, uint32_t logic, uint16_t flags16) {
    const WorldMap& w = world_map;
    if (logic & LOGIC_WALL)
        return {w.structure_layer[size_t(t)] ? w.side_gfx_layer[size_t(t)]
                                             : w.upper_gfx_layer[size_t(t)],
                false};
    const bool strip_a = (flags16 & 0x800) != 0;
    if (logic & LOGIC_WATER) return {water_strip_image(w.side_gfx_layer[size_t(t)]), strip_a};
    return {w.side_gfx_layer[size_t(t)], strip_a};
}

// Ground height and drop of a tile without a placement preview as pass 1 draws it; -1 for a
// border tile.
int32_t drawn_ground(int32_t t, int32_t& drop) {
    const WorldMap& w = world_map;
    const uint32_t logic = w.logic_layer[size_t(t)];
    drop = 0;
    if (t == 0 || (logic & LOGIC_OFF_MAP)) return -1;
    if (frame.plan_view) return 8;
    const uint16_t flags16 = w.tile_flags16_layer[size_t(t)];
    const int32_t h = w.height_layer[size_t(t)];
    drop = (flags16 & 0x20) ? kDrop : 0;
    if (logic & LOGIC_SEA) return (logic & LOGIC_PITCH) && !(flags16 & 0x2000) ? dht(h + 4) : 0;
    if ((logic & LOGIC_PITCH) && !(flags16 & 0x2000)) return dht(h + 4);
    if ((logic & LOGIC_CRENEL) && (flags16 & kEdgePieceFlags) && !(logic & LOGIC_WATER))
        return dht(h - 8);
    return dht(h);
}

// How far the pictures of what flies over tile t and of the tree on it reach from its cell (up,
// down, left, right of the cell whose left edge is at x, on the grid row at row_y), raised into
// `reach`: worked out from the records as pass 1 and the queues place them, without drawing. A
// frame drawn in part lets a cell whose flies or tree changed reach that far and little more.
// False when something there is drawn with more than its picture (a marker's label, a placement
// preview) or from words the walk takes on the way (animals on a building at full heights, a
// small plant), which only the drawing measures.
bool reach_of_tile_sprites(int32_t t, int32_t x, int32_t row_y, std::array<int32_t, 4>& reach) {
    const WorldMap& w = world_map;
    int32_t drop = 0;
    const int32_t ground = drawn_ground(t, drop);
    if (ground < 0 || w.preview_layer[size_t(t)] != 0) return false;
    auto add = [&](int32_t gm1, int32_t frame_no, int32_t left, int32_t top) {
        const int32_t g = sprite_bank.image_number(gm1, frame_no);
        if (!image_ok(g)) return;
        const Gm1ImageHeader& h = sprite_bank.image_headers[size_t(g)];
        reach[0] = std::max(reach[0], row_y - top);
        reach[1] = std::max(reach[1], top + h.height - row_y);
        reach[2] = std::max(reach[2], x - left);
        reach[3] = std::max(reach[3], left + h.width - x - kMapCellWidth);
    };
    bool told = true;
    // The walk counts the fires it meets; this look is no part of the frame's count.
    const int32_t fires = fires_this_frame;
    walk_tile_flies(t, [&](const Fly& f) {
        int32_t h = 0;
        bool queued = false;
        if (!place_fly(f, t, ground, h, queued)) return;
        if (!queued && fly_has_label(f) && map_view.zoom) return;
        add(f.gm1, f.frame, x + f.screen_dx - f.anchor_x,
            row_y + drop + f.screen_dy - f.anchor_y - h);
    });
    fires_this_frame = fires;
    const uint32_t logic = w.logic_layer[size_t(t)];
    const bool raised =
        frame.full_heights && !frame.plan_view && (logic & (LOGIC_STRUCTURE | LOGIC_WALL));
    walk_tile_animals(t, [&](const Fly& f) {
        if (raised) told = false;
        add(f.gm1, f.frame, x + f.screen_dx - f.anchor_x,
            row_y + drop + f.screen_dy - f.anchor_y - ground);
    });
    walk_tile_reserved_flies(t, [&](int32_t, const Fly& f) {
        if (fly_has_label(f)) told = false;
        add(f.gm1, f.frame, x + f.screen_dx - f.anchor_x,
            row_y + drop + f.screen_dy - f.anchor_y - f.z);
    });
    if (const int32_t id = w.veg_layer[size_t(t)]; id >= 2000) {
        told = false;
    } else if (id >= 1 && id < kVegRows) {
        const Veg& v = veg_table.rows[size_t(id)];
        if (v.state != VEG_STATE_FREE && v.gm1 > 0 && v.frame > 0)
            add(v.gm1, v.frame, x - v.anchor_x + 14, row_y + drop - v.anchor_y - ground + 6);
    }
    return told;
}

// The faces of a strip (strip_faces' modes, one bit each) that cover what a tile's diamond
// covers of the strip behind it, by the tile's place among the six in front: the tile on the
// left in front needs its right face, the one on the right its left face, the one straight in
// front both.
constexpr uint32_t kRightFace = 1u << 0 | 1u << 1, kLeftFace = 1u << 0 | 1u << 2;
constexpr uint32_t kBothFaces = 1u << 0;

// Whether a tile drawn later, whose diamond stands at `g` and at the drop asked about
// (drawn_ground), covers at least what its diamond would cover lying at `ground`: its diamond is
// drawn and lies there, or higher with its own strip drawing its first rows down at least as far
// on the faces given. `row_y` is the tile's grid row's.
bool covers_as_level(int32_t t, int32_t row_y, int32_t g, int32_t ground, int32_t drop,
                     uint32_t faces) {
    const WorldMap& w = world_map;
    const uint32_t logic = w.logic_layer[size_t(t)];
    const int32_t top = w.display_height_layer[size_t(t)];
    if ((top == 255 && !(logic & LOGIC_SEA)) || w.preview_layer[size_t(t)] != 0) return false;
    const int32_t image = terrain_image(t, logic);
    if (!image_ok(image) || sprite_bank.image_sizes[size_t(image)] < kTileDiamondBytes)
        return false;
    if (g == ground) return true;
    // Raised by `rise`: the strip (pass 1 draws it as the tile is inner) must draw its first
    // `rise` rows whole on the faces that matter, below a diamond whose top is in the clip. Only
    // strips whose first image holds those rows are trusted.
    const int32_t rise = g - ground;
    if ((logic & LOGIC_SEA) || top < rise || top >= 255) return false;
    const uint16_t flags16 = w.tile_flags16_layer[size_t(t)];
    if (!((faces >> strip_faces(flags16)) & 1)) return false;
    if (row_y + drop - g < clip_rows(frame.target, frame.target.half_size).first) return false;
    const StripSource source = strip_source(t, logic, flags16);
    if (source.strip_a || !image_ok(source.image) || !image_ok(source.image + 1)) return false;
    const StripImage first{{sprite_bank.image_data(source.image),
                            size_t(sprite_bank.image_sizes[size_t(source.image)])},
                           sprite_bank.image_headers[size_t(source.image)].height};
    return strip_b_rows_from_first_image(first) >= rise;
}

// The tile at a place of the view-order grids; 0 outside them.
int32_t grid_cell(int32_t q) {
    return q >= 0 && q < int32_t(map_view.grids.size()) ? map_view.grids[size_t(q)] : 0;
}

// How many leading rows of a strip are sure to be drawn over later. The diamonds of the two
// cells of the next grid row and of the cell two grid rows down, lying level with this tile,
// cover every pixel of its first 16 strip rows; the three cells below those cover the next 16.
// A cell standing higher covers as much when its own strip reaches down past where its diamond
// would lie level. `front` is the grid place of the cell drawn, or -1 when the six cells in front
// of it (200, 201 and 401 places on, and those 401 further) are not all drawn as inner cells of
// this frame; `row_y` is its grid row's, `rows` its strip's. The grounds and drops of three
// cells are compared before anything else is looked up: most strips stop there.
int32_t strip_rows_covered(int32_t row_y, int32_t ground, int32_t drop, int32_t rows,
                           int32_t front) {
    struct InFront {
        int32_t place, rows;
        uint32_t faces;
    };
    static constexpr std::array<InFront, 6> kFront = {{{200, 1, kRightFace},
                                                       {201, 1, kLeftFace},
                                                       {401, 2, kBothFaces},
                                                       {601, 3, kRightFace},
                                                       {602, 3, kLeftFace},
                                                       {802, 4, kBothFaces}}};
    if (front < 0) return 0;
    int32_t covered = 0;
    for (size_t band = 0; band < 2 && covered < rows; ++band) {
        std::array<int32_t, 3> cells{}, grounds{};
        for (size_t i = 0; i < 3; ++i) {
            cells[i] = grid_cell(front + kFront[3 * band + i].place);
            int32_t d = 0;
            grounds[i] = cells[i] == 0 ? -1 : drawn_ground(cells[i], d);
            if (grounds[i] < ground || d != drop) return covered;
        }
        for (size_t i = 0; i < 3; ++i) {
            const InFront& f = kFront[3 * band + i];
            if (!covers_as_level(cells[i], row_y + 8 * f.rows, grounds[i], ground, drop, f.faces))
                return covered;
        }
        covered += 16;
    }
    return covered;
}

// In a network game only the sites of the local player's team are marked.
bool moat_mark_shown(int32_t t) {
    if (!net_session.in_network_game()) return true;
    const int32_t site = world_map.find_moat_site(t);
    return site > 0 &&
           players.same_team(world_map.moat_sites[size_t(site)].player, net_session.local_slot);
}

int32_t anchor_x(int32_t gm1) {
    return gm1 > 0 && gm1 < kMaxGm1Files ? sprite_bank.gm1_headers[size_t(gm1)].anchor_x : 0;
}
int32_t anchor_y(int32_t gm1) {
    return gm1 > 0 && gm1 < kMaxGm1Files ? sprite_bank.gm1_headers[size_t(gm1)].anchor_y : 0;
}

// The icon the map input asked for, at the mouse. The stone read-out is drawn at full size in
// both zooms; the icons follow the zoom.
void draw_cursor_icon(const MapCursorIcon& c, int32_t mouse_x, int32_t mouse_y) {
    SpriteBank& sb = sprite_bank;
    const MapView& v = map_view;
    const int32_t mx = v.view_offset_x + (v.zoom ? 2 * mouse_x + 160 : mouse_x);
    const int32_t my = v.view_offset_y + (v.zoom ? 2 * mouse_y : mouse_y);
    const int32_t ix = mx - anchor_x(c.gm1), iy = my - anchor_y(c.gm1);
    switch (c.kind) {
        case 1:
            sb.draw_image(kGm1Cursors, kBlockedFrame, mx - anchor_x(kGm1Cursors),
                          my - anchor_y(kGm1Cursors) + 45);
            break;
        case 3:
            sb.draw_image_shaded(c.gm1, c.frame + c.step + 16, ix, iy, 21);
            [[fallthrough]];
        case 2:
            sb.draw_image(c.gm1, c.frame + c.step, ix, iy);
            break;
        case 4:
            sb.draw_image(c.gm1, c.frame, mx - 8, my - 8);
            break;
        case 5: {
            const int32_t f = c.frame + (c.cycle > 0 ? c.counter % c.cycle : 0);
            sb.draw_image_highlighted(c.gm1, f, ix, iy, c.gm1, f + c.cycle, 8);
            break;
        }
        case 1000: {
            const int32_t saved = sb.half_size;
            sb.half_size = 0;
            const int32_t vx = v.view_offset_x + mouse_x, vy = v.view_offset_y + mouse_y;
            // The line is paid in its own goods: a wooden wall counts down the wood, and only
            // the stone has an icon of its own.
            const int32_t goods = c.wall_goods;
            if (goods == GOODS_STONE) sb.draw_image(kGm1Icons2, kStoneIconFrame, vx + 28, vy + 4);
            const int32_t slot = net_session.local_slot;
            const int32_t held = slot >= 0 && slot < kPlayerRows ? players[slot].goods[goods] : 0;
            char text[24];
            std::snprintf(text, sizeof text, "(%d)", held - c.wall_cost);
            text_resources.draw_text(text, vx + 60, vy + 7, 0, kLabelColour, kLabelFont, 0, 0);
            sb.half_size = saved;
            break;
        }
        default:
            break;
    }
}

// The edge piece the tile-graphics refresher laid on a tile at the foot of a wall: one of the
// castle file's pieces, standing at the height of the lowest wall beside (the tile's second image
// word); the back piece is cut where it would reach below that wall's shown ground.
void draw_edge_piece(int32_t t, int32_t x, int32_t row_y, int32_t drop, uint16_t flags16) {
    const WorldMap& w = world_map;
    const int32_t image = w.overlay_piece_layer[size_t(t)];
    if (image <= 0) return;
    const int32_t h = w.upper_gfx_layer[size_t(t)];
    const int32_t d = -dht(h);
    SpriteBank& sb = sprite_bank;
    sb.palette_file = kGm1Castle;
    sb.palette_colour = 0;
    if (flags16 & 0x40) {
        sb.draw_image(kGm1Castle, image, x, row_y + d + drop + 7);
    } else if (flags16 & 0x80) {
        const int32_t g = sb.image_number(kGm1Castle, image);
        if (!g) return;
        const int32_t height = sb.image_headers[size_t(g)].height;
        const int32_t top = row_y + d - height + drop + 98;
        const int32_t rows = height - (h - dht(h));
        if (rows <= 0) return;
        sb.save_map_clip_rows();
        sb.set_map_clip_rows(std::max(sb.map_first_row, top),
                             std::min(sb.map_last_row, top + rows));
        sb.draw_image(kGm1Castle, image, x, top);
        sb.restore_map_clip_rows();
    } else if (flags16 & 0x100) {
        sb.draw_image(kGm1Castle, image, x + 16, row_y + d + drop);
    } else if (flags16 & 0x200) {
        sb.draw_image(kGm1Castle, image, x, row_y + d + drop - 1);
    }
}

// The strip pass 1 draws under a raised tile, less the rows the tiles in front cover.
void draw_tile_strip(int32_t t, uint32_t logic, uint16_t flags16, int32_t x, int32_t row_y,
                     int32_t ground, int32_t drop, int32_t top, int32_t front, int32_t marker) {
    const WorldMap& w = world_map;
    // The strip of a cell of a neighbour's row, in a frame drawn whole in bands, that lies wholly
    // outside the band's rows draws nothing there, and what it reached and was heard is the
    // row's own band's to note: which of its rows the cells in front cover is not asked.
    if (const DrawBand* band = drawing_band();
        band && band->draws_whole_frame && !band->owns && top > 0 && top < 255 && !marker) {
        const int32_t first = row_y + drop - ground + 9;
        if (rows_not_drawn(first, first + top + 7)) return;
    }
    // Zoomed out a strip writes a quarter of its pixels: drawing the rows that the tiles in front
    // cover again costs less than finding them.
    const int32_t covered = top > 0 && top < 255 && !frame.plan_view && !frame.target.half_size &&
                                    map_view.debug_tile_display == 0 && row_y + drop - ground >= 0
                                ? strip_rows_covered(row_y, ground, drop, top, front)
                                : 0;
    if (top > covered && top < 255 && !frame.plan_view) {
        if ((logic & LOGIC_WATER) && !(logic & LOGIC_WALL)) {
            const int32_t n = w.side_gfx_layer[size_t(t)] - first_image(kGm1Cliffs);
            if (n > 32 && n <= 50 && top > 32 && row_y - top < display.height - 160)
                count_ambient(AMBIENT_WATERFALL);
        }
        const StripSource strip = strip_source(t, logic, flags16);
        draw_strip(strip.image, strip_faces(flags16), strip.strip_a, x, row_y, ground, drop, top,
                   covered);
        if (marker)
            sprite_bank.draw_image_shaded(kGm1Floats, marker + 8, x, row_y + drop - ground + 9,
                                          kMarkLevel);
    }
}

// Bare ground: no water, wall, pitch, crenel or marked site, nothing standing, walking, flying
// or growing on the tile, no placement preview or mark over it, and a picture that does not move.
// Most cells of a frame are such; pass 1 draws them without asking after the rest. Nearly every
// cell asks, so the question is answered inline.
constexpr uint32_t kNotBareLogic = LOGIC_OFF_MAP | LOGIC_SEA | LOGIC_WATER | LOGIC_WALL |
                                   LOGIC_PITCH | LOGIC_CRENEL | LOGIC_MOAT_SITE;
[[gnu::always_inline]] inline bool bare_ground(int32_t t, uint32_t logic, uint16_t flags16) {
    const WorldMap& w = world_map;
    const size_t i = size_t(t);
    return !(logic & kNotBareLogic) && logic != kPitchGroundLogic && !(flags16 & kEdgePieceFlags) &&
           !frame.plan_view && map_view.debug_tile_display == 0 &&
           (w.structure_layer[i] | w.chimp_head_layer[i] | w.fly_head_layer[i] |
            w.fly_reserved_layer[i] | w.veg_layer[i]) == 0 &&
           w.preview_layer[i] == 0 && map_view.overlay_heads[i] == 0;
}

// Whether bare ground on the tile, a cell of the grid row at row_y, draws nothing on the full-size
// rows first .. last - 1: its diamond and the strip under it are all it draws, unless its picture
// has a tall part.
bool bare_ground_clear_of(int32_t t, int32_t row_y, int32_t first, int32_t last) {
    const WorldMap& w = world_map;
    const size_t i = size_t(t);
    const uint32_t logic = w.logic_layer[i];
    const uint16_t flags16 = w.tile_flags16_layer[i];
    if (!bare_ground(t, logic, flags16)) return false;
    const int32_t image = w.tile_gfx_layer[i];
    if (image_ok(image) && sprite_bank.image_headers[size_t(image)].has_upper_part) return false;
    const int32_t top = row_y + ((flags16 & 0x20) ? kDrop : 0) - dht(w.height_layer[i]);
    const int32_t strip = w.display_height_layer[i];
    const int32_t bottom = top + TERRAIN_TILE_HEIGHT + (strip > 0 && strip < 255 ? strip : 0);
    return top >= last || bottom <= first;
}

// Pass 1 of bare ground (bare_ground): the diamond, any tall part of the terrain picture, and the
// strip.
void draw_bare_ground(int32_t t, uint32_t logic, uint16_t flags16, int32_t x, int32_t row_y,
                      bool inner, int32_t front) {
    const WorldMap& w = world_map;
    const int32_t image = w.tile_gfx_layer[size_t(t)];
    const int32_t ground = dht(w.height_layer[size_t(t)]);
    const int32_t top = w.display_height_layer[size_t(t)];
    const int32_t drop = (flags16 & 0x20) ? kDrop : 0;
    SpriteQueues& queues = drawing_queues();
    queues.palette_player = queues.palette_gm1 = 0;
    if (!inner) return;
    if (top != 255) draw_diamond(image, x, row_y, ground, drop);
    draw_tall_part(image, x, row_y + drop - ground, false, 0);
    draw_tile_strip(t, logic, flags16, x, row_y, ground, drop, top, front, 0);
}

// Zoomed out, an inner cell that pass 1 draws as a diamond and the strip under it and nothing
// else: bare ground (bare_ground), or open sea or river water with nothing on it, no sparkle and
// no fall, whose picture has no tall part. Drawn as pass 1 draws it, with what it hears, the
// counters it reads and the rows it reaches noted the same way, but the diamond and the strip in
// one call from their half forms: most cells of a zoomed-out frame are such, and each then costs
// little more than its copies; one lying wholly below or above the clip or the band draws
// nothing, as in pass 1. False, with nothing drawn or heard, for any other cell and for one whose
// diamond or strip is not drawn from a form (no diamond, a strip-a strip, no room for a form, the
// clip's or the band's edge): pass 1 draws it.
bool draw_plain_cell_from_forms(int32_t t, int32_t x, int32_t row_y, const HalfCellWindow& window) {
    const WorldMap& w = world_map;
    const size_t i = size_t(t);
    const uint32_t logic = w.logic_layer[i];
    const uint16_t flags16 = w.tile_flags16_layer[i];
    constexpr uint32_t kNotPlainWater = kNotBareLogic & ~(LOGIC_SEA | LOGIC_WATER);
    const bool water = (logic & (LOGIC_SEA | LOGIC_WATER)) != 0;
    if (water ? (logic & kNotPlainWater) != 0 : !bare_ground(t, logic, flags16)) return false;
    if (water && ((w.structure_layer[i] | w.chimp_head_layer[i] | w.fly_head_layer[i] |
                   w.fly_reserved_layer[i] | w.veg_layer[i]) != 0 ||
                  w.preview_layer[i] != 0 || map_view.overlay_heads[i] != 0 ||
                  ((logic & LOGIC_SEA) && may_sparkle(t))))
        return false;
    const bool sea = (logic & LOGIC_SEA) != 0;
    // A strip-a strip, or a river tile at a wall's foot with its edge piece.
    if ((flags16 & 0x800) || (!sea && (flags16 & kEdgePieceFlags))) return false;
    const int32_t top = sea ? 8 : w.display_height_layer[i];
    const int32_t image = water ? terrain_image(t, logic) : w.tile_gfx_layer[i];
    if (top == 255) return false;
    TileDrawState s{};
    s.tile_x = x;
    s.tile_base_row = row_y + ((flags16 & 0x20) ? kDrop : 0);
    s.tile_elevation = sea ? 0 : dht(w.height_layer[i]);
    s.strip_rows = top;
    s.strip_mode = strip_faces(flags16);
    const int32_t diamond_top = s.diamond_top();
    int32_t strip = 0;
    if (top > 0) {
        const int32_t side = w.side_gfx_layer[i];
        // A river's fall is heard: pass 1 draws it.
        if (water && !sea && top > 32 && side - first_image(kGm1Cliffs) > 32 &&
            side - first_image(kGm1Cliffs) <= 50)
            return false;
        strip = water ? water_strip_image(side) : side;
    }
    auto drawn_plainly = [&] {
        return image_ok(image) && !sprite_bank.image_headers[size_t(image)].has_upper_part &&
               sprite_bank.image_sizes[size_t(image)] >= kTileDiamondBytes &&
               (top == 0 || (image_ok(strip) && image_ok(strip + 1)));
    };
    const int32_t parity = diamond_top & 1;
    // The diamond's 16 rows, and a strip's chevrons reaching seven rows below its last row.
    const int32_t cell_end = diamond_top + TERRAIN_TILE_HEIGHT + top;
    if (diamond_top >= std::min(window.clip_last, window.end) || cell_end <= window.first) {
        // Below the clip or the band the diamond is not drawn and its strip, which starts lower
        // still, writes nothing; above them neither writes a row. The rows under the view's foot
        // and those about a band, walked for what stands tall on them or reaches into the band,
        // are mostly such cells.
        if (!drawn_plainly()) return false;
    } else if (!blit_tile_cell_from_cell_form(
                   window, s, sprite_bank.cell_half_form(image, strip, parity, s.strip_mode, top),
                   strip)) {
        // The cell's form (an image has none that pass 1 would not draw so), else the diamond's
        // and the strip's (the strip's first row lies on the other parity).
        if (!drawn_plainly() ||
            !blit_tile_cell_from_half_forms(
                frame.target, s, sprite_bank.diamond_half_form(image, parity),
                top > 0 ? sprite_bank.strip_half_form(strip, parity ^ 1) : nullptr))
            return false;
    }
    // As pass 1 leaves a cell's words.
    SpriteQueues& queues = drawing_queues();
    queues.column_now = x;
    queues.palette_player = queues.palette_gm1 = 0;
    if (sea) {
        count_ambient(AMBIENT_SEA);
        note_sparkles_read();
    } else if (water) {
        count_ambient(AMBIENT_RIVER);
    }
    SpriteBank::watch_rows(diamond_top, cell_end);
    return true;
}

// draw_plain_cell_from_forms for the cell of grid row l at x, which a band of a frame drawn whole
// notes among its far cells when it reaches far.
bool draw_plain_cell(int32_t t, int32_t x, int32_t row_y, int32_t l, DrawBand* band,
                     const HalfCellWindow& window) {
    if (!band || !band->draws_whole_frame) return draw_plain_cell_from_forms(t, x, row_y, window);
    const int32_t up = SpriteBank::watched_up, down = SpriteBank::watched_down;
    SpriteBank::watched_up = SpriteBank::watched_down = 0;
    const bool drawn = draw_plain_cell_from_forms(t, x, row_y, window);
    if (drawn) band->note_far_cell(l, x, SpriteBank::watched_up, SpriteBank::watched_down);
    SpriteBank::watched_up = std::max(up, SpriteBank::watched_up);
    SpriteBank::watched_down = std::max(down, SpriteBank::watched_down);
    return drawn;
}

// Terrain and what stands on the tile; `front` is the cell's grid place when the cells that cover
// the lower part of its cell (next grid row left and right, two grid rows down) are drawn as
// inner cells of this frame, else -1.
void pass_1(int32_t t, int32_t x, int32_t row_y, bool inner, int32_t front) {
    WorldMap& w = world_map;
    const uint32_t logic = w.logic_layer[size_t(t)];
    if (t == 0 || (logic & LOGIC_OFF_MAP)) {
        draw_diamond(first_image(kGm1TileData) + kBorderFrame - 1, x, row_y, 0, 0);
        return;
    }
    const uint16_t flags16 = w.tile_flags16_layer[size_t(t)];
    if (bare_ground(t, logic, flags16))
        return draw_bare_ground(t, logic, flags16, x, row_y, inner, front);
    // The sea and the rivers on screen are heard.
    if (logic & LOGIC_SEA) {
        count_ambient(AMBIENT_SEA);
    } else if (logic & LOGIC_WATER) {
        count_ambient(AMBIENT_RIVER);
    }
    int32_t image = terrain_image(t, logic);
    if (const int32_t row = w.structure_layer[size_t(t)])
        image = MapView::structure_tile_image(row, image);
    int32_t ground = dht(w.height_layer[size_t(t)]);
    // The ground in a crenel's corner lies a step below the crenel's own height.
    if ((logic & LOGIC_CRENEL) && (flags16 & kEdgePieceFlags) &&
        !(logic & (LOGIC_SEA | LOGIC_WATER)))
        ground = dht(w.height_layer[size_t(t)] - 8);
    int32_t top = w.display_height_layer[size_t(t)];
    int32_t drop = (flags16 & 0x20) ? kDrop : 0;
    if (logic & LOGIC_SEA) ground = 0, top = 8;
    const int32_t debug = debug_tile_image(t, frame.rotation);
    if (debug) image = debug;
    if (frame.plan_view) {
        ground = 8, top = 0, drop = 0;
        if (!debug) image = plan_image(t, image);
    }
    // The placement preview stands in for the terrain; a moat site shows its mark while the map
    // input asks for the marks.
    int32_t marker = 0;
    if (const uint16_t preview = w.preview_layer[size_t(t)]) {
        image = preview;
        if ((logic & LOGIC_WALL) && !frame.plan_view) ground = dht(w.base_height_layer[size_t(t)]);
    } else if ((logic & LOGIC_MOAT_SITE) && map_view.show_moat_marks && moat_mark_shown(t)) {
        marker = kMoatMark;
    }
    // A ditch of pitch not yet lit shows level with the ground it was dug in.
    if ((logic & LOGIC_PITCH) && !(flags16 & 0x2000) && !frame.plan_view)
        ground = dht(w.height_layer[size_t(t)] + 4);
    const int32_t structure = w.structure_layer[size_t(t)];
    SpriteQueues& queues = drawing_queues();
    queues.palette_player = queues.palette_gm1 = 0;
    if (structure) guard_begin();
    if (inner && top != 255) {
        draw_diamond(image, x, row_y, ground, drop);
        if (marker)
            sprite_bank.draw_image_shaded(kGm1Floats, marker, x, row_y + drop - ground, kMarkLevel);
    }
    if (inner && !structure && !marker) draw_tall_part(image, x, row_y + drop - ground, false, 0);
    if (logic & LOGIC_SEA) note_sparkles_read();
    for (int32_t i = 0; (logic & LOGIC_SEA) && may_sparkle(t) && i < kSparkleSlots; ++i) {
        if (map_view.sparkle_tiles[size_t(i)] != t) continue;
        sprite_bank.draw_image(
            kGm1Sparkles,
            map_view.sparkle_ages[size_t(i)] + 1 + (w.tile_random_layer[size_t(t)] & 3) * 8,
            x - anchor_x(kGm1Sparkles) + 15, row_y - anchor_y(kGm1Sparkles) + 7);
    }
    if (structure) guard_end(structure, 0);
    if ((flags16 & kEdgePieceFlags) && !structure && !(logic & (LOGIC_SEA | LOGIC_CRENEL)) &&
        !frame.plan_view && (w.preview_layer[size_t(t)] == 0 || marker))
        draw_edge_piece(t, x, row_y, drop, flags16);
    // Marks and animals stand on top of what is built here when heights are shown. Most tiles
    // have neither: the walk asks before working out the height.
    const bool marks = map_view.overlay_heads[size_t(t)] != 0;
    if (marks || w.fly_head_layer[size_t(t)] != 0) {
        int32_t h = ground;
        if (frame.full_heights && !frame.plan_view) {
            if (logic & LOGIC_STRUCTURE) {
                h += structure_table.get_structure_top_height(structure);
            } else if (logic & LOGIC_WALL) {
                h += !structure ? 4 : structure_table.structure_type(structure) == 47 ? 6 : 20;
            }
        }
        if (marks)
            map_view.draw_tile_overlays(t, OVERLAY_PASS_1, x, row_y + drop, h,
                                        (flags16 & 0x10) != 0);
        queue_tile_animals(t, x, row_y, h, drop);
    }
    draw_tile_chimps(t, x, row_y, ground, drop);
    SpriteBank::watching_sprites = true;
    draw_tile_flies(t, x, row_y, ground, drop);
    draw_tile_reserved_flies(t, x, row_y, drop);
    SpriteBank::watching_sprites = false;
    draw_big_veg(t, x, row_y + drop, ground);
    if (inner) draw_tile_strip(t, logic, flags16, x, row_y, ground, drop, top, front, marker);
}

// The footprint corner nearest the viewer, where a drawbridge's raised deck is drawn from.
int32_t front_corner(const Structure& s, int32_t rotation) {
    const int32_t far = std::max(0, s.size - 1);
    int32_t x = s.tile_x, y = s.tile_y;
    switch (rotation) {
        case 0:
            x += far, y += far;
            break;
        case 6:
            x += far;
            break;
        case 2:
            y += far;
            break;
        default:
            break;
    }
    if (x < 0 || y < 0 || x >= kMapRows || y >= kMapRows) return -1;
    return map_rows.tile_index(x, y);
}

// The structure's animation layer, workers and marks, from the tiles its anchor marks name
// (the tile-graphics refresher sets them): 0x8 the workers, 0x4 the effects.
void draw_structure_parts(int32_t structure, int32_t t, uint16_t flags16, int32_t x, int32_t row_y,
                          int32_t drop, int32_t ground) {
    if (structure <= 0 || structure >= kStructureRows || structure >= structure_table.row_limit)
        return;
    const Structure& s = structure_table[structure];
    if (s.state == STRUCT_STATE_FREE) return;
    const bool bridge = s.type == STRUCT_DRAWBRIDGE;
    const uint16_t anchors = flags16 & (kEffectsAnchor | kWorkersAnchor);
    if (bridge && frame.full_heights && t == front_corner(s, frame.rotation))
        map_view.draw_structure_overlay(structure, x + 16, row_y + drop + 24, t, true);
    if (bridge && anchors) {
        map_view.draw_structure_overlay(structure, x + 16, row_y + drop + 40, t, true);
        return;
    }
    if (anchors & kWorkersAnchor)
        map_view.draw_structure_workers(structure, x, row_y + drop - ground, t);
    if (anchors & kEffectsAnchor) map_view.draw_structure_effects(structure, x, row_y + drop, t);
}

// The structure standing on the tile: its footprint piece's tall part and, from its anchor
// tile, its moving parts.
void pass_2(int32_t t, int32_t x, int32_t row_y, bool inner) {
    WorldMap& w = world_map;
    const int32_t structure = w.structure_layer[size_t(t)];
    const uint16_t flags16 = w.tile_flags16_layer[size_t(t)];
    const int32_t drop = (flags16 & 0x20) && !frame.plan_view ? kDrop : 0;
    const int32_t ground = frame.plan_view ? 8 : dht(w.height_layer[size_t(t)]);
    if (structure) {
        guard_begin();
        // The plan view lays most structures flat; only those it draws as terrain stand up.
        const bool flat = frame.plan_view && plan_image(t, 0) != 0;
        if (inner && !flat)
            draw_tall_part(MapView::structure_tile_image(structure, w.tile_gfx_layer[size_t(t)]), x,
                           row_y + drop - ground, false, 0);
        if (!frame.plan_view) draw_structure_parts(structure, t, flags16, x, row_y, drop, ground);
        guard_end(structure, 0);
    }
    // A pitch ditch the troops are ordered to fire shows its icon once.
    if (order_mark_read(map_view.order_ditch_marks[size_t(t)])) {
        if (w.logic_layer[size_t(t)] & LOGIC_PITCH) {
            const int32_t a = 1 + anim_16();
            sprite_bank.draw_image_highlighted(
                kGm1EventIcons, a, x - 35, row_y + drop - ground - 74, kGm1EventIcons, a + 16, 8);
        }
    }
    // Marks that stand on what a walker stands on there (a wall walk, a tower top) with full
    // heights.
    int32_t standing = -1;
    if (map_view.overlay_heads[size_t(t)] != 0 && frame.full_heights && !frame.plan_view) {
        const int32_t v = w.tile_standing_height(t, 0);
        standing = dht(v < 0 ? ~v : v);
    }
    map_view.draw_tile_overlays(t, OVERLAY_PASS_2, x, row_y + drop, ground, (flags16 & 0x10) != 0,
                                standing);
    end_preview(t);
}

// Wall damage: a battered wall piece lays its damage picture over the wall, darker the worse
// the damage.
void pass_3(int32_t t, int32_t x, int32_t row_y) {
    const WorldMap& w = world_map;
    const int32_t piece = w.overlay_piece_layer[size_t(t)];
    if (piece == 0 || (w.tile_flags16_layer[size_t(t)] & kEdgePieceFlags) ||
        !(w.logic_layer[size_t(t)] & LOGIC_STRUCTURE_BLOCK))
        return;
    const int32_t structure = w.structure_layer[size_t(t)];
    if (structure <= 0 || structure >= kStructureRows) return;
    const int32_t stage = structure_table[structure].damage_stage;
    if (stage < 1 || stage > 4) return;
    const int32_t level = stage * 32 / 5;
    const int32_t image = first_image(kGm1Castle) - 1 + piece;
    if (!image_ok(image) || sprite_bank.image_sizes[size_t(image)] < kTileDiamondBytes) return;
    const uint16_t flags16 = w.tile_flags16_layer[size_t(t)];
    const int32_t drop = (flags16 & 0x20) ? kDrop : 0;
    const int32_t ground = dht(w.height_layer[size_t(t)]);
    TileDrawState s{};
    s.tile_x = x;
    s.tile_base_row = row_y + drop;
    s.tile_elevation = ground;
    s.tile_image = image;
    SpriteBank::watch_area(x, s.diamond_top(), x + kMapCellWidth,
                           s.diamond_top() + TERRAIN_TILE_HEIGHT);
    blit_tile_diamond_masked(
        frame.target, s, TerrainDiamond(sprite_bank.image_data(image), kTileDiamondBytes), level);
    draw_tall_part(image, x, row_y + drop - ground, true, level);
}

}  // namespace

// The bank under a raised river tile: a still bank, or a fall whose water runs down through
// the sixteen fall pictures of the cliff file.
int32_t water_strip_image(int32_t side) {
    constexpr int32_t kStillBank = 32, kLastFall = 50, kFalls = 16;
    const int32_t n = side - first_image(kGm1Cliffs);
    if (n <= kStillBank || n > kLastFall) return side;
    int32_t w = n + anim_16();
    if (w > kLastFall) w -= kFalls;
    return first_image(kGm1Cliffs) + w;
}

// The debug pictures of the tile display: 1 the pathing region, 2 the directions a walker may
// not leave by (turned to the view); 0 when the tile is drawn plainly.
int32_t debug_tile_image(int32_t t, int32_t rotation) {
    const WorldMap& w = world_map;
    if (map_view.debug_tile_display == 1) {
        const int32_t region = w.region_layer[size_t(t)];
        return region ? first_image(kGm1TileData) + (region & 63) : 0;
    }
    if (map_view.debug_tile_display == 2) {
        const int32_t turn = rotation == 2 ? 6 : rotation == 4 ? 4 : rotation == 6 ? 2 : 0;
        const int32_t v = int32_t(
            MathHelper::rotate_byte_left(uint32_t(255 - w.move_flags_layer[size_t(t)]), turn) &
            255);
        return v ? first_image(kGm1TileData) + 64 + v : 0;
    }
    return 0;
}

int32_t plan_class(int32_t type) {
    auto in = [type](int32_t a, int32_t b) { return type >= a && type <= b; };
    if (type == 0 || in(40, 46) || in(70, 73) || in(75, 79) || in(86, 89)) return 0;
    if (in(9, 11) || type == 21 || type == 24 || type == 25 || type == 27 || in(36, 39) ||
        type == 49 || type == 60 || type == 61 || type == 94 || in(99, 101) || type == 105 ||
        type == 106 || type == 108 || type == 109)
        return 1;
    if (type == 3 || type == 7 || in(30, 33)) return 3;
    if (type == 1 || type == 2 || in(4, 6) || type == 8 || in(12, 20) || type == 22 || type == 23 ||
        type == 26 || type == 28 || type == 29 || type == 34 || type == 35 || type == 47 ||
        type == 48 || type == 50 || type == 52 || type == 54 || in(62, 65) || type == 74 ||
        in(80, 85) || type == 92 || type == 93 || in(95, 98) || type == 102 || type == 103 ||
        type == 107)
        return 2;
    return -1;
}

int32_t plan_image(int32_t t, int32_t image) {
    const WorldMap& w = world_map;
    const uint32_t logic = w.logic_layer[size_t(t)];
    const int32_t rnd = w.tile_random_layer[size_t(t)];
    const int32_t flat = first_image(kGm1Flatties);
    if (flat == 0) return image;
    const int32_t row = w.structure_layer[size_t(t)];
    if (row) {
        if (logic & LOGIC_MOAT) return image;
        const int32_t type = structure_table.is_row(row) ? structure_table[row].type : -1;
        const int32_t k = plan_class(type);
        if (k >= 0 && k <= 2) {
            const int32_t y = map_rows.tile_row[size_t(t)];
            return flat + (rnd & 3) + ((y & 1) + k * 2) * 4;
        }
        if (k == 3) {
            const int32_t base = type == 3 ? 24 : type == 7 ? 26 : type == 33 ? 28 : 30;
            return flat + base + ((w.tile_flags16_layer[size_t(t)] & 4) ? 1 : 0);
        }
        return image;
    }
    const bool damaged = w.damage_layer[size_t(t)] != 0;
    if ((logic & LOGIC_WALL) && (logic & LOGIC_STAIRS)) {
        const int32_t steps = first_image(kGm1WallTiles);
        const int32_t g = w.tile_gfx_layer[size_t(t)];
        return flat + (steps && (g == steps + 134 || g == steps + 136) ? 42 : 40);
    }
    if ((logic & LOGIC_WALL) && (logic & LOGIC_CRENEL))
        return damaged ? flat + 44 + (rnd & 1) : flat + 36 + (rnd & 3);
    if ((logic & LOGIC_WALL) && damaged) return flat + 44 + (rnd & 1);
    if (logic & LOGIC_SMALL_VEG) {
        // Rocks lie flat as one of the four small rock pictures picked by the tile; an object
        // with pictures of its own shows the same pick from its own file.
        const int32_t pick = VegTable::small_veg_gfx((rnd & 3) + 1) - 1;
        const int32_t id = w.veg_layer[size_t(t)];
        if (id < kSmallVegBase) {
            const int32_t rocks = first_image(kGm1SmallVeg);
            return rocks ? rocks + pick : image;
        }
        const int32_t n = id - kSmallVegBase;
        if (n < kSmallVegRows) {
            const int32_t gm1 = veg_table.small_rows[size_t(n)].gm1;
            if (gm1 > 0 && gm1 < kMaxGm1Files && first_image(gm1) &&
                sprite_bank.gm1_headers[size_t(gm1)].image_count > 1)
                return first_image(gm1) + pick;
        }
    }
    return image;
}

int32_t drawn_terrain_image(int32_t tile) {
    return terrain_image(tile, world_map.logic_layer[size_t(tile)]);
}

void draw_queued_sprite(const QueuedSprite& e) {
    SpriteBank& sb = sprite_bank;
    sb.palette_colour = e.palette_player;
    sb.palette_file = e.palette_gm1;
    if (e.kind == QUEUE_IMAGE) {
        const int32_t gm1 = e.c > 0 ? e.c : e.palette_gm1;
        if (e.b > 0) {
            sb.draw_image_shaded(gm1, e.a, e.x, e.y, e.b);
        } else {
            sb.draw_image(gm1, e.a, e.x, e.y);
        }
    } else if (e.kind == QUEUE_FLAGGED_IMAGE) {
        const int32_t flags = e.b, gm1 = e.c;
        if (flags & OVERLAY_SET_PALETTE) {
            sb.palette_file = gm1;
            sb.palette_colour = (flags & OVERLAY_NO_PLAYER_COLOUR) ? 0 : e.palette_player;
        }
        if (flags & OVERLAY_HIGHLIGHT) {
            sb.draw_image_highlighted(gm1, e.a, e.x, e.y, gm1, e.a + (flags >> 16), 8);
        } else if (flags < 0x10000) {
            sb.draw_image(gm1, e.a, e.x, e.y);
        } else {
            sb.draw_image_shaded(gm1, e.a, e.x, e.y, flags >> 16);
        }
    } else if (e.kind > 0 && e.kind < kViewChimpRows && ChimpTable::valid_row(e.kind)) {
        draw_chimp_now(e.kind, chimp_table[e.kind], e.x, e.y, true);
    }
}

ChimpRect chimp_rect(const Chimp& c, int32_t cell_x, int32_t row_y, int32_t height,
                     int32_t image_width, int32_t image_height) {
    const int32_t x = cell_x + 16 + c.offset_x - image_width / 2;
    const int32_t y = row_y + 8 + c.offset_y - c.jump - height - image_height + c.lift;
    // A lift deeper than the image leaves nothing above the ground, not a rectangle turned over.
    return {x, y, image_width, c.lift ? std::max(0, image_height - c.lift + 8) : image_height};
}

// The draw-order word asks for a hold-back, and a tile whose sprites stand over the rows in front
// holds back every chimp that may be. On a tower's solid cells only a man on the small tower
// looking across the screen is drawn at once: the others would be painted over by its top.
int32_t chimp_delay(const Chimp& c, int32_t t) {
    if (c.draw_order == 1) return 1;
    if (c.draw_order == 2) return 0;
    if ((world_map.tile_flags16_layer[size_t(t)] & 0x10) && c.draw_order != -1) return 0;
    if (!(world_map.logic_layer[size_t(t)] & LOGIC_STRUCTURE_BLOCK)) return -1;
    const int32_t row = world_map.structure_layer[size_t(t)];
    const bool small_tower =
        structure_table.is_row(row) && structure_table[row].type == STRUCT_TOWER2;
    return small_tower && (c.draw_facing == 2 || c.draw_facing == 6) ? -1 : 1;
}

bool MapView::tile_cell_position(int32_t tile, int32_t& x, int32_t& row_y) const {
    const int32_t first_col = zoom ? 4 : 0;
    const int32_t start =
        grid_base(world_map.view_rotation) + scroll_x / 32 + (scroll_y / 16) * kGridPairCells - 2;
    int32_t p = start;
    for (int32_t l = 0; l < view_rows + kExtraRows; ++l) {
        const bool long_row = (l & 1) != 0;
        const int32_t last = long_row ? view_cols : view_cols - 1;
        for (int32_t k = first_col; k <= last; ++k) {
            const int32_t q = p + k;
            if (q >= 0 && q < int32_t(grids.size()) && grids[size_t(q)] == tile) {
                x = first_col * 32 + 70 + (long_row ? 0 : 16) + (k - first_col) * 32;
                row_y = 8 + 8 * l;
                return true;
            }
        }
        p += long_row ? 201 : 200;
    }
    return false;
}

namespace {

// Zoomed out at 1024x768 without the panel, a 160-tile map ends above the bottom of the view:
// the last rows of its edge fade out and everything below is black.
bool shades_below_small_map(const MapView& v) {
    return world_map.map_size == 160 && display.screen_mode == SCREEN_MODE_1024X768 && v.zoom &&
           v.panel_hidden > 0;
}
void shade_below_small_map() {
    const int32_t saved = draw2d.to_map_buffer;
    draw2d.to_map_buffer = 1;
    constexpr int32_t kFade[] = {26, 20, 14, 8};
    for (int32_t i = 0; i < 4; ++i)
        draw2d.shade_rect(0, kSmallMapEdgeRow + i, kMapBufferWidth - 1, kSmallMapEdgeRow + i,
                          kFade[i]);
    draw2d.fill_rect(0, kSmallMapEdgeRow + 4, kMapBufferWidth - 1, 2033, 0);
    draw2d.to_map_buffer = saved;
}

// Where a frame's grid rows lie in the view-order grid: row 0's grid place and the first column
// drawn. Row l starts 200 places on from row l - 1 after a short row, 201 after a long one.
struct RowWalk {
    int32_t p;
    int32_t first_col;
    int32_t first_grid_row;  // the view-order grid's row that row 0 is
    int32_t place(int32_t l) const { return p + 200 * l + l / 2; }
    // Where row l's measured reach is kept.
    size_t reach_slot(int32_t l) const {
        return size_t(std::clamp(first_grid_row + l, 0, MapView::kReachRows - 1));
    }
    int32_t cells(int32_t l) const {
        const int32_t last = (l & 1) ? map_view.view_cols : map_view.view_cols - 1;
        return last - first_col + 1;
    }
};

constexpr int32_t grid_row_y(int32_t l) {
    return 8 + 8 * l;
}

// The rows of the grid the view's scroll shows in the rotation.
RowWalk view_walk(const MapView& v, int32_t rotation) {
    return {MapView::grid_base(rotation) + v.scroll_x / 32 + (v.scroll_y / 16) * kGridPairCells - 2,
            v.zoom ? 4 : 0, 2 * (v.scroll_y / 16)};
}

// How many grid rows the frame draws: the view's own, then extra rows below it until one starts
// off the map.
int32_t drawn_rows(const RowWalk& walk) {
    const MapView& v = map_view;
    for (int32_t l = v.view_rows; l < v.view_rows + kExtraRows; ++l)
        if (world_map.logic_layer[size_t(grid_cell(walk.place(l) + walk.first_col + 8))] &
            LOGIC_OFF_MAP)
            return l;
    return v.view_rows + kExtraRows;
}

void measure_cell_now(const DrawBand::CellReach& r, int32_t tile);
void measure_walked_cell(const DrawBand& band, int32_t tile);

// While a cell is drawn: the edges its drawing is measured from and queued from. A band measures
// the cell's own reach apart from the row's.
class CellDrawing {
public:
    CellDrawing(int32_t x, int32_t tile) : x_(x), tile_(tile), row_reach_(watched()) {
        drawing_queues().column_now = x;
        DrawBand::watch_cell(x);
        SpriteBank::watched_up = SpriteBank::watched_down = 0;
        SpriteBank::watched_left = SpriteBank::watched_right = 0;
        SpriteBank::forget_watched_sprites();
    }
    ~CellDrawing() {
        if (DrawBand* band = drawing_band()) {
            // A frame drawn whole measures the cell straight into its record (note_cell_reach,
            // taken here without the call).
            const int32_t row = band->queues.row_now;
            if (band->measure_cell != measure_cell_now) {
                band->note_cell_reach(row, x_, tile_);
            } else {
                band->note_far_cell(row, x_, SpriteBank::watched_up, SpriteBank::watched_down);
                if (band->measures_cells && band->owns_row(row)) measure_walked_cell(*band, tile_);
            }
        }
        SpriteBank::watched_up = std::max(SpriteBank::watched_up, row_reach_[0]);
        SpriteBank::watched_down = std::max(SpriteBank::watched_down, row_reach_[1]);
        SpriteBank::watched_left = std::max(SpriteBank::watched_left, row_reach_[2]);
        SpriteBank::watched_right = std::max(SpriteBank::watched_right, row_reach_[3]);
    }
    CellDrawing(const CellDrawing&) = delete;
    CellDrawing& operator=(const CellDrawing&) = delete;

private:
    static std::array<int32_t, 4> watched() {
        return {SpriteBank::watched_up, SpriteBank::watched_down, SpriteBank::watched_left,
                SpriteBank::watched_right};
    }
    int32_t x_;
    int32_t tile_;
    std::array<int32_t, 4> row_reach_;
};

// How far the drawing of each tile's cell reached up, down, left and right of the cell when it was
// last drawn, and the number of the frame that measured it. A frame drawn whole in bands measures
// every cell it shows anew, a frame drawn in part only raises what the cells it walked reached; of
// the measures only those taken since the last frame drawn whole in bands count (a frame drawn
// whole without bands measures no cell). A changed cell of a frame drawn in part reaches at most
// what the cells about it reached and some (`allowed`, for the frame `allowed_frame`).
struct CellReaches {
    // What a band walking the cells asks of each: kept side by side, so that a cell passed over
    // costs one line of memory.
    struct Cell {
        std::array<int16_t, 4> reach;
        uint32_t frame;
        // The cells whose drawing a change of this frame may alter (the changed ones, and those
        // behind and beside them, whose strips and walls the cells in front cover) hold its
        // number. Any other cell with a measure is drawn as it was, so a band passes over it
        // unless what it drew reaches the band's rows and columns (while `passing` holds for
        // the frame).
        uint32_t near_frame;
    };
    static_assert(sizeof(Cell) == 16);
    std::vector<Cell> cell;
    std::vector<std::array<int16_t, 4>> allowed;
    std::vector<uint32_t> allowed_frame;
    // What the pictures of what stands or flies over each cell reached when it was last drawn
    // (DrawBand::CellReach::sprites), with the number of that frame; and for a cell drawn again
    // only as far as those pictures reached then and reach now, how far they may reach this
    // frame (for the frame `sprites_allowed_frame`).
    struct Sprites {
        std::array<int32_t, 4> reach;
        uint32_t frame;
    };
    std::vector<Sprites> sprites;
    std::vector<std::array<int32_t, 4>> sprites_allowed;
    std::vector<uint32_t> sprites_allowed_frame;
    uint32_t valid_since = 0;  // 0: no measure counts
    uint32_t passing = 0;      // the frame whose bands pass over such cells, 0 none
    void make() {
        if (!cell.empty()) return;
        cell.assign(size_t(kTileCount), {});
        allowed.assign(size_t(kTileCount), {});
        allowed_frame.assign(size_t(kTileCount), 0);
        sprites.assign(size_t(kTileCount), {});
        sprites_allowed.assign(size_t(kTileCount), {});
        sprites_allowed_frame.assign(size_t(kTileCount), 0);
    }
    // Whether `band` of frame `f`, drawn by columns, passes over tile t, drawn at the left edge
    // x of grid row l.
    bool passes_over(uint32_t f, int32_t t, int32_t l, int32_t x, const DrawBand& band) const {
        if (band.columns.empty() || !drawn_as_measured(f, t)) return false;
        const std::array<int16_t, 4>& r = cell[size_t(t)].reach;
        const int32_t y = 8 + 8 * l;
        return !band.draws_area(y - r[0], y + r[1], x - r[2], x + kMapCellWidth + r[3]);
    }
    bool known(int32_t t) const {
        return valid_since != 0 && !cell.empty() && t > 0 && t < kTileCount &&
               cell[size_t(t)].frame >= valid_since;
    }
    bool sprites_known(int32_t t) const {
        return known(t) && sprites[size_t(t)].frame >= valid_since;
    }
    // Whether tile t is drawn in frame `f` as when it was measured, so that its drawing lies
    // within its measure: no change of the frame alters it, and the bands pass over such cells.
    bool drawn_as_measured(uint32_t f, int32_t t) const {
        return passing != 0 && passing == f && known(t) && cell[size_t(t)].near_frame != f;
    }
};
CellReaches cell_reaches;
// What a changed cell that nobody walks on is let reach beyond what it reached when last drawn
// and what its flies and tree are worked out to reach now.
constexpr int32_t kOwnReachSlack = 4;
// Cells about a changed one whose reach it is taken to share: rows and cells either way.
constexpr int32_t kCellReachRows = 2, kCellReachCells = 2;
// How many rows in front of a cell, and cells either way, its drawing looks at.
constexpr int32_t kFrontRows = 4, kFrontCells = 3;

// The cells whose drawing reached past kNearUp or kNearDown in the last frame drawn whole in
// bands, by grid row: the cells a band walks in a row so far off that only those reach it. Kept
// by the view-order grid's rows and places, so that they hold while the view scrolls; the cells
// of a row that frame did not draw are walked as if they reached far.
struct FarRow {
    int32_t first_drawn, last_drawn;
    const int32_t* far;
    const int32_t* far_end;
};
struct FarCells {
    int32_t rotation = -1, zoom = -1;
    int32_t first_grid_row = 0;
    // By row from first_grid_row: the first and last grid place drawn, and where its far cells'
    // places (in order) start in `places`; one more start at the end.
    std::vector<std::pair<int32_t, int32_t>> drawn;
    std::vector<int32_t> starts;
    std::vector<int32_t> places;
    // The far cells known of grid row l of `walk`: the places drawn and the far ones among them.
    bool row(const RowWalk& walk, int32_t l, FarRow& r) const;
};
FarCells far_cells;

bool FarCells::row(const RowWalk& walk, int32_t l, FarRow& r) const {
    const int32_t m = walk.first_grid_row + l - first_grid_row;
    if (rotation != world_map.view_rotation || zoom != map_view.zoom || m < 0 ||
        size_t(m) >= drawn.size())
        return false;
    r = {drawn[size_t(m)].first, drawn[size_t(m)].second, places.data() + starts[size_t(m)],
         places.data() + starts[size_t(m) + 1]};
    return r.first_drawn <= r.last_drawn;
}

// Draws grid rows from .. to - 1, each after the queue entries due before it, then what the
// queues still hold. A band walks the cells only of the rows it was given (the others only let
// their queue entries out) and measures, row by row, how far what it draws reaches.
void walk_rows(const RowWalk& walk, int32_t from, int32_t to,
               const std::vector<int32_t>* fires_before = nullptr) {
    MapView& v = map_view;
    WorldMap& w = world_map;
    DrawBand* band = drawing_band();
    SpriteQueues& queues = drawing_queues();
    auto enter_row = [&](int32_t l) {
        queues.row_now = l;
        if (band) band->owns = band->owns_row(l);
    };
    int32_t p = walk.place(from);
    const int32_t first_col = walk.first_col;
    // Where the plain cells' forms may draw in this band's target.
    const HalfCellWindow cell_window = half_cell_window(frame.target);
    for (int32_t l = from; l < to; p += (l & 1) ? 201 : 200, ++l) {
        enter_row(l);
        v.flush_sprite_queue();
        if (band && !band->walks[size_t(l)]) continue;
        // Once a frame holds many fires, which are left out depends on how many came before.
        if (fires_before) fires_this_frame = (*fires_before)[size_t(l)];
        if (band) band->watch_from(l);
        const uint32_t reads_before = animation_words_read;
        animation_words_read = 0;
        uint32_t row_reads = 0;
        const bool long_row = (l & 1) != 0;
        const int32_t x0 = v.row_start_x + (long_row ? 0 : 16);
        const int32_t row_y = grid_row_y(l);
        const int32_t cells = walk.cells(l);
        const FrameRowsAhead rows_ahead(row_y);
        // What each cell's drawing read of the counters is noted for the row: the counters, and
        // the first and last cells that read any (a zoomed-out sea reads them in every cell).
        int32_t read_left = INT32_MAX, read_right = INT32_MIN;
        auto note_reads = [&](int32_t i) {
            if (animation_words_read == 0) return;
            read_left = std::min(read_left, x0 + 32 * i);
            read_right = std::max(read_right, x0 + 32 * i);
            row_reads |= animation_words_read;
            animation_words_read = 0;
        };
        second_pass.resize(size_t(std::max(0, cells)));
        third_pass.resize(size_t(std::max(0, cells)));
        int32_t second_count = 0, third_count = 0;
        // A band that draws some columns only draws the cells whose drawing reaches them and
        // passes over the others: it looks only at the cells about its columns.
        const bool some_columns = band && !band->columns.empty();
        // A row walked only for its far cells: those the last frame drew there, and any it did not.
        FarRow far{0, -1, nullptr, nullptr};
        if (band && band->walks[size_t(l)] == kWalksFarCells) far_cells.row(walk, l, far);
        // Zoomed out, plain cells are drawn from their half forms (draw_plain_cell_from_forms)
        // where no cell's reach is measured.
        const bool plain_from_forms = frame.target.half_size && !frame.plan_view &&
                                      v.debug_tile_display == 0 && !some_columns &&
                                      (!band || !band->measures_cells);
        // A band of a frame drawn whole walks the rows about its own for what their cells draw
        // into its rows: the bare ground of those not next to them draws nothing there.
        const bool bare_passed_over =
            band && band->draws_whole_frame && !band->owns && band->walks[size_t(l)] == kWalksRow &&
            (row_y >= band->last_row || row_y + TERRAIN_TILE_HEIGHT <= band->first_row);
        // Pass 1 of the cell i of the row, tile t, and the notes of what the later passes visit.
        auto pass_1_cell = [&](int32_t i, int32_t t) __attribute__((always_inline)) {
            // In both kinds of row the cells in front lie 200, 201 and 401 grid places on, and
            // those in front of the last 401 further. They are inner cells of rows this frame
            // draws when this cell is three cells in from either end and four rows from the end.
            const int32_t q = p + first_col + i;
            const int32_t front = i >= 3 && i < cells - 3 && l + 4 < v.view_rows ? q : -1;
            {
                const CellDrawing cell(x0 + 32 * i, t);
                pass_1(t, x0 + 32 * i, row_y, i >= 2 && i < cells - 2, front);
            }
            // What it drew beside the band's columns is put back afterwards: as far as the
            // cell's measure reaches, where it holds, else as far as its row is taken to reach.
            if (some_columns)
                band->note_cell_drawn(l, x0 + 32 * i,
                                      cell_reaches.drawn_as_measured(band->frame_number, t)
                                          ? &cell_reaches.cell[size_t(t)].reach
                                          : nullptr);
            note_reads(i);
            // Which cells the later passes visit is noted while the cell's layer words are at
            // hand (no pass changes the words asked about for another tile). A bare cell has
            // nothing for the second pass; a pitch ditch has its order icon.
            if (t != 0 && !(w.logic_layer[size_t(t)] & LOGIC_OFF_MAP) &&
                (w.structure_layer[size_t(t)] != 0 || v.overlay_heads[size_t(t)] != 0 ||
                 w.preview_layer[size_t(t)] != 0 ||
                 ((w.logic_layer[size_t(t)] & LOGIC_PITCH) && v.order_ditch_marks[size_t(t)] != 0)))
                second_pass[size_t(second_count++)] = i;
            if (i >= 2 && i < cells - 2 && t != 0 && w.overlay_piece_layer[size_t(t)] != 0)
                third_pass[size_t(third_count++)] = i;
        };
        // Zoomed out, a row walked whole whose cells' forms may draw them: the walk asks for
        // nothing but the first figures ahead (the other requests are for full size, a band's
        // columns or its measures), and the row's grid places lie inside the grid.
        const int32_t row_first = p + first_col;
        const bool lean =
            plain_from_forms && !some_columns && far.first_drawn > far.last_drawn &&
            !bare_passed_over && !(band && band->measure_cell) && row_first >= 0 &&
            size_t(row_first) + size_t(std::max(0, cells)) + kFigureRecordCells <= v.grids.size();
        if (lean) {
            const int32_t* row_cells = v.grids.data() + row_first;
            for (int32_t i = 0; i < cells; ++i) {
                const int32_t t = row_cells[i];
                ask_for_head_figure(row_cells[i + kFigureRecordCells]);
                if (i >= 2 && i < cells - 2 && t != 0 &&
                    draw_plain_cell(t, x0 + 32 * i, row_y, l, band, cell_window)) {
                    note_reads(i);
                    if (w.overlay_piece_layer[size_t(t)] != 0)
                        third_pass[size_t(third_count++)] = i;
                    continue;
                }
                pass_1_cell(i, t);
            }
        }
        for (int32_t i = 0; !lean && i < cells; ++i) {
            if (some_columns && (i = band->next_cell_near(l, x0, i)) >= cells) break;
            if (const int32_t q = p + first_col + i; q >= far.first_drawn && q <= far.last_drawn) {
                while (far.far != far.far_end && *far.far < q)
                    ++far.far;
                if ((i += (far.far != far.far_end ? *far.far : far.last_drawn + 1) - q) >= cells)
                    break;
            }
            const int32_t t = grid_cell(p + first_col + i);
            // Zoomed out the requests cost more than they save: a cell there is little more
            // than its layer reads, which the next grid rows' cells find at hand.
            if (!frame.target.half_size)
                prefetch_cell_layers(grid_cell(p + first_col + i + kPrefetchLayerCells),
                                     grid_cell(p + first_col + i + kPrefetchLayerCells + 200));
            ask_for_head_figure(grid_cell(p + first_col + i + kFigureRecordCells));
            if (!some_columns) {
                rows_ahead.ask(x0 + 32 * i);
                ask_for_grid_places_in_front(p + first_col + i + kPrefetchLayerCells);
            }
            if ((some_columns || (band && band->measure_cell)) && !cell_reaches.cell.empty())
                if (const int32_t ahead = grid_cell(p + first_col + i + kPrefetchLayerCells / 2);
                    ahead > 0 && ahead < kTileCount)
                    ask_to_read(&cell_reaches.cell[size_t(ahead)]);
            if (some_columns &&
                (!band->draws_cell(l, x0 + 32 * i) ||
                 cell_reaches.passes_over(band->frame_number, t, l, x0 + 32 * i, *band)))
                continue;
            if (bare_passed_over && t != 0 &&
                bare_ground_clear_of(t, row_y, band->first_row, band->last_row)) {
                ++band->bare_cells_passed_over;
                continue;
            }
            if (plain_from_forms && i >= 2 && i < cells - 2 && t != 0 &&
                draw_plain_cell(t, x0 + 32 * i, row_y, l, band, cell_window)) {
                note_reads(i);
                if (w.overlay_piece_layer[size_t(t)] != 0) third_pass[size_t(third_count++)] = i;
                continue;
            }
            pass_1_cell(i, t);
        }
        for (int32_t k = 0; k < second_count; ++k) {
            const int32_t i = second_pass[size_t(k)];
            const int32_t t = grid_cell(p + first_col + i);
            const bool inner = i >= 2 && i < cells - 2;
            const int32_t row = w.structure_layer[size_t(t)];
            {
                const CellDrawing cell(x0 + 32 * i, t);
                if (row > 0 && row < kViewStructureRows && l < v.view_rows && inner &&
                    first_col + i > 4)
                    count_structure_tile(row);
                pass_2(t, x0 + 32 * i, row_y, inner);
            }
            note_reads(i);
        }
        for (int32_t k = 0; !frame.plan_view && k < third_count; ++k) {
            const int32_t i = third_pass[size_t(k)];
            {
                const int32_t t = grid_cell(p + first_col + i);
                const CellDrawing cell(x0 + 32 * i, t);
                pass_3(t, x0 + 32 * i, row_y);
            }
            note_reads(i);
        }
        if (row_reads != 0) {
            note_row_animation_reads(l, row_reads, read_left);
            if (read_right != read_left) note_row_animation_reads(l, row_reads, read_right);
        }
        if (band) band->note_reach(l);
        animation_words_read = row_reads | reads_before;
    }
    enter_row(to);
    for (int32_t i = 0; i < kSpriteQueues; ++i)
        v.flush_sprite_queue();
}

// The fires the drawing meets before each grid row, for bands that start part-way down: once a
// frame holds many, which fires are left out depends on how many came before.
bool is_burning(const Fly& f) {
    return f.state != FLY_STATE_FREE && f.frame > 0 && (f.gm1 == 118 || f.gm1 == 144);
}

// Whether the fly table holds so many fires that a frame may thin them out. Only a frame that
// may meet that many needs to count them; arrows and smoke are no fires, and looking through the
// fly table is much quicker than through the view's cells.
bool fires_may_thin() {
    if (fly_table.active_count < kFiresBeforeThinning) return false;
    int32_t fires = 0;
    for (int32_t r = 1; r < std::min(fly_table.high_water, kFlyRows); ++r)
        fires += is_burning(fly_table.rows[size_t(r)]);
    return fires >= kFiresBeforeThinning;
}

std::vector<int32_t> fires_before_rows(const RowWalk& walk, int32_t rows) {
    std::vector<int32_t> before(size_t(rows) + 1, 0);
    if (!fires_may_thin()) return before;
    fires_this_frame = 0;
    for (int32_t l = 0; l < rows; ++l) {
        before[size_t(l)] = fires_this_frame;
        const int32_t p = walk.place(l) + walk.first_col;
        for (int32_t i = 0; i < walk.cells(l); ++i) {
            const int32_t t = grid_cell(p + i);
            if (t == 0 || (world_map.logic_layer[size_t(t)] & LOGIC_OFF_MAP)) continue;
            walk_tile_flies(t, [](const Fly&) {});
        }
    }
    before[size_t(rows)] = fires_this_frame;
    return before;
}

// What a row is taken to reach at least, beyond the most its neighbours reached last frame.
constexpr int32_t kLeastReachUp = 16, kLeastReachDown = 16, kLeastReachAcross = 16,
                  kReachSlack = 16;
// Rows either side whose reach a row is taken to share: people walk from row to row.
constexpr int32_t kReachNeighbours = 2;
// Rows a frame lets the kept reach shrink by.
constexpr int32_t kReachDecay = 2;

// The drawing threads, the caller's included, and the bands they draw.
WorkerPool& drawing_pool() {
    static WorkerPool pool(WorkerPool::threads_for_drawing());
    return pool;
}
// Band k, made if there are not so many yet (on the caller's thread, before any thread draws).
DrawBand& drawing_band_number(int32_t k) {
    static std::vector<std::unique_ptr<DrawBand>> bands;
    while (int32_t(bands.size()) <= k)
        bands.push_back(std::make_unique<DrawBand>());
    return *bands[size_t(k)];
}

// The bands the view draws in when it leaves that to the drawing, and the processor time its whole
// frames took of late (a running mean).
struct BandsChosen {
    double seconds = 0;
    int32_t bands = 1;
};
BandsChosen bands_chosen;

// How many bands this frame is drawn in.
int32_t frame_bands(const MapView& v, int32_t threads) {
    if (v.draw_bands > 0) return v.draw_bands;
    if (v.draw_bands == 0) return threads;
    return std::clamp(bands_chosen.bands, 1, std::max(threads, 1));
}

// A frame took `seconds` of processor time to draw, all its bands together.
void note_frame_drawn(BandsChosen& c, double seconds, int32_t threads) {
    c.seconds = c.seconds > 0 ? c.seconds + (seconds - c.seconds) / 8 : seconds;
    c.bands = bands_as_needed(c.seconds, c.bands, threads);
}
void note_whole_frame_drawn(double seconds, int32_t threads) {
    note_frame_drawn(bands_chosen, seconds, threads);
}

// The frames drawn in part are chosen threads of their own: most draw a small share of the view,
// which one thread draws in good time, and handing each of their many small bands to a thread
// costs more processor time than drawing it.
BandsChosen part_bands_chosen;
bool draw_part_on_threads(const MapView& v, int32_t threads, size_t bands) {
    if (bands <= 1) return false;
    if (v.draw_bands != MapView::kBandsAsNeeded) return frame_bands(v, threads) > 1;
    return std::clamp(part_bands_chosen.bands, 1, std::max(threads, 1)) > 1;
}

// The processor time a band took to draw, not the time it waited for a core: on a busy machine
// the drawing threads wait, and a band's time by the clock on the wall would ask for more bands
// the more they wait.
double processor_seconds_since(double started) {
    return platform::thread_processor_seconds() - started;
}

// How far each row is taken to reach this frame: what its neighbours reached last frame, and some.
// One frame's bands: band k writes the full-size rows first[k] .. last[k] - 1 and walks the grid
// rows that reach them; when `columns` is given, it draws anew only columns[k] of them.
struct BandRun {
    const RowWalk& walk;
    int32_t rows;
    std::vector<int32_t> first, last;
    std::vector<int32_t> up, down;
    std::vector<int32_t> fires;
    uint32_t frame_number;
    std::vector<int32_t> left{}, right{};
    std::vector<std::vector<std::pair<int32_t, int32_t>>> columns{};
    // By band drawn by columns: its slices, when it is a stack of them.
    std::vector<std::vector<DrawBand::Slice>> slices{};
    // By grid row: the row holds a change (frames drawn in part).
    std::vector<uint8_t> changed_rows{};
    // The bands measure each cell's reach (see cells_measured).
    bool measure_cells = true;
    // A frame drawn whole: the measures go straight into the cells' records as they are taken.
    bool measures_whole = false;
    // A frame drawn whole (see DrawBand::draws_whole_frame); its bands walk the rows far off
    // them only for the far cells the last such frame found (see kFarUp).
    bool draws_whole_frame = false;
    bool walks_far_cells = false;
    // A frame drawn whole in one band on the caller's thread (DrawBand::words_in_place).
    bool one_band = false;
};

// Whether the frames of the view's zoom measure how far each cell's drawing reaches. Only a frame
// drawn by columns reads the measures, and only the full-size view is drawn by columns; a change
// of zoom changes the view, so the first frame of the other zoom is drawn whole and measures anew.
bool cells_measured(const MapView& v) {
    return v.zoom == 0;
}

// Band k's rows, columns and slices, and how far the rows are taken to reach.
void set_band_area(DrawBand& b, const BandRun& run, size_t k) {
    b.first_row = run.first[k];
    b.last_row = run.last[k];
    if (run.columns.empty())
        b.columns.clear();
    else
        b.columns = run.columns[k];
    if (k < run.slices.size())
        b.slices = run.slices[k];
    else
        b.slices.clear();
    b.allowed_up = &run.up;
    b.allowed_down = &run.down;
    b.allowed_left = &run.left;
    b.allowed_right = &run.right;
    b.forget_row_spans();
}

// How far each row is taken to reach this frame: what its neighbours reached last frame, and some.
void reach_allowed(BandRun& run) {
    const MapView& v = map_view;
    const RowWalk& walk = run.walk;
    const size_t rows = size_t(std::max(run.rows, 0));
    run.up.resize(rows);
    run.down.resize(rows);
    run.left.resize(rows);
    run.right.resize(rows);
    for (int32_t l = 0; l < run.rows; ++l) {
        int32_t u = kLeastReachUp, d = kLeastReachDown, left = kLeastReachAcross,
                right = kLeastReachAcross;
        for (int32_t j = l - kReachNeighbours; j <= l + kReachNeighbours; ++j) {
            u = std::max<int32_t>(u, v.row_reach_up[walk.reach_slot(j)]);
            d = std::max<int32_t>(d, v.row_reach_down[walk.reach_slot(j)]);
            left = std::max<int32_t>(left, v.row_reach_left[walk.reach_slot(j)]);
            right = std::max<int32_t>(right, v.row_reach_right[walk.reach_slot(j)]);
        }
        run.up[size_t(l)] = u + kReachSlack;
        run.down[size_t(l)] = d + kReachSlack;
        run.left[size_t(l)] = left + kReachSlack;
        run.right[size_t(l)] = right + kReachSlack;
    }
}

// The tile of the cell of grid row l whose left edge is at `column`, 0 if none.
int32_t cell_tile(const RowWalk& walk, int32_t l, int32_t column) {
    const int32_t x0 = map_view.row_start_x + ((l & 1) ? 0 : 16);
    if (column < x0 || (column - x0) % kMapCellWidth != 0) return 0;
    const int32_t i = (column - x0) / kMapCellWidth;
    if (i >= walk.cells(l)) return 0;
    const int32_t t = grid_cell(walk.place(l) + walk.first_col + i);
    return t > 0 && t < kTileCount ? t : 0;
}

// A cell's record takes a measure of frame `frame`: anew, or raising what it holds.
void take_measure(CellReaches::Cell& cell, const DrawBand::CellReach& r, uint32_t frame,
                  bool anew) {
    const std::array<int32_t, 4> measured = {r.up, r.down, r.left, r.right};
    for (size_t e = 0; e < measured.size(); ++e) {
        const auto v = int16_t(std::clamp<int32_t>(measured[e], 0, INT16_MAX));
        cell.reach[e] = anew ? v : std::max(cell.reach[e], v);
    }
    cell.frame = frame;
}

// A cell's record of its pictures of what stands or flies over it takes those of a measure of
// frame `frame`: the frame's first measure of the cell replaces what the record held (every
// measure of a cell drawn is kept, so the record is what the cell last drew), later ones raise it.
void take_sprites(CellReaches::Sprites& sprites, const DrawBand::CellReach& r, uint32_t frame) {
    for (size_t e = 0; e < sprites.reach.size(); ++e)
        sprites.reach[e] =
            sprites.frame != frame ? r.sprites[e] : std::max(sprites.reach[e], r.sprites[e]);
    sprites.frame = frame;
}

// The walk a band of a frame drawn whole measures its cells on (DrawBand::measure_cell).
thread_local const RowWalk* measured_walk = nullptr;

// A measure taken while a frame is drawn whole, written into the tile's record at once: the
// frame's first measure of the cell replaces what the record held, later ones raise it.
void measure_cell_now(const DrawBand::CellReach& r, int32_t tile) {
    const DrawBand* band = drawing_band();
    if (!band || !measured_walk) return;
    const int32_t t = tile >= 0 ? tile : cell_tile(*measured_walk, r.row, r.column);
    if (t <= 0 || t >= kTileCount) return;
    CellReaches::Cell& cell = cell_reaches.cell[size_t(t)];
    take_measure(cell, r, band->frame_number, cell.frame != band->frame_number);
    take_sprites(cell_reaches.sprites[size_t(t)], r, band->frame_number);
}

// measure_cell_now of the cell just walked, whose tile the walk knows, as the frame's band took it.
inline void measure_walked_cell(const DrawBand& band, int32_t tile) {
    if (tile <= 0 || tile >= kTileCount) return;
    CellReaches::Cell& cell = cell_reaches.cell[size_t(tile)];
    const DrawBand::CellReach r{0,
                                0,
                                SpriteBank::watched_up,
                                SpriteBank::watched_down,
                                SpriteBank::watched_left,
                                SpriteBank::watched_right,
                                SpriteBank::watched_sprites};
    take_measure(cell, r, band.frame_number, cell.frame != band.frame_number);
    take_sprites(cell_reaches.sprites[size_t(tile)], r, band.frame_number);
}

// Takes in what the bands of `run` measured of each cell: anew for a frame drawn whole, raising
// the kept measures for one drawn in part. False when a changed cell reached farther than it was
// let. The cells of a grid row lie a map row apart, so each record lands on a line of its own:
// the records' cells are asked for several records ahead. Only a frame drawn in part lets its
// changed cells reach so far (a whole frame's number is new, so no cell is let anything for it).
bool keep_cell_reaches(const BandRun& run, bool whole) {
    CellReaches& c = cell_reaches;
    c.make();
    bool within = true;
    constexpr size_t kAhead = 8;
    for (int32_t k = 0; k < int32_t(run.first.size()); ++k) {
        const std::vector<DrawBand::CellReach>& records = drawing_band_number(k).cell_reach;
        const size_t n = records.size();
        std::array<int32_t, kAhead> ahead{};
        auto ask_for = [&](size_t j) {
            const DrawBand::CellReach& r = records[j];
            const int32_t t = cell_tile(run.walk, r.row, r.column);
            ask_to_read(&c.cell[size_t(t)]);
            ahead[j % kAhead] = t;
        };
        for (size_t j = 0; j < std::min(n, kAhead); ++j)
            ask_for(j);
        for (size_t j = 0; j < n; ++j) {
            const int32_t t = ahead[j % kAhead];
            if (j + kAhead < n) ask_for(j + kAhead);
            if (t == 0) continue;
            const DrawBand::CellReach& r = records[j];
            const size_t i = size_t(t);
            take_measure(c.cell[i], r, run.frame_number,
                         c.cell[i].frame != run.frame_number && (whole || !c.known(t)));
            take_sprites(c.sprites[i], r, run.frame_number);
            const std::array<int32_t, 4> measured = {r.up, r.down, r.left, r.right};
            if (!whole && c.allowed_frame[i] == run.frame_number)
                for (size_t e = 0; e < measured.size(); ++e)
                    if (measured[e] > c.allowed[i][e]) within = false;
            if (!whole && c.sprites_allowed_frame[i] == run.frame_number)
                for (size_t e = 0; e < measured.size(); ++e)
                    if (r.sprites[e] > c.sprites_allowed[i][e]) within = false;
        }
    }
    return within;
}

// After a frame drawn whole: the cells' measures are this frame's, or none counts. The bands of
// such a frame wrote them as they took them (measure_cell_now); any kept in a list are taken in.
void keep_measures(const BandRun& run) {
    if (!run.measure_cells) {
        cell_reaches.valid_since = 0;
        return;
    }
    keep_cell_reaches(run, true);
    cell_reaches.valid_since = run.frame_number;
}

// How far the changed cells of run `c` may reach this frame (up, down, left, right): what the
// cells about them reached when last measured (those of the run alone when the change is the
// cells' `own`), and some. False when one of those has no measure. Where only what stands or
// flies over cells nobody walks on changed (`over_ground`), `part` is set and `in_part` true: the
// cells are drawn again only as far as those pictures reached when last drawn and reach now (and
// a little more), or nothing where none was drawn then or now.
bool cells_allowed(const RowWalk& walk, int32_t rows, int32_t left, int32_t right, int32_t l,
                   bool own, bool over_ground, std::array<int32_t, 4>& allowed,
                   std::array<int32_t, 4>& part, bool& in_part) {
    const CellReaches& c = cell_reaches;
    const int32_t about_rows = own ? 0 : kCellReachRows;
    const int32_t about_cells = own ? 0 : kCellReachCells;
    allowed = {kLeastReachUp, kLeastReachDown, kLeastReachAcross, kLeastReachAcross};
    in_part = false;
    // Cells whose own things changed reach what they reached and what their flies and tree reach
    // now. Where nobody walks on them that is all they draw, and they are let only a little more.
    if (own) {
        constexpr int32_t kNothing = SpriteBank::kNothingWatched;
        std::array<int32_t, 4> now = {0, 0, 0, 0};
        std::array<int32_t, 4> sprites_now = {kNothing, kNothing, kNothing, kNothing};
        std::array<int32_t, 4> sprites_then = sprites_now;
        bool walked_on = false, sprites_known = true;
        const int32_t x0 = map_view.row_start_x + ((l & 1) ? 0 : 16);
        for (int32_t x = left; x <= right; x += kMapCellWidth) {
            const int32_t t = cell_tile(walk, l, x);
            if (t == 0) continue;
            if (!c.known(t) || !reach_of_tile_sprites(t, x, grid_row_y(l), sprites_now))
                return false;
            for (size_t e = 0; e < now.size(); ++e)
                now[e] = std::max<int32_t>(now[e], c.cell[size_t(t)].reach[e]);
            if (c.sprites_known(t)) {
                for (size_t e = 0; e < now.size(); ++e)
                    sprites_then[e] = std::max(sprites_then[e], c.sprites[size_t(t)].reach[e]);
            } else {
                sprites_known = false;
            }
            walked_on = walked_on || world_map.chimp_head_layer[size_t(t)] != 0;
        }
        for (size_t e = 0; e < now.size(); ++e)
            now[e] = std::max(now[e], sprites_now[e]);
        if (!walked_on && (left - x0) % kMapCellWidth == 0) {
            for (size_t e = 0; e < now.size(); ++e)
                allowed[e] = now[e] + kOwnReachSlack;
            if (over_ground && sprites_known) {
                in_part = true;
                for (size_t e = 0; e < part.size(); ++e)
                    part[e] = std::max(sprites_then[e], sprites_now[e]) + kOwnReachSlack;
            }
            return true;
        }
        for (size_t e = 0; e < now.size(); ++e)
            allowed[e] = std::max(allowed[e], now[e]);
    }
    for (int32_t m = std::max(0, l - about_rows); m <= std::min(rows - 1, l + about_rows); ++m) {
        const int32_t x0 = map_view.row_start_x + ((m & 1) ? 0 : 16);
        const int32_t from = left - about_cells * kMapCellWidth - x0;
        const int32_t to = right + about_cells * kMapCellWidth - x0;
        const int32_t first = std::max(
            0, from > 0 ? (from + kMapCellWidth - 1) / kMapCellWidth : -(-from / kMapCellWidth));
        const int32_t last = std::min(walk.cells(m) - 1, to >= 0 ? to / kMapCellWidth : -1);
        for (int32_t i = first; i <= last; ++i) {
            const int32_t t = grid_cell(walk.place(m) + walk.first_col + i);
            if (t <= 0 || t >= kTileCount) continue;
            if (!c.known(t)) return false;
            for (size_t e = 0; e < allowed.size(); ++e)
                allowed[e] = std::max<int32_t>(allowed[e], c.cell[size_t(t)].reach[e]);
        }
    }
    for (int32_t& a : allowed)
        a += kReachSlack;
    return true;
}

// The grid place of the cell of grid row l whose left edge is at `column`.
int32_t cell_place(const RowWalk& walk, int32_t l, int32_t column) {
    const int32_t x0 = map_view.row_start_x + ((l & 1) ? 0 : 16);
    return walk.place(l) + walk.first_col + (column - x0) / kMapCellWidth;
}

// Puts the band's far cells in order of row and place, one record a cell with the most it
// reached, and notes the rows where one reached past kFarUp or kFarDown that the last frame's far
// cells did not list among the cells it drew there.
void sort_far_cells(DrawBand& b, const RowWalk& walk) {
    std::vector<DrawBand::FarCell>& cells = b.far_cells;
    std::sort(cells.begin(), cells.end(),
              [](const DrawBand::FarCell& x, const DrawBand::FarCell& y) {
                  return x.row != y.row ? x.row < y.row : x.column < y.column;
              });
    size_t n = 0;
    for (const DrawBand::FarCell& c : cells) {
        if (n > 0 && cells[n - 1].row == c.row && cells[n - 1].column == c.column) {
            cells[n - 1].up = std::max(cells[n - 1].up, c.up);
            cells[n - 1].down = std::max(cells[n - 1].down, c.down);
        } else {
            cells[n++] = c;
        }
    }
    cells.resize(n);
    FarRow far{};
    int32_t row = INT32_MIN;
    bool known = false;
    for (const DrawBand::FarCell& c : cells) {
        if (c.up <= kFarUp && c.down <= kFarDown) continue;
        if (c.row != row) row = c.row, known = far_cells.row(walk, row, far);
        const int32_t q = cell_place(walk, c.row, c.column);
        if (known && q >= far.first_drawn && q <= far.last_drawn &&
            !std::binary_search(far.far, far.far_end, q) &&
            (b.unlisted_far_rows.empty() || b.unlisted_far_rows.back() != c.row))
            b.unlisted_far_rows.push_back(c.row);
    }
}

// Whether a band of `run` walked a row only for the far cells the last frame listed there.
bool walked_for_far_cells(const BandRun& run) {
    FarRow far{};
    for (int32_t k = 0; k < int32_t(run.first.size()); ++k)
        for (int32_t l = 0; l < run.rows; ++l)
            if (drawing_band_number(k).walks[size_t(l)] == kWalksFarCells &&
                far_cells.row(run.walk, l, far))
                return true;
    return false;
}

// Whether every band that walked a row only for its far cells walked all that reached it: no
// cell the last frame did not list reached past kFarUp or kFarDown in such a row.
bool far_cells_held(const BandRun& run) {
    const int32_t n = int32_t(run.first.size());
    for (int32_t k = 0; k < n; ++k)
        for (const int32_t l : drawing_band_number(k).unlisted_far_rows)
            for (int32_t j = 0; j < n; ++j)
                if (drawing_band_number(j).walks[size_t(l)] == kWalksFarCells) return false;
    return true;
}

// Keeps the far cells the bands of a frame drawn whole found, for the next such frame. Each band
// noted those of its own rows, and the bands' rows come in order.
void keep_far_cells(const BandRun& run) {
    FarCells& f = far_cells;
    const RowWalk& walk = run.walk;
    f.rotation = world_map.view_rotation;
    f.zoom = map_view.zoom;
    f.first_grid_row = walk.first_grid_row;
    f.drawn.resize(size_t(std::max(run.rows, 0)));
    f.starts.assign(f.drawn.size() + 1, 0);
    f.places.clear();
    int32_t l = 0;
    for (int32_t k = 0; k < int32_t(run.first.size()); ++k)
        for (const DrawBand::FarCell& c : drawing_band_number(k).far_cells) {
            for (; l <= c.row && l < run.rows; ++l)
                f.starts[size_t(l)] = int32_t(f.places.size());
            f.places.push_back(cell_place(walk, c.row, c.column));
        }
    for (; l <= run.rows; ++l)
        f.starts[size_t(l)] = int32_t(f.places.size());
    // The cells near either end of a row leave out their tall parts and front cover: once the
    // view scrolls they may reach farther, so they count as not drawn.
    for (int32_t m = 0; m < run.rows; ++m) {
        const int32_t first = walk.place(m) + walk.first_col;
        f.drawn[size_t(m)] = {first + kFrontCells, first + walk.cells(m) - 1 - kFrontCells};
    }
}

void draw_band(const BandRun& run, int32_t k, const Frame& whole,
               const SpriteBank::DrawingWords& words, int32_t mouse_row, int32_t mouse_column) {
    animation_words_read = 0;
    DrawBand& b = drawing_band_number(k);
    set_band_area(b, run, size_t(k));
    b.begin(run.frame_number, run.rows);
    b.measures_cells = run.measure_cells;
    b.draws_whole_frame = run.draws_whole_frame;
    b.walks.assign(size_t(run.rows), 0);
    for (int32_t l = 0; l < run.rows; ++l) {
        const int32_t y = grid_row_y(l);
        if (y - run.up[size_t(l)] >= b.last_row || y + run.down[size_t(l)] <= b.first_row) continue;
        const bool far_off = y - kFarUp >= b.last_row || y + kFarDown <= b.first_row;
        b.walks[size_t(l)] = far_off && run.walks_far_cells ? kWalksFarCells : kWalksRow;
    }
    // A band drawn by columns hands on anew only what its changed rows find.
    if (b.columns.empty())
        b.changed_rows.clear();
    else
        b.changed_rows = run.changed_rows;
    b.measure_cell = run.measure_cells && run.measures_whole ? measure_cell_now : nullptr;
    b.words_in_place = run.one_band;
    measured_walk = &run.walk;
    set_drawing_band(&b);
    SpriteBank::use_drawing_words(words);
    SpriteBank::map_band_first = b.first_row;
    SpriteBank::map_band_last = b.last_row;
    SpriteBank::watching = true;
    // A band drawn by columns leaves out the draws that meet none of its parts.
    if (!b.columns.empty())
        SpriteBank::map_parts_met = [](int32_t left, int32_t top, int32_t right, int32_t bottom) {
            return drawing_band()->draws_area(top, bottom, left, right);
        };
    frame = whole;
    frame.target = sprite_bank.blit_target(SpriteBank::BlitUse::plain);
    if (!b.draws_area(mouse_row, mouse_row + 1, mouse_column, mouse_column + 1))
        frame.mouse = nullptr;
    b.queues.phase = 1;
    fires_this_frame = 0;
    walk_rows(run.walk, 0, run.rows, &run.fires);
    if (run.draws_whole_frame) sort_far_cells(b, run.walk);
    b.measure_cell = nullptr;
    measured_walk = nullptr;
    SpriteBank::watching = false;
    SpriteBank::map_parts_met = nullptr;
    SpriteBank::map_band_first = INT32_MIN / 2;
    SpriteBank::map_band_last = INT32_MAX / 2;
    set_drawing_band(nullptr);
    frame_animation_reads.fetch_or(animation_words_read, std::memory_order_relaxed);
}

// Draws the bands of `run`, on the drawing threads unless the view is drawn on one. Afterwards
// the reach kept for every row some band walked is what the bands measured (shrinking slowly, so
// that something that shows every other frame does not send every other frame back to be drawn
// whole); false when a row reached farther than the bands allowed for.
// `seconds`: the processor time each band took; `times`: when each began and how long it drew.
bool draw_bands(const BandRun& run, bool on_threads, std::vector<double>* seconds = nullptr,
                std::vector<BandTime>* times = nullptr) {
    MapView& v = map_view;
    const int32_t n = int32_t(run.first.size());
    const Frame whole = frame;
    const SpriteBank::DrawingWords words = SpriteBank::drawing_words();
    const int32_t mouse_row =
        v.mouse_pixel >= 0 ? (v.mouse_pixel / kMapBufferWidth) * (v.zoom ? 2 : 1) : -1;
    const int32_t mouse_column =
        v.mouse_pixel >= 0 ? (v.mouse_pixel % kMapBufferWidth) * (v.zoom ? 2 : 1) : -1;
    const double handed = platform::wall_seconds();
    auto part = [&](int32_t k) {
        const double began = times ? platform::wall_seconds() : 0;
        const double started = platform::thread_processor_seconds();
        draw_band(run, k, whole, words, mouse_row, mouse_column);
        if (seconds) (*seconds)[size_t(k)] = processor_seconds_since(started);
        if (times) (*times)[size_t(k)] = {began - handed, platform::wall_seconds() - began};
    };
    // The bands are made here, before the threads take them.
    drawing_band_number(n - 1);
    if (on_threads) {
        drawing_pool().run(n, part);
    } else {
        for (int32_t k = 0; k < n; ++k)
            part(k);
    }
    frame = whole;
    SpriteBank::use_drawing_words(words);
    bool reached_farther = false;
    // A row some band walked only in part measured only part of its reach: its kept reach is
    // only ever raised.
    auto keep = [](int16_t& kept, int32_t reached, bool whole) {
        kept = int16_t(std::min<int32_t>(
            INT16_MAX, std::max<int32_t>(reached, whole ? kept - kReachDecay : kept)));
    };
    int32_t owner = 0;
    for (int32_t l = 0; l < run.rows; ++l) {
        int32_t u = 0, d = 0, left = 0, right = 0;
        bool walked = false, whole = false;
        if (run.draws_whole_frame) {
            // The band whose row it is walked it whole and measured all that the others did.
            while (owner + 1 < n && grid_row_y(l) >= drawing_band_number(owner + 1).first_row)
                ++owner;
            const DrawBand& b = drawing_band_number(owner);
            walked = whole = true;
            u = b.reached_up[size_t(l)], d = b.reached_down[size_t(l)];
            left = b.reached_left[size_t(l)], right = b.reached_right[size_t(l)];
        }
        for (int32_t k = 0; k < n && !run.draws_whole_frame; ++k) {
            const DrawBand& b = drawing_band_number(k);
            walked = walked || b.walks[size_t(l)];
            whole = whole || b.walks_whole_row(l);
            u = std::max(u, b.reached_up[size_t(l)]);
            d = std::max(d, b.reached_down[size_t(l)]);
            left = std::max(left, b.reached_left[size_t(l)]);
            right = std::max(right, b.reached_right[size_t(l)]);
        }
        if (!walked) continue;
        reached_farther = reached_farther || u > run.up[size_t(l)] || d > run.down[size_t(l)] ||
                          left > run.left[size_t(l)] || right > run.right[size_t(l)];
        const size_t slot = run.walk.reach_slot(l);
        keep(v.row_reach_up[slot], u, whole);
        keep(v.row_reach_down[slot], d, whole);
        keep(v.row_reach_left[slot], left, whole);
        keep(v.row_reach_right[slot], right, whole);
    }
    return !reached_farther;
}

// The number of the next frame drawn in bands, whole or in part. A band's copies of the view's
// words are this frame's when they carry its number, so frames of either kind count on from the
// same number: a copy left from a whole frame must never pass for one of a frame drawn in part.
uint32_t next_band_frame() {
    static uint32_t frame_number = 0;
    if (++frame_number == 0) ++frame_number;
    return frame_number;
}

// Draws the frame's rows in bands on the drawing threads. The bands split the clip's rows
// (`clip_rows` full-size rows; the first band takes everything above, the last everything below)
// at even rows, so that at half scale each buffer row is one band's. A band walks its own rows
// and those that reached it last frame. False when the frame is to be drawn whole: a single
// band, or a row whose drawing reached farther than the bands allowed for (the next frame allows
// for it).
bool draw_in_bands(const RowWalk& walk, int32_t rows, int32_t clip_rows) {
    MapView& v = map_view;
    // A band for every thread, the caller's included: measured on a loaded machine this beat
    // leaving a thread free for whatever else the machine runs.
    const int32_t threads = WorkerPool::threads_for_drawing();
    const int32_t n = frame_bands(v, threads);
    const uint32_t frame_number = next_band_frame();
    if (n <= 1) {
        const double started = platform::thread_processor_seconds();
        // One band on the caller's thread: it walks every row, and measures how far each reaches
        // as the bands do, for the frames drawn in part.
        BandRun run{walk,
                    rows,
                    {INT32_MIN / 2},
                    {INT32_MAX / 2},
                    {},
                    {},
                    fires_before_rows(walk, rows),
                    frame_number};
        run.measure_cells = cells_measured(v);
        run.measures_whole = true;
        run.draws_whole_frame = true;
        run.one_band = true;
        if (run.measure_cells) cell_reaches.make();
        reach_allowed(run);
        draw_bands(run, false);
        keep_far_cells(run);
        keep_measures(run);
        drawing_band_number(0).keep(true);
        note_whole_frame_drawn(processor_seconds_since(started), threads);
        return true;
    }
    // Where the bands meet, how long each drew last frame and when it began: what a band holds
    // varies over the view, the threads take their bands one after another, and the frame is as
    // slow as the band that ends last.
    static std::vector<int32_t> splits;
    static std::vector<double> seconds;
    static std::vector<BandTime> times;
    static BandBalance balance;
    if (v.even_bands || int32_t(splits.size()) != n + 1 || splits.back() != clip_rows ||
        clip_rows < 16 * n) {
        splits.resize(size_t(n) + 1);
        for (int32_t k = 0; k <= n; ++k)
            splits[size_t(k)] = int32_t(int64_t(clip_rows) * k / n) & ~1;
        splits.back() = clip_rows;
        seconds.assign(size_t(n), 0);
        times.assign(size_t(n), {});
        balance = {};
    } else {
        balance_bands(splits, balance, times);
    }
    BandRun run{walk, rows, {}, {}, {}, {}, fires_before_rows(walk, rows), frame_number};
    run.measure_cells = cells_measured(v);
    run.measures_whole = true;
    run.draws_whole_frame = true;
    // Which fires are left out depends on how many the row's cells before met: with fires in
    // view, every cell of a row is walked.
    run.walks_far_cells = run.fires.back() == 0;
    // Made before the bands' threads write into it.
    if (run.measure_cells) cell_reaches.make();
    reach_allowed(run);
    for (int32_t k = 0; k < n; ++k) {
        run.first.push_back(k == 0 ? INT32_MIN / 2 : splits[size_t(k)]);
        run.last.push_back(k == n - 1 ? INT32_MAX / 2 : splits[size_t(k) + 1]);
    }
    // Every row was walked by the band it belongs to, so between them the bands measured all
    // that each row drew.
    const bool reached_within = draw_bands(run, true, &seconds, &times);
    const bool far_held = far_cells_held(run);
    if (walked_for_far_cells(run)) ++v.frames_walked_for_far_cells;
    for (int32_t k = 0; k < n; ++k)
        v.bare_cells_passed_over += drawing_band_number(k).bare_cells_passed_over;
    keep_far_cells(run);
    if (!reached_within || !far_held) {
        ++v.frames_redrawn_whole;
        v.picked_structure = v.picked_chimp = 0;
        // Drawn again without bands, the frame measures no cell, and finds anew what the bands
        // wrote of their findings.
        cell_reaches.valid_since = 0;
        row_findings().begin(rows);
        return false;
    }
    keep_measures(run);
    for (int32_t k = 0; k < n; ++k)
        drawing_band_number(k).keep(true);
    double drawing = 0;
    for (const double t : seconds)
        drawing += t;
    note_whole_frame_drawn(drawing, threads);
    return true;
}

// Which grid rows of a frame hold a change since the last reading: a cell the row walks, or
// something standing on one; and in each, the runs of cells that changed, by the left edges of
// their first and last cells (in map-buffer columns; kWholeRow: every cell). `all` when a change
// cannot be placed in rows.
constexpr int32_t kWholeRow = INT32_MAX / 2;
struct ChangedRows {
    // Cells left .. right of grid row `row` (their left edges); `own` when what changed on them
    // is what stands, walks, flies and grows there alone, which no other cell's drawing reads.
    struct Cells {
        int32_t row, left, right;
        bool own = false;
        // What changed is what stands, walks, flies and grows there, not the ground's pictures.
        bool over_ground = false;
    };
    std::vector<uint8_t> rows;
    std::vector<Cells> cells;
    bool all = false;
    void begin(int32_t count) {
        rows.assign(size_t(std::max(0, count)), 0);
        cells.clear();
        all = false;
    }
    void mark_cells(int32_t l, int32_t left, int32_t right, bool own = false,
                    bool over_ground = false) {
        rows[size_t(l)] = 1;
        cells.push_back({l, left, right, own, over_ground});
    }
};
// Changed cells of a row this far apart or nearer are one run.
constexpr int32_t kJoinCells = 3;

// Full-size rows between changed parts of a frame drawn in part that are drawn as well, rather
// than splitting the parts into more bands.
constexpr int32_t kJoinRows = 32;
// Full-size columns between changed parts of a band that are drawn as well.
constexpr int32_t kJoinColumns = 64;
// The full-size rows of a slice of a band drawn by columns.
constexpr int32_t kSliceRows = 64;
// The changed rows the frame being drawn is asked to draw again alone, or null to draw it whole;
// whether it was, and the parts of the map buffer it drew again.
const ChangedRows* changed_rows_asked = nullptr;
// The last frame's picture, which a frame drawn in part is drawn over.
const KeptMapArea* picture_drawn_over = nullptr;
// The full-size rows the icon at the mouse covered in the last frame drawn.
std::pair<int32_t, int32_t> cursor_rows{0, 0};
// And the map-buffer columns.
std::pair<int32_t, int32_t> cursor_columns{0, 0};
bool drawn_in_part = false;
std::vector<MapBufferPart> parts_drawn_again;

// A changed part of a frame: full-size rows first .. last - 1, columns left .. right - 1.
struct ChangedPart {
    int32_t first, last, left, right;
    bool operator<(const ChangedPart& o) const { return first < o.first; }
};

// The columns of a band's parts, joined where they meet or nearly do; none when they cover so
// much of `view_columns` that the band draws every column.
std::vector<std::pair<int32_t, int32_t>> band_columns(
    std::vector<std::pair<int32_t, int32_t>> parts, int32_t view_columns) {
    std::sort(parts.begin(), parts.end());
    std::vector<std::pair<int32_t, int32_t>> joined;
    for (const auto& [left, right] : parts) {
        if (!joined.empty() && left <= joined.back().second + kJoinColumns) {
            joined.back().second = std::max(joined.back().second, right);
            continue;
        }
        joined.emplace_back(left, right);
    }
    int64_t covered = 0;
    for (const auto& [left, right] : joined)
        covered += int64_t(std::min(right, view_columns)) - std::max(left, 0);
    if (4 * covered >= 3 * int64_t(view_columns)) joined.clear();
    return joined;
}

// Column spans in order, those that meet or overlap joined.
std::vector<std::pair<int32_t, int32_t>> joined_spans(
    std::vector<std::pair<int32_t, int32_t>> spans) {
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<int32_t, int32_t>> joined;
    for (const auto& span : spans) {
        if (!joined.empty() && span.first <= joined.back().second)
            joined.back().second = std::max(joined.back().second, span.second);
        else
            joined.push_back(span);
    }
    return joined;
}

// What the cells of a band drawn by columns drew in each slice's rows beside its own columns is
// the last frame's picture again: put back as far as the cells drawn reached.
void restore_beside_slices(const DrawBand& b, int32_t clip_rows, int32_t scale) {
    for (size_t k = 0; k < b.slices.size() && k < b.drawn_in_slices.size(); ++k) {
        const DrawBand::Slice& slice = b.slices[k];
        const MapBufferPart rows{std::max(0, slice.first_row) / scale,
                                 std::min(clip_rows, slice.last_row) / scale};
        if (rows.first_row >= rows.last_row) continue;
        for (const auto& [from, to] : joined_spans(b.drawn_in_slices[k])) {
            int32_t at = from;
            for (const auto& [left, right] : slice.columns) {
                if (right <= at) continue;
                if (left >= to) break;
                if (left > at)
                    display.put_back_map_view_part(*picture_drawn_over,
                                                   {rows.first_row, rows.last_row, at, left});
                at = std::max(at, right);
            }
            if (at < to)
                display.put_back_map_view_part(*picture_drawn_over,
                                               {rows.first_row, rows.last_row, at, to});
        }
    }
}

// The slices of a band drawn by columns that lie one on another are drawn as one band: every
// slice walks the grid rows that reach into it, and a tall drawing (a tree, a tower, a puff of
// smoke) would be walked and drawn once for each slice it reaches. As one band of slices, each
// cell is drawn once, and what it drew beside the slices' columns is put back afterwards. Whether
// any were.
bool stack_slices(BandRun& run) {
    bool stacked = false;
    std::vector<int32_t> first, last;
    std::vector<std::vector<std::pair<int32_t, int32_t>>> columns;
    std::vector<std::vector<DrawBand::Slice>> slices;
    for (size_t k = 0; k < run.first.size(); ++k) {
        const bool by_columns = !run.columns[k].empty();
        if (by_columns && !slices.empty() && !slices.back().empty() &&
            last.back() == run.first[k]) {
            last.back() = run.last[k];
            stacked = true;
            slices.back().push_back({run.first[k], run.last[k], run.columns[k]});
            std::vector<std::pair<int32_t, int32_t>> all = std::move(columns.back());
            all.insert(all.end(), run.columns[k].begin(), run.columns[k].end());
            columns.back() = joined_spans(std::move(all));
            continue;
        }
        first.push_back(run.first[k]);
        last.push_back(run.last[k]);
        columns.push_back(run.columns[k]);
        slices.emplace_back();
        if (by_columns) slices.back().push_back({run.first[k], run.last[k], run.columns[k]});
    }
    run.first = std::move(first);
    run.last = std::move(last);
    run.columns = std::move(columns);
    run.slices = std::move(slices);
    return stacked;
}

// Draws again, over the last frame's picture put back in the map buffer, only the buffer rows
// that the grid rows in `changed` reach, as bands that start and end with those rows: each walks
// every grid row reaching into it, so that its pixels come out as the whole frame's would. Where
// the changes of a band's rows lie in some columns only, the band draws again only the columns
// that the changed cells' drawing reaches (a tall band in slices, each with its own columns): it
// draws the cells whose drawing reaches them, passes over the others, and the columns it did not
// draw again are the last frame's picture once more. A changed cell's part is what the cells about
// it reached when last drawn, where they were measured. The cells drawn again of the changed rows
// in the bands hand on what drawing them found; the others hand on what they found last frame.
// False (with the map buffer's rows to be drawn anew) when the frame is to be drawn whole: too
// much changed, or something reached farther than allowed for.
bool draw_changed_rows(const RowWalk& walk, int32_t rows, const ChangedRows& changed,
                       int32_t clip_rows) {
    MapView& v = map_view;
    // What the rows found is handed on from a frame of the same rows.
    if (int32_t(row_findings().heard.size()) != rows) return false;
    const uint32_t frame_number = next_band_frame();
    BandRun run{walk, rows, {}, {}, {}, {}, {}, frame_number};
    run.measure_cells = cells_measured(v);
    reach_allowed(run);
    // Columns are told apart in the full-size view only, and while no fires are thinned out (which
    // fires are left out depends on every cell before).
    const bool by_columns = run.measure_cells && v.zoom == 0 && picture_drawn_over != nullptr &&
                            !fires_may_thin() && display.width > 0;
    const int32_t view_columns = display.width;
    constexpr int32_t kEveryColumn = INT32_MIN / 2, kEveryColumnEnd = INT32_MAX / 2;
    std::vector<ChangedPart> parts;
    CellReaches& cells = cell_reaches;
    cells.make();
    // Whether the bands pass over the cells no change alters whose drawing reaches none of their
    // pixels: only where every change lies in some cells.
    bool pass_over = by_columns && cells.valid_since != 0;
    for (const ChangedRows::Cells& c : changed.cells) {
        const int32_t l = c.row;
        if (l < 0 || l >= rows) continue;
        const int32_t y = grid_row_y(l);
        // The changed cells reach what the row does at most; where the cells about them were
        // measured, what those reached (where the change is the cells' own, what they reached).
        std::array<int32_t, 4> reach = {run.up[size_t(l)], run.down[size_t(l)], run.left[size_t(l)],
                                        run.right[size_t(l)]};
        std::array<int32_t, 4> near{}, part{};
        bool in_part = false;
        if (!by_columns || c.right == kWholeRow) {
            pass_over = false;
        } else {
            // The cells this change may alter: its own, and (unless it is theirs alone) those
            // behind it and beside it whose drawing looks at the cells in front.
            const int32_t behind = c.own ? 0 : kFrontRows, ahead = c.own ? 0 : 2;
            const int32_t beside = c.own ? 0 : kFrontCells;
            for (int32_t m = std::max(0, l - behind); m <= std::min(rows - 1, l + ahead); ++m) {
                const int32_t x0 = v.row_start_x + ((m & 1) ? 0 : 16);
                const int32_t from = std::max(0, (c.left - x0) / kMapCellWidth - beside);
                const int32_t to =
                    std::min(walk.cells(m) - 1, (c.right - x0) / kMapCellWidth + beside);
                for (int32_t i = from; i <= to; ++i)
                    if (const int32_t t = grid_cell(walk.place(m) + walk.first_col + i);
                        t > 0 && t < kTileCount)
                        cells.cell[size_t(t)].near_frame = frame_number;
            }
        }
        // The part drawn again: as far as the changed cells may reach, or where only what stands
        // or flies over them changed, as far as its pictures reached and reach.
        std::array<int32_t, 4> drawn = reach;
        if (by_columns && c.right != kWholeRow &&
            cells_allowed(walk, rows, c.left, c.right, l, c.own, c.over_ground, near, part,
                          in_part)) {
            // The changed cells' grid row is drawn again with them (the band that draws it keeps
            // what they measure and find): in part only where it lies in the view.
            in_part = in_part && y >= 0 && y + 2 <= clip_rows;
            for (size_t e = 0; e < reach.size(); ++e) {
                drawn[e] = std::min(reach[e], in_part ? part[e] : near[e]);
                reach[e] = std::min(reach[e], near[e]);
            }
            for (int32_t x = c.left; x <= c.right; x += kMapCellWidth) {
                const int32_t t = cell_tile(walk, l, x);
                if (t == 0) continue;
                const size_t i = size_t(t);
                const bool again = cells.allowed_frame[i] == frame_number;
                for (size_t e = 0; e < reach.size(); ++e)
                    cells.allowed[i][e] = int16_t(std::clamp<int32_t>(
                        again ? std::max<int32_t>(cells.allowed[i][e], reach[e]) : reach[e], 0,
                        INT16_MAX));
                // The pictures of what stands or flies over the cell are held to the part, unless
                // another change draws the cell again as far as it may reach.
                const bool held = cells.sprites_allowed_frame[i] == frame_number;
                if (in_part && (!again || held)) {
                    for (size_t e = 0; e < part.size(); ++e)
                        cells.sprites_allowed[i][e] =
                            held ? std::max(cells.sprites_allowed[i][e], part[e]) : part[e];
                    cells.sprites_allowed_frame[i] = frame_number;
                } else if (!in_part) {
                    cells.sprites_allowed_frame[i] = 0;
                }
                cells.allowed_frame[i] = frame_number;
            }
        }
        const int32_t a = std::max(0, (y - drawn[0]) & ~1);
        const int32_t b = std::min(clip_rows, (y + drawn[1] + 1) & ~1);
        int32_t left = kEveryColumn, right = kEveryColumnEnd;
        if (by_columns && c.right != kWholeRow) {
            left = c.left - drawn[2] - v.view_offset_x;
            right = c.right + kMapCellWidth + drawn[3] - v.view_offset_x;
        }
        if (a < b) parts.push_back({a, b, left, right});
        if (in_part && !(a <= y && b >= y + 2))
            parts.push_back(
                {y, y + 2, c.left - v.view_offset_x, c.right + kMapCellWidth - v.view_offset_x});
        // A row drawn below the view keeps its people's screen words: the last band walks it.
        if (y + run.down[size_t(l)] >= clip_rows)
            parts.push_back({clip_rows - 2, clip_rows, left, right});
    }
    if (parts.empty()) return false;
    // The icon at the mouse is drawn over the rows drawn again; the rows it covers are drawn
    // again with it, from the ground up.
    if (v.mouse_pixel >= 0 && v.cursor_icon.kind != -1) {
        if (cursor_rows.first >= cursor_rows.second) return false;
        const int32_t a = std::max(0, cursor_rows.first & ~1);
        const int32_t b = std::min(clip_rows, (cursor_rows.second + 1) & ~1);
        int32_t left = kEveryColumn, right = kEveryColumnEnd;
        if (by_columns && cursor_columns.first < cursor_columns.second)
            left = cursor_columns.first - v.view_offset_x,
            right = cursor_columns.second - v.view_offset_x;
        if (a < b) parts.push_back({a, b, left, right});
    }
    std::sort(parts.begin(), parts.end());
    // The parts that lie near one another in rows are one band.
    struct Band {
        int32_t first, last;
        std::vector<ChangedPart> parts;
        bool every;
    };
    std::vector<Band> joined;
    for (const ChangedPart& p : parts) {
        const bool every = p.left == kEveryColumn;
        if (!joined.empty() && p.first <= joined.back().last + kJoinRows) {
            joined.back().last = std::max(joined.back().last, p.last);
            joined.back().parts.push_back(p);
            joined.back().every = joined.back().every || every;
            continue;
        }
        joined.push_back({p.first, p.last, {p}, every});
    }
    // A tall band drawn by columns is cut into slices, each with the columns of the parts it
    // meets: changes that run across the view aslant (a line of smoke, people along a road) would
    // otherwise take every column any of them reaches over all their rows.
    std::vector<std::vector<std::pair<int32_t, int32_t>>> band_parts;
    std::vector<uint8_t> every_column;
    for (const Band& b : joined) {
        const int32_t slice = by_columns && !b.every ? kSliceRows : b.last - b.first;
        for (int32_t from = b.first; from < b.last; from += slice) {
            const int32_t to = b.last - from < slice + slice / 2 ? b.last : from + slice;
            std::vector<std::pair<int32_t, int32_t>> met;
            for (const ChangedPart& p : b.parts)
                if (p.first < to && p.last > from) met.emplace_back(p.left, p.right);
            if (!met.empty()) {
                run.first.push_back(from);
                run.last.push_back(to);
                band_parts.push_back(std::move(met));
                every_column.push_back(b.every);
            }
            if (to == b.last) break;
        }
    }
    int64_t drawn = 0;
    bool some_columns = false;
    for (size_t k = 0; k < run.first.size(); ++k) {
        std::vector<std::pair<int32_t, int32_t>> columns;
        if (by_columns && !every_column[k])
            columns = band_columns(std::move(band_parts[k]), view_columns);
        int64_t width = by_columns ? view_columns : 1;
        if (!columns.empty()) {
            width = 0;
            for (auto& [left, right] : columns) {
                width += int64_t(std::min(right, view_columns)) - std::max(left, 0);
                // Back to the buffer's columns.
                left += v.view_offset_x, right += v.view_offset_x;
            }
            some_columns = true;
        }
        drawn += (run.last[k] - run.first[k]) * width;
        run.columns.push_back(std::move(columns));
    }
    if (!some_columns) run.columns.clear();
    // As for a frame in bands, the first band takes the rows above and the last those below: a
    // row below the clip draws into it.
    if (!run.first.empty() && run.first.front() == 0) run.first.front() = INT32_MIN / 2;
    if (!run.first.empty() && run.last.back() == clip_rows) run.last.back() = INT32_MAX / 2;
    const int64_t whole = int64_t(clip_rows) * (by_columns ? view_columns : 1);
    if (run.first.empty() || 2 * drawn > whole) return false;
    if (!run.columns.empty() && stack_slices(run)) ++v.frames_drawn_in_stacked_slices;

    // The grid rows lying in the bands are drawn again and hand on anew: of a band drawn by
    // columns only those that changed (what the others find is as it was).
    run.changed_rows = changed.rows;
    run.changed_rows.resize(size_t(rows), 0);
    // Each grid row's band, if it lies in one, and whether that band draws every cell of it.
    std::vector<int32_t> band_of(size_t(rows), -1);
    std::vector<uint8_t> own(size_t(rows), 0), every_cell(size_t(rows), 0);
    for (int32_t l = 0; l < rows; ++l)
        for (size_t k = 0; k < run.first.size(); ++k)
            if (grid_row_y(l) >= run.first[k] && grid_row_y(l) < run.last[k]) {
                band_of[size_t(l)] = int32_t(k);
                every_cell[size_t(l)] = run.columns.empty() || run.columns[k].empty();
                own[size_t(l)] = every_cell[size_t(l)] || run.changed_rows[size_t(l)];
            }
    cells.passing = pass_over ? frame_number : 0;
    // The bands are made and given their parts here, before the threads take them.
    drawing_band_number(int32_t(run.first.size()) - 1);
    for (size_t k = 0; k < run.first.size(); ++k)
        set_band_area(drawing_band_number(int32_t(k)), run, k);
    // Whether the cell of an own row whose left edge is at x is drawn again (and finds anew), as
    // the walk takes it.
    auto drawn_again = [&](int32_t l, int32_t x) {
        if (every_cell[size_t(l)]) return true;
        const DrawBand& b = drawing_band_number(band_of[size_t(l)]);
        return b.draws_cell(l, x) &&
               !cells.passes_over(frame_number, cell_tile(walk, l, x), l, x, b);
    };
    for (ChimpViewWords& c : v.chimp_words)
        if (c.drawn && c.row >= 0 && c.row < rows && own[size_t(c.row)] &&
            drawn_again(c.row, c.column))
            c.drawn = 0;
    // Where the mouse lies in a part drawn again, what lies under it is found anew.
    const int32_t scale = v.zoom ? 2 : 1;
    const int32_t mouse_row = v.mouse_pixel >= 0 ? (v.mouse_pixel / kMapBufferWidth) * scale : -1;
    const int32_t mouse_column =
        v.mouse_pixel >= 0 ? (v.mouse_pixel % kMapBufferWidth) * scale : -1;
    for (size_t k = 0; k < run.first.size(); ++k)
        if (drawing_band_number(int32_t(k))
                .draws_area(mouse_row, mouse_row + 1, mouse_column, mouse_column + 1))
            v.picked_structure = v.picked_chimp = 0;
    // The parts drawn again: every column of the band's rows, or its columns alone.
    parts_drawn_again.clear();
    for (size_t k = 0; k < run.first.size(); ++k) {
        const int32_t first = std::max(0, run.first[k]) / scale;
        const int32_t last = std::min(clip_rows, run.last[k]) / scale;
        if (run.columns.empty() || run.columns[k].empty()) {
            parts_drawn_again.push_back({first, last});
            continue;
        }
        if (run.slices[k].size() > 1) {
            for (const DrawBand::Slice& slice : run.slices[k])
                for (const auto& [left, right] : slice.columns)
                    parts_drawn_again.push_back({std::max(0, slice.first_row) / scale,
                                                 std::min(clip_rows, slice.last_row) / scale, left,
                                                 right});
            continue;
        }
        for (const auto& [left, right] : run.columns[k])
            parts_drawn_again.push_back({first, last, left, right});
    }
    // What comes out as before is not marked written for the present: the keep marks what differs.
    for (const MapBufferPart& part : parts_drawn_again)
        display.clear_map_view_part(part, MapViewNote::when_kept);
    run.fires = fires_before_rows(walk, rows);
    const int32_t threads = WorkerPool::threads_for_drawing();
    std::vector<double> seconds(run.first.size(), 0.0);
    const bool drawn_as_allowed =
        draw_bands(run, draw_part_on_threads(v, threads, run.first.size()), &seconds);
    double drawing = 0;
    for (const double t : seconds)
        drawing += t;
    note_frame_drawn(part_bands_chosen, drawing, threads);
    // A changed cell that reached farther than its part had room for sends the frame back to be
    // drawn whole, as a row that reached farther than allowed does.
    if (!drawn_as_allowed) {
        ++v.frames_redrawn_whole;
        return false;
    }
    // What a band drew beside its columns (the drawing of a cell that reaches into them runs on
    // past them) is the last frame's picture again, as the last present showed it.
    if (!run.columns.empty()) {
        ++v.frames_drawn_in_columns;
        for (size_t k = 0; k < run.first.size(); ++k)
            if (!run.columns[k].empty())
                restore_beside_slices(drawing_band_number(int32_t(k)), clip_rows, scale);
    }
    RowFindings& found = row_findings();
    for (int32_t l = 0; l < rows; ++l) {
        if (own[size_t(l)])
            found.clear_cells(l, [&](int32_t column) { return drawn_again(l, column); });
        // Every band that walks a whole row reads what the row draws; one that walked a row in
        // part adds what it read to what the row read before.
        for (size_t k = 0; k < run.first.size(); ++k)
            if (drawing_band_number(int32_t(k)).walks_whole_row(l)) found.clear_animation(l);
    }
    for (size_t k = 0; k < run.first.size(); ++k)
        drawing_band_number(int32_t(k)).keep(false);
    // The measures are raised once the cells passed over are told apart: a changed cell that
    // reached farther than its part had room for sends the frame back to be drawn whole, as a row
    // that reached farther than allowed does.
    if (run.measure_cells && !keep_cell_reaches(run, false)) {
        ++v.frames_redrawn_whole;
        return false;
    }
    return true;
}

}  // namespace

void MapView::advance_animation() {
    const WorldMap& w = world_map;
    tick_animation_timers(platform::clock_ms());
    place_ambient_sparkles(w.logic_layer.data(), w.tile_flags16_layer.data(),
                           w.logic2_layer.data());
    fill_sparkle_filter();
}

void MapView::draw() {
    if (display.buffer_pixels == nullptr) return;
    advance_animation();
    draw_picture();
    // Drawn outside the frame loop, which keeps its pictures, this one is not the one kept.
    display.map_writes.lose_all();
}

void MapView::draw_picture() {
    WorldMap& w = world_map;
    SpriteBank& sb = sprite_bank;
    if (display.buffer_pixels == nullptr) return;
    // What the frame draws is the view's own to account for: the map buffer's writes noted are
    // everyone else's.
    const bool noting = display.map_writes.noting;
    display.map_writes.noting = false;
    frame_animation_reads.store(0, std::memory_order_relaxed);
    animation_words_read = 0;
    const int32_t screen_h = display.height > 0 ? display.height : 600;
    const int32_t first_col = zoom ? 4 : 0;
    row_start_x = first_col * 32 + 70;
    reset_queue_state();

    const int32_t rotation = w.view_rotation;
    if (drawn_rotation != 0 && drawn_rotation != rotation + 1 && remembered_tile > 0)
        centre_on_tile(remembered_tile);
    drawn_rotation = rotation + 1;
    int32_t p = grid_base(rotation) + scroll_x / 32 + (scroll_y / 16) * kGridPairCells - 2;
    auto cell = [this](int32_t q) {
        return q >= 0 && q < int32_t(grids.size()) ? grids[size_t(q)] : 0;
    };
    {
        const int32_t top_left = cell(p + 2);
        int32_t tx = 0, ty = 0;
        const MapRow& r = map_rows.rows[size_t(
            std::clamp(top_left < kTileCount ? map_rows.tile_row[size_t(top_left)] : 0, 0, 399))];
        ty = top_left < kTileCount ? map_rows.tile_row[size_t(top_left)] : 0;
        tx = top_left - r.row_start;
        int32_t dx = centre_dx, dy = centre_dy;
        switch (rotation) {
            case 6:
                std::tie(dx, dy) = std::pair{centre_dy, -centre_dx};
                break;
            case 4:
                std::tie(dx, dy) = std::pair{-centre_dx, -centre_dy};
                break;
            case 2:
                std::tie(dx, dy) = std::pair{-centre_dy, centre_dx};
                break;
            default:
                break;
        }
        centre_tile_x = tx + dx;
        centre_tile_y = ty + dy;
    }

    const int32_t saved_target = sb.draw_target;
    sb.draw_target = 1;
    sb.half_size = zoom;
    // The rows drawn reach the bottom of what the view shows: it starts up to 31 rows into the
    // buffer (up to 23 buffer rows, 46 full-size ones, zoomed out). A clip that stopped short left
    // the gaps between the last diamonds undrawn when the bottom panel is hidden.
    const int32_t clip_last = zoom ? 2 * screen_h + 48 : screen_h + 32;
    sb.set_map_clip_rows(0, clip_last);
    frame = {};
    frame.target = sb.blit_target(SpriteBank::BlitUse::plain);
    frame.rotation = rotation;
    frame.full_heights = w.full_heights_shown != 0;
    frame.plan_view = w.full_height_lock != 0;
    frame.key = colour_key_for(frame.target.pixel_format);
    // The shading tables are built on first use; built here, before the bands start, the drawing
    // threads only read them.
    blend_tables_for(frame.target.pixel_format);
    // The sprites' prepared forms are let go here, when they are full, while no band draws.
    sb.trim_prepared_forms();

    mouse_pixel = pixel_under_mouse();
    if (mouse_pixel >= 0) frame.mouse = display.buffer_pixels + mouse_pixel;

    const RowWalk walk = view_walk(*this, rotation);
    const int32_t rows = drawn_rows(walk);
    drawn_in_part =
        changed_rows_asked && draw_changed_rows(walk, rows, *changed_rows_asked, clip_last);
    if (drawn_in_part) {
        // What every row found, the rows not drawn again included.
        const RowFindings& found = row_findings();
        structure_tiles_drawn.fill(0);
        for (int32_t l = 0; l < rows; ++l) {
            for (const RowFindings::Found& f : found.structures[size_t(l)])
                ++structure_tiles_drawn[size_t(f.what)];
            for (const RowFindings::Found& f : found.heard[size_t(l)])
                hear_ambient_source(f.what);
        }
    } else {
        if (changed_rows_asked) display.clear_map_view_area();
        picked_structure = picked_chimp = 0;
        for (ChimpViewWords& v : chimp_words)
            v.drawn = 0;
        structure_tiles_drawn.fill(0);
        row_findings().begin(rows);
        if (!draw_in_bands(walk, rows, clip_last)) {
            fires_this_frame = 0;
            walk_rows(walk, 0, rows);
        }
    }
    if (shades_below_small_map(*this)) shade_below_small_map();
    cursor_rows = cursor_columns = {0, 0};
    if (mouse_pixel >= 0 && cursor_icon.kind != -1) {
        // Where the icon lands is measured as it is drawn.
        SpriteBank::watching = true;
        SpriteBank::watch_up_row = SpriteBank::watch_down_row = 0;
        SpriteBank::watched_up = SpriteBank::watched_down = INT32_MIN / 2;
        SpriteBank::watch_left_column = SpriteBank::watch_right_column = 0;
        SpriteBank::watched_left = SpriteBank::watched_right = INT32_MIN / 2;
        draw_cursor_icon(cursor_icon, mouse.x - view_x, mouse.y - view_y);
        SpriteBank::watching = false;
        cursor_rows = {-SpriteBank::watched_up, SpriteBank::watched_down};
        cursor_columns = {-SpriteBank::watched_left, SpriteBank::watched_right};
    }
    cursor_icon.kind = -1;
    hover_mark = {};
    show_moat_marks = 0;
    clear_tile_overlays();
    clear_order_marks();
    remembered_tile = centre_view_tile();
    sb.reset_map_clip_rows();
    sb.half_size = 0;
    sb.draw_target = saved_target;
    frame_animation_reads.fetch_or(animation_words_read, std::memory_order_relaxed);
    display.map_writes.noting = noting;
}

void balance_bands(std::vector<int32_t>& splits, BandBalance& balance,
                   const std::vector<BandTime>& times) {
    const size_t n = times.size();
    if (n < 2 || splits.size() != n + 1 || splits[0] != 0) return;
    for (const BandTime& t : times)
        if (!(t.took > 0) || !(t.began >= 0)) return;
    const size_t pairs = size_t(std::max(splits.back(), 0)) / 2;
    std::vector<double>& cost = balance.pair_cost;
    if (cost.size() != pairs || balance.began.size() != n) {
        cost.assign(pairs, 0);
        balance.began.assign(n, -1);
    }
    for (size_t k = 0; k < n; ++k) {
        const size_t from = std::min(pairs, size_t(splits[k]) / 2);
        const size_t to = std::min(pairs, size_t(splits[k + 1]) / 2);
        double kept = 0;
        for (size_t j = from; j < to; ++j)
            kept += cost[j];
        for (size_t j = from; j < to; ++j)
            cost[j] = kept > 0 ? cost[j] * (0.5 + 0.5 * times[k].took / kept)
                               : times[k].took / double(to - from);
        double& began = balance.began[k];
        began = began < 0 ? times[k].began : began + (times[k].began - began) / 4;
    }
    // Band k draws for the time all end at less when it begins; a band that begins after that
    // keeps the least rows, and the others share its time.
    double drawing = 0;
    for (const double c : cost)
        drawing += c;
    std::vector<uint8_t> in_time(n, 1);
    double end = 0;
    for (bool dropped = true; dropped;) {
        double total = drawing;
        size_t count = 0;
        for (size_t k = 0; k < n; ++k)
            if (in_time[k]) total += balance.began[k], ++count;
        end = total / double(std::max<size_t>(count, 1));
        dropped = false;
        for (size_t k = 0; k < n; ++k)
            if (in_time[k] && balance.began[k] >= end) in_time[k] = 0, dropped = true;
    }
    std::vector<int32_t> moved = splits;
    double aim = 0, before = 0;
    size_t j = 0;
    for (size_t k = 1; k < n; ++k) {
        aim += std::max(0.0, end - balance.began[k - 1]);
        while (j < pairs && before + cost[j] <= aim)
            before += cost[j++];
        const double within = j < pairs && cost[j] > 0 ? (aim - before) / cost[j] : 0;
        const double at = 2 * (double(j) + within);
        moved[k] = int32_t((splits[k] + at) / 2) & ~1;
    }
    constexpr int32_t kLeastBandRows = 16;
    for (size_t k = 1; k < n; ++k)
        moved[k] = std::max(moved[k], moved[k - 1] + kLeastBandRows);
    for (size_t k = n - 1; k >= 1; --k)
        moved[k] = std::min(moved[k], moved[k + 1] - kLeastBandRows);
    if (moved[1] < kLeastBandRows) return;
    splits = moved;
}

int32_t bands_as_needed(double seconds, int32_t bands, int32_t threads) {
    threads = std::max(threads, 1);
    bands = std::clamp(bands, 1, threads);
    if (!(seconds > 0)) return bands;
    auto fitting = [&](double budget) {
        return int32_t(std::clamp(std::ceil(seconds / budget), 1.0, double(threads)));
    };
    const int32_t wanted = fitting(kFrameDrawingBudget);
    if (wanted >= bands) return wanted;
    return std::max(wanted, std::min(bands, fitting(0.75 * kFrameDrawingBudget)));
}

// ---- A still frame shown again ---------------------------------------------------------------
// Walking the grid and drawing every tile costs a few milliseconds a frame, and most frames of a
// view that is looked at without being scrolled show what the frame before showed: the world moves
// on at its ticks, the counters of the water and the marks at their own pace. A frame is therefore
// drawn only when something it is drawn from has changed since the last one; otherwise the picture
// kept from that frame is put back into the map buffer, under what the interface draws over the
// map each frame. What a frame is drawn from is taken in two parts. The view's own words, the
// interface's requests for the frame, the few game words the drawing reads elsewhere and the
// animation counters that the last frame read go into digests; the words of every cell the
// drawing walks and of the chimps, flies, veg and structures on them are kept as they were read
// and compared with the next reading.

namespace {

// What the readers of a frame's inputs share: whole records taken as their bytes.
template <class Reader>
class RecordReader {
public:
    template <class T>
    void add_object(const T& t) {
        static_assert(std::is_trivially_copyable_v<T>);
        static_cast<Reader*>(this)->add_bytes(&t, sizeof t);
    }
};

// A 64-bit digest of words: two different sets of inputs do not pass for one.
class Digest : public RecordReader<Digest> {
public:
    void add(uint64_t v) { h_ = mix(h_, v); }
    void add_bytes(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        // Long runs go through four lanes side by side: one chain of multiplies is as slow as
        // its latency.
        if (n >= 32) {
            std::array<uint64_t, 4> lane = {h_, ~h_, h_ ^ kLaneSeed, ~h_ ^ kLaneSeed};
            for (; n >= 32; n -= 32, b += 32)
                for (size_t i = 0; i < lane.size(); ++i) {
                    uint64_t w;
                    std::memcpy(&w, b + 8 * i, 8);
                    lane[i] = mix(lane[i], w);
                }
            for (const uint64_t l : lane)
                add(l);
        }
        for (; n >= 8; n -= 8, b += 8) {
            uint64_t w;
            std::memcpy(&w, b, 8);
            add(w);
        }
        uint64_t w = 0;
        std::memcpy(&w, b, n);
        add(w ^ (uint64_t(n) << 56));
    }
    template <class... Words>
    void add_words(Words... words) {
        (add(uint64_t(int64_t(words))), ...);
    }
    uint64_t value() const { return h_; }

private:
    static constexpr uint64_t kLaneSeed = 0x13198A2E03707344ull;
    static uint64_t mix(uint64_t h, uint64_t v) {
        h = (h ^ v) * 0x9E3779B97F4A7C15ull;
        return h ^ (h >> 29);
    }
    uint64_t h_ = 0x243F6A8885A308D3ull;
};

// The world's words a frame is drawn from, laid end to end and compared with those of the last
// frame read as they go. There are megabytes of them on a busy map (a chimp's record alone is
// over a kilobyte) and most frames read them only to find them as they were: a compare runs at
// the speed of memory where mixing every word into a digest does not, and it is exact.
//
// A reading comes in pieces, each under a key (keys rise through a reading), so that where the
// world changed can be told: a piece is compared with the last reading's piece of the same key,
// and a piece that came or went is a change too. While the pieces come as the last reading's did
// (the same keys, the same sizes) a piece that changed is written over its old bytes; once they
// do not, the new reading is laid down beside the last from there on.
class InputLog : public RecordReader<InputLog> {
public:
    // A new reading, over the bytes the last one left.
    void begin() {
        if (!valid_) {
            old_.clear();
            old_pieces_.clear();
        }
        at_ = 0;
        matched_ = 0;
        in_place_ = true;
        changed_ = false;
        gone_.clear();
    }
    // The next reading is new whatever it reads (the last one does not stand for a kept frame).
    void forget() { valid_ = false; }
    bool valid() const { return valid_; }

    // Opens the piece under `key`.
    void open(uint32_t key) {
        key_ = key;
        piece_changed_ = false;
        if (in_place_ && (matched_ >= old_pieces_.size() || old_pieces_[matched_].key != key))
            lay_down_anew();
        piece_at_ = at_;
    }
    void add_bytes(const void* p, size_t n) {
        if (in_place_) {
            const Piece& o = old_pieces_[matched_];
            if (at_ + n <= size_t(o.at) + o.size) {
                if (std::memcmp(old_.data() + at_, p, n) != 0) {
                    if (!piece_changed_) {
                        // The piece as it was, for the caller to compare word by word.
                        was_.assign(old_.begin() + o.at, old_.begin() + o.at + o.size);
                        piece_changed_ = changed_ = true;
                    }
                    std::memcpy(old_.data() + at_, p, n);
                }
                at_ += n;
                return;
            }
            lay_down_anew();
        }
        const auto* b = static_cast<const uint8_t*>(p);
        new_.insert(new_.end(), b, b + n);
        at_ += n;
    }
    template <class... Words>
    void add_words(Words... words) {
        const int64_t w[] = {int64_t(words)...};
        add_bytes(w, sizeof w);
    }
    // The bytes read into the open piece so far.
    size_t piece_size() const { return at_ - piece_at_; }
    // Closes the piece: whether it differs from the last reading's piece of its key (or that
    // reading had none). For a piece that differs, `last` is the last reading's, empty if none.
    bool close(std::span<const uint8_t>* last = nullptr) {
        const uint32_t size = uint32_t(at_ - piece_at_);
        if (in_place_) {
            if (old_pieces_[matched_].size == size) {
                ++matched_;
                if (last) *last = was_;
                return piece_changed_;
            }
            lay_down_anew();
        }
        new_pieces_.push_back({key_, uint32_t(piece_at_), size});
        while (matched_ < old_pieces_.size() && old_pieces_[matched_].key < key_)
            gone_.push_back(old_pieces_[matched_++].key);
        std::span<const uint8_t> was;
        bool found = false;
        if (matched_ < old_pieces_.size() && old_pieces_[matched_].key == key_) {
            const Piece& o = old_pieces_[matched_++];
            // Bytes of the piece written over in place before the reading was laid down anew
            // were kept aside.
            was = piece_changed_ ? std::span<const uint8_t>(was_)
                                 : std::span<const uint8_t>(old_.data() + o.at, o.size);
            found = true;
        }
        if (last) *last = was;
        return !found || was.size() != size ||
               std::memcmp(was.data(), new_.data() + piece_at_, size) != 0;
    }
    // Ends the reading: whether it read what the last one did. The log keeps this one's bytes;
    // `gone()` names the keys the last reading had and this one has not.
    bool end() {
        if (in_place_ && matched_ != old_pieces_.size()) lay_down_anew();
        const bool same = in_place_ && !changed_ && valid_;
        if (!in_place_) {
            while (matched_ < old_pieces_.size())
                gone_.push_back(old_pieces_[matched_++].key);
            std::swap(old_, new_);
            std::swap(old_pieces_, new_pieces_);
        }
        valid_ = true;
        return same;
    }
    const std::vector<uint32_t>& gone() const { return gone_; }

private:
    struct Piece {
        uint32_t key, at, size;
    };
    // The reading so far came as the last one's: from here on it is laid down anew, after the
    // pieces read so far (their bytes, written over where they changed, are this reading's).
    void lay_down_anew() {
        if (!in_place_) return;
        in_place_ = false;
        new_.assign(old_.begin(), old_.begin() + ptrdiff_t(at_));
        new_pieces_.assign(old_pieces_.begin(), old_pieces_.begin() + ptrdiff_t(matched_));
    }
    std::vector<uint8_t> old_, new_, was_;
    std::vector<Piece> old_pieces_, new_pieces_;
    std::vector<uint32_t> gone_;
    size_t at_ = 0, piece_at_ = 0, matched_ = 0;
    uint32_t key_ = 0;
    bool in_place_ = true, changed_ = false, piece_changed_ = false, valid_ = false;
};

// A field of a record left out of the reading.
struct LeftOut {
    size_t at, size;
};
template <size_t N>
constexpr std::array<LeftOut, N> in_record_order(std::array<LeftOut, N> fields) {
    std::sort(fields.begin(), fields.end(),
              [](const LeftOut& a, const LeftOut& b) { return a.at < b.at; });
    return fields;
}
// The record's bytes read straight from the table, around the fields left out: a copy with them
// cleared would cost a second pass over a record that is seldom in the cache.
template <class T, size_t N>
void add_leaving_out(InputLog& d, const T& record, const std::array<LeftOut, N>& left_out) {
    static_assert(std::is_trivially_copyable_v<T>);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    size_t from = 0;
    for (const LeftOut& f : left_out) {
        d.add_bytes(bytes + from, f.at - from);
        from = f.at + f.size;
    }
    d.add_bytes(bytes + from, sizeof(T) - from);
}

// Words the chimp and structure code move on at every tick that the drawing never reads: a chimp
// counts its clocks, steps and animation frames, passes through states and counts in them, and
// keeps its rest, idle and walking paces (its picture and what it is doing are drawn from other
// words); a structure counts its age, the tick of its last animation step, its work ticks, its
// layers' steps and its progress. Left in, they would make every tick a new frame. None of them
// may be read by the map view's drawing (nor may the flies' clocks below).
constexpr auto kChimpClocks = in_record_order(std::array<LeftOut, 19>{{
    {offsetof(Chimp, gfx_base), sizeof(Chimp::gfx_base)},
    {offsetof(Chimp, anim_mode), sizeof(Chimp::anim_mode)},
    {offsetof(Chimp, last_frame_clock), sizeof(Chimp::last_frame_clock)},
    {offsetof(Chimp, anim_clock), sizeof(Chimp::anim_clock)},
    {offsetof(Chimp, anim_frame), sizeof(Chimp::anim_frame)},
    {offsetof(Chimp, frame_advanced), sizeof(Chimp::frame_advanced)},
    {offsetof(Chimp, anim_frame_no), sizeof(Chimp::anim_frame_no)},
    {offsetof(Chimp, resume_status), sizeof(Chimp::resume_status)},
    {offsetof(Chimp, status_before), sizeof(Chimp::status_before)},
    {offsetof(Chimp, state_counter), sizeof(Chimp::state_counter)},
    {offsetof(Chimp, last_visited_tick), sizeof(Chimp::last_visited_tick)},
    {offsetof(Chimp, move_delay), sizeof(Chimp::move_delay)},
    {offsetof(Chimp, base_move_delay), sizeof(Chimp::base_move_delay)},
    {offsetof(Chimp, last_move_clock), sizeof(Chimp::last_move_clock)},
    {offsetof(Chimp, move_clock), sizeof(Chimp::move_clock)},
    {offsetof(Chimp, rest_mode), sizeof(Chimp::rest_mode)},
    {offsetof(Chimp, walk12), sizeof(Chimp::walk12)},
    {offsetof(Chimp, idle_anim), sizeof(Chimp::idle_anim)},
    {offsetof(Chimp, step_count), sizeof(Chimp::step_count)},
}});
constexpr auto kStructureCounters = in_record_order(std::array<LeftOut, 8>{{
    {offsetof(Structure, layer_counter), sizeof(Structure::layer_counter)},
    {offsetof(Structure, tick_cycle), sizeof(Structure::tick_cycle)},
    {offsetof(Structure, age), sizeof(Structure::age)},
    {offsetof(Structure, fire_guard), sizeof(Structure::fire_guard)},
    {offsetof(Structure, last_step_tick), sizeof(Structure::last_step_tick)},
    {offsetof(Structure, work_ticks), sizeof(Structure::work_ticks)},
    {offsetof(Structure, progress), sizeof(Structure::progress)},
    {offsetof(Structure, stepped), sizeof(Structure::stepped)},
}});

// A fly counts the ticks to its next step and counts its steps at every tick; what it shows is
// drawn from its picture, place and shade, which its own code sets from them.
constexpr auto kFlyClocks = in_record_order(std::array<LeftOut, 2>{{
    {offsetof(Fly, delay_count), sizeof(Fly::delay_count)},
    {offsetof(Fly, step), sizeof(Fly::step)},
}});

void add_chimp(InputLog& d, const Chimp& c) {
    add_leaving_out(d, c, kChimpClocks);
}
void add_structure(InputLog& d, const Structure& s) {
    add_leaving_out(d, s, kStructureCounters);
}

// A tree is drawn from its picture and anchor alone; its sway clock moves on at every tick.
void add_big_veg(InputLog& d, const Veg& v) {
    d.add_words(v.state, v.gm1, v.frame, v.anchor_x, v.anchor_y);
}

// The icon at the mouse by what its kind draws: the map input counts its cycle on every frame
// also for the kinds that do not cycle.
void add_cursor_icon(Digest& d, const MapCursorIcon& c) {
    d.add_words(c.kind);
    switch (c.kind) {
        case 2:
        case 3:
            d.add_words(c.gm1, c.frame + c.step);
            break;
        case 4:
            d.add_words(c.gm1, c.frame);
            break;
        case 5:
            d.add_words(c.gm1, c.frame + (c.cycle > 0 ? c.counter % c.cycle : 0), c.cycle);
            break;
        case 1000:
            d.add_words(c.wall_cost);
            break;
        default:
            break;
    }
}

// The order overlay's marks for the frame, as the list of those set, or whole past its room.
void add_order_marks(Digest& d, const MapView& v) {
    d.add_words(v.order_marks_set);
    if (v.order_marks_set <= kOrderMarksListed) {
        d.add_bytes(v.order_mark_places.data(), sizeof(int32_t) * size_t(v.order_marks_set));
        return;
    }
    d.add_object(v.order_structure_marks);
    d.add_object(v.order_chimp_marks);
    d.add_object(v.order_ditch_marks);
}

void add_fly_chain(InputLog& d, int32_t row, int32_t rows) {
    for (int32_t links = 0; row > 0 && row < rows && links < kFlyChainLinks; ++links) {
        const Fly& f = fly_table.rows[size_t(row)];
        add_leaving_out(d, f, kFlyClocks);
        if (f.next == row) break;
        row = f.next;
    }
}

// The pieces of a reading: the fires of the whole frame (past the count where they thin out),
// then by map row where its walked run lies followed by its layers' runs, then what stands on
// each tile, then the structures by row.
constexpr uint32_t kFiresPiece = 0, kRunPieces = 1u << 28, kTilePieces = 2u << 28,
                   kStructurePieces = 3u << 28, kPieceKind = 15u << 28;

// The tiles a reading found changed (marked with the reading's serial, and listed once each);
// once it is done, the cells showing them are looked up where the walk put each tile. A tile
// whose own words changed (its layers, or a structure standing on it) is marked in `shared` as
// well: the cells about it read those.
struct TileMarks {
    std::vector<uint32_t> stamp = std::vector<uint32_t>(kTileCount, 0);
    std::vector<uint32_t> shared = std::vector<uint32_t>(kTileCount, 0);
    std::vector<int32_t> tiles;
    uint32_t serial = 0;
    bool any = false;
    void begin() {
        if (++serial == 0) {
            std::fill(stamp.begin(), stamp.end(), 0);
            std::fill(shared.begin(), shared.end(), 0);
            serial = 1;
        }
        tiles.clear();
        any = false;
    }
    bool marked(int32_t t) const { return stamp[size_t(t)] == serial; }
    bool marked_shared(int32_t t) const { return shared[size_t(t)] == serial; }
};
TileMarks tile_marks;

// Tile t changed: in what stands, walks, flies or grows on it alone (`own`), or in words the cells
// about it read too.
void mark_tile(ChangedRows& changed, int32_t t, bool own = false) {
    if (t <= 0 || t >= kTileCount) {
        changed.all = true;
        return;
    }
    if (!tile_marks.marked(t)) tile_marks.tiles.push_back(t);
    tile_marks.stamp[size_t(t)] = tile_marks.serial;
    if (!own) tile_marks.shared[size_t(t)] = tile_marks.serial;
    tile_marks.any = true;
}

// Where the frame's walk shows each tile: its grid row and cell (a tile on no cell has none).
struct TilePlaces {
    static constexpr int32_t kNone = -1;
    std::vector<int32_t> place = std::vector<int32_t>(kTileCount, kNone);
    std::vector<int32_t> placed;  // the tiles given a place
    // Tiles the walk meets more than once, with their other places.
    std::vector<std::pair<int32_t, int32_t>> more;
    static int32_t of(int32_t l, int32_t i) { return l << 16 | i; }
    void clear() {
        for (const int32_t t : placed)
            place[size_t(t)] = kNone;
        placed.clear();
        more.clear();
    }
    void add(int32_t t, int32_t l, int32_t i) {
        if (place[size_t(t)] == kNone) {
            place[size_t(t)] = of(l, i);
            placed.push_back(t);
        } else {
            more.emplace_back(t, of(l, i));
        }
    }
};
TilePlaces tile_places;

// The cells the drawing walks, with everything on them it reads. The walked tiles of a map row
// lie side by side in every layer, so each row's run is taken whole, a layer at a time, rather
// than cell by cell across two dozen layers; where a run changed, its words are compared one by
// one to name the tiles.
// Ends the reading: whether it read what the last one did.
bool add_cells(InputLog& d, const RowWalk& walk, int32_t rows, ChangedRows& changed) {
    const WorldMap& w = world_map;
    const MapView& v = map_view;
    static std::array<int32_t, kMapRows> first{}, last{};
    tile_marks.begin();
    // Which tiles of each map row the cells are depends on the walk alone: a reading that follows
    // one of the same walk takes them as it found them.
    struct Walked {
        int32_t p, first_col, rows, view_cols;
        bool operator==(const Walked&) const = default;
    };
    static Walked walked{};
    static bool walked_known = false;
    const Walked now{walk.p, walk.first_col, rows, v.view_cols};
    if (!d.valid() || !walked_known || !(now == walked)) {
        first.fill(INT32_MAX);
        last.fill(-1);
        tile_places.clear();
        for (int32_t l = 0; l < rows; ++l) {
            const int32_t p = walk.place(l) + walk.first_col;
            for (int32_t i = 0; i < walk.cells(l); ++i) {
                const int32_t t = grid_cell(p + i);
                if (const int32_t ahead = grid_cell(p + i + 16); ahead > 0 && ahead < kTileCount)
                    __builtin_prefetch(&map_rows.tile_row[size_t(ahead)]);
                if (t <= 0 || t >= kTileCount) continue;
                tile_places.add(t, l, i);
                const size_t y =
                    size_t(std::clamp<int32_t>(map_rows.tile_row[size_t(t)], 0, kMapRows - 1));
                first[y] = std::min(first[y], t);
                last[y] = std::max(last[y], t);
            }
        }
        walked = now;
        walked_known = true;
    }
    std::span<const uint8_t> was;
    // A map row's runs in every layer, read as one piece after the row's first and last tile.
    auto add_run = [&](const auto& layer_words, int32_t a, int32_t b) {
        using Word = std::decay_t<decltype(layer_words[0])>;
        d.add_bytes(&layer_words[size_t(a)], size_t(b - a + 1) * sizeof(Word));
    };
    // Where the row's piece changed, the tiles whose words differ, layer by layer; `at` is where
    // the layer's run lies in the last reading's piece.
    size_t at = 0;
    auto compare_run = [&](const auto& layer_words, int32_t a, int32_t b) {
        using Word = std::decay_t<decltype(layer_words[0])>;
        const size_t n = size_t(b - a + 1);
        const uint8_t* before = was.data() + at;
        at += n * sizeof(Word);
        if (std::memcmp(before, &layer_words[size_t(a)], n * sizeof(Word)) == 0) return;
        // The heads of a tile's fly chains are read by its own cell alone.
        const void* words = &layer_words;
        const bool own = words == &w.fly_head_layer || words == &w.fly_reserved_layer;
        for (size_t i = 0; i < n; ++i) {
            Word word;
            std::memcpy(&word, before + i * sizeof(Word), sizeof(Word));
            if (word != layer_words[size_t(a) + i]) mark_tile(changed, a + int32_t(i), own);
        }
    };
    // The layers in the order their runs are read (the keys of a row's runs count up through it).
    const auto layers = std::tie(
        w.logic_layer, w.tile_gfx_layer, w.tile_flags16_layer, w.tile_random_layer,
        w.upper_gfx_layer, w.side_gfx_layer, w.overlay_piece_layer, w.overlay_chain_layer,
        w.preview_layer, w.structure_layer, w.veg_layer, w.chimp_head_layer, w.fly_head_layer,
        w.fly_reserved_layer, w.region_layer, v.overlay_heads, w.logic2_layer, w.height_layer,
        w.base_height_layer, w.display_height_layer, w.damage_layer, w.move_flags_layer,
        w.owner_layer, w.shade_layer, w.fire_layer, w.ruin_type_layer);
    // A map row's run in each layer lies apart from every other, and the rows are far apart in
    // all of them: read one by one, nearly every run would wait on memory. The runs of the rows
    // a little ahead are asked for while this row's are compared.
    auto ask_for_runs = [&](int32_t y) {
        const int32_t a = first[size_t(y)], b = last[size_t(y)];
        if (b < a) return;
        std::apply(
            [&](const auto&... words_of) {
                auto ask = [&](const auto& words) {
                    const auto* from = reinterpret_cast<const uint8_t*>(&words[size_t(a)]);
                    const auto* to = reinterpret_cast<const uint8_t*>(&words[size_t(b)]);
                    for (const uint8_t* at = from; at <= to; at += 64)
                        ask_to_read(at);
                    ask_to_read(to);
                };
                (ask(words_of), ...);
            },
            layers);
    };
    constexpr int32_t kRowsAhead = 2;
    for (int32_t y = 0; y < kMapRows; ++y) {
        if (y + kRowsAhead < kMapRows) ask_for_runs(y + kRowsAhead);
        const int32_t a = first[size_t(y)], b = last[size_t(y)];
        if (b < a) continue;
        d.open(kRunPieces | uint32_t(y));
        d.add_words(a, b);
        std::apply([&](const auto&... layer_words) { (add_run(layer_words, a, b), ...); }, layers);
        const size_t size = d.piece_size();
        if (!d.close(&was)) continue;
        // A row whose first or last tile moved is read anew everywhere.
        const int64_t ends[] = {a, b};
        if (was.size() != size || std::memcmp(was.data(), ends, sizeof ends) != 0) {
            changed.all = true;
            continue;
        }
        at = sizeof ends;
        std::apply([&](const auto&... layer_words) { (compare_run(layer_words, a, b), ...); },
                   layers);
    }
    // A structure covers many cells; it goes in once, under its row.
    static std::vector<uint32_t> structure_seen(kStructureRows, 0);
    static std::vector<int32_t> structures;
    static uint32_t serial = 0;
    if (++serial == 0) {
        std::fill(structure_seen.begin(), structure_seen.end(), 0);
        serial = 1;
    }
    structures.clear();
    for (int32_t y = 0; y < kMapRows; ++y) {
        const int32_t a = first[size_t(y)], b = last[size_t(y)];
        for (int32_t t = a; t <= b; ++t) {
            const size_t k = size_t(t);
            const int32_t s = w.structure_layer[k];
            if (s > 0 && s < kStructureRows && structure_seen[size_t(s)] != serial) {
                structure_seen[size_t(s)] = serial;
                structures.push_back(s);
            }
            const int32_t veg = w.veg_layer[k];
            if (w.chimp_head_layer[k] == 0 && w.fly_head_layer[k] == 0 &&
                w.fly_reserved_layer[k] == 0 && veg == 0)
                continue;
            d.open(kTilePieces | uint32_t(t));
            int32_t c = w.chimp_head_layer[k];
            for (int32_t links = 0; ChimpTable::valid_row(c) && links < 64; ++links) {
                const Chimp& chimp = chimp_table[c];
                add_chimp(d, chimp);
                if (chimp.status == CHIMP_STATUS_FREE) break;
                c = chimp.next_chimp;
            }
            add_fly_chain(d, w.fly_head_layer[k], kFlyRows);
            add_fly_chain(d, w.fly_reserved_layer[k], kReservedFlyRows);
            if (veg >= 1 && veg < kVegRows) add_big_veg(d, veg_table.rows[size_t(veg)]);
            if (veg >= 2000 && veg - 2000 < kSmallVegRows)
                d.add_object(veg_table.small_rows[size_t(veg - 2000)]);
            if (d.close()) mark_tile(changed, t, true);
        }
    }
    std::sort(structures.begin(), structures.end());
    // The structures that changed: every walked tile they stand on is a change.
    static std::vector<uint8_t> structure_changed(kStructureRows, 0);
    bool any_structure = false;
    for (const int32_t s : structures) {
        d.open(kStructurePieces | uint32_t(s));
        add_structure(d, structure_table[s]);
        if (d.close()) structure_changed[size_t(s)] = 1, any_structure = true;
    }
    const bool same = d.end();
    for (const uint32_t key : d.gone()) {
        const uint32_t kind = key & kPieceKind, index = key & ~kPieceKind;
        if (kind == kTilePieces) {
            mark_tile(changed, int32_t(index), true);
        } else if (kind == kStructurePieces && index < uint32_t(kStructureRows)) {
            structure_changed[index] = 1, any_structure = true;
        } else {
            changed.all = true;
        }
    }
    if (any_structure) {
        for (int32_t y = 0; y < kMapRows; ++y)
            for (int32_t t = first[size_t(y)]; t <= last[size_t(y)]; ++t)
                if (const int32_t s = w.structure_layer[size_t(t)];
                    s > 0 && s < kStructureRows && structure_changed[size_t(s)])
                    mark_tile(changed, t);
        std::fill(structure_changed.begin(), structure_changed.end(), 0);
    }
    if (tile_marks.any) {
        // The changed cells in walk order (grid row, then cell), each with its tile.
        static std::vector<std::pair<int32_t, int32_t>> cells;
        cells.clear();
        for (const int32_t t : tile_marks.tiles)
            if (const int32_t place = tile_places.place[size_t(t)]; place != TilePlaces::kNone)
                cells.emplace_back(place, t);
        for (const auto& [t, place] : tile_places.more)
            if (tile_marks.marked(t)) cells.emplace_back(place, t);
        std::sort(cells.begin(), cells.end());
        const int32_t row_start_x = walk.first_col * 32 + 70;
        const int32_t row_end = std::min<int32_t>(rows, int32_t(changed.rows.size()));
        int32_t row = -1, first = -1, last = -1;
        bool own = true;
        auto mark_run = [&] {
            if (first < 0) return;
            const int32_t x0 = row_start_x + ((row & 1) ? 0 : 16);
            changed.mark_cells(row, x0 + 32 * first, x0 + 32 * last, own, own);
            first = -1;
        };
        for (const auto& [place, t] : cells) {
            const int32_t l = place >> 16, i = place & 0xFFFF;
            if (l >= row_end) break;
            if (l != row || i - last > kJoinCells) mark_run();
            row = l;
            if (first < 0) first = i, own = true;
            last = i;
            own = own && !tile_marks.marked_shared(t);
        }
        mark_run();
    }
    // A change that named no row is taken to be everywhere.
    if (!same &&
        std::find(changed.rows.begin(), changed.rows.end(), uint8_t(1)) == changed.rows.end())
        changed.all = true;
    return same;
}

// What a frame is drawn from besides the world's cells and the animation counters: the view's
// words, the map input's requests and the few game words the drawing reads.
uint64_t view_inputs(const MapView& v, int32_t mouse_pixel) {
    Digest d;
    const WorldMap& w = world_map;
    const int32_t rotation = w.view_rotation;
    d.add_words(rotation, w.full_heights_shown, w.full_height_lock, w.map_size, v.scroll_x,
                v.scroll_y, v.view_offset_x, v.view_offset_y, v.zoom, v.view_x, v.view_y,
                v.view_width, v.view_height, v.view_cols, v.view_rows, v.centre_dx, v.centre_dy,
                v.debug_tile_display, v.special_marks_shown, v.panel_hidden, v.screen_mode,
                mouse_pixel, v.show_moat_marks, display.width, display.height, display.screen_mode,
                display.pixel_format);
    d.add_object(w.display_height_table);
    add_cursor_icon(d, v.cursor_icon);
    d.add_object(v.hover_mark);
    d.add_words(v.overlay_count);
    for (int32_t i = 0; i < std::clamp(v.overlay_count, 0, kTileOverlays); ++i)
        d.add_object(v.overlays[size_t(i)]);
    add_order_marks(d, v);
    if (v.show_moat_marks) {
        d.add_words(w.moat_site_limit);
        d.add_bytes(w.moat_sites.data(),
                    sizeof(MoatSite) * size_t(std::clamp(w.moat_site_limit, 0, kMoatSiteRows)));
    }
    // The game words the drawing reads besides the cells'.
    d.add_words(net_session.local_slot, net_session.in_network_game(), screen_manager.current_view,
                game_session.game_mode, scenario_saved_state.scenario_type,
                structure_table.panel_structure, structure_table.row_limit, fires_may_thin());
    d.add_object(players.game_state.team_of_player);
    for (const PlayerRecord& p : players.records)
        d.add_words(p.fear_factor, p.goods[GOODS_STONE]);
    return d.value();
}

// The world as the frame's cells show it, read into the log: whether it is as the last reading
// found it, and where not, which grid rows changed.
InputLog world_log;
ChangedRows world_changes;
bool world_as_last_read(const MapView& v) {
    InputLog& d = world_log;
    d.begin();
    const RowWalk walk = view_walk(v, world_map.view_rotation);
    const int32_t rows = drawn_rows(walk);
    world_changes.begin(rows);
    if (!d.valid()) world_changes.all = true;
    // Past this many fires, which are drawn depends on every fire before them in the frame.
    if (fires_may_thin()) {
        d.open(kFiresPiece);
        for (int32_t r = 1; r < std::min(fly_table.high_water, kFlyRows); ++r)
            if (const Fly& f = fly_table.rows[size_t(r)]; is_burning(f)) {
                d.add_words(r);
                d.add_object(f);
            }
        if (d.close()) world_changes.all = true;
    }
    return add_cells(d, walk, rows, world_changes) && !world_changes.all;
}

// The animation counters a frame read, as they stood when it was drawn.
uint64_t animation_inputs(const MapView& v, uint32_t read) {
    Digest d;
    if (read & ANIM_READ_16) d.add_words(v.anim_16);
    if (read & ANIM_READ_32) d.add_words(v.anim_32);
    if (read & ANIM_READ_36) d.add_words(v.anim_36);
    if (read & ANIM_READ_512) d.add_words(v.anim_512);
    if (read & ANIM_READ_DECORATION) d.add_words(v.decoration_step);
    if (read & ANIM_READ_SPARKLES) {
        d.add_object(v.sparkle_tiles);
        d.add_object(v.sparkle_ages);
    }
    return d.value();
}

// Each animation counter as it stands, by its ANIM_READ_ bit.
constexpr int32_t kAnimationWords = 6;
std::array<uint64_t, kAnimationWords> animation_values(const MapView& v) {
    std::array<uint64_t, kAnimationWords> values{};
    for (int32_t i = 0; i < kAnimationWords; ++i)
        values[size_t(i)] = animation_inputs(v, 1u << i);
    return values;
}
// The counters whose value differs between the two.
uint32_t animation_moved(const std::array<uint64_t, kAnimationWords>& a,
                         const std::array<uint64_t, kAnimationWords>& b) {
    uint32_t moved = 0;
    for (int32_t i = 0; i < kAnimationWords; ++i)
        if (a[size_t(i)] != b[size_t(i)]) moved |= 1u << i;
    return moved;
}

// The view's own words that a frame counts on from the one before: a gatehouse fade counting
// down, a label fading, an icon shown once for each new value. A frame that changed them differs
// from the next even when nothing else does.
uint64_t carried_words(const MapView& v) {
    Digest d;
    // The fade counters side by side, digested as one run: word by word, each waits on the last.
    static std::array<int16_t, kViewChimpRows> vanish;
    for (size_t i = 0; i < vanish.size(); ++i)
        vanish[i] = v.chimp_words[i].vanish;
    d.add_object(vanish);
    d.add_object(v.chimp_bubbles_seen);
    d.add_object(v.chimp_alerts_seen);
    d.add_object(v.structure_icons_seen);
    d.add_object(v.marker_shade_seen);
    d.add_object(v.marker_shade);
    return d.value();
}

// The last frame drawn: what it was drawn from, its picture, and what drawing it handed on.
struct KeptFrame {
    uint64_t view = 0;
    // The animation counters as they stood when the last frame was drawn, and those its rows
    // read (every row drawn from a counter was drawn at its value then).
    std::array<uint64_t, kAnimationWords> animation{};
    uint32_t animation_read = 0;
    uint32_t drawn_ms = 0;
    bool carries_on = false;
    int32_t picked_structure = 0, picked_chimp = 0;
    std::array<int32_t, kAmbientKindCount> heard{};
    int32_t previews_ended = 0;
    // MapView::world_writes as the world was last read.
    uint32_t world_writes_read = 0;
    KeptMapArea picture;
};
KeptFrame kept;

// However still the view, a frame is drawn whole at least this often: a word the drawing reads
// that the digest leaves out shows late rather than never. A whole frame costs the processor
// several frames drawn in part, so the net is drawn seldom.
constexpr uint32_t kLongestKeptMs = 2000;

}  // namespace

void hear_ambient_source(int32_t kind, int32_t sources) {
    fx_manager.count_ambient_source(kind, sources);
    if (kind >= 0 && kind < kAmbientKindCount) kept.heard[size_t(kind)] += sources;
}

void note_preview_ended() {
    ++kept.previews_ended;
}

int32_t MapView::pixel_under_mouse() const {
    if (mouse.x < view_x || mouse.y < view_y || mouse.x >= view_x + view_width ||
        mouse.y >= view_y + view_height)
        return -1;
    const int32_t mx = view_offset_x + mouse.x - view_x;
    const int32_t my = view_offset_y + mouse.y - view_y;
    if (mx < 0 || my < 0 || mx >= kMapBufferWidth || my >= kMapBufferHeight) return -1;
    return my * kMapBufferWidth + mx;
}

int64_t MapView::pixels_unlike_kept_picture() const {
    const KeptMapArea& k = kept.picture;
    if (frame_kept == 0 || display.buffer_pixels == nullptr ||
        k.pixels.size() != size_t(k.width) * size_t(k.height))
        return -1;
    const MapWrites& writes = display.map_writes;
    if (writes.everything) return 0;
    int64_t stray = 0;
    for (int32_t y = 0; y < k.height; ++y) {
        const uint16_t* was = k.pixels.data() + size_t(y) * size_t(k.width);
        const uint16_t* is =
            display.buffer_pixels + size_t(k.y + y) * kMapBufferWidth + size_t(k.x);
        if (std::memcmp(was, is, size_t(k.width) * 2) == 0) continue;
        for (int32_t x = 0; x < k.width; ++x) {
            if (was[x] == is[x]) continue;
            const int32_t bx = k.x + x, by = k.y + y;
            stray +=
                std::none_of(writes.rects.begin(), writes.rects.end(), [&](const ScreenRect& r) {
                    return bx >= r.x1 && bx < r.x2 && by >= r.y1 && by < r.y2;
                });
        }
    }
    return stray;
}

namespace {

// The check OMBREVIA_CHECK_KEPT_PICTURE asks for, before a frame is drawn.
void check_kept_picture(MapView& v) {
    const int64_t stray = v.pixels_unlike_kept_picture();
    if (stray < 0) return;
    static int32_t checked = 0, unlike = 0;
    ++checked;
    if (stray > 0) {
        ++unlike;
        std::fprintf(stderr, "kept picture: frame %d has %lld pixels written unnoted\n",
                     int(v.frames_drawn + v.frames_reused), static_cast<long long>(stray));
    }
    // Rows the last present passed over that are not what it shows.
    if (const int64_t stale = display.map_rows_unlike_shown(); stale > 0) {
        ++unlike;
        std::fprintf(stderr, "kept picture: frame %d shows %lld rows of an older picture\n",
                     int(v.frames_drawn + v.frames_reused), static_cast<long long>(stale));
    }
    if (--v.kept_picture_checks > 0) return;
    std::fprintf(stderr, "kept picture: %d frames checked, %d amiss\n", int(checked), int(unlike));
    display.quit_request = 1;
}

// The check OMBREVIA_CHECK_UNREAD_WORLD asks for, on a frame that would have taken the world as
// last read: whether it was (`same`).
void check_unread_world(MapView& v, bool same) {
    static int32_t checked = 0, unlike = 0;
    ++checked;
    ++v.frames_unread;
    if (!same) {
        ++unlike;
        std::fprintf(stderr, "unread world: frame %d follows a write nobody counted\n",
                     int(v.frames_drawn + v.frames_reused));
    }
    if (--v.unread_world_checks > 0) return;
    std::fprintf(stderr, "unread world: %d frames checked, %d amiss\n", int(checked), int(unlike));
    display.quit_request = 1;
}

}  // namespace

void MapView::draw_frame() {
    if (display.buffer_pixels == nullptr) return;
    if (kept_picture_checks > 0) check_kept_picture(*this);
    advance_animation();
    const uint32_t now = platform::clock_ms();
    const int32_t pixel = pixel_under_mouse();
    const uint64_t view = view_inputs(*this, pixel);
    // While the view scrolls, or the mouse moves over it, every frame is new: the world's cells are
    // not looked through then, and no picture is set aside.
    const bool view_same = view == kept.view && drawn_rotation == world_map.view_rotation + 1;
    // Nothing wrote the world since it was last read: it is as then.
    const bool unwritten = view_same && world_writes_counted != 0 && world_log.valid() &&
                           world_writes == kept.world_writes_read;
    bool world_same = false;
    if (unwritten && unread_world_checks == 0) {
        ++frames_unread;
        world_same = true;
        world_changes.begin(drawn_rows(view_walk(*this, world_map.view_rotation)));
    } else if (view_same) {
        world_same = world_as_last_read(*this);
        kept.world_writes_read = world_writes;
        if (unwritten) check_unread_world(*this, world_same);
    }
    if (!view_same) world_log.forget();
    // Whether the kept picture is this frame's but for the world's changes and the counters
    // that moved on.
    const std::array<uint64_t, kAnimationWords> animation = animation_values(*this);
    const uint32_t moved = animation_moved(animation, kept.animation) & kept.animation_read;
    const bool kept_stands = view_same && frame_kept != 0 && !kept.carries_on &&
                             kept.previews_ended == 0 && now - kept.drawn_ms < kLongestKeptMs;
    const bool same = kept_stands && world_same && moved == 0;
    if (same && display.restore_map_view_writes(kept.picture)) {
        ++frames_reused;
        mouse_pixel = pixel;
        picked_structure = kept.picked_structure;
        picked_chimp = kept.picked_chimp;
        for (int32_t kind = 0; kind < kAmbientKindCount; ++kind)
            fx_manager.count_ambient_source(kind, kept.heard[size_t(kind)]);
        // The map input's requests last one frame, drawn or shown again.
        cursor_icon.kind = -1;
        hover_mark = {};
        show_moat_marks = 0;
        clear_tile_overlays();
        clear_order_marks();
        return;
    }
    ++frames_drawn;
    const uint64_t carried = carried_words(*this);
    kept.heard.fill(0);
    kept.previews_ended = 0;
    // Where the world changed in some rows alone, or a counter moved on that some rows alone
    // read, those rows are drawn again over the kept picture. The frame is drawn whole at least
    // every so often all the same (see kLongestKeptMs).
    RowFindings& found = row_findings();
    const bool in_part = kept_stands && draw_changed_rows_only != 0 && !world_changes.all &&
                         found.animation.size() == world_changes.rows.size() &&
                         !(zoom && cursor_icon.kind == 1000) && !shades_below_small_map(*this) &&
                         display.restore_map_view_writes(kept.picture);
    if (in_part) {
        for (size_t l = 0; l < world_changes.rows.size(); ++l) {
            if (!(found.animation[l] & moved)) continue;
            // A counter changes what the cells that read it draw, no other cell's drawing; the
            // sparkles move from tile to tile.
            const bool own = !(found.animation[l] & moved & ANIM_READ_SPARKLES);
            if (found.animation_left[l] <= found.animation_right[l])
                world_changes.mark_cells(int32_t(l), found.animation_left[l],
                                         found.animation_right[l], own);
            else
                world_changes.mark_cells(int32_t(l), INT32_MIN / 2, kWholeRow);
        }
        // The rows not drawn again keep what they covered under the mouse.
        picked_structure = kept.picked_structure;
        picked_chimp = kept.picked_chimp;
    } else {
        display.clear_map_view_area();
    }
    changed_rows_asked = in_part ? &world_changes : nullptr;
    picture_drawn_over = in_part ? &kept.picture : nullptr;
    draw_picture();
    // The buffer holds the picture kept of this frame (or none is kept, see frame_kept).
    display.map_writes.clear();
    changed_rows_asked = nullptr;
    picture_drawn_over = nullptr;
    kept.animation = animation;
    kept.carries_on = carried_words(*this) != carried;
    kept.picked_structure = picked_structure;
    kept.picked_chimp = picked_chimp;
    if (drawn_in_part) {
        ++frames_drawn_in_part;
        uint32_t read = frame_animation_reads.load(std::memory_order_relaxed);
        for (const uint8_t r : found.animation)
            read |= r;
        kept.animation_read = read;
        for (const MapBufferPart& part : parts_drawn_again)
            display.keep_map_view_part(kept.picture, part);
        return;
    }
    kept.view = view;
    kept.animation_read = frame_animation_reads.load(std::memory_order_relaxed);
    kept.drawn_ms = now;
    frame_kept = view_same;
    if (view_same) display.keep_map_view_area(kept.picture);
}
