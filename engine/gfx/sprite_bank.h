#pragma once
// The sprite bank: the one store of every picture the program draws. It holds the images of
// the gm1 sprite files (loaded once at start-up, named by file and frame), the full-screen tgx
// pictures of the current view in numbered slots, the face tiles, and the drawing state the
// blitters read (draw target, half size, row clips, palette choice).
//
// Sprite and picture files are data a player can replace: every count, offset and size is
// checked against the file and the pools before use; a bad file is refused with a line on
// stderr and its images draw nothing.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/byte_order.h"
#include "engine/gfx/blit_target.h"
#include "engine/gfx/rle_sprite.h"

// Image types of a gm1 file: how its images are coded, converted and drawn.
enum : uint32_t {
    GM1_TYPE_RLE = 1,        // run-length, 16-bit pixels
    GM1_TYPE_PALETTE = 2,    // run-length, 8-bit indexes into the file's palettes
    GM1_TYPE_TILE = 3,       // 512-byte terrain diamond, then an optional run-length upper part
    GM1_TYPE_GLYPH = 4,      // run-length font glyphs
    GM1_TYPE_RAW = 5,        // raw 16-bit pixels, no colour key
    GM1_TYPE_RLE_OTHER = 6,  // as type 1
    GM1_TYPE_RAW_KEYED = 7,  // raw 16-bit pixels with the colour key 0xF81F
};

// Stored pictures mark transparent raw pixels with this value (magenta in 565).
constexpr uint16_t kStoredColourKey = 0xF81F;

constexpr int32_t kSpritePoolSize = 68'100'000;
constexpr int32_t kPictureAreaSize = 18'250'000;
constexpr int32_t kMaxImages = 66'000;
constexpr int32_t kMaxGm1Files = 240;
constexpr int32_t kTgxSlots = 100;
constexpr int32_t kFaceTiles = 36;
constexpr int32_t kFaceTileWidth = 64;
constexpr int32_t kFaceTileHeight = 66;
constexpr int32_t kFaceTileBytes = kFaceTileWidth * kFaceTileHeight * 2;  // 8,448
constexpr int32_t kTileDiamondBytes = 512;

// One image's header in a gm1 file (16 bytes).
struct Gm1ImageHeader {
    int16_t width;
    int16_t height;
    int16_t unused_4;
    int16_t unused_6;
    int16_t relative_image;  // a shared image: distance (negative) to the image whose size it takes
    int16_t offset_y;        // tiles: height above the diamond less 7; glyphs: rise above the line
    uint8_t has_upper_part;  // tiles: a run-length part above the diamond follows it
    int8_t upper_x;
    int8_t upper_width;
    uint8_t flags;  // GM1_IMAGE_SHARED: no data of its own, the image before it lends its data
};
static_assert(sizeof(Gm1ImageHeader) == 16);
static_assert(offsetof(Gm1ImageHeader, relative_image) == 8);
static_assert(offsetof(Gm1ImageHeader, offset_y) == 10);
static_assert(offsetof(Gm1ImageHeader, has_upper_part) == 12);
static_assert(offsetof(Gm1ImageHeader, flags) == 15);
constexpr uint8_t GM1_IMAGE_SHARED = 4;

// The header of a gm1 file (5,208 bytes).
struct Gm1Header {
    uint32_t unread_0[3];
    uint32_t image_count;
    uint32_t unread_16;
    uint32_t type;
    uint32_t unread_24[12];
    int32_t anchor_x;
    int32_t anchor_y;
    uint32_t data_size;
    uint32_t unread_84;
    uint16_t palettes[10][256];  // 555 pixels, converted to the display's format on load
};
static_assert(sizeof(Gm1Header) == 5208);
static_assert(offsetof(Gm1Header, image_count) == 12);
static_assert(offsetof(Gm1Header, type) == 20);
static_assert(offsetof(Gm1Header, anchor_x) == 72);
static_assert(offsetof(Gm1Header, anchor_y) == 76);
static_assert(offsetof(Gm1Header, data_size) == 80);
static_assert(offsetof(Gm1Header, palettes) == 88);

