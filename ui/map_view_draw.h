#pragma once
// Drawing helpers the map view's files share.
#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "engine/gfx/sprite_bank.h"
#include "engine/sound/fx_manager.h"
#include "ui/map_view.h"

// The view's animation counters as the drawing reads them. Each read is noted on the drawing
// thread, so that a frame that showed nothing animated is not drawn again only because a counter
// moved on.
enum : uint32_t {
    ANIM_READ_16 = 0x1,
    ANIM_READ_32 = 0x2,
    ANIM_READ_36 = 0x4,
    ANIM_READ_512 = 0x8,
    ANIM_READ_DECORATION = 0x10,
    ANIM_READ_SPARKLES = 0x20,
};
inline thread_local uint32_t animation_words_read = 0;
inline int32_t anim_16() {
    animation_words_read |= ANIM_READ_16;
    return map_view.anim_16;
}
inline int32_t anim_32() {
    animation_words_read |= ANIM_READ_32;
    return map_view.anim_32;
}
inline int32_t anim_36() {
    animation_words_read |= ANIM_READ_36;
    return map_view.anim_36;
}
inline int32_t anim_512() {
    animation_words_read |= ANIM_READ_512;
    return map_view.anim_512;
}
inline int32_t decoration_step() {
    animation_words_read |= ANIM_READ_DECORATION;
    return map_view.decoration_step;
}
inline void note_sparkles_read() {
    animation_words_read |= ANIM_READ_SPARKLES;
}

// Draws one queue entry (a gm1 image, a flagged overlay image or a chimp) now.
void draw_queued_sprite(const QueuedSprite& e);
// The terrain image tile `tile` shows this frame: its still image moved on by the view's
// animation counters (sea, river, pitch ground's shine).
int32_t drawn_terrain_image(int32_t tile);
// The side strip under a raised river tile this frame, from its still picture.
int32_t water_strip_image(int32_t side);
// The plan view's flat picture of a tile: a structure's footprint by its type's class, a wall
// by its kind; `image` (the terrain) for everything else.
int32_t plan_image(int32_t tile, int32_t image);
// The debug picture the tile display shows for tile `tile` in the view rotation, 0 none.
int32_t debug_tile_image(int32_t tile, int32_t rotation);

struct Chimp;

// How one chimp is drawn this frame: left out, or its main image and the layers that show with
// their shade levels (0 plain), and whether the sprite it carries goes first.
struct ChimpLook {
    bool drawn = false;
    bool extra = false;
    bool layer2 = false, layer3 = false;
    int32_t main_shade = 0, layer2_shade = 0, layer3_shade = 0;
};
// Whether the local player is kept from seeing the chimp at all: an enemy assassin whom none of
// our fighters is near enough to see. The map view and the minimap both leave him out.
// `enemy`: the chimp's owner is not on the local player's team.
bool chimp_concealed(const Chimp& c, bool enemy, bool network);
bool chimp_concealed(const Chimp& c);
ChimpLook chimp_look(const Chimp& c, bool enemy, bool network);
ChimpLook chimp_look(const Chimp& c);
// Whether the chimp's carried sprite shows at its screen facing.
bool extra_sprite_shown(const Chimp& c);
// The chimp's images at (x, y) (the screen rectangle's corner), and afterwards its marks.
void draw_chimp_sprites(int32_t row, const Chimp& c, const ChimpLook& k, int32_t x, int32_t y);
// `queued`: drawn by the queue flush (a shaded chimp then keeps its health bar).
void draw_chimp_marks(int32_t row, const Chimp& c, const ChimpLook& k, int32_t x, int32_t y,
                      bool queued);

// A chimp's screen rectangle: drawn from the cell at `cell_x` on the row at `row_y` (drop
// applied), standing `height` pixels up, with an image of the given size. A lifted chimp is let
// down by its lift and its rectangle shortened to the part above the ground.
struct ChimpRect {
    int32_t x, y, width, height;
};
ChimpRect chimp_rect(const Chimp& c, int32_t cell_x, int32_t row_y, int32_t height,
                     int32_t image_width, int32_t image_height);
