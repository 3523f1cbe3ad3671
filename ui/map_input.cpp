#include "ui/map_input.h"

#include <algorithm>
#include <cstdlib>

#include "chimps/chimp_table.h"
#include "engine/core/math_helper.h"
#include "engine/input/input.h"
#include "net/net_session.h"
#include "platform/clock.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/power_targets.h"
#include "rules/rules_saved_state.h"
#include "structures/structure_table.h"
#include "ui/chimp_selection.h"
#include "ui/game_view_input.h"
#include "ui/help_tip.h"
#include "ui/interface_services.h"
#include "ui/map_view.h"
#include "ui/minimap_input.h"
#include "ui/object_clicks.h"
#include "ui/order_speech.h"
#include "ui/overlays.h"
#include "ui/placement_input.h"
#include "ui/screen_manager.h"
#include "world/fly_table.h"
#include "world/map_rows.h"
#include "world/map_search.h"
#include "world/wall_lines.h"
#include "world/world_map.h"

MapInput map_input;

void MapInput::reset() {
    *this = {};
    order_icon_gm1 = 107;
    map_cursor_kind = -1;
}

namespace {

constexpr int32_t kNever = -1;
// The editor warns before the chimp table fills (10,000 rows).
constexpr int32_t kCrowdedOverlay = 29, kCrowdedChimpCount = 9799;
constexpr int32_t kStartOverlay = 20, kNoticeNoKeep = 1, kNoticeNoGranary = 2;
constexpr int32_t kAnywhere = 100000000;
constexpr uint32_t kDoubleClickMs = 500;
constexpr uint32_t kBoxDelayMs = 200;
constexpr uint32_t kLastPickMs = 200;  // how long a chimp the pointer left still takes a click
constexpr int32_t kGm1Orders = 107, kGm1Crossed = 172, kGm1Icons = 16;
constexpr int32_t kMoatIconFrame = 91, kManIconFrame = -3, kReleaseIconFrame = -4,
                  kWorkIconFrame = -2;
constexpr int32_t kOilSmelter = 28, kOilPot = 54, kPitchDitchStructure = 68;
constexpr int32_t kMoatOrderFlag = 1000;  // the move order's flag that makes it a moat job
constexpr int32_t kDitchReach = 2401;     // squared tiles from the leader to a ditch he ignites
constexpr int32_t ORDER_MOVE = 6, ORDER_MOVE_OVER_MOAT = 7, ORDER_MAN_STRUCTURE = 15,
                  ORDER_MAN_ENGINE = 16, ORDER_DISMOUNT = 17, ORDER_ENGINEER_TILE = 20,
                  ORDER_BOMBARD_LOAD = 22, ORDER_IGNITE_DITCH = 34;
// Chimp speech lines of the engineers' and engines' answers.
constexpr int32_t kSpeechManEngine = 20, kSpeechCrewLeaves = 22, kSpeechEngineerGoes = 23,
                  kSpeechSmelterFirst = 28, kSpeechSmelterAgain = 29, kSpeechSpecialShot = 30;

MapInput& in() {
    return map_input;
}
int32_t local_slot() {
    return net_session.local_slot;
}

// The local player's troops picked on every machine (his shared selection).
int32_t local_shared_selection() {
    const int32_t slot = local_slot();
    return slot >= 1 && slot <= 8 ? chimp_table.shared_selection_counts[size_t(slot - 1)] : 0;
}
int32_t scan_limit() {
    return std::clamp(chimp_table.row_limit, 0, kChimpRows - 1);
}
bool peace_time() {
    return players.game_state.peace_countdown != 0 && net_session.net_mode != NET_MODE_SINGLE &&
           net_session.net_mode != NET_MODE_SKIRMISH_SETUP;
}

void set_icon(int32_t gm1, int32_t frame, int32_t cursor_class) {
    in().order_icon_gm1 = gm1;
    in().order_icon_frame = frame;
    if (cursor_class) in().order_cursor_class = cursor_class;
    in().map_cursor_kind = 3;
}
void crossed(int32_t frame = 65) {
    in().order_icon_gm1 = kGm1Crossed;
    in().order_icon_frame = frame;
    in().order_icon_cycle = 16;
    in().order_cursor_class = 17;
    in().map_cursor_kind = 5;
}

// A chimp whose sprite box meets the map-buffer box. Filters: 1 a live chimp of another team,
// 2 an own siege engine, 4 a fighter of anyone that is not selected, 5 an own fighter. Targets
// (filters 1 and 2) hidden behind the wall under the cursor are passed over.
int32_t chimp_in_box(const SelectionBox& b, int32_t filter) {
    const bool target = filter == 1 || filter == 2;
    for (int32_t row = 1; row <= scan_limit(); ++row) {
        if (!chimp_is_live(row)) continue;
        if (target && !is_chimp_in_front_of_target(row)) continue;
        const ChimpViewWords& v = map_view.chimp_words[size_t(row)];
        if (v.x == 0 && v.y == 0) continue;
        if (!(v.x < b.right && v.y < b.bottom && v.x + v.width >= b.left &&
              v.y + v.height >= b.top))
            continue;
        const Chimp& c = chimp_table[row];
        const bool ok = filter == 1 ? c.player != local_slot() && c.player != 0 &&
                                          !players.same_team(c.player, local_slot())
                        : filter == 4 ? c.fighter && !c.selected
                        : filter == 5 ? c.fighter && c.player == local_slot()
                        : filter == 2 ? chimp_type_is_engine(c.type) && c.player == local_slot()
                                      : false;
        if (ok) return row;
    }
    return 0;
}

SelectionBox cursor_box(int32_t size) {
    mouse.set_area_box(size, size);
    return SelectionBox::between(mouse.area_box[0], mouse.area_box[1], mouse.area_box[2],
                                 mouse.area_box[3]);
}

SelectionBox drag_box() {
    return SelectionBox::between(mouse.drag_box[0], mouse.drag_box[1], mouse.drag_box[2],
                                 mouse.drag_box[3]);
}

int32_t squared_distance(int32_t leader, int32_t x, int32_t y) {
    const int32_t dx = chimp_table[leader].tile_x - x, dy = chimp_table[leader].tile_y - y;
    return dx * dx + dy * dy;
}

bool route_to(int32_t leader, int32_t tile, int32_t route_flag = -1) {
    if (!ChimpTable::valid_row(leader) || tile <= 0 || tile >= kTileCount) return false;
    const int32_t from = chimp_table[leader].tile_index;
    if (from < 0 || from >= kTileCount) return false;
    const int32_t a = world_map.region_layer[size_t(from)],
                  b = world_map.region_layer[size_t(tile)];
    if (a == b) return a != 0;
    const int32_t flag = route_flag < 0 ? selection_route_flag() : route_flag;
    return map_search.next_region_on_route(local_slot(), a, b, flag) != 0;
}

// An engine without crew that the selected engineers could man.
bool engineers_can_crew(int32_t chimp) {
    if (!ChimpTable::valid_row(chimp) || chimp_table[chimp].crew != 0) return false;
    switch (chimp_table[chimp].type) {
        case CHIMP_CATAPULT:
        case CHIMP_TREBUCHET:
        case CHIMP_SIEGE_TOWER:
        case CHIMP_BATTERING_RAM:
        case CHIMP_PORTABLE_SHIELD:
            return selection_has_engineers();
        default:
            return false;
    }
}

// One of the engine's crew is already on his way off it.
bool crew_leaving(int32_t engine) {
    const Chimp& e = chimp_table[engine];
    const int32_t n = std::clamp<int32_t>(e.crew, 0, int32_t(e.crew_rows.size()));
    for (int32_t i = 0; i < n; ++i) {
        const int32_t c = e.crew_rows[size_t(i)];
        if (ChimpTable::valid_row(c) && chimp_table[c].ai_status == AI_STATUS_CHANGE_TYPE)
            return true;
    }
    return false;
}

void hover(int32_t chimp, int32_t structure, int32_t mark) {
    in().hover_chimp = chimp;
    in().hover_structure = structure;
    in().hover_mark = mark;
}

// An order the cursor shows with the plain pointer and a small icon: a job for engineers or
// crews rather than a walk or an attack.
void job_icon(int32_t frame) {
    in().order_icon_gm1 = kGm1Orders;
    in().order_icon_frame = frame;
    in().map_cursor_kind = 0;
    in().result = -1;
}

void man_engine(int32_t engine) {
    in().pending_order = PENDING_MAN_ENGINE;
    in().order_engine = engine;
    hover(engine, 0, HOVER_MARK_MAN);
    job_icon(kManIconFrame);
}

// The squared range within which the leader's type shoots at a point of the ground; -1 never.
int32_t point_range(int32_t type) {
    switch (type) {
        case CHIMP_ARCHER:
        case CHIMP_XBOWMAN:
        case CHIMP_ARAB_ARCHER:
        case CHIMP_HORSE_ARCHER:
        case CHIMP_ARAB_BALLISTA:
            return 2916;
        case CHIMP_CATAPULT:
            return 5625;
        case CHIMP_TREBUCHET:
        case CHIMP_BALLISTA:
            return 7225;
        case CHIMP_MANGONEL:
            return 4900;
        default:
            return kNever;
    }
}

// The answer to an attack on a structure, in the normal and the area mode alike: a pitch ditch is
// the archers' to light, and they answer for it.
void speak_structure_order_acknowledgement(int32_t tribe, int32_t structure) {
    if (structure_table.structure_type(structure) == kPitchDitchStructure)
        speak_ditch_acknowledgement(tribe);
    else
        speak_structure_attack_acknowledgement(tribe);
}

// The ring drawn round a power's target before the click.
int32_t power_ring_size(int32_t kind) {
    switch (kind) {
        case 2:
        case 4:
        case 6:
        case 13:
        case 16:
            return 10;
        case 3:
        case 5:
        case 7:
            return 14;
        default:
            return 12;
    }
}

// Returns to the page the troop panel replaced.
void restore_saved_page() {
    ScreenManager& sm = screen_manager;
    if (sm.current_kind == 61 || sm.current_kind == 62) {
        sm.game_view_kind = sm.troops_saved_kind ? sm.troops_saved_kind : 10;
        sm.switch_screen(VIEW_GAME, 0);
    }
}

void drop_selection() {
    restore_saved_page();
    chimp_selection.panel_chimp = 0;
    clear_selection();
    send_clear_shared_selection();
    mouse.clear_drag_boxes();
    in().state = MAP_INPUT_IDLE;
}

void show_troop_panel() {
    ScreenManager& sm = screen_manager;
    if (selected_lord() == 0) {
        if (sm.current_kind != 61 && sm.current_kind != 62) sm.troops_saved_kind = sm.current_kind;
        sm.game_view_kind = (sm.current_kind == 60 || sm.current_kind == 62) ? 62 : 61;
        sm.switch_screen(VIEW_GAME, 0);
        chimp_selection.troop_panel_page = 0;
    } else {
        restore_saved_page();
    }
}

void begin_troops() {
    chimp_selection.order_mode = chimp_selection.default_order_mode = ORDER_MODE_NORMAL;
    in().state = MAP_INPUT_TROOPS;
    in().pending_order = PENDING_NONE;
    set_icon(kGm1Orders, 0, 0);
}

// The end of a drag box in the states without troops.
void finish_box() {
    MapInput& m = in();
    chimp_selection.next_waypoint = 1;
    if (m.state == MAP_INPUT_ADD_BOX) {
        share_whole_selection();
        begin_troops();
        mouse.clear_drag_boxes();
        mouse.clear_clicks();
        return;
    }
    if (chimp_selection.selection_count == 0 || mouse.left_click_state == CLICK_MOVED)
        select_in_drag_box(drag_box());
    if (chimp_selection.selection_count == 0) {
        drop_selection();
        return;
    }
    mouse.clear_drag_boxes();
    // A box over only other players' men shares nothing, and they take no orders from here. In a
    // single-player game an own selection already shared shares nothing new and still commands.
    if (share_local_selection() == 0 && first_selected_type() <= 0) return;
    if (chimp_selection.last_clicked_chimp == 0 && chimp_selection.selection_count == 1) {
        chimp_selection.last_clicked_chimp = pick_selection_leader(1);
        chimp_selection.last_click_time = platform::clock_ms();
    }
    show_troop_panel();
    begin_troops();
}

// Starts a new selection at the cursor: the drag box and the click pick.
void start_selection_press() {
    mouse.begin_drag_box();
    select_troops_in_box(drag_box());
    chimp_selection.panel_chimp = chimp_in_box(cursor_box(4), 0);
    if (chimp_selection.selection_count > 0) {
        chimp_selection.last_clicked_chimp = 0;
        mouse.dragged = 1;
        mouse.update_drag_box();
        in().selection_press_flag = 1;
    } else {
        chimp_selection.last_clicked_chimp = -1;
    }
}

void states_without_troops() {
    MapInput& m = in();
    if (mouse.left_pressed) {
        m.selection_press_flag = 0;
        chimp_selection.last_clicked_chimp = -1;
        chimp_selection.patrol_mode = 0;
        if (chimp_selection.selection_count == 0) start_selection_press();
        return;
    }
    if (!mouse.left_down && !mouse.left_released) {
        chimp_selection.selection_count = 0;
        if (chimp_in_box(cursor_box(4), 4)) m.map_cursor_kind = 1;
        return;
    }
    if (mouse.left_down && mouse.drag_state != 0) {
        mouse.update_drag_box();
        if (!mouse.dragged) return;
        screen_manager.switch_delay = -1;
        const bool long_press =
            mouse.left_click_state >= 0 &&
            platform::clock_ms() - uint32_t(mouse.left_click_state) > kBoxDelayMs;
        if (chimp_selection.selection_count == 0 || mouse.left_click_state == CLICK_MOVED ||
            long_press) {
            if (m.state == MAP_INPUT_ADD_BOX)
                select_chimps_in_box(drag_box());
            else
                select_in_drag_box(drag_box());
        }
    }
}

// The lord may only be sent to attack, or to his keep.
void apply_lord_rule() {
    MapInput& m = in();
    if (selected_lord() == 0 || m.lord_allowed) return;
    if (chimp_selection.order_mode == ORDER_MODE_NORMAL && net_session.in_network_game()) return;
    m.pending_order = PENDING_BLOCKED;
    m.result = 4;
    crossed();
}

bool is_gate_or_tower(int32_t type) {
    return (type >= 45 && type <= 48) || (type >= 74 && type <= 78);
}

int32_t structure_range(int32_t leader_type, int32_t structure_type, bool reach, bool no_shooters) {
    const bool gate_or_tower = is_gate_or_tower(structure_type);
    const bool area = chimp_selection.order_mode == ORDER_MODE_AREA;
    switch (leader_type) {
        case CHIMP_ARCHER:
        case CHIMP_XBOWMAN:
        case CHIMP_ARAB_ARCHER:
        case CHIMP_HORSE_ARCHER:
            return gate_or_tower && !area ? kNever : 2916;
        case CHIMP_SLINGER:
            return gate_or_tower && !area ? kNever : 484;
        case CHIMP_GRENADIER:
            return gate_or_tower && !area ? kNever : 121;
        case CHIMP_CATAPULT:
            return gate_or_tower ? kNever : 5625;
        case CHIMP_TREBUCHET:
        case CHIMP_BALLISTA:
            return gate_or_tower ? kNever : 7225;
        case CHIMP_MANGONEL:
            return gate_or_tower ? kNever : 4900;
        case CHIMP_ARAB_BALLISTA:
            return gate_or_tower ? kNever : 2916;
        default:
            return reach ? kAnywhere : no_shooters ? kNever : 2916;
    }
}

// The structure step: an enemy structure in range is attacked. A structure is fought at all when
// siege shooters are among the troops, when it stands in their way (a gate or tower they cannot
// walk into, any other building that takes damage), or when it takes damage and the troops may
// not go onto walls; never a killing pit, nor by siege towers and shields alone.
bool evaluate_structure(const OrderTarget& t, int32_t leader) {
    MapInput& m = in();
    const int32_t s = t.structure;
    if (s <= 0 || !structure_table.is_live(s)) return false;
    const int32_t type = structure_table.structure_type(s);
    const int32_t owner = structure_table.owner(s);
    const int32_t leader_tile = chimp_table[leader].tile_index;
    const bool target =
        selected_siege_shooter() != 0 || structure_table.is_attack_target(s, leader_tile) != 0 ||
        (structure_table.is_damageable_structure(s) != 0 && selection_is_only_wall_barred_types());
    if (!target || type == 67 || selection_is_only_towers_and_shields()) return false;
    const int32_t origin =
        map_rows.tile_index(structure_table.tile_x(s), structure_table.tile_y(s));
    // Assassins climb into a gate or tower they can get to rather than attack it.
    if (selection_is_only_assassins() && is_gate_or_tower(type) &&
        map_search.tiles_connected(leader_tile, origin))
        return false;
    // Engineers work the oil smelter, the pot and the engine sites of their own side.
    // Not through the minimap: a job names a structure the player can see he points at.
    if (owner == local_slot() && selection_has_engineers() && !m.minimap_ordering &&
        (type == kOilSmelter || type == kOilPot || (type >= 80 && type <= 84))) {
        m.pending_order = PENDING_ENGINEER_STRUCTURE;
        m.order_target_structure = s;
        hover(0, s, HOVER_MARK_MAN);
        job_icon(kWorkIconFrame);
        return true;
    }
    if (owner == local_slot() || players.same_team(owner, local_slot()) || owner == 0) return false;
    if (selection_is_only_engineers()) return false;
    const int32_t leader_type = chimp_table[leader].type;
    // Men who fight hand to hand must get to a tile beside it.
    const bool reach = structure_table.can_chimp_reach_structure(
                           s, leader, selection_route_flag(), selection_is_only_assassins()) != 0;
    int32_t range = structure_range(leader_type, type, reach, selection_has_no_shooters());
    // With towers kept for rams, only rams may take one on.
    if (net_session.in_network_game() && players.game_state.wall_sparing_option && type >= 74 &&
        type <= 78 && leader_type != CHIMP_BATTERING_RAM) {
        range = kNever;
        m.tower_rule_mark = 1;
    }
    if (type == kPitchDitchStructure && !selection_has_archers()) range = kNever;
    if (peace_time()) range = kNever;
    if (range < 0) return false;
    const int32_t sx = structure_table.tile_x(s), sy = structure_table.tile_y(s);
    if (squared_distance(leader, sx, sy) > range) return false;
    m.pending_order = PENDING_ATTACK_STRUCTURE;
    m.order_target_structure = s;
    set_icon(kGm1Orders, 32, 9);
    m.result = 2;
    m.lord_allowed = 1;
    return true;
}

// The wall step: a wall tile that cannot be walked onto is climbed or attacked.
bool evaluate_wall(const OrderTarget& t, int32_t leader) {
    MapInput& m = in();
    if (t.tile <= 0) return false;
    const uint32_t logic = world_map.logic_layer[size_t(t.tile)];
    if (!(logic & 0x10000300u) || (logic & 0x2u) || selection_is_only_engineers()) return false;
    // The layer holds the wall's player less one.
    const bool own = (world_map.owner_layer[size_t(t.tile)] & 7) + 1 == local_slot();
    if (selected_ladderman() != 0 && !own) {
        m.pending_order = PENDING_LADDERS;
        set_icon(kGm1Orders, 32, 9);
        m.result = 2;
        return true;
    }
    const int32_t type = chimp_table[leader].type;
    // A siege tower attacks a wall by docking at its side.
    if (type == CHIMP_SIEGE_TOWER) {
        const bool side = chimp_table.find_side_tile_near_target(leader, t.tile) != 0;
        m.pending_order = side ? PENDING_ATTACK_WALL : PENDING_BLOCKED;
        m.result = side ? 2 : 4;
        if (side)
            set_icon(kGm1Orders, 32, 9);
        else
            crossed();
        m.lord_allowed = side ? 1 : 0;
        return true;
    }
    // Troops that cannot climb onto the wall, or heavy ones, attack it; others walk up to it
    // where a way leads there.
    const bool heavy = type == CHIMP_KNIGHT || type == CHIMP_CATAPULT || type == CHIMP_TREBUCHET ||
                       type == CHIMP_SIEGE_TOWER || type == CHIMP_BATTERING_RAM;
    const bool climbers = selection_is_only_link_climbers();
    const bool route = route_to(leader, t.tile);
    const bool attacks = climbers ? !route : (!route_to(leader, t.tile, 0) || heavy);
    if (!attacks || own || selection_is_only_shields()) return false;
    int32_t range = structure_range(type, 0, route, selection_has_no_shooters());
    if (type == CHIMP_ARCHER || type == CHIMP_XBOWMAN || type == CHIMP_ARAB_ARCHER ||
        type == CHIMP_SLINGER || type == CHIMP_HORSE_ARCHER || type == CHIMP_GRENADIER)
        range = chimp_selection.order_mode == ORDER_MODE_AREA ? range : kNever;
    // The ballistas shoot at men and buildings, never at a wall tile.
    if (type == CHIMP_BALLISTA || type == CHIMP_ARAB_BALLISTA) range = kNever;
    if (peace_time()) range = kNever;
    if (range < 0 || squared_distance(leader, t.x, t.y) > range) return false;
    m.pending_order = PENDING_ATTACK_WALL;
    set_icon(kGm1Orders, 32, 9);
    m.result = 2;
    m.lord_allowed = 1;
    return true;
}

// The moat step: diggers go to dig an own site, or to fill another team's dug moat.
bool evaluate_moat(const OrderTarget& t, int32_t leader) {
    MapInput& m = in();
    if (!(t.moat || t.moat_site) || !selection_has_moat_diggers()) return false;
    m.pending_order = PENDING_MOAT;
    set_icon(kGm1Icons, kMoatIconFrame, 25);
    m.result = 1;
    // A wall on the tile is still attacked rather than dug.
    evaluate_wall(t, leader);
    return true;
}

// Archers beside a burning brazier set their own side's pitch ditch alight.
bool evaluate_ditch(const OrderTarget& t, int32_t leader) {
    MapInput& m = in();
    if (t.pitch_ditch <= 0 || t.pitch_ditch >= kPitchDitchRows) return false;
    const PitchDitch& d = world_map.pitch_ditches[size_t(t.pitch_ditch)];
    if (d.player == 0 || !players.same_team(d.player, local_slot()) || !selection_has_archers())
        return false;
    const Chimp& l = chimp_table[leader];
    if (!fly_table.is_type14_fly_near(l.tile_x, l.tile_y, l.z)) return false;
    if (squared_distance(leader, d.x, d.y) > kDitchReach) return false;
    m.pending_order = PENDING_IGNITE_DITCH;
    m.order_ditch = t.pitch_ditch;
    set_icon(kGm1Orders, 32, 9);
    m.result = 2;
    return true;
}

// An own engine under the cursor: engineers man it while it lacks crew, else its crew may be
// sent off it. Returns false when the ground step is to judge the click instead.
bool evaluate_own_engine(const OrderTarget& t, int32_t leader) {
    MapInput& m = in();
    const int32_t e = t.own_engine;
    if (!ChimpTable::valid_row(e) || !chimp_is_live(e)) return false;
    m.order_engine = e;
    if (chimp_table.siege_engine_crew_missing(e) > 0 && selected_engineer() != 0) {
        if (!route_to(leader, chimp_table[e].tile_index)) return false;
        man_engine(e);
        return true;
    }
    if (chimp_table[e].crew <= 0 || crew_leaving(e)) return false;
    m.pending_order = PENDING_RELEASE_CREW;
    hover(e, 0, HOVER_MARK_RELEASE);
    job_icon(kReleaseIconFrame);
    return true;
}

// The ground route test: the leader's region (or, standing in a dug moat, the region he would
// climb out to) reaches the tile's, the tower there has room, someone in the selection can walk,
// and troops barred from walls are not sent onto one.
bool ground_reachable(int32_t leader, int32_t tile) {
    if (tile <= 0 || tile >= kTileCount) return false;
    if (!selection_has_mobile_units() || selection_overfills_tower(tile)) return false;
    const Chimp& l = chimp_table[leader];
    bool reach = false;
    if (l.tile_index > 0 && l.tile_index < kTileCount &&
        (world_map.logic_layer[size_t(l.tile_index)] & LOGIC_MOAT)) {
        const int32_t goal = world_map.region_layer[size_t(tile)];
        const int32_t from = map_search.find_exit_from_moat(local_slot(), goal, l.tile_x, l.tile_y);
        reach = from != 0 &&
                (from == goal ||
                 map_search.next_region_on_route(local_slot(), from, goal, selection_route_flag()));
    } else {
        reach = route_to(leader, tile);
    }
    if (reach && selection_is_only_wall_barred_types() &&
        (world_map.logic_layer[size_t(tile)] & (LOGIC_WALL | LOGIC_STRUCTURE)))
        reach = false;
    return reach;
}

void evaluate_ground(OrderTarget& t, int32_t leader) {
    MapInput& m = in();
    if (t.tile <= 0) {
        m.pending_order = PENDING_BLOCKED;
        m.result = 4;
        crossed();
        return;
    }
    bool reach = ground_reachable(leader, t.tile);
    // The lord sent at his keep goes to its home tile, where he lives.
    bool retargeted = false;
    if (!reach && selected_lord() != 0 && t.structure > 0 &&
        structure_table.structure_type(t.structure) == 40) {
        const KeyStructureSlot& home =
            players[std::clamp(local_slot(), 0, kPlayerRows - 1)].key_structures[8];
        if (home.tile > 0 && home.tile < kTileCount) {
            t.tile = home.tile, t.x = home.x, t.y = home.y;
            m.target = t;
            retargeted = true;
            reach = ground_reachable(leader, t.tile);
        }
    }
    if (!reach && selection_is_only_assassins() &&
        map_search.tiles_connected(chimp_table[leader].tile_index, t.tile))
        reach = true;
    if (!reach) {
        // Men on a wall whose walkway leads nowhere may still step off it toward the target.
        const int32_t from = chimp_table[leader].tile_index;
        const bool on_wall = from > 0 && from < kTileCount &&
                             (world_map.logic_layer[size_t(from)] & (LOGIC_WALL | LOGIC_STRUCTURE));
        if (on_wall && selection_has_mobile_units() && !selection_overfills_tower(t.tile) &&
            map_search.region_is_all_wall(leader) &&
            map_search.find_region_exit_toward(leader, t.x, t.y)) {
            m.result = 2;
            return;
        }
        m.pending_order = PENDING_NO_ROUTE;
        m.result = 4;
        crossed();
        return;
    }
    m.result = 2;
    if (t.on_wall == 1) {
        m.pending_order = PENDING_BLOCKED;
        m.result = 4;
        crossed(181);
    }
    // The lord may walk into his own keep, and to his campground by it.
    const int32_t s = t.structure;
    if (s > 0 && structure_table.owner(s) == local_slot()) {
        const int32_t type = structure_table.structure_type(s);
        if ((type >= 40 && type <= 44) || (retargeted && type == 55)) m.lord_allowed = 1;
    }
    if (retargeted) {
        const int32_t below = world_map.structure_layer[size_t(t.tile)];
        if (structure_table.is_row(below) && structure_table.owner(below) == local_slot() &&
            structure_table.structure_type(below) == 55)
            m.lord_allowed = 1;
    }
}

}  // namespace

