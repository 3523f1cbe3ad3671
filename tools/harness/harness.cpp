#include "tools/harness/harness.h"

#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "ai/ai_lords.h"
#include "app/section_table.h"
#include "app/win_main.h"
#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"
#include "engine/files/file_manager.h"
#include "engine/files/section_file.h"
#include "frontend/game_start.h"
#include "frontend/mission_loading.h"
#include "frontend/setup_rules.h"
#include "net/chore.h"
#include "net/game_setup.h"
#include "net/net_session.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "rules/game_session.h"
#include "rules/game_tick.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "rules/scenario.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tools/datagen/castle_layouts.h"
#include "tools/datagen/maps.h"
#include "tools/datagen/mission_maps.h"
#include "ui/screen_manager.h"
#include "world/world_map.h"

namespace harness {
namespace {

// What the interface does before it shares a selection: a tribe row kept for the player, and
// the chimp set made of the listed rows.
void share_rows(int32_t player, const std::vector<int32_t>& rows) {
    chimp_table.chore_chimp_set.fill(0);
    for (int32_t row : rows)
        if (ChimpTable::valid_row(row))
            chimp_table.chore_chimp_set[size_t(row / 8)] |= uint8_t(1u << (row % 8));
    net_session.chore_args[0] = tribe_table.reserve_tribe_row(player);
}

// The army the call popup assembles: the side, then pairs of a troop slot and its count.
void assemble_called_army(const std::vector<int32_t>& fields) {
    ScenarioEvent& army = scenario.scratch_troops;
    army.init_troops();
    for (size_t i = 1; i + 1 < fields.size(); i += 2)
        if (fields[i] >= 0 && fields[i] < kEventTroopSlots)
            army.arrival.troops[size_t(fields[i])] = fields[i + 1];
    net_session.chore_args[0] = fields.empty() ? 0 : fields[0];
}

// Player ids are arbitrary; what matters is that each script player holds its own slot.
constexpr int32_t kFirstPlayerId = 100;

bool chore_by_name(const std::string& word, int32_t& type) {
    char* end = nullptr;
    const long n = std::strtol(word.c_str(), &end, 10);
    if (!word.empty() && *end == '\0') {
        type = int32_t(n);
        return n >= 0 && n < CHORE_TYPE_COUNT;
    }
    for (int32_t t = 0; t < CHORE_TYPE_COUNT; ++t) {
        const char* name = chore_type_info[size_t(t)].name;
        if (word == name || word == name + std::strlen("CHORE_")) {
            type = t;
            return true;
        }
    }
    return false;
}

bool read_int(const std::string& word, int32_t& value) {
    char* end = nullptr;
    const long n = std::strtol(word.c_str(), &end, 0);
    if (word.empty() || *end != '\0' || n < INT32_MIN || n > INT32_MAX) return false;
    value = int32_t(n);
    return true;
}

// The run's own folder: a mission's map is written there, and the settings file a won mission
// writes, and the stand-in castle layouts that a set-up game's lords read; it is gone when the
// run ends.
std::filesystem::path run_folder;

void remove_run_folder() {
    std::error_code ec;
    std::filesystem::remove_all(run_folder, ec);
}

const std::filesystem::path& own_run_folder() {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (run_folder.empty()) {
        run_folder = fs::temp_directory_path(ec) / ("ombrevia-harness-" + std::to_string(getpid()));
        std::atexit(remove_run_folder);
    }
    fs::create_directories(run_folder / "docs", ec);
    return run_folder;
}

// A folder of stand-in layouts written by this very program file, which a run links into its
// own folder in place of writing them; empty when there is none.
std::filesystem::path shared_layouts;

// What marks a layouts folder as written by this program file: the file's size and last write
// (a rebuilt program may make other layouts, and must not read an older one's).
std::string program_stamp() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    const uintmax_t size = fs::file_size(program, ec);
    if (ec) return {};
    const auto written = fs::last_write_time(program, ec);
    if (ec) return {};
    return program.string() + " " + std::to_string(size) + " " +
           std::to_string(written.time_since_epoch().count()) + "\n";
}

constexpr const char* kLayoutsStamp = "written-by";

// The lords of a set-up game read their castles from the stand-in layouts, written once a run
// or linked from the shared folder.
bool write_run_layouts() {
    static bool written = false;
    if (written) return true;
    if (!shared_layouts.empty()) {
        std::error_code ec;
        std::filesystem::create_directory_symlink(shared_layouts / "aiv", own_run_folder() / "aiv",
                                                  ec);
        if (!ec) return written = true;
    }
    return written = datagen::write_layout_files(own_run_folder().string());
}

// A skirmish as the set-up view starts it on one machine: the map's keeps mark its start
// positions, the slots hold the options' players, and the set-up start does the rest.
bool start_setup_game(const datagen::GeneratedMap& map, const StartOptions& options) {
    const int32_t starts = int32_t(map.starts.size());
    const int32_t playing = options.players > 0 ? options.players : starts;
    if (playing > kScriptPlayers || options.resources < 1 || options.resources > 3 ||
        options.handicap < 1 || options.handicap > 5) {
        return false;
    }
    if (!datagen::place_start_keeps(map)) return false;
    NetSession& ns = net_session;
    ns.net_mode = NET_MODE_SKIRMISH_SETUP;
    ns.local_slot = 1;
    ns.local_player_id = kFirstPlayerId + 1;
    ns.start_resources = options.resources;
    game_setup.handicap = options.handicap;
    ns.position_owner.fill(kFreePosition);
    for (int32_t slot = 1; slot <= kScriptPlayers; ++slot) {
        const size_t s = size_t(slot);
        const int32_t lord = options.lords[s];
        if (lord < 0 || lord > kLordCount || options.teams[s] < 0 || options.teams[s] > 4)
            return false;
        const bool plays = slot <= playing || lord > 0;
        ns.slot_player_ids[s] = plays && lord == 0 ? kFirstPlayerId + slot : kNoPlayerId;
        ns.computer_slots[s] = lord;
        ns.computer_name_index[s] = 0;
        ns.slot_teams[s] = uint8_t(options.teams[s]);
        if (plays && slot <= starts) ns.position_owner[s - 1] = int8_t(slot - 1);
    }
    if (!write_run_layouts()) return false;
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path kept = fs::current_path(ec);
    fs::current_path(own_run_folder(), ec);
    begin_setup_game();
    fs::current_path(kept, ec);
    return true;
}

}  // namespace

