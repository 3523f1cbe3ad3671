/*
 * Draws and drives the bottom panels of the keep, granary, trading post, market pages, church and
 * a single chimp, and voices what they report. enter_town_panel resets a panel's state and speaks
 * its opening line, then draw_town_panel picks the drawer by panel_kind_shown; the tax, ration and
 * market callbacks test the same kind, so their controls do nothing on another panel. Tax, rations
 * and trades go out as chores through net_session, with chore_args filled before issue_chore.
 * Drawing has side effects: the keep's drawer sends the tax level, and other drawers run the voice
 * timer, choose the wedding couple and pick a chimp's remark.
 */
#include "ui/town_panels.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "chimps/chimp_table.h"
#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/input/input.h"
#include "engine/sound/fx_manager.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "net/net_session.h"
#include "platform/clock.h"
#include "rules/game_session.h"
#include "rules/tutorial.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "ui/controls.h"
#include "ui/game_views.h"
#include "ui/interface_random.h"
#include "ui/object_clicks.h"
#include "ui/object_panels.h"
#include "ui/placement_input.h"
#include "ui/screen_manager.h"
#include "ui/structure_panels.h"

namespace {

constexpr int32_t kTextColour = 0xC2F0EB, kRiseColour = 0x00FF00, kFallColour = 0x0000FF,
                  kShadowColour = 0;
constexpr int32_t kIcons = 46;
// Six frames in a row starting at 128: rise, level and fall for small indicators, then the same
// three for large ones, kLargeArrows further on. A large fall arrow is therefore 128 + 2 + 3 =
// 133.
constexpr int32_t kRiseArrow = 128, kLargeArrows = 3;
constexpr int32_t kGoldPicture = 113, kBribeCoin = 127, kTaxCoin = 124;
// Levels 0 to 2 are bribes, 3 is no tax and 4 to 11 are taxes. The tables indexed by level need
// kMaxTaxLevel + 1 and kMaxRation + 1 entries.
constexpr int32_t kNoTaxLevel = 3, kMaxTaxLevel = 11, kMaxRation = 4;
constexpr int32_t kTradePostSlot = 7;
constexpr int32_t kTradeEffect = 26;
constexpr uint32_t kReactionAfterMs = 2000, kSpeechAfterMs = 2500, kNoticeShownMs = 1000;
constexpr int32_t kLotOfFive = 5;

int32_t origin_x() {
    return view_control_set.origin_x;
}
int32_t origin_y() {
    return view_control_set.origin_y;
}
int32_t now_ms() {
    return int32_t(platform::clock_ms());
}
// A plain range test: it holds only while the market kinds stay consecutive in their enumeration,
// with the price list first and the trade page last.
bool is_market_page(int32_t kind) {
    return kind >= PANEL_KIND_MARKET && kind <= PANEL_KIND_MARKET_TRADE;
}

constexpr std::array<int32_t, 12> kTaxSpeech = {30, 30, 31, 32, 33, 33, 34, 34, 35, 35, 36, 37};
constexpr std::array<int32_t, 5> kRationSpeech = {22, 21, 20, 24, 19};

// The level-change time (int 17) runs the face's reaction and then the advisor's line.
void voice_feedback(int32_t reaction_kind, int32_t speech_line) {
    // ui_word_68 holds the time of the last tax or ration change, and 0 means nothing is waiting
    // to be voiced. The granary and the keep share it, which is why enter_town_panel clears it.
    PlayerRecord& r = panel_player();
    if (r.ui_word_68 == 0) return;
    const uint32_t since = uint32_t(now_ms() - r.ui_word_68);
    // Runs on each draw once 2000 ms have passed, so the reaction is requested repeatedly until
    // the speech line ends the wait after 2500 ms.
    if (since > kReactionAfterMs) start_popularity_reaction(reaction_kind);
    if (since <= kSpeechAfterMs) return;
    // Cleared together with the speech, so the line is spoken once per change and not again on the
    // next draw.
    r.ui_word_68 = 0;
    fx_manager.play_speech_line(speech_line);
}

// The panels' pictures, each loaded once and found again while its slot still holds it.
struct PanelPicture {
    // An empty name marks a free entry. A named entry with slot -1 is a picture that failed to
    // load.
    std::array<char, 32> name{};
    int32_t slot = -1, width = 0, height = 0;
};
// Filled from the front without gaps, so a search may stop at the first free entry.
std::array<PanelPicture, 40> panel_pictures;

}  // namespace

// Returns the sprite slot of a named picture, loading it on first use, or -1 when it cannot be
// loaded or all 40 entries hold other names. Names must fit in 31 characters, because a truncated
// copy would not match its full name on the next call.
int32_t panel_picture(const char* name) {
    for (PanelPicture& p : panel_pictures) {
        const bool empty = p.name[0] == 0;
        if (!empty && std::strncmp(p.name.data(), name, p.name.size()) != 0) continue;
        // The remembered size serves as the slot's fingerprint. If the slot has been emptied, or
        // holds a picture of another size, the entry is kept but its picture is loaded again
        // below.
        const bool kept = p.slot >= 0 && sprite_bank.tgx_slot_loaded(p.slot) &&
                          sprite_bank.tgx_width(p.slot) == p.width &&
                          sprite_bank.tgx_height(p.slot) == p.height;
        if (kept) return p.slot;
        // Loaded once only: a missing picture is not looked for again.
        if (!empty && p.slot < 0) return -1;
        std::snprintf(p.name.data(), p.name.size(), "%s", name);
        // Folds any negative result into -1, so a failed load has a single value to test for.
        p.slot = std::max(-1, sprite_bank.load_tgx(name));
        p.width = p.slot >= 0 ? sprite_bank.tgx_width(p.slot) : 0;
        p.height = p.slot >= 0 ? sprite_bank.tgx_height(p.slot) : 0;
        return p.slot;
    }
    return -1;
}

namespace {
int32_t panel_pictures_base = -1;  // the picture count before the game's first panel
}  // namespace

// Hands back the sprite slots the panels took by lowering the bank's count to what it was before
// them. With 50 pictures at the first call the base becomes 50; if panels then load three, the
// next call goes from 53 back to 50. The first call must come before a panel loads pictures, or
// those count as part of the base.
void release_panel_pictures() {
    SpriteBank& b = sprite_bank;
    // A base above the current count is stale, since the bank has shrunk in the meantime. It is
    // taken afresh, as raising the count would expose slots that hold nothing current.
    if (panel_pictures_base < 0 || panel_pictures_base > b.tgx_count)
        panel_pictures_base = b.tgx_count;
    b.tgx_count = panel_pictures_base;
    // The slots just given back can be filled by other pictures, so the names must not go on
    // pointing at them.
    panel_pictures = {};
}

