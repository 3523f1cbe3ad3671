/*
 * Draws the panel of the selected building and answers its buttons: hiring, product choice, gates,
 * repairs, the work switch and the map editor's raider camp. The click and draw functions start
 * from panel_kind_shown and the row in object_panel_state, so a button of another panel hides
 * itself and ignores its click. Orders to buildings and hires go out as chores, with chore_args
 * filled before issue_chore; only the raider camp is written directly. enter_structure_panel has
 * to run when a panel opens, because it sets the chosen product and the two recruit-ready flags
 * that the buttons read later.
 */
#include "ui/structure_panels.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "chimps/behaviour_services.h"
#include "chimps/chimp_table.h"
#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/input/input.h"
#include "engine/sound/fx_manager.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/tutorial.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "ui/build_menu.h"
#include "ui/controls.h"
#include "ui/game_views.h"
#include "ui/object_clicks.h"
#include "ui/object_panels.h"
#include "ui/screen_manager.h"
#include "ui/town_panels.h"
#include "world/map_search.h"

namespace {

// The values are compared with the screen manager's current_kind. PANEL_CATAPULT to
// PANEL_PORTABLE_SHIELD is used as a range and as the base of a text index, and
// panel_has_type_switch writes its kinds as plain numbers, so renumbering here means changing
// those places too.
enum : int32_t {
    PANEL_INN = 3,
    PANEL_HOUSE = 5,
    PANEL_OX_TETHER = 7,
    PANEL_STOCKPILE = 11,
    PANEL_ARMOURY = 12,
    PANEL_FLETCHER = 13,
    PANEL_BLACKSMITH = 14,
    PANEL_POLETURNER = 15,
    PANEL_ARMOURER = 16,
    PANEL_TANNER = 17,
    PANEL_QUARRY_PILE = 21,
    PANEL_HEALER = 22,
    PANEL_ENGINEERS_GUILD = 23,
    PANEL_TUNNELERS_GUILD = 24,
    PANEL_OIL_SMELTER = 27,
    PANEL_STABLES = 34,
    PANEL_GATE = 36,
    PANEL_DRAWBRIDGE = 37,
    PANEL_CAMPGROUND = 43,
    PANEL_MERCENARY_POST = 44,
    PANEL_TOWER = 46,
    PANEL_CATAPULT = 58,
    PANEL_PORTABLE_SHIELD = 62,
    PANEL_STRUCTURE_54 = 95,
    PANEL_LARGE_CHURCH = 96,
};

constexpr int32_t kTextColour = 0xC2F0EB, kWarningColour = 0xFF6060;
constexpr int32_t kRecruitEffect = 181;
constexpr int32_t kGoodsIcons = 46;  // the interface file: goods pictures at 2 x kind + 42
// Index into the player's key_structures, where recruit_mercenary finds the post's row.
constexpr int32_t kMercenarySlot = 11;
// These go out as chore arguments and are also kept in the player's ui words, where
// draw_gate_button compares them with its own state.
constexpr int32_t kOpenState = 10, kShutState = 11;
constexpr int32_t kOpenEffect = 140, kShutEffect = 142;
// Enemies within this many tiles stop a repair (half as far in a network game).
constexpr int32_t kRepairEnemyRadius = 30;

// Goes through the clamped slot, so the record is a valid row even when the session's local slot
// is out of range.
PlayerRecord& me() {
    return panel_player();
}
int32_t kind_shown() {
    return panel_kind_shown();
}

// The shown building, while the panel shows one of the local player's.
const Structure* shown() {
    // Null when no object panel is up, when the row is out of range or below 1, or when the row
    // has been freed. The buttons call this again on each draw and click, since the building can
    // vanish while its panel is open.
    const int32_t row = object_panel_state.structure;
    if (kind_shown() == 0 || !structure_table.is_row(row) || row < 1) return nullptr;
    const Structure& s = structure_table[row];
    return s.state == STRUCT_STATE_FREE ? nullptr : &s;
}

// The units the mercenary post offers.
constexpr std::array<RecruitRow, 7> kMercenaries = {{
    {CHIMP_ARAB_ARCHER, "Archer", "abow_s3.wav"},
    {CHIMP_SLAVE, "Slave", "aslave_m3.wav"},
    {CHIMP_SLINGER, "Slinger", "asling_s2.wav"},
    {CHIMP_ASSASSIN, "Assassin", "aassasin_s3.wav"},
    {CHIMP_HORSE_ARCHER, "Horse", "ahorse_s1.wav"},
    {CHIMP_ARAB_SWORDSMAN, "Sword", "asword_s3.wav"},
    {CHIMP_GRENADIER, "Fire", "agrenadier_s6.wav"},
}};
// Null means that the post does not offer the type; hire_status and the button functions rely on
// that.
const RecruitRow* mercenary_row(int32_t type) {
    return find_recruit_row(kMercenaries, type);
}

// The guilds' units: the panel that offers each, the gold its panel needs to be ready, the line
// a new one speaks.
struct GuildRow {
    // ready_above is compared strictly: 3 means that at least 4 gold is needed, 29 means at least
    // 30.
    int32_t type, kind, ready_above;
    const char* caption;
    const char* speech;
};
// Rows of one panel must share the same ready_above. refresh_guild_ready lets the last matching
// row decide and the spoken warning takes the first, so differing values would make the two
// disagree.
constexpr std::array<GuildRow, 4> kGuildRows = {{
    {CHIMP_ENGINEER, PANEL_ENGINEERS_GUILD, 3, "Engineer", "engineer_s2.wav"},
    {CHIMP_LADDERMAN, PANEL_ENGINEERS_GUILD, 3, "Ladderman", "ladder_s1.wav"},
    {CHIMP_TUNNELER, PANEL_TUNNELERS_GUILD, 29, "Tunneller", "tunnel_s2.wav"},
    {CHIMP_MONK, PANEL_LARGE_CHURCH, 9, "Monk", "engineer_s2.wav"},
}};
const GuildRow* guild_row(int32_t type) {
    for (const GuildRow& r : kGuildRows)
        if (r.type == type) return &r;
    return nullptr;
}
// Must name the same kinds as kGuildRows; a kind missing here would never have its ready flag
// refreshed on entry.
bool is_guild_kind(int32_t kind) {
    return kind == PANEL_ENGINEERS_GUILD || kind == PANEL_TUNNELERS_GUILD ||
           kind == PANEL_LARGE_CHURCH;
}

// Starts at 0 and is set when the post's panel is entered; until then its buttons stay hidden.
int32_t mercenary_recruit_ready = 0;
// Worked out on entering a guild's panel and after a hire, not on each frame. While it is 0 the
// hire buttons are hidden and the panel shows a warning text instead.
int32_t guild_recruit_ready = 0;

RecruitSpeech last_mercenary_speech, last_guild_speech;

// For the tunnellers' panel 30 gold gives 1 and 29 gives 0. A kind without a row leaves the flag
// as it was.
void refresh_guild_ready(int32_t kind) {
    for (const GuildRow& r : kGuildRows)
        if (r.kind == kind) guild_recruit_ready = me().goods[GOODS_GOLD] > r.ready_above ? 1 : 0;
}

// Pending troops count as well: 95 troops and 5 pending reach a limit of 100, so a quick run of
// clicks cannot pass it.
bool at_troop_limit() {
    const PlayerRecord& r = me();
    return r.troops + r.troops_pending >= players.game_state.troop_limit;
}

// Sends a unit hired for gold at `home` (the chore's building): tested first as the chore will
// do it, so a refused click sends nothing.
bool send_hire(int32_t type, int32_t home) {
    // The closing 1 asks for the test only. After a refusal recruit_mercenary reads
    // chimp_table.recruit_failure for the reason, so nothing may overwrite it in between.
    if (!chimp_table.hire_unit_for_gold(type, home, net_session.local_slot, 1)) return false;
    net_session.chore_args[0] = type;
    net_session.chore_args[1] = home;
    net_session.issue_chore(CHORE_RECRUIT);
    fx_manager.play_fx(kRecruitEffect);
    return true;
}

void text(int32_t group, int32_t index, int32_t x, int32_t y) {
    panel_text(group, index, x, y, FONT_SMALL);
}
void number(int32_t value, int32_t x, int32_t y) {
    panel_number(value, x, y, FONT_SMALL);
}

// The workers' line: why the building stands idle, or that it works.
void draw_status_line(const Structure& s, int32_t x, int32_t y) {
    // The text and the worker's activity are independent: group 0 leaves out the first, chimp 0
    // the second. A fletcher at work gives {18, 10, -10, last, 10}, so the text stands 10 pixels
    // above y and his activity 10 below.
    const StatusLine l = structure_status_line(s);
    if (l.group != 0) text(l.group, l.index, x, y + l.dy);
    if (l.activity_chimp != 0) draw_chimp_activity(l.activity_chimp, x, y + l.activity_dy);
}

// A workshop's worker idles at his bench while the stores hold none of what he works: the step
// of each trade that means it, and the line that says what he waits for.
struct WorkshopWait {
    // idle_step is compared with the worker's ai_status, and text is an index into group
    // kWorkshopTexts. A change to a trade's steps must be carried over here, or the panel would
    // report the wrong wait.
    int32_t type, idle_step, text;
};
constexpr int32_t kWorkshopTexts = 33, kMakingLabel = 3, kNextLabel = 4;
constexpr std::array<WorkshopWait, 5> kWorkshopWaits = {{
    {STRUCT_FLETCHERS_WORKSHOP, 8, 11},
    {STRUCT_POLETURNERS_WORKSHOP, 1, 11},
    {STRUCT_BLACKSMITHS_WORKSHOP, 9, 12},
    {STRUCT_ARMOURERS_WORKSHOP, 9, 12},
    {STRUCT_TANNERS_WORKSHOP, 1, 13},
}};
// Returns 0 for "not waiting", which callers test as false. That also covers an empty worker slot,
// a worker who is still a peasant and one who is resting, whose ai_status is not to be read as a
// bench step.
int32_t workshop_wait_text(const Structure& s) {
    const int32_t w = s.worker[0];
    if (!ChimpTable::valid_row(w) || chimp_table[w].type == CHIMP_PEASANT || chimp_is_resting(w))
        return 0;
    // A fletcher at step 8 gives text 11 and a tanner at step 1 gives 13; the same step in another
    // trade means something else, so type and step must both match.
    for (const WorkshopWait& r : kWorkshopWaits)
        if (r.type == s.type && chimp_table[w].ai_status == r.idle_step) return r.text;
    return 0;
}
// The name of a weapon in the workshops' lines; "nothing yet" for none.
int32_t workshop_product_text(int32_t goods) {
    switch (goods) {
        case GOODS_BOWS:
            return 7;
        case GOODS_CROSSBOWS:
            return 8;
        case GOODS_SPEARS:
            return 9;
        case GOODS_PIKES:
            return 10;
        case GOODS_MACES:
            return 6;
        case GOODS_SWORDS:
            return 5;
        default:
            return 1;
    }
}

// The lines of a product workshop's panel, left of its product buttons: the piece under way, or
// what the worker waits for, then the product chosen for the next piece.
void draw_workshop_status(const Structure& s, int32_t x0, int32_t y0) {
    // w.first is either the wait text or the "making" label. During a wait w.making is 0 and the
    // piece's name is left out; otherwise it is drawn with continued set, so the label has to be
    // drawn before it.
    const WorkshopStatus w = workshop_status(s);
    text(kWorkshopTexts, w.first, x0 + 175, y0 + 505);
    if (w.making) panel_text(kWorkshopTexts, w.making, x0 + 180, y0 + 505, FONT_SMALL, true);
    text(kWorkshopTexts, kNextLabel, x0 + 175, y0 + 530);
    panel_text(kWorkshopTexts, w.next, x0 + 180, y0 + 530, FONT_SMALL, true);
}

// The order is the order on the panel from left to right. The two offsets nudge only the picture,
// and with it its click area; the stock figure keeps the even spacing.
constexpr std::array<StoreGoods, 8> kStockpileGoods = {{{GOODS_WOOD, 0, 0},
                                                        {GOODS_HOPS, -1, 0},
                                                        {GOODS_STONE, -3, 0},
                                                        {GOODS_IRON, -5, 0},
                                                        {GOODS_PITCH, 0, -5},
                                                        {GOODS_WHEAT, 8, -5},
                                                        {GOODS_ALE, 4, 0},
                                                        {GOODS_FLOUR, 0, -5}}};
constexpr std::array<StoreGoods, 8> kArmouryGoods = {{{GOODS_BOWS, 0, 0},
                                                      {GOODS_SPEARS, 0, 0},
                                                      {GOODS_MACES, -2, 0},
                                                      {GOODS_CROSSBOWS, -4, 4},
                                                      {GOODS_PIKES, -2, 0},
                                                      {GOODS_SWORDS, -2, 0},
                                                      {GOODS_LEATHER_ARMOUR, 4, 0},
                                                      {GOODS_METAL_ARMOUR, -4, 0}}};
// The size of a goods picture, for the click on it; null when the picture is not loaded.
const Gm1ImageHeader* goods_picture_size(int32_t frame) {
    // An image number of 0 or less means that there is nothing to measure. The pointer leads into
    // the sprite bank's own array, so use it at once and do not keep it.
    const int32_t image = sprite_bank.image_number(kGoodsIcons, frame);
    return image > 0 ? &sprite_bank.image_headers[size_t(image)] : nullptr;
}

// A kind the armoury holds none of is shown faded.
constexpr int32_t kEmptyShade = 16;

void draw_hit_points(const Structure& s, int32_t x0, int32_t y0) {
    // Guards the division below as well as hiding the bar for buildings without hit points.
    if (s.max_hit_points <= 0) return;
    const int32_t x1 = x0 + 470, y1 = y0 + 480, x2 = x0 + 521, y2 = y0 + 491;
    // Sends the rectangles to the screen instead of the map buffer, whatever was drawn before.
    draw2d.to_map_buffer = 0;
    draw2d.draw_rect(x1, y1, x2, y2, colour_olive);
    draw2d.fill_rect(x1 + 1, y1 + 1, x2 - 1, y2 - 1, colour_black);
    // Clamped so that hit points above the maximum or below zero cannot draw outside the frame.
    const int32_t share = std::clamp(s.hit_points * 100 / s.max_hit_points, 0, 100);
    // One pixel stands for two percent: 300 of 400 points is 75, so the bar runs from x0 + 471 to
    // x0 + 507, and a full one ends at x0 + 520, just inside the frame. A share of 1 would end
    // left of its start, hence the test for more than 1.
    if (share > 1) draw2d.fill_rect(x0 + 471, y1 + 1, x0 + 470 + share / 2, y2 - 1, colour_red);
    char figures[24];
    std::snprintf(figures, sizeof figures, "%d/%d", int(s.hit_points), int(s.max_hit_points));
    text_resources.draw_string(figures, x1, y2 + 3, x2 - x1, kTextColour, FONT_SMALL, 0);
}

// A siege tent's progress: the work counter against the work the engine takes.
void draw_tent_progress(const Structure& s, int32_t kind, int32_t x0, int32_t y0) {
    // Types not named below take 320. The figure is the divisor of the percentage, so it has to
    // match the work at which the engine is finished.
    int32_t work = 320;
    if (s.type == STRUCT_TREBUCHET || s.type == STRUCT_BATTERING_RAM) work = 640;
    if (s.type == STRUCT_SIEGE_TOWER) work = 1280;
    if (s.type == STRUCT_PORTABLE_SHIELD) work = 120;
    // Kinds 58 to 62 map to texts 1 to 5. Text 6 of the group is the one drawn after the figure,
    // so the separate kind 95 takes 7.
    const int32_t caption = kind == PANEL_STRUCTURE_54 ? 7 : kind - PANEL_CATAPULT + 1;
    panel_text(47, caption, x0 + 180, y0 + 491, FONT_NORMAL);
    // A progress of 160 against 320 shows 50; anything past the full work stays at 100.
    number(std::clamp(s.progress * 100 / work, 0, 100), x0 + 180, y0 + 521);
    text_resources.draw_text_id(47, 6, x0 + 210, y0 + 521, 0, kTextColour, FONT_SMALL, 0);
}

// Text blocks of the kinds that only explain themselves.
int32_t text_block_group(int32_t kind, int32_t type, int32_t& index) {
    // Set before the switch, so a case changes it only where its text is not number 1. A returned
    // group of 0 means that the kind has no block and index is not to be used.
    index = 1;
    switch (kind) {
        case PANEL_HOUSE:
            return 24;
        case PANEL_OX_TETHER:
            index = 3;
            return 26;
        case PANEL_QUARRY_PILE:
            return 40;
        case PANEL_OIL_SMELTER:
            return 46;
        case PANEL_CAMPGROUND:
            return 59;
        case PANEL_TOWER:
            // Gives STRUCT_TOWER1 text 1 and the types after it the following texts, so the tower
            // types must stay consecutive and in the order of the texts.
            index = type - (STRUCT_TOWER1 - 1);
            return 65;
        default:
            return 0;
    }
}

}  // namespace

