#pragma once
// The chat panel and the diplomacy panels of the game screen: the allies and enemies lists, the
// ask and give goods panels and the standings board. They send chat and diplomacy chores and
// never change the game themselves; what they remember (the chosen ally, goods and amount) is
// this machine's own.
#include <array>
#include <cstdint>

enum : int32_t {
    PANEL_CHAT = 27,
    PANEL_ALLIES = 121,
    PANEL_ENEMIES = 122,
    PANEL_ASK_GOODS = 123,
    PANEL_GIVE_GOODS = 124,
    PANEL_STANDINGS = 125,
};

constexpr int32_t kListRows = 6;
// The lists drop players whose lord is dead after the first 400 turns of the game, the
// standings after 200.
constexpr int32_t kListLordTurns = 400, kStandingsLordTurns = 200;

struct DiplomacyPanels {
    int32_t chosen_row;    // 0..5 of the allies list
    int32_t goods_button;  // 1..21, 0 none
    int32_t amount;
    int32_t request_pending;  // the give panel answers the chosen ally's request
    int32_t standings_order;  // 10 score, 11 gold, 12 troops
    int32_t hovered_line;     // the quick-chat preview
};
extern DiplomacyPanels diplomacy_panels;

void register_diplomacy_panels();

// The menu bar's two diplomacy buttons: the allies list and the standings board. They show only
// in a game with other players, and the allies button not in a campaign's skirmish.
enum : int32_t { MENU_BAR_ALLIES = -90, MENU_BAR_STANDINGS = -91 };
bool menu_bar_diplomacy_shown(int32_t code);
void press_menu_bar_diplomacy(int32_t code);

// The chat panel's codes: -s only slot s, 31 all, 32 none, 33 send the entry line, 34 close,
// 35 the team, 69 the allies panel; the local slot stays a recipient whatever the code.
void choose_chat_recipients(int32_t code);
// A slot button: slot -code (or code) in or out of the recipients.
void toggle_chat_recipient(int32_t code);

// The other occupied slots on (allies) or off (enemies) the local player's team, in slot order,
// at most six; their number.
int32_t list_allies(std::array<int32_t, kListRows>& slots);
int32_t list_enemies(std::array<int32_t, kListRows>& slots);
// The ally of the chosen row, 0 for none.
int32_t chosen_ally();
// The yes and no buttons answer the ally's request to attack, or his call for help: they show
// only while he has made one.
bool answer_buttons_shown(int32_t ally);

// The amount buttons add 5, 10, 25, 100 or 500, up to the diplomacy chore's bound.
void add_offer_amount(int32_t code);
// Why a gift or a request was not sent.
enum class OfferRefusal : int32_t {
    sent,
    incomplete,    // no goods or no amount chosen
    no_gold,       // the treasury holds less than the gift
    no_stock,      // the stock holds less than the gift
    no_room,       // the receiver has no store with room
    cannot_spare,  // a computer lord cannot spare it
};
// The give panel's OK: what is sent (the gift cut to the ally's room) or why not.
OfferRefusal give_offer(int32_t ally);
// The ask panel's OK: refused without room here (the trade notice and the space warning), or
// when a computer lord cannot spare the goods (his answer that he sends nothing).
OfferRefusal ask_offer(int32_t ally);

// The standings board's rows by the order (10 score, 11 gold, 12 troops); their number.
int32_t standings_rows(int32_t order, std::array<int32_t, 8>& slots);