// How many rows a chimp on tile `t` is held back through the sprite queues, or -1 to draw it now.
int32_t chimp_delay(const Chimp& c, int32_t t);

// A granary's or armoury's goods slot (0..15, screen order) shown on footprint cell `cell`
// (0..15, its place in the work-tile list) in the view rotation.
int32_t store_screen_position(int32_t cell, int32_t rotation);

// ---- Bands ----
// A frame may be drawn in horizontal bands, each on a thread of its own: a band walks the grid
// rows whose drawing can reach its rows and writes only its rows, so that its pixels come out as
// the whole frame's would. The view's own words the drawing changes as it goes (a chimp's screen
// rectangle, an icon shown once, a label's fade, the counts the sound and the panels read) stay
// as they were while the bands draw: each band changes copies of its own, and after the frame the
// copies made while drawing the band's own grid rows are written back, band after band.

// A band's copies of the words of one view table, by row.
template <class T>
struct WordCopies {
    T* table = nullptr;
    std::vector<T> value;
    std::vector<uint32_t> stamp;  // the frame the copy was taken in
    std::vector<int32_t> kept;    // rows copied while drawing the band's own rows
};

// The width of a map cell: the drawing's columns are measured from its edges.
constexpr int32_t kMapCellWidth = 32;

// A band walks the rows of other bands whose drawing reaches into it. Of a row so far off that
// only a drawing reaching more than kFarUp above or kFarDown below the row can reach the band, it
// walks only the cells that reached more than kNearUp or kNearDown when the row was last drawn
// whole: ground, walkers and low buildings stay near, and the margin between the two lets what is
// near move and change a little without the frame having to be drawn again.
constexpr int32_t kNearUp = 64, kNearDown = 32;
constexpr int32_t kFarUp = 96, kFarDown = 48;
enum : uint8_t { kWalksRow = 1, kWalksFarCells = 2 };

