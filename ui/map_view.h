#pragma once
// The map view: the isometric window onto the world map. It owns the view-order grids that list
// the tiles in screen order for each view rotation, the scroll position and its limits, the
// renderer that draws the visible rows into the map buffer, the delayed sprite queues and the
// per-frame tile overlays, and the picker that maps a screen point back to the tile and the
// object under it. The row table, the play-area mask and the row of every tile are the world
// map's (world/map_rows.h); the view reads them.
//
// Everything here is view state: each machine draws what its own player looks at, so nothing in
// this object is saved, shared or read by the simulation. Words the renderer keeps about a chimp
// (its screen rectangle, its gatehouse fade, its one-shot icons) live in the view's own arrays by
// chimp row, never in the stored chimp record.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "world/map_rows.h"

constexpr int32_t kGridRowPairs = 201;         // pair m holds grid rows 2m and 2m + 1
constexpr int32_t kGridPairCells = 401;        // 200 cells of the short row, 201 of the long one
constexpr int32_t kGridLeadingZeros = 8;       // zero words before the first grid
constexpr int32_t kMapGridCells = kTileCount;  // one cell per tile
constexpr int32_t kSpriteQueues = 5;
constexpr int32_t kSpriteQueueEntries = 500;
constexpr int32_t kTileOverlays = 250;
constexpr int32_t kSparkleSlots = 45;
constexpr int32_t kViewChimpRows = 10000;
constexpr int32_t kViewStructureRows = 2000;
constexpr int32_t kViewMarkerRows = 25;  // the reserved fly rows
constexpr int32_t kOrderMarksListed = 1024;

// Overlay flags.
enum : int32_t {
    OVERLAY_PASS_2 = 0x1,
    OVERLAY_PASS_1 = 0x2,
    OVERLAY_SET_PALETTE = 0x4,
    OVERLAY_STANDING_HEIGHT = 0x8,
    OVERLAY_NO_PLAYER_COLOUR = 0x10,
    OVERLAY_HIGHLIGHT = 0x20,
};

// Queue entry kinds: a plain gm1 image, a flagged gm1 image; above 0 a chimp row.
enum : int32_t { QUEUE_IMAGE = -1, QUEUE_FLAGGED_IMAGE = 0 };

struct QueuedSprite {
    int32_t kind;
    int32_t palette_player;
    int32_t palette_gm1;
    int32_t x, y;
    int32_t a, b, c;  // by kind: frame, shade, second frame / frame, flags, gm1 / (unused)
};
static_assert(sizeof(QueuedSprite) == 32);

struct TileOverlay {
    int32_t frame;
    int32_t gm1;
    int32_t dx, dy;
    int32_t tile;
    int32_t flags;
    int32_t next;
};
static_assert(sizeof(TileOverlay) == 28);

// The drawing words of one chimp row, kept beside the chimp table.
struct ChimpViewWords {
    int16_t x, y, width, height;  // screen rectangle of the last drawing (map-buffer pixels)
    int16_t click_x, click_y;
    int16_t vanish;  // gatehouse fade counter the view counts down; 0 follows the record
    int16_t drawn;   // 1 when drawn this frame
    int16_t row;     // the frame's grid row it was drawn from
    int16_t column;  // and the left edge of the cell (map-buffer pixels)
};

// The icon the map input asks to be drawn at the mouse this frame; the renderer sets `kind` back
// to -1 after every frame. Kinds: 1 the blocked mark, 2 an order icon, 3 an order icon over its
// shadow, 4 a small icon at the tip, 5 an icon cycling through `cycle` frames, 1000 the goods a
// wall being dragged leaves (of kind `wall_goods`: stone, or wood for a wooden wall).
struct MapCursorIcon {
    int32_t kind = -1;
    int32_t gm1 = 0, frame = 0, step = 0, counter = 0, cycle = 1;
    int32_t wall_cost = 0;
    int32_t wall_goods = 4;  // a goods kind: stone
};

