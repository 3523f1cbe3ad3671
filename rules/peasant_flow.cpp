// A player's people come and go by his popularity: an arrival counter moves every tick by a step
// the popularity picks; full, it brings a peasant to the campground, empty, it sends one away.
#include <algorithm>
#include <array>

#include "chimps/chimp_table.h"
#include "engine/sound/fx_manager.h"
#include "engine/sound/sound_system.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "rules/tutorial.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"

namespace {

// Turns popularity into a steady trickle of people. On each update a player's counter vclock moves
// by a step from one of three tables and is held between its two ends; at the top arrive creates a
// peasant, at the bottom leave sends someone away, and both put the counter back to the middle.
// The flag peasants_leaving remembers the last direction, so the advisor speaks when it turns and
// not for each person. send_chimp_to_campground stands apart from this cycle and gives a chimp its
// place at the fire.
constexpr int32_t kFirstPlayer = 1;
constexpr int32_t kLastPlayer = 8;
constexpr int32_t kCounterFull = 4000;
// Halfway, so either end is 2000 away: a step of 10 brings the next peasant after 200 updates, a
// step of -20 loses one after 100.
constexpr int32_t kCounterRestart = 2000;
// Popularity 4999 falls in row 9 and loses people, 5000 falls in row 10 and gains them.
constexpr int32_t kPopularityPerStep = 500;
constexpr int32_t kLargeTown = 100;
constexpr int32_t kMostWaiting = 24;
constexpr int32_t kFewestToLose = 5;
constexpr int32_t kSiegeScenario = 0;
constexpr int32_t kArrivalNote = 9;
constexpr int32_t kArrivingSpeech = 7;
constexpr int32_t kLeavingSpeech = 8;
constexpr int16_t kFadingIn = 1;

using StepTable = std::array<int8_t, 21>;
// Rows 0 to 9 fall and rows 10 to 20 rise in each table; none holds 0, so the counter rests only
// at its ends.
constexpr StepTable kSmallTownSteps = {-20, -15, -12, -10, -9, -8, -7, -6, -5, -5, 5,
                                       5,   6,   6,   7,   7,  8,  8,  9,  9,  10};
constexpr StepTable kLargeTownSteps = {-20, -15, -12, -10, -9, -8, -7, -6, -5, -5, 5,
                                       6,   7,   8,   10,  12, 14, 16, 18, 20, 20};
// In network games people leave more slowly and arrive faster than in the single-player tables.
constexpr StepTable kNetworkSteps = {-8, -6, -5, -4, -3, -3, -2, -2, -1, -1, 10,
                                     12, 14, 16, 20, 24, 28, 32, 36, 40, 40};

bool multiplayer_rules() {
    return net_session.net_mode != NET_MODE_SINGLE;
}

// Network games use their own table whatever the town's size. A population of exactly 100 still
// counts as small, and popularity outside the table's range takes its first or last row.
int32_t counter_step(const PlayerRecord& r) {
    const StepTable& table = multiplayer_rules()  ? kNetworkSteps
                             : r.pop > kLargeTown ? kLargeTownSteps
                                                  : kSmallTownSteps;
    const int32_t index = std::clamp(r.popular / kPopularityPerStep, 0, 20);
    return table[size_t(index)];
}

// A line that would cut into other speech is dropped, not queued; the callers have changed their
// flag by then, so it is not tried again.
void speak_to_local(int32_t player, int32_t line) {
    if (player != net_session.local_slot || sound_system.is_speech_playing()) return;
    fx_manager.play_speech_line(line);
}

// Which workers go first when the people leave and no idle peasant is left: the crafts before the
// farms, so that food keeps coming longest. 0: never sent away.
int32_t departure_rank(int32_t type) {
    switch (type) {
        case CHIMP_HEALER:
            return 23;
        case CHIMP_PRIEST:
            return 22;
        case CHIMP_INNKEEPER:
            return 21;
        case CHIMP_BREWER:
            return 20;
        case CHIMP_TANNER:
            return 19;
        case CHIMP_ARMOURER:
            return 18;
        case CHIMP_BLACKSMITH:
            return 17;
        case CHIMP_POLETURNER:
            return 16;
        case CHIMP_FLETCHER:
            return 15;
        case CHIMP_FARMER_HOPS:
            return 14;
        case CHIMP_PITCHMAN:
            return 12;
        case CHIMP_MINER1:
            return 11;
        case CHIMP_MINER2:
            return 10;
        case CHIMP_QUARRY_GRUNT:
            return 9;
        case CHIMP_QUARRY_MASON:
            return 8;
        case CHIMP_WOODCUTTER:
            return 7;
        case CHIMP_BAKER:
            return 6;
        case CHIMP_MILLER:
            return 5;
        case CHIMP_FARMER_WHEAT:
            return 4;
        case CHIMP_HUNTER:
            return 3;
        case CHIMP_FARMER_APPLES:
            return 2;
        case CHIMP_FARMER_CATTLE:
            return 1;
        default:
            return 0;
    }
}

bool live_chimp_of(const Chimp& c, int32_t player) {
    return c.status == CHIMP_STATUS_ALIVE && c.dying == 0 && c.player == player;
}

// Expects a player who passed is_active_player, since it reads the campground's row without a
// check.
void arrive(int32_t player) {
    PlayerRecord& r = players[player];
    const KeyStructureSlot& camp = r.key_structures[kCampgroundSlot];
    const int32_t height = structure_table[camp.structure].base_height;
    const int32_t row =
        chimp_table.create_chimp(player, player, camp.x * 8, camp.y * 8, height, CHIMP_PEASANT);
    // Restarts even if no chimp could be created, so the next try comes only when the counter has
    // filled again.
    r.vclock = kCounterRestart;
    if (row > 0) {
        Chimp& c = chimp_table[row];
        // Starts the animation at one of 16 points, 0 to 15, from the chimp's own random value.
        c.anim_clock = c.random & 15;
        c.fading = kFadingIn;  // the peasant fades in where he appears
    }
    if (game_session.game_mode == GAME_MODE_TUTORIAL) tutorial_note_action(kArrivalNote, 1);
    if (r.peasants_leaving == 1) {
        r.peasants_leaving = 0;
        speak_to_local(player, kArrivingSpeech);
    }
}

void leave(int32_t player) {
    PlayerRecord& r = players[player];
    r.vclock = kCounterRestart;
    players.send_peasant_away(player);
    if (r.peasants_leaving == 0) {
        r.peasants_leaving = 1;
        speak_to_local(player, kLeavingSpeech);
    }
}

}  // namespace