struct DrawBand {
    int32_t first_row = 0, last_row = 0;  // the rows this band writes (full-size rows)
    bool owns = true;                     // the grid row being walked is this band's own
    // The band is the frame's only one and owns every row it walks: nothing else reads the view's
    // words while it draws, so it changes them in place rather than in copies.
    bool words_in_place = false;
    uint32_t frame_number = 0;
    SpriteQueues queues;
    WordCopies<ChimpViewWords> chimp_words;
    std::array<WordCopies<int16_t>, 6> words;
    // What the band's own rows found, by the frame's grid row and the cell that found it: the
    // sound sources counted (their kinds) and the footprint tiles of structures (their rows).
    struct Found {
        int32_t row, column, what;
    };
    std::vector<Found> heard, structure_tiles;
    // The sound sources of each kind a band of a frame drawn whole counted: it writes its own
    // rows' findings into the view's as it finds them (RowFindings), the rest is handed on after.
    std::array<int32_t, kAmbientKindCount> heard_kinds{};
    // The animation counters each grid row the band walked read, and the left edge of the cell
    // whose drawing read them.
    struct AnimationRead {
        int32_t row;
        uint32_t reads;
        int32_t column;
    };
    std::vector<AnimationRead> animation_reads;
    std::vector<int32_t> previews;  // tiles whose placement preview ends with the frame
    // Cells of bare ground in the rows about the band's own that it passed over (their drawing
    // does not reach its rows).
    int32_t bare_cells_passed_over = 0;
    // By grid row of the frame: the row's cells are walked (kWalksRow), or only those that
    // reached far when the row was last drawn whole (kWalksFarCells), or none (0).
    std::vector<uint8_t> walks;
    // By grid row of the frame: how far above and below the row what its cells drew reached, and
    // left and right of the cells that drew it.
    std::vector<int32_t> reached_up, reached_down, reached_left, reached_right;
    // The same for each cell of the band's own rows it walked, by its grid row and left edge: a
    // record for every pass over the cell and every queued entry it drew later.
    struct CellReach {
        int32_t row, column;
        int32_t up, down, left, right;
        // What the pictures of what stands or flies over the cell reached of it (up, down, left,
        // right; SpriteBank::kNothingWatched where none was drawn).
        std::array<int32_t, 4> sprites = {SpriteBank::kNothingWatched, SpriteBank::kNothingWatched,
                                          SpriteBank::kNothingWatched, SpriteBank::kNothingWatched};
    };
    std::vector<CellReach> cell_reach;
    // The cells of the band's own rows whose drawing reached past kNearUp or kNearDown, a record
    // for every measure that did.
    struct FarCell {
        int32_t row, column, up, down;
    };
    std::vector<FarCell> far_cells;
    // The band's own rows holding a cell that reached past kFarUp or kFarDown which the last
    // frame's far cells did not list, for a band that walked the row only for those.
    std::vector<int32_t> unlisted_far_rows;
    // While a frame is drawn whole each measure goes straight into the view's record of the cell's
    // tile as it is taken (the tile given, or -1: found from the cell's place), not into cell_reach
    // for after the frame: the band's own rows are its alone, so no other band writes those tiles.
    void (*measure_cell)(const CellReach& measured, int32_t tile) = nullptr;
    bool measures_cells = true;  // this frame's cells are measured
    // The band is one of a frame drawn whole: every grid row it walks is walked whole by the band
    // whose row it is, which alone notes what the row's drawing read and reached, and the band
    // notes its far cells.
    bool draws_whole_frame = false;
    // The columns (full-size, left .. right - 1, in order) this band draws anew; none: every
    // column. The cells whose drawing reaches none of them are passed over: what a cell finds is
    // kept by the cell, so the cells drawn again find anew and the others keep what they found.
    std::vector<std::pair<int32_t, int32_t>> columns;
    // By grid row of the frame, for a band drawn by columns: the row changed. Of such a band's
    // rows only those that changed are its own (empty: every row it writes).
    std::vector<uint8_t> changed_rows;
    bool owns_row(int32_t l) const {
        const int32_t y = 8 + 8 * l;
        if (y < first_row || y >= last_row) return false;
        return changed_rows.empty() ||
               (l >= 0 && size_t(l) < changed_rows.size() && changed_rows[size_t(l)]);
    }
    // A band drawn by columns may be a stack of slices, each of its rows and the columns the
    // changes in them reach (`columns` then holds those of every slice): a cell whose drawing
    // reaches several slices is drawn once for all of them. None or one: the band's rows and
    // columns are its one slice.
    struct Slice {
        int32_t first_row, last_row;
        std::vector<std::pair<int32_t, int32_t>> columns;
    };
    // The slices follow one another down, each from the row where the one before ends.
    std::vector<Slice> slices;
    // The first slice whose rows end below `top`.
    size_t first_slice_below(int32_t top) const;
    // The columns of the slices each grid row's drawing may reach, joined: found for a row the
    // first time they are asked for (forget_row_spans when the band's slices are set).
    mutable std::vector<std::pair<int32_t, int32_t>> row_spans;
    mutable std::vector<std::pair<int32_t, int32_t>> row_spans_at;  // by grid row: first, count
    void forget_row_spans() { row_spans_at.clear(); }
    // Those of grid row l, for a stack of slices.
    std::span<const std::pair<int32_t, int32_t>> spans_of_row(int32_t l) const;
    // By slice: the columns the cells drawn reached within the slice's rows, joined where they
    // meet (what lies beside the slice's own columns is to be put back).
    std::vector<std::vector<std::pair<int32_t, int32_t>>> drawn_in_slices;
    // How far above and below, left and right of its cells each grid row is taken to reach this
    // frame.
    const std::vector<int32_t>* allowed_up = nullptr;
    const std::vector<int32_t>* allowed_down = nullptr;
    const std::vector<int32_t>* allowed_left = nullptr;
    const std::vector<int32_t>* allowed_right = nullptr;
    // Whether the cell whose drawing spans the columns left .. right - 1 is drawn by this band.
    bool draws_columns(int32_t left, int32_t right) const;
    // Whether drawing over the rows top .. bottom - 1 and columns left .. right - 1 meets a part
    // this band draws anew.
    bool draws_area(int32_t top, int32_t bottom, int32_t left, int32_t right) const;
    // Notes that the cell of grid row l whose left edge is at x was drawn, for a band drawn by
    // columns: its drawing reached at most `reach` (up, down, left, right of the cell), or when
    // null what its row is taken to reach.
    void note_cell_drawn(int32_t l, int32_t x, const std::array<int16_t, 4>* reach = nullptr);
    // Whether the cell of grid row l whose left edge is at `x` is drawn by this band, by how far
    // its row is taken to reach across.
    bool draws_cell(int32_t l, int32_t x) const;
    // The first cell from `i` on of grid row l (whose first cell's left edge is at x0) that may be
    // drawn by this band, or INT32_MAX: every cell before it is one draws_cell says no to.
    int32_t next_cell_near(int32_t l, int32_t x0, int32_t i) const;
    // Whether this band walks every cell of grid row l it walks at all.
    bool walks_whole_row(int32_t l) const;