// Keeps the index inside the player table for any slot value, so callers need no check of their
// own.
int32_t panel_local_slot() {
    return std::clamp(net_session.local_slot, 0, kPlayerRows - 1);
}
PlayerRecord& panel_player() {
    return players[panel_local_slot()];
}
// The first case that applies wins, so the order is the priority: no access check, switched off,
// workers missing, a worker still a peasant, then the work itself. An empty result draws nothing.
StatusLine structure_status_line(const Structure& s) {
    if (s.workers_wanted < 1 || (s.workers_present == 0 && s.workers_missing == 0)) return {};
    if ((s.type >= STRUCT_KEEP1 && s.type <= STRUCT_KEEP5) ||
        (s.type >= STRUCT_CHURCH1 && s.type <= STRUCT_CHURCH3))
        return {};
    if (s.access_checked == 0) return {18, 9};
    if (s.switched_off) return {18, 7};
    // With nobody present the text is 3. Otherwise the number missing picks it: one missing gives
    // 5, two give 6.
    if (s.workers_missing > 0) return {18, s.workers_present > 0 ? s.workers_missing + 4 : 3};
    // Remembers the last valid worker, whose activity is shown below. It stays 0 when there is
    // none, and then only the text appears.
    int32_t last = 0;
    for (const int16_t w : s.worker) {
        if (!ChimpTable::valid_row(w)) continue;
        // A worker who is still a peasant has not taken up the trade yet, so one such worker
        // decides the line for the whole building.
        if (chimp_table[w].type == CHIMP_PEASANT) return {18, 4};
        last = w;
    }
    switch (s.type) {
        case STRUCT_QUARRY:
            return {18, 2};
        case STRUCT_IRON_MINE: {
            // The mine's second worker is the one who digs.
            const int32_t second = ChimpTable::valid_row(s.worker[1]) ? s.worker[1] : last;
            return {18, 10, -20, second, 0};
        }
        case STRUCT_FLETCHERS_WORKSHOP:
        case STRUCT_BLACKSMITHS_WORKSHOP:
        case STRUCT_POLETURNERS_WORKSHOP:
            return {18, 10, -10, last, 10};
        case STRUCT_MILL: {
            // The miller furthest behind in his round names the mill's state.
            int32_t least = -1;
            // Steps above 8 are passed over. When no miller is at a step up to 8, least stays -1
            // and the panel shows no line.
            for (const int16_t w : s.worker) {
                if (!ChimpTable::valid_row(w)) continue;
                const int32_t step = chimp_table[w].ai_status;
                if (step <= 8 && (least < 0 || step < least)) least = step;
            }
            if (least < 0) return {};
            // Step 4 gives n = 2 and so text 5; step 1 gives n = 5 and text 8. Steps not listed,
            // such as 2 or 6, share n = 4, text 7.
            const int32_t n = least == 1   ? 5
                              : least == 3 ? 3
                              : least == 4 ? 2
                              : least == 5 ? 0
                              : least == 8 ? 1
                                           : 4;
            return {52, n + 3};
        }
        default:
            return {18, 10, -20, last, 0};
    }
}

