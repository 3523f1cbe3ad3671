#pragma once
// What the troops share: the start of every tick, the decision step, walking, gathering, striking,
// blows at walls and structures, moat work, route hops, death and the kill credit. Each troop's
// routine hands over its looks and numbers; the steps below 100 stay the routine's own.
#include <array>
#include <cstdint>

#include "behaviours/soldier_words.h"
#include "behaviours/worker_states.h"

// A ranged unit's target orders: a chimp, a point, a structure, a pitch ditch.
bool is_shooting_order(int32_t target_type);

// Groups from this number on gather by the second set of unit groups (the troops hired for gold).
constexpr int16_t kSecondGroupSet = 10;

enum class SoldierGait : uint8_t {
    archer,    // plain while climbing, on a route or told to; else the relaxed walk
    spearman,  // plain unless charging
    maceman,   // plain unless charging, or near enemies outside network games
    plain,
    knight,    // plain while climbing or told to; else the relaxed walk two ticks slower a step
    burdened,  // the plain walk, a tick slower a step unless climbing or told to walk plainly
    mounted,   // the plain walk two ticks slower a step unless told to walk plainly
    stalker,   // the plain walk, the second one with enemies close
};

// What the unit does when a wall or structure tile stands in its way while it walks.
enum class WallCheck : uint8_t { every_tick, on_arrival, never };

// What the start of each tick makes of an order to set a pitch ditch alight: the units that do
// not shoot at ditches drop it at once, the bowmen once the ditch burns or has burnt out, and
// the slinger, the fire thrower and the horse archer keep it until the shot itself finds the
// ditch gone.
enum class DitchOrder : uint8_t { dropped, kept_until_alight, kept };

// Where the unit gathers and whose count it adds to there: its group's point, or the point the
// engineers share with the laddermen, the tunnelers' or the monks'. The guilds' kinds look for
// a better spot every tick (the monks every 40th, as the groups do).
enum class GatherPoint : uint8_t { group, engineers, tunnelers, monks };

// A blow at a wall or structure tile: its animation, when it sounds, and what it takes from a
// wall tile, a gate or tower, and any other structure.
struct TileBlow {
    FrameTable frames;
    int32_t base;
    int32_t delay;
    int32_t sound_frame;  // 0 silent; -1 at the end of each blow
    int32_t wall, gate_or_tower, other;
};

struct SoldierDeath {
    int32_t first_base;   // state 111
    int32_t second_base;  // state 113
    int32_t other_base;   // states 114..116, and 112 for those that do not fall
    int32_t fall_base;    // 0: a ladder pushed down kills it without a fall
};

struct SoldierLooks {
    int16_t type;
    int16_t group;                // where it gathers
    int16_t last_state;           // states above it are left alone
    int16_t wait_step;            // -1: never waits for the attack
    int16_t dig_step, fill_step;  // aliases of 124 and 125; -1 none
    bool ranged;
    bool resets_idle_anim;  // the decision step restarts the idle animation
    bool walks_while_fading;
    SoldierGait gait;
    WallCheck wall_check;
    bool fills_under_task;  // a wall met under the moat-filling task is filled, not hit
    int32_t climb_sprite;   // 0: the climb is not drawn by the routine
    int32_t dig_base;       // digging and filling, drawn in eight directions
    TileBlow blow;
    SoldierDeath death;
    GatherPoint gather_point = GatherPoint::group;
    int16_t also_counted = -1;  // a second group whose gathering count the unit adds to
    int16_t walk_cycle = 16;    // the walk's frame cycle
    // A computer's unit at a wall tile deep in the target castle only looks for a way through a
    // gate and otherwise keeps hitting, as the archer does; the others first ask for another
    // siege target and stop when neither is found.
    bool gate_only_at_walls = false;
    int16_t gather_penalty = 0;  // the extra ticks a step while it walks to its gathering spot
    DitchOrder ditch_order = DitchOrder::dropped;
};