int32_t order_range(int32_t leader_type, bool route, bool no_shooters) {
    switch (leader_type) {
        case CHIMP_ARCHER:
        case CHIMP_XBOWMAN:
        case CHIMP_ARAB_ARCHER:
        case CHIMP_HORSE_ARCHER:
        case CHIMP_ARAB_BALLISTA:
            return 2916;
        case CHIMP_SLINGER:
            return 484;
        case CHIMP_GRENADIER:
            return 121;
        case CHIMP_CATAPULT:
            return 5625;
        case CHIMP_TREBUCHET:
        case CHIMP_BALLISTA:
            return 7225;
        case CHIMP_MANGONEL:
            return 4900;
        default:
            return route ? kAnywhere : no_shooters ? kNever : 2916;
    }
}

int32_t evaluate_order(const OrderTarget& t) {
    MapInput& m = in();
    m.target = t;
    m.result = -2;
    m.lord_allowed = 0;
    m.tower_rule_mark = 0;
    m.engineer_facing = 0;
    hover(0, 0, HOVER_MARK_NONE);
    m.pending_order = PENDING_MOVE;
    set_icon(kGm1Orders, 0, 1);
    const int32_t leader = pick_selection_leader(1);
    if (!ChimpTable::valid_row(leader)) {
        m.pending_order = PENDING_BLOCKED;
        m.result = 4;
        crossed();
        return m.result;
    }
    const int32_t mode = chimp_selection.order_mode;
    if (mode == ORDER_MODE_ATTACK) {
        OrderTarget ground = t;
        evaluate_ground(ground, leader);
        return m.result;
    }
    if (mode == ORDER_MODE_AREA) {
        if (evaluate_structure(t, leader) || evaluate_wall(t, leader)) {
            apply_lord_rule();
            return m.result;
        }
        // Slingers and grenadiers throw at men and walls, never at bare ground.
        const int32_t range = point_range(chimp_table[leader].type);
        if (t.tile > 0 && range >= 0 && squared_distance(leader, t.x, t.y) <= range) {
            m.pending_order = PENDING_MOVE;
            set_icon(kGm1Orders, 32, 9);
            m.result = 2;
        } else {
            m.pending_order = PENDING_BLOCKED;
            m.result = 4;
            crossed();
        }
        apply_lord_rule();
        return m.result;
    }
    if (mode == ORDER_MODE_ENGINEER) {
        // The busy engineer turns toward the cursor; the turn goes out with the order. Without
        // one there is no one to turn.
        const int32_t busy = selected_busy_engineer();
        const Chimp& l = chimp_table[busy];
        if (busy == 0 || t.tile <= 0 || (t.x == 0 && t.y == 0) ||
            (t.x == l.tile_x && t.y == l.tile_y)) {
            m.pending_order = PENDING_BLOCKED;
            m.result = 4;
            crossed();
            return m.result;
        }
        MathHelper helper{};  // a copy of its own, so the game's helper words stay untouched
        const int32_t d = helper.direction8(l.tile_x, l.tile_y, t.x, t.y);
        m.engineer_facing = (d + 12 - world_map.view_rotation) % 8 + 1;
        m.pending_order = PENDING_ENGINEER_POINT;
        m.result = -1;
        m.map_cursor_kind = 0;
        return m.result;
    }
    if (mode == ORDER_MODE_SPECIAL_SHOT) {
        m.pending_order = PENDING_BLOCKED;
        m.result = 4;
        crossed();
        const int32_t range = point_range(chimp_table[leader].type);
        if (t.tile > 0 && range >= 0 && squared_distance(leader, t.x, t.y) <= range) {
            m.pending_order = PENDING_MOVE;
            set_icon(kGm1Orders, 32, 9);
            m.order_icon_cycle = 0;
            m.result = 2;
        }
        apply_lord_rule();
        return m.result;
    }
    // Normal orders: moat and ditch jobs, an enemy chimp, an own engine, then a structure, then
    // a wall, then the ground.
    if (evaluate_moat(t, leader) || evaluate_ditch(t, leader)) {
        apply_lord_rule();
        return m.result;
    }
    const int32_t enemy =
        t.enemy_chimp > 0 && (!selection_is_only_engineers() || engineers_can_crew(t.enemy_chimp))
            ? t.enemy_chimp
            : 0;
    if (enemy > 0 && engineers_can_crew(enemy) && route_to(leader, chimp_table[enemy].tile_index)) {
        man_engine(enemy);
        return m.result;
    }
    if (enemy == 0 && t.own_engine > 0 && !m.minimap_ordering && evaluate_own_engine(t, leader)) {
        apply_lord_rule();
        return m.result;
    }
    if (enemy > 0 && !selection_is_only_siege_movers()) {
        const int32_t type = chimp_table[leader].type;
        int32_t range = order_range(type, route_to(leader, chimp_table[enemy].tile_index),
                                    selection_has_no_shooters());
        if (peace_time()) range = kNever;
        const Chimp& e = chimp_table[enemy];
        if (range >= 0 && squared_distance(leader, e.tile_x, e.tile_y) <= range) {
            m.pending_order = PENDING_ATTACK_CHIMP;
            m.order_target_chimp = enemy;
            m.order_target_serial = e.serial;
            set_icon(kGm1Orders, 32, 9);
            m.result = 2;
            m.lord_allowed = 1;
            apply_lord_rule();
            return m.result;
        }
    }
    if (evaluate_structure(t, leader) || evaluate_wall(t, leader)) {
        apply_lord_rule();
        return m.result;
    }
    OrderTarget ground = t;
    evaluate_ground(ground, leader);
    apply_lord_rule();
    return m.result;
}