// Drops the records without touching the bank's count, for when the base no longer describes the
// bank. The next release_panel_pictures call measures a new base.
void forget_panel_pictures() {
    panel_pictures_base = -1;
    panel_pictures = {};
}

namespace {

// ---- The keep ----------------------------------------------------------------------------

// The slider's level goes out once per change: the drawer compares it with the level last sent.
void send_tax_level() {
    PlayerRecord& r = panel_player();
    // ui_word_20 is the level the slider and arrows move, and ui_word_32 the one last sent. Equal
    // values mean there is nothing to send, which is the usual case on a draw.
    if (r.ui_word_20 == r.ui_word_32) return;
    if (game_session.game_mode == GAME_MODE_TUTORIAL) {
        // A level the lesson does not ask for goes back to the one in force.
        if (!tutorial_check_step(TUTORIAL_CHECK_TAX, r.ui_word_20)) {
            r.ui_word_20 = r.ui_word_32;
            return tutorial_mark_event();
        }
        tutorial_note_action(TUTORIAL_ACTION_TAX, r.ui_word_20);
    }
    // Starts the wait that voice_feedback measures.
    r.ui_word_68 = now_ms();
    // Marked as sent at once, without waiting for the chore to come due. Otherwise every draw in
    // between would see a difference and issue the chore again.
    r.ui_word_32 = r.ui_word_20;
    net_session.chore_args[0] = r.ui_word_20;
    net_session.issue_chore(CHORE_SET_TAX);
}

void draw_keep(int32_t x0, int32_t y0) {
    PlayerRecord& r = panel_player();
    // The name and the gold preview follow the slider's level, while the voice below uses
    // r.tax_level, the level in force.
    const int32_t level = std::clamp(r.ui_word_20, 0, kMaxTaxLevel);
    voice_feedback(tax_reaction_kind(r.tax_level), tax_speech_line(r.tax_level));
    const int32_t width = text_resources.text_id_width(19, level + 7, FONT_SMALL);
    panel_text(19, level + 7, x0 + 240, y0 + 567, FONT_SMALL);
    // What a month at the level brings in, or the bribe it costs.
    const bool bribe = level < kNoTaxLevel;
    // The bribe preview is negated so that cost and income share one figure after the equals sign.
    const int32_t gold = bribe ? -players.bribe_cost_preview(panel_local_slot(), level, r.pop)
                               : players.tax_income_preview(panel_local_slot(), level, r.pop);
    sprite_bank.draw_image(kIcons, bribe ? kBribeCoin : kTaxCoin, x0 + 290, y0 + 478);
    text_resources.draw_string(" = ", x0 + 318, y0 + 483, 0, kTextColour, FONT_SMALL, 0);
    panel_number(gold, x0 + 318, y0 + 483, FONT_SMALL, true);
    sprite_bank.draw_image(kIcons, kGoldPicture, x0 + 370, y0 + 474);
    // Moves the indicator right for long level names so that it does not overlap them. The two
    // cases meet without a jump: a width of 191 gives x0 + 461, while anything shorter stays at x0
    // + 460.
    const int32_t effect_x = width >= 191 ? x0 + width + 270 : x0 + 460;
    draw_change_indicator(effect_x, y0 + 567, tax_factor(r, level), true);
    // The tax controls only change ui_word_20; the chore is issued from here, so a change goes out
    // when the keep panel is next drawn.
    send_tax_level();
}

// ---- The granary -------------------------------------------------------------------------

// The rations picture and where it sits, by level.
struct RationPicture {
    int32_t frame, dx, dy;
};
constexpr std::array<RationPicture, 5> kRationPictures = {
    {{287, -1, -5}, {288, -1, 1}, {284, 10, -10}, {285, 0, 0}, {286, 9, -5}}};
// The bar of the granary's month: the food eaten against the food the month takes.
constexpr int32_t kBarWidth = 162, kMonthOfFood = 15000;

// The names are not in level order in text group 23: levels 0, 1 and 2 use texts 3, 4 and 5, level
// 3 uses 12 and level 4 uses 6.
int32_t ration_name(int32_t level) {
    return level == 3 ? 12 : level == 4 ? 6 : level + 3;
}

void draw_food_bar(const PlayerRecord& r, int32_t x0, int32_t y0) {
    // The frame is 8 wider than the filling, which starts 4 in from the left, so a full bar leaves
    // 4 free at each end.
    const int32_t x1 = x0 + 31, y1 = y0 + 498, x2 = x1 + kBarWidth + 8, y2 = y1 + 12;
    // Multiplied before dividing, since the integer quotient alone would be 0 until the bar was
    // full. An accumulator of 7500 gives 162 * 7500 / 15000 = 81, half the bar; the clamp keeps
    // values outside the month within the frame.
    const int32_t filled =
        kBarWidth * std::clamp(r.food_accumulator, 0, kMonthOfFood) / kMonthOfFood;
    // with_screen_target redirects texts and sprites but not draw2d, so rectangles need their own
    // switch to the screen.
    draw2d.to_map_buffer = 0;
    draw2d.draw_rect(x1 - 1, y1 - 1, x2 + 1, y2 + 1, colour_olive);
    draw2d.fill_rect(x1, y1, x2, y2, colour_black);
    if (filled > 0) draw2d.fill_rect(x1 + 4, y1 + 2, x1 + 4 + filled, y2 - 2, colour_dark_green);
}

void draw_granary(int32_t x0, int32_t y0) {
    PlayerRecord& r = panel_player();
    // rations_shown is the player's choice as clicked, set by choose_rations before its chore
    // comes due. The clamp protects the picture table below.
    const int32_t ration = std::clamp(r.rations_shown, 0, kMaxRation);
    voice_feedback(ration_reaction_kind(ration), ration_speech_line(ration));
    const RationPicture& p = kRationPictures[size_t(ration)];
    sprite_bank.draw_image(kIcons, p.frame, x0 + 345 + p.dx, y0 + 527 + p.dy);
    draw_food_bar(r, x0, y0);
    panel_number(r.food_in_store, x0 + 24, y0 + 528, FONT_SMALL);
    panel_text(23, r.food_in_store == 1 ? 2 : 1, x0 + 28, y0 + 528, FONT_SMALL, true);
    const int32_t name = ration_name(ration);
    text_resources.draw_text_id(23, name, x0 + 540, y0 + 465, -1, kTextColour, FONT_SMALL, 0);
    draw_change_indicator(x0 + 520, y0 + 483, ration_factor(r, ration), true);
    // Above zero the months are counted, exactly zero has a line of its own, and a negative value
    // draws nothing.
    if (r.food_months_left > 0) {
        panel_number(r.food_months_left, x0 + 24, y0 + 548, FONT_SMALL);
        panel_text(23, r.food_months_left == 1 ? 10 : 9, x0 + 28, y0 + 548, FONT_SMALL, true);
    } else if (r.food_months_left == 0) {
        panel_text(23, 11, x0 + 14, y0 + 548, FONT_SMALL);
    }
    panel_number(r.food_variety, x0 + 24, y0 + 568, FONT_SMALL);
    panel_text(23, r.food_variety == 1 ? 8 : 7, x0 + 28, y0 + 568, FONT_SMALL, true);
    // running_x is the length of the text just drawn, so it has to be read before another text
    // replaces it. The indicator then stands 60 beyond the end of the line, whatever its length.
    const int32_t variety_x = x0 + 28 + text_resources.running_x + 60;
    draw_change_indicator(variety_x, y0 + 568, Players::variety_popularity(r.food_variety), true);
}

// ---- The market --------------------------------------------------------------------------

// The price list's twenty places, two rows of ten; 0 leaves a place empty.
constexpr std::array<int32_t, 20> kPriceList = {GOODS_MEAT,      GOODS_CHEESE,
                                                GOODS_APPLES,    GOODS_HOPS,
                                                GOODS_WOOD,      GOODS_STONE,
                                                GOODS_SPEARS,    GOODS_BOWS,
                                                GOODS_MACES,     GOODS_LEATHER_ARMOUR,
                                                GOODS_ALE,       GOODS_WHEAT,
                                                GOODS_BREAD,     0,
                                                GOODS_IRON,      GOODS_PITCH,
                                                GOODS_CROSSBOWS, GOODS_PIKES,
                                                GOODS_SWORDS,    GOODS_METAL_ARMOUR};
// The price figures' nudges under their pictures, by place.
constexpr std::array<int32_t, 20> kPriceNudge = {0,   0,  4, -2, 2,  0, 0, 0, 0, 0,
                                                 -10, -6, 4, -2, -2, 0, 0, 0, 0, 0};
constexpr int32_t kShadedStock = -99, kShadeLevel = 16;

// The goods of the market's three pages, as their buttons stand from left to right.
struct MarketPage {
    int32_t kind, first_x, spacing;
    // A page with fewer than eight goods leaves zeros at the end. Loops must stop at count, or
    // kind 0 would be found as a button on the materials page.
    std::array<int32_t, 8> goods;
    int32_t count;
};
constexpr std::array<MarketPage, 3> kMarketPages = {{
    {PANEL_KIND_MARKET_FOOD,
     120,
     52,
     {GOODS_MEAT, GOODS_CHEESE, GOODS_APPLES, GOODS_HOPS, GOODS_ALE, GOODS_WHEAT, GOODS_FLOUR,
      GOODS_BREAD},
     8},
    {PANEL_KIND_MARKET_MATERIALS, 151, 104, {GOODS_WOOD, GOODS_STONE, GOODS_IRON, GOODS_PITCH}, 4},
    {PANEL_KIND_MARKET_WEAPONS,
     120,
     52,
     {GOODS_SPEARS, GOODS_BOWS, GOODS_MACES, GOODS_LEATHER_ARMOUR, GOODS_PIKES, GOODS_CROSSBOWS,
      GOODS_SWORDS, GOODS_METAL_ARMOUR},
     8},
}};

// Null for kinds that have no row of goods, such as the price list and the trade page. The pointer
// leads into a constant table and stays valid.
const MarketPage* market_page(int32_t kind) {
    for (const MarketPage& p : kMarketPages)
        if (p.kind == kind) return &p;
    return nullptr;
}

// The page a goods kind's button stands on and its place there; false for kinds on none.
bool market_place(int32_t goods, int32_t& page_kind, int32_t& place) {
    // On failure the two results are left untouched, so callers must check the return value before
    // reading them.
    for (const MarketPage& p : kMarketPages)
        for (int32_t i = 0; i < p.count; ++i)
            if (p.goods[size_t(i)] == goods) {
                page_kind = p.kind;
                place = i;
                return true;
            }
    return false;
}

// The icons come in pairs, so kind 2 has frame 2 * 2 + 42 = 46 and kind 3 has 48. Pitch borrows
// the icon of GOODS_KIND8; its stock and prices are still looked up as pitch.
int32_t goods_frame(int32_t kind) {
    return 2 * (kind == GOODS_PITCH ? GOODS_KIND8 : kind) + 42;
}

// The trade page's big picture of each kind sits by its own nudge.
struct TradeNudge {
    int32_t kind, dx, dy;
};
constexpr std::array<TradeNudge, 21> kTradeNudges = {{
    {2, 20, 5},   {3, 5, 10},   {4, 4, 2},    {6, 15, 10}, {7, 10, 0},  {9, 20, -5}, {10, 5, 10},
    {11, 20, 15}, {12, 20, 15}, {13, 20, 12}, {14, 15, 5}, {16, 10, 0}, {17, 10, 7}, {18, 15, 10},
    {19, 20, 0},  {20, 15, 0},  {21, 15, 0},  {22, 15, 0}, {23, 15, 0}, {24, 10, 3}, {8, 10, 0},
}};

void draw_price_list(int32_t x0, int32_t y0) {
    for (size_t place = 0; place < kPriceList.size(); ++place) {
        const int32_t kind = kPriceList[place];
        // A kind the market does not trade leaves its place empty. The others do not close up,
        // because positions come from the place and not from a count of drawn goods.
        if (kind == 0 || !players.is_market_goods_enabled(kind)) continue;
        const int32_t column = int32_t(place % 10);
        // Place 14 (iron) is column 4 of the second row: x0 + 66 + 47 * 4 = x0 + 254, y0 + 547.
        const int32_t x = x0 + 66 + 47 * column, y = y0 + (place < 10 ? 487 : 547);
        if (panel_player().goods[size_t(kind)] < kShadedStock)
            sprite_bank.draw_image_shaded(kIcons, goods_frame(kind), x, y, kShadeLevel);
        else
            sprite_bank.draw_image(kIcons, goods_frame(kind), x, y);
        // Exactly enough for two 32-bit figures at their longest: 11 characters each, the slash
        // and the closing zero.
        char prices[24];
        std::snprintf(prices, sizeof prices, "%d/%d", int(players.buy_price_per_unit(kind)),
                      int(players.sell_price_per_unit(kind)));
        text_resources.draw_string_shadowed(prices, x + 4 + kPriceNudge[place], y + 38, 0,
                                            kTextColour, kShadowColour, FONT_SMALL, 0);
    }
}

void draw_market_stocks(const MarketPage& page, int32_t x0, int32_t y0) {
    for (int32_t i = 0; i < page.count; ++i) {
        const int32_t kind = page.goods[size_t(i)];
        if (!players.is_market_goods_enabled(kind)) continue;
        // Uses the page's own spacing: the third food (i = 2) stands at x0 + 120 + 52 * 2 = x0 +
        // 224, the third material at x0 + 151 + 208 = x0 + 359.
        const int32_t x = x0 + page.first_x + page.spacing * i;
        text_resources.draw_number(panel_player().goods[size_t(kind)], x - 20, y0 + 562, 40,
                                   kTextColour, FONT_NORMAL, 0, 0);
    }
}

int32_t trade_kind() {
    return panel_player().trade_goods_selected;
}

void draw_trade_page(int32_t x0, int32_t y0) {
    const int32_t kind = trade_kind();
    // The selection may still be 0, and it indexes the goods array below, so anything outside the
    // valid kinds draws nothing.
    if (kind <= 0 || kind >= GOODS_KIND_COUNT) return;
    // Kinds without an entry in the table keep a nudge of zero.
    int32_t dx = 0, dy = 0;
    for (const TradeNudge& n : kTradeNudges)
        if (n.kind == kind) dx = n.dx, dy = n.dy;
    const int32_t shown = kind == GOODS_PITCH ? GOODS_KIND8 : kind;
    sprite_bank.draw_image(kIcons, shown + 98, x0 + 85 + dx, y0 + 522 + dy);
    panel_number(panel_player().goods[size_t(kind)], x0 + 152, y0 + 510, FONT_NORMAL);
    sprite_bank.draw_image(kIcons, kGoldPicture, x0 + 420, y0 + 537);
    panel_number(panel_player().goods[GOODS_GOLD], x0 + 440, y0 + 510, FONT_NORMAL);
    // The neighbours' small pictures depend on the same check that enables the two arrow buttons
    // in draw_market_trade_button, so pictures and arrows appear together.
    if (!players.market_goods_check()) return;
    sprite_bank.draw_image(kIcons, goods_frame(players.prev_market_goods(kind)), x0 + 20, y0 + 468);
    sprite_bank.draw_image(kIcons, goods_frame(players.next_market_goods(kind)), x0 + 144,
                           y0 + 468);
}

// The line under the buy and sell buttons: the notice of the last refusal for a second, else
// what the button would do.
void draw_trade_line(int32_t mode, int32_t x0, int32_t y0) {
    PlayerRecord& r = panel_player();
    const int32_t x = x0 + 220, y = y0 + 579;
    if (r.trade_notice != TRADE_NOTICE_NONE) {
        // An expired notice is removed here, while drawing, and the line falls through to the
        // offer in the same draw.
        if (uint32_t(now_ms() - r.trade_notice_time) <= kNoticeShownMs) {
            // The stored code is already specific to a store: set_trade_notice turns a full
            // stockpile into 9, which is text 17 here.
            panel_text(44, r.trade_notice + 8, x, y, FONT_SMALL);
            return;
        }
        r.trade_notice = TRADE_NOTICE_NONE;
    }
    const int32_t kind = trade_kind();
    const bool buy = mode == 0;
    // Purchases are counted in fives. The size of a sale comes from players, as does its value
    // below, and both are asked for the same slot and kind so that the line agrees with itself.
    const int32_t lot = buy ? kLotOfFive : players.sell_lot_size(panel_local_slot(), kind);
    const int32_t price =
        buy ? players.buy_price_of_five(kind) : players.sell_lot_value(panel_local_slot(), kind);
    char line[96];
    std::snprintf(line, sizeof line, "%s %d %s: %d %s", text_resources.get_text(44, buy ? 5 : 6),
                  int(lot), text_resources.get_text(2, kind), int(price),
                  text_resources.get_text(44, 12));
    text_resources.draw_string(line, x, y, 0, kTextColour, FONT_SMALL, 0);
}

// The store a goods kind is kept in picks the notice: granary, stockpile, armoury.
int32_t store_offset(int32_t kind) {
    // Anything that is neither granary nor armoury goods counts as stockpile goods. The result is
    // used both as an index into three speech files and as an offset to notice codes, so the order
    // 0 granary, 1 stockpile, 2 armoury must be the same in all of them.
    const int32_t store = goods_store_type_of(kind);
    return store == STRUCT_GRANARY ? 0 : store == STRUCT_ARMOURY ? 2 : 1;
}

void refuse_trade(int32_t code, int32_t kind, const char* const (&lines)[3]) {
    set_trade_notice(code, kind);
    fx_manager.play_speech_file(lines[store_offset(kind)]);
}

// ---- The church and the title ------------------------------------------------------------

void draw_title(int32_t kind, int32_t x0, int32_t y0) {
    // The names of the keep and the church depend on the building itself, so draw_keep_title and
    // draw_church write them instead.
    switch (kind) {
        case PANEL_KIND_GRANARY:
            panel_text(23, 0, x0 + 25, y0 + 467, FONT_MEDIUM);
            return;
        case PANEL_KIND_TRADING_POST:
            panel_text(44, 0, x0 + 25, y0 + 468, FONT_MEDIUM);
            return;
        case PANEL_KIND_MARKET:
            panel_text(44, 1, x0 + 25, y0 + 468, FONT_SMALL);
            return;
        case PANEL_KIND_MARKET_FOOD:
        case PANEL_KIND_MARKET_MATERIALS:
        case PANEL_KIND_MARKET_WEAPONS:
            panel_text(44, kind - PANEL_KIND_MARKET + 1, x0 + 25, y0 + 467, FONT_NORMAL);
            return;
        default:
            return;
    }
}

// Null when no building is shown, the row is invalid or the building has been removed while its
// panel was open. Callers test for this on each draw.
const Structure* shown_structure() {
    const int32_t row = object_panel_state.structure;
    if (row < 1 || !structure_table.is_row(row)) return nullptr;
    const Structure& s = structure_table[row];
    return s.state == STRUCT_STATE_FREE ? nullptr : &s;
}

void draw_keep_title(int32_t x0, int32_t y0) {
    const Structure* s = shown_structure();
    if (!s) return;
    int32_t type = s->type;
    // A keep door shows its keep's name while the keep it names still stands.
    if (type >= STRUCT_KEEPDOOR_LEFT && type <= STRUCT_KEEPDOOR) {
        const int32_t keep = s->link;
        // A row can be taken by a new building after the keep is gone. The door therefore
        // remembers the keep's serial in `group`, and a mismatch yields type 0, which draws no
        // title.
        type = keep > 0 && structure_table.is_row(keep) &&
                       structure_table[keep].state != STRUCT_STATE_FREE &&
                       structure_table.serial(keep) == s->group
                   ? structure_table[keep].type
                   : 0;
    }
    // The keeps' names stand two apart in group 19, hence the doubled type.
    if (type >= STRUCT_KEEP1 && type <= STRUCT_KEEP5)
        panel_text(19, 2 * type - 80, x0 + 25, y0 + 467, FONT_MEDIUM);
}

// ---- The church and a chimp ----------------------------------------------------------------

// The couple the church shows wed, chosen again each month while a priest serves it, and the
// three rounds of wedding lines by the bride's trade.
struct Wedding {
    // Starts at a value meant to differ from any month, so the first church drawn with a priest
    // chooses a couple at once.
    int32_t month_seen = -1;
    // The types are kept beside the rows so that couple_stands can notice when a row has come to
    // hold a different kind of chimp.
    int32_t man = 0, woman = 0, man_type = 0, woman_type = 0;
    std::array<int32_t, 3> rounds{};
    int32_t line = 0;
};
Wedding wedding;
constexpr int32_t kWeddingLines = 10;

bool couple_stands(const Wedding& w) {
    return w.man > 0 && w.woman > 0 && chimp_table[w.man].type == w.man_type &&
           chimp_table[w.woman].type == w.woman_type;
}

void choose_couple(Wedding& w) {
    int32_t man = 0, woman = 0;
    // Drawn in two separate initialisers, which fixes their order. Written as two calls in the
    // argument list, their order would be unspecified.
    const uint32_t first = interface_random.next(), second = interface_random.next();
    // Without a new pair the previous couple stays, and draw_church checks whether it still
    // stands.
    if (!chimp_table.pick_random_couple(man, woman, first, second)) return;
    w.man = man, w.woman = woman;
    w.man_type = chimp_table[man].type, w.woman_type = chimp_table[woman].type;
    const int32_t trade = w.woman_type == CHIMP_BREWER ? 0 : w.woman_type == CHIMP_TANNER ? 1 : 2;
    int32_t& round = w.rounds[size_t(trade)];
    round = (round + 1) % kWeddingLines;
    w.line = round + 1 + 11 * trade;
}

void draw_person_name(const Chimp& c, int32_t x, int32_t y, int32_t font) {
    panel_text(84, c.first_name, x, y, font);
    if (c.second_name != 0) {
        // Taken before the second name is drawn, as that text sets running_x anew.
        const int32_t running = text_resources.running_x;
        panel_text(85, c.second_name, x + running + 5, y, font);
    }
}

void draw_church(int32_t x0, int32_t y0) {
    const Structure* s = shown_structure();
    if (!s) return;
    const int32_t type = s->type;
    panel_text(54,
               type == STRUCT_CHURCH1   ? 0
               : type == STRUCT_CHURCH2 ? 3
                                        : 4,
               x0 + 25, y0 + 467, FONT_MEDIUM);
    // One record serves every church, so two churches opened in the same month show the same
    // couple.
    Wedding& w = wedding;
    const int32_t month = players.game_state.game_month;
    if (s->workers_present > 0 && month != w.month_seen) {
        // Noted before the attempt, so a month without a suitable pair costs one try and not one
        // on every draw.
        w.month_seen = month;
        choose_couple(w);
    }
    // If either partner is lost during the month, this line replaces the wedding until the next
    // month's choice.
    if (s->workers_present <= 0 || !couple_stands(w)) {
        panel_text(87, 34, x0 + 175, y0 + 517, FONT_SMALL);
        return;
    }
    sprite_bank.draw_tgx(panel_picture("wedding_sketch.tgx"), x0 + 371, y0 + 480);
    text_resources.draw_text_id_block(87, w.line, x0 + 180, y0 + 559, 350, kTextColour, FONT_SMALL,
                                      0);
    sprite_bank.draw_image(chimp_table.chimp_face_frame(w.man), 3, x0 + 130, y0 + 452);
    sprite_bank.draw_image(chimp_table.chimp_face_frame(w.woman), 3, x0 + 145, y0 + 477);
    draw_person_name(chimp_table[w.man], x0 + 215, y0 + 492, FONT_SMALL);
    draw_person_name(chimp_table[w.woman], x0 + 230, y0 + 517, FONT_SMALL);
}

// The chimp the panel shows and the thought chosen for it, once per chimp shown; the count that
// turns the drunkard's and the ghost's lines, advanced at every chimp panel opened.
struct ChimpThought {
    int32_t row = 0;
    // -1 means no remark chosen yet, which makes draw_chimp pick one.
    int32_t remark = -1;
};
ChimpThought thought;
int32_t chimp_panel_cycle = 0;
constexpr int32_t kCycleLength = 32;

// Types that have no thoughts to tell: oxen, beasts, the trader's horse, the ghost and the like.
bool thinks(int32_t type) {
    return !(type == 9 || type == 35 || type == 43 || type == 51 || type == 52 ||
             (type >= 54 && type <= 56) || type == 62 || (type >= 64 && type <= 67));
}

void draw_chimp(int32_t x0, int32_t y0) {
    const int32_t row = object_panel_state.chimp;
    if (!ChimpTable::valid_row(row)) return;
    const Chimp& c = chimp_table[row];
    // A chimp that died while shown: back to the map.
    if (c.type == 0) return screen_manager.switch_screen(VIEW_GAME, 0);
    if (sprite_bank.tgx_slot_loaded(chimp_panel_sketch))
        sprite_bank.draw_tgx(chimp_panel_sketch, x0 + 14, y0 + 489);
    if (c.type == CHIMP_GHOST) {
        panel_text(88, CHIMP_GHOST, x0 + 140, y0 + 481, FONT_NORMAL);
    } else {
        draw_person_name(c, x0 + 140, y0 + 481, FONT_NORMAL);
        // Beasts are shown by name alone, without the trade that follows other chimps' names.
        const bool animal =
            c.type == 9 || c.type == 43 || c.type == 51 || c.type == 52 || c.type == 62;
        if (!animal)
            panel_text(88, c.type, x0 + 160 + text_resources.running_x, y0 + 486, FONT_SMALL);
    }
    draw_chimp_activity(row, x0 + 140, y0 + 521);
    if (!thinks(c.type)) return;
    // The remark is chosen and spoken once and then only redrawn. Picking it on each draw would
    // make the text flicker between remarks and request speech continually.
    const bool fresh = thought.row != row || thought.remark < 0;
    if (fresh) {
        thought.row = row;
        thought.remark = chimp_table.pick_chimp_remark(row, interface_random.next());
        const bool woman =
            c.type == CHIMP_BREWER || c.type == CHIMP_TANNER || c.type == CHIMP_MOTHER;
        fx_manager.play_speech_if_idle(remark_speech_file(thought.remark, woman).data());
    }
    text_resources.draw_text_id_block(89, thought.remark, x0 + 140, y0 + 557, 350, kTextColour,
                                      FONT_SMALL, 0);
}

}  // namespace

