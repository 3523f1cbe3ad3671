/*
 * Builds the in-game panels through which players chat, pick an ally, ask for or give goods, and
 * compare standings. Static tables of control records give each button an action and a draw
 * callback, and register_diplomacy_panels has to bind those tables and attach them to the panel
 * descriptors before a panel can work. The actions change the shared diplomacy_panels state
 * (chosen row, goods button, amount, standings order) or send a message through send_diplomacy,
 * and the draw callbacks read that state back on the next frame. Lists of allies and enemies are
 * not stored but rebuilt from the session whenever they are needed, so clicks and drawing follow
 * players who leave or lose their lord.
 */
#include "ui/diplomacy_panels.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "ai/ai_lords.h"
#include "ai/lord_messages.h"
#include "chimps/chimp_table.h"
#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/input/input.h"
#include "engine/sound/fx_manager.h"
#include "engine/text/edit_boxes.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "net/chat.h"
#include "net/diplomacy.h"
#include "net/net_session.h"
#include "platform/clock.h"
#include "rules/game_session.h"
#include "rules/player_ranking.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "ui/chat_drawing.h"
#include "ui/controls.h"
#include "ui/map_view.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"

DiplomacyPanels diplomacy_panels;

namespace {

// The chat line is the field the Enter key over the map begins editing.
constexpr int32_t kChatEntryField = 4;
constexpr int32_t kChatTitleGroup = 76, kChatTitle = 30, kChatLineProfile = 5;
constexpr int32_t kPanelTextGroup = 224, kStandingsTextGroup = 225, kGoodsNameGroup = 2;
constexpr int32_t kLitColour = 0xCCFAFF, kCaptionColour = 0xC2F0EB, kGreyColour = 0x7F7F7F;
// Values stored in the local player's trade_notice by ask_offer: the first when goods_room is
// negative, the second when there is a store but too little space.
constexpr int32_t kNoticeNoStore = 3, kNoticeNoRoom = 4;
constexpr int32_t kTroopPanelKind = 61;  // the menu bar's buttons give way to the troop panel

bool occupied(int32_t s) {
    return net_session.slot_has_human(s) || net_session.is_computer_slot(s);
}

// find_lord_chimp gives 0 when the slot has no lord, so a nonzero result is taken as a living one.
bool lord_lives(int32_t s) {
    return chimp_table.find_lord_chimp(s) != 0;
}

// Packs the matching slots at the front in slot order, leaves the other entries 0 and returns how
// many were found. With local slot 2 and slots 1 and 4 on its team, the ally list is 1, 4, 0 and
// so on, with a count of 2. Slot 0 is never listed, so callers can use 0 for "nobody".
int32_t build_list(std::array<int32_t, kListRows>& slots, bool allies) {
    const int32_t local = net_session.local_slot;
    // Up to this age a missing lord does not remove a player from the lists; after it, players
    // without a lord drop out.
    const bool late = game_age_turns() > kListLordTurns;
    slots.fill(0);
    // A player whose own lord is gone has no allies to deal with, yet the enemy list is still
    // built for him.
    if (allies && late && !lord_lives(local)) return 0;
    int32_t count = 0;
    for (int32_t s = 1; s < kSlotCount && count < kListRows; ++s) {
        if (s == local || !occupied(s) || players.same_team(s, local) != allies) continue;
        if (late && !lord_lives(s)) continue;
        slots[size_t(count++)] = s;
    }
    return count;
}

// Clears the mouse clicks before closing, so the click that closed the panel is not left over for
// whatever reads the mouse next.
void close_panels() {
    mouse.clear_clicks();
    panel_manager.open_panel(-1, true);
}

void open(int32_t id) {
    panel_manager.open_panel(id, false);
}

// ---- Drawing ------------------------------------------------------------------------------

void fill_inside(int32_t x, int32_t y, int32_t width, int32_t height) {
    // Leaves a 10 pixel margin so the fill does not paint over the panel's edge: a panel at x 100
    // and 600 wide is filled from 110 to 689.
    constexpr int32_t kBorder = 10;
    draw2d.fill_rect(x + kBorder, y + kBorder, x + width - 1 - kBorder, y + height - 1 - kBorder,
                     make_pixel(28, 30, 38));
}

void draw_title(int32_t index, int32_t x, int32_t y, int32_t width) {
    text_resources.draw_text_id(kPanelTextGroup, index, x, y + 18, width, kLitColour, FONT_LARGE,
                                0);
}

// Draws the button that the framework has put in current_button, so it only makes sense inside a
// draw callback. The box is shifted by the panel canvas offset. The text is centred in height for
// a 12 pixel line: a button 28 high starts its text 8 pixels down.
void draw_caption(const char* text, bool selected = false) {
    const CurrentButton& b = current_button;
    const int32_t level = b.lit || selected ? 8 : 20;
    const PanelCanvas c;
    const int32_t x = b.x + c.dx, y = b.y + c.dy;
    draw2d.shade_rect(x, y, x + b.width - 1, y + b.height - 1, level);
    draw2d.draw_rect(x, y, x + b.width - 1, y + b.height - 1, colour_black);
    text_resources.draw_text(text, x, y + (b.height - 12) / 2, b.width,
                             b.lit || selected ? kLitColour : kCaptionColour, FONT_SMALL, 0, 0);
}

// A missing text is replaced by an empty caption, so the box is still drawn.
void draw_text_button(int32_t index) {
    const char* t = text_resources.get_text(kPanelTextGroup, index);
    draw_caption(t ? t : "");
}

// Returns a new string, so a caller that passes c_str() on may do so only within the same full
// expression, while the temporary still lives.
std::string slot_name(int32_t s) {
    return clip_to_width(net_session.slot_names[size_t(s)].data(), kChatNameWidth, FONT_SMALL);
}

constexpr Control button(int32_t x, int32_t y, int32_t w, int32_t h, ControlAction action,
                         int32_t argument, ControlDraw draw) {
    return control_record(CONTROL_BUTTON, x, y, w, h, action, argument, draw, 0, DRAW_KIND_PLAIN);
}

// ---- The chat panel -----------------------------------------------------------------------

void on_chat_button(int32_t code) {
    // Codes from 1 up are quick-chat lines; the other codes of this table go to
    // choose_chat_recipients, which decides for itself whether to close the panel.
    if (code >= 1 && code <= kQuickChatLines) {
        // In a skirmish a lord of the other side answers a quick-chat line, but not line 6.
        constexpr int32_t kUnansweredLine = 6;
        // send_chat_line stands first so that the line goes out in every mode. Only a successful
        // send in a skirmish, with a line other than the excepted one, goes on to arm the request.
        if (send_chat_line(code) && net_session.net_mode == NET_MODE_SKIRMISH_SETUP &&
            code != kUnansweredLine)
            ai_lords.arm_ally_request();
        return close_panels();
    }
    choose_chat_recipients(code);
}

// A slot without a human keeps its box but has no name and is not drawn as selected, even if its
// recipient flag is set.
void draw_chat_slot(int32_t slot) {
    const bool human = net_session.slot_has_human(slot);
    draw_caption(human ? slot_name(slot).c_str() : "",
                 human && net_session.chat_recipients[size_t(slot)] != 0);
}

// The record's one argument serves both its action and its drawing; the tables hold the slot
// negated, so the sign is removed here.
void draw_chat_slot_button(int32_t code) {
    draw_chat_slot(-code);
}

// Notes the line under the mouse while the button is being drawn. draw_chat_panel uses the number
// and sets it back to 0, so it has to be noted again each frame and the preview goes away once the
// mouse leaves.
void draw_chat_number(int32_t n) {
    draw_caption(std::to_string(n).c_str());
    if (current_button.lit) diplomacy_panels.hovered_line = n;
}

// Codes 31 to 35 index the word list, so 33 gives entry 2, "Send". Code 69 lies outside that run
// and is tested first; an unknown code gives an empty caption.
void draw_chat_code(int32_t code) {
    const char* words[] = {"All", "None", "Send", "Close", "Team"};
    const char* word = code == 69 ? "Allies" : code >= 31 && code <= 35 ? words[code - 31] : "";
    draw_caption(word);
}

// The title, then the chat line under the buttons: a darkened box with the caret and what is
// typed, or the quick line under the mouse in its place.
void draw_chat_panel(int32_t x, int32_t y, int32_t width, int32_t height) {
    const PanelCanvas c;
    x += c.dx;
    y += c.dy;
    fill_inside(x, y, width, height);
    if (const char* title = text_resources.get_text(kChatTitleGroup, kChatTitle))
        text_resources.draw_text(title, x + 20, y + 25, 0, kLitColour, FONT_LARGE, 0, 0);
    draw2d.darken_rounded_rect(x + 20, y + 191, x + width - 330, y + 216, kChatLineProfile);
    EditBoxes& e = edit_boxes;
    // Runs on every draw, so the chat field gets the keyboard back if editing has stopped or moved
    // to another field while the panel is open.
    if (!e.editing || e.active != kChatEntryField) e.begin_edit(kChatEntryField);
    const int32_t line = diplomacy_panels.hovered_line;
    const char* preview = line >= 1 ? text_resources.get_text(kQuickChatTextGroup, line) : nullptr;
    // The caret belongs to the typed text, so it is left out while a quick line is shown in its
    // place.
    if (!preview) {
        const int32_t caret = x + 25 + e.caret_x();
        draw2d.draw_line(caret, y + 193, caret, y + 213, colour_white);
    }
    // The preview only replaces what is drawn; the typed text stays in its field and shows again
    // afterwards. A null field text is drawn as empty.
    const char* typed = e.field_text(kChatEntryField);
    text_resources.draw_text(preview ? preview
                             : typed ? typed
                                     : "",
                             x + 25, y + 199, 0, kLitColour, e.font[size_t(kChatEntryField)], 0, 0);
    diplomacy_panels.hovered_line = 0;
}

// Four buttons to a row, 180 pixels apart, with rows 30 pixels apart: slot 6 lands at x 204, y 86.
// The slot is passed negated, and toggle_chat_recipient accepts either sign.
constexpr Control chat_slot(int32_t s) {
    return button(24 + 180 * ((s - 1) % 4), 56 + 30 * ((s - 1) / 4), 170, 26, toggle_chat_recipient,
                  -s, draw_chat_slot_button);
}
// The numbers stand in one row at steps of 36 pixels, so number 5 starts at x 168.
constexpr Control chat_number(int32_t n) {
    return button(24 + 36 * ((n - 1) % 20), 120, 32, 26, on_chat_button, n, draw_chat_number);
}

// ---- Allies and enemies -------------------------------------------------------------------

int32_t allies_row(int32_t row) {
    // Turns a zero-based row into a slot using the list as it is now. A row past the end, or a
    // negative one, gives 0.
    std::array<int32_t, kListRows> slots{};
    const int32_t count = list_allies(slots);
    return row >= 0 && row < count ? slots[size_t(row)] : 0;
}

// An undrawn button keeps its place in the control table, so on_allies_button repeats the same
// test before it answers.
void draw_answer_button(int32_t code) {
    if (answer_buttons_shown(chosen_ally())) draw_caption(code == 110 ? "Yes" : "No");
}

void on_allies_button(int32_t code) {
    DiplomacyPanels& d = diplomacy_panels;
    if (code >= 1 && code <= kListRows) {
        // Codes count rows from 1 while chosen_row counts from 0. A click on an empty row changes
        // nothing.
        if (allies_row(code - 1)) d.chosen_row = code - 1;
        return;
    }
    const int32_t ally = chosen_ally();
    const int32_t local = net_session.local_slot;
    switch (code) {
        case 20:
            if (ally) open(PANEL_ENEMIES);
            return;
        case 21: {
            if (!ally) return;
            // The request arrays start at slot 1, so ally 3 is found at index 2. A kind above 1
            // fills the give panel with the goods and amount asked for and marks the request as
            // pending; otherwise the panel opens empty.
            const int32_t kind = players[local].goods_request_kind[size_t(ally - 1)];
            d.goods_button = kind > 1 ? button_of_goods(kind) : 0;
            d.amount = kind > 1 ? players[local].goods_request_amount[size_t(ally - 1)] : 0;
            d.request_pending = kind > 1 ? 1 : 0;
            return open(PANEL_GIVE_GOODS);
        }
        case 22:
            if (!ally) return;
            // Both goods panels share these fields, so they are cleared to keep an earlier offer
            // or pending request out of the new demand.
            d.goods_button = d.amount = d.request_pending = 0;
            return open(PANEL_ASK_GOODS);
        case 110:
        case 111:
            // The state may have changed since the buttons were drawn, so the answer is sent only
            // if they would still be shown.
            if (answer_buttons_shown(ally))
                send_diplomacy(code == 110 ? DIPLOMACY_YES : DIPLOMACY_NO, ally, 0, 0, local);
            return;
        default:
            return close_panels();
    }
}

// Draws nothing for a row beyond the list. The chosen row gets the stronger shade level and a
// white frame, and the name is written in its player's colour.
void draw_list_row(const std::array<int32_t, kListRows>& slots, int32_t count, int32_t row,
                   bool chosen) {
    const CurrentButton& b = current_button;
    if (row >= count) return;
    const int32_t s = slots[size_t(row)];
    const PanelCanvas c;
    const int32_t x = b.x + c.dx, y = b.y + c.dy;
    draw2d.shade_rect(x, y, x + b.width - 1, y + b.height - 1, chosen ? 8 : 20);
    if (chosen) draw2d.draw_rect(x, y, x + b.width - 1, y + b.height - 1, colour_white);
    text_resources.draw_text(slot_name(s).c_str(), x + 6, y + 8, 0, player_text_colour(s),
                             FONT_SMALL, 0, 0);
}

void draw_ally_row(int32_t code) {
    std::array<int32_t, kListRows> slots{};
    const int32_t count = list_allies(slots);
    draw_list_row(slots, count, code - 1, code - 1 == diplomacy_panels.chosen_row);
}

void draw_enemy_row(int32_t code) {
    std::array<int32_t, kListRows> slots{};
    const int32_t count = list_enemies(slots);
    draw_list_row(slots, count, code - 1, false);
}

void draw_allies_panel(int32_t x, int32_t y, int32_t width, int32_t height) {
    const PanelCanvas c;
    x += c.dx;
    y += c.dy;
    fill_inside(x, y, width, height);
    std::array<int32_t, kListRows> slots{};
    const int32_t count = list_allies(slots);
    // With no allies the title changes to text 19, and the function returns before it reads any
    // ally's data.
    draw_title(count == 0 ? 19 : 0, x, y, width);
    const int32_t ally = chosen_ally();
    if (!ally) return;
    text_resources.draw_text(slot_name(ally).c_str(), x + 40, y + 220, 0, player_text_colour(ally),
                             FONT_MEDIUM, 0, 0);
    const PlayerRecord& me = players[net_session.local_slot];
    const int32_t kind = me.goods_request_kind[size_t(ally - 1)];
    if (kind > 0) {
        const char* goods = text_resources.get_text(kGoodsNameGroup, kind);
        const std::string line =
            std::to_string(me.goods_request_amount[size_t(ally - 1)]) + " " + (goods ? goods : "");
        text_resources.draw_text(line.c_str(), x + 40, y + 246, 0, kCaptionColour, FONT_SMALL, 0,
                                 0);
    }
    // What the ally asked of this player: an attack on his target, help, or nothing.
    const bool asked_us = me.ai_ally == ally;
    // Only one request is stored with its sender. If another ally made it, the one shown here
    // counts as having asked for nothing.
    const int32_t order = asked_us ? me.ai_ally_order : ALLY_ORDER_NONE;
    const int32_t request_text = order == ALLY_ORDER_ATTACK ? 16
                                 : order == ALLY_ORDER_HELP ? 17
                                                            : 18;
    text_resources.draw_text_id(kPanelTextGroup, request_text, x + 300, y + 246, 0, kCaptionColour,
                                FONT_SMALL, 0);
    // The target is used to index the slot names and players, so its range is checked before it is
    // drawn.
    if (order == ALLY_ORDER_ATTACK && me.ai_ally_target >= 1 && me.ai_ally_target < kSlotCount)
        text_resources.draw_text(slot_name(me.ai_ally_target).c_str(), x + 300, y + 264, 0,
                                 player_text_colour(me.ai_ally_target), FONT_SMALL, 0, 0);
    // Blinks the danger text in half-second steps: at 1200 ms the quotient is 2 and it shows, at
    // 1700 ms it is 3 and it does not.
    if (players[ally].ai_in_danger && (platform::clock_ms() / 500) % 2 == 0)
        text_resources.draw_text_id(kPanelTextGroup, 4, x + 40, y + 268, 0, kLitColour, FONT_SMALL,
                                    0);
}

void on_enemies_button(int32_t code) {
    const int32_t ally = chosen_ally();
    const int32_t local = net_session.local_slot;
    // Back and withdraw are handled before the ally check, so both still return to the allies
    // panel when no ally is left.
    if (code == -2) return open(PANEL_ALLIES);
    if (code == 10) {
        // For DIPLOMACY_ASK the second argument is the enemy concerned, followed by the ally and
        // the asking player. Withdrawing and asking for help concern no enemy and pass 0. The
        // other messages here put the ally second and the local player last.
        if (ally) send_diplomacy(DIPLOMACY_ASK, 0, ally, local, kAskWithdraw);
        return open(PANEL_ALLIES);
    }
    if (!ally || !occupied(ally)) return close_panels();
    if (code >= 1 && code <= kListRows) {
        std::array<int32_t, kListRows> slots{};
        const int32_t count = list_enemies(slots);
        // A click on an empty row leaves the panel open, while a sent request falls through to the
        // close at the end.
        if (code > count) return;
        send_diplomacy(DIPLOMACY_ASK, slots[size_t(code - 1)], ally, local, code);
    } else if (code == 11) {
        send_diplomacy(DIPLOMACY_ASK, 0, ally, local, kAskHelp);
    }
    close_panels();
}

void draw_enemies_panel(int32_t x, int32_t y, int32_t width, int32_t height) {
    const PanelCanvas c;
    x += c.dx;
    y += c.dy;
    fill_inside(x, y, width, height);
    draw_title(5, x, y, width);
}

// ---- Goods --------------------------------------------------------------------------------

int32_t offer_goods() {
    // Goes from button number to goods index to goods kind. give_offer and ask_offer read a result
    // of 0 as no goods chosen.
    return goods_of_index(goods_index_of_button(diplomacy_panels.goods_button));
}

void on_goods_button(int32_t code) {
    DiplomacyPanels& d = diplomacy_panels;
    // One table serves both goods panels, and the open panel's id tells them apart. It is read
    // before any branch opens another panel, which would change the answer.
    const bool giving = panel_manager.open_id == PANEL_GIVE_GOODS;
    if (code >= 1 && code <= kGoodsButtons) {
        // Changing the goods keeps the amount already added up.
        d.goods_button = code;
        return;
    }
    switch (code) {
        case 50:
        case 51:
        case 52:
        case 53:
        case 54:
            return add_offer_amount(code);
        case 102:
            // Clearing an offer that was filled from a request also tells the ally that the
            // request is dropped. The flag is reset just below, so a second press sends nothing
            // more.
            if (giving && d.request_pending && chosen_ally())
                send_diplomacy(DIPLOMACY_DROP_REQUEST, chosen_ally(), 0, 0, net_session.local_slot);
            d.goods_button = d.amount = d.request_pending = 0;
            return;
        case 100:
            if (giving) {
                // The allies panel is opened first, so a refused or incomplete gift leaves the
                // player there; only a sent gift closes everything.
                open(PANEL_ALLIES);
                if (give_offer(chosen_ally()) == OfferRefusal::sent) close_panels();
                return;
            }
            // An incomplete demand keeps the panel open for completion. Any other result, refusals
            // included, closes it.
            if (ask_offer(chosen_ally()) != OfferRefusal::incomplete) close_panels();
            return;
        default:
            return open(PANEL_ALLIES);
    }
}

void draw_goods_button(int32_t button) {
    const int32_t goods = goods_of_index(goods_index_of_button(button));
    // The number is the local player's own stock, also while asking an ally for goods.
    const int32_t stock = players[net_session.local_slot].goods[size_t(goods)];
    const char* name = text_resources.get_text(kGoodsNameGroup, goods);
    const std::string caption = std::string(name ? name : "") + " " + std::to_string(stock);
    draw_caption(caption.c_str(), diplomacy_panels.goods_button == button);
}

// The codes do not rise with the amounts: 53 is the smallest step. They have to agree with
// add_offer_amount, which does the adding.
void draw_amount_button(int32_t code) {
    const int32_t adds = code == 53   ? 5
                         : code == 50 ? 10
                         : code == 51 ? 25
                         : code == 52 ? 100
                                      : 500;
    draw_caption(("+" + std::to_string(adds)).c_str());
}

void draw_goods_panel(int32_t x, int32_t y, int32_t width, int32_t height) {
    const PanelCanvas c;
    x += c.dx;
    y += c.dy;
    fill_inside(x, y, width, height);
    const bool giving = panel_manager.open_id == PANEL_GIVE_GOODS;
    draw_title(giving ? 6 : 7, x, y, width);
    const DiplomacyPanels& d = diplomacy_panels;
    std::string offer;
    // Asks first for the goods and then for an amount, so the goods name is looked up only once a
    // button has been chosen.
    if (d.goods_button == 0) {
        const char* t = text_resources.get_text(kPanelTextGroup, 13);
        offer = t ? t : "";
    } else if (d.amount <= 0) {
        const char* t = text_resources.get_text(kPanelTextGroup, 14);
        offer = t ? t : "";
    } else {
        const char* name = text_resources.get_text(kGoodsNameGroup, offer_goods());
        offer = std::to_string(d.amount) + " " + (name ? name : "");
    }
    text_resources.draw_text(offer.c_str(), x + 40, y + 320, 0, kLitColour, FONT_MEDIUM, 0, 0);
}

// Five buttons to a row: number 7 goes to x 138, y 90. Number 21 starts the fifth row at y 180 and
// ends above the amount buttons at y 220.
constexpr Control goods_button(int32_t n) {
    return button(30 + 108 * ((n - 1) % 5), 60 + 30 * ((n - 1) / 5), 104, 26, on_goods_button, n,
                  draw_goods_button);
}
// The column is passed apart from the code because the buttons are laid out by amount, not by code
// number.
constexpr Control amount_button(int32_t i, int32_t code) {
    return button(30 + 80 * i, 220, 76, 26, on_goods_button, code, draw_amount_button);
}

// ---- Standings ----------------------------------------------------------------------------

void on_standings_button(int32_t code) {
    // Codes 10 to 12 choose the sort order and keep the panel open; any other code closes it.
    if (code >= 10 && code <= 12) {
        diplomacy_panels.standings_order = code;
        return;
    }
    close_panels();
}

void draw_order_button(int32_t code) {
    // Text 0 of the group is the panel title, so order codes 10 to 12 map to texts 1 to 3.
    const char* t = text_resources.get_text(kStandingsTextGroup, code - 9);
    draw_caption(t ? t : "", diplomacy_panels.standings_order == code);
}

void draw_standings_panel(int32_t x, int32_t y, int32_t width, int32_t height) {
    const PanelCanvas c;
    x += c.dx;
    y += c.dy;
    fill_inside(x, y, width, height);
    text_resources.draw_text_id(kStandingsTextGroup, 0, x, y + 18, width, kLitColour, FONT_LARGE,
                                0);
    std::array<int32_t, 8> slots{};
    // Keeps an out-of-range order from reaching the sort and the text lookup: a value of 0 is
    // treated as 10.
    const int32_t order = std::clamp(diplomacy_panels.standings_order, 10, 12);
    const int32_t count = standings_rows(order, slots);
    const bool late = game_age_turns() > kStandingsLordTurns;
    for (int32_t r = 0; r < count; ++r) {
        const int32_t s = slots[size_t(r)];
        // Eight rows of 24 pixels put the last one at y 228, clear of the order's name at y 300.
        const int32_t row_y = y + 60 + 24 * r;
        // A player without a lord stays in the list late in the game, but with a grey name and no
        // figures.
        const bool dead = late && !lord_lives(s);
        text_resources.draw_text(slot_name(s).c_str(), x + 60, row_y, 0,
                                 dead ? kGreyColour : player_text_colour(s), FONT_SMALL, 0, 0);
        if (dead) continue;
        const PlayerRecord& p = players[s];
        // Negative gold is shown as 0, the same floor that standings_key sorts by.
        text_resources.draw_text(std::to_string(std::max(p.goods[GOODS_GOLD], 0)).c_str(), x + 300,
                                 row_y, 0, kCaptionColour, FONT_SMALL, 0, 0);
        text_resources.draw_text(std::to_string(p.troops).c_str(), x + 420, row_y, 0,
                                 kCaptionColour, FONT_SMALL, 0, 0);
    }
    text_resources.draw_text_id(kStandingsTextGroup, order - 9, x, y + 300, width, kCaptionColour,
                                FONT_SMALL, 0);
}

// ---- Lists of controls --------------------------------------------------------------------

std::array<Control, 35> chat_records = {
    chat_slot(1),
    chat_slot(2),
    chat_slot(3),
    chat_slot(4),
    chat_slot(5),
    chat_slot(6),
    chat_slot(7),
    chat_slot(8),
    chat_number(1),
    chat_number(2),
    chat_number(3),
    chat_number(4),
    chat_number(5),
    chat_number(6),
    chat_number(7),
    chat_number(8),
    chat_number(9),
    chat_number(10),
    chat_number(11),
    chat_number(12),
    chat_number(13),
    chat_number(14),
    chat_number(15),
    chat_number(16),
    chat_number(17),
    chat_number(18),
    chat_number(19),
    chat_number(20),
    // The recipients' buttons above the chat line, Send and Close beside it.
    button(24, 154, 90, 28, on_chat_button, 31, draw_chat_code),
    button(120, 154, 90, 28, on_chat_button, 32, draw_chat_code),
    button(216, 154, 90, 28, on_chat_button, 35, draw_chat_code),
    button(312, 154, 90, 28, on_chat_button, 69, draw_chat_code),
    button(560, 188, 90, 28, on_chat_button, 33, draw_chat_code),
    button(656, 188, 90, 28, on_chat_button, 34, draw_chat_code),
    control_end(),
};
ControlList chat_list;

// The table is not const: a ControlList takes a span of writable records, and hover, press and
// timing state live in the records themselves.
std::array<Control, 14> allies_records = {
    button(40, 60, 100, 140, on_allies_button, 1, draw_ally_row),
    button(146, 60, 100, 140, on_allies_button, 2, draw_ally_row),
    button(252, 60, 100, 140, on_allies_button, 3, draw_ally_row),
    button(358, 60, 100, 140, on_allies_button, 4, draw_ally_row),
    button(464, 60, 100, 140, on_allies_button, 5, draw_ally_row),
    button(570, 60, 100, 140, on_allies_button, 6, draw_ally_row),
    button(40, 320, 110, 28, on_allies_button, 20, [](int32_t) { draw_text_button(2); }),
    button(160, 320, 110, 28, on_allies_button, 21, [](int32_t) { draw_text_button(6); }),
    button(280, 320, 110, 28, on_allies_button, 22, [](int32_t) { draw_text_button(7); }),
    button(400, 320, 60, 28, on_allies_button, 110, draw_answer_button),
    button(470, 320, 60, 28, on_allies_button, 111, draw_answer_button),
    button(560, 320, 100, 28, on_allies_button, 100, [](int32_t) { draw_caption("Close"); }),
    control_routine([](int32_t) {}),
    control_end(),
};
ControlList allies_list;

std::array<Control, 11> enemies_records = {
    button(40, 60, 100, 120, on_enemies_button, 1, draw_enemy_row),
    button(160, 60, 100, 120, on_enemies_button, 2, draw_enemy_row),
    button(280, 60, 100, 120, on_enemies_button, 3, draw_enemy_row),
    button(400, 60, 100, 120, on_enemies_button, 4, draw_enemy_row),
    button(520, 60, 100, 120, on_enemies_button, 5, draw_enemy_row),
    button(640, 60, 100, 120, on_enemies_button, 6, draw_enemy_row),
    button(40, 196, 140, 28, on_enemies_button, 11, [](int32_t) { draw_text_button(9); }),
    button(200, 196, 140, 28, on_enemies_button, 10, [](int32_t) { draw_text_button(8); }),
    button(620, 196, 120, 28, on_enemies_button, -2, [](int32_t) { draw_caption("Back"); }),
    control_routine([](int32_t) {}),
    control_end(),
};
ControlList enemies_list;

// Shared by the ask and give panels; the callbacks tell the two apart by the open panel's id.
std::array<Control, 31> goods_records = {
    goods_button(1),
    goods_button(2),
    goods_button(3),
    goods_button(4),
    goods_button(5),
    goods_button(6),
    goods_button(7),
    goods_button(8),
    goods_button(9),
    goods_button(10),
    goods_button(11),
    goods_button(12),
    goods_button(13),
    goods_button(14),
    goods_button(15),
    goods_button(16),
    goods_button(17),
    goods_button(18),
    goods_button(19),
    goods_button(20),
    goods_button(21),
    amount_button(0, 53),
    amount_button(1, 50),
    amount_button(2, 51),
    amount_button(3, 52),
    amount_button(4, 54),
    button(30, 360, 120, 28, on_goods_button, 100, [](int32_t) { draw_caption("OK"); }),
    button(160, 360, 120, 28, on_goods_button, 102, [](int32_t) { draw_caption("Clear"); }),
    button(450, 360, 120, 28, on_goods_button, -1, [](int32_t) { draw_caption("Back"); }),
    control_routine([](int32_t) {}),
    control_end(),
};
ControlList goods_list;

std::array<Control, 6> standings_records = {
    button(60, 330, 120, 28, on_standings_button, 10, draw_order_button),
    button(190, 330, 120, 28, on_standings_button, 11, draw_order_button),
    button(320, 330, 120, 28, on_standings_button, 12, draw_order_button),
    button(450, 330, 100, 28, on_standings_button, 100, [](int32_t) { draw_caption("Close"); }),
    control_routine([](int32_t) {}),
    control_end(),
};
ControlList standings_list;

// An id without a descriptor is skipped. The descriptor keeps the list's address, so the list has
// to outlive it, as the static lists here do.
void attach(int32_t id, PanelDraw draw, ControlList& list) {
    PanelDescriptor* d = PanelDescriptor::find(id);
    if (!d) return;
    d->draw = draw;
    d->list = &list;
}

// A key for the standings: the score, or the gold and troops in the chosen order; a dead
// lord's player sorts with nothing once the first 200 turns are past.
struct StandingsKey {
    // first and then second are compared from high to low; slot settles what is still equal, from
    // low to high.
    int32_t first, second, slot;
};
// Order 11 puts gold before troops and order 12 the reverse: 300 gold and 20 troops give 300, 20
// or 20, 300. Any other order uses the ranking score alone.
StandingsKey standings_key(int32_t order, int32_t s) {
    if (game_age_turns() > kStandingsLordTurns && !lord_lives(s)) return {0, 0, s};
    const PlayerRecord& p = players[s];
    const int32_t gold = std::max(p.goods[GOODS_GOLD], 0);
    if (order == 11) return {gold, p.troops, s};
    if (order == 12) return {p.troops, gold, s};
    return {player_ranking_score(s), 0, s};
}

}  // namespace

