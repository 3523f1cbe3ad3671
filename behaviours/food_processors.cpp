// The food processors: the miller grinds wheat into flour at the mill, the baker bakes flour into
// bread, the brewer brews hops into ale. Each fetches one unit of his raw goods from storage,
// works it at his workplace and carries the product to a store; between trips he idles at the
// door, the miller and the baker sitting down to it.
#include <array>

#include "behaviours/behaviour_table.h"
#include "behaviours/worker_states.h"
#include "chimps/behaviour_services.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/work_services.h"

namespace {

// Runs one tick of a worker's trade as a state machine whose whole memory is in his chimp row:
// ai_status names the step, state_counter and the animation fields carry the timing. An update
// function hands its step function to run_processor, which tries those steps first, then the
// states shared with other workers, then falls back to the idle. A cycle goes idle, fetch, carry
// back, work, set off, deliver, and after delivery straight to the next raw unit if a store holds
// one. The miller syncs with his building through mill_word and layer_phase, the baker and brewer
// through set_work_state.
constexpr int32_t kPlainWalk = 1;
constexpr int32_t kWorkDelay = 2;
constexpr int32_t kHandOverTicks = 5;
constexpr int32_t kSetOffTicks = 10;  // the store is sought on the 11th tick at the door
// Capacities handed to the goods services: 32 for wheat and flour, 16 for hops and also for ale,
// 250 for bread in the granary.
constexpr int32_t kStoreHolds = 32, kHopsHolds = 16, kGranaryHolds = 250;
constexpr int16_t kSlower = 1;
// Restart is written while he fades through the door or has just come in. Working is written on
// each tick of the work itself, and a true result from that call is what ends the piece.
constexpr int32_t kWorkStateWorking = 1, kWorkStateRestart = 2;

// The idle selectors: stand up, sit down, and the type's own animations from 102 on (those who
// sit start theirs at 106).
constexpr int16_t kStandUp = 100, kSitDown = 101, kFirstIdle = 102, kSeatedIdle = 106;
// Written to idle_anim on arrival so that idle_at_work knows to begin with sitting down, or with
// the first idle for a worker who has no sitting sequence.
constexpr int16_t kEnterIdle = -1;

// What idle_at_work needs to animate one trade. idles must hold at least one table, because
// idle_table falls back on idles[0], and its order fixes the selectors: idles[i] answers to
// first_selector + i.
struct IdleLooks {
    int32_t base, end;
    FrameTable stand_up, sit_down;  // empty: he does not sit
    std::span<const FrameTable> idles;
    int16_t first_selector;  // the selector of idles[0]
    FrameTable resting;      // played instead while he rests; empty: his idles
    int32_t sound, sound_frame;
};

// Sitting and standing are looked up first, then the selector is turned into an index. With
// first_selector 106, selector 107 gives idles[1]; for the brewer, who has no stand-up table,
// selector 100 gives index -2 and so idles[0].
FrameTable idle_table(const IdleLooks& looks, int16_t selector) {
    if (selector == kStandUp && !looks.stand_up.empty()) return looks.stand_up;
    if (selector == kSitDown && !looks.sit_down.empty()) return looks.sit_down;
    const int32_t i = selector - looks.first_selector;
    return i >= 0 && size_t(i) < looks.idles.size() ? looks.idles[size_t(i)] : looks.idles[0];
}

// The selector after a sequence: sitting or standing ends in the first idle, the idles follow in
// turn, and anything unknown starts them over.
int16_t next_selector(const IdleLooks& looks, int16_t selector) {
    const int32_t i = selector - looks.first_selector;
    // The miller's two idles alternate: 106 has index 0 and moves on to 107, while 107 has index
    // 1, the last, and returns to 106. Selector 101 gives -5 and also leads to 106.
    if (i < 0 || size_t(i) + 1 >= looks.idles.size()) return looks.first_selector;
    return int16_t(selector + 1);
}

// The common idle at the workplace: true on the tick a sequence has ended and he is not resting,
// when he is ready to look for his raw goods (seated ones then stand up first).
bool idle_at_work(int32_t row, Chimp& c, const IdleLooks& looks) {
    c.frame_delay = kWorkDelay;
    c.anim_mode = 0;
    c.fixed_facing = 1;
    c.load = 0;
    c.activity = 1;
    // Only when there is no sit-down table, or the order to sit is refused, does this code choose
    // the first idle itself and restart the frames.
    if (c.idle_anim == kEnterIdle) {
        if (looks.sit_down.empty() || !chimp_table.order_chimp_sit(row)) {
            c.idle_anim = looks.first_selector;
            c.anim_frame_no = 0;
        }
    }
    // A trade without a resting table goes on playing its ordinary idles while he rests, though
    // chimp_idle_step below can still hold him back from work.
    const bool resting = chimp_is_resting(row) && !looks.resting.empty();
    if (resting) c.seated = 0;
    const FrameTable table = resting ? looks.resting : idle_table(looks, c.idle_anim);
    const bool playing = play_sequence(c, table, looks.base, looks.end, 1);
    if (playing && looks.sound && frame_reached(c, looks.sound_frame))
        play_at_chimp(c, looks.sound);
    // chimp_idle_step stands first in the test so that it runs on each tick, also while a sequence
    // is still playing; swapping the operands would skip it then.
    if (chimp_idle_step(row, !playing, 0) || playing) return false;
    // seated changes only once the sitting or standing sequence has played out, and must be
    // settled before the selector is overwritten below.
    if (c.idle_anim == kSitDown) c.seated = 1;
    if (c.idle_anim == kStandUp) c.seated = 0;
    c.idle_anim = next_selector(looks, c.idle_anim);
    c.anim_frame_no = 0;
    return true;
}

// Sets off for the raw goods: a seated worker stands up first and leaves when he is up.
bool leave_for_raw_goods(int32_t row, Chimp& c, int32_t kind, int16_t step) {
    // Looks for a store with at least one unit that he can reach. Any failure leaves ai_status at
    // the idle, so the search is simply repeated when the next sequence ends.
    const int32_t store = structure_table.find_storage_holding(kind, 1, c.player);
    if (store == 0 || !structure_table.check_access_tile(store, 1)) return false;
    // A true result means he must first get up. He stays in the idle state meanwhile, and the
    // store is sought afresh afterwards, since this one may have been emptied by then.
    if (chimp_table.order_chimp_stand(row)) return false;
    if (!set_off_to(row, store)) return false;
    c.ai_status = step;
    return true;
}

// The walk home at the end of a cycle or after an activation; true once he is there.
bool walked_home(int32_t row, Chimp& c) {
    walk_drawn(c, kPlainWalk);
    // Any answer but NotDue counts as still on the way, so he is not taken for settled on the very
    // tick a walk home was being dealt with.
    if (set_off_for_work(row, c) != SetOff::NotDue) return false;
    return chimp_table.chimp_is_settled(row);
}

// Step 0 of all three: the fade-in, then the walk home owed to a new worker.
void first_step(Chimp& c, int16_t walk_home) {
    // While the fade-in lasts nothing else is touched; the step is tried again next tick.
    if (fading_in(c)) return;
    c.order_pending = 0;
    c.ai_status = walk_home;
    c.rest_mode = 2;
}

// ---- Miller ----
enum : int16_t {
    MILLER_START = 0,
    // The baker's and the brewer's idle are also 1. run_processor uses this name for all three
    // trades, so the values must stay equal.
    MILLER_IDLE = 1,
    MILLER_HOME = 2,
    MILLER_TO_WHEAT = 3,
    MILLER_WITH_WHEAT = 4,
    MILLER_GRINDING = 5,
    MILLER_WAITING = 6,
    MILLER_SETTING_OFF = 7,
    MILLER_DELIVERING = 8,
};
// Walking pictures by what he carries, given to walk_drawn: wheat on the way to the mill, flour on
// the way to the yard.
constexpr int32_t kWheatWalk = 129, kFlourWalk = 257;
constexpr int16_t kGrindTicks = 300;
// The value of the mill's layer_phase[1] that lets the miller out; a new grinding may start only
// from phase 0.
constexpr int16_t kFlourReady = 3;
constexpr int32_t kMillerSetOffFrames = 20;
constexpr int32_t SOUND_FLOUR = 35;

// Standing up runs the sitting frames backwards from 8 to 1. The seated idles below start at frame
// 9, just past them.
constexpr std::array<int8_t, 11> kMillerStandUp = {8, 8, 7, 6, 5, 4, 3, 2, 1, 1, 1};
constexpr std::array<int8_t, 8> kMillerSitDown = {1, 2, 3, 4, 5, 6, 7, 8};
constexpr auto kMillerIdle106 = spread_frames<40>(9, 12);
constexpr auto kMillerIdle107 = spread_frames<88>(9, 12);
const std::array<FrameTable, 2> kMillerIdles = {kMillerIdle106, kMillerIdle107};
const IdleLooks kMillerIdleLooks = {
    384, 393, kMillerStandUp, kMillerSitDown, kMillerIdles, kSeatedIdle, {}, 0, 0};
const WorkerLooks kMillerLooks = {396, 420, 420, 444, kStandardDeath, kWorkDelay, {}, 0,
                                  0,   0,   0,   true};

// Does not check that the mill is still the same one; both users test work_structure against
// work_serial before calling it.
Structure& mill_of(const Chimp& c) {
    return structure_table[c.work_structure];
}

// The mill grinds for one miller at a time: a free mill takes him in as its grinder.
bool enter_mill_if_free(int32_t row, Chimp& c) {
    if (!structure_table.matches(c.work_structure, c.work_serial)) return false;
    Structure& mill = mill_of(c);
    // Both must be 0: no miller entered as grinder, and the mill's own phase back at its start. A
    // mill just left by its grinder can therefore still refuse the next one.
    if (mill.mill_word != 0 || mill.layer_phase[1] != 0) return false;
    // The grinder is recorded by his row number, with 0 standing for a free mill.
    mill.mill_word = int16_t(row);
    mill.type_timer = kGrindTicks;
    c.ai_status = MILLER_GRINDING;
    chimp_table.chimp_enter_building(row);
    return true;
}

// The result of setting off is not needed: on failure he is still in MILLER_IDLE and tries again
// after the next sequence.
void miller_idle(int32_t row, Chimp& c) {
    if (!idle_at_work(row, c, kMillerIdleLooks)) return;
    leave_for_raw_goods(row, c, GOODS_WHEAT, MILLER_TO_WHEAT);
}

void miller_to_wheat(int32_t row, Chimp& c) {
    walk_drawn(c, kPlainWalk);
    // Set again on each tick of the walk and cleared on arrival, so the slower pace does not leak
    // into the states that follow.
    c.extra_steps = kSlower;
    roll_chimp_work_average(row, 0);
    if (!chimp_table.chimp_is_settled(row)) return;
    c.extra_steps = 0;
    switch (take_raw_unit(row, GOODS_WHEAT, kStoreHolds)) {
        case Fetch::Took:
            // Without a way into his workplace he cannot finish the cycle, so he is taken off the
            // map.
            if (!chimp_table.refresh_chimp_work_entry(row, 1)) {
                c.status = CHIMP_STATUS_REMOVE;
                return;
            }
            chimp_table.chimp_move_to(row, c.work_x, c.work_y, 0);
            c.ai_status = MILLER_WITH_WHEAT;
            return;
        // The state stays the same: he walks on, and take_raw_unit is tried again when he next
        // settles.
        case Fetch::WalkedOn:
            return;
        case Fetch::NoneLeft:
            head_back_to_work(row, c, MILLER_HOME);
            return;
    }
}

void miller_setting_off(int32_t row, Chimp& c) {
    walk_drawn(c, kFlourWalk);
    c.frame_delay = 0;
    roll_chimp_work_average(row, 0);
    // The wait is counted in animation frames, which is why the grinding step zeroes anim_frame_no
    // before coming here. Zeroing it again below makes a refused departure wait another 20 frames
    // before the next try.
    if (c.anim_frame_no < kMillerSetOffFrames) return;
    c.anim_frame_no = 0;
    if (!set_off_with_goods(row, GOODS_FLOUR, Store::Yard, warn_placement_11)) return;
    c.load = 1;
    c.ai_status = MILLER_DELIVERING;
}

// One sack a trip; a yard that filled while he walked loses it.
void miller_delivering(int32_t row, Chimp& c) {
    walk_drawn(c, kFlourWalk);
    roll_chimp_work_average(row, 0);
    if (!chimp_table.chimp_is_settled(row)) return;
    // The target may have gone or filled up during the walk, so its row is checked before its room
    // is asked for.
    if (structure_table.is_row(c.target_object) &&
        structure_table.room_for_goods(c.target_object, GOODS_FLOUR, kStoreHolds) > 0) {
        structure_table.change_stored_goods(c.target_object, c.target_serial, GOODS_FLOUR, 1,
                                            kStoreHolds, 1);
        play_at_chimp(c, SOUND_FLOUR);
    }
    // Cleared whether or not the sack was taken in, so a full yard cannot hold him at its door.
    c.load = 0;
    // With wheat in some store he skips the walk home and begins the next cycle from here.
    if (set_off_to_store_holding(row, GOODS_WHEAT)) {
        c.ai_status = MILLER_TO_WHEAT;
        return;
    }
    roll_chimp_work_average(row, 1);
    head_back_to_work(row, c, MILLER_HOME);
}

// True means the state was one of his own and has been dealt with; false passes it to
// run_shared_state.
bool run_miller_step(int32_t row, Chimp& c) {
    switch (c.ai_status) {
        case MILLER_START:
            first_step(c, MILLER_HOME);
            return true;
        case MILLER_IDLE:
            miller_idle(row, c);
            return true;
        case MILLER_HOME:
            roll_chimp_work_average(row, 0);
            c.extra_steps = kSlower;
            if (!walked_home(row, c)) return true;
            c.extra_steps = 0;
            c.ai_status = MILLER_IDLE;
            // Makes the idle begin by sitting him down.
            c.idle_anim = kEnterIdle;
            return true;
        case MILLER_TO_WHEAT:
            miller_to_wheat(row, c);
            return true;
        case MILLER_WITH_WHEAT:
            walk_drawn(c, kWheatWalk);
            roll_chimp_work_average(row, 0);
            if (!chimp_table.chimp_is_settled(row)) return true;
            // The mill is tried on the tick he arrives; only if it is busy does he wait outside
            // with his wheat. enter_mill_if_free sets the next state itself.
            if (!enter_mill_if_free(row, c)) c.ai_status = MILLER_WAITING;
            return true;
        case MILLER_WAITING:
            walk_drawn(c, kWheatWalk);
            enter_mill_if_free(row, c);
            return true;
        case MILLER_GRINDING:
            roll_chimp_work_average(row, 0);
            if (!structure_table.matches(c.work_structure, c.work_serial)) return true;
            // Written again on each tick, so his claim on the mill holds for as long as he grinds.
            mill_of(c).mill_word = int16_t(row);
            if (mill_of(c).layer_phase[1] != kFlourReady) return true;
            // Gives up the claim, but the mill takes nobody in until its phase has also returned
            // to 0.
            mill_of(c).mill_word = 0;
            c.ai_status = MILLER_SETTING_OFF;
            c.anim_frame_no = 0;
            chimp_table.chimp_leave_building(row);
            return true;
        case MILLER_SETTING_OFF:
            miller_setting_off(row, c);
            return true;
        case MILLER_DELIVERING:
            miller_delivering(row, c);
            return true;
        case AI_STATUS_CHANGE_TYPE:
            door_fade(row, c);
            return true;
        case AI_STATUS_RESTING:
            // He is drawn walking only on his way to the resting place.
            if (rest_at_workplace(row)) walk_drawn(c, kPlainWalk);
            return true;
        default:
            return false;
    }
}

// ---- Baker ----
enum : int16_t {
    // The numbers do not follow the order of work, which is 0, 2, 1, 7, 8, then 4, 3, 5, 6 and
    // back to 7 or 2. A door fade lies between 8 and 4 and between 3 and 5.
    BAKER_START = 0,
    BAKER_IDLE = 1,
    BAKER_HOME = 2,
    BAKER_BAKING = 3,
    BAKER_INSIDE = 4,
    BAKER_SETTING_OFF = 5,
    BAKER_DELIVERING = 6,
    BAKER_TO_FLOUR = 7,
    BAKER_WITH_FLOUR = 8,
};
constexpr int32_t kBakerFlourWalk = 326, kBreadWalk = 129;
constexpr int32_t kBreadPerFlour = 8;
// state_counter has to climb from -30 to kHandOverTicks, so after moving on to another granary he
// waits at least 35 ticks instead of the usual 5.
constexpr int16_t kNextGranaryWait = -30;
constexpr int32_t SOUND_FOOD = 33;

constexpr auto kBakerStandUp = spread_frames<14>(1, 8);
constexpr auto kBakerSitDown = spread_frames<12>(1, 8);
constexpr auto kBakerIdle106 = spread_frames<36>(9, 11);
constexpr auto kBakerIdle107 = spread_frames<48>(9, 11);
constexpr auto kBakerIdle108 = spread_frames<30>(9, 11);
constexpr auto kBakerIdle109 = spread_frames<60>(9, 11);
constexpr auto kBakerResting = spread_frames<91>(1, 11);
const std::array<FrameTable, 4> kBakerIdles = {kBakerIdle106, kBakerIdle107, kBakerIdle108,
                                               kBakerIdle109};
// The baker alone has a resting table, so only he changes his animation and loses the seated mark
// while he rests.
const IdleLooks kBakerIdleLooks = {
    256, 268, kBakerStandUp, kBakerSitDown, kBakerIdles, kSeatedIdle, kBakerResting, 0, 0};
const WorkerLooks kBakerLooks = {277, 301, 301, 325, kShortDeath, kWorkDelay,
                                 {},  0,   0,   0,   0,           false};

void baker_idle(int32_t row, Chimp& c) {
    if (idle_at_work(row, c, kBakerIdleLooks))
        leave_for_raw_goods(row, c, GOODS_FLOUR, BAKER_TO_FLOUR);
}

void baker_to_flour(int32_t row, Chimp& c) {
    walk_drawn(c, kPlainWalk);
    roll_chimp_work_average(row, 0);
    if (!chimp_table.chimp_is_settled(row)) return;
    c.extra_steps = 0;
    switch (take_raw_unit(row, GOODS_FLOUR, kStoreHolds)) {
        case Fetch::Took:
            // Either failure, no entry or no route, removes him, as the flour could not be brought
            // to the bakery.
            if (!chimp_table.refresh_chimp_work_entry(row, 1) ||
                !chimp_table.chimp_move_to(row, c.work_x, c.work_y, 0)) {
                c.status = CHIMP_STATUS_REMOVE;
                return;
            }
            c.ai_status = BAKER_WITH_FLOUR;
            // Tells baker_with_flour that the walk to the bakery has already been ordered.
            c.rest_mode = 0;
            return;
        case Fetch::WalkedOn:
            return;
        case Fetch::NoneLeft:
            head_back_to_work(row, c, BAKER_HOME);
            return;
    }
}

void baker_with_flour(int32_t row, Chimp& c) {
    walk_drawn(c, kBakerFlourWalk);
    roll_chimp_work_average(row, 0);
    // A value other than 0 means the order to walk has to be given once more. It is cleared
    // afterwards, or the route would be planned anew on each tick and he would not get on.
    if (c.rest_mode != 0) {
        if (!chimp_table.chimp_move_to(row, c.work_x, c.work_y, 0)) {
            c.status = CHIMP_STATUS_REMOVE;
            return;
        }
        c.rest_mode = 0;
    }
    // The fade is played by AI_STATUS_CHANGE_TYPE, and BAKER_INSIDE is the state that follows it.
    if (chimp_table.chimp_is_settled(row)) start_door_fade(c, 0, 2, BAKER_INSIDE);
}

void baker_baking(int32_t row, Chimp& c) {
    roll_chimp_work_average(row, 0);
    // Asked on each tick until it reports the batch done; the work state is then put back to 0 and
    // he leaves.
    if (!set_work_state(c.work_structure, kWorkStateWorking)) return;
    set_work_state(c.work_structure, 0);
    start_door_fade(c, 32, -2, BAKER_SETTING_OFF);
    // The bread goes straight onto the baker, not into the bakery's stock: eight for the one
    // flour, passed through apply_player_rate.
    c.load = int16_t(apply_player_rate(row, kBreadPerFlour, 0));
    c.fixed_facing = 1;
    chimp_table.chimp_leave_building(row);
    walk_drawn(c, kBreadWalk);
}

void baker_delivering(int32_t row, Chimp& c) {
    walk_drawn(c, kBreadWalk);
    roll_chimp_work_average(row, 0);
    // The counter also runs during the walk, so after a walk of five ticks or more the first
    // hand-over comes on arrival and the next ones five ticks apart.
    if (++c.state_counter >= kHandOverTicks && chimp_table.chimp_is_settled(row)) {
        c.state_counter = 0;
        if (hand_over_unit(row, GOODS_BREAD, kGranaryHolds, SOUND_FOOD, Store::Granary) ==
            Handover::MovedOn)
            c.state_counter = kNextGranaryWait;
    }
    // He stays in this state until nothing is left on him, even if that takes several granaries.
    if (c.load > 0) return;
    roll_chimp_work_average(row, 1);
    if (set_off_to_store_holding(row, GOODS_FLOUR)) {
        c.ai_status = BAKER_TO_FLOUR;
        return;
    }
    // Readies the sitting idle before the walk home, so he does not walk with the seated mark
    // still set.
    c.idle_anim = kEnterIdle;
    c.seated = 0;
    head_back_to_work(row, c, BAKER_HOME);
}

bool run_baker_step(int32_t row, Chimp& c) {
    switch (c.ai_status) {
        case BAKER_START:
            first_step(c, BAKER_HOME);
            return true;
        case BAKER_IDLE:
            baker_idle(row, c);
            return true;
        case BAKER_HOME:
            roll_chimp_work_average(row, 0);
            if (!walked_home(row, c)) return true;
            c.anim_frame_no = 0;
            c.ai_status = BAKER_IDLE;
            c.idle_anim = kEnterIdle;
            return true;
        case BAKER_TO_FLOUR:
            baker_to_flour(row, c);
            return true;
        case BAKER_WITH_FLOUR:
            baker_with_flour(row, c);
            return true;
        case AI_STATUS_CHANGE_TYPE:
            // The fade in and the fade out both come through here, so the work state is rewritten
            // on each tick of either.
            set_work_state(c.work_structure, kWorkStateRestart);
            door_fade(row, c);
            return true;
        case BAKER_INSIDE:
            // Lasts a single tick: it arms the work state before BAKER_BAKING begins to ask
            // whether the batch is done.
            set_work_state(c.work_structure, kWorkStateRestart);
            c.state_counter = 0;
            c.ai_status = BAKER_BAKING;
            return true;
        case BAKER_BAKING:
            baker_baking(row, c);
            return true;
        case BAKER_SETTING_OFF:
            walk_drawn(c, kBreadWalk);
            c.activity = 1;
            if (++c.state_counter <= kSetOffTicks) return true;
            // Counting starts over before the try, so when no granary can be reached he waits
            // another 11 ticks at the door.
            c.state_counter = 0;
            if (set_off_with_goods(row, GOODS_BREAD, Store::Granary, warn_placement_10))
                c.ai_status = BAKER_DELIVERING;
            return true;
        case BAKER_DELIVERING:
            baker_delivering(row, c);
            return true;
        default:
            return false;
    }
}

// ---- Brewer ----
enum : int16_t {
    BREWER_START = 0,
    BREWER_IDLE = 1,
    BREWER_TO_HOPS = 2,
    BREWER_WITH_HOPS = 3,
    BREWER_HOME = 4,
    BREWER_BREWING = 5,
    BREWER_INSIDE = 6,
    BREWER_SETTING_OFF = 7,
    BREWER_DELIVERING = 8,
};
constexpr int32_t kHopsWalk = 257, kAleWalk = 129;
constexpr int32_t kBatchWaitTicks = 30;
constexpr int32_t SOUND_ALE = 34, SOUND_BROOM = 82;
constexpr int32_t kBroomFrame = 2;

constexpr auto kBrewerIdle102 = spread_frames<32>(1, 15);
constexpr auto kBrewerIdle103 = spread_frames<48>(1, 15);
constexpr auto kBrewerIdle104 = spread_frames<24>(1, 15);
constexpr auto kBrewerIdle105 = spread_frames<64>(1, 15);
const std::array<FrameTable, 4> kBrewerIdles = {kBrewerIdle102, kBrewerIdle103, kBrewerIdle104,
                                                kBrewerIdle105};
// Empty stand-up and sit-down tables keep the brewer on his feet, and so his idles start at 102.
// The broom sounds whenever a sequence reaches frame 2.
const IdleLooks kBrewerIdleLooks = {384,        400, {},          {},         kBrewerIdles,
                                    kFirstIdle, {},  SOUND_BROOM, kBroomFrame};
const WorkerLooks kBrewerLooks = {400, 424, 424, 448, kShortDeath, kWorkDelay,
                                  {},  0,   0,   0,   0,           false};

void brewer_to_hops(int32_t row, Chimp& c) {
    walk_drawn(c, kPlainWalk);
    roll_chimp_work_average(row, 0);
    if (!chimp_table.chimp_is_settled(row)) return;
    c.anim_frame_no = 0;
    switch (take_raw_unit(row, GOODS_HOPS, kHopsHolds)) {
        case Fetch::Took:
            // Marks the hops as carried until they are put down in the brewery, where the load is
            // cleared.
            c.load = 1;
            if (!chimp_table.refresh_chimp_work_entry(row, 1)) {
                c.status = CHIMP_STATUS_REMOVE;
                return;
            }
            chimp_table.chimp_move_to(row, c.work_x, c.work_y, 0);
            c.ai_status = BREWER_WITH_HOPS;
            return;
        case Fetch::WalkedOn:
            return;
        case Fetch::NoneLeft:
            head_back_to_work(row, c, BREWER_HOME);
            return;
    }
}

// Every hops held is brewed before he carries out a single ale; the rest stays in the brewery.
void brewer_inside(int32_t row, Chimp& c) {
    c.activity = 1;
    if (!waited_inside(row, c, kBatchWaitTicks)) return;
    // While this finds hops it sends him to BREWER_BREWING, which adds one ale and returns here.
    // With two hops and no ale in the brewery, both are brewed, one ale goes with him and one
    // stays.
    if (start_piece_from(c, GOODS_HOPS, kHopsHolds, BREWER_BREWING)) return;
    change_workplace_goods(c, GOODS_ALE, -1, kHopsHolds);
    set_work_state(c.work_structure, 0);
    start_door_fade(c, 32, -2, BREWER_SETTING_OFF);
    // One ale leaves the brewery's stock, but what he carries is that one passed through
    // apply_player_rate.
    c.load = int16_t(apply_player_rate(row, 1, 1));
    c.fixed_facing = 1;
    chimp_table.chimp_leave_building(row);
    walk_drawn(c, kAleWalk);
}

void brewer_delivering(int32_t row, Chimp& c) {
    walk_drawn(c, kAleWalk);
    roll_chimp_work_average(row, 0);
    if (++c.state_counter >= kHandOverTicks && chimp_table.chimp_is_settled(row)) {
        c.state_counter = 0;
        hand_over_unit(row, GOODS_ALE, kHopsHolds, SOUND_ALE);
    }
    if (c.load > 0) return;
    c.rest_mode = 1;
    roll_chimp_work_average(row, 1);
    // Resting comes before new work: if it takes him over, it has settled his next state and no
    // hops are sought.
    if (rest_when_rate_low(row, BREWER_HOME)) return;
    if (set_off_to_store_holding(row, GOODS_HOPS)) {
        c.ai_status = BREWER_TO_HOPS;
        return;
    }
    head_back_to_work(row, c, BREWER_HOME);
}

bool run_brewer_step(int32_t row, Chimp& c) {
    switch (c.ai_status) {
        case BREWER_START:
            first_step(c, BREWER_HOME);
            return true;
        case BREWER_IDLE:
            if (idle_at_work(row, c, kBrewerIdleLooks))
                leave_for_raw_goods(row, c, GOODS_HOPS, BREWER_TO_HOPS);
            return true;
        case BREWER_HOME:
            roll_chimp_work_average(row, 0);
            if (!walked_home(row, c)) return true;
            // No kEnterIdle is needed here, since he does not sit; a selector outside 102 to 105
            // falls back on the first idle.
            c.anim_frame_no = 0;
            c.ai_status = BREWER_IDLE;
            return true;
        case BREWER_TO_HOPS:
            brewer_to_hops(row, c);
            return true;
        case BREWER_WITH_HOPS:
            walk_drawn(c, kHopsWalk);
            roll_chimp_work_average(row, 0);
            if (!chimp_table.chimp_is_settled(row)) return true;
            // The hops go into the brewery's own stock before he fades in, and brewer_inside draws
            // on that stock rather than on his load.
            change_workplace_goods(c, GOODS_HOPS, 1, kHopsHolds);
            c.load = 0;
            // Starts from the shade he has now, so he does not jump in brightness at the door.
            start_door_fade(c, c.shade, 2, BREWER_INSIDE);
            return true;
        case AI_STATUS_CHANGE_TYPE:
            set_work_state(c.work_structure, kWorkStateRestart);
            door_fade(row, c);
            return true;
        case BREWER_INSIDE:
            brewer_inside(row, c);
            return true;
        case BREWER_BREWING:
            c.activity = 1;
            roll_chimp_work_average(row, 0);
            if (!set_work_state(c.work_structure, kWorkStateWorking)) return true;
            change_workplace_goods(c, GOODS_ALE, 1, kHopsHolds);
            // Back to the waiting step rather than out of the door, so that further hops are
            // brewed first.
            c.ai_status = BREWER_INSIDE;
            return true;
        case BREWER_SETTING_OFF:
            walk_drawn(c, kAleWalk);
            c.activity = 1;
            if (++c.state_counter <= kSetOffTicks) return true;
            c.state_counter = 0;
            if (set_off_with_goods(row, GOODS_ALE, Store::Yard, warn_placement_11))
                c.ai_status = BREWER_DELIVERING;
            return true;
        case BREWER_DELIVERING:
            brewer_delivering(row, c);
            return true;
        default:
            return false;
    }
}

// What the three share around their own steps: present at work every tick, the shared states,
// and an unknown state sends him back to his idle.
void run_processor(bool (*steps)(int32_t, Chimp&), const WorkerLooks& looks) {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    // The idle, 1 in all three trades, is entered as rest_status on each tick before any state
    // runs.
    c.rest_status = MILLER_IDLE;
    mark_worker_present(row);
    // His own steps come first, so a trade can replace a shared state with its own handling, as
    // the miller does with resting.
    if (steps(row, c) || run_shared_state(row, looks)) return;
    c.ai_status = MILLER_IDLE;
    chimp_table.stop_chimp_path(row);
}

}  // namespace

void update_miller() {
    run_processor(run_miller_step, kMillerLooks);
}

void update_baker() {
    // Cleared ahead of the steps; the idle and the end of baking set it again on the ticks that
    // need it.
    chimp_table[current_chimp].fixed_facing = 0;
    run_processor(run_baker_step, kBakerLooks);
}

void update_brewer() {
    network_pace(chimp_table[current_chimp], 1);
    run_processor(run_brewer_step, kBrewerLooks);
}