namespace {

// The map maker's win record, dated at the game's first month: every goal must hold.
bool give_win_record(const std::vector<StartOptions::Goal>& goals) {
    if (goals.empty()) return true;
    ScenarioEvent& e = scenario.events[0];
    e.init_event();
    e.month = players.game_state.game_month;
    e.year = players.game_state.game_year;
    e.done = e.warned = 0;
    for (const StartOptions::Goal& g : goals) {
        if (g.entry < 0 || g.entry >= kGoalEntries || g.value < 0 || g.value > INT16_MAX ||
            g.option < 0 || g.option >= GOODS_KIND_COUNT)
            return false;
        e.event.goals[size_t(g.entry)] = {int16_t(g.value), uint8_t(g.option), 1};
    }
    scenario.event_count = 1;
    return true;
}

}  // namespace

bool parse_script(const std::string& text, std::vector<ScriptLine>& lines, std::string& error) {
    std::vector<Expectation> expects;
    return parse_script(text, lines, expects, error);
}

bool parse_script(const std::string& text, std::vector<ScriptLine>& lines,
                  std::vector<Expectation>& expects, std::string& error) {
    std::istringstream in(text);
    std::string raw;
    for (int32_t number = 1; std::getline(in, raw); ++number) {
        if (size_t hash = raw.find('#'); hash != std::string::npos) raw.resize(hash);
        std::istringstream words(raw);
        std::vector<std::string> w;
        for (std::string s; words >> s;)
            w.push_back(s);
        if (w.empty()) continue;
        const std::string where = "line " + std::to_string(number) + ": ";
        if (w[0] == "expect") {
            Expectation e{};
            e.line = number;
            if (!parse_expectation({w.begin() + 1, w.end()}, e, error)) {
                error = where + error;
                return false;
            }
            expects.push_back(e);
            continue;
        }
        ScriptLine line{};
        if (w.size() < 3) {
            error = where + "wants a turn, a player and a chore";
            return false;
        }
        if (!read_int(w[0], line.turn) || line.turn < 0) {
            error = where + "bad turn '" + w[0] + "'";
            return false;
        }
        if (!read_int(w[1], line.player) || line.player < 1 || line.player > kScriptPlayers) {
            error = where + "player must be 1.." + std::to_string(kScriptPlayers);
            return false;
        }
        if (w[2] == "MAP_STRUCTURE") {
            line.type = kMapStructureLine;
            if (w.size() != 7) {
                error = where + "MAP_STRUCTURE wants x, y, build kind and facing";
                return false;
            }
        } else if (!chore_by_name(w[2], line.type) ||
                   chore_type_info[size_t(line.type)].chore_class != ChoreClass::scheduled) {
            error = where + "'" + w[2] + "' is no chore that waits for its turn";
            return false;
        }
        if (w.size() >= 5 && w[w.size() - 2] == "due") {
            if (!read_int(w.back(), line.due_turn) || line.due_turn < 0) {
                error = where + "bad due turn '" + w.back() + "'";
                return false;
            }
            w.resize(w.size() - 2);
        }
        if (w.size() - 3 > size_t(kChoreArgCount)) {
            error = where + "at most " + std::to_string(kChoreArgCount) + " fields";
            return false;
        }
        for (size_t i = 3; i < w.size(); ++i) {
            int32_t v = 0;
            if (!read_int(w[i], v)) {
                error = where + "bad field '" + w[i] + "'";
                return false;
            }
            line.fields.push_back(v);
        }
        if (!lines.empty() && line.turn < lines.back().turn) {
            error = where + "turns must not go back";
            return false;
        }
        lines.push_back(std::move(line));
    }
    return true;
}