    // Starts the band's part of a frame of `rows` grid rows.
    void begin(uint32_t frame, int32_t rows);
    // Measures the draws that follow from grid row l, then notes how far they reached.
    void watch_from(int32_t l);
    void note_reach(int32_t l);
    // Notes what the draws since the cell at `column` of grid row l began reached, when the row is
    // the band's own. `tile`: the cell's tile when the caller knows it, else -1.
    void note_cell_reach(int32_t l, int32_t column, int32_t tile = -1);
    // Notes the cell at `column` of grid row l among the far cells when it reached so far (up,
    // down) and the row is the band's own.
    void note_far_cell(int32_t l, int32_t column, int32_t up, int32_t down) {
        if (draws_whole_frame && (up > kNearUp || down > kNearDown) && owns_row(l))
            far_cells.push_back({l, column, up, down});
    }
    // The edges of the cell whose drawing is measured from here on.
    static void watch_cell(int32_t x) {
        SpriteBank::watch_left_column = x;
        SpriteBank::watch_right_column = x + kMapCellWidth;
    }
    // Writes back what the band's own rows changed and found. `hand_on`: the sound sources and
    // footprint tiles found are handed to the effects and the view now (a frame drawn in part
    // totals them over every row once its bands are done).
    void keep(bool hand_on);
};

// The bands a view that leaves it to the drawing (MapView::kBandsAsNeeded) draws its next frame
// in, from the processor time its whole frames took of late, all bands together (`seconds`), the
// bands it drew them in and the drawing threads there are. Every band walks again the rows that
// reach into it from its neighbours and wakes a thread of its own, so the fewest bands that draw
// a frame within kFrameDrawingBudget cost the machine least. The count goes down only once the
// frame fits in fewer with a quarter of the budget to spare, so that it does not change at every
// frame.
constexpr double kFrameDrawingBudget = 0.008;
int32_t bands_as_needed(double seconds, int32_t bands, int32_t threads);