struct TgxSlot {
    int32_t width;
    int32_t height;
    int32_t start;     // byte offset of the picture file in the picture area
    int32_t top_used;  // temporary slots: bytes used at the top of the area
};

struct Gm1Staged;

// A picture's lines as the runs of pixels they draw: the copy and fill runs that meet are one run,
// its pixels laid out in a block of their own, so that drawing the picture again copies each run
// at once rather than walking the run-length data token by token. Made the first time the picture
// is drawn, from the bytes its slot then held; `made_from` names them, and a slot loaded again is
// made anew.
struct TgxRuns {
    struct Run {
        int32_t column, length;
        uint32_t first_pixel;
    };
    struct MadeFrom {
        const uint8_t* data = nullptr;
        size_t size = 0;
        int32_t width = 0, height = 0;
        bool operator==(const MadeFrom&) const = default;
    };
    bool made = false;
    MadeFrom made_from;
    // Line l's runs are runs[line_first[l] .. line_first[l + 1] - 1]. The lines stop at the first
    // one that is damaged; `last_line_whole` says whether the last one held ended as it should.
    std::vector<uint32_t> line_first;
    std::vector<Run> runs;
    std::vector<uint16_t> pixels;
    bool last_line_whole = true;
    int32_t lines() const { return int32_t(line_first.size()) - 1; }
};

struct SpriteBank {
    // The drawing words: where a draw goes, at which scale, inside which rows and with which
    // palette. Each thread has its own, so that the map view can draw the bands of a frame on
    // several threads at once; a band's thread starts from the words of the thread that asked
    // for the frame (`drawing_words`, `use_drawing_words`). They start from constants here, so
    // that every file reaches them directly.
    // Where: 1 the map buffer, 2 the button scratch buffer, other: the screen surface.
    static inline thread_local int32_t draw_target = 1;
    static inline thread_local int32_t direct_palette_colour = 0;
    static inline thread_local int32_t half_size = 0;
    static inline thread_local int32_t map_first_row = 0, map_last_row = 2075;
    static inline thread_local int32_t saved_map_first_row = 0, saved_map_last_row = 2075;
    static inline thread_local int32_t glyph_extra_advance = 0;
    // Palette choice of the palette blitters.
    static inline thread_local int32_t palette_colour = 0;
    static inline thread_local int32_t palette_file = 0;
    // The band of the map buffer this thread may write (BlitTarget::band_first, band_last).
    static inline thread_local int32_t map_band_first = INT32_MIN / 2;
    static inline thread_local int32_t map_band_last = INT32_MAX / 2;
    // The rows every draw into the map buffer is measured against while a band is drawn: how
    // far its rows reach above `watch_up_row` and below `watch_down_row`, the most so far.
    static inline thread_local bool watching = false;
    static inline thread_local int32_t watch_up_row = 0, watch_down_row = 0;
    static inline thread_local int32_t watched_up = 0, watched_down = 0;
    // The same across: how far its columns reach left of `watch_left_column` and right of
    // `watch_right_column` (the edges of the map cell being drawn).
    static inline thread_local int32_t watch_left_column = 0, watch_right_column = 0;
    static inline thread_local int32_t watched_left = 0, watched_right = 0;
    // While `watching_sprites` as well, apart: how far the draws reach up, down, left and right
    // from the same edges (kNothingWatched while none was), for the pictures of what stands or
    // flies over a map cell kept apart from the cell's ground.
    static constexpr int32_t kNothingWatched = INT32_MIN / 4;
    static inline thread_local bool watching_sprites = false;
    static inline thread_local std::array<int32_t, 4> watched_sprites = {
        kNothingWatched, kNothingWatched, kNothingWatched, kNothingWatched};
    // While a band of the map view draws only some parts of its rows anew: whether a draw over
    // the columns left .. right - 1 and rows top .. bottom - 1 meets one of them (null: every
    // draw does). A draw into the map buffer that meets none is measured and left out: the band
    // puts back what lies beside its parts.
    static inline thread_local bool (*map_parts_met)(int32_t left, int32_t top, int32_t right,
                                                     int32_t bottom) = nullptr;
    bool map_draw_left_out(int32_t left, int32_t top, int32_t right, int32_t bottom) const {
        return draw_target == 1 && map_parts_met && !map_parts_met(left, top, right, bottom);
    }
    static void forget_watched_sprites() {
        watched_sprites = {kNothingWatched, kNothingWatched, kNothingWatched, kNothingWatched};
    }