void issue_pending_order(bool shift) {
    MapInput& m = in();
    ChimpSelection& s = chimp_selection;
    const int32_t tribe = s.current_tribe;
    const OrderTarget& t = m.target;
    if (selected_lord() != 0 && !m.lord_allowed &&
        !(s.order_mode == ORDER_MODE_NORMAL && net_session.in_network_game()))
        return;
    if (s.order_mode == ORDER_MODE_ATTACK) {
        if (m.order_target_chimp > 0 &&
            chimp_table.serial(m.order_target_chimp) == m.order_target_serial) {
            send_unit_order(tribe, 4, m.order_target_chimp, m.order_target_serial, 0);
            speak_attack_chimp_acknowledgement(tribe, m.order_target_chimp);
        }
        s.order_mode = s.default_order_mode = ORDER_MODE_NORMAL;
        s.patrol_mode = 0;
        return;
    }
    if (s.order_mode == ORDER_MODE_AREA) {
        if (m.pending_order == PENDING_ATTACK_WALL) {
            send_unit_order(tribe, 35, t.tile);
            speak_siege_acknowledgement(tribe);
        } else if (m.pending_order == PENDING_ATTACK_STRUCTURE) {
            send_unit_order(tribe, 36, m.order_target_structure,
                            structure_table.serial(m.order_target_structure));
            speak_structure_order_acknowledgement(tribe, m.order_target_structure);
        } else if (m.result == 2) {
            s.order_mode = s.default_order_mode;
            send_tribe_move_order(tribe, t.x, t.y, 0, 0);
            send_unit_order(tribe, 5, m.order_press_x, m.order_press_y, m.order_shot_word);
            speak_siege_acknowledgement(tribe);
        }
        s.order_mode = s.default_order_mode = ORDER_MODE_NORMAL;
        s.patrol_mode = 0;
        return;
    }
    if (s.order_mode == ORDER_MODE_ENGINEER) {
        if (m.result != 3) {
            s.order_mode = s.default_order_mode = ORDER_MODE_ENGINEER;
            // The turn goes with the order: it depends on this machine's view rotation, which
            // the other machines do not know.
            send_unit_order(tribe, ORDER_ENGINEER_TILE, t.x, t.y, m.engineer_facing);
            m.order_icon_frame = 0;
            order_speech.chimp_speech(kSpeechEngineerGoes);
        }
        s.patrol_mode = 0;
        return;
    }
    if (s.order_mode == ORDER_MODE_SPECIAL_SHOT) {
        if (m.pending_order != PENDING_BLOCKED) {
            s.order_mode = s.default_order_mode;
            send_unit_order(tribe, ORDER_BOMBARD_LOAD, m.order_press_x, m.order_press_y,
                            m.order_shot_word);
            const int32_t leader = pick_selection_leader(1);
            if (ChimpTable::valid_row(leader) && chimp_table[leader].crew > 0)
                order_speech.chimp_speech(kSpeechSpecialShot);
        }
        s.order_mode = s.default_order_mode = ORDER_MODE_NORMAL;
        s.patrol_mode = 0;
        return;
    }
    switch (m.pending_order) {
        case PENDING_ATTACK_STRUCTURE:
            send_unit_order(tribe, 9, m.order_target_structure,
                            structure_table.serial(m.order_target_structure));
            speak_structure_order_acknowledgement(tribe, m.order_target_structure);
            break;
        case PENDING_ENGINEER_STRUCTURE: {
            const int32_t target = m.order_target_structure;
            send_unit_order(tribe, ORDER_MAN_STRUCTURE, target, structure_table.serial(target));
            if (structure_table.structure_type(target) == kOilSmelter && selected_engineer() != 0)
                order_speech.chimp_speech(structure_table.rows[size_t(target)].smelter_word == 0
                                              ? kSpeechSmelterFirst
                                              : kSpeechSmelterAgain);
            break;
        }
        case PENDING_MAN_ENGINE:
            send_unit_order(tribe, ORDER_MAN_ENGINE, m.order_engine,
                            chimp_table.serial(m.order_engine));
            order_speech.chimp_speech(kSpeechManEngine);
            break;
        case PENDING_RELEASE_CREW:
            send_unit_order(tribe, ORDER_DISMOUNT, m.order_engine,
                            chimp_table.serial(m.order_engine), 0);
            order_speech.chimp_speech(kSpeechCrewLeaves);
            break;
        case PENDING_ENGINEER_POINT:
            s.order_mode = s.default_order_mode;
            send_unit_order(tribe, ORDER_ENGINEER_TILE, t.x, t.y);
            order_speech.chimp_speech(kSpeechEngineerGoes);
            break;
        case PENDING_IGNITE_DITCH:
            // The ditch's serial goes with it, so that a ditch burnt out and laid again
            // in the meantime is not the one set alight.
            send_unit_order(tribe, ORDER_IGNITE_DITCH, m.order_ditch,
                            world_map.pitch_ditches[size_t(m.order_ditch)].serial);
            speak_ditch_acknowledgement(tribe);
            break;
        case PENDING_LADDERS:
            send_unit_order(tribe, 24, t.tile);
            speak_ladder_acknowledgement(tribe);
            break;
        case PENDING_ATTACK_WALL:
            send_unit_order(tribe, 23, t.tile);
            speak_siege_acknowledgement(tribe);
            break;
        case PENDING_ATTACK_CHIMP:
            if (chimp_table.serial(m.order_target_chimp) == m.order_target_serial) {
                send_unit_order(tribe, 4, m.order_target_chimp, m.order_target_serial, 0);
                speak_attack_chimp_acknowledgement(tribe, m.order_target_chimp);
            }
            break;
        case PENDING_NO_ROUTE:
            if (m.tower_rule_mark) help_tip.set(1, 257, 0, 0, 105, 2000);
            break;
        default: {
            if ((t.moat || t.moat_site) && selection_has_moat_diggers()) {
                send_unit_order(tribe, t.moat ? ORDER_MOVE_OVER_MOAT : ORDER_MOVE, t.x, t.y,
                                kMoatOrderFlag);
                speak_moat_acknowledgement(tribe);
                break;
            }
            if (shift) {
                // A route of waypoints: the first point starts it as a move.
                s.next_waypoint = std::min(s.next_waypoint, 9);
                if (s.next_waypoint <= 1) {
                    send_tribe_move_order(tribe, t.x, t.y, s.patrol_mode ? s.patrol_mode : -1, 1);
                    s.next_waypoint = 2;
                    s.patrol_mode = s.patrol_mode ? 1 : 0;
                } else {
                    send_tribe_order(tribe, t.x, t.y, s.next_waypoint);
                    ++s.next_waypoint;
                }
                return;
            }
            const uint32_t now = platform::clock_ms();
            const bool again = t.x == m.last_move_x && t.y == m.last_move_y &&
                               now - m.last_move_time < kDoubleClickMs;
            send_tribe_move_order(tribe, t.x, t.y, s.patrol_mode, again ? 129 : 1);
            m.last_move_time = now, m.last_move_x = t.x, m.last_move_y = t.y;
            s.next_waypoint = 2;
            break;
        }
    }
    s.patrol_mode = 0;
}

