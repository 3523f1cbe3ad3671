// The animals that bite, and the bear. A wolf picks a prey, chases it and bites; a hungry pack
// widens its hunt to people, a released one goes for people at once. The bear only rests and
// walks with its pack. The hunter's dog keeps to its hut and follows its master on the hunt. The
// war dogs of a cage wait in their pens, come out when enemies gather near and go back in when
// none are left.
#include <array>

#include "behaviours/animal_states.h"
#include "behaviours/behaviour_table.h"
#include "chimps/tribe_table.h"
#include "engine/core/random_table.h"
#include "engine/sound/fx_manager.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/frame_runs.h"
#include "structures/structure_table.h"
#include "world/map_search.h"

namespace {

constexpr int32_t kPlainWalk = 1, kRunWalk = 129, kSprintWalk = 257;
constexpr int32_t kCarcassTicks = 50;
// A stopping animal counts as standing on a whole tile once its sub_step has reached 8; the states
// that break off a walk wait for that before they change.
constexpr int32_t kWholeTile = 8;

// ---- The chase, shared by the wolf and the beast ----

struct ChaseLooks {
    // The trot look and its delay serve the first steps of a long route. The run look has no delay
    // of its own here, because chase gives it a fixed 1.
    int32_t trot_walk;
    int16_t trot_delay;
    int32_t run_walk;
};

// The serial is compared as well as the row, since a row can be given to another animal after the
// first has gone. Prey that is dying or has gone inside a building no longer counts as there.
bool prey_still_there(const Chimp& c) {
    if (!ChimpTable::valid_row(c.target_chimp)) return false;
    const Chimp& p = chimp_table[c.target_chimp];
    return p.status == CHIMP_STATUS_ALIVE && p.serial == c.target_serial && p.dying == 0 &&
           p.inside_building == 0;
}

// Runs once a tick while the animal hunts. rest_mode means that a route still has to be ordered:
// the prey is checked only then, and a failed check or a failed order clears target_chimp, which
// ends the chase just below. Between orders the animal follows the route it has, even if the prey
// has moved.
void chase(int32_t row, Chimp& c, const ChaseLooks& looks) {
    c.anim_mode = 16;
    c.base_move_delay = 2;
    c.anim_frame_no = 0;
    if (c.rest_mode) {
        c.rest_mode = 0;
        const bool ordered = prey_still_there(c) &&
                             chimp_table.chimp_move_to(row, chimp_table.tile_x(c.target_chimp),
                                                       chimp_table.tile_y(c.target_chimp), 0);
        if (!ordered) c.target_chimp = 0;
    }
    // This also catches a target cleared elsewhere. State 0 sends the animal back to its choice on
    // the next tick, and the return keeps the walking looks from being set for an animal that has
    // given up.
    if (c.target_chimp == 0) {
        c.prey = 0;
        c.idle_anim = int16_t(c.random & 1);
        c.ai_status = 0;
        return;
    }
    // A long chase starts at a trot.
    if (c.route_index < 4 && c.route_length > 8) {
        // A route of 9 steps is trotted while route_index is 0 to 3 and run from 4 on; a route of
        // 8 is run from the start. Each new order is judged afresh by its own length.
        c.gfx_base = looks.trot_walk;
        c.base_move_delay = looks.trot_delay;
        c.extra_steps = 0;
    } else {
        c.gfx_base = looks.run_walk;
        c.base_move_delay = 1;
        c.extra_steps = 1;
        c.walk_countdown_654 = 0;
    }
    // The prey has moved on: the way to it is found again.
    if (chimp_table.chimp_is_settled(row)) c.rest_mode = 1;
}

// Called every tick until the animal stands on a whole tile. At sub_step 5 the path is stopped but
// the state stays; the state goes to 0 only at 8 or more, so no new choice is made between two
// tiles.
void halt(int32_t row, Chimp& c) {
    chimp_table.stop_chimp_path(row);
    if (c.sub_step >= kWholeTile) c.ai_status = 0;
}

// The pack's walk, fast while it flees the killing of one of its own.
struct PackWalk {
    // The calm set is used with a delay of 3, the fleeing set with a delay of 1. The cycle goes
    // into anim_mode in both cases.
    int32_t calm_walk;
    int16_t calm_extra;
    int32_t fleeing_walk;
    int16_t fleeing_extra;
    int32_t cycle;
};
// Sets the looks again on every tick, so a change of the pack's alarm shows in the middle of a
// walk. It returns true once the animal is settled and leaves the next state to the caller. An
// animal without a pack walks calmly.
bool pack_walk(int32_t row, Chimp& c, const PackWalk& w) {
    const Tribe* pack = pack_of(c);
    c.anim_mode = w.cycle;
    if (!pack || pack->alarm == 0) {
        c.gfx_base = w.calm_walk;
        c.base_move_delay = 3;
        c.extra_steps = w.calm_extra;
    } else {
        c.gfx_base = w.fleeing_walk;
        c.base_move_delay = 1;
        c.extra_steps = w.fleeing_extra;
        c.walk_countdown_654 = 0;
    }
    return chimp_table.chimp_is_settled(row);
}

// A fall, then the carcass, the corpse and the row freed.
struct Deaths {
    // The dying table with its base and end serves AI_STATUS_DYING; the other set serves the
    // remaining states that falling accepts. Delay and sound are shared by both.
    FrameTable dying, other;
    int32_t dying_base, dying_end, other_base, other_end;
    int32_t delay;
    int32_t sound;
    int32_t other_sound_index = 1;  // where the other deaths sound; the first at index 1
};
void fall_then_carcass(Chimp& c, const Deaths& d) {
    // The kind of fall is read from the state on each tick, so the state has to stay unchanged
    // until play_death reports the end. Only then does the animal become a carcass, with its
    // counter at zero.
    const bool first = c.ai_status == AI_STATUS_DYING;
    sound_at_index(c, first ? 1 : d.other_sound_index, d.sound);
    const bool more = first ? play_death(c, d.dying, d.dying_base, d.dying_end, d.delay)
                            : play_death(c, d.other, d.other_base, d.other_end, d.delay);
    if (more) return;
    c.ai_status = AI_STATUS_CARCASS;
    c.state_counter = 0;
}

// The states after a fall: true when the state was one of them.
bool lying_dead(Chimp& c, const Deaths& d) {
    // The carcass and the corpse are tested before falling, so each stage has its own handler.
    // False means a state that has nothing to do with death, which the callers hand to
    // unknown_state.
    if (c.ai_status == AI_STATUS_CARCASS) {
        lie_as_carcass(c, kCarcassTicks);
    } else if (c.ai_status == AI_STATUS_DEAD) {
        fade_as_corpse(c);
    } else if (falling(c)) {
        fall_then_carcass(c, d);
    } else {
        return false;
    }
    return true;
}

// The way out for a state number that the animal has no case for: its path is dropped and it
// chooses again on the next tick.
void unknown_state(int32_t row, Chimp& c) {
    c.ai_status = 0;
    chimp_table.stop_chimp_path(row);
}

// ---- Wolf ----

constexpr auto kWolfStandUp = frame_runs<49>({{24, 1, 2}});
// A run gives first frame, last frame and repeats. Here 24 frames twice each make 48 entries, and
// the size of 49 leaves room for the closing 0. Whoever changes a run must change the size with
// it.
constexpr auto kWolfLieDown = frame_runs<49>({{1, 24, 2}});
constexpr auto kWolfLying = frame_runs<19>({hold_frame(24, 18)});
// Looking about: two frames in turn, 104 entries.
constexpr std::array<int8_t, 105> kWolfLooking = [] {
    // The array starts zeroed and the loop stops one short, so entry 104 stays 0 as the end mark.
    // Entries 0 to 103 hold 5 at even places and 4 at odd ones.
    std::array<int8_t, 105> t{};
    for (size_t i = 0; i + 1 < t.size(); ++i)
        t[i] = int8_t(i % 2 == 0 ? 5 : 4);
    return t;
}();
constexpr auto kWolfBite = frame_runs<15>({{1, 14}});
constexpr int32_t kWolfLyingBase = 368, kWolfLyingEnd = 392, kWolfLookBase = 688;
constexpr int32_t kWolfBiteBase = 249;
// The values follow the order of the struct: the dying fall runs from 416 to 440, the other from
// 392 to 416, with delay 2 and sound 95. The sound index is left at its default of 1.
const Deaths kWolfDeaths = {kStandardDeath, kStandardDeath, 416, 440, 392, 416, 2, 95};
const PackWalk kWolfWalk = {kPlainWalk, 0, kRunWalk, 2, 16};
const ChaseLooks kWolfChase = {kPlainWalk, 3, kRunWalk};
constexpr int32_t SOUND_WOLF_BITES = 225;
// Counted down by one in each update_wolf, so after a bite a wolf looks for no prey during about
// 1000 of its ticks, unless its pack is released.
constexpr int16_t kBiteCooldown = 1000;
constexpr uint32_t kWolfWarningGapMs = 90000;
// The pack's hunger: how far the wolves look and for whom.
constexpr int32_t kHungerForAnimals = 10, kHungerForPeople = 3000;
// The ranges belong to the three stages of wolf_prey: 25 for animals, 50 once hunger lets in
// people, 200 for a released pack.
constexpr int32_t kAnimalRange = 25, kPeopleRange = 50, kReleasedRange = 200;

// Returns the row of a prey, or 0 for none. The hunger counter belongs to the pack and goes up
// once for each wolf that asks, so three wolves choosing in the same tick add 3. A wolf that is
// cooling down, has no pack or has a release request pending adds nothing.
int32_t wolf_prey(Chimp& c) {
    Tribe* pack = pack_of(c);
    // A released pack is not held up here, because update_wolf clears both the cooldown and the
    // request before the states run.
    if (hunt_cooldown(c) > 0 || !pack || pack->release_request != 0) return 0;
    if (pack->released) return chimp_table.find_prey_chimp(kReleasedRange, 1, c.tile_x, c.tile_y);
    // The tribe record keeps the pack's hunger in the word its clock also counts.
    const int32_t hunger = ++pack->pack_clock;
    // A count of 9 finds nothing, 10 to 2999 looks for animals within 25 tiles, and from 3000 on
    // people are looked for within 50.
    if (hunger < kHungerForAnimals) return 0;
    if (hunger < kHungerForPeople)
        return chimp_table.find_prey_chimp(kAnimalRange, 0, c.tile_x, c.tile_y);
    return chimp_table.find_prey_chimp(kPeopleRange, 1, c.tile_x, c.tile_y);
}

// Reached after every finished rest, look or walk, so this is where a wolf gets its chance to
// hunt. When the hunt cannot start, it rests for one sequence and then comes back here.
void wolf_choose(int32_t row, Chimp& c) {
    c.anim_mode = 0;
    turn_toward_leader(row);
    if (!chimp_table.start_hunting_chimp(row, wolf_prey(c))) c.ai_status = ANIMAL_REST;
}

// Called every tick of the strike; everything below the early return happens once, when the bite
// sequence has ended.
void wolf_bite(int32_t row, Chimp& c) {
    c.frame_delay = 2;
    c.anim_mode = 0;
    sound_at_index(c, 1, SOUND_WOLF_BITES);
    if (play_sequence(c, kWolfBite, kWolfBiteBase, kWolfBiteBase, 8)) return;
    // Steps 0, 1, 2, 3, 4 and then back to 1, so 0 does not come round again here.
    c.idle_anim = int16_t(c.idle_anim >= 4 ? 1 : c.idle_anim + 1);
    c.anim_frame_no = 0;
    // Taken before the order is resumed, so that the warning below does not depend on what that
    // call does to fight_target.
    const int32_t bitten = c.fight_target;
    chimp_table.resume_chimp_order_if_free(row);
    hunt_cooldown(c) = kBiteCooldown;
    // One wolf's bite sets the hunger of the whole pack back to zero, and it must climb to 10
    // again before any of them finds prey. The cooldown above holds only the wolf that bit.
    if (Tribe* pack = pack_of(c)) pack->pack_clock = 0;
    const bool ours =
        ChimpTable::valid_row(bitten) && chimp_table.owner(bitten) == net_session.local_slot;
    // The pause is asked only when the bitten one belongs to the local player, so bites on others
    // never touch it. The gap is 90 seconds.
    if (ours && wolf_warning_pause.due(kWolfWarningGapMs))
        fx_manager.play_speech_file("General_Warning17.wav");
}

// Lying down, then lying a while; the next time the other way of lying.
void lie_down_then_lie(Chimp& c, FrameTable down, FrameTable lying, int32_t base, int32_t end,
                       int32_t directions) {
    // The first pass plays the lying down and sets seated; later passes play the lying. Each pass
    // ends in state 0, so between two sequences the animal goes through its choice and can break
    // off its rest.
    const bool more = c.seated ? play_sequence(c, lying, base, end, directions)
                               : play_sequence(c, down, base, end, directions);
    if (more) return;
    c.idle_anim = int16_t(c.idle_anim >= 1 ? 0 : c.idle_anim + 1);
    c.seated = 1;
    c.ai_status = 0;
    c.anim_frame_no = 0;
}

void wolf_states(int32_t row, Chimp& c) {
    switch (c.ai_status) {
        case 0:
            wolf_choose(row, c);
            return;
        case AI_STATUS_CHASE_PREY:
            chase(row, c, kWolfChase);
            return;
        case AI_STATUS_STRIKE:
            // A frame number left over from a longer sequence, say 60 from the looking about,
            // would lie far beyond the 14 frames of the bite, so the bite starts from its
            // beginning.
            if (c.anim_frame_no > 50) c.anim_frame_no = 0;
            wolf_bite(row, c);
            return;
        case ANIMAL_REST:
            c.anim_mode = 0;
            c.frame_delay = 3;
            grazing(c) = 0;
            lie_down_then_lie(c, kWolfLieDown, kWolfLying, kWolfLyingBase, kWolfLyingEnd, 1);
            return;
        case ANIMAL_WATCH:
            c.anim_mode = 0;
            c.frame_delay = 2;
            grazing(c) = 0;
            if (!play_sequence(c, kWolfLooking, kWolfLookBase, kWolfLookBase + 40, 8)) {
                c.ai_status = 0;
                c.anim_frame_no = 0;
            }
            return;
        case AI_STATUS_WALK:
        case AI_STATUS_WANDER:
            // While standing_up returns true the wolf is still getting to its feet, and pack_walk
            // is not reached, so a lying wolf does not slide along its path.
            if (standing_up(c, {kWolfStandUp, kWolfLyingBase, kWolfLyingBase, 1},
                            (c.random & 7) + 1, int16_t(c.random & 1))) {
                c.anim_mode = 0;
                return;
            }
            if (pack_walk(row, c, kWolfWalk)) {
                c.idle_anim = int16_t(c.random & 1);
                c.ai_status = 0;
            }
            return;
        case ANIMAL_HALT:
            halt(row, c);
            return;
        // Only the beast plays anything in this state. A wolf put into it goes straight back to
        // its choice.
        case ANIMAL_LIE:
            c.ai_status = 0;
            return;
        default:
            if (!lying_dead(c, kWolfDeaths)) unknown_state(row, c);
    }
}

// ---- Bear ----

constexpr auto kBearSettle = frame_runs<23>({{1, 22}});
// The settling in reverse, from 22 down to 1, so the bear rises through the same frames it sat
// down by.
constexpr auto kBearStandUp = frame_runs<23>({{22, 1}});
// Each seated sequence begins and ends on frame 23, the one after the last settling frame, so any
// of them can follow the settling or one another. This one holds 23 for 20 entries, goes up to 28,
// holds it for 59 and comes back: 89 entries and the end mark.
constexpr auto kBearSeated0 =
    frame_runs<90>({hold_frame(23, 20), {24, 28}, hold_frame(28, 59), {27, 23}});
constexpr auto kBearSeated1 =
    frame_runs<59>({hold_frame(23, 10), {24, 28}, hold_frame(28, 38), {27, 23}});
constexpr auto kBearSeated2 =
    frame_runs<91>({hold_frame(23, 20), {24, 33}, hold_frame(33, 50), {32, 23}});
constexpr auto kBearSeated3 =
    frame_runs<60>({hold_frame(23, 10), {24, 33}, hold_frame(33, 29), {32, 23}});
const std::array<FrameTable, 4> kBearSeated = {kBearSeated0, kBearSeated1, kBearSeated2,
                                               kBearSeated3};
constexpr auto kBearDying = frame_runs<73>({{1, 25}, hold_frame(25, 47)});
constexpr auto kBearOtherDeath = frame_runs<68>({{1, 20}, hold_frame(20, 47)});
constexpr int32_t kBearLooks = 192;
// The last value puts the sound of the other deaths at index 2, while the dying fall keeps index
// 1.
const Deaths kBearDeaths = {kBearDying, kBearOtherDeath, 225, 250, 250, 270, 4, 245, 2};
// Both looks are the same plain walk; a fleeing bear is faster only through its delay of 1 instead
// of 3 and one extra step.
const PackWalk kBearWalk = {kPlainWalk, 0, kPlainWalk, 1, 24};
constexpr int32_t kBearWaitSpread = 20;
constexpr int32_t SOUND_BEAR_FALLS = 91, kBearFallFrame = 17;

// The wait is written anew on each tick of the rest, so the value of the last tick counts. With
// random 45 and turn 1000 it is 1045 % 20 = 5. The unsigned cast keeps it within 0 to 19 even for
// a negative sum.
void bear_rest(Chimp& c) {
    c.anim_mode = 0;
    c.frame_delay = 6;
    grazing(c) = 0;
    // The wait before the next rest spreads a pack's bears over the ticks.
    c.state_counter = int16_t(uint32_t(c.random + game_session.turn) % kBearWaitSpread);
    // The mask keeps the index within the four tables whatever idle_anim holds, a negative value
    // included.
    const bool more =
        c.seated ? play_sequence(c, kBearSeated[size_t(c.idle_anim & 3)], kBearLooks, kBearLooks, 1)
                 : play_sequence(c, kBearSettle, kBearLooks, kBearLooks, 1);
    if (more) return;
    c.idle_anim = int16_t(c.idle_anim >= 3 || c.idle_anim < 0 ? 0 : c.idle_anim + 1);
    c.seated = 1;
    c.ai_status = 0;
    c.anim_frame_no = 0;
}

void bear_states(int32_t row, Chimp& c) {
    switch (c.ai_status) {
        case 0:
            // The wait left by bear_rest is spent here: a counter of 5 takes five ticks, and on
            // the sixth the bear turns and rests again. The walking states do not look at the
            // counter.
            if (c.state_counter > 0) {
                --c.state_counter;
                return;
            }
            turn_toward_leader(row);
            c.anim_frame_no = 0;
            c.ai_status = ANIMAL_REST;
            return;
        case ANIMAL_REST:
            bear_rest(c);
            return;
        case AI_STATUS_WALK:
        case AI_STATUS_WANDER:
            if (standing_up(c, {kBearStandUp, kBearLooks, kBearLooks, 1}, 2, 0)) {
                c.anim_mode = 0;
                return;
            }
            if (pack_walk(row, c, kBearWalk)) {
                c.idle_anim = int16_t(c.random & 1);
                c.ai_status = 0;
            }
            return;
        default:
            break;
    }
    // Only the deaths numbered between dying and carcass make this second sound. The frame is
    // tested before lying_dead, which plays the fall on and may change the state.
    if (c.ai_status > AI_STATUS_DYING && c.ai_status < AI_STATUS_CARCASS &&
        frame_reached(c, kBearFallFrame))
        play_at_chimp(c, SOUND_BEAR_FALLS);
    // A bear never bites: one made to strike goes back to its choice.
    if (!lying_dead(c, kBearDeaths)) unknown_state(row, c);
}

// ---- Dog ----

enum : int16_t {
    // These numbers share ai_status with the common AI_STATUS values, and dog_states has cases for
    // both, so a new one must differ from them all. Choosing has to stay 0, the state
    // unknown_state resets to.
    DOG_CHOOSE = 0,
    DOG_SEATED = 1,
    DOG_ALERT = 2,
    DOG_BESIDE_MASTER = 3,
    DOG_TROTTING = 4,
    DOG_RUNNING = 5,
    DOG_WATCHING_SHOT = 6,
    DOG_TO_THE_KILL = 7,
    DOG_ROAMING_AFTER_KILL = 8,
    DOG_GOING_HOME = 9,
    DOG_ERRAND = 10,
};
// The hunter's steps the dog follows.
enum : int16_t {
    // Compared with the master's ai_status, never with the dog's own. The same number means
    // different things on the two: 10 is shooting for the hunter and the errand for the dog.
    HUNTER_STALKING = 1,
    HUNTER_TURNING = 9,
    HUNTER_SHOOTING = 10,
    HUNTER_TO_THE_KILL = 11
};
// The five seated sequences differ only in how long frame 1 is held, from 60 to 160 entries. This
// one has 60 + 7 + 26 + 7 = 100 entries and the end mark.
constexpr auto kDogSeated0 =
    frame_runs<101>({hold_frame(1, 60), {2, 8}, hold_frame(8, 26), {7, 1}});
constexpr auto kDogSeated1 =
    frame_runs<121>({hold_frame(1, 80), {2, 8}, hold_frame(8, 26), {7, 1}});
constexpr auto kDogSeated2 =
    frame_runs<151>({hold_frame(1, 110), {2, 8}, hold_frame(8, 26), {7, 1}});
constexpr auto kDogSeated3 =
    frame_runs<181>({hold_frame(1, 140), {2, 8}, hold_frame(8, 26), {7, 1}});
constexpr auto kDogSeated4 =
    frame_runs<201>({hold_frame(1, 160), {2, 8}, hold_frame(8, 26), {7, 1}});
const std::array<FrameTable, 5> kDogSeated = {kDogSeated0, kDogSeated1, kDogSeated2, kDogSeated3,
                                              kDogSeated4};
constexpr auto kDogWaiting = frame_runs<32>({{1, 16}, {15, 1}});
constexpr auto kDogAlert = frame_runs<6>({{1, 5}});
constexpr auto kDogErrand = frame_runs<49>({{1, 20, 2}, hold_frame(20, 2), hold_frame(1, 6)});
constexpr auto kDogBite =
    std::to_array<int8_t>({1, 1, 1, 2, 3, 2, 1, 1, 1, 2, 2, 3, 3, 2, 2, 1, 1, 0});
constexpr auto kDogDying = frame_runs<64>({{1, 24}, hold_frame(24, 39)});
constexpr auto kDogOtherDeath = frame_runs<53>({{1, 2, 2}, hold_frame(3, 3), hold_frame(4, 45)});
constexpr int32_t kDogSeatedBase = 408, kDogWaitingBase = 233, kDogAlertBase = 361;
constexpr int32_t kDogErrandBase = 461, kDogBiteBase = 241, kDogFadingSprite = 409;
constexpr int32_t SOUND_BARK = 78, SOUND_PANT = 80, SOUND_ERRAND = 81, SOUND_DOG_DIES = 79;
constexpr int32_t kDogAlertWithin = 200;
// Compared with the route before its last step is cut: a route of 8 is trotted, one of 9 is run.
constexpr int32_t kShortTrot = 9;
constexpr int32_t kDogRoamClass = 3, kDogAfterKillClass = 2;

// Null when the structure in that slot no longer carries the serial the dog was given, so a new
// building in the same slot is not taken for the dog's hut.
Structure* hut_of(const Chimp& c) {
    return structure_table.matches(c.work_structure, c.work_serial)
               ? &structure_table[c.work_structure]
               : nullptr;
}

// The dog lives only while its hut stands, works and keeps its hunter; its master is he.
int32_t master_of(Chimp& c) {
    // Returns 0 as soon as one link fails: no hut, hut switched off, no valid first worker, or a
    // worker row whose serial has changed. update_dog then removes the dog in the same tick.
    Structure* hut = c.work_structure != 0 ? hut_of(c) : nullptr;
    if (!hut || hut->switched_off != 0) return 0;
    const int32_t hunter = hut->worker[0];
    if (!ChimpTable::valid_row(hunter) || chimp_table.serial(hunter) != hut->worker_serial[0])
        return 0;
    // Each successful call counts the dog at its hut, so this must be called once per dog and tick
    // and not used as a plain lookup.
    ++hut->animals_seen;
    return hunter;
}

void go_home(int32_t row, Chimp& c) {
    chimp_table.chimp_move_to(row, c.work_x, c.work_y, 0);
    c.ai_status = DOG_GOING_HOME;
}

// Heads for the tile where the master stands now. The route does not follow him; a new one is
// ordered when the dog next looks at his step. Both callers cut the route by 1 afterwards.
void walk_to_master(int32_t row, const Chimp& master) {
    chimp_table.chimp_move_to(row, master.tile_x, master.tile_y, 0);
}

// The deer the master shot at, still dying where it fell: the dog runs to it.
bool to_the_kill(int32_t row, Chimp& c, const Chimp& master) {
    // The master keeps the deer's row in shot_target and its serial in object_serial. Both must
    // still fit and the deer must be dying, otherwise the caller sends the dog home.
    const int32_t deer = master.shot_target;
    if (!ChimpTable::valid_row(deer) || chimp_table.serial(deer) != master.object_serial ||
        !chimp_table.dying(deer))
        return false;
    chimp_table.chimp_move_to(row, chimp_table.tile_x(deer), chimp_table.tile_y(deer), 0);
    c.ai_status = DOG_TO_THE_KILL;
    return true;
}

// What the dog does next by its master's step, once its own sequence has ended.
void follow_master(int32_t row, Chimp& c, const Chimp& master, bool watching) {
    switch (master.ai_status) {
        case HUNTER_STALKING:
            // A dog that was watching the shot does not set off after a master who stalks again;
            // it goes through its own choice first.
            if (watching) break;
            walk_to_master(row, master);
            if (c.route_length < kShortTrot) {
                c.ai_status = DOG_TROTTING;
            } else {
                c.ai_status = DOG_RUNNING;
                play_at_chimp(c, SOUND_BARK);
            }
            chimp_table.cut_chimp_path(row, 1);
            return;
        case HUNTER_TURNING:
        case HUNTER_SHOOTING:
            c.ai_status = DOG_WATCHING_SHOT;
            // Restarting the frames lets the watching repeat for as long as the hunter turns or
            // shoots.
            c.anim_frame_no = 0;
            return;
        case HUNTER_TO_THE_KILL:
            if (!to_the_kill(row, c, master)) go_home(row, c);
            return;
        default:
            break;
    }
    c.ai_status = DOG_CHOOSE;
}

void run_gait(Chimp& c, int16_t delay, int16_t extra) {
    c.gfx_base = kRunWalk;
    c.anim_mode = 14;
    c.base_move_delay = delay;
    c.extra_steps = extra;
}

void dog_choose(int32_t row, Chimp& c) {
    c.anim_mode = 0;
    if (c.fading) c.gfx_no = kDogFadingSprite;
    // One value in four sends the dog roaming. If no path can be planned, it falls through and
    // sits or stands alert like the rest.
    if ((random_table.secondary_value & 3) == 0) {
        if (chimp_table.plan_chimp_path(row, kDogRoamClass, 1, 1)) {
            c.ai_status = AI_STATUS_WANDER;
            return;
        }
    }
    // A distance of 0 does not alert the dog; 1 to 200 does, and 201 leaves it seated.
    c.ai_status = c.enemyD >= 1 && c.enemyD <= kDogAlertWithin ? DOG_ALERT : DOG_SEATED;
    c.anim_frame_no = 0;
}

bool master_hunting(const Chimp& master) {
    const int32_t s = master.ai_status;
    return s == HUNTER_STALKING || s == HUNTER_TURNING || s == HUNTER_SHOOTING ||
           s == HUNTER_TO_THE_KILL;
}

void dog_at_master(int32_t row, Chimp& c, const Chimp& master) {
    switch (c.ai_status) {
        case DOG_SEATED:
            c.frame_delay = 2;
            // Tested on every tick, so a seated dog gets up in the middle of its sequence when the
            // hunt begins. It trots here whatever the length of the route.
            if (master.ai_status == HUNTER_STALKING) {
                c.ai_status = DOG_TROTTING;
                walk_to_master(row, master);
                chimp_table.cut_chimp_path(row, 1);
                return;
            }
            if (play_sequence(c, kDogSeated[size_t(c.idle_anim < 0 ? 0 : c.idle_anim % 5)],
                              kDogSeatedBase, kDogSeatedBase, 1))
                return;
            c.idle_anim = int16_t(c.idle_anim >= 4 ? 0 : c.idle_anim + 1);
            c.ai_status = DOG_CHOOSE;
            return;
        // The master's step is read only when the 31 waiting frames are over, so the dog can lag
        // behind him by up to one sequence.
        case DOG_BESIDE_MASTER:
            c.frame_delay = 2;
            if (play_sequence(c, kDogWaiting, kDogWaitingBase, kDogWaitingBase + 8, 8)) return;
            c.idle_anim = int16_t(c.idle_anim >= 4 ? 0 : c.idle_anim + 1);
            c.anim_frame_no = 0;
            follow_master(row, c, master, false);
            return;
        case DOG_WATCHING_SHOT:
            if (play_sequence(c, kDogAlert, kDogAlertBase, kDogAlertBase + 8, 8)) return;
            c.anim_frame_no = 0;
            follow_master(row, c, master, true);
            return;
        case AI_STATUS_WANDER:
            run_gait(c, 2, 1);
            // A roaming dog breaks off when the hunt is on, but takes up its place only once it
            // stands on a whole tile. Until then this branch runs again every tick.
            if (master_hunting(master)) {
                chimp_table.stop_chimp_path(row);
                if (c.sub_step >= kWholeTile) c.ai_status = DOG_BESIDE_MASTER;
                return;
            }
            if (chimp_table.chimp_step_idle(row)) c.ai_status = DOG_CHOOSE;
            return;
        default:
            break;
    }
}

// Each state sets its gait on every tick and moves on only when the walk has ended. After a kill
// the dog runs to the deer, roams once near it, then goes home or does its errand first.
void dog_walks(int32_t row, Chimp& c) {
    switch (c.ai_status) {
        case DOG_TROTTING:
            c.gfx_base = kPlainWalk;
            c.anim_mode = 8;
            c.base_move_delay = 2;
            if (chimp_table.chimp_is_settled(row)) c.ai_status = DOG_BESIDE_MASTER;
            return;
        case DOG_RUNNING:
            run_gait(c, 1, 1);
            if (chimp_table.chimp_is_settled(row)) c.ai_status = DOG_BESIDE_MASTER;
            return;
        case DOG_TO_THE_KILL:
            run_gait(c, 1, 3);
            if (!chimp_table.chimp_is_settled(row)) return;
            if (chimp_table.plan_chimp_path(row, kDogAfterKillClass, 1, 0)) {
                c.ai_status = DOG_ROAMING_AFTER_KILL;
                play_at_chimp(c, SOUND_BARK);
            } else {
                c.ai_status = DOG_CHOOSE;
            }
            return;
        case DOG_ROAMING_AFTER_KILL:
            run_gait(c, 2, 1);
            if (!chimp_table.chimp_step_idle(row)) return;
            // load counts the roams and is kept from one hunt to the next. The first roam makes it
            // 1 and the dog goes home; the second makes it 2, which resets it and brings the
            // errand. So every second roam has one.
            if (++c.load > 1) {
                c.load = 0;
                c.ai_status = DOG_ERRAND;
                c.anim_frame_no = 0;
                play_at_chimp(c, SOUND_ERRAND);
            } else {
                go_home(row, c);
            }
            return;
        case DOG_GOING_HOME:
            run_gait(c, 2, 1);
            if (!chimp_table.chimp_is_settled(row)) return;
            c.ai_status = DOG_CHOOSE;
            play_at_chimp(c, SOUND_PANT);
            return;
        default:
            break;
    }
}

// The master passed in has been checked by master_of in this same tick. States with no case here
// are either a fall, handled after the switch, or unknown.
void dog_states(int32_t row, Chimp& c, const Chimp& master) {
    switch (c.ai_status) {
        case DOG_CHOOSE:
            dog_choose(row, c);
            return;
        case DOG_ALERT:
            if (!play_sequence(c, kDogAlert, kDogAlertBase, kDogAlertBase + 8, 8)) {
                c.ai_status = DOG_CHOOSE;
                c.anim_frame_no = 0;
            }
            return;
        case DOG_SEATED:
        case DOG_BESIDE_MASTER:
        case DOG_WATCHING_SHOT:
        case AI_STATUS_WANDER:
            dog_at_master(row, c, master);
            return;
        case DOG_TROTTING:
        case DOG_RUNNING:
        case DOG_TO_THE_KILL:
        case DOG_ROAMING_AFTER_KILL:
        case DOG_GOING_HOME:
            dog_walks(row, c);
            return;
        case DOG_ERRAND:
            if (!play_sequence(c, kDogErrand, kDogErrandBase, kDogErrandBase + 1, 1))
                go_home(row, c);
            return;
        case AI_STATUS_STRIKE:
            c.frame_delay = 2;
            if (!play_sequence(c, kDogBite, kDogBiteBase, kDogBiteBase, 8)) {
                c.anim_frame_no = 0;
                chimp_table.resume_chimp_order_if_free(row);
            }
            return;
        case AI_STATUS_DEAD:
            fade_as_corpse(c);
            return;
        default:
            break;
    }
    if (falling(c)) {
        // The dog leaves no carcass: its row goes when the fall has played.
        sound_at_index(c, 1, SOUND_DOG_DIES);
        const bool first = c.ai_status == AI_STATUS_DYING;
        const bool more = first ? play_death(c, kDogDying, 432, 456, 1)
                                : play_death(c, kDogOtherDeath, 457, 461, 1);
        // Marking the row ends the dog without the carcass and corpse stages that lying_dead gives
        // the other animals.
        if (!more) c.status = CHIMP_STATUS_REMOVE;
        return;
    }
    unknown_state(row, c);
}

// ---- Released beast ----

constexpr auto kBeastStandUp = std::to_array<int8_t>({5, 4, 4, 3, 3, 2, 2, 1, 1, 0});
// Tables written out by hand carry their closing 0 themselves, unlike those built from runs.
constexpr auto kBeastStandUpFromLying = std::to_array<int8_t>({4, 3, 3, 2, 2, 1, 1, 0});
constexpr auto kBeastLieDown = std::to_array<int8_t>({1, 1, 2, 2, 3, 3, 4, 0});
constexpr auto kBeastLying = frame_runs<46>({{4, 8, 5}, {8, 4, 4}});
constexpr auto kBeastBite0 = frame_runs<4>({{1, 3}});
constexpr auto kBeastBite1 = frame_runs<10>({hold_frame(4, 3), {5, 10}});
constexpr auto kBeastBite2 = frame_runs<14>({{11, 23}});
constexpr auto kBeastBite3 = frame_runs<9>({{22, 19}, {20, 23}});
constexpr auto kBeastBite4 = frame_runs<7>({{23, 28}});
const std::array<FrameTable, 5> kBeastBites = {kBeastBite0, kBeastBite1, kBeastBite2, kBeastBite3,
                                               kBeastBite4};
constexpr auto kBeastOtherDeath = frame_runs<41>({{1, 8}, hold_frame(8, 32)});
const Deaths kBeastDeaths = {kStandardDeath, kBeastOtherDeath, 800, 824, 824, 832, 2, 93};
const PackWalk kBeastWalk = {kPlainWalk, 1, kSprintWalk, 2, 16};
// The beast is one gait above the wolf: it trots with the wolf's running look and then sprints.
const ChaseLooks kBeastChase = {kRunWalk, 2, kSprintWalk};
constexpr int32_t kBeastStandBase = 688, kBeastLyingBase = 624, kBeastLyingEnd = 656;
constexpr int32_t kBeastBiteBase = 377;
constexpr int32_t SOUND_BEAST_BITES = 94;
constexpr int32_t kPenLookEvery = 32, kPenSpacing = 8;
constexpr int32_t kLookSteps = 16, kComeOutPoints = 24, kComeOutCount = 5;
constexpr int32_t kHuntNearCage = 15;
constexpr int32_t kFadeTop = 31;

Structure* cage_of(const Chimp& c) {
    return structure_table.matches(c.work_structure, c.work_serial)
               ? &structure_table[c.work_structure]
               : nullptr;
}

// In its pen the beast counts the enemies within reach of the cage, each pen on its own ticks.
void in_pen(int32_t row, Chimp& c) {
    // Only pens 0 to 3 exist for the timing. Pen 0 looks when its counter reaches 33 and starts
    // again from 0; pen 3 looks at 57 and starts again from 24. Each looks every 33 ticks, 8 ticks
    // apart from its neighbour when they began together.
    const int32_t pen = pen_index(c) & 3;
    if (++c.state_counter <= pen * kPenSpacing + kPenLookEvery) return;
    c.state_counter = int16_t(pen * kPenSpacing);
    const Structure* cage = cage_of(c);
    const int32_t owner = cage ? cage->owner : c.player;
    // The tile index below is taken only for a tile on the map's diamond. The counter has already
    // been set back, so the next try comes after a full wait.
    if (!is_on_diamond(c.tile_x, c.tile_y)) return;
    map_search.count_team_chimps_in_reach(owner, 0, 1, map_rows.tile_index(c.tile_x, c.tile_y),
                                          kLookSteps);
    // Either limit is enough to bring the beast out: six enemies worth 10 points do, five worth 24
    // do not.
    if (map_search.reach_points <= kComeOutPoints && map_search.reach_count <= kComeOutCount)
        return;
    // The beast leaves the building first and then fades in at the door, from shade 31 down by 2 a
    // tick, to arrive in state 0 and choose.
    chimp_table.chimp_leave_building(row);
    start_door_fade(c, kFadeTop, -2, 0);
}

void beast_choose(int32_t row, Chimp& c) {
    c.anim_mode = 0;
    turn_toward_leader(row);
    const Structure* cage = cage_of(c);
    // Enemies are looked for around the cage's access tile, not around the beast, so a chase that
    // led it away does not widen its ground. Without a cage its own tile serves.
    const int32_t x = cage ? cage->access_x : c.tile_x, y = cage ? cage->access_y : c.tile_y;
    const int32_t owner = cage ? cage->owner : c.player;
    const int32_t enemy = chimp_table.find_enemy_chimp_near(kHuntNearCage, x, y, owner);
    if (chimp_table.start_hunting_chimp(row, enemy)) return;
    c.ai_status = ANIMAL_BACK_TO_PEN;
    // Tells back_to_pen to order a route first; without it the beast would count as walking one it
    // never got.
    c.rest_mode = 1;
}

void beast_bite(int32_t row, Chimp& c) {
    c.frame_delay = 2;
    c.anim_mode = 0;
    sound_at_index(c, 1, SOUND_BEAST_BITES);
    // idle_anim picks the table and changes only after the sequence has ended, so one bite plays
    // from one table. Table 0 serves a first bite, then 1 to 4 take turns.
    const FrameTable bite = kBeastBites[size_t(c.idle_anim < 0 ? 0 : c.idle_anim % 5)];
    if (play_sequence(c, bite, kBeastBiteBase, kBeastBiteBase, 8)) return;
    c.idle_anim = int16_t(c.idle_anim >= 4 ? 1 : c.idle_anim + 1);
    c.anim_frame_no = 0;
    chimp_table.resume_chimp_order_if_free(row);
    if (Tribe* pack = pack_of(c)) pack->pack_clock = 0;
}

// Back to the cage; a beast that finds no way there tries again every tick.
void back_to_pen(int32_t row, Chimp& c) {
    c.base_move_delay = 3;
    c.extra_steps = 1;
    c.gfx_base = kPlainWalk;
    c.anim_mode = 16;
    if (c.rest_mode) {
        const Structure* cage = cage_of(c);
        // A beast with no cage returns to its choice, so with no enemy near it switches between
        // the two states and looks again every second tick.
        if (!cage || c.work_structure == 0) {
            c.ai_status = 0;
            return;
        }
        // The access tile is checked before a route is ordered. rest_mode stays set until both
        // succeed, which is what makes the beast try again.
        if (structure_table.check_access_tile(c.work_structure, 1) &&
            chimp_table.chimp_move_to(row, cage->access_x, cage->access_y, 0))
            c.rest_mode = 0;
        return;
    }
    if (!chimp_table.chimp_is_settled(row)) return;
    // Fades out at the door, from 0 up by 2 a tick. beast_fade puts it into the building when the
    // shade is full.
    start_door_fade(c, 0, 2, ANIMAL_IN_PEN);
}

// The sign of the step tells the direction: negative fades in, positive fades out. From 31 by -2
// the shade passes 29, 27 and so on to 1, and the clamp makes the sixteenth tick exactly 0, so the
// end is met though 31 is odd.
void beast_fade(int32_t row, Chimp& c) {
    const int8_t step = int8_t(c.change_flag);
    c.shade = int8_t(std::clamp(c.shade + step, 0, kFadeTop));
    const bool faded_in = step < 0 && c.shade == 0;
    const bool faded_out = step > 0 && c.shade == kFadeTop;
    if (!faded_in && !faded_out) return;
    // The pen's count starts from zero after each fade, so a beast just gone in waits its full
    // time before it looks out again.
    c.state_counter = 0;
    c.ai_status = c.resume_status;
    if (!faded_out) return;
    // The full shade belongs to the fade alone and is taken off as the beast goes inside;
    // start_door_fade sets it again when it comes out.
    c.shade = 0;
    chimp_table.chimp_enter_building(row);
}

void beast_states(int32_t row, Chimp& c) {
    switch (c.ai_status) {
        case ANIMAL_IN_PEN:
            in_pen(row, c);
            return;
        case 0:
            beast_choose(row, c);
            return;
        case AI_STATUS_CHASE_PREY:
            chase(row, c, kBeastChase);
            return;
        case AI_STATUS_STRIKE:
            beast_bite(row, c);
            return;
        case ANIMAL_BACK_TO_PEN:
            back_to_pen(row, c);
            return;
        case AI_STATUS_CHANGE_TYPE:
            beast_fade(row, c);
            return;
        case ANIMAL_LIE:
            c.anim_mode = 0;
            c.frame_delay = 4;
            // Remembers that the beast lay down in this way, so that the walk below picks the
            // rising that starts from the lying frames and their base.
            grazing(c) = 1;
            lie_down_then_lie(c, kBeastLieDown, kBeastLying, kBeastLyingBase, kBeastLyingEnd, 8);
            return;
        case AI_STATUS_WALK:
        case AI_STATUS_WANDER: {
            const StandUp plain = {kBeastStandUp, kBeastStandBase, kBeastStandBase, 8};
            const StandUp from_lying = {kBeastStandUpFromLying, kBeastLyingBase, kBeastLyingBase,
                                        8};
            if (standing_up(c, grazing(c) ? from_lying : plain, (c.random & 7) + 1,
                            int16_t(c.random & 1))) {
                c.anim_mode = 0;
                return;
            }
            if (pack_walk(row, c, kBeastWalk)) c.ai_status = 0;
            return;
        }
        case ANIMAL_HALT:
            halt(row, c);
            return;
        default:
            if (!lying_dead(c, kBeastDeaths)) unknown_state(row, c);
    }
}

}  // namespace

