#include "frontend/game_start.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "ai/ai_lords.h"
#include "ai/siege_ai.h"
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "engine/core/random_table.h"
#include "engine/files/file_manager.h"
#include "engine/sound/sound_system.h"
#include "frontend/front_end_state.h"
#include "frontend/map_lists.h"
#include "frontend/mission_loading.h"
#include "frontend/setup_rules.h"
#include "net/end_game_statistics.h"
#include "net/game_setup.h"
#include "net/net_saved_state.h"
#include "net/net_session.h"
#include "platform/clock.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/scenario.h"
#include "rules/scenario_effects.h"
#include "structures/structure_table.h"
#include "ui/interface_services.h"
#include "ui/map_view.h"
#include "ui/screen_manager.h"
#include "ui/ui_saved_state.h"
#include "ui/view.h"
#include "world/fly_record.h"
#include "world/fly_table.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace {

constexpr int32_t kKeepBuildKind = 61, kKeepSide = 7, kKeepFacing = 15;
constexpr int32_t kSetupMapPlayMission = 28;
constexpr int32_t kStartMonth = 6, kStartYear = 1181;
constexpr int32_t kHillPosition = 5;
constexpr int32_t kFlagOffsetX = 55, kKeepFlagRise = 90, kHillFlagRise = 124, kHillFlagColour = 5;
constexpr int32_t kMapCentre = 200;  // the centre tile of every map size
constexpr int32_t kSlowSwitchMs = 10000;
constexpr std::array<int32_t, 6> kMarketWords = {4, 4, 1, 0, 0, 0};

// The set-up values a map load overwrites: the map carries copies of its own.
struct KeptSetup {
    GameSetupSnapshot snapshot;
    GameSetup setup;
    SetupOptions options;
    int32_t net_mode, local_slot, start_resources, autosave_minutes, trail_selected;
    std::array<int32_t, kSlotCount> slot_player_ids, computer_slots, name_index, slot_side;
    std::array<int8_t, 8> position_owner;
    std::array<uint8_t, kSlotCount> slot_teams;
    std::array<std::array<char, kSlotNameBytes>, kSlotCount> slot_names;

    static KeptSetup keep() {
        const NetSession& n = net_session;
        return {game_setup_snapshot,   game_setup,
                setup_options,         n.net_mode,
                n.local_slot,          n.start_resources,
                n.autosave_minutes,    game_session.trail_selected,
                n.slot_player_ids,     n.computer_slots,
                n.computer_name_index, n.slot_side,
                n.position_owner,      n.slot_teams,
                n.slot_names};
    }
    void put_back() const {
        NetSession& n = net_session;
        game_setup_snapshot = snapshot;
        game_setup = setup;
        setup_options = options;
        n.net_mode = net_mode;
        n.local_slot = local_slot;
        n.start_resources = start_resources;
        n.autosave_minutes = autosave_minutes;
        game_session.trail_selected = trail_selected;
        n.slot_player_ids = slot_player_ids;
        n.computer_slots = computer_slots;
        n.computer_name_index = name_index;
        n.slot_side = slot_side;
        n.position_owner = position_owner;
        n.slot_teams = slot_teams;
        n.slot_names = slot_names;
    }
};

// The keeps of the map's players 1..8 mark its start positions; they and the map's lords give
// way to the castles of the set-up's slots.
std::array<KeepPosition, 9> take_map_keeps() {
    std::array<KeepPosition, 9> keeps{};
    for (int32_t p = 1; p <= kSetupSlots; ++p) {
        PlayerRecord& r = players[p];
        const KeyStructureSlot& keep = r.key_structures[0];
        if (keep.structure <= 0) continue;
        // Where the keep itself stands: the slot's point is the standing point before its door,
        // and a keep placed there would move off the ground the map's maker laid out for it.
        const Structure& s = structure_table[keep.structure];
        keeps[size_t(p)] = {s.tile_x, s.tile_y};
        structure_table.remove_structure_group(keep.structure);
        if (r.key_structures[1].structure > 0)
            structure_table.remove_structure_group(r.key_structures[1].structure);
        const RowSerial lord = r.lord_chimp;
        if (lord.row > 0 && lord.row < kChimpRows &&
            chimp_table.rows[size_t(lord.row)].serial == lord.serial)
            chimp_table.remove_chimp(lord.row);
        r.lord_chimp = {};
        r.lord_killed = 0;
    }
    return keeps;
}