namespace {

// A chimp of another team on the tile or next to it: on the minimap a chimp is too small to point
// at.
int32_t enemy_chimp_near(int32_t x, int32_t y) {
    for (int32_t row = 1; row <= scan_limit(); ++row) {
        if (!chimp_is_live(row)) continue;
        const Chimp& c = chimp_table[row];
        if (std::abs(c.tile_x - x) > 1 || std::abs(c.tile_y - y) > 1) continue;
        if (c.player != local_slot() && c.player != 0 && !players.same_team(c.player, local_slot()))
            return row;
    }
    return 0;
}

// The minimap point stands for its tile: no structure, wall or chimp sprite is picked there.
// The moat site, dug moat and pitch ditch on the target tile, the same whether the tile was picked
// on the map or on the minimap.
void find_moat_and_ditch(OrderTarget& t) {
    if (t.tile <= 0 || t.tile >= kTileCount) return;
    const uint32_t logic = world_map.logic_layer[size_t(t.tile)];
    // Only the local player's side digs its sites; only other sides' dug moats are filled.
    if (logic & (LOGIC_MOAT | LOGIC_MOAT_SITE)) {
        if (const int32_t site = world_map.find_moat_site(t.tile)) {
            const MoatSite& ms = world_map.moat_sites[size_t(site)];
            const bool own_side = players.same_team(ms.player, local_slot());
            t.moat = (logic & LOGIC_MOAT) && !own_side ? 1 : 0;
            t.moat_site = (logic & LOGIC_MOAT_SITE) && own_side && ms.progress < 4 ? 1 : 0;
        }
    }
    if (logic & LOGIC_PITCH) t.pitch_ditch = world_map.find_pitch_ditch(t.tile);
}

OrderTarget order_target_on_minimap() {
    OrderTarget t{};
    int32_t x = 0, y = 0;
    if (!minimap_point_to_tile(mouse.x, mouse.y, x, y)) return t;
    t.tile = map_rows.tile_index(x, y);
    t.x = x, t.y = y;
    t.enemy_chimp = enemy_chimp_near(x, y);
    find_moat_and_ditch(t);
    return t;
}

}  // namespace

