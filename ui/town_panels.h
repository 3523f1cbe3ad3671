#pragma once
// The lord's own panels beyond the workplaces: the keep, where he sets the tax; the granary, where
// he sets the rations; the market's pages, where he buys and sells through his trading post; the
// church's wedding and the thought of one of his people. The levels chosen here are this
// machine's until their chore comes due on every machine.
#include <array>
#include <cstdint>

#include "rules/players.h"

enum : int32_t {
    PANEL_KIND_KEEP = 2,
    PANEL_KIND_GRANARY = 4,
    PANEL_KIND_TRADING_POST = 25,
    PANEL_KIND_CHURCH = 35,
    PANEL_KIND_MARKET = 53,
    PANEL_KIND_MARKET_FOOD = 54,
    PANEL_KIND_MARKET_MATERIALS = 55,
    PANEL_KIND_MARKET_WEAPONS = 56,
    PANEL_KIND_MARKET_TRADE = 57,
    PANEL_KIND_CHIMP = 70,
};

// What the tax shown beside the slider is worth to the popularity: 0 with nobody to tax; a bribe
// the lord has no gold for counts as no tax.
int32_t tax_factor(const PlayerRecord& r, int32_t chosen_level);
// What the granary's rations are worth: 0 with nobody to feed, the worst without any food.
int32_t ration_factor(const PlayerRecord& r, int32_t level);
// The popularity face's reaction and the advisor's line once a change of tax or rations
// has settled.
int32_t tax_reaction_kind(int32_t level);
int32_t tax_speech_line(int32_t level);
int32_t ration_reaction_kind(int32_t level);
int32_t ration_speech_line(int32_t level);

// A popularity effect: the value in steps of 25 beside a rising, level or falling arrow, green
// when it helps (the small style for the panels' lines, the large for totals).
void draw_change_indicator(int32_t x, int32_t y, int32_t value, bool small);

// The market notices of the buy and sell buttons: the code, or for a store missing (3) or full
// (4) the code of the goods kind's store.
enum : int32_t {
    TRADE_NOTICE_NONE = 0,
    TRADE_NOTICE_GOLD = 1,
    TRADE_NOTICE_NO_STOCK = 2,
    TRADE_NOTICE_NO_STORE = 3,
    TRADE_NOTICE_NO_ROOM = 4,
};
void set_trade_notice(int32_t code, int32_t kind);

// What the chimp is doing, in the status line's words, from (x, y).
void draw_chimp_activity(int32_t row, int32_t x, int32_t y);
// The current button as a slider: its track across the middle and the thumb, lit under the mouse.
void draw_slider_track(int32_t thumb_offset, int32_t thumb_length);
// A panel's picture by file name, loaded once: its picture slot, -1 when missing.
int32_t panel_picture(const char* name);
// Each panel opened lets the last one's pictures go: the pictures loaded since the first panel
// of the game are released. A new game starts the count again.
void release_panel_pictures();
void forget_panel_pictures();
// The recorded line of a chimp's remark, by the speaker's sex ("Null.wav" for the unspoken).
std::array<char, 32> remark_speech_file(int32_t remark, bool woman);

// What the enter callback does for these kinds: the keep's greeting by the gold, the granary's by
// its food, the church's pictures and a chimp's cached thought cleared.
void enter_town_panel(int32_t kind);
// Whether the panel of the kind draws its own title.
bool town_panel_draws_title(int32_t kind);

// The bottom panel of the kind in the object panel view, keeping the shown structure.
void select_game_panel(int32_t kind);
// The market's trade page of a goods kind the market offers.
void open_market_trade(int32_t kind);
// A store's picture clicked: the trade page of the kind with the player's trading post shown,
// when he has one and the kind is traded.
bool open_trade_from_store(int32_t kind);

// Control callbacks (arguments as named).
void draw_town_panel(int32_t);
void tax_arrow(int32_t step);
void draw_tax_arrow(int32_t step);
void tax_slider(int32_t, int32_t code, int32_t* min, int32_t* max, int32_t* value);
void draw_tax_slider(int32_t, int32_t thumb_offset, int32_t position, int32_t thumb_length,
                     int32_t dragging);
void choose_rations(int32_t level);
void draw_ration_button(int32_t level);
// The trading post's page buttons and the market pages' way back (argument: the kind opened).
void draw_market_page_button(int32_t kind);
void market_goods_button(int32_t kind);
void draw_market_goods_button(int32_t kind);
// The trade page: 0 buy five, 1 sell a lot, 2 the previous goods kind, 3 the next.
void market_trade_button(int32_t mode);
void draw_market_trade_button(int32_t mode);