void draw_chimp_activity(int32_t row, int32_t x, int32_t y) {
    int32_t goods = 0;
    const int32_t n = chimp_table.chimp_status_text_id(row, goods, chimp_panel_cycle);
    if (n < 1) return;
    // Lines that name goods: making, fetching or taking them.
    const int32_t lead = n == 10 && goods >= 1  ? 101
                         : n == 6 && goods >= 1 ? 100
                         : n == 9 && goods > 0  ? 103
                                                : 0;
    // May run inside draw_town_panel's own with_screen_target. That nests correctly, because each
    // level restores the targets it found.
    with_screen_target([&] {
        if (lead == 0) {
            panel_text(86, n, x, y, FONT_SMALL);
            return;
        }
        panel_text(86, lead, x, y, FONT_SMALL);
        const int32_t after = x + text_resources.running_x + 5;
        panel_text(2, goods, after, y, FONT_SMALL);
        if (lead == 101) panel_text(86, 102, after, y, FONT_SMALL, true);
    });
}

std::array<char, 32> remark_speech_file(int32_t remark, bool woman) {
    std::array<char, 32> name{};
    const int32_t g = std::clamp(remark, 0, 127);
    // A few remarks are never spoken; the others take the next of the recorded lines in turn.
    constexpr std::array<int32_t, 8> kSilent = {0, 59, 72, 97, 102, 125, 126, 127};
    // Turns a remark number into a recording number by counting the spoken remarks up to and
    // including it. Remark 58 is recording 58, but remark 60 is recording 59, since 0 and 59 are
    // silent.
    int32_t spoken = 0;
    for (int32_t i = 0; i <= g; ++i)
        if (std::find(kSilent.begin(), kSilent.end(), i) == kSilent.end()) ++spoken;
    if (std::find(kSilent.begin(), kSilent.end(), g) != kSilent.end()) {
        // A silent remark still gets a file name, so the caller can play the result without a
        // special case.
        std::snprintf(name.data(), name.size(), "Null.wav");
        return name;
    }
    std::snprintf(name.data(), name.size(), "Peasant_%s%d.wav", woman ? "Female" : "Male",
                  int(spoken));
    return name;
}