bool drawn_in_front_of(int32_t cx, int32_t cy, int32_t tx, int32_t ty, int32_t rotation) {
    // Turned so that a larger sum lies nearer the viewer.
    constexpr int32_t e = 400;
    switch (rotation) {
        case 2:
            return cy + (e - cx) >= ty + (e - tx);
        case 4:
            return (e - cx) + (e - cy) >= (e - tx) + (e - ty);
        case 6:
            return (e - cy) + cx >= (e - ty) + tx;
        default:
            return cx + cy >= tx + ty;
    }
}

bool is_chimp_in_front_of_target(int32_t chimp) {
    if (in().minimap_ordering) return true;
    const int32_t tile = map_view.atom_tile_raw;
    if (tile <= 0 || tile >= kTileCount) return true;
    if (!(world_map.logic_layer[size_t(tile)] & (LOGIC_WALL | LOGIC_CRENEL | LOGIC_STRUCTURE)))
        return true;
    if (!ChimpTable::valid_row(chimp)) return true;
    // The raw tile's coordinates, from the row table.
    int32_t y = 0;
    while (y < kMapRows - 1 && map_rows.rows[size_t(y + 1)].first_index <= tile)
        ++y;
    const int32_t x = map_rows.tile_x_in_row(tile, y);
    const Chimp& c = chimp_table[chimp];
    return drawn_in_front_of(c.tile_x, c.tile_y, x, y, world_map.view_rotation);
}