    struct DrawingWords {
        int32_t draw_target, direct_palette_colour, half_size, map_first_row, map_last_row;
        int32_t palette_colour, palette_file;
    };
    static DrawingWords drawing_words();
    static void use_drawing_words(const DrawingWords& w);
    // Notes the rows top .. bottom - 1 of a draw into the map buffer while watching.
    static void watch_rows(int32_t top, int32_t bottom) {
        if (!watching) return;
        if (watch_up_row - top > watched_up) watched_up = watch_up_row - top;
        if (bottom - watch_down_row > watched_down) watched_down = bottom - watch_down_row;
    }
    // Notes the columns left .. right - 1 and rows top .. bottom - 1 of a draw.
    static void watch_area(int32_t left, int32_t top, int32_t right, int32_t bottom) {
        if (!watching) return;
        watch_rows(top, bottom);
        if (watch_left_column - left > watched_left) watched_left = watch_left_column - left;
        if (right - watch_right_column > watched_right) watched_right = right - watch_right_column;
        if (!watching_sprites) return;
        const std::array<int32_t, 4> reach = {watch_up_row - top, bottom - watch_down_row,
                                              watch_left_column - left, right - watch_right_column};
        for (size_t e = 0; e < reach.size(); ++e)
            watched_sprites[e] = std::max(watched_sprites[e], reach[e]);
    }

    int32_t status;      // 0 ready; 1 when the pool or the picture area could not be had
    int32_t tgx_target;  // 0 screen surface, 1 map buffer
    int32_t pool_used;
    int32_t next_image;
    // Counts the sprite files placed in the pool: an image number and its pixels may mean
    // another picture once it has moved on.
    uint32_t pictures_placed = 0;
    int32_t loading_file;
    int32_t screen_first_row, screen_last_row;
    int32_t panel_area_set;
    int32_t pool_size;
    std::unique_ptr<uint8_t[]> pool;
    int32_t tgx_area_size;
    std::unique_ptr<uint8_t[]> tgx_area;
    std::vector<uint16_t> face_tiles;  // 36 tiles of 64 x 66 pixels
    std::array<int32_t, kFaceTiles> face_tile_bytes;
    std::array<Gm1Header, kMaxGm1Files> gm1_headers;
    std::array<std::array<char, 1001>, kMaxGm1Files> gm1_names;
    std::array<TgxSlot, kTgxSlots> tgx_slots;
    int32_t tgx_count;  // permanent slots in use, growing up from slot 0
    int32_t tgx_top;    // the next temporary slot, growing down from 99
    int32_t tgx_clip_x1, tgx_clip_y1, tgx_clip_x2, tgx_clip_y2;
    // Each slot's picture as its runs (see TgxRuns), for draw_tgx.
    std::array<TgxRuns, kTgxSlots> tgx_runs;