// The mark the map input asks for over what lies under the cursor this frame: over a chimp an
// engine the selected engineers may man (2) or whose crew may be sent away (3), over a structure
// one the engineers may work (2). The renderer draws it as the matching alert icon and clears it.
struct MapHoverMark {
    int32_t chimp = 0, structure = 0, mark = 0;
};

// The delayed sprite queues of a frame, or of one band of it, with the palette words of the tile
// being drawn that an entry takes along.
struct SpriteQueues {
    int32_t phase = 1;
    std::array<std::array<QueuedSprite, kSpriteQueueEntries>, kSpriteQueues + 1> entries;
    std::array<int32_t, kSpriteQueues + 1> counts{};
    // The grid row (of the frame) each entry was queued from, and the row being walked; the
    // left edge of the cell it was queued from, and of the cell being walked.
    std::array<std::array<int16_t, kSpriteQueueEntries>, kSpriteQueues + 1> rows;
    int32_t row_now = 0;
    std::array<std::array<int16_t, kSpriteQueueEntries>, kSpriteQueues + 1> columns;
    int32_t column_now = 0;
    int32_t palette_player = 0, palette_gm1 = 0;
};

// One row of the geometry table, by screen mode and zoom.
struct ViewGeometry {
    int32_t zoom, mode, cols, rows, rows_hidden, centre_col, centre_row, centre_dx, centre_dy;
    int32_t hidden_centre_col, hidden_centre_row, hidden_centre_dx, hidden_centre_dy;  // -1 same
};

struct MapView {
    int32_t mouse_over_map;
    int32_t tile_x, tile_y;
    int32_t mouse_tile;
    int32_t last_mouse_tile;
    // Picking results.
    int32_t tile_logic;
    int32_t tile_structure;
    int32_t picked_structure;
    int32_t tile_chimp;
    int32_t tile_fly;
    int32_t picked_chimp;
    int32_t last_picked_chimp;
    uint32_t last_pick_time;
    int32_t atom_u, atom_v;
    int32_t picked_wall_tile;
    int32_t atom_dx, atom_dy;
    int32_t atom_tile, atom_x, atom_row;
    int32_t atom_on_wall;
    int32_t atom_tile_raw;

    int32_t mouse_pixel;  // index into the map buffer of the pixel under the mouse; -1 none
    int32_t scroll_x;
    int32_t scroll_y;
    int32_t view_offset_x, view_offset_y;
    int32_t view_cols, view_rows;
    int32_t zoom;
    int32_t row_start_x;
    int32_t centre_tile_x, centre_tile_y;
    int32_t centre_dx, centre_dy;
    int32_t centre_col, centre_row;
    int32_t debug_tile_display;
    // The screen mode and panel state the geometry was taken for; -1 before the first.
    int32_t screen_mode;
    int32_t panel_hidden;

    // Eight zero words, then the grids of rotations 0, 6, 4 and 2.
    std::array<int32_t, kGridLeadingZeros + 4 * kMapGridCells> grids;

    // Animation timers and sparkles.
    int32_t anim_16, anim_32, anim_36, anim_512, sparkle_step;
    // 180-ms steps since start: the shine of pitch ground runs from it and each tile's own phase
    // word, so the drawing never has to count in the world map.
    int32_t decoration_step;
    uint32_t last_80, last_100, last_160, last_180;
    std::array<int32_t, kSparkleSlots> sparkle_tiles;
    std::array<int32_t, kSparkleSlots> sparkle_ages;
    uint32_t sparkle_seed;  // the view's own generator; never the game's random table

    int32_t view_x, view_y, view_width, view_height;
    int32_t remembered_tile;
    // The view rotation of the last drawn frame plus 1 (0 before the first): the game tick turns
    // the view, and the next frame puts the tile that was at the centre back there.
    int32_t drawn_rotation;