// When a band of a frame began drawing, in seconds after the frame handed its bands to the
// threads, and how long it drew, waits for a core included.
struct BandTime {
    double began = 0, took = 0;
};
// What the bands of the frames drawn whole took of late, by where they were, for the split of the
// next frame (balance_bands).
struct BandBalance {
    // The drawing time of each pair of full-size rows: each band's time spread over its rows in
    // the shape the pairs held, half way toward what it took each frame.
    std::vector<double> pair_cost;
    // When each band began, a running mean: band k is the k-th taken by a thread.
    std::vector<double> began;
};
// Moves the rows where the bands meet (`splits`, n + 1 of them from 0 to the clip's end; the
// bands `times` of the frame just drawn in them) toward every band's ending at the same time: a
// band that begins later is given rows that take less. Half way each frame, so that the split
// settles; bands meet at even rows and keep at least 16 rows each.
void balance_bands(std::vector<int32_t>& splits, BandBalance& balance,
                   const std::vector<BandTime>& times);

// What each grid row of the last frame drawn found as it was drawn: the sound sources it counted
// and the footprint tiles of structures. A frame that draws only some rows again hands on what
// the others found.
struct RowFindings {
    // What a cell found: a sound source's kind or a structure's row, by the left edge of the cell.
    struct Found {
        int32_t column, what;
    };
    std::vector<std::vector<Found>> heard, structures;
    // The animation counters what the row drew read (ANIM_READ_ bits): the row is drawn again
    // when one of them moves on.
    std::vector<uint8_t> animation;
    // The left edges of the first and last cells of the row whose drawing read them.
    std::vector<int32_t> animation_left, animation_right;
    // A frame of `rows` grid rows begins with nothing found.
    void begin(int32_t rows);
    void clear_row(int32_t l);
    // Forgets what the cells of row l that `drawn_again(column)` names found.
    template <class Drawn>
    void clear_cells(int32_t l, Drawn drawn_again) {
        if (l < 0 || size_t(l) >= heard.size()) return;
        for (std::vector<Found>* found : {&heard[size_t(l)], &structures[size_t(l)]})
            std::erase_if(*found, [&](const Found& f) { return drawn_again(f.column); });
    }
    // Row l read no counter yet.
    void clear_animation(int32_t l);
    void add_animation(int32_t l, uint32_t reads, int32_t column);
    void add_heard(int32_t l, int32_t column, int32_t kind);
    void add_structure(int32_t l, int32_t column, int32_t row);
};
RowFindings& row_findings();
// Notes the animation counters read while drawing what the cell of grid row `l` whose left edge
// is at `column` drew.
void note_row_animation_reads(int32_t l, uint32_t reads, int32_t column);

// The band the calling thread draws, or null while a frame is drawn whole.
inline thread_local DrawBand* map_drawing_band = nullptr;
inline DrawBand* drawing_band() {
    return map_drawing_band;
}
inline void set_drawing_band(DrawBand* band) {
    map_drawing_band = band;
}
// The queues the drawing thread fills: its band's, or the view's own.
inline SpriteQueues& drawing_queues() {
    return map_drawing_band ? map_drawing_band->queues : map_view.sprite_queues;
}
// A chimp's drawing words and a word of one of the view's int16 tables as the drawing thread sees
// them this frame, to read and change.
ChimpViewWords& drawn_chimp_words(int32_t row);
int16_t& drawn_word(std::span<int16_t> table, int32_t row);
// What the view counts as it draws: sound sources on screen, footprint tiles of structures.
void count_ambient(int32_t kind);
// Hands a counted sound source to the effects; a frame shown again is heard again.
void hear_ambient_source(int32_t kind, int32_t sources = 1);
void count_structure_tile(int32_t row);
// The placement preview of a tile is shown for one frame.
void end_preview(int32_t tile);
// Whether an order mark (MapView::order_structure_marks, order_chimp_marks, order_ditch_marks)
// is set, for the drawing of its icon. The drawing only reads the marks: drawn in bands, every
// band that walks a marked cell draws its part of the icon, and a frame the bands send back is
// drawn whole from the same marks. They are cleared once the frame is done.
inline bool order_mark_read(const uint8_t& mark) {
    return mark != 0;
}
// Notes that a frame ended a preview: the next frame differs, so it is drawn.
void note_preview_ended();