bool game_kind_by_name(const std::string& word, GameKind& kind) {
    for (const auto& [name, k] :
         {std::pair{"plain", GameKind::plain}, std::pair{"editor", GameKind::editor},
          std::pair{"setup", GameKind::setup}, std::pair{"justbuild", GameKind::just_build},
          std::pair{"campaign", GameKind::campaign}, std::pair{"tutorial", GameKind::tutorial}}) {
        if (word != name) continue;
        kind = k;
        return true;
    }
    return false;
}

const datagen::GeneratedMap* find_map(const std::string& map_name) {
    for (const datagen::GeneratedMap& m : datagen::generated_maps())
        if (map_name == m.name) return &m;
    return nullptr;
}

bool write_shared_layouts(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::remove(fs::path(folder) / kLayoutsStamp, ec);
    fs::remove_all(fs::path(folder) / "aiv", ec);
    const std::string stamp = program_stamp();
    if (stamp.empty() || !datagen::write_layout_files(folder)) return false;
    // The stamp last: a folder whose writing stopped half-way has none.
    std::ofstream out(fs::path(folder) / kLayoutsStamp);
    out << stamp;
    out.close();
    return bool(out);
}

bool use_shared_layouts(const std::string& folder) {
    namespace fs = std::filesystem;
    std::ifstream in(fs::path(folder) / kLayoutsStamp);
    if (!in) return false;
    std::stringstream stamp;
    stamp << in.rdbuf();
    const std::string mine = program_stamp();
    if (mine.empty() || stamp.str() != mine) return false;
    shared_layouts = fs::absolute(folder);
    return true;
}