// Binds each table to its list and then hands the lists to the panel descriptors. The standings
// begin in score order, code 10.
void register_diplomacy_panels() {
    chat_list.init(chat_records);
    allies_list.init(allies_records);
    enemies_list.init(enemies_records);
    goods_list.init(goods_records);
    standings_list.init(standings_records);
    attach(PANEL_CHAT, draw_chat_panel, chat_list);
    attach(PANEL_ALLIES, draw_allies_panel, allies_list);
    attach(PANEL_ENEMIES, draw_enemies_panel, enemies_list);
    attach(PANEL_ASK_GOODS, draw_goods_panel, goods_list);
    attach(PANEL_GIVE_GOODS, draw_goods_panel, goods_list);
    attach(PANEL_STANDINGS, draw_standings_panel, standings_list);
    diplomacy_panels.standings_order = 10;
}

bool menu_bar_diplomacy_shown(int32_t code) {
    const NetSession& n = net_session;
    const ScreenManager& sm = screen_manager;
    // A single-player game has none of these buttons, and they also give way while the troop panel
    // takes the menu bar's place.
    if (n.net_mode == NET_MODE_SINGLE || sm.current_kind == kTroopPanelKind) return false;
    // In a skirmish run as a combat campaign only the allies button goes; the standings button
    // stays.
    return !(code == MENU_BAR_ALLIES && n.net_mode == NET_MODE_SKIRMISH_SETUP &&
             game_session.game_mode == GAME_MODE_COMBAT_CAMPAIGN);
}