    // Image tables by global image number (1 .. next_image - 1).
    std::array<Gm1ImageHeader, kMaxImages> image_headers;
    std::array<int32_t, kMaxImages> image_sizes;
    std::array<int32_t, kMaxImages> image_offsets;
    std::array<int32_t, kMaxImages> image_file;
    // Palette images' span form (rle_palette_spans), made the first time each is drawn (making
    // them all as the files load would add much to the start): image g's, or kNoSpans when it has
    // none, or null when not made yet. Kept in blocks that never move, so a form stays where it
    // is while others are made. Bands of the map view drawn on several threads may ask for the
    // same form at once: it is made under the lock and read without it.
    mutable std::array<std::atomic<const uint8_t*>, kMaxImages> palette_span_form;
    mutable std::mutex palette_span_lock;
    mutable std::vector<std::unique_ptr<uint8_t[]>> palette_span_blocks;
    mutable uint8_t* palette_span_free = nullptr;  // the unused end of the last block
    mutable size_t palette_span_room = 0;
    // The prepared forms by image and kind (the half forms by column parity, the run form, then
    // the strip and the diamond half forms by row parity, then the chunk form: a palette
    // image's or a 16-bit image's, as the image is one or the other), made and kept as the span
    // forms are, under the same lock; `prepared_images` the images that have one.
    static constexpr int32_t kStripHalfFormKind = 3, kDiamondHalfFormKind = 5;
    static constexpr int32_t kChunkFormKind = 7;
    mutable std::array<std::array<std::atomic<const uint8_t*>, 8>, kMaxImages> prepared_forms;
    mutable std::vector<int32_t> prepared_images;
    mutable std::vector<std::unique_ptr<uint8_t[]>> prepared_blocks;
    mutable uint8_t* prepared_free = nullptr;
    mutable size_t prepared_room = 0;
    mutable size_t prepared_bytes = 0;
    mutable bool prepared_full = false;  // a form was not made for want of room
    // The cell forms (cell_half_form) by terrain image, then parity and strip mode
    // (cell_form_slot), made and kept as the prepared forms are: the first made for each
    // (no_cell_form, which draws no cell, where that cell has none); `cell_form_images` the
    // images that have one.
    mutable std::array<std::array<std::atomic<const uint8_t*>, 8>, kMaxImages> cell_forms;
    static size_t cell_form_slot(int32_t parity, int32_t mode) {
        return size_t(((parity & 1) << 2) | (mode & 3));
    }
    mutable std::vector<int32_t> cell_form_images;
    std::array<int32_t, kMaxGm1Files> first_image;
    int32_t gm1_file_count;

    std::array<int32_t, 9> colour_palette_map;

    // Palette indexes of the last 8-bit BMP read, top row first.
    std::vector<uint8_t> indexed_picture;
    uint32_t loading_bar_ms;
    int32_t files_missing;
    int32_t files_refused;
    int32_t first_refused_file;  // the list row of the first refused file; 0 none

    void construct(int32_t pool_bytes, int32_t picture_area_bytes);
    void destroy();

    // Pictures.
    int32_t load_tgx(const char* name);
    int32_t load_tgx_gfx8(const char* name);
    int32_t load_tgx_temporary(const char* name);
    bool tgx_file_exists(const char* name) const;
    bool tgx_slot_loaded(int32_t slot) const;
    int32_t tgx_width(int32_t slot) const;
    int32_t tgx_height(int32_t slot) const;
    const uint8_t* tgx_data(int32_t slot) const;
    size_t tgx_data_size(int32_t slot) const;
    void draw_tgx(int32_t slot, int32_t x, int32_t y);
    void blit_tgx(int32_t slot, int32_t x, int32_t y);
    void draw_tgx_shaded(int32_t slot, int32_t x, int32_t y, int32_t level);
    bool tgx_starts_transparent(int32_t slot) const;
    void set_tgx_clip_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void reset_tgx_clip_rect();
    // Copies a 16-bit run-length image to the picture target, clipped to the picture clip
    // rectangle in rows and columns.
    void decode_tgx(int32_t x, int32_t y, const RleSprite& image);
    // The same from the picture's runs, as draw_tgx draws a slot.
    void draw_tgx_runs(int32_t x, int32_t y, const TgxRuns& runs);
    // Where the pictures go now (the screen or the map buffer) and the clip rectangle within it.
    struct PictureTarget {
        uint16_t* pixels = nullptr;
        int32_t pitch_pixels = 0, width = 0, height = 0;
        int32_t clip_x1 = 0, clip_x2 = 0, clip_y1 = 0, clip_y2 = 0;
    };
    PictureTarget picture_target() const;
    // Releases every permanent and temporary picture.
    void release_pictures();