void start_headless() {
    platform::set_window_backend(platform::WindowBackend::null);
    platform::fake_clock_enable(kClockMs);
    construct_global_objects();
    loop_steps = default_loop_steps();
    game_tick_steps = default_game_tick_steps();
    // As the program does at start-up: without the prices every building would be free.
    structure_table.load_cost_table();
}

namespace {

bool load_mission_for_harness(int32_t mission) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path& folder = own_run_folder();
    setenv("XDG_DOCUMENTS_DIR", (folder / "docs").c_str(), 1);
    if (!datagen::write_mission_maps(folder.string(), mission)) return false;
    const fs::path kept = fs::current_path(ec);
    fs::current_path(folder, ec);
    GameSession& session = game_session;
    session.game_mode =
        is_economic_mission(mission) ? GAME_MODE_ECONOMIC_CAMPAIGN : GAME_MODE_COMBAT_CAMPAIGN;
    session.current_mission = mission;
    players.game_state.difficulty = 1;
    net_session.local_slot = 1;
    const bool loaded = load_campaign_mission(mission);
    fs::current_path(kept, ec);
    return loaded;
}

}  // namespace

bool start_game(const std::string& map_name, const StartOptions& options) {
    const datagen::GeneratedMap* map = find_map(map_name);
    if (!map) return false;
    start_headless();
    // The set-up view's own defaults come first: the map is painted over the world they reset.
    if (options.kind == GameKind::setup) {
        reset_game_setup();
        reset_game_setup_options();
    }
    datagen::paint_generated_map(*map);

    NetSession& ns = net_session;
    ns.net_mode = NET_MODE_SINGLE;
    ns.chore_latency = 0;
    ns.local_slot = 1;
    ns.local_player_id = kFirstPlayerId + 1;
    for (int32_t slot = 1; slot <= kScriptPlayers; ++slot)
        ns.slot_player_ids[size_t(slot)] = kFirstPlayerId + slot;
    if (options.kind == GameKind::editor) {
        game_session.game_mode = GAME_MODE_MAP_EDITOR;
        game_session.editor_simulate = 0;  // the editor's pause is off: the world lives
        // Slots given a team join it; the others keep their own.
        for (int32_t slot = 1; slot <= kScriptPlayers; ++slot) {
            const int32_t team = options.teams[size_t(slot)];
            if (team < 0 || team > 4) return false;
            if (team > 0) players.game_state.team_of_player[size_t(slot)] = team;
        }
    } else if (options.kind == GameKind::setup && !start_setup_game(*map, options)) {
        return false;
    } else if (options.kind == GameKind::campaign) {
        if (!load_mission_for_harness(options.mission)) return false;
        // The campaign's one human plays alone; the map's other players are the computer's.
        for (int32_t slot = 1; slot <= kScriptPlayers; ++slot)
            if (slot != options.seat) ns.slot_player_ids[size_t(slot)] = kNoPlayerId;
    } else if (options.kind == GameKind::just_build) {
        if (!datagen::place_start_keeps(*map)) return false;
        game_session.game_mode = GAME_MODE_MAP_PLAY;
        scenario_saved_state.scenario_type = SCN_TYPE_JUST_BUILD;
        // As a map from the list starts: everyone fights alone, the computer's players together.
        players.init_teams();
        // One player at the map; the others are the computer's, whose invasions it runs.
        for (int32_t slot = 1; slot <= kScriptPlayers; ++slot)
            if (slot != options.seat) ns.slot_player_ids[size_t(slot)] = kNoPlayerId;
        if (!give_win_record(options.win_goals)) return false;
    } else if (options.kind == GameKind::tutorial) {
        // The keeps stand before the tutorial's gate on placements is up.
        if (!datagen::place_start_keeps(*map)) return false;
        game_session.game_mode = GAME_MODE_TUTORIAL;
    }
    if (options.seat < 1 || options.seat > kScriptPlayers) return false;
    ns.local_slot = options.seat;
    ns.local_player_id = kFirstPlayerId + options.seat;
    screen_manager.current_view = VIEW_GAME;
    game_session.game_paused = 0;
    game_session.turn = 0;
    return true;
}