// Gives three shapes. Workshops without a choice of product return only the wait text, 0 when
// there is none. The others return the wait text and the next product, or the "making" label with
// the current and the next one.
WorkshopStatus workshop_status(const Structure& s) {
    const int32_t waiting = workshop_wait_text(s);
    if (s.type != STRUCT_FLETCHERS_WORKSHOP && s.type != STRUCT_BLACKSMITHS_WORKSHOP &&
        s.type != STRUCT_POLETURNERS_WORKSHOP)
        return {waiting, 0, 0};
    const int32_t next = workshop_product_text(s.next_product);
    if (waiting) return {waiting, 0, next};
    // workshop_product_text gives a real text even for no product, so making is 0 only during a
    // wait or for a workshop without a choice.
    return {kMakingLabel, workshop_product_text(s.product), next};
}

// 0 stands for "no object panel", which matches none of the kinds the buttons test for, so they
// switch themselves off in other views.
int32_t panel_kind_shown() {
    return screen_manager.current_view == VIEW_GAME_OBJECT_PANEL ? screen_manager.current_kind : 0;
}

int32_t panel_text(int32_t group, int32_t index, int32_t x, int32_t y, int32_t font,
                   bool continued) {
    return text_resources.draw_text_id(group, index, x, y, 0, kTextColour, font, continued ? 1 : 0);
}