int32_t tax_factor(const PlayerRecord& r, int32_t chosen_level) {
    if (r.pop <= 0) return 0;
    // A bribe cannot be paid from an empty treasury, so it counts as no tax: level 1 with 0 gold
    // gives the popularity of level 3. Apart from this test the chosen level is not used, and the
    // factor comes from the level in force.
    if (chosen_level < kNoTaxLevel && r.goods[GOODS_GOLD] <= 0)
        return Players::tax_popularity(kNoTaxLevel);
    return Players::tax_popularity(r.tax_level);
}

int32_t ration_factor(const PlayerRecord& r, int32_t level) {
    if (r.pop <= 0) return 0;
    // With nothing to eat in store, the ration level makes no difference: double rations count the
    // same as none.
    if (r.food_kinds_in_store == 0) return Players::ration_popularity(0);
    return Players::ration_popularity(level);
}

// Bribes give kind 2, levels 3 and 4 give kind 1, and from 5 upwards kind 3. ration_reaction_kind
// matches this scale, with double rations as 2 and no rations as 3.
int32_t tax_reaction_kind(int32_t level) {
    return level < 3 ? 2 : level < 5 ? 1 : 3;
}
int32_t tax_speech_line(int32_t level) {
    return kTaxSpeech[size_t(std::clamp(level, 0, kMaxTaxLevel))];
}
int32_t ration_reaction_kind(int32_t level) {
    return level == 4 ? 2 : level == 0 ? 3 : 1;
}
int32_t ration_speech_line(int32_t level) {
    return kRationSpeech[size_t(std::clamp(level, 0, kMaxRation))];
}