bool load_game(const std::string& path, std::string& error) {
    if (!file_manager.set_path(FILE_TYPE_NONE, path.c_str())) {
        error = "path too long";
        return false;
    }
    if (SectionError e = section_file.read_all(map_save_sections); e != SectionError::none) {
        error = section_file.error_detail(e);
        return false;
    }
    reseat_computer_lords_after_load();
    world_map.prepare_saved_game_after_load();
    return true;
}

bool save_game(const std::string& path, std::string& error) {
    if (!file_manager.set_path(FILE_TYPE_NONE, path.c_str())) {
        error = "path too long";
        return false;
    }
    if (SectionError e = section_file.write_file(map_save_sections); e != SectionError::none) {
        error = section_error_text(e);
        return false;
    }
    return true;
}

bool issue_player_chores(const std::vector<ScriptLine>& script, int32_t player, int32_t turn) {
    NetSession& ns = net_session;
    bool issued = false;
    for (const ScriptLine& line : script) {
        if (line.turn != turn || line.player != player) continue;
        if (line.type == kMapStructureLine) {
            const auto& f = line.fields;
            world_map.place_structure(player, f[0], f[1], f[2], footprint_size_of_build_kind(f[2]),
                                      f[3]);
            continue;
        }
        issued = true;
        ns.chore_args.fill(0);
        if (line.type == CHORE_SHARE_SELECTION) {
            share_rows(player, line.fields);
        } else if (line.type == CHORE_SEND_CALLED_ARMY) {
            assemble_called_army(line.fields);
        } else {
            for (size_t i = 0; i < line.fields.size() && i < ns.chore_args.size(); ++i)
                ns.chore_args[i] = line.fields[i];
        }
        if (line.due_turn < 0) {
            ns.issue_chore(line.type);
            continue;
        }
        // A latency that lands the chore at the turn the line names, past or not.
        const int32_t latency = ns.chore_latency;
        ns.chore_latency = line.due_turn - std::max(game_session.turn, ns.turn_floor);
        ns.issue_chore(line.type);
        ns.chore_latency = latency;
    }
    return issued;
}

void run_turn(const std::vector<ScriptLine>& script) {
    NetSession& ns = net_session;
    const int32_t turn = game_session.turn;
    const int32_t own_slot = ns.local_slot, own_id = ns.local_player_id;
    // A game without a network applies every chore as the local player's. Each script player
    // takes the local seat in turn to issue his chores and have them applied, so they are his,
    // in slot order as a network game would apply them.
    for (int32_t player = 1; player <= kScriptPlayers; ++player) {
        ns.local_slot = player;
        ns.local_player_id = kFirstPlayerId + player;
        if (issue_player_chores(script, player, turn)) ns.run_due_chores();
    }
    ns.local_slot = own_slot;
    ns.local_player_id = own_id;
    ns.run_due_chores();
    run_game_tick();
}

// Each category's objects summed several at a time, as the network's splinter check sums them.
std::array<uint32_t, SPLINTER_CATEGORY_COUNT> category_checksums() {
    std::array<uint32_t, SPLINTER_CATEGORY_COUNT> sums{};
    std::vector<int32_t> row;
    for (int32_t c = 0; c < SPLINTER_CATEGORY_COUNT; ++c) {
        row.assign(size_t(splinter_categories[size_t(c)].object_count), 0);
        category_object_checksums(c, row.data());
        for (int32_t sum : row)
            sums[size_t(c)] += uint32_t(sum);
    }
    return sums;
}

void print_checksums(std::FILE* out) {
    std::fprintf(out, "turn %d", game_session.turn);
    const auto sums = category_checksums();
    for (int32_t c = 0; c < SPLINTER_CATEGORY_COUNT; ++c)
        std::fprintf(out, " %s=%08x", splinter_categories[size_t(c)].name, sums[size_t(c)]);
    std::fprintf(out, "\n");
}

}  // namespace harness