int32_t panel_number(int32_t value, int32_t x, int32_t y, int32_t font, bool continued) {
    return text_resources.draw_number(value, x, y, 0, kTextColour, font, continued ? 1 : 0, 0);
}

// The span looks into a constant table, so it stays valid for the whole run.
std::span<const StoreGoods> stockpile_goods() {
    return kStockpileGoods;
}
std::span<const StoreGoods> armoury_goods() {
    return kArmouryGoods;
}

// Draws the row and takes its clicks in the same pass, so it must run once a frame for the
// pictures to answer the mouse.
void draw_goods_row(std::span<const StoreGoods> goods, int32_t x, int32_t spacing, int32_t y,
                    int32_t stock_y, bool opens_trade) {
    for (const StoreGoods& g : goods) {
        const int32_t stock = me().goods[size_t(g.kind)];
        const int32_t frame = 2 * g.kind + 42;
        with_screen_target([&] {
            // Only goods from GOODS_BOWS upwards fade when empty; the stockpile's raw goods keep
            // their full picture at 0.
            if (stock <= 0 && g.kind >= GOODS_BOWS)
                sprite_bank.draw_image_shaded(kGoodsIcons, frame, x + g.dx, y + g.dy, kEmptyShade);
            else
                sprite_bank.draw_image(kGoodsIcons, frame, x + g.dx, y + g.dy);
            panel_number(stock, x + 12, stock_y, FONT_NORMAL);
        });
        // The click area uses the same nudged position as the picture. A picture that is not
        // loaded has no size and takes no click.
        if (opens_trade && mouse.left_pressed) {
            const Gm1ImageHeader* h = goods_picture_size(frame);
            if (h && mouse.is_inside(x + g.dx, y + g.dy, h->width, h->height))
                open_trade_from_store(g.kind);
        }
        // Advances by the spacing alone, so a nudge does not carry over. With a start of x0 + 30
        // and a spacing of 60, wheat, the sixth, has its slot at x0 + 330, its picture 8 further
        // right and its figure at x0 + 342.
        x += spacing;
    }
}

