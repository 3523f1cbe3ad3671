// The siege-engine tents: engineers work inside until the tent has taken its engine's work, then
// the tent gives way to the engine, which takes the engineers as its crew or calls them to it.
#include <algorithm>
#include <array>

#include "ai/siege_ai.h"
#include "ai/structure_checks.h"
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "engine/core/math_helper.h"
#include "engine/core/random_table.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "structures/handlers_military.h"
#include "structures/structure_hooks.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "ui/local_view.h"
#include "world/map_rows.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

struct TentKind {
    int32_t work;  // engineer-ticks the tent must exceed
    int16_t engine;
    int16_t tribe_kind;
    bool layout_slot;  // a computer lord's layout place waits for the engine
    bool cows;         // an owner without a keep gets cow shots for it
    bool role_copy;    // a lord's engineers' role passes to the engine
    bool skirmish_target;
    bool scatter;  // engineers sent out are set down round the tent
};

constexpr TentKind kSiegeTent{320, CHIMP_ARAB_BALLISTA, 24, true, true, true, false, false};
constexpr TentKind kCatapult{320, CHIMP_CATAPULT, 22, false, true, true, true, false};
constexpr TentKind kTrebuchet{640, CHIMP_TREBUCHET, 23, true, true, false, true, true};
constexpr TentKind kSiegeTower{1280, CHIMP_SIEGE_TOWER, 20, false, false, false, false, true};
constexpr TentKind kBatteringRam{640, CHIMP_BATTERING_RAM, 19, false, false, false, false, true};
constexpr TentKind kPortableShield{120, CHIMP_PORTABLE_SHIELD, 21, false, false, false, false,
                                   true};

constexpr int16_t kLordEngineer = 22;
constexpr int16_t kLordEngine = 21;
constexpr int16_t kManningEngine = 5;
constexpr uint8_t kSentFromTent = 254;
constexpr int16_t kNotDrawn = 32;
constexpr int16_t kTargetEngine = 16;
constexpr int32_t kCowShotsWithoutKeep = 2;
constexpr int32_t kPanelFollowFrames = 2;
constexpr int16_t kLookHuman = 1, kLookActive = 2, kLookAbsent = 3;

// The engineers inside fill the first worker slots, as many as are present.
template <typename F>
void for_each_engineer(const Structure& s, F&& f) {
    const size_t present = size_t(std::clamp<int32_t>(s.workers_present, 0, 4));
    for (size_t slot = 0; slot < present; ++slot)
        if (ChimpTable::valid_row(s.worker[slot])) f(slot, chimp_table[s.worker[slot]]);
}

void show_first_look(int32_t row, Structure& s) {
    s.worker_inside = 1;
    s.flag_player = s.owner;
    s.work_state = 1;
    s.layers_on = 0;
    const NetSession& n = net_session;
    s.anim_frame = n.slot_has_human(s.owner)          ? kLookHuman
                   : n.is_player_slot_active(s.owner) ? kLookActive
                                                      : kLookAbsent;
    world_map.refresh_structure_tiles(row);
    s.drawn_look = 0;
}

// The engineer is set down on the nearest free tile to a spot round the tent.
void set_down_near(int32_t engineer, int32_t x, int32_t y) {
    map_search.find_free_tile_near(-1, x, y);
    const MapSearch& m = map_search;
    // No free tile was found: he leaves the tent where it stood.
    if (m.result_c_tile == 0) return;
    Chimp& c = chimp_table[engineer];
    const int32_t z = world_map.height_layer[size_t(m.result_c_tile)];
    if (c.inside_building) {
        c.tile_x = c.next_tile_x = int16_t(m.result_c_x);
        c.tile_y = c.next_tile_y = int16_t(m.result_c_y);
        c.tile_index = c.next_tile_index = m.result_c_tile;
        c.pixel_x = int16_t(m.result_c_x * 8 + 4);
        c.pixel_y = int16_t(m.result_c_y * 8 + 4);
        c.z = int16_t(z);
    } else {
        chimp_table.put_chimp_on_tile(engineer, m.result_c_x, m.result_c_y, z);
    }
    c.route_length = 0;
    c.order_wait = 0;
    chimp_table.update_chimp_screen_offset(engineer);
}

void scatter_engineers(const Structure& s) {
    constexpr int32_t kPlaces = int32_t(kEngineCrewPlaces.size());
    int32_t index = random_table.secondary_value % kPlaces;
    random_table.next_secondary();
    for_each_engineer(s, [&](size_t slot, Chimp&) {
        const auto& o = kEngineCrewPlaces[size_t(index)];
        index = (index + 1) % kPlaces;
        set_down_near(s.worker[slot], s.tile_x + o[0], s.tile_y + o[1]);
    });
}