    // Sprite files.
    void load_gm1_list();
    void load_gm1_list(const char* const* names, int32_t rows);
    void load_gm1(int32_t file, const char* name);
    // The global image number of (file, frame), or 0 when it names no loaded image.
    int32_t image_number(int32_t file, int32_t frame) const;
    // Inline: the map walk asks for it for every tile it draws.
    const uint8_t* image_data(int32_t image) const {
        if (image < 1 || image >= next_image || !pool) return nullptr;
        return pool.get() + image_offsets[size_t(image)];
    }

    // Drawing by sprite reference (file, frame).
    void draw_image(int32_t file, int32_t frame, int32_t x, int32_t y);
    void draw_image_shaded(int32_t file, int32_t frame, int32_t x, int32_t y, int32_t level);
    // The frame blended through the overlay frame (the same size), rendered into the button
    // scratch buffer as a mask: at level L a full-blue mask pixel leaves the background L + 1
    // 32nds. At half size the frame is only shaded at the level.
    // Columns first_column .. last_column - 1 of the target are the only ones it writes.
    void draw_image_highlighted(int32_t file, int32_t frame, int32_t x, int32_t y,
                                int32_t over_file, int32_t over_frame, int32_t level,
                                int32_t first_column = 0, int32_t last_column = INT32_MAX);
    void draw_image_tgx_coded(int32_t file, int32_t frame, int32_t x, int32_t y);
    // One font glyph by global image number: mode 0 in one colour, 1 anti-aliased, 2 in its
    // own colours.
    void draw_glyph(int32_t x, int32_t y, int32_t image, int32_t mode, int32_t font_size,
                    uint16_t colour, int32_t level);

    // The target a blitter draws on for the current drawing state: `plain` for the plain
    // blitter (which may draw into the button scratch buffer), `blended` for the shading and
    // palette blitters, `unscaled` for those that never draw at half size.
    enum class BlitUse { plain, blended, unscaled };
    BlitTarget blit_target(BlitUse use) const;
    // Notes a draw of columns left .. right - 1 and rows top .. bottom - 1 (as the draw counts
    // them) that blit_target(use) sends into the map buffer (Display::map_writes).
    static void note_map_draw(BlitUse use, int32_t left, int32_t top, int32_t right,
                              int32_t bottom);
    RleSprite image_sprite(int32_t image) const;