// Asked by both the draw and the click function, so a kind added here gets a button that also
// works. The range 13 to 20 takes in the five weapon and armour workshops; the quarry pile (21)
// and the stables (34) are left out.
bool panel_has_type_switch(int32_t kind) {
    return kind == 3 || (kind >= 6 && kind <= 10) || (kind >= 13 && kind <= 20) || kind == 22 ||
           kind == 26 || (kind >= 29 && kind <= 33) || kind == 35 || kind == 40 ||
           kind == PANEL_LARGE_CHURCH;
}

// Button 0 is the first product and any other number the second. The result 0 for other kinds also
// serves as the test for whether a panel offers a choice at all.
int32_t panel_product(int32_t kind, int32_t button) {
    const bool first = button == 0;
    switch (kind) {
        case PANEL_FLETCHER:
            return first ? GOODS_BOWS : GOODS_CROSSBOWS;
        case PANEL_BLACKSMITH:
            return first ? GOODS_SWORDS : GOODS_MACES;
        case PANEL_POLETURNER:
            return first ? GOODS_SPEARS : GOODS_PIKES;
        default:
            return 0;
    }
}

// Prepares the state that the buttons read later. Without it they would show the product or the
// readiness left over from the panel opened before.
void enter_structure_panel(int32_t kind) {
    if (panel_product(kind, 0) != 0) {
        const int32_t row = object_panel_state.structure;
        // ui_word_16 holds the product marked as chosen. It is copied from the building here and
        // afterwards changed by choose_product.
        if (structure_table.is_row(row)) me().ui_word_16 = structure_table[row].next_product;
    }
    if (kind == PANEL_MERCENARY_POST) mercenary_recruit_ready = 1;
    if (is_guild_kind(kind)) refresh_guild_ready(kind);
}

void speak_structure_warnings(int32_t row) {
    if (!structure_table.is_row(row)) return;
    const Structure& s = structure_table[row];
    if (s.owner != net_session.local_slot) return;
    // The exact opposite of the test in refresh_guild_ready: 29 gold is short for a tunneller, 30
    // is not.
    const auto guild_short = [](int32_t kind) {
        for (const GuildRow& r : kGuildRows)
            if (r.kind == kind) return me().goods[GOODS_GOLD] <= r.ready_above;
        return false;
    };
    // A guild short of gold speaks and still goes on to the warnings below. The test on
    // STRUCT_KEEP1 is reached only when no gold warning was given, and it depends on the order of
    // the structure types.
    if (s.type == STRUCT_ENGINEERS_GUILD && guild_short(PANEL_ENGINEERS_GUILD))
        fx_manager.play_speech_file("units_warning1.wav");
    else if (s.type == STRUCT_TUNNELLERS_GUILD && guild_short(PANEL_TUNNELERS_GUILD))
        fx_manager.play_speech_file("units_warning2.wav");
    else if (s.type >= STRUCT_KEEP1)  // no warning from the keeps and the types after them
        return;
    // Does not return, so a building that is switched off can also report its missing workers.
    if (s.switched_off) fx_manager.play_speech_file("other_warning12.wav");
    if (s.workers_missing > 0) {
        // Nobody present takes precedence over the count: with two wanted and none there it is
        // warning8, not warning11.
        fx_manager.play_speech_file(s.workers_present == 0   ? "other_warning8.wav"
                                    : s.workers_missing == 1 ? "other_warning10.wav"
                                                             : "other_warning11.wav");
        return;
    }
    if (s.type == STRUCT_OIL_SMELTER) return;
    // Returns at the first peasant, so several of them still give one warning.
    for (const int16_t w : s.worker)
        if (ChimpTable::valid_row(w) && chimp_table[w].type == CHIMP_PEASANT)
            return fx_manager.play_speech_file("other_warning9.wav");
}

// Tests in the order in which the reason is told: a player at the troop limit who also lacks gold
// hears about the limit. Changes nothing, so the button can ask on each draw as well as on a
// click.
int32_t hire_status(int32_t type) {
    const bool offered = mercenary_row(type) != nullptr || guild_row(type) != nullptr;
    if (!offered || !is_hired_for_gold(type)) return RECRUIT_STATUS_UNOFFERED;
    if (at_troop_limit()) return RECRUIT_STATUS_TROOP_LIMIT;
    if (me().goods[GOODS_GOLD] < hire_gold(type)) return RECRUIT_STATUS_SHORT;
    return free_peasant_count() > 0 ? RECRUIT_STATUS_READY : RECRUIT_STATUS_NO_PEASANT;
}

void toggle_type_switch(int32_t) {
    const Structure* s = shown();
    if (!s || !panel_has_type_switch(kind_shown())) return;
    // No lesson asks for a switch: the tutorial refuses it and says so.
    if (game_session.game_mode == GAME_MODE_TUTORIAL) return tutorial_mark_event();
    // Only the type is sent, not the row: the switch is kept per structure type and applies to the
    // player's buildings of that type.
    net_session.chore_args[0] = s->type;
    net_session.issue_chore(CHORE_TOGGLE_STRUCTURE_TYPE);
}

void draw_type_switch(int32_t) {
    CurrentButton& b = current_button;
    const Structure* s = shown();
    b.disabled = !s || !panel_has_type_switch(kind_shown());
    if (b.disabled) return;
    // The caption follows the player's record and not the click, so it changes only once the
    // record does. The clamp keeps the type inside the table.
    const bool off = me().type_switches[size_t(std::clamp<int32_t>(s->type, 0, 99))] != 0;
    draw_caption_button(off ? "Switched off" : "Working", b.lit != 0, !off, false);
}

namespace {
// A product button is there only while this game has the weapon (a game type or a mission may
// leave some out).
int32_t offered_product(int32_t button) {
    // The range test also drops the 0 of panels without products, so weapon_allowed is asked only
    // about weapons.
    const int32_t goods = panel_product(kind_shown(), button);
    if (goods < GOODS_BOWS || goods > GOODS_SWORDS) return 0;
    return game_session.weapon_allowed(goods) ? goods : 0;
}
}  // namespace