// A full crew mans the engine at once; otherwise each engineer leaves the tent and walks to it.
void hand_over_crew(Structure& s, const TentKind& k, int32_t engine) {
    Chimp& e = chimp_table[engine];
    const int32_t crew = engineers_for_siege_tent_type(s.type);
    if (s.workers_present == crew) {
        if (k.role_copy && s.worker[0] != 0 && chimp_table[s.worker[0]].ai_role == kLordEngineer)
            e.ai_role = kLordEngine;
        for_each_engineer(s, [](size_t, Chimp& c) { c.ai_status = kManningEngine; });
        return;
    }
    if (k.scatter) scatter_engineers(s);
    for_each_engineer(s, [&](size_t slot, Chimp& c) {
        c.ai_status = AI_STATUS_CHANGE_TYPE;
        c.shade = kNotDrawn;
        c.change_flag = kSentFromTent;
        c.resume_status = 0;
        c.route_length = 0;
        c.order_wait = 0;
        chimp_table.chimp_leave_building(s.worker[slot]);
        c.target_type = kTargetEngine;
        c.target_chimp = int16_t(engine);
        if (k.role_copy && c.ai_role == kLordEngineer) e.ai_role = kLordEngine;
    });
    s.workers_present = 0;
}

// An engine of a slot that nobody plays faces the local player's keep. In a game of several
// machines each would turn it toward its own player's keep, so there it faces north.
void face_engine(const Structure& s, const TentKind& k, Chimp& e) {
    const NetSession& n = net_session;
    const bool unplayed = !n.slot_has_human(s.owner) && n.computer_slots[size_t(s.owner)] == 0;
    if (unplayed) {
        if (n.in_network_game() || uint32_t(n.local_slot) >= uint32_t(kPlayerRows)) {
            e.facing = 0;
            return;
        }
        const KeyStructureSlot& home = players[n.local_slot].key_structures[kCampgroundSlot];
        e.facing = int16_t(math_helper.direction8(e.tile_x, e.tile_y, home.x, home.y));
        return;
    }
    e.facing = 0;
    if (k.cows && players[s.owner].key_structures[kKeepSlot].structure == 0)
        players[s.owner].cow_shots += kCowShotsWithoutKeep;
}

void set_up_engine(const Structure& s, const TentKind& k, int32_t engine) {
    Chimp& e = chimp_table[engine];
    e.status = CHIMP_STATUS_DELAYED;
    e.tent_mark = uint8_t(s.tent_state + 1);
    if (k.skirmish_target && net_session.net_mode == NET_MODE_SKIRMISH_SETUP)
        e.ai_target_player = int16_t(players[s.owner].ai_target_player);
    // The engineers who came as a full crew are the engine's crew; engineers sent out join it
    // by themselves.
    int16_t crew = 0;
    for_each_engineer(s, [&](size_t slot, Chimp&) {
        if (crew >= s.workers_present) return;
        e.crew_rows[size_t(crew)] = s.worker[slot];
        e.crew_serials[size_t(crew)] = s.worker_serial[slot];
        ++crew;
    });
    e.crew = crew;
}

// The open panel of the tent follows its engine; an interface request only.
void follow_with_panel(int32_t row, int32_t engine) {
    StructureTable& st = structure_table;
    if (local_view.current_view != VIEW_GAME_OBJECT_PANEL || st.panel_structure != row) return;
    st.panel_switch_delay = kPanelFollowFrames;
    st.panel_switch_chimp = engine;
    structure_hooks.select_unit_after(engine, kPanelFollowFrames);
}

void run_tent(const TentKind& k) {
    const int32_t row = current_structure;
    Structure& s = structure_table[row];
    // An invasion's tent goes once the invasion has no troops left; it still works this tick.
    const bool orphaned = s.link > 0 && s.link < kInvasionSlots &&
                          net_session.net_mode == NET_MODE_SINGLE &&
                          invasion_active[size_t(s.link)] <= 0;
    if (orphaned) s.state = STRUCT_STATE_REMOVING;
    if (s.drawn_look == -1) show_first_look(row, s);
    s.progress += s.workers_present;
    if (s.progress <= k.work) return;
    const int32_t engine = chimp_table.create_chimp(s.owner, s.owner, s.tile_x * 8, s.tile_y * 8,
                                                    s.base_height, k.engine);
    if (engine == 0) {
        s.progress -= s.workers_present;
        return;
    }
    if (k.layout_slot) ai_assign_engine_to_position(s.owner, row, engine);
    hand_over_crew(s, k, engine);
    face_engine(s, k, chimp_table[engine]);
    siege_ai.put_chimp_in_new_tribe(engine, s.link, k.tribe_kind, s.owner);
    set_up_engine(s, k, engine);
    follow_with_panel(row, engine);
    world_map.removal_leaves_no_wreck = 1;
    structure_table.mark_structure_removed(row);
}

}  // namespace

void tick_siege_tent() {
    run_tent(kSiegeTent);
}

void tick_catapult() {
    run_tent(kCatapult);
}

void tick_trebuchet() {
    run_tent(kTrebuchet);
}

void tick_siege_tower() {
    run_tent(kSiegeTower);
}

void tick_battering_ram() {
    run_tent(kBatteringRam);
}

void tick_portable_shield() {
    run_tent(kPortableShield);
}