void press_menu_bar_diplomacy(int32_t code) {
    // Repeats the visibility test, so a press on a hidden button does nothing.
    if (!menu_bar_diplomacy_shown(code)) return;
    if (code == MENU_BAR_ALLIES) {
        open(PANEL_ALLIES);
        if (screen_manager.speech_flag) fx_manager.play_speech_file("Genie_11.wav");
    } else if (code == MENU_BAR_STANDINGS) {
        // Drops the chosen ally. The next chosen_ally call that finds allies clamps -1 to 0 and so
        // picks the first one.
        diplomacy_panels.chosen_row = -1;
        open(PANEL_STANDINGS);
    }
}

void choose_chat_recipients(int32_t code) {
    NetSession& n = net_session;
    auto& to = n.chat_recipients;
    // A negative code makes that slot the only recipient besides the local player: -3 leaves slot
    // 3 and the local slot set.
    if (code <= -1 && code >= -8) {
        to.fill(0);
        to[size_t(-code)] = 1;
    } else if (code == 31) {
        select_all_chat_recipients();
    } else if (code == 32) {
        to.fill(0);
    } else if (code == 33) {
        // The text is taken from the field and sent before the panel closes.
        send_typed_chat(edit_boxes.field_text(kChatEntryField));
        close_panels();
    } else if (code == 34) {
        close_panels();
    } else if (code == 35) {
        select_team_chat_recipients();
    } else if (code == 69) {
        open(PANEL_ALLIES);
        if (screen_manager.speech_flag) fx_manager.play_speech_file("Genie_11.wav");
    }
    // Runs after every code, so the local player remains a recipient even after "None". The clamp
    // keeps the index inside the array if the local slot is out of range.
    to[size_t(std::clamp(n.local_slot, 0, kSlotCount - 1))] = 1;
}