    // The sprite queues of a frame drawn whole (each band of a frame has its own).
    SpriteQueues sprite_queues;
    // How many bands a frame is drawn in, each on a thread of its own: 0 as many as the machine
    // has cores (at most 8), 1 the whole frame on the caller's thread, kBandsAsNeeded (the
    // game's) as few as draw a frame in good time (see bands_as_needed).
    static constexpr int32_t kBandsAsNeeded = -1;
    int32_t draw_bands;
    // The bands meet at even rows every frame, not where each band's drawing time last moved
    // them (a test that needs to know which band a row falls in sets it; the game leaves it 0).
    int32_t even_bands;
    // How far above and below its grid row what a row's cells draw reaches, and left and right of
    // the cell that draws it, as the last frames measured it, by the row's number in the
    // view-order grid: a band walks the rows that reach its own.
    static constexpr int32_t kReachRows = 1024;
    std::array<int16_t, kReachRows> row_reach_up, row_reach_down, row_reach_left, row_reach_right;
    // Frames drawn again whole because something reached farther than the bands allowed for.
    int32_t frames_redrawn_whole;
    // Frames draw_frame drew and showed again; whether it holds a picture to show again.
    int32_t frames_drawn, frames_reused;
    int32_t frame_kept;
    // Pixels of the view's part of the map buffer that differ from the picture kept of the last
    // frame outside the writes noted since (Display::map_writes): the next frame, drawn over what
    // it puts back of the kept picture, would show them. -1 while no picture is kept.
    int64_t pixels_unlike_kept_picture() const;
    // Frames left to check so before they are drawn, each one's stray pixels said on stderr; the
    // program ends after the last (OMBREVIA_CHECK_KEPT_PICTURE=N at start-up). 0: none checked.
    int32_t kept_picture_checks;
    // Counted on by everything that writes, between the game's ticks, words of the world the
    // drawing reads: the frame loop for the ticks it ran and for the player's input (in the frame
    // it came and the next, whose interface answers it), the tile overlays asked for. While the
    // count stands since the last reading, and the frame loop counts so (world_writes_counted), a
    // frame takes the world as that reading found it rather than read it again.
    uint32_t world_writes;
    int32_t world_writes_counted;
    // Frames that took the world as last read.
    int32_t frames_unread;
    // Frames left to check so: each such frame reads the world all the same and says on stderr
    // when it found a change; the program ends after the last (OMBREVIA_CHECK_UNREAD_WORLD=N at
    // start-up). 0: none checked.
    int32_t unread_world_checks;
    // Frames of those drawn where only the rows whose words changed were drawn again, over the
    // last picture; and whether the frame loop may do so (1, the default; 0 draws every changed
    // frame whole).
    int32_t frames_drawn_in_part;
    int32_t draw_changed_rows_only;
    // Of those, frames where some part drawn again kept to the columns the changes reach; and
    // where slices of rows lying one on another, each with its own columns, were drawn as one.
    int32_t frames_drawn_in_columns;
    int32_t frames_drawn_in_stacked_slices;
    // Frames drawn whole in bands of which a band walked a row far off it only for its far cells.
    int32_t frames_walked_for_far_cells;
    // Cells of bare ground the bands of frames drawn whole passed over in the rows about their own.
    int64_t bare_cells_passed_over;

    // Tile overlays; the chain heads are the view's own (by tile index).
    int32_t overlay_count;
    std::array<TileOverlay, kTileOverlays> overlays;
    std::array<int16_t, kTileCount> overlay_heads;

    // Drawing words of the chimps, by chimp row.
    std::array<ChimpViewWords, kViewChimpRows> chimp_words;