void draw_change_indicator(int32_t x, int32_t y, int32_t value, bool small) {
    // Popularity is shown in steps of 25, and the division drops the remainder towards zero: 60
    // shows 2, -60 shows -2, and -24 shows 0 with the level arrow.
    const int32_t steps = value / 25;
    with_screen_target([&] {
        text_resources.draw_number_shadowed(steps, x - 2, y + 1, -1,
                                            steps > 0 ? kRiseColour : kFallColour, kShadowColour,
                                            FONT_SMALL, 0, 0);
        const int32_t arrow = kRiseArrow +
                              (steps > 0    ? 0
                               : steps == 0 ? 1
                                            : 2) +
                              (small ? 0 : kLargeArrows);
        sprite_bank.draw_image(kIcons, arrow, x, small ? y - 4 : y + 1);
    });
}

void set_trade_notice(int32_t code, int32_t kind) {
    PlayerRecord& r = panel_player();
    r.trade_notice_time = now_ms();
    // Splits the two general codes by store: armoury goods with no store become 5 + 2 = 7, granary
    // goods with no room 8 + 0 = 8. The second test sees the result of the first, so
    // TRADE_NOTICE_NO_ROOM must not lie between 5 and 7.
    if (code == TRADE_NOTICE_NO_STORE) code = 5 + store_offset(kind);
    if (code == TRADE_NOTICE_NO_ROOM) code = 8 + store_offset(kind);
    r.trade_notice = code;
}