// A map with more castles than the game has players: the start positions nobody starts at lose
// their players' people and buildings.
void clear_unused_positions(const std::array<KeepPosition, 9>& keeps, int32_t map_keeps) {
    if (map_keeps <= count_occupied_slots()) return;
    for (int32_t p = 1; p <= kSetupSlots; ++p)
        if (keeps[size_t(p)].x >= 0 && net_session.position_owner[size_t(p - 1)] < 0)
            players.remove_player_assets(p);
}

// The map's players move onto the slots: afterwards slot j owns what the map gave its start
// position. Each slot's pending position is swapped in once; a slot whose position was just
// swapped away takes the place its owner came from instead.
void move_map_players_onto_slots() {
    std::array<int32_t, 9> pending{};
    for (int32_t s = 1; s <= kSetupSlots; ++s) {
        players[s].ai_lord = 0;
        if (!slot_is_occupied(s)) continue;
        const int32_t p = start_position_of_slot(s);
        if (p != s) pending[size_t(s)] = p;
    }
    for (int32_t round = 0; round < kSetupSlots; ++round)
        for (int32_t j = 1; j <= kSetupSlots; ++j) {
            const int32_t p = pending[size_t(j)];
            if (p <= 0) continue;
            players.swap_player_assets(p, j);
            for (int32_t k = 1; k <= kSetupSlots; ++k)
                if (pending[size_t(k)] == j) pending[size_t(k)] = k == p ? 0 : p;
            pending[size_t(j)] = 0;
        }
}

// A flag in the slot's colour over its new keep, standing above the ground of the keep's tile.
void plant_keep_flag(int32_t slot, const KeepPosition& at, int32_t colour, int32_t rise) {
    if (!map_rows.is_tile_in_play_area(at.x, at.y)) return;
    const int32_t ground = world_map.base_height_layer[size_t(map_rows.tile_index(at.x, at.y))];
    const int32_t px = 8 * at.x + kFlagOffsetX, py = 8 * at.y, z = ground + rise;
    fly_table.spawn_fly(slot, slot, colour, px, py, z, px, py, z, FLY_FLAG_2, 0);
}

bool place_slot_keep(int32_t slot, const KeepPosition& at) {
    if (at.x < 0 || at.y < 0) return false;  // a position without a keep starts without one
    placement_mode = 0;
    world_map.place_structure(slot, at.x, at.y, kKeepBuildKind, kKeepSide, kKeepFacing);
    if (slot == net_session.local_slot) map_view.centre_on_xy(at.x + 2, at.y + 2);
    return players[slot].key_structures[0].structure > 0;
}

// A computer lord's keep goes where his castle plan puts it; should the plan's spot refuse it,
// at his start position as a lord without a layout has it, so that he never starts keepless.
bool place_lord_keep(int32_t slot, const KeepPosition& at, int32_t fixed_layout,
                     KeepPosition& placed) {
    if (at.x < 0 || at.y < 0) return false;
    const KeepSite site = ai_castle_builder.start_computer_player(slot, at.x, at.y, fixed_layout);
    placement_mode = 0;
    world_map.place_structure(slot, site.x, site.y, kKeepBuildKind, kKeepSide, site.facing);
    placed = {site.x, site.y};
    if (players[slot].key_structures[0].structure > 0) return true;
    placed = at;
    return place_slot_keep(slot, at);
}

