#pragma once
// What every siege engine shares, whatever it throws or pushes: the count at the start of each
// tick, the crew that walks up and vanishes into it, the capture of an unmanned engine by
// another player's engineers, the wreck that takes its hidden crew with it, and the fade of a
// disbanded engine. Each engine's routine hands over its crew size and its own looks.
#include <array>
#include <cstddef>
#include <cstdint>

#include "behaviours/soldier_words.h"
#include "chimps/chimp.h"

// The engines' states; below 100 their own, the rest shared with every routine.
enum : int16_t {
    ENGINE_READY = 0,
    ENGINE_WALKING = 1,
    ENGINE_WIND = 2,
    ENGINE_RELEASE = 4,
    ENGINE_CREW_HIDDEN = 5,  // an engineer inside his engine
    ENGINE_UNMANNED = 6,
    ENGINE_WATCH = 7,
    ENGINE_TURN = 8,
    ENGINE_RELOCATE = 9,  // a catapult or Arab ballista walking to a better spot
    ENGINE_REMOVED = 9,   // a tower engine whose tower came down
    TOWER_DOCKED = 9,
    RAM_BATTER = 107,
    ENGINE_STAND = 108,
};

// The target kinds the engines take.
enum : int16_t {
    ENGINE_TARGET_SEARCH = 3,
    ENGINE_TARGET_CHIMP = 4,
    ENGINE_TARGET_POINT = 5,
    ENGINE_TARGET_STRUCTURE = 9,
    ENGINE_TARGET_MAN_ENGINE = 16,
    ENGINE_TARGET_COW = 22,
    ENGINE_TARGET_DOCK = 23,
};

// The words of an engine's row that the record names by position only, under the names the
// engines use. Several are another type's word at the same place; the walking words are the
// soldiers' (soldier_words.h).
namespace engine {

// Below 0: ticks to wait before the next aiming attempt. The aiming service keeps the last
// wall tile aimed at in the same word, which is why it is only a wait while negative.
inline int32_t& wait_ticks(Chimp& c) {
    return c.siege_aim_tile;
}
inline int16_t& reach_tries(Chimp& c) {
    return c.behaviour_984;
}
inline int16_t& launch_cow(Chimp& c) {
    return c.combat_944;
}
inline uint8_t& queued_target_type(Chimp& c) {
    return c.behaviour_962[3];
}
// 1: look for a better firing spot.
inline int16_t& relocate(Chimp& c) {
    return c.rest_mode;
}
// The player whose per-player tile map guides the walk to a better spot.
inline int16_t& siege_map_player(Chimp& c) {
    return c.ai_target_player;
}
inline uint8_t& aim_failures(Chimp& c) {
    return reinterpret_cast<uint8_t&>(c.search_tries);
}
inline int32_t& dock_tile(Chimp& c) {
    return c.moat_site;
}
// The engine's computer group word: 22 an engineer of a computer siege's engine crews.
constexpr int16_t kSiegeCrewRole = 22;
// The siege tent raised by the siege planner for a tribe marks its engine with 3.
constexpr uint8_t kSiegeTentOrigin = 3;

}  // namespace engine

// Who may man an engine.
struct CrewRule {
    int16_t full;     // engineers it needs
    bool capture;     // ordered engineers of another player take it over when its own are not there
    bool siege_crew;  // a computer engine also takes its owner's siege crews, unordered
};

// A computer engine: its owner's slot holds no human player.
bool computer_engine(const Chimp& c);
// Where the engine's owner has no place in the player table, player 0's row stands in.
int32_t engine_owner(const Chimp& c);

// The start of every tick: counted among its owner's troops and engines, a fighter, in its
// owner's colour.
void engine_head(Chimp& c);

// Sprite n of an engine's set in direction d (blocks of eight directions).
constexpr int32_t engine_sprite(int32_t n, int32_t d) {
    return 8 * (n - 1) + 1 + d;
}
// The engine's sprite column: the view's facing, or half a turn from it.
int32_t engine_column(const Chimp& c, bool turned);

// The crew member in entry i when that row still holds the engineer who went in.
bool crew_member_present(const Chimp& engine, size_t i);

// The waiting state's crew steps: an assigned crew arriving (computer engines), else, one tick
// in sixteen, the engineers standing beside it. True when the engine is manned this tick (it is
// then ready).
bool man_engine(int32_t row, const CrewRule& rule);

// An engineer going into an engine: he fades out there, to stay inside hidden.
void fade_into_engine(Chimp& engineer);

// The hidden crew dies with a wreck: marked to be removed, each one counted in this machine's
// tallies of losses and kills. Not for a disbanded engine.
void remove_wrecked_crew(int32_t row);

// One tick of a wreck drawn by the routine: the first tick takes its crew; it stays `lasting`
// of its frame counts. True on the tick it is marked to be removed.
bool engine_wreck(int32_t row, int32_t delay, int32_t lasting);

// One tick of the disband fade: true on the tick it is marked to be removed, its loss recorded
// once when it was fully manned and not merely disbanded.
bool engine_disband_fade(int32_t row, int16_t full);

// How an engine ends: its wreck's sprite (already in its column), how long the wreck stays, its
// full crew for the loss of a disbanded engine, and whether it stood on a tower that carried it.
struct EngineEnd {
    int32_t wreck_sprite;
    int32_t delay, lasting;
    int16_t full;
    bool tower_engine;
};
// The wreck (states 111, 113, 114) and the disband fade (109, 110): true when the state was
// one of them.
bool engine_wreck_or_fade(int32_t row, const EngineEnd& end);
// The engines that never walk stand ready again at once, drawn as they stand.
void stand_instead_of_walking(Chimp& c);

// ---- What the shooting engines share --------------------------------------------------------

// A new state, its animation from the start.
void set_engine_state(Chimp& c, int16_t state);
// The body and the two layers over it, frames of the engine's set in the column (0: no layer).
void draw_engine(Chimp& c, const std::array<int32_t, 3>& frames, int32_t column);
// The tile a turning engine faces: its point order (or, from_aim, its aim point), or the middle
// of a structure target that still stands.
std::array<int32_t, 2> engine_target_tile(const Chimp& c, bool from_aim);
// A human engine's look at its orders: a queued point order is taken up, the target checked
// (a wait of `wait` ticks when there is nothing to shoot) and the tries at an unreachable one
// counted. True when it should turn to shoot.
bool human_engine_ready(int32_t row, Chimp& c, int32_t wait);
// A walking engine that has settled is ready again.
void settle_engine(int32_t row, Chimp& c);
// Standing after a passage.
void engine_stand(Chimp& c);
// A computer siege's engine walks to the nearest tile its siege map marks better, searching
// ever wider while the nearer searches gain too little.
void relocate_engine(int32_t row, Chimp& c, int32_t walk_cycle, int32_t walk_gfx);
// An unmanned engine on its tower waits and calls its crew when something comes in range.
void watch_for_targets(int32_t row, Chimp& c);
// The tower under the engine no longer carries it.
void clear_engine_mark(const Chimp& c);
// The engine's tower came down: the engine and its hidden crew go with it.
void remove_with_tower(int32_t row);
