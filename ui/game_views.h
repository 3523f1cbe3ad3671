#pragma once
// The game view: the map over the whole screen, the map input that selects troops, gives orders
// and places buildings, and the bottom panel with the build menu pages and the line that shows
// what the player is doing or why a site was refused.
#include <cstdint>

// Registers VIEW_GAME and its control list; once at start-up.
void register_game_views();
// Once a frame on the map views, after the map view's frame, whichever pass the interface takes:
// the troops' order markers for the next frame of the map, and on the game view the panel line
// over the map and the switch from the granary page once a granary stands. A frame that finds
// the build panel's figures or buttons changed since it was drawn asks for a full pass.
void draw_map_view_marks();
// Clears the selection, the orders and the placement: a game starts or ends.
void reset_game_interface();
// The build kinds of a build menu page, up to eleven, 0 after the last.
const int32_t* build_page_kinds(int32_t page);
// The caption of a build kind or page on its button ("" for none).
const char* build_kind_caption(int32_t kind);
// A panel button drawn as a framed caption at `current_button`: lit under the mouse, chosen in
// green, greyed when it cannot be used now.
void draw_caption_button(const char* text, bool lit, bool chosen, bool greyed);

// The popularity face of the panel: the rest frame follows the local player's popularity; a
// reaction started by placing good or bad things plays its frames, one step per 60 ms.
struct PopularityFace {
    int32_t frame = 1;
    int32_t drawn = 0;
};
extern PopularityFace popularity_face;
void tick_popularity_face();
// The face frame of step `step` (1..21) of a reaction of kind `kind` (1..3).
int32_t popularity_reaction_frame(int32_t kind, int32_t step);

// The screen x where the panel line starts: after the date when the date shows.
int32_t panel_line_x();
// The gold, the population over the housing and the popularity in the panel's big digits.
void draw_panel_numbers();
// Where the right edge picture starts in a screen mode (the editor modes move it left beside a
// barracks panel); -1 where the screen has no edge pictures.
int32_t edge_picture_right_x(int32_t screen_mode, bool editor_barracks);
// Draws the pictures beside the panel for the screen mode (the military ones beside the troop
// and barracks panels), loading each set once.
void draw_edge_pictures(bool military, bool editor_barracks);