void enter_town_panel(int32_t kind) {
    PlayerRecord& r = panel_player();
    // Cancels a comment still waiting from the panel before, which would otherwise be voiced with
    // this panel's figures.
    r.ui_word_68 = 0;
    switch (kind) {
        case PANEL_KIND_KEEP: {
            const int32_t gold = r.goods[GOODS_GOLD];
            const int32_t reference = r.monthly_flag_word + r.gold_month_before;
            const int32_t line = gold > reference + 40   ? 27
                                 : gold > reference      ? 26
                                 : gold < reference - 40 ? 29
                                 : gold < reference      ? 28
                                                         : 25;
            fx_manager.play_speech_line(line);
            return;
        }
        case PANEL_KIND_GRANARY:
            // With rations switched off nothing is eaten, so neither the empty store nor the
            // months left are remarked on.
            if (r.food_rations == 0) return;
            if (r.food_in_store < 1) return fx_manager.play_speech_file("food_warning5.wav");
            if (r.food_months_left > r.food_months_shown_before) fx_manager.play_speech_line(17);
            if (r.food_months_left < r.food_months_shown_before) fx_manager.play_speech_line(18);
            return;
        case PANEL_KIND_CHURCH: {
            const Structure* s = shown_structure();
            // Three consecutive effects, 207 to 209, by church type; the clamp keeps other types
            // within them.
            if (s) fx_manager.play_fx(207 + std::clamp(s->type - STRUCT_CHURCH1, 0, 2));
            return;
        }
        case PANEL_KIND_CHIMP:
            // Forgotten on every opening, so the same chimp opened twice gets a new remark and
            // speaks again.
            thought = {};
            chimp_panel_cycle = (chimp_panel_cycle + 1) % kCycleLength;
            return;
        default:
            return;
    }
}