OrderTarget order_target_under_cursor() {
    if (in().minimap_ordering) return order_target_on_minimap();
    OrderTarget t{};
    t.tile = map_view.atom_tile_raw;
    if (t.tile > 0) {
        map_view.atom_tile_xy();
        t.x = map_view.tile_x;
        t.y = map_view.tile_y;
    }
    t.on_wall = map_view.atom_on_wall;
    t.structure = map_view.picked_structure;
    t.enemy_chimp = chimp_in_box(cursor_box(4), 1);
    // A busy engineer points his pot at a wider area.
    if (!t.enemy_chimp)
        t.enemy_chimp = chimp_in_box(cursor_box(selected_busy_engineer() ? 50 : 30), 1);
    t.own_engine = chimp_in_box(cursor_box(4), 2);
    find_moat_and_ditch(t);
    return t;
}

void handle_map_selection_and_orders() {
    MapInput& m = in();
    ChimpSelection& s = chimp_selection;
    if (screen_manager.paused || is_overlay_visible(20)) return;
    if (net_session.splinter_state != 0) {
        if (mouse.drag_state != 0) {
            mouse.clear_drag_boxes();
            clear_selection();
        }
        return;
    }
    m.map_cursor_kind = -1;
    m.order_cursor_class = 0;
    // The hover marks are asked for afresh each frame, as the icon is.
    hover(0, 0, HOVER_MARK_NONE);
    const uint32_t now = platform::clock_ms();
    if (now - m.last_icon_step_ms > 70) {
        m.last_icon_step_ms = now;
        m.order_icon_step = m.order_icon_step >= 16 ? 1 : m.order_icon_step + 1;
        ++m.order_icon_counter;
    }
    const int32_t previous_dragged = m.previous_dragged;
    m.previous_dragged = mouse.dragged;
    (void)previous_dragged;

    if (m.state != MAP_INPUT_TROOPS && m.state != MAP_INPUT_POWER_TARGET &&
        m.state != MAP_INPUT_POWER_WAIT && mouse.left_released && mouse.drag_state != 0) {
        finish_box();
        return;
    }
    if (m.state == MAP_INPUT_TROOPS) count_selection_by_type();
    const PlayerRecord& me = players[std::clamp(local_slot(), 0, kPlayerRows - 1)];
    if ((me.lord_killed && net_session.net_mode == NET_MODE_SINGLE) || me.game_result) return;
    const int32_t shared = local_shared_selection();
    if (m.state == MAP_INPUT_TROOPS && shared == 0 && s.selection_count == 0) {
        drop_selection();
        return;
    }
    // A unit that has just come out is selected a few frames later, on the troop panel.
    if (m.auto_select_countdown > 0 && --m.auto_select_countdown == 0) {
        const int32_t c = m.auto_select_chimp;
        if (ChimpTable::valid_row(c) && chimp_is_live(c) && chimp_table[c].player == local_slot()) {
            ScreenManager& sm = screen_manager;
            sm.troops_saved_kind = 10;
            sm.game_view_kind = 61;
            sm.switch_screen(VIEW_GAME, 0);
            clear_selection();
            chimp_table[c].selected = 1;
            s.selection_count = 1;
            m.state = MAP_INPUT_TROOPS;
            share_local_selection();
        }
        return;
    }
    const bool on_minimap = m.minimap_ordering != 0;
    if ((!map_view.mouse_over_map && !on_minimap) || placement_mode != 0) return;
    if (mouse.right_pressed) {
        // On the minimap the right button moves the view and keeps the troops.
        const bool troop_page =
            screen_manager.current_kind == 61 || screen_manager.current_kind == 62;
        if (on_minimap && (troop_page || m.state == MAP_INPUT_TROOPS)) return;
        restore_saved_page();
        s.panel_chimp = 0;
        if (s.selection_count > 0 || shared > 0) {
            send_clear_shared_selection();
            mouse.clear_drag_boxes();
        }
        clear_selection();
        m.state = MAP_INPUT_IDLE;
        return;
    }

    if (m.state == MAP_INPUT_POWER_WAIT) {
        if (!mouse.left_pressed && !mouse.left_down) m.state = MAP_INPUT_POWER_TARGET;
        return;
    }
    if (m.state == MAP_INPUT_POWER_TARGET) {
        const OrderTarget t = order_target_under_cursor();
        set_icon(kGm1Orders, 32, 0);
        if (!power_target_allowed(local_slot(), m.power_target_kind, t.tile)) {
            crossed();
            return;
        }
        if (mouse.left_pressed) {
            net_session.chore_args = {m.power_target_kind, t.tile, local_slot(), 0, 0, 0};
            net_session.issue_chore(CHORE_USE_POWER);
            m.state = MAP_INPUT_IDLE;
            return;
        }
        // Until the click, the ring shows where the power will reach.
        world_map.show_range_ring(t.x, t.y, power_ring_size(m.power_target_kind));
        return;
    }
    if (m.state != MAP_INPUT_TROOPS) {
        if (!on_minimap) states_without_troops();
        return;
    }

    // Troops selected: shift-click adds or removes one own fighter.
    if (!on_minimap && keyboard_state.shift && mouse.left_pressed && s.patrol_mode == 0) {
        if (const int32_t c = chimp_in_box(cursor_box(4), 5)) {
            if (chimp_table[c].selected) {
                deselect_chimp(c);
                send_deselect_chimp(c);
            } else {
                send_add_to_shared_selection(c);
            }
            mouse.clear_clicks();
            m.map_cursor_kind = 1;
            return;
        }
    }
    // The undug moat sites are marked while troops look for an order.
    map_view.show_moat_marks = 1;
    const OrderTarget t = order_target_under_cursor();
    evaluate_order(t);
    if (!on_minimap && m.result == -2 && mouse.drag_state == 0) {
        const int32_t own = chimp_in_box(cursor_box(4), 5);
        if (own && !chimp_table[own].selected) m.map_cursor_kind = 1;
    }
    if (mouse.left_pressed) {
        m.map_press_flag = 1;
        const bool plain_move = m.result == 0 || (m.result == 2 && m.order_icon_frame == 0 &&
                                                  s.order_mode != ORDER_MODE_AREA);
        const int32_t own = plain_move && !on_minimap ? chimp_in_box(cursor_box(4), 5) : 0;
        if (own) {
            // A press on an own fighter starts a new selection; a second press on the same
            // one soon after selects every one of his type in view.
            const uint32_t now_ms = platform::clock_ms();
            const bool double_click =
                own == s.last_clicked_chimp && now_ms - s.last_click_time < kDoubleClickMs;
            clear_selection();
            send_clear_shared_selection();
            if (double_click) {
                m.map_press_flag = 0;
                select_chimps_of_type(local_slot(), chimp_table[own].type);
                share_whole_selection();
                s.last_clicked_chimp = 0;
                return;
            }
            start_selection_press();
            if (s.last_clicked_chimp == 0) {
                s.last_clicked_chimp = own;
                s.last_click_time = now_ms;
            }
            m.map_press_flag = 0;
            m.state = MAP_INPUT_IDLE;
            s.order_mode = ORDER_MODE_NORMAL;
        }
        m.order_press_x = t.x;
        m.order_press_y = t.y;
        if (!own && !on_minimap) mouse.begin_drag_box();
        return;
    }
    if (mouse.left_down && m.map_press_flag && mouse.drag_state != 0) {
        mouse.update_drag_box();
        if (mouse.dragged) {
            if (!keyboard_state.shift) {
                clear_selection();
                send_clear_shared_selection();
            }
            m.state = keyboard_state.shift ? MAP_INPUT_ADD_BOX : MAP_INPUT_IDLE;
            m.map_press_flag = 0;
            screen_manager.switch_delay = -1;
            if (keyboard_state.shift)
                select_chimps_in_box(drag_box());
            else
                select_in_drag_box(drag_box());
        }
        return;
    }
    if (mouse.left_released && m.map_press_flag) {
        m.map_press_flag = 0;
        mouse.clear_drag_boxes();
        issue_pending_order(keyboard_state.shift != 0);
    }
}

