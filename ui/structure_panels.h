#pragma once
// The bottom panels of the player's own buildings beyond the barracks: what a workplace, a store,
// a guild or the mercenary post shows, and the buttons that switch a kind of workplace off, choose
// a workshop's product and hire units for gold. A button only sends its chore; the building
// changes when the chore comes due on every machine.
#include <cstdint>

// Whether the bottom-panel kind carries the switch that stops every building of its type.
bool panel_has_type_switch(int32_t kind);
// The goods kind of a product workshop's first (0) or second (1) product button; 0 for others.
int32_t panel_product(int32_t kind, int32_t button);

// What the enter callback does for these kinds: the workshops show the product their building
// makes next, the guilds and the mercenary post start ready to hire.
void enter_structure_panel(int32_t kind);

// A unit hired for gold at the mercenary post, the guilds or the largest church: 1 ready; 0 short
// of gold; 2 not hired here; 3 at the troop limit; 4 no idle peasant (the recruit statuses).
int32_t hire_status(int32_t type);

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