    // Prepared forms of run-length images, made the first time an image is drawn so, for the
    // blitters to read in place of its runs: at half scale (the zoomed-out map view) its half form
    // for the column parity drawn (rle_half_spans), at full size a 16-bit image's chunk form
    // (rle_run_chunks) where the wide blitters draw, else its run form (rle_run_form), and a
    // palette image's chunk form (rle_palette_chunks). They are kept for as long as the forms
    // made so far take at most `prepared_form_budget` bytes. Past that no more are made (the
    // images draw from their run-length data as before) until `trim_prepared_forms` forgets them
    // all: the map view calls it before a frame, when no band is drawing.
    static constexpr size_t kPreparedFormBytes = size_t(16) << 20;
    size_t prepared_form_budget = kPreparedFormBytes;
    // The half form or the run form of image g's run-length part `sprite` (the image's own, or a
    // tile's part above its diamond: always the same one for an image), made now if it is not
    // yet; null when the part was not checked whole as it stands or there is no room.
    const uint8_t* half_form(int32_t g, const RleSprite& sprite, int32_t parity) const;
    const uint8_t* run_form(int32_t g, const RleSprite& sprite) const;
    // The chunk form (rle_run_chunks) of 16-bit image g's run-length part `sprite`, as run_form.
    const uint8_t* run_chunk_form(int32_t g, const RleSprite& sprite) const;
    // Gives the 16-bit part `sprite` of image g the form a full-size draw reads: its chunk form
    // where the wide blitters draw (wide_blits), else its run form.
    void add_full_size_form(int32_t g, RleSprite& sprite) const;
    // The chunk form (rle_palette_chunks) of palette image g, whose span form `sprite` carries;
    // null when it has none or there is no room.
    const uint8_t* palette_chunk_form(int32_t g, const RleSprite& sprite) const;
    // Side-strip image g laid out for half-scale strips whose first row has the row parity given
    // (strip_half_form), made now if it is not yet; null when there is no room. Asked for by
    // nearly every strip of a zoomed-out frame, so the kept form is found inline.
    const uint8_t* strip_half_form(int32_t g, int32_t parity) const {
        return row_form(g, kStripHalfFormKind + (parity & 1));
    }
    // The same for terrain image g's diamond (diamond_half_form); null also when g has none.
    const uint8_t* diamond_half_form(int32_t g, int32_t parity) const {
        return row_form(g, kDiamondHalfFormKind + (parity & 1));
    }
    // A plain map cell's diamond and the strip under it as one half-scale picture
    // (tile_cell_half_form, tagged with the strip's image): terrain image `diamond` with its top on
    // map rows of `parity`, over a strip of `strip_rows` rows in `mode` from side-strip image
    // `strip` (0 rows: none). Each image keeps one for each parity and mode, the first asked for:
    // made now from the two images' forms if there is none yet, with the other prepared forms. A
    // cell form is for the cells its tag and head say (blit_tile_cell_from_cell_form draws no
    // other); null when there is no room. Asked for by nearly every cell of a zoomed-out frame, so
    // the kept form is found inline.
    const uint8_t* cell_half_form(int32_t diamond, int32_t strip, int32_t parity, int32_t mode,
                                  int32_t strip_rows) const {
        if (diamond > 0 && diamond < kMaxImages)
            if (const uint8_t* form =
                    cell_forms[size_t(diamond)][cell_form_slot(parity, mode)].load(
                        std::memory_order_acquire))
                return form;
        return make_cell_half_form(diamond, strip, parity, mode, strip_rows);
    }
    void trim_prepared_forms();
    void forget_prepared_forms();
    // image_sprite(g) with its prepared form for a draw onto `target` when it is the map buffer;
    // `parity` is the column counter's start the blitter uses at half scale (palette images: x's
    // lowest bit; others 0).
    RleSprite scaled_sprite(int32_t g, const BlitTarget& target, int32_t parity) const;
    // The bytes the prepared forms kept now take.
    size_t prepared_form_bytes() const;

    // Face tiles, into the target `draw_target` names (1 the map buffer, 2 the button scratch
    // buffer, other: the screen surface), never clipped.
    void blit_face_tile(int32_t tile, int32_t x, int32_t y);
    void blit_face_tile_half(int32_t tile, int32_t x, int32_t y);
    void blit_face_tile_shaded(int32_t tile, int32_t x, int32_t y, int32_t level);
    // Terrain from the tile drawing state: the diamond of `tile_image` and the strips of
    // `tile_image` and `strip_fill_image`, found in the pool, into the map buffer.
    void blit_tile_diamond();
    void blit_tile_diamond_blended(int32_t level);
    void blit_tile_strip_a();
    void blit_tile_strip_b();

    // Panel areas copied from the screen surface into the map buffer every frame.
    void set_panel_area_set(int32_t n) { panel_area_set = n + 1; }
    void clear_panel_area_set() { panel_area_set = 0; }
    void copy_panel_areas();