bool town_panel_draws_title(int32_t kind) {
    return kind == PANEL_KIND_KEEP || kind == PANEL_KIND_GRANARY ||
           kind == PANEL_KIND_TRADING_POST || kind == PANEL_KIND_CHURCH || is_market_page(kind);
}

void select_game_panel(int32_t kind) {
    // Stored before the switch, so that anything the switch runs already sees the new kind.
    screen_manager.object_view_kind = kind;
    screen_manager.switch_screen(VIEW_GAME_OBJECT_PANEL, 0);
}

void open_market_trade(int32_t kind) {
    if (!players.is_market_goods_enabled(kind)) return;
    // Both kinds share one icon, and the selection is always held as pitch, so stock and prices
    // are read from a single entry.
    panel_player().trade_goods_selected = kind == GOODS_KIND8 ? GOODS_PITCH : kind;
    select_game_panel(PANEL_KIND_MARKET_TRADE);
}

bool open_trade_from_store(int32_t kind) {
    const int32_t post = panel_player().key_structures[kTradePostSlot].structure;
    // Tested here as well as in open_market_trade, which ignores a disabled kind silently; without
    // it the function would report a page that did not open.
    if (post <= 0 || !players.is_market_goods_enabled(kind)) return false;
    // The panel must change from the store to the trading post, so the post is requested as the
    // shown building and any chimp is cleared.
    object_panel_state.requested_structure = post;
    object_panel_state.requested_chimp = 0;
    open_market_trade(kind);
    return true;
}

void draw_town_panel(int32_t) {
    const int32_t kind = panel_kind_shown();
    const int32_t x0 = origin_x(), y0 = origin_y();
    with_screen_target([&] {
        draw_title(kind, x0, y0);
        switch (kind) {
            case PANEL_KIND_KEEP:
                draw_keep_title(x0, y0);
                draw_keep(x0, y0);
                return;
            case PANEL_KIND_GRANARY:
                object_panel_state.report_source = PANEL_KIND_GRANARY;
                draw_granary(x0, y0);
                return;
            case PANEL_KIND_TRADING_POST:
                text_resources.draw_text_id(44, 19, x0 + 117, y0 + 572, 300, kTextColour,
                                            FONT_SMALL, 0);
                return;
            case PANEL_KIND_MARKET:
                draw_price_list(x0, y0);
                return;
            case PANEL_KIND_MARKET_TRADE:
                draw_trade_page(x0, y0);
                return;
            case PANEL_KIND_CHURCH:
                draw_church(x0, y0);
                return;
            case PANEL_KIND_CHIMP:
                draw_chimp(x0, y0);
                return;
            default:
                // The three goods pages come through here. A kind with no page draws nothing.
                if (const MarketPage* p = market_page(kind)) draw_market_stocks(*p, x0, y0);
                return;
        }
    });
}

void tax_arrow(int32_t step) {
    if (panel_kind_shown() != PANEL_KIND_KEEP) return;
    // Moves the local level only, within 0 to 11. draw_keep notices the change and sends it.
    int32_t& level = panel_player().ui_word_20;
    if (step < 0 && level > 0) --level;
    if (step > 0 && level < kMaxTaxLevel) ++level;
}

void draw_tax_arrow(int32_t step) {
    CurrentButton& b = current_button;
    // Set on every draw, in both directions, so the button vanishes on other panels and returns
    // with the keep.
    b.disabled = panel_kind_shown() != PANEL_KIND_KEEP;
    if (b.disabled) return;
    draw_caption_button(step < 0 ? "<" : ">", b.lit != 0, false, false);
}

void tax_slider(int32_t, int32_t code, int32_t* min, int32_t* max, int32_t* value) {
    // `value` runs both ways: the slider reads the level from it when filling the range and on
    // each frame, and writes the level through it when stepped or dragged.
    int32_t& level = panel_player().ui_word_20;
    switch (code) {
        case SCROLL_FILL_RANGE:
            *min = 0;
            *max = kMaxTaxLevel;
            *value = level;
            return;
        case SCROLL_FRAME:
            // The arrows move the level too: the knob follows it.
            *value = std::clamp(level, 0, kMaxTaxLevel);
            return;
        case SCROLL_STEPPED:
        case SCROLL_DRAGGED:
            // Input from a control that outlives its panel is dropped, so the tax cannot move
            // while another panel is shown.
            if (panel_kind_shown() == PANEL_KIND_KEEP) level = std::clamp(*value, 0, kMaxTaxLevel);
            return;
        default:
            return;
    }
}

void draw_slider_track(int32_t thumb_offset, int32_t thumb_length) {
    const CurrentButton& b = current_button;
    draw2d.to_map_buffer = 0;
    // The track is a thin bar around the middle, and the knob takes the full height: a control at
    // y 510, 26 high, has its middle at 523 and its track from 520 to 525.
    const int32_t mid = b.y + b.height / 2;
    draw2d.fill_rect(b.x, mid - 3, b.x + b.width - 1, mid + 2, colour_dark_grey);
    draw2d.draw_rect(b.x, mid - 3, b.x + b.width - 1, mid + 2, colour_grey);
    const int32_t k = b.x + thumb_offset;
    draw2d.fill_rect(k, b.y, k + thumb_length - 1, b.y + b.height - 1,
                     b.lit ? colour_gold : colour_olive);
}

void draw_tax_slider(int32_t, int32_t thumb_offset, int32_t, int32_t thumb_length, int32_t) {
    CurrentButton& b = current_button;
    b.disabled = panel_kind_shown() != PANEL_KIND_KEEP;
    if (b.disabled) return;
    draw_slider_track(thumb_offset, thumb_length);
}

