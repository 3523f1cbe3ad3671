#pragma once
// The minimap's picture: the whole map as the map view sees it, turned with the view, one pixel a
// grid column and two grid rows, so that the playable diamond shows as a square. Two 200 x 200
// images change slowly (the terrain alone, and the terrain with walls, buildings, trees, moats
// and pitch) and are redrawn in bands after the map changes; every render copies a window of the
// second to its target with a dot where chimps stand and a frame round the part of the map in
// view. The panel's minimap, the map editor's and the 200 x 200 thumbnail that maps and saved
// games carry are all renders of it. All of it is view state of this machine: nothing here is
// read by the simulation.
#include <array>
#include <cstdint>

constexpr int32_t kMinimapSide = 200;

// Render flags.
constexpr int32_t MINIMAP_CENTRED = 0x1;  // the window is centred on the given centre cell
constexpr int32_t MINIMAP_FRAME = 0x2;    // the view frame is drawn
constexpr int32_t MINIMAP_HALF = 0x4;     // half resolution: one pixel for two cells

// Render targets.
constexpr int32_t MINIMAP_TO_SCREEN = 0;     // the current 2D drawing target
constexpr int32_t MINIMAP_TO_THUMBNAIL = 1;  // the thumbnail picture (555, 200 x 200)

struct Minimap {
    int32_t redraw;  // the next update renders
    int32_t last_centre_col, last_centre_row;
    int32_t sweep_pos;       // the band being redrawn, in percent of the grid rows
    int32_t sweep_state;     // 0 idle, 1 the running sweep is the last, 2 one more follows
    int32_t blink;           // 0..3: the shade siege machines blink through
    int32_t drawn_rotation;  // the view rotation of the last full redraw; -1 none yet
    std::array<uint16_t, kMinimapSide * kMinimapSide> feature_image;  // 555, 0 transparent
    std::array<uint16_t, kMinimapSide * kMinimapSide> terrain_image;
    // The thumbnail pixel (x, y) of each player's keep, -1 when he has none.
    std::array<int32_t, 16> keep_markers;
    // Alert pings of fires, swarms and scenario events, oldest first, with the millisecond
    // clock at which each was added.
    static constexpr int32_t kPings = 20;
    std::array<int32_t, kPings> ping_x, ping_y;
    std::array<uint32_t, kPings> ping_time;
    int32_t ping_count;
};
extern Minimap minimap;

void minimap_init();

// The 555 colours the images are made of, before shading.
uint16_t minimap_terrain_colour(int32_t tile);
uint16_t minimap_feature_colour(int32_t tile);
// A colour scaled by a tile's light level 0..7 (2 leaves it as it is).
uint16_t minimap_shaded(uint16_t colour, int32_t shade);

// Redraws grid rows from% .. from% + count% of one image.
void minimap_draw_terrain_layer(int32_t flags, int32_t cell_w, int32_t cell_h, int32_t from,
                                int32_t count);
void minimap_draw_overlay_layer(int32_t flags, int32_t cell_w, int32_t cell_h, int32_t from,
                                int32_t count);

// Both layers with the cell size of the map's size.
void minimap_draw_terrain_rows(int32_t from, int32_t count);
void minimap_draw_overlay_rows(int32_t from, int32_t count);

// One render of the window round (centre_col, centre_row) into the rectangle.
void minimap_render(int32_t x, int32_t y, int32_t width, int32_t height, int32_t flags,
                    int32_t centre_col, int32_t centre_row, int32_t cell_w, int32_t cell_h,
                    int32_t target);
// Renders at a rectangle when asked to or when the view moved (the map editor's minimap).
void minimap_update_at(int32_t x, int32_t y, int32_t width, int32_t height);
// After a change of the map's ground, walls, moats, pitch or buildings: redraws the images in
// bands over the next renders.
void request_minimap_refresh();
// Renders the whole map into the thumbnail and finds the keeps (after a load, before a save).
void minimap_rebuild(int32_t x, int32_t y, int32_t width, int32_t height);
// The rectangle of the thumbnail a map of this size is rebuilt into before it is written.
struct MinimapRect {
    int32_t x, y, width, height;
};
MinimapRect minimap_thumbnail_rect(int32_t map_size);
void minimap_find_keeps(int32_t flags, int32_t cell_w, int32_t cell_h);

// A ping at map tile (x, y); nothing while 20 wait.
void minimap_add_ping(int32_t x, int32_t y);
// Once a game tick: the oldest ping goes once it is 20 seconds old (one a tick at most).
void minimap_expire_pings();
// Centres the map view on the oldest ping and drops it.
void goto_oldest_ping();
// Drops every waiting ping (a game starts or ends).
void clear_minimap_pings();

// Pixels a cell by map size: 2 x 1 above 200 tiles, else 4 x 2.
int32_t minimap_cell_w();
int32_t minimap_cell_h();