// Asks for a finished campground, while is_active_player is content with any campground and keep
// on record.
bool Players::has_campground(int32_t player) const {
    if (player < kFirstPlayer || player > kLastPlayer) return false;
    const int32_t row = records[size_t(player)].key_structures[kCampgroundSlot].structure;
    return structure_table.is_finished_of(row, player, STRUCT_CAMPGROUND);
}

bool Players::is_active_player(int32_t player) const {
    if (player < kFirstPlayer || player > kLastPlayer) return false;
    const PlayerRecord& r = records[size_t(player)];
    return r.key_structures[kKeepSlot].structure != 0 &&
           r.key_structures[kCampgroundSlot].structure != 0;
}

void Players::update_peasant_flow() {
    if (game_session.game_mode == GAME_MODE_MAP_PLAY &&
        scenario_saved_state.scenario_type == kSiegeScenario)
        return;
    for (int32_t p = kFirstPlayer; p <= kLastPlayer; ++p) {
        PlayerRecord& r = records[size_t(p)];
        if (r.lord_killed != 0) continue;
        // A decided game stops the flow in single player, but in network games the others play on
        // and so does the counter.
        if (r.game_result != 0 && !multiplayer_rules()) continue;
        r.vclock_step = counter_step(r);
        // Moves before the check for a keep and campground, so a player without them still builds
        // up a counter that acts once he has both.
        r.vclock = std::clamp(r.vclock + r.vclock_step, 0, kCounterFull);
        if (!is_active_player(p)) continue;
        if (r.vclock == kCounterFull) {
            // With no housing free or 24 peasants waiting, the counter stays full while popularity
            // holds, and a peasant comes on the first update that has room.
            if (r.pop < r.capacity && r.peasants_waiting < kMostWaiting) arrive(p);
        } else if (r.vclock == 0) {
            // Five people can still lose one, four cannot; the counter then waits at 0.
            if (r.peasants_waiting + r.workers >= kFewestToLose) leave(p);
        }
    }
}

// Takes the idle peasant with the lowest row, and turns to the workers only if there is none. Row
// 0 stands for nobody, so the searches start at 1.
void Players::send_peasant_away(int32_t player) {
    int32_t chosen = 0;
    for (int32_t row = 1; row < kChimpRows && chosen == 0; ++row) {
        const Chimp& c = chimp_table[row];
        if (live_chimp_of(c, player) && c.type == CHIMP_PEASANT) chosen = row;
    }
    if (chosen == 0) {
        int32_t best = 0;
        for (int32_t row = 1; row < kChimpRows; ++row) {
            const Chimp& c = chimp_table[row];
            if (!live_chimp_of(c, player) || c.change_flag != 0) continue;
            const int32_t rank = departure_rank(c.type);
            // Strictly greater: among equal ranks the lowest row goes, and rank 0 can never beat
            // the starting value. A healer at 23 goes before a brewer at 20.
            if (rank > best) best = rank, chosen = row;
        }
    }
    if (chosen == 0) return;
    // The chimp is taken out of its building and off its path before its work link is cleared
    // below.
    chimp_table.chimp_leave_building_if_inside(chosen);
    chimp_table.stop_chimp_path(chosen);
    Chimp& c = chimp_table[chosen];
    c.ai_status = AI_STATUS_DEAD;
    c.work_structure = 0;
    c.work_serial = 0;
}

// Returns -1 without a finished campground, 0 if the chimp already stands on its tile and 1 if it
// still has to get there. Places count from 1, the work tiles from 0.
int32_t Players::send_chimp_to_campground(int32_t row, int32_t place) {
    Chimp& c = chimp_table[row];
    if (!has_campground(c.player)) return -1;
    const int32_t camp = records[size_t(c.player)].key_structures[kCampgroundSlot].structure;
    StructureTable& st = structure_table;
    // Leaves its answer in the table's work_tile fields, which must be read before another call
    // overwrites them.
    st.get_work_tile_position(camp, place - 1);
    c.work_structure = int16_t(camp);
    c.work_serial = st[camp].serial;
    c.work_x = int16_t(st.work_tile_x);
    c.work_y = int16_t(st.work_tile_y);
    c.place_facing = int16_t(st.work_tile_facing);  // everyone there faces the fire
    return c.tile_x == st.work_tile_x && c.tile_y == st.work_tile_y ? 0 : 1;
}
