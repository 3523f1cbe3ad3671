/*
 * Runs the bottom panel for a clicked structure or chimp, and the recruiting done at the barracks.
 * A click leaves its request in object_panel_state; enter_object_panel_view makes it the shown
 * object, drops the last object's video and pictures, and loads the new help page, sketch and
 * video. The draw functions then run from that state and from current_button, which has to be set
 * for the button being drawn. Recruiting checks the local player's record first, then asks the
 * chimp table, and passes a success on as a network chore.
 */
#include "ui/object_panels.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "chimps/chimp_table.h"
#include "engine/files/file_manager.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/sound/fx_manager.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "engine/video/video_player.h"
#include "frontend/help_viewer.h"
#include "net/net_session.h"
#include "platform/clock.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "ui/build_menu.h"
#include "ui/controls.h"
#include "ui/game_views.h"
#include "ui/object_clicks.h"
#include "ui/object_panel_files.h"
#include "ui/report_pages.h"
#include "ui/scenario_interface.h"
#include "ui/screen_manager.h"
#include "ui/structure_panels.h"
#include "ui/town_panels.h"

namespace {

constexpr int32_t kBarracksKind = 1, kMercenaryKind = 44, kBarracksSlot = 5;
constexpr int32_t kEditorStructurePanel = 45;
constexpr int32_t kRecruitEffect = 181;
constexpr uint32_t kRepeatSpeechMs = 8000, kLimitWarningMs = 30000;
constexpr int32_t kTextColour = 0xC2F0EB;
constexpr int32_t kPeasantTextGroup = 22, kPeasantTextIndex = 3;

RecruitSpeech last_recruit_speech;
// Set to 1 on entering the barracks panel and to 0 on entering another. While it is 0 the recruit
// and goods buttons are disabled.
int32_t barracks_recruit_ready = 0;

// The slot is clamped, so one outside the table still yields a valid row: -1 reads row 0.
const PlayerRecord& me() {
    return players[std::clamp(net_session.local_slot, 0, kPlayerRows - 1)];
}

// The soldiers of the barracks, archer to knight.
constexpr std::array<RecruitRow, 7> kTroopRows = {{
    {CHIMP_ARCHER, "Archer", "arch_s2.wav"},
    {CHIMP_XBOWMAN, "Crossbow", "cross_s1.wav"},
    {CHIMP_SPEARMAN, "Spearman", "spear_s1.wav"},
    {CHIMP_PIKEMAN, "Pikeman", "pike_s1.wav"},
    {CHIMP_MACEMAN, "Maceman", "mace_s2.wav"},
    {CHIMP_SWORDSMAN, "Sword", "sword_s2.wav"},
    {CHIMP_KNIGHT, "Knight", "knight_s4.wav"},
}};

const RecruitRow& troop_row(int32_t type) {
    const RecruitRow* r = find_recruit_row(kTroopRows, type);
    // An unknown type falls back to the last row, the knight, so the reference is valid for
    // whatever type comes in.
    return r ? *r : kTroopRows.back();
}

const char* goods_caption(int32_t kind) {
    switch (kind) {
        case GOODS_BOWS:
            return "Bows";
        case GOODS_CROSSBOWS:
            return "Xbows";
        case GOODS_SPEARS:
            return "Spears";
        case GOODS_PIKES:
            return "Pikes";
        case GOODS_MACES:
            return "Maces";
        case GOODS_SWORDS:
            return "Swords";
        case GOODS_LEATHER_ARMOUR:
            return "Leather";
        case GOODS_METAL_ARMOUR:
            return "Armour";
        // Horses are not a goods kind: callers pass -1 for them, and it ends here.
        default:
            return "Horses";
    }
}

// Whether the soldier of the type needs the goods kind (-1: a horse).
bool recruit_needs_goods(int32_t type, int32_t kind) {
    RecruitNeeds needs{};
    // A type of -1 means no recruit button is hovered, so nothing is needed.
    if (type < 0 || !recruit_needs(type, needs)) return false;
    if (kind < 0) return needs.horse;
    return std::find(needs.goods.begin(), needs.goods.end(), kind) != needs.goods.end();
}

bool on_barracks() {
    return screen_manager.current_view == VIEW_GAME_OBJECT_PANEL &&
           screen_manager.current_kind == kBarracksKind;
}

}  // namespace