    // Row clips of the blitters.
    void set_map_clip_rows(int32_t first, int32_t last);
    void reset_map_clip_rows();
    void save_map_clip_rows();
    void restore_map_clip_rows();
    void set_screen_clip_rows(int32_t first, int32_t last);
    void reset_screen_clip_rows();

    // Load-time conversion to 565 (pixel_format.cpp); the images themselves convert as they
    // are placed in the pool.
    void convert_palette_set_to_565(int32_t file);
    // Converts the pixels of `height` run-length lines; false when the data is damaged.
    static bool convert_rle_to_565(uint8_t* data, int64_t bytes, int32_t width, int32_t height);

    // Called once per sprite file while the list loads, so that the window keeps answering:
    // the program's start-up hands its message pump in; null calls nothing.
    void (*message_pump)() = nullptr;

private:
    const uint16_t* chosen_palette(bool direct) const;
    BlitTarget scratch_target() const;
    BlitTarget face_tile_target() const;
    BlitTarget terrain_target() const;
    // Loading a sprite file: read its tables, check them, place its images in the pool from
    // `at` on (checked and converted there), then keep them. Each step but the last returns why
    // the file is refused, or null. `first` is the number its first image would take.
    const char* read_gm1(std::FILE* f, long size, Gm1Staged& staged, int32_t first) const;
    const char* check_gm1(Gm1Staged& staged) const;
    const char* place_gm1(Gm1Staged& staged, const uint8_t* data, int64_t at) const;
    // A list's files are read, checked and placed ahead on several threads, then kept in order.
    void read_gm1_list_ahead(const char* const* names, std::vector<Gm1Staged>& files);
    void keep_gm1(int32_t file, const char* name, Gm1Staged& staged);
    void refuse_gm1(int32_t file, const std::string& path, const char* why);
    void commit_gm1(int32_t file, const Gm1Staged& staged);
    // The span form of palette image g (checked as it stands), made now if it is not yet.
    const uint8_t* palette_spans(int32_t g) const;
    // Forgets the span forms and the prepared forms (the images they were made from are going).
    void clear_palette_spans();
    // A half form (kind 0, 1: the column parity) or run form (kind 2) of image g.
    const uint8_t* prepared_form(int32_t g, const RleSprite& sprite, int32_t kind) const;
    // A strip or diamond half form (kStripHalfFormKind, kDiamondHalfFormKind + parity): the kept
    // one, else made now.
    const uint8_t* row_form(int32_t g, int32_t kind) const {
        if (g > 0 && g < kMaxImages)
            if (const uint8_t* form =
                    prepared_forms[size_t(g)][size_t(kind)].load(std::memory_order_acquire))
                return form;
        return make_row_form(g, kind);
    }
    const uint8_t* make_row_form(int32_t g, int32_t kind) const;
    const uint8_t* make_cell_half_form(int32_t diamond, int32_t strip, int32_t parity, int32_t mode,
                                       int32_t strip_rows) const;
    // Keeps a copy of a made form in the prepared forms' blocks (the lock held); null, and no more
    // made until the forms are forgotten, when it would take them past the budget.
    const uint8_t* keep_prepared_bytes(const std::vector<uint8_t>& bytes) const;
    // Makes and keeps image g's form of the kind from make()'s bytes, unless another thread did.
    template <class Make>
    const uint8_t* make_prepared_form(int32_t g, int32_t kind, Make make) const;
    int32_t load_picture(const std::string& path, bool convert);
    // Reads a picture file into the picture area at `at`, converts it when asked and checks it;
    // a refused file gets a line on stderr naming it and the reason.
    bool read_picture(const std::string& path, uint8_t* at, long size, bool convert, int32_t& width,
                      int32_t& height);
};

extern SpriteBank sprite_bank;

// The start-up progress bar under the loading picture.
void draw_loading_bar(int32_t done, int32_t total);
