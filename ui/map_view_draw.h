#pragma once
// Drawing helpers the map view's files share.
#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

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

struct DrawBand {
    int32_t first_row = 0, last_row = 0;  // the rows this band writes (full-size rows)
    bool owns = true;                     // the grid row being walked is this band's own
    uint32_t frame_number = 0;
    SpriteQueues queues;
    WordCopies<ChimpViewWords> chimp_words;
    std::array<WordCopies<int16_t>, 6> words;
    // What the band's own rows found, by the frame's grid row: the sound sources counted (row,
    // kind) and the footprint tiles of structures (row, structure row).
    std::vector<std::pair<int32_t, int32_t>> heard, structure_tiles;
    // The animation counters each grid row the band walked read (row, ANIM_READ_ bits).
    std::vector<std::pair<int32_t, uint32_t>> animation_reads;
    std::vector<int32_t> previews;  // tiles whose placement preview ends with the frame
    std::vector<uint8_t> walks;     // by grid row of the frame: the row's cells are walked
    // By grid row of the frame: how far above and below the row what its cells drew reached.
    std::vector<int32_t> reached_up, reached_down;

    // Starts the band's part of a frame of `rows` grid rows.
    void begin(uint32_t frame, int32_t rows);
    // Measures the draws that follow from grid row l, then notes how far they reached.
    void watch_from(int32_t l);
    void note_reach(int32_t l);
    // Writes back what the band's own rows changed and found. `hand_on`: the sound sources and
    // footprint tiles found are handed to the effects and the view now (a frame drawn in part
    // totals them over every row once its bands are done).
    void keep(bool hand_on);
};

// What each grid row of the last frame drawn found as it was drawn: the sound sources it counted
// and the footprint tiles of structures. A frame that draws only some rows again hands on what
// the others found.
struct RowFindings {
    std::vector<std::array<int16_t, kAmbientKindCount>> heard;
    std::vector<std::vector<int16_t>> structures;
    // The animation counters what the row drew read (ANIM_READ_ bits): the row is drawn again
    // when one of them moves on.
    std::vector<uint8_t> animation;
    // A frame of `rows` grid rows begins with nothing found.
    void begin(int32_t rows);
    void clear_row(int32_t l);
    void add_heard(int32_t l, int32_t kind);
    void add_structure(int32_t l, int32_t row);
};
RowFindings& row_findings();
// Notes the animation counters read while drawing what grid row `l` drew.
void note_row_animation_reads(int32_t l, uint32_t reads);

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
void hear_ambient_source(int32_t kind);
void count_structure_tile(int32_t row);
// The placement preview of a tile is shown for one frame.
void end_preview(int32_t tile);
// Notes that a frame ended a preview: the next frame differs, so it is drawn.
void note_preview_ended();