// The result points into the caller's rows and lives only as long as they do.
const RecruitRow* find_recruit_row(std::span<const RecruitRow> rows, int32_t type) {
    for (const RecruitRow& r : rows)
        if (r.type == type) return &r;
    return nullptr;
}

void speak_recruit_line(RecruitSpeech& last, int32_t type, const char* file) {
    const uint32_t now = platform::clock_ms();
    // A silenced call does not renew the time. With the same type at 0, 5000 and 9000 ms, the
    // first and third speak; another type speaks at once. The unsigned difference stays right when
    // the clock wraps.
    if (type == last.type && now - last.time <= kRepeatSpeechMs) return;
    last.type = type;
    last.time = now;
    fx_manager.play_speech_file(file);
}

void speak_recruited(RecruitSpeech& last, int32_t type, const char* file) {
    const PlayerRecord& r = me();
    const uint32_t now = platform::clock_ms();
    // Pending troops count too, and the division rounds down: a limit of 105 gives a threshold of
    // 94.
    const bool near_limit = r.troops + r.troops_pending >= players.game_state.troop_limit * 9 / 10;
    // The warned flag lets the first warning through whatever the clock says; later ones wait more
    // than 30 seconds.
    if (near_limit && (!last.warned || now - last.warned_time > kLimitWarningMs)) {
        if (screen_manager.speech_flag) fx_manager.play_speech_file("Genie_27.wav");
        // Both times are stamped, so after the warning the same type's own line also stays silent
        // for 8 seconds.
        last = {type, now, true, now};
        return;
    }
    speak_recruit_line(last, type, file);
}

void speak_troop_limit() {
    if (screen_manager.speech_flag) fx_manager.play_speech_if_idle("Genie_26.wav");
}

// Written by draw_recruit_button and read by draw_barracks_goods, so the recruit buttons must be
// drawn first for the goods to match this frame's hover. -1 means none.
int32_t hovered_recruit = -1;

namespace {

constexpr int32_t kPanelVideoSlot = 0;
constexpr int32_t kSketchX = 14, kSketchY = 489;
constexpr int32_t kJesterClicksMax = 3;
int32_t sketch_slot = -1;
// Notes that the panel itself opened the video slot, so close_panel_video leaves the slot alone
// otherwise.
bool panel_video_open = false;

// The sound each of these panels greets the player with.
struct KindEffect {
    int32_t kind, effect;
};
// Pairs of panel kind and sound effect; a kind without a row here gets no effect from this table.
constexpr std::array<KindEffect, 10> kGreetingEffects = {{
    {3, 12},
    {27, 61},
    {32, 76},
    {33, 11},
    {34, 89},
    {47, 211},
    {80, 189},
    {83, 212},
    {84, 210},
    {86, 186},
}};

void remember_help_page(const char* page) {
    // A page the help viewer does not know is dropped, which leaves help_file empty and the Help
    // button disabled.
    if (page == nullptr || page[0] == 0 || !help_viewer.has_section(page)) return;
    std::snprintf(object_panel_state.help_file.data(), object_panel_state.help_file.size(), "%s",
                  page);
}

// The object's video plays over its sketch, unless an announcement's video holds the screen.
void play_panel_video(const char* name) {
    if (name == nullptr || name[0] == 0 || announcement_video_playing()) return;
    // The existence test is about the path set just before it, so the two calls must keep this
    // order.
    if (!file_manager.set_path(FILE_TYPE_BINKS, name) || !file_manager.current_file_exists())
        return;
    video_player.open_slot(kPanelVideoSlot, name, 0, 0, view_control_set.origin_x + kSketchX,
                           view_control_set.origin_y + kSketchY, 0);
    // Asks the player whether the slot really opened, so a failed start is not remembered as a
    // running video.
    panel_video_open = video_player.slot_open(kPanelVideoSlot);
}

void show_sketch(const char* name) {
    // A null name or a picture that fails to load gives a negative slot, and sketch_shown then
    // stays 0.
    sketch_slot = name ? panel_picture(name) : -1;
    object_panel_state.sketch_shown = sketch_slot >= 0 ? 1 : 0;
}

void enter_structure_files(int32_t row) {
    if (!structure_table.is_row(row)) return;
    const int32_t type = structure_table.structure_type(row);
    remember_help_page(structure_help_page(type));
    show_sketch(structure_sketch(type));
    play_panel_video(structure_video(type));
    speak_structure_warnings(row);
}

// The chimp panel: the jester counts his visits, the portrait stands in slot order before the
// sketch the drawer shows, and the chimp's own help page and video.
void enter_chimp_files(int32_t row) {
    // Reset before the row is checked, because the previous panel's pictures have been released
    // and its slot must not be drawn again.
    chimp_panel_sketch = -1;
    if (!ChimpTable::valid_row(row)) return;
    const int32_t type = chimp_table[row].type;
    // The count stops at 3, however often the jester is clicked.
    if (type == CHIMP_JESTER)
        screen_manager.jester_clicks = std::min(screen_manager.jester_clicks + 1, kJesterClicksMax);
    const PanelFileName portrait = chimp_portrait(type);
    // If the portrait cannot be loaded, the null portrait takes its place ahead of the sketch.
    if (panel_picture(portrait.data()) < 0) panel_picture("chimp00_null.tgx");
    chimp_panel_sketch = panel_picture(chimp_sketch(type));
    remember_help_page(chimp_help_page(type).data());
    play_panel_video(chimp_video(type).data());
}

}  // namespace