void place_castles(const std::array<KeepPosition, 9>& keeps, int32_t occupied_keeps,
                   const std::array<int32_t, 8>* layouts) {
    NetSession& n = net_session;
    ai_castle_builder.reset();
    // Before any lord picks his layout: only layouts every machine holds alike may be chosen.
    ai_castle_builder.agree_layouts();
    for (int32_t s = 1; s <= kSetupSlots; ++s) {
        PlayerRecord& r = players[s];
        r.ai_lord = 0;
        r.ai_plan_slot = 0;
        if (!slot_is_occupied(s)) continue;
        r.power_points = 0;
        r.hill_count = setup_options.hill_points;
        const int32_t p = start_position_of_slot(s);
        const KeepPosition at = p > 0 ? keeps[size_t(p)] : KeepPosition{};
        if (slot_is_human(s)) {
            if (place_slot_keep(s, at)) plant_keep_flag(s, at, s, kKeepFlagRise);
            continue;
        }
        r.ai_lord = n.computer_slots[size_t(s)] + 1;
        const int32_t fixed = layouts ? (*layouts)[size_t(s - 1)] : -1;
        KeepPosition placed{};
        if (place_lord_keep(s, at, fixed, placed)) plant_keep_flag(s, placed, s, kKeepFlagRise);
    }
    if (occupied_keeps == 0) map_view.centre_on_xy(kMapCentre, kMapCentre);
    // The hill is the loaded map's: its header says whether it has one.
    if (!map_header.king_of_the_hill) return;
    for (int32_t s = 1; s <= kSetupSlots; ++s) {
        if (slot_is_occupied(s)) continue;
        // The hill's keep belongs to nobody who plays: its flag has a colour of its own.
        if (place_slot_keep(s, keeps[kHillPosition]))
            plant_keep_flag(s, keeps[kHillPosition], kHillFlagColour, kHillFlagRise);
        players[s].key_structures[0] = {};
        break;
    }
}

void give_starting_troops() {
    NetSession& n = net_session;
    GameStateArea& g = players.game_state;
    const int32_t level = std::clamp(n.start_resources, 1, 3);
    const int32_t handicap = std::clamp(game_setup.handicap, 0, 5);
    for (int32_t s = 1; s <= kSetupSlots; ++s) {
        std::array<int32_t, kTroopKinds> counts{};
        if (slot_is_human(s)) {
            const int32_t giver = n.slot_side[size_t(s)] ? kActiveHumanGiver : kHumanGiver;
            counts = starting_troops(giver, level, troop_handicap_percent_human[size_t(handicap)]);
        } else if (slot_is_occupied(s)) {
            counts = starting_troops(n.computer_slots[size_t(s)], level,
                                     troop_handicap_percent_lord[size_t(handicap)]);
        }
        std::copy(counts.begin(), counts.end(),
                  g.network_start_troops.begin() + ptrdiff_t(s * kTroopKinds));
    }
    // Fresh lists: a map saved after its own lists were spent must not stop these.
    g.start_troop_spawn_counter = 0;
}

void open_market() {
    GameStateArea& g = players.game_state;
    reset_market_prices();
    g.market_goods_enabled.fill(1);
    std::copy(kMarketWords.begin(), kMarketWords.end(), g.trader_words.begin());
}

void enter_game_view(int32_t delay) {
    screen_manager.game_view_kind = GAME_PAGE_FIRST;
    game_session.game_paused = 0;
    screen_manager.switch_screen(VIEW_GAME, delay);
    start_front_fade(1, interface_now());
    view_redraw_request = 1;
}

}  // namespace

std::array<int32_t, kTroopKinds> starting_troops(int32_t giver, int32_t level, int32_t percent) {
    std::array<int32_t, kTroopKinds> counts{};
    for (const StartingTroopRow& row : starting_troop_rows) {
        if (row.giver != giver || row.level != level) continue;
        for (const TroopCount& t : row.counts)
            if (t.count > 0 && t.kind >= 0 && t.kind < kTroopKinds)
                counts[size_t(t.kind)] = t.count * percent / 100;
    }
    return counts;
}

bool (*load_setup_map)(const char* file_name) = read_map_sections;

bool take_loaded_network_game() {
    NetSession& n = net_session;
    if (!n.all_setup_slots_ready()) return false;
    if (n.is_host) {
        n.issue_chore(CHORE_SLOT_TABLE);
        n.chore_args.fill(0);
        n.issue_chore(CHORE_HOST_HELLO);
    }
    // The set-up gave the hill's keep to the first slot nobody played; it is that slot still.
    bool hill_kept = !map_header.king_of_the_hill;
    for (int32_t s = 1; s <= kSetupSlots; ++s) {
        if (n.slot_has_human(s) || n.computer_slots[size_t(s)] != 0) continue;
        if (!hill_kept) {
            hill_kept = true;
            continue;
        }
        players.remove_player_assets(s);
    }
    name_computer_players();
    n.game_start_time = platform::clock_ms();
    return true;
}