void publish_map_cursor() {
    MapInput& m = in();
    MapCursorIcon& c = map_view.cursor_icon;
    c.kind = m.map_cursor_kind;
    c.gm1 = m.order_icon_gm1;
    c.frame = m.order_icon_frame;
    c.step = m.order_icon_step;
    c.counter = m.order_icon_counter;
    c.cycle = std::max(1, m.order_icon_cycle);
    c.wall_cost = placement_input.pending_wall_cost;
    c.wall_goods = wall_goods_kind(placement_mode);
    map_view.hover_mark = {m.hover_chimp, m.hover_structure, m.hover_mark};
    // Handed over once, like the icon: a frame in which the orders are not judged (a pause)
    // shows no mark left from before.
    hover(0, 0, HOVER_MARK_NONE);
    m.map_cursor_kind = -1;
}

void show_start_notices() {
    ScreenManager& sm = screen_manager;
    const int32_t mode = game_session.game_mode;
    if (mode == GAME_MODE_MAP_EDITOR) {
        set_overlay_visible(kCrowdedOverlay, chimp_table.live_count > kCrowdedChimpCount ? 1 : 0);
        return;
    }
    if (mode == GAME_MODE_EDITOR_PLAY ||
        (mode == GAME_MODE_MAP_PLAY && scenario_saved_state.scenario_type == 0))
        return;
    if (sm.current_view != VIEW_GAME) return;
    const int32_t slot = std::clamp(net_session.local_slot, 0, kPlayerRows - 1);
    const int32_t page = sm.current_kind;
    if (players.records[size_t(slot)].troops != 0) {
        if (page == GAME_PAGE_NO_GRANARY) set_overlay_visible(kStartOverlay, kNoticeNoGranary);
        return;
    }
    if (page == GAME_PAGE_NO_KEEP) {
        if (sm.switch_delay == -1 && players.has_keep_and_granary() == 1) {
            set_overlay_visible(kStartOverlay, 0);
            sm.game_view_kind = GAME_PAGE_FIRST;
            sm.switch_screen(VIEW_GAME, 0);
        } else {
            set_overlay_visible(kStartOverlay, kNoticeNoKeep);
        }
    } else if (page == GAME_PAGE_NO_GRANARY) {
        set_overlay_visible(kStartOverlay, kNoticeNoGranary);
    } else {
        set_overlay_visible(kStartOverlay, 0);
    }
}