int32_t chimp_panel_sketch = -1;

void close_panel_video() {
    // With no video of the panel open this does nothing, so it can be called freely.
    if (panel_video_open && video_player.slot_open(kPanelVideoSlot))
        video_player.close_slot(kPanelVideoSlot);
    panel_video_open = false;
}

void draw_panel_sketch() {
    if (!object_panel_state.sketch_shown || !sprite_bank.tgx_slot_loaded(sketch_slot)) return;
    // The target is shared by the drawing code, so it is put back after the sketch is drawn.
    const int32_t saved = sprite_bank.tgx_target;
    sprite_bank.tgx_target = 0;
    sprite_bank.draw_tgx(sketch_slot, view_control_set.origin_x + kSketchX,
                         view_control_set.origin_y + kSketchY);
    sprite_bank.tgx_target = saved;
}

void open_panel_help(int32_t) {
    ObjectPanelState& o = object_panel_state;
    if (o.help_file[0] == 0) return;
    help_viewer.open_in_page_panel(o.help_page);
    // Taken from the viewer after the call, so a page that failed to open does not count as open.
    o.help_open = help_viewer.open ? 1 : 0;
}

void draw_panel_help_button(int32_t) {
    ObjectPanelState& o = object_panel_state;
    // The page closes itself too: its own close button leaves the panel's word behind.
    if (o.help_open && !help_viewer.open) o.help_open = 0;
    const int32_t kind = screen_manager.current_kind;
    CurrentButton& b = current_button;
    // The barracks and the mercenary post get no Help button even when a page was found.
    b.disabled = o.help_file[0] == 0 || kind == kBarracksKind || kind == kMercenaryKind;
    if (b.disabled) return;
    draw_caption_button("Help", b.lit != 0, o.help_open != 0, false);
}

void close_panel_help() {
    ObjectPanelState& o = object_panel_state;
    // With no help open the panel's video keeps playing; otherwise both are closed.
    if (!o.help_open) return;
    help_viewer.close();
    close_panel_video();
    o.help_open = 0;
}