void toggle_chat_recipient(int32_t code) {
    const int32_t slot = code < 0 ? -code : code;
    NetSession& n = net_session;
    // The player's own slot cannot be toggled, which keeps the flag that choose_chat_recipients
    // sets for it.
    if (slot < 1 || slot >= kSlotCount || slot == n.local_slot) return;
    int32_t& flag = n.chat_recipients[size_t(slot)];
    flag = flag ? 0 : 1;
}

int32_t list_allies(std::array<int32_t, kListRows>& slots) {
    return build_list(slots, true);
}

int32_t list_enemies(std::array<int32_t, kListRows>& slots) {
    return build_list(slots, false);
}

bool answer_buttons_shown(int32_t ally) {
    // Also covers the 0 that chosen_ally returns when there are no allies, before it is used as an
    // index.
    if (ally < 1 || ally >= kSlotCount) return false;
    const PlayerRecord& me = players[net_session.local_slot];
    // There is something to answer when this very ally, a human, has asked for an attack, or when
    // the ally is in danger, whether human or computer.
    const bool asked_to_attack = me.ai_ally_order == ALLY_ORDER_ATTACK && me.ai_ally == ally &&
                                 net_session.slot_has_human(ally);
    return asked_to_attack || players[ally].ai_in_danger != 0;
}