// The start of every tick: counted among the owner's troops, marked a fighter, given a tribe
// when a computer's lone unit. False when the state lies beyond the routine's last.
bool soldier_prologue(int32_t row, const SoldierLooks& looks);
// Counted among the owner's troops and marked a fighter (also for troops without a routine).
void count_soldier(Chimp& c);
// Under the moat-filling task a wall in the way is the moat site on that tile: the unit fills
// it and counts as one of its diggers.
void enter_moat_filling_on_task(int32_t row);

enum class Decision : uint8_t {
    done,   // a step was chosen
    shoot,  // a ranged unit has a target: the fire cycle starts
    own,    // the type's own choice of idle, alert or special step
};
// The decision step up to the type's own choice.
Decision soldier_decide(int32_t row, const SoldierLooks& looks);
// A ranged unit with something to shoot takes up its bow, unless its target was lost and it
// walks back to its order; it may first walk to a better spot on a tower.
void soldier_take_aim(int32_t row);

// The shared states (walking, gathering, blows at tiles, moat work, climbs, standing, route
// hops, the change of type and death): true when the state was one of them.
bool run_soldier_state(int32_t row, const SoldierLooks& looks);

// One tick of a strike: the hurt sound of the fight target on the hurt frame; false at its end,
// when the unit has returned to its order or strikes again.
bool play_strike(int32_t row, FrameTable frames, int32_t base, int32_t delay, int32_t hurt_frame);

// The waiting step's pose: facing the first signpost; the routine plays its animation once.
void soldier_wait(int32_t row, int32_t delay);
// The end of an idle or alert animation: back to the decision step, spread from others.
void soldier_animation_over(int32_t row);
// A ranged unit's idle or alert animation is cut short, once per order, by a target order.
bool target_order_arrived(Chimp& c);

// The rally finder of the unit's gathering point: true when it walks to a better spot.
bool walk_to_rally_spot(int32_t row, const SoldierLooks& looks);
// The corpse fades out and is removed with its owner's loss and its killer's credit, unless it
// was disbanded; true on the tick it is removed.
bool soldier_corpse(int32_t row);
// Death states: the fall from a pushed ladder or the death table of the state.
void soldier_die(int32_t row, const SoldierDeath& death);
// A death drawn in one direction from its own table, base, end sprite and pace.
struct DeathPose {
    FrameTable frames;
    int32_t base, end_sprite, delay;
};
// The death states by their poses: state 111, state 113, and every other (112 included).
void soldier_die_posed(int32_t row, const std::array<DeathPose, 3>& poses);
// The loss of a unit recorded as the corpse's removal records it (the local tallies only when
// `with_kill` is false).
void credit_soldier_loss(int32_t row, bool with_kill);

// The unit's tribe withdraws off the map: its members die where they stop.
bool tribe_leaving_map(const Chimp& c);
// The owner has enemy fighters in the field.
bool owner_has_enemies(const Chimp& c);
// The owner's attack or invasion is being prepared.
bool attack_pending(const Chimp& c);
// The walk's sprites and pace by the unit's gait and slow start.
void set_soldier_walk_fields(Chimp& c, const SoldierLooks& looks);
// Walking (AI_STATUS_WALK and the types' own aliases of it).
void soldier_walk(int32_t row, const SoldierLooks& looks);
// The fighters in armour or with blades of their own, on whom a sword rings.
bool is_armed_fighter(int32_t type);
// The unit's attack order in the way, under the moat-filling task or not, as its walk meets it.
bool soldier_meets_wall(int32_t row, const SoldierLooks& looks);
// A blow at a wall or structure tile is over: after a fall the unit goes on to the next target,
// else a computer's unit may give up the tile.
void soldier_blow_landed(int32_t row, bool wall, bool fell, const SoldierLooks& looks);
// The ladder-push and moat-warning speech pauses (real time; they gate sounds only).
bool speech_pause_over(uint32_t& stamp, uint32_t pause_ms);
// The troops' warnings' last moments, one per warning: spearmen's and slaves' moat warnings
// apart, and the assassins' hooks caught on the local walls. Like every speech pause of the
// troops they are the program's, kept from one game to the next.
struct TroopWarningStamps {
    uint32_t spearmen_moat, slaves_moat, assassin_hook;
};
extern TroopWarningStamps troop_warning_stamps;