void choose_rations(int32_t level) {
    if (panel_kind_shown() != PANEL_KIND_GRANARY || level < 0 || level > kMaxRation) return;
    if (game_session.game_mode == GAME_MODE_TUTORIAL) {
        // A level the lesson does not want is refused before anything changes, so the picture and
        // buttons keep the old one.
        if (!tutorial_check_step(TUTORIAL_CHECK_RATIONS, level)) return tutorial_mark_event();
        tutorial_note_action(TUTORIAL_ACTION_RATIONS, level);
    }
    PlayerRecord& r = panel_player();
    net_session.chore_args[0] = level;
    net_session.issue_chore(CHORE_SET_RATIONS);
    // Set without waiting for the chore, so the panel answers the click at once. The time beside
    // it starts voice_feedback.
    r.rations_shown = level;
    r.ui_word_68 = now_ms();
}

void draw_ration_button(int32_t level) {
    CurrentButton& b = current_button;
    b.disabled = panel_kind_shown() != PANEL_KIND_GRANARY;
    if (b.disabled) return;
    static constexpr std::array<const char*, 5> kCaptions = {"None", "Half", "Normal", "Extra",
                                                             "Double"};
    draw_caption_button(kCaptions[size_t(std::clamp(level, 0, kMaxRation))], b.lit != 0,
                        panel_player().rations_shown == level, false);
}

void draw_market_page_button(int32_t kind) {
    CurrentButton& b = current_button;
    const int32_t shown = panel_kind_shown();
    // The trading post opens the four pages; each of them goes back to it.
    const bool from_post =
        shown == PANEL_KIND_TRADING_POST && is_market_page(kind) && kind != PANEL_KIND_MARKET_TRADE;
    const bool back = kind == PANEL_KIND_TRADING_POST && is_market_page(shown);
    b.disabled = !from_post && !back;
    if (b.disabled) return;
    // Counts from the price list as draw_title does, so a page's button and its title take the
    // same text.
    const char* caption = back ? "Back" : text_resources.get_text(44, kind - PANEL_KIND_MARKET + 1);
    if (kind == PANEL_KIND_MARKET) caption = "Prices";
    draw_caption_button(caption, b.lit != 0, false, false);
}

void market_goods_button(int32_t kind) {
    int32_t page = 0, place = 0;
    // Each kind stands on one page only, so comparing that page with the one shown is enough to
    // ignore buttons of the other pages. Disabled goods are turned away by open_market_trade.
    if (!market_place(kind, page, place) || page != panel_kind_shown()) return;
    open_market_trade(kind);
}

void draw_market_goods_button(int32_t kind) {
    CurrentButton& b = current_button;
    int32_t page = 0, place = 0;
    b.disabled = !market_place(kind, page, place) || page != panel_kind_shown() ||
                 !players.is_market_goods_enabled(kind);
    if (b.disabled) return;
    with_screen_target([&] {
        if (b.lit) {
            draw2d.to_map_buffer = 0;
            draw2d.draw_rect(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1, colour_gold);
        }
        sprite_bank.draw_image(kIcons, goods_frame(kind), b.x + 4, b.y + 4);
    });
}

void market_trade_button(int32_t mode) {
    if (panel_kind_shown() != PANEL_KIND_MARKET_TRADE) return;
    const int32_t kind = trade_kind();
    // Modes 2 and 3 step to the neighbouring goods, 0 buys and 1 sells. Stepping comes before the
    // check for enabled goods, so the player can leave a kind that is not traded.
    if (mode == 2 || mode == 3) {
        const int32_t next =
            mode == 2 ? players.prev_market_goods(kind) : players.next_market_goods(kind);
        return open_market_trade(next == GOODS_KIND8 ? GOODS_PITCH : next);
    }
    if (!players.is_market_goods_enabled(kind)) return;
    const PlayerRecord& r = panel_player();
    if (mode == 0) {
        // Gold, store and room are tested in this order, and the first failure gives the one
        // notice and speech file the player gets.
        if (r.goods[GOODS_GOLD] < players.buy_price_of_five(kind)) {
            set_trade_notice(TRADE_NOTICE_GOLD, kind);
            return fx_manager.play_speech_file("space_warning8.wav");
        }
        const int32_t room = structure_table.goods_room(panel_local_slot(), kind);
        static constexpr const char* kNoStore[3] = {"space_warning1.wav", "space_warning2.wav",
                                                    "space_warning3.wav"};
        static constexpr const char* kFull[3] = {"space_warning4.wav", "space_warning5.wav",
                                                 "space_warning6.wav"};
        // Negative room means there is no store for the kind at all, while 0 to 4 means a store
        // too full for a lot of five.
        if (room < 0) return refuse_trade(TRADE_NOTICE_NO_STORE, kind, kNoStore);
        if (room < kLotOfFive) return refuse_trade(TRADE_NOTICE_NO_ROOM, kind, kFull);
    } else if (mode == 1) {
        if (r.goods[size_t(kind)] < 1) {
            set_trade_notice(TRADE_NOTICE_NO_STOCK, kind);
            return fx_manager.play_speech_file("space_warning7.wav");
        }
    } else {
        return;
    }
    fx_manager.play_fx(kTradeEffect);
    // Removes an earlier refusal, so that the line under the buttons returns to the offer at once.
    set_trade_notice(TRADE_NOTICE_NONE, kind);
    // The chore carries only the mode and the kind, no amount or price. The stock shown here
    // changes when the chore comes due.
    net_session.chore_args[0] = mode;
    net_session.chore_args[1] = kind;
    net_session.issue_chore(CHORE_MARKET_TRADE);
}

void draw_market_trade_button(int32_t mode) {
    CurrentButton& b = current_button;
    b.disabled = panel_kind_shown() != PANEL_KIND_MARKET_TRADE;
    if (!b.disabled && mode >= 2) b.disabled = !players.market_goods_check();
    if (b.disabled) return;
    const int32_t kind = trade_kind();
    if (mode >= 2) return draw_caption_button(mode == 2 ? "<" : ">", b.lit != 0, false, false);
    const int32_t price = mode == 0 ? players.buy_price_of_five(kind)
                                    : players.sell_lot_value(panel_local_slot(), kind);
    char caption[48];
    std::snprintf(caption, sizeof caption, "%s  %d", text_resources.get_text(44, 5 + mode),
                  int(price));
    draw_caption_button(caption, b.lit != 0, false, false);
    // Only a lit button draws the line, so a refusal is visible, and expires, while one of the two
    // trade buttons is lit.
    if (b.lit) with_screen_target([&] { draw_trade_line(mode, origin_x(), origin_y()); });
}