void handle_map_clicks() {
    // What the mouse hovered over last frame is asked for afresh.
    show_hovered_type_busy(0, 0);
    if (net_session.splinter_state != 0) return;
    show_start_notices();
    apply_right_gesture();
    if (!map_view.mouse_over_map) {
        if (mouse.right_pressed) placement_mode = 0;
        mouse.init_state();
        return;
    }
    GameViewInput& g = game_view_input;
    if (mouse.right_pressed) {
        if (placement_mode != 106) placement_mode = 0;
        g.gesture_used = 0;
    }
    // The right button both turns the view and ends this placement: a release after a gesture
    // only ends the gesture.
    if (mouse.right_released && placement_mode == 106 && !g.gesture_used) placement_mode = 0;
    if (!mouse.left_down && local_shared_selection() == 0)
        click_structure_anyone(map_view.picked_structure);
    if (!mouse.left_released || placement_mode != 0) return;
    // A click with troops in hand is an order, and a box's end is a selection.
    if (local_shared_selection() != 0 || chimp_selection.selection_count != 0) return;
    if (mouse.dragged || in().previous_dragged) return;
    if (click_own_chimp(map_view.picked_chimp)) return;
    // A worker the pointer left a moment ago still takes the click.
    if (platform::clock_ms() - map_view.last_pick_time < kLastPickMs &&
        click_own_chimp(map_view.last_picked_chimp))
        return;
    if (click_own_structure(map_view.picked_structure)) return;
    click_goods_yard_ground(map_view.atom_tile_raw);
}