namespace {

View game_start_view;

void run_game_start_view() {
    if (!take_loaded_network_game()) return;
    NetSession& n = net_session;
    game_session.play_start_time = n.game_start_time;
    screen_manager.game_view_kind = GAME_PAGE_FIRST;
    game_session.game_paused = 0;
    screen_manager.switch_screen(VIEW_GAME, 0);
    n.transfer_state = 0;
    n.slot_ready.fill(0);
    n.face_row_counter = 0;
    view_redraw_request = 1;
}

void no_view_step() {}

constexpr int32_t kSiegeListKind = 2, kInvasionListKind = 3;

// The scenario has a win event whose goals its briefing shows.
bool scenario_has_objectives() {
    const int32_t count = std::clamp(scenario.event_count, 0, int32_t(scenario.events.size()));
    return std::any_of(
        scenario.events.begin(), scenario.events.begin() + count, [](const ScenarioEvent& e) {
            return e.record_type == SCN_RECORD_EVENT &&
                   (e.event.kind == SCN_EVENT_WIN || e.event.kind == SCN_EVENT_WIN_NEXT_MONTH);
        });
}

bool live_chimp(const Chimp& c) {
    return c.status == CHIMP_STATUS_ALIVE && c.dying == 0;
}

void remove_live_chimps_of_type(int32_t type) {
    for (int32_t row = 1, end = chimp_table.scan_end(); row < end; ++row)
        if (live_chimp(chimp_table[row]) && chimp_table[row].type == type)
            chimp_table.remove_chimp(row);
}

// The siege's attackers bring the scenario's engines, more of them the harder the game: the next
// invasion slot, entered at the first signpost, holds them for the siege AI to raise as tents.
constexpr std::array<int32_t, 4> kSiegeEnginePercent = {66, 100, 133, 166};
// The scenario's engine kinds (catapults, trebuchets, siege towers, battering rams, portable
// shields, Arabian ballistas) by the byte of the slot's data that counts each.
constexpr std::array<int32_t, kStartingSiegeKinds> kSiegeEngineByte = {0, 1, 3, 2, 4, 8};
constexpr int32_t kSiegeEntrySignpost = 1, kSiegeInvader = 4;

void bring_siege_engines(int32_t difficulty) {
    const int32_t slot = open_invasion_slot(kSiegeEntrySignpost);
    set_invasion_player(slot, kSiegeInvader);
    const int32_t percent = kSiegeEnginePercent[size_t(std::clamp(difficulty, 0, 3))];
    const auto& engines = scenario.starting_siege.engines;
    for (size_t k = 0; k < engines.size(); ++k)
        if (engines[k] > 0)
            add_invasion_engines(slot, kSiegeEngineByte[k],
                                 std::min(engines[k], int32_t(UINT8_MAX)) * percent / 100);
}

// An invasion map is played easier than its maker set it: at difficulty 1, 2 and 3 every
// fourth, third or second of the local player's fighters goes, in up to three passes, until a
// quarter, a third or a half of the army's troop points has gone.
void thin_local_fighters(int32_t player, int32_t difficulty) {
    auto fighter = [player](const Chimp& c) {
        return live_chimp(c) && c.fighter && c.player == player;
    };
    int32_t total = 0;
    for (int32_t row = 1, end = chimp_table.scan_end(); row < end; ++row)
        if (fighter(chimp_table[row]))
            total += SiegeAi::troop_points_of_type(chimp_table[row].type);
    static constexpr std::array<int32_t, 4> kKeptShare = {1, 4, 3, 2};  // T - T * (n-1)/n
    const int32_t step = kKeptShare[size_t(difficulty)];
    int32_t budget = total - total * (step - 1) / step;
    for (int32_t pass = 0; pass < 3 && budget >= 1; ++pass) {
        int32_t seen = 0;
        for (int32_t row = 1, end = chimp_table.scan_end(); row < end && budget >= 1; ++row) {
            Chimp& c = chimp_table[row];
            if (!fighter(c) || ++seen % step != 0) continue;
            if (c.type == CHIMP_MANGONEL || c.type == CHIMP_BALLISTA) {
                const int32_t tile = c.tile_index;
                if (tile >= 0 && tile < kTileCount)
                    if (const int32_t under = world_map.structure_layer[size_t(tile)]; under > 0)
                        structure_table[under].tower_engine[0] = 0;
            }
            budget -= SiegeAi::troop_points_of_type(c.type);
            chimp_table.remove_chimp(row);
        }
    }
}

}  // namespace