void enter_object_panel_view() {
    ObjectPanelState& o = object_panel_state;
    o.structure = o.requested_structure;
    o.chimp = o.requested_chimp;
    structure_table.panel_structure = o.structure;
    const int32_t kind = screen_manager.current_kind;
    // Cleared before the object's files are looked up, since remember_help_page writes help_file
    // only when it finds a page.
    o.help_file = {};
    o.help_page = 0;
    o.sketch_shown = 0;
    o.army_page = 0;
    close_panel_video();
    // The old pictures go before new ones are loaded, and sketch_slot is reset because its slot is
    // no longer the panel's.
    release_panel_pictures();
    sketch_slot = -1;
    // Relies on the chimp and report kinds being one unbroken run of numbers; kinds outside it are
    // treated as structures.
    const bool report_or_chimp = kind >= PANEL_KIND_CHIMP && kind <= REPORT_RELIGION;
    if (!report_or_chimp) enter_structure_files(o.structure);
    for (const KindEffect& e : kGreetingEffects)
        if (e.kind == kind) fx_manager.play_fx(e.effect);
    barracks_recruit_ready = kind == kBarracksKind ? 1 : 0;
    enter_structure_panel(kind);
    enter_town_panel(kind);
    enter_report_page(kind);
    if (kind == PANEL_KIND_CHIMP) enter_chimp_files(o.chimp);
    // Comes after both the structure and the chimp branch, as either may have filled help_file.
    if (o.help_file[0] != 0) o.help_page = help_viewer.add_file(o.help_file.data());
    screen_manager.redraw_counter = 1;
}

int32_t free_peasant_count() {
    // Arriving peasants are taken off, and the result never drops below 0: 3 waiting and 5
    // arriving give 0.
    return std::max(0, me().peasants_waiting - me().peasants_arriving);
}

int32_t european_recruit_status(int32_t type) {
    RecruitNeeds needs{};
    if (!recruit_needs(type, needs)) return RECRUIT_STATUS_UNOFFERED;
    const PlayerRecord& r = me();
    // The order of the checks decides which reason is reported. With 90 troops and 10 pending
    // under a limit of 100 the answer is the limit, even if gold is short as well.
    if (r.troops + r.troops_pending >= players.game_state.troop_limit)
        return RECRUIT_STATUS_TROOP_LIMIT;
    if (r.goods[GOODS_GOLD] < needs.gold) return RECRUIT_STATUS_SHORT;
    for (const int32_t kind : needs.goods)
        if (kind != 0 && r.goods[size_t(kind)] <= 0) return RECRUIT_STATUS_SHORT;
    if (needs.horse && r.stable_horses_free <= 0) return RECRUIT_STATUS_SHORT;
    return free_peasant_count() > 0 ? RECRUIT_STATUS_READY : RECRUIT_STATUS_NO_PEASANT;
}

void recruit_european(int32_t type) {
    const int32_t status = european_recruit_status(type);
    const int32_t slot = net_session.local_slot;
    if (status == RECRUIT_STATUS_READY) {
        const int32_t barracks = me().key_structures[kBarracksSlot].structure;
        // Only a recruit the chimp table accepted is issued as a chore, and both arguments must be
        // in place before issue_chore.
        if (chimp_table.recruit_soldier(type, barracks, slot, 1)) {
            net_session.chore_args[0] = type;
            net_session.chore_args[1] = barracks;
            net_session.issue_chore(CHORE_RECRUIT);
            barracks_recruit_ready = 1;
            fx_manager.play_fx(kRecruitEffect);
            speak_recruited(last_recruit_speech, type, troop_row(type).speech);
            return;
        }
        // The table can still refuse after the check above said ready; its own reason then picks
        // the message.
        switch (chimp_table.recruit_failure) {
            case RECRUIT_NO_GOLD:
                notify_shortage(1, SHORTAGE_GOLD);
                return;
            case RECRUIT_NO_GOODS:
                fx_manager.play_speech_file("other_warning6.wav");
                return;
            case RECRUIT_NO_PEASANT:
                fx_manager.play_speech_file("other_warning5.wav");
                return;
            default:
                return;
        }
    }
    if (status == RECRUIT_STATUS_TROOP_LIMIT) return speak_troop_limit();
    if (status == RECRUIT_STATUS_NO_PEASANT) fx_manager.play_speech_file("other_warning5.wav");
    // A type that is not offered ends here in silence. What remains is a shortage, and gold is
    // reported ahead of goods or a horse.
    if (status != RECRUIT_STATUS_SHORT) return;
    RecruitNeeds needs{};
    recruit_needs(type, needs);
    if (me().goods[GOODS_GOLD] < needs.gold)
        notify_shortage(1, SHORTAGE_GOLD);
    else
        fx_manager.play_speech_file("other_warning6.wav");
}