// Returns the slot of the chosen row, or 0 when there are no allies. The row is a position in the
// current list, so it is pulled back when the list shrinks: row 4 with two allies left becomes row
// 1, and the new value is stored.
int32_t chosen_ally() {
    std::array<int32_t, kListRows> slots{};
    const int32_t count = list_allies(slots);
    DiplomacyPanels& d = diplomacy_panels;
    if (count == 0) return 0;
    d.chosen_row = std::clamp(d.chosen_row, 0, count - 1);
    return slots[size_t(d.chosen_row)];
}

// Each press adds to the total, so +5 and then +25 gives 30. A negative amount counts as 0, an
// unknown code adds nothing, and the sum stops at kDiplomacyAmountLimit.
void add_offer_amount(int32_t code) {
    const int32_t adds = code == 53   ? 5
                         : code == 50 ? 10
                         : code == 51 ? 25
                         : code == 52 ? 100
                         : code == 54 ? 500
                                      : 0;
    int32_t& amount = diplomacy_panels.amount;
    amount = std::min(std::max(amount, 0) + adds, kDiplomacyAmountLimit);
}

OfferRefusal give_offer(int32_t ally) {
    const DiplomacyPanels& d = diplomacy_panels;
    const int32_t local = net_session.local_slot;
    const int32_t goods = offer_goods();
    if (!ally || goods == 0 || d.amount <= 0) return OfferRefusal::incomplete;
    int32_t amount = d.amount;
    // The full amount must be in stock before it is cut to the ally's room, so offering more than
    // one owns is refused even if less would have been sent.
    if (players[local].goods[size_t(goods)] < amount)
        return goods == GOODS_GOLD ? OfferRefusal::no_gold : OfferRefusal::no_stock;
    // Gold needs no storage space. Other goods are cut to what the ally can store: 100 offered
    // with room for 60 sends 60.
    if (goods != GOODS_GOLD) {
        const int32_t room = structure_table.goods_room(ally, goods);
        if (room <= 0) return OfferRefusal::no_room;
        amount = std::min(amount, room);
    }
    // The message carries the goods index plus one, not the goods kind.
    send_diplomacy(DIPLOMACY_GIVE, ally, goods_index_of_button(d.goods_button) + 1, amount, local);
    return OfferRefusal::sent;
}