void register_game_start_view() {
    View::register_view(game_start_view, VIEW_GAME_START, no_view_step, no_view_step,
                        run_game_start_view);
}

bool start_game_from_map(const std::array<int32_t, 8>* layouts) {
    NetSession& n = net_session;
    // The set-up may have come from another machine: values out of range take their reset
    // values, and a map name that would leave the maps folder starts nothing.
    const std::string asked = game_setup.map_name.data();
    check_setup_values();
    if (game_setup.map_name[0] == 0) {
        front_end_notice = asked + ": not a map of the maps folder";
        return false;
    }
    game_setup_snapshot.capture();
    const KeptSetup kept = KeptSetup::keep();
    game_session.current_mission = 1;

    front_end_state.saved_player_colours = front_end_state.player_colour_table;
    const std::string name = std::string(game_setup.map_name.data()) + ".map";
    world_map.reset_world();
    if (!load_setup_map(name.c_str())) {
        kept.put_back();
        return false;
    }
    kept.put_back();
    begin_setup_game(layouts);

    const int32_t from = screen_manager.current_view;
    enter_game_view(from == VIEW_SKIRMISH_MENU || from == VIEW_TRAIL_MISSION ? 0 : kSlowSwitchMs);
    n.compute_state_checksums(0);
    n.transfer_state = 0;
    n.slot_ready.fill(0);
    game_session.play_start_time = n.game_start_time = platform::clock_ms();
    // The host's autosave counts its period from the start.
    n.autosave_timer = platform::clock_ms();
    return true;
}

void begin_setup_game(const std::array<int32_t, 8>* layouts) {
    NetSession& n = net_session;
    // The map's own words were just loaded over the set-up's; these are the set-up's again.
    const int32_t net_mode = n.net_mode;
    // Every machine starts from the same slot table: the marks agree everywhere, and the
    // standings and rankings count exactly the players of this game.
    n.mark_slots_in_game();
    players.game_state.team_of_player = number_teams(n.slot_teams);
    random_table.refill();

    game_session.game_mode = GAME_MODE_SETUP_GAME;
    players.game_state.difficulty = 1;
    game_session.current_mission = kFirstSetupMission + setup_options.game_type;
    game_session.allow_setup_game_weapons();

    const std::array<KeepPosition, 9> keeps = take_map_keeps();
    int32_t map_keeps = 0;
    for (const KeepPosition& k : keeps)
        map_keeps += k.x >= 0 ? 1 : 0;
    clear_unused_positions(keeps, map_keeps);
    move_map_players_onto_slots();
    place_castles(keeps, map_keeps, layouts);

    GameStateArea& g = players.game_state;
    const int32_t level = std::clamp(n.start_resources, 1, 3);
    g.start_goods = start_goods_table[size_t(level)];
    g.start_goods[GOODS_GOLD] = start_gold_table[size_t(level)];
    // Whatever the map's maker forbade, a set-up game lets every player build it all; the
    // reset for the new game below turns the flags into the build menu's words.
    scenario.make_every_row_available();
    give_starting_troops();
    g.setup_values[0] = 10 * game_setup.percent_option;
    world_map.prepare_world_after_load();
    n.net_mode = net_mode;
    players.reset_for_new_game();
    // The lords look over the land about their keeps once the keeps stand.
    ai_castle_builder.start_grid();
    keep_computer_slots_for_saves();
    g.script_state = g.script_flags = g.alert_year = g.alert_month = g.extra_alert = 0;
    players.set_game_date(kStartMonth, kStartYear);
    open_market();
    name_computer_players();
    // The statistics keep the players' names as the game starts, the lords' included.
    std::array<uint8_t, kSlotCount> occupied{};
    for (int32_t s = 1; s < kSlotCount; ++s)
        occupied[size_t(s)] = n.slot_has_human(s) || n.computer_slots[size_t(s)] > 0;
    reset_end_game_statistics(occupied, kStartYear, kStartMonth);
    if (n.net_mode == NET_MODE_SKIRMISH_SETUP && n.local_slot == 0) players[0].game_result = 1;
    g.peace_countdown = peace_time_ticks[size_t(std::clamp(setup_options.peace_time_choice, 0, 5))];
    g.wall_sparing_option = setup_options.setup_flags[0];
    g.setup_option_840 = setup_options.setup_flags[1];
    g.power_switch = setup_options.setup_flags[4];
    g.powers_follow_lord = setup_options.setup_flags[5];
    game_session.game_speed = setup_options.game_speed_choice;
}