void draw_recruit_button(int32_t type) {
    CurrentButton& b = current_button;
    // The row is drawn from the archer on: the first button forgets the last frame's hover.
    if (type == CHIMP_ARCHER) hovered_recruit = -1;
    b.disabled = !on_barracks() || !barracks_recruit_ready;
    if (b.disabled) return;
    const int32_t status = european_recruit_status(type);
    if (status == RECRUIT_STATUS_UNOFFERED) {
        b.disabled = 1;
        return;
    }
    // Recorded even when the soldier cannot be recruited, so the goods row still marks what he
    // needs.
    if (b.lit) hovered_recruit = type;
    RecruitNeeds needs{};
    recruit_needs(type, needs);
    char caption[32];
    std::snprintf(caption, sizeof caption, "%s %d", troop_row(type).caption, needs.gold);
    draw_caption_button(caption, b.lit != 0 && status == RECRUIT_STATUS_READY, false,
                        status != RECRUIT_STATUS_READY);
}

void draw_barracks_goods(int32_t kind) {
    CurrentButton& b = current_button;
    b.disabled = !on_barracks() || !barracks_recruit_ready;
    if (b.disabled) return;
    const PlayerRecord& r = me();
    // The sign is tested first because -1 for horses must not be used as an index into goods.
    const int32_t stock = kind < 0 ? r.stable_horses_free : r.goods[size_t(kind)];
    char caption[32];
    std::snprintf(caption, sizeof caption, "%s %d", goods_caption(kind), stock);
    draw_caption_button(caption, false, recruit_needs_goods(hovered_recruit, kind), stock <= 0);
}

void draw_object_panel_title(int32_t) {
    const int32_t row = object_panel_state.structure;
    const int32_t kind = screen_manager.current_kind;
    // The editor's camp panel has its own title among its labels.
    if (screen_manager.current_view != VIEW_GAME_OBJECT_PANEL || row < 1 ||
        !structure_table.is_row(row) || town_panel_draws_title(kind) || is_report_page(kind) ||
        kind == kEditorStructurePanel)
        return;
    const CurrentButton& b = current_button;
    const int32_t type = structure_table.structure_type(row);
    const int32_t saved = text_resources.draw_target;
    text_resources.draw_target = 0;
    text_resources.draw_string(build_kind_caption(structure_type_to_build_kind(type)), b.x, b.y, 0,
                               kTextColour, FONT_MEDIUM, 0);
    text_resources.draw_target = saved;
}

void draw_peasant_count(int32_t row) {
    CurrentButton& b = current_button;
    const int32_t kind = screen_manager.current_kind;
    // Every panel that turns idle peasants into troops shows how many there are: the barracks
    // and the mercenary post in row 0, the guilds and the cathedral in row 1.
    const bool here =
        row == 0 ? kind == kBarracksKind || kind == 44 : kind == 23 || kind == 24 || kind == 96;
    b.disabled = screen_manager.current_view != VIEW_GAME_OBJECT_PANEL || !here;
    if (b.disabled) return;
    const int32_t saved = text_resources.draw_target;
    text_resources.draw_target = 0;
    // The label's width is measured so that it ends 5 pixels left of the number: with b.x at 300
    // and a width of 80 it starts at 215.
    const int32_t w =
        text_resources.text_id_width(kPeasantTextGroup, kPeasantTextIndex, FONT_SMALL);
    text_resources.draw_text_id(kPeasantTextGroup, kPeasantTextIndex, b.x - w - 5, b.y, 0,
                                kTextColour, FONT_SMALL, 0);
    text_resources.draw_number(free_peasant_count(), b.x, b.y, 0, kTextColour, FONT_SMALL, 0, 0);
    text_resources.draw_target = saved;
}