    // The one-shot icon each structure row showed last (the stored word stays the structure's),
    // and likewise each chimp row's alert and speech bubble.
    std::array<int16_t, kViewStructureRows> structure_icons_seen;
    // What the order overlay marks for the next frame alone: the structures and chimps the
    // local player's troops are after and the pitch ditches they are to fire. They are this
    // machine's view, so they live here and never in the records every machine holds alike; the
    // renderer clears them after each frame, drawn or shown again.
    std::array<uint8_t, kViewStructureRows> order_structure_marks;
    std::array<uint8_t, kViewChimpRows> order_chimp_marks;
    std::array<uint8_t, kTileCount> order_ditch_marks;
    // The marks set, in the order they were set, by their place in the three arrays taken one
    // after another: what the next frame is drawn from. Past the list's room they are counted
    // only, and the arrays are then taken whole.
    int32_t order_marks_set;
    std::array<int32_t, kOrderMarksListed> order_mark_places;
    // How many footprint tiles of each structure row the last frame drew well inside the view
    // (rows of the view proper, cells clear of the left edge).
    std::array<int16_t, kViewStructureRows> structure_tiles_drawn;
    std::array<int16_t, kViewChimpRows> chimp_alerts_seen;
    std::array<int16_t, kViewChimpRows> chimp_bubbles_seen;
    // The shade a trade marker's label shows, by reserved fly row: it fades by 2 each frame from
    // the shade the marker's record last gave it (the record's word is the fly code's).
    std::array<int16_t, kViewMarkerRows> marker_shade_seen;
    std::array<int16_t, kViewMarkerRows> marker_shade;
    // The structures' special marks show while this is on (1 from construction).
    int32_t special_marks_shown;

    // Requests of the map input for one frame, cleared by the renderer after drawing it.
    MapCursorIcon cursor_icon;
    MapHoverMark hover_mark;
    int32_t show_moat_marks;  // mark the moat sites still to be dug

    // ---- Geometry (map_view_geometry.cpp) ----
    void construct();
    // The four view-order grids (the row table and the mask are the world map's).
    void build_view_grids();
    // Grid cell p (0 .. 80,399) of rotation `rotation`'s grid.
    int32_t grid_cell(int32_t rotation, int32_t p) const;
    // The first word of the rotation's grid inside `grids`.
    static int32_t grid_base(int32_t rotation);
    void set_view_rect(int32_t x, int32_t y, int32_t width, int32_t height);
    // The rectangle and its geometry from the table, without clamping the scroll.
    void apply_view_rect(int32_t x, int32_t y, int32_t width, int32_t height);
    void set_zoom(int32_t z);
    void refresh_geometry();
    void clamp_scroll();
    void centre_on_tile(int32_t tile);
    void centre_on_xy(int32_t x, int32_t y);
    void remember_centre_tile();
    // The tile at the view's centre cell (where centring puts a tile); picking is untouched.
    int32_t centre_view_tile() const;
    void recentre_on_remembered_tile();
    int32_t mouse_tile_xy();
    int32_t atom_tile_xy();

    // ---- Drawing (map_view_draw.cpp) ----
    // Moves the animation counters on to now and draws the frame into the map buffer.
    void draw();
    // The frame loop's drawing: a frame drawn from the same words as the last one is not drawn
    // again, the last one's picture is put back in the map buffer instead (and what drawing it
    // handed on, the picked objects and the sound sources heard, is handed on again).
    void draw_frame();
    // The two halves of draw(): the counters and sparkles moved on, the frame drawn from them.
    void advance_animation();
    void draw_picture();
    // The map-buffer pixel under the mouse, -1 when the mouse is off the view.
    int32_t pixel_under_mouse() const;
    // Where tile `tile`'s cell lands at the current scroll, as the renderer draws it: the
    // map-buffer x of the cell's left edge and the grid row's y (normal-zoom pixels); false when
    // the tile is not among the drawn rows.
    bool tile_cell_position(int32_t tile, int32_t& x, int32_t& row_y) const;