bool start_map_list_game(int32_t restart) {
    MapList& m = map_list;
    NetSession& n = net_session;
    if (restart == 0) {
        const int32_t entry = m.selected_entry();
        if (entry < 0) return false;
        const char* name = m.entry_name(entry);
        m.remembered_name.fill(0);
        std::copy_n(name, std::min(std::strlen(name), m.remembered_name.size() - 1),
                    m.remembered_name.begin());
    }
    const int32_t local = n.local_slot;
    claim_local_slot();
    n.local_slot = local > 0 ? local : 1;
    const std::string name = std::string(m.remembered_name.data()) + ".map";
    if (!load_mission_map(name.c_str())) return false;
    game_session.weapon_availability.fill(1);
    const int32_t kind = std::clamp(m.list_kind, 0, 3);
    const int32_t difficulty = players.game_state.difficulty;
    front_end_state.difficulties[size_t(DIFFICULTY_LIST_KIND_0 + kind)] = difficulty;
    game_session.jester_flag = game_session.lady_flag = 0;
    auto& troops = players.game_state.start_troops;
    if (kind == kSiegeListKind) {
        // The siege is fought from the keep: the scenario's goals become events, the land holds
        // no wild beasts and no peasants, and the local player always shows the first colour.
        scenario.add_goal_events(n.local_slot);
        chimp_table.kill_wild_animals();
        auto& colours = front_end_state.player_colour_table;
        colours[1] = n.local_slot == 1 ? 1 : 2;
        colours[2] = n.local_slot == 1 ? 2 : 1;
        remove_live_chimps_of_type(CHIMP_PEASANT);
        if (n.local_slot == 1) bring_siege_engines(difficulty);
        // The attacking side brings the troops its budget bought; the defender's own list is
        // cut for the second seat.
        const SiegeTroopBudget& budget = siege_troop_budget;
        if (budget.second_side) {
            std::copy_n(budget.working.counts.begin(), troops.size(), troops.begin());
        } else if (n.local_slot == 2) {
            for (int32_t& count : troops)
                count = count * 7 / 10;
        }
    } else {
        if (kind == kInvasionListKind && difficulty >= 1 && difficulty <= 3 &&
            !scenario.has_troop_events())
            thin_local_fighters(n.local_slot, difficulty);
        // Only a siege hands out the map's troop list.
        troops.fill(0);
        // Map play is no campaign: the jester and the lady a campaign gave leave with it.
        if (kind == 0) game_session.clear_campaign_progress_flags();
    }
    game_session.current_mission = kSetupMapPlayMission;
    const PlayerRecord& own = players[n.local_slot];
    if (n.local_slot == 1 && own.key_structures[0].structure > 0)
        map_view.centre_on_xy(own.key_structures[0].x + 2, own.key_structures[0].y + 2);
    map_view.clamp_scroll();
    // A scenario with objectives shows them first, unless the player restarts it.
    if (restart == 0 && scenario_has_objectives()) {
        game_session.campaign_continues = 0;
        screen_manager.switch_screen(VIEW_BRIEFING, kSlowSwitchMs);
        return true;
    }
    enter_game_view(screen_manager.current_view == VIEW_BLANK ? 0 : kSlowSwitchMs);
    return true;
}