OfferRefusal ask_offer(int32_t ally) {
    const DiplomacyPanels& d = diplomacy_panels;
    const int32_t local = net_session.local_slot;
    const int32_t goods = offer_goods();
    if (!ally || goods == 0 || d.amount <= 0) return OfferRefusal::incomplete;
    if (goods != GOODS_GOLD) {
        const int32_t room = structure_table.goods_room(local, goods);
        // The room checked is the asker's own, since the goods would come here. Unlike a gift, a
        // demand is not cut to fit: one unit too many refuses it.
        if (room < d.amount) {
            // The warning names where the goods are kept: granary, stockpile or armoury.
            const int32_t store = goods_store_type_of(goods);
            const int32_t where = store == STRUCT_GRANARY ? 1 : store == STRUCT_ARMOURY ? 3 : 2;
            const bool none = room < 0;
            PlayerRecord& me = players[local];
            me.trade_notice = none ? kNoticeNoStore : kNoticeNoRoom;
            me.trade_notice_time = int32_t(platform::clock_ms());
            char speech[24];
            // Files 1 to 3 are for a missing store and 4 to 6 for a full one: no granary gives 1,
            // a full stockpile gives 5. The name takes 19 bytes with its terminator, which fits
            // the buffer.
            std::snprintf(speech, sizeof speech, "space_warning%d.wav", none ? where : where + 3);
            fx_manager.play_speech_file(speech);
            return OfferRefusal::no_room;
        }
    }
    // Checked last, once the request is known to be complete and to fit. If the ally cannot spare
    // the goods, its lord says so and no message is sent.
    if (!ai_can_spare_goods(ally, goods, d.amount)) {
        lord_say_not_sent(ally);
        return OfferRefusal::cannot_spare;
    }
    send_diplomacy(DIPLOMACY_ASK_GOODS, ally, goods_index_of_button(d.goods_button), d.amount,
                   local);
    return OfferRefusal::sent;
}

// Fills the slots from best to worst and returns the number of rows; entries past that are 0.
// Unlike the ally and enemy lists, this one includes the local player.
int32_t standings_rows(int32_t order, std::array<int32_t, 8>& slots) {
    std::array<StandingsKey, 8> keys{};
    int32_t count = 0;
    for (int32_t s = 1; s < kSlotCount; ++s)
        if (occupied(s) && net_session.is_player_slot_active(s))
            keys[size_t(count++)] = standings_key(order, s);
    // Only the filled part is sorted, as the empty keys behind it hold slot 0 and could otherwise
    // move up among the players.
    std::stable_sort(keys.begin(), keys.begin() + count,
                     [](const StandingsKey& a, const StandingsKey& b) {
                         if (a.first != b.first) return a.first > b.first;
                         if (a.second != b.second) return a.second > b.second;
                         // Falling back on the slot number gives tied players a fixed order, so
                         // rows do not swap places between frames.
                         return a.slot < b.slot;
                     });
    slots.fill(0);
    for (int32_t i = 0; i < count; ++i)
        slots[size_t(i)] = keys[size_t(i)].slot;
    return count;
}