void choose_product(int32_t button) {
    const int32_t row = object_panel_state.structure;
    const int32_t goods = offered_product(button);
    if (goods == 0 || !shown()) return;
    net_session.chore_args[0] = row;
    net_session.chore_args[1] = goods;
    // The serial travels with the row, as in the gate and repair chores; keep the argument order
    // as it is.
    net_session.chore_args[2] = structure_table.serial(row);
    net_session.issue_chore(CHORE_SET_PRODUCT);
    // Marks the new choice at once, without waiting for the building's own next_product to change.
    me().ui_word_16 = goods;
}

void draw_product_button(int32_t button) {
    CurrentButton& b = current_button;
    const int32_t goods = offered_product(button);
    b.disabled = goods == 0 || !shown();
    if (b.disabled) return;
    // Text group 2 is indexed by the goods kind itself, so the caption is looked up without a
    // table.
    draw_caption_button(text_resources.get_text(2, goods), b.lit != 0, me().ui_word_16 == goods,
                        false);
}

// ---- The map editor's raider camp (kind 45): which waves it sends, its strength and delay ----

namespace {

constexpr int32_t kEditorCampPanel = 45;
constexpr int32_t kCampTextGroup = 64;
// Level and delay are stored as int16_t, so neither limit may rise above 32767. A step of 400
// divides the full delay into 60 steps.
constexpr int32_t kMaxCampLevel = 5, kMaxCampDelay = 24000, kCampDelayStep = 400;
// A slider's label beside its bar, the texts of its two ends just over it.
constexpr int32_t kCampLabelDown = 7, kCampEndsUp = 14;

// The camp whose panel the map editor shows; the editor changes it directly, as all its panels
// change the map.
Structure* editor_camp() {
    // The mode test is what keeps these controls from changing a camp in a running game, because
    // they write to the row without a chore. Null also covers a missing row and a building that is
    // not a camp.
    if (kind_shown() != kEditorCampPanel || game_session.game_mode != GAME_MODE_MAP_EDITOR)
        return nullptr;
    const int32_t row = object_panel_state.structure;
    if (row < 1 || !structure_table.is_row(row)) return nullptr;
    Structure& c = structure_table.rows[size_t(row)];
    if (c.type != STRUCT_RAIDER_CAMP && c.type != STRUCT_RAIDER_CAMP2) return nullptr;
    return &c;
}

}  // namespace

void toggle_camp_wave(int32_t bit) {
    Structure* c = editor_camp();
    // wave_kinds holds one bit for each button, 0 to 7. Clicking bit 1 turns a value of 5 into 7,
    // and a second click turns it back.
    if (!c || bit < 0 || bit > 7) return;
    c->camp_block.wave_kinds = int16_t(c->camp_block.wave_kinds ^ (1 << bit));
}

void draw_camp_wave(int32_t bit) {
    CurrentButton& b = current_button;
    const Structure* c = editor_camp();
    b.disabled = c == nullptr;
    if (!c) return;
    // The two camp types have their own wave names: bit 3 is text 4 for the first and 13 for
    // STRUCT_RAIDER_CAMP2. Texts 0 and 9, just before each run, are the headings drawn by
    // draw_camp_labels.
    const int32_t first = c->type == STRUCT_RAIDER_CAMP2 ? 10 : 1;
    draw_caption_button(text_resources.get_text(kCampTextGroup, first + bit), b.lit != 0,
                        (c->camp_block.wave_kinds >> bit) & 1, false);
}

// Answers the slider control: which is 0 for the level, otherwise the delay, and code says what is
// asked. Only the pointers that a code needs are written; without a camp the caller's values stay
// untouched.
void camp_slider(int32_t which, int32_t code, int32_t* min, int32_t* max, int32_t* value) {
    Structure* c = editor_camp();
    if (!c) return;
    // The camp's words are packed: read and written by value.
    const int32_t word = which == 0 ? c->camp_block.level : c->camp_block.delay;
    const int32_t top = which == 0 ? kMaxCampLevel : kMaxCampDelay;
    switch (code) {
        case SCROLL_FILL_RANGE:
            *min = 0;
            *max = top;
            *value = std::clamp(word, 0, top);
            return;
        // Reads the stored word again, so the thumb follows the camp when another one is selected
        // or the value changes elsewhere.
        case SCROLL_FRAME:
            *value = std::clamp(word, 0, top);
            return;
        case SCROLL_STEP_SIZE:
            // The level sets no step of its own and keeps the one the caller put in.
            if (which == 1) *value = kCampDelayStep;
            return;
        case SCROLL_STEPPED:
        case SCROLL_DRAGGED: {
            // Clamped before the narrowing, so a thumb dragged too far cannot wrap round to a
            // negative number.
            const int16_t set = int16_t(std::clamp(*value, 0, top));
            if (which == 0)
                c->camp_block.level = set;
            else
                c->camp_block.delay = set;
            return;
        }
        default:
            return;
    }
}

void draw_camp_slider(int32_t which, int32_t thumb_offset, int32_t, int32_t thumb_length, int32_t) {
    CurrentButton& b = current_button;
    const Structure* c = editor_camp();
    b.disabled = c == nullptr;
    if (!c) return;
    draw_slider_track(thumb_offset, thumb_length);
    const int32_t shown = which == 0 ? c->camp_block.level : c->camp_block.delay;
    with_screen_target([&] { number(shown, b.x + b.width + 6, b.y + 6); });
}