// Works on the row in current_chimp, which the caller must have set. extra_steps is cleared each
// tick, so only a state that walks gives the wolf extra steps.
void update_wolf() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    c.extra_steps = 0;
    fade_while_seen(c);
    ++players.game_state.wolf_tick_count;
    if (hunt_cooldown(c) > 0) --hunt_cooldown(c);
    // Done before the states run, so a released wolf hunts in this very tick whatever its cooldown
    // was.
    if (Tribe* pack = pack_of(c); pack && pack->released) {
        hunt_cooldown(c) = 0;
        pack->release_request = 0;
    }
    wolf_states(row, c);
}

void update_bear() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    c.extra_steps = 0;
    fade_while_seen(c);
    ++players.game_state.bear_tick_count;
    if (hunt_cooldown(c) > 0) --hunt_cooldown(c);
    bear_states(row, c);
}

void update_dog() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    // Counted on every tick, before any test that may remove the dog.
    ++owner_record(c).non_population;
    c.extra_steps = 0;
    if (c.shade > 0) --c.shade;
    // Refused a burning tile, the dog dies on the spot.
    if (chimp_table.turned_back_by_fire(row) && c.ai_status != AI_STATUS_DEAD) lie_dead(c);
    // Asked for a dead or falling dog too, so losing its master removes it even in the middle of
    // its fall.
    const int32_t master = master_of(c);
    if (master == 0) {
        c.status = CHIMP_STATUS_REMOVE;
        return;
    }
    dog_states(row, c, chimp_table[master]);
}

void update_released_beast() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    c.extra_steps = 0;
    fade_while_seen(c);
    ++players.game_state.beast_tick_count;
    if (hunt_cooldown(c) > 0) --hunt_cooldown(c);
    // A beast whose cage is gone dies where it is; one let out of its cage for good has none.
    if (c.dying == 0 && c.work_structure != 0 && !cage_of(c)) {
        // The test above asks for dying to be 0, so setting it here makes this happen once. From
        // the next tick on the beast goes through beast_states like any other dead one.
        c.dying = 1;
        lie_dead(c);
        return;
    }
    beast_states(row, c);
}
