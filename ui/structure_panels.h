#pragma once
// The bottom panels of the player's own buildings beyond the barracks: what a workplace, a store,
// a guild or the mercenary post shows, and the buttons that switch a kind of workplace off, choose
// a workshop's product and hire units for gold. A button only sends its chore; the building
// changes when the chore comes due on every machine.
#include <array>
#include <cstdint>
#include <span>

#include "engine/gfx/sprite_bank.h"
#include "engine/text/text_resources.h"
#include "rules/players.h"

// Whether the bottom-panel kind carries the switch that stops every building of its type.
bool panel_has_type_switch(int32_t kind);
// The goods kind of a product workshop's first (0) or second (1) product button; 0 for others.
int32_t panel_product(int32_t kind, int32_t button);

// What the enter callback does for these kinds: the workshops show the product their building
// makes next, the guilds and the mercenary post start ready to hire.
void enter_structure_panel(int32_t kind);

// What the advisor says as an own structure's panel opens: a guild short of the gold to hire, its
// workers switched off, missing or still on their way.
void speak_structure_warnings(int32_t row);

// A unit hired for gold at the mercenary post, the guilds or the largest church: 1 ready; 0 short
// of gold; 2 not hired here; 3 at the troop limit; 4 no idle peasant (the recruit statuses).
int32_t hire_status(int32_t type);

// The status line of a workplace's panel: its text (group 0: none) moved dy from the line's
// place, and the activity line of one of its workers (0: none) moved activity_dy.
struct StatusLine {
    int32_t group = 0, index = 0, dy = 0;
    int32_t activity_chimp = 0, activity_dy = 0;
};
struct Structure;
StatusLine structure_status_line(const Structure& s);

// The lines of a product workshop's panel, as texts of the workshops' group: the first line is
// the "making" label followed by the piece under way (`making`), or alone the line that says what
// the worker, idle and not resting, waits for; the second line names the product chosen next.
// The armourer's and tanner's panels show the waiting line alone (`first`, 0: none).
struct WorkshopStatus {
    int32_t first = 0, making = 0, next = 0;
};
WorkshopStatus workshop_status(const Structure& s);

// The map editor's raider camp panel: the eight wave buttons (argument: the bit of the camp's
// wave word they flip), the strength (0) and start-delay (1) sliders and the labels.
void toggle_camp_wave(int32_t bit);
void draw_camp_wave(int32_t bit);
void camp_slider(int32_t which, int32_t code, int32_t* min, int32_t* max, int32_t* value);
void draw_camp_slider(int32_t which, int32_t thumb_offset, int32_t position, int32_t thumb_length,
                      int32_t range);
void draw_camp_labels(int32_t);
// Where the camp panel's texts and sliders stand on the 800 x 600 layout: the labels' corner
// (the title's place), and the two sliders, 104 x 26 from x 130, each with its label left of it
// and the texts of its two ends over it.
inline constexpr int32_t kCampLabelsX = 25, kCampLabelsY = 478;
inline constexpr int32_t kCampSliderX = 130, kCampSliderWidth = 104, kCampSliderHeight = 26;
inline constexpr std::array<int32_t, 2> kCampSliderTop = {510, 560};

// Control callbacks (argument as named).
void toggle_type_switch(int32_t);
void draw_type_switch(int32_t);
void choose_product(int32_t button);
void draw_product_button(int32_t button);
void recruit_mercenary(int32_t type);
void draw_mercenary_button(int32_t type);
void recruit_at_guild(int32_t type);
void draw_guild_button(int32_t type);
// A gate's open (10) and shut (11) buttons, a drawbridge's lower (10) and raise (11).
void choose_gate_state(int32_t state);
void draw_gate_button(int32_t state);
// A gate's or tower's repair: greyed while it is whole or enemies are near.
void repair_button(int32_t);
void draw_repair_button(int32_t);
// The figures of the shown building, drawn from the panel's origin: the status line of its
// workers, its stock, text block or hit points.
void draw_structure_panel(int32_t);

// The local player, as the panels read him, and the bottom-panel kind while the object panel
// view shows one (0 otherwise).
int32_t panel_local_slot();
PlayerRecord& panel_player();
int32_t panel_kind_shown();

// Drawing from a panel drawer, which runs with the off-screen target: the pictures and texts go
// on the screen surface and the target is put back.
template <typename Draw>
void with_screen_target(Draw draw) {
    const int32_t saved = text_resources.draw_target, saved_sprites = sprite_bank.draw_target;
    text_resources.draw_target = 0;
    sprite_bank.draw_target = 0;
    draw();
    text_resources.draw_target = saved;
    sprite_bank.draw_target = saved_sprites;
}
// A text of the table or a figure in the panels' colour; the running x after it.
int32_t panel_text(int32_t group, int32_t index, int32_t x, int32_t y, int32_t font,
                   bool continued = false);
int32_t panel_number(int32_t value, int32_t x, int32_t y, int32_t font, bool continued = false);

// A store's eight goods in a row, each picture over its stock: the stockpile's raw goods and the
// armoury's weapons, as their panels and the reports show them.
struct StoreGoods {
    int32_t kind, dx, dy;
};
std::span<const StoreGoods> stockpile_goods();
std::span<const StoreGoods> armoury_goods();
// The row from x, `spacing` apart: pictures at y plus each kind's offset, stocks at stock_y. A
// click on a picture opens the market's page for the kind, when the player has a trading post
// and it trades the kind (`opens_trade`).
void draw_goods_row(std::span<const StoreGoods> goods, int32_t x, int32_t spacing, int32_t y,
                    int32_t stock_y, bool opens_trade);