void draw_camp_labels(int32_t) {
    CurrentButton& b = current_button;
    const Structure* c = editor_camp();
    b.disabled = c == nullptr;
    if (!c) return;
    // The list's origin: the layout's places from there.
    const int32_t x0 = b.x - kCampLabelsX, y0 = b.y - kCampLabelsY;
    with_screen_target([&] {
        text(kCampTextGroup, c->type == STRUCT_RAIDER_CAMP2 ? 9 : 0, b.x, b.y);
        for (int32_t which = 0; which < 2; ++which) {
            // Each slider has three texts in a row, its label, its low end and its high end: 18 to
            // 20 for the level and 21 to 23 for the delay.
            const int32_t first = which == 0 ? 18 : 21, top = y0 + kCampSliderTop[size_t(which)];
            text(kCampTextGroup, first, b.x, top + kCampLabelDown);
            // The low end over the bar's left end, the high one ending at its right end.
            const int32_t left = x0 + kCampSliderX, over = top - kCampEndsUp;
            text(kCampTextGroup, first + 1, left, over);
            const char* high = text_resources.get_text(kCampTextGroup, first + 2);
            // Subtracts the text's width to align it right: a text 30 wide starts 30 before the
            // bar's right end. The font measured must be the one it is drawn in.
            text(kCampTextGroup, first + 2,
                 left + kCampSliderWidth - text_resources.text_width(high, FONT_SMALL), over);
        }
    });
}

// Asks hire_status first for the reason to speak, then send_hire, whose own test can still refuse;
// that is why gold and peasants are handled twice. A type that is not offered passes without a
// word.
void recruit_mercenary(int32_t type) {
    const RecruitRow* row = mercenary_row(type);
    if (!row || kind_shown() != PANEL_MERCENARY_POST || !mercenary_recruit_ready) return;
    const int32_t status = hire_status(type);
    if (status == RECRUIT_STATUS_READY) {
        // The home is the post in the player's key structures, not the row of the open panel.
        const int32_t post = me().key_structures[kMercenarySlot].structure;
        if (send_hire(type, post)) {
            mercenary_recruit_ready = 1;
            speak_recruited(last_mercenary_speech, type, row->speech);
            return;
        }
        if (chimp_table.recruit_failure == RECRUIT_NO_GOLD)
            return notify_shortage(1, SHORTAGE_GOLD);
        if (chimp_table.recruit_failure == RECRUIT_NO_PEASANT)
            fx_manager.play_speech_file("other_warning5.wav");
        return;
    }
    if (status == RECRUIT_STATUS_TROOP_LIMIT) return speak_troop_limit();
    if (status == RECRUIT_STATUS_SHORT) return notify_shortage(1, SHORTAGE_GOLD);
    if (status == RECRUIT_STATUS_NO_PEASANT) fx_manager.play_speech_file("other_warning5.wav");
}

void draw_mercenary_button(int32_t type) {
    CurrentButton& b = current_button;
    const RecruitRow* row = mercenary_row(type);
    // A disabled button is not drawn at all; one that cannot hire at the moment stays visible but
    // greyed, by the status below.
    b.disabled = !row || kind_shown() != PANEL_MERCENARY_POST || !mercenary_recruit_ready;
    if (b.disabled) return;
    const int32_t status = hire_status(type);
    char caption[32];
    std::snprintf(caption, sizeof caption, "%s %d", row->caption, hire_gold(type));
    draw_caption_button(caption, b.lit != 0 && status == RECRUIT_STATUS_READY, false,
                        status != RECRUIT_STATUS_READY);
}

void recruit_at_guild(int32_t type) {
    const GuildRow* row = guild_row(type);
    const int32_t kind = kind_shown();
    // At the troop limit the click ends here silently, unlike at the mercenary post, which speaks.
    if (!row || row->kind != kind || !guild_recruit_ready || at_troop_limit()) return;
    if (send_hire(type, object_panel_state.structure)) {
        // The hire is paid in gold, so the readiness is worked out again before the next click.
        refresh_guild_ready(kind);
        speak_recruit_line(last_guild_speech, type, row->speech);
        return;
    }
    // When the gold is enough the refusal is put down to the lack of a peasant, with the same line
    // the mercenary post uses for that.
    const bool gold = me().goods[GOODS_GOLD] >= hire_gold(type);
    fx_manager.play_speech_file(gold ? "other_warning5.wav" : "units_warning3.wav");
}

void draw_guild_button(int32_t type) {
    CurrentButton& b = current_button;
    const GuildRow* row = guild_row(type);
    b.disabled = !row || row->kind != kind_shown() || !shown() || !guild_recruit_ready;
    if (b.disabled) return;
    // Greys by gold alone; a missing peasant shows only when the click is refused.
    const bool covered = me().goods[GOODS_GOLD] >= hire_gold(type);
    char caption[32];
    std::snprintf(caption, sizeof caption, "%s %d", row->caption, hire_gold(type));
    draw_caption_button(caption, b.lit != 0 && covered, false, !covered);
}

// Serves gates and drawbridges with the same two state values but separate chores and separate ui
// words.
void choose_gate_state(int32_t state) {
    const int32_t kind = kind_shown(), row = object_panel_state.structure;
    if ((kind != PANEL_GATE && kind != PANEL_DRAWBRIDGE) || !shown()) return;
    if (state != kOpenState && state != kShutState) return;
    net_session.chore_args[0] = row;
    net_session.chore_args[1] = state;
    net_session.chore_args[2] = structure_table.serial(row);
    // Leaves before the sound at the end, so a drawbridge plays no effect here.
    if (kind == PANEL_DRAWBRIDGE) {
        net_session.issue_chore(CHORE_SET_RAISE_STATE);
        me().ui_word_28 = state;
        return;
    }
    net_session.issue_chore(CHORE_SET_GATE_STATE);
    // Records the choice at once so that the button is marked; it notes the order given and not
    // the gate's actual position.
    me().ui_word_4 = state;
    fx_manager.play_fx(state == kOpenState ? kOpenEffect : kShutEffect);
}

void draw_gate_button(int32_t state) {
    CurrentButton& b = current_button;
    const int32_t kind = kind_shown();
    b.disabled = (kind != PANEL_GATE && kind != PANEL_DRAWBRIDGE) || !shown();
    if (b.disabled) return;
    const bool bridge = kind == PANEL_DRAWBRIDGE;
    // Must read the same word that choose_gate_state writes for this kind, or the mark would stay
    // on the other button.
    const int32_t chosen = bridge ? me().ui_word_28 : me().ui_word_4;
    const char* caption =
        state == kOpenState ? (bridge ? "Lower" : "Open") : (bridge ? "Raise" : "Close");
    draw_caption_button(caption, b.lit != 0, chosen == state, false);
}