    // ---- Queues, overlays, timers (map_view_queues.cpp) ----
    void reset_queue_state();
    void queue_sprite(int32_t kind, int32_t x, int32_t y, int32_t a, int32_t b, int32_t c,
                      int32_t delay);
    void flush_sprite_queue();
    void add_tile_overlay(int32_t gm1, int32_t frame, int32_t x, int32_t y, int32_t tile,
                          int32_t flags);
    void add_tile_icon(int32_t frame, int32_t x, int32_t y, int32_t tile, int32_t flags) {
        add_tile_overlay(16, frame, x, y, tile, flags);
    }
    void clear_tile_overlays();
    // The order overlay's marks for the next frame (out-of-range rows and tiles mark nothing),
    // and their clearing after it.
    void mark_ordered_structure(int32_t row);
    void mark_ordered_chimp(int32_t row);
    void mark_ordered_ditch(int32_t tile);
    void clear_order_marks();
    // `standing_h`: the height records marked OVERLAY_STANDING_HEIGHT stand at, -1 none.
    void draw_tile_overlays(int32_t tile, int32_t pass_flag, int32_t x, int32_t row_y, int32_t h,
                            bool queue_them, int32_t standing_h = -1);
    void tick_animation_timers(uint32_t now);
    // A structure's animation layer, its moving parts and its marks, drawn from the anchor tile
    // at (x, y) (map-buffer pixels, drop applied; for the workers the ground height too).
    void draw_structure_overlay(int32_t row, int32_t x, int32_t y, int32_t tile, bool clip);
    void draw_structure_effects(int32_t row, int32_t x, int32_t y, int32_t tile);
    void draw_structure_workers(int32_t row, int32_t x, int32_t y, int32_t tile);
    // The footprint picture of a structure's tile as this player sees it: a store whose panel
    // he has open stands with its door open, as it does while goods go in.
    static int32_t structure_tile_image(int32_t row, int32_t image);
    // The sprite a chimp carries, at its click point (map_view_chimps.cpp).
    void draw_chimp_extra_sprite(int32_t row);
    void place_ambient_sparkles(const uint32_t* logic, const uint16_t* flags16,
                                const uint8_t* logic2);

    // ---- Picking (map_view_pick.cpp) ----
    void pick_under_mouse(int32_t x, int32_t y);
    void pick_atom_tile(int32_t x, int32_t y);
    // The wall tile under screen point (x, y) or standing in front of it, 0 none (after the
    // mouse tile's words are taken).
    int32_t wall_in_front(int32_t x, int32_t y) const;
    // The tile an order or placement aimed at `tile` goes to: the tile itself where a walker can
    // stand; else the wall walk behind a crenel, a tall tower's or keep's platform tile in front,
    // a dug moat tile as it is; 0 for anything else.
    static int32_t adjusted_atom_tile(int32_t tile);
    // The picker's debug read-out: six lines of text at (x + 2, y + 0, 16, 32, 64, 80, 96).
    void draw_debug_readout(int32_t x, int32_t y) const;
    struct ReadoutLine {
        int32_t dy;
        std::string text;
    };
    std::array<ReadoutLine, 6> debug_readout_lines() const;
    // The map-buffer point (normal-zoom pixels) under screen point (x, y) of the view.
    void screen_to_buffer(int32_t x, int32_t y, int32_t& bx, int32_t& by) const;
    // The grid cell under screen point (x, y) and the point's place in it (r, c of the diamond
    // table); the inverse of the renderer's placement.
    int32_t grid_position_at(int32_t x, int32_t y, int32_t& r, int32_t& c) const;
};

extern MapView map_view;

// The geometry table; exposed for the tests.
const ViewGeometry* find_view_geometry(int32_t zoom, int32_t mode);
// Class of a point of the 32 x 16 rectangle under a grid cell's centre: 0 the cell, 1 the next
// grid row's cell to the left, 2 to the right, 3 the cell two grid rows down.
int32_t diamond_class(int32_t r, int32_t c);
// Grid-position step of each class.
constexpr std::array<int32_t, 4> kDiamondClassStep = {0, 200, 201, 401};