namespace {

// Whether the shown gate or tower may be repaired now: 0 not at all (not the local player's),
// 1 greyed (whole, or enemies close), 2 ready.
int32_t repair_state() {
    // Only gates and towers get past this point. The owner is compared as well, because shown()
    // does not look at it.
    const int32_t kind = kind_shown(), row = object_panel_state.structure;
    const Structure* s = shown();
    if ((kind != PANEL_GATE && kind != PANEL_TOWER) || !s || s->owner != net_session.local_slot)
        return 0;
    const int32_t radius =
        net_session.in_network_game() ? kRepairEnemyRadius / 2 : kRepairEnemyRadius;
    // Tested before the cost, so with an enemy within 30 tiles, or 15 in a network game, no new
    // cost is worked out and the result is 1 even for a damaged building.
    if (map_search.player_unit_near_tile(s->owner, s->tile_x, s->tile_y, radius)) return 1;
    return structure_table.compute_repair_cost(row) ? 2 : 1;
}

}  // namespace

void repair_button(int32_t) {
    // Has to come first: repair_state calls compute_repair_cost, which leaves the wood and stone
    // read below in the structure table. They are current only when it returns 2.
    if (repair_state() != 2) return;
    const int32_t row = object_panel_state.structure;
    const int32_t wood = structure_table.repair_wood, stone = structure_table.repair_stone;
    // Wood is checked before stone, so a player short of both is told about wood only, and nothing
    // is sent.
    if (me().goods[GOODS_WOOD] < wood) return notify_shortage(1, SHORTAGE_WOOD);
    if (me().goods[GOODS_STONE] < stone) return notify_shortage(1, SHORTAGE_STONE);
    net_session.chore_args[0] = row;
    net_session.chore_args[1] = wood;
    net_session.chore_args[2] = stone;
    net_session.chore_args[3] = structure_table.serial(row);
    net_session.issue_chore(CHORE_REPAIR_STRUCTURE);
}

void draw_repair_button(int32_t) {
    CurrentButton& b = current_button;
    const int32_t state = repair_state();
    b.disabled = state == 0;
    if (b.disabled) return;
    draw_caption_button("Repair", state == 2 && b.lit != 0, false, state != 2);
}

// Draws the parts that are not buttons, with current_button as the origin. Layers follow in order:
// the explaining text, the part for the kind, siege progress, the guild's gold warning and last
// the workers' line, which stays empty for buildings without one.
void draw_structure_panel(int32_t) {
    const Structure* s = shown();
    if (!s) return;
    const int32_t kind = kind_shown();
    const int32_t x0 = current_button.x, y0 = current_button.y;
    with_screen_target([&] {
        int32_t index = 0;
        if (const int32_t group = text_block_group(kind, s->type, index))
            text_resources.draw_text_id_block(group, index, x0 + 175, y0 + 507, 310, kTextColour,
                                              FONT_SMALL, 0);
        switch (kind) {
            case PANEL_STOCKPILE:
                draw_goods_row(kStockpileGoods, x0 + 30, 60, y0 + 512, y0 + 559, true);
                break;
            case PANEL_ARMOURY:
                draw_goods_row(kArmouryGoods, x0 + 30, 60, y0 + 507, y0 + 559, true);
                break;
            case PANEL_INN:
                text(20, 1, x0 + 180, y0 + 500);
                number(s->counter / 160, x0 + 260, y0 + 500);
                break;
            case PANEL_HEALER: {
                // How well the healers keep the plague off: 20 % for each, up to three.
                text(41, 3, x0 + 177, y0 + 515);
                const PlayerRecord& me = players[std::clamp(net_session.local_slot, 0, 8)];
                char line[16];
                // Two healers give 40 %; a count of 5 is cut to 3 and shows 60 %.
                std::snprintf(line, sizeof line, " %d%%", std::min(me.disease_protection, 3) * 20);
                text_resources.draw_text(line, x0 + 183, y0 + 515, 0, kTextColour, FONT_SMALL, 1,
                                         0);
                break;
            }
            case PANEL_STABLES:
                // The first figure is what is left after the attached ones: 4 seen with 1 attached
                // shows 3 and then 1.
                number(s->animals_seen - s->attached_count, x0 + 175, y0 + 517);
                text(53, 1, x0 + 200, y0 + 517);
                number(s->attached_count, x0 + 175, y0 + 537);
                text(53, 2, x0 + 200, y0 + 537);
                break;
            case PANEL_FLETCHER:
            case PANEL_BLACKSMITH:
            case PANEL_POLETURNER:
                draw_workshop_status(*s, x0, y0);
                break;
            case PANEL_ARMOURER:
            case PANEL_TANNER:
                // 0 means that the worker is not waiting, and then nothing is drawn.
                if (const int32_t waiting = workshop_status(*s).first)
                    text(kWorkshopTexts, waiting, x0 + 175, y0 + 510);
                break;
            case PANEL_GATE:
            case PANEL_TOWER:
                draw_hit_points(*s, x0, y0);
                break;
            default:
                break;
        }
        // Kind 95 lies outside the range of the other siege engines and has to be named on its
        // own.
        if ((kind >= PANEL_CATAPULT && kind <= PANEL_PORTABLE_SHIELD) || kind == PANEL_STRUCTURE_54)
            draw_tent_progress(*s, kind, x0, y0);
        // Takes the place of the hire buttons, which are hidden while the same flag is 0.
        if (is_guild_kind(kind) && !guild_recruit_ready) {
            const int32_t group = kind == PANEL_ENGINEERS_GUILD   ? 42
                                  : kind == PANEL_TUNNELERS_GUILD ? 43
                                                                  : 218;
            text_resources.draw_text_id_block(group, 1, x0 + 90, y0 + 540, 400, kWarningColour,
                                              FONT_SMALL, 0);
        }
        draw_status_line(*s, x0 + 25, y0 + 578);
    });
}
