// The weapon and armour makers: the fletcher and the poleturner work wood, the blacksmith and the
// armourer iron, and the tanner leads a cow from the dairies and slaughters it for its hides.
// Each fetches his raw material, works inside until his workshop has finished a piece, and
// carries the piece to an armoury.
#include <array>

#include "behaviours/behaviour_table.h"
#include "behaviours/worker_states.h"
#include "chimps/behaviour_services.h"
#include "engine/core/math_helper.h"
#include "engine/core/random_table.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/work_services.h"

namespace {

constexpr int32_t kPlainWalk = 1;
constexpr int32_t kWorkDelay = 2;
// Delivery counts its ticks from the last unit handed over, and the walk counts too, so a carrier
// whose walk took 5 ticks or more hands over his first unit on the tick he settles.
constexpr int32_t kHandOverTicks = 5;
constexpr int32_t kSetOffTicks = 10;  // the armoury is sought on the 11th tick at the door
constexpr int32_t kInsideTicks = 30;
// The first limit is passed for finished pieces kept in the workshop as well as for iron and wood;
// the second goes with each unit handed to the armoury.
constexpr int32_t kRawHolds = 48, kArmouryHolds = 50;
constexpr int16_t kNetworkPace = 2;
// The working state is set again on every tick of work, and its result tells when the cycle has
// come round. Restart is used where all the wood is taken in at once, and a plain 0 ends the work.
constexpr int32_t kWorkStateWorking = 1, kWorkStateRestart = 2;
constexpr int32_t SOUND_WEAPON = 39;
// The tannery keeps its hides in a slot of its own; no store holds them.
constexpr int32_t GOODS_HIDES = GOODS_KIND5;

// What tells the five apart in the steps they share: where they go home, where they fetch, and
// what the pieces look like carried.
struct Maker {
    int16_t fetch_step;    // the walk to the raw material; -1: the tanner, who fetches no goods
    int16_t home_step;     // the walk home
    int16_t deliver_step;  // the walk to the armoury, after the step that sets off
    int32_t raw_kind;
    int32_t (*walk_of)(int32_t product);
    int32_t fixed_product;  // 0: the workshop makes what its panel chose
};

// Indexes the table without checking the serial, so a caller must have asked has_workshop first.
Structure& workshop_of(const Chimp& c) {
    return structure_table[c.work_structure];
}

// The row number alone is not enough: a row can come to hold another structure, and only the
// serial tells the two apart.
bool has_workshop(const Chimp& c) {
    return structure_table.matches(c.work_structure, c.work_serial);
}

// A fixed product is answered without looking at the workshop. For the others, 0 comes back when
// the workshop is gone, and the walk and delivery code must be able to take that 0.
int32_t product_of(const Chimp& c, const Maker& m) {
    if (m.fixed_product != 0) return m.fixed_product;
    return has_workshop(c) ? workshop_of(c).product : 0;
}

// The need and the piece follow the workshop's panel when a piece is started.
void start_piece(const Chimp& c) {
    // Until this copy is made, a new choice on the panel stays in next_product and leaves the
    // product in hand alone. Steps call it both on setting out and on arriving with material, so a
    // choice made during the walk still counts.
    if (has_workshop(c)) workshop_of(c).product = workshop_of(c).next_product;
}

// Waits at the workshop door with the piece, then asks for an armoury with room for it all.
void setting_off(int32_t row, Chimp& c, const Maker& m) {
    walk_drawn(c, m.walk_of(product_of(c, m)));
    c.activity = 1;
    // Ticks 1 to 10 return here and the 11th goes on. The steps that come here straight from the
    // work clear state_counter first, so that the wait has its full length.
    if (++c.state_counter <= kSetOffTicks) return;
    // Cleared before the search, so a worker who finds no armoury stays in this step and asks
    // again 11 ticks later, not on every tick.
    c.state_counter = 0;
    if (set_off_with_goods(row, product_of(c, m), Store::Armoury, warn_placement_12))
        c.ai_status = m.deliver_step;
}

// One unit every 5 ticks; the empty-handed worker rests if he must, fetches more straight away
// where raw material is stored, or walks home.
void delivering(int32_t row, Chimp& c, const Maker& m) {
    walk_drawn(c, m.walk_of(product_of(c, m)));
    roll_chimp_work_average(row, 0);
    // All three must hold: the ticks are up, he has stopped walking, and something is left to
    // give. A load of 2 therefore goes over in two calls at least 5 ticks apart.
    if (++c.state_counter >= kHandOverTicks && chimp_table.chimp_is_settled(row) && c.load > 0) {
        c.state_counter = 0;
        hand_over_unit(row, product_of(c, m), kArmouryHolds, SOUND_WEAPON, Store::Armoury);
    }
    // Covers both the walk and the pauses between units; everything below is for empty hands only.
    if (c.load > 0) return;
    // Set before any of the exits below, because in the home step a nonzero rest_mode means that
    // the walk home has yet to be ordered.
    c.rest_mode = 1;
    roll_chimp_work_average(row, 1);
    if (rest_when_rate_low(row, m.home_step)) return;
    // The step is tested first, so the tanner with his -1 drops through to the walk home and no
    // store is searched for GOODS_NONE.
    if (m.fetch_step >= 0 && set_off_to_store_holding(row, m.raw_kind)) {
        c.ai_status = m.fetch_step;
        return;
    }
    head_back_to_work(row, c, m.home_step);
}

// The walk home with a rest check first; a walk that finds no route is ordered again at the next
// rest check. True once he is there.
bool walked_home(int32_t row, Chimp& c) {
    walk_drawn(c, kPlainWalk);
    // Any nonzero value means the walk is not ordered yet, so the 2 set at the start and the 1 set
    // after a delivery act alike here. If he rests instead, rest_mode is left as it was and the
    // order is still due afterwards.
    if (c.rest_mode != 0) {
        if (rest_if_rate_low(row)) return false;
        chimp_table.chimp_move_to(row, c.work_x, c.work_y, 0);
        c.rest_mode = 0;
        // Never reports arrival on the tick the walk is ordered; the settled test waits for the
        // next tick.
        return false;
    }
    return chimp_table.chimp_is_settled(row);
}

// At the store: with a unit in hand he turns home, and a worker with no way home dies there.
bool fetch_raw_unit(int32_t row, Chimp& c, const Maker& m, int16_t carrying) {
    // False means only that he is still walking. True covers every other outcome, including
    // removal and death, so a caller must read the state he was left in to know which it was.
    roll_chimp_work_average(row, 0);
    if (!chimp_table.chimp_is_settled(row)) return false;
    // The store is noted before the calls below, so the unit is taken from the store he stands at,
    // whatever they do to his target.
    const int32_t store = c.target_object;
    const int32_t serial = c.target_serial;
    if (structure_table.get_stored_goods(store, serial, m.raw_kind) > 0) {
        c.load = 1;
        // The work entry is refreshed before the walk home is ordered to it. If that fails he is
        // marked for removal and the store keeps its goods.
        if (!chimp_table.refresh_chimp_work_entry(row, 1)) {
            c.status = CHIMP_STATUS_REMOVE;
            return true;
        }
        c.ai_status = carrying;
        if (!chimp_table.chimp_move_to(row, c.work_x, c.work_y, 0)) {
            c.ai_status = AI_STATUS_DEAD;
            c.state_counter = 0;
            return true;
        }
        // The store loses its unit only after the walk home has been accepted, so a worker who
        // dies for want of a route costs no stock.
        structure_table.change_stored_goods(store, serial, m.raw_kind, -1, kRawHolds, 1);
        return true;
    }
    // Another worker may have emptied the store during his walk. If two come for the last unit,
    // the second finds 0 here, stays in this same step and walks on to the next store that holds
    // some.
    if (set_off_to_store_holding(row, m.raw_kind)) return true;
    head_back_to_work(row, c, m.home_step);
    return true;
}

// The 30 ticks between two pieces inside: true when they are up.
bool waited_inside(int32_t row, Chimp& c) {
    c.activity = 1;
    // The leading :: names the shared helper, which also takes the tick count; this one only adds
    // the activity mark and the 30 ticks.
    return ::waited_inside(row, c, kInsideTicks);
}

// The workshop's own work cycle: true on the tick it comes round.
bool worked_piece(int32_t row, Chimp& c) {
    c.activity = 1;
    roll_chimp_work_average(row, 0);
    // Called on each tick of work, so it both keeps the workshop working and asks whether the
    // piece is done. It does not stop the work: the caller sets the state to 0 once no further
    // piece follows.
    return set_work_state(c.work_structure, kWorkStateWorking) != 0;
}

// He comes out with the piece: one unit and the high work rate's extra.
void take_piece(int32_t row, Chimp& c) {
    // This load is what delivering counts down to 0, one unit at a time, so a high rate also makes
    // the hand-over longer.
    c.load = int16_t(apply_player_rate(row, 1, 1));
    c.fixed_facing = 1;
    chimp_table.chimp_leave_building(row);
}

// The idle between trips: true when a sequence has ended and he is not resting.
bool idled(int32_t row, Chimp& c, FrameTable table, int32_t base, int32_t end, int32_t count) {
    const bool ended = !play_sequence(c, table, base, end, 1);
    // chimp_idle_step stands first so that it runs on every tick; behind the && it would be
    // skipped until the sequence ended.
    return !chimp_idle_step(row, ended, count) && ended;
}

// ---- Blacksmith and armourer ----
enum : int16_t {
    // The round runs start, home, looking, at the store, carrying, inside, forging, setting off,
    // delivering, and then straight to a store again or home. Looking falls to idle when no iron
    // is found, and idle returns to looking when its sequence ends.
    SMITH_START = 0,
    SMITH_LOOKING = 1,
    SMITH_AT_STORE = 2,
    SMITH_CARRYING = 3,
    SMITH_HOME = 4,
    SMITH_FORGING = 5,
    SMITH_INSIDE = 6,
    SMITH_SETTING_OFF = 7,
    SMITH_DELIVERING = 8,
    SMITH_IDLE = 9,
};
constexpr int32_t kIronWalk = 385, kArmourerIronWalk = 257;
// Counted in anim_frame_no, which both the idle and the walk home leave at 0, so the search falls
// on the 20th tick of looking.
constexpr int32_t kArmourerLooksAfter = 20;

int32_t blacksmith_walk(int32_t product) {
    return product == GOODS_SWORDS ? 129 : 257;
}
int32_t armourer_walk(int32_t) {
    return 129;
}
const Maker kBlacksmith = {SMITH_AT_STORE, SMITH_HOME,      SMITH_DELIVERING,
                           GOODS_IRON,     blacksmith_walk, 0};
const Maker kArmourer = {SMITH_AT_STORE, SMITH_HOME,    SMITH_DELIVERING,
                         GOODS_IRON,     armourer_walk, GOODS_METAL_ARMOUR};

constexpr auto kSmithIdle0 = spread_frames<48>(1, 15);
constexpr auto kSmithIdle1 = spread_frames<64>(1, 15);
// The tables differ in length, so they are kept as FrameTable entries, and idle_anim serves as the
// index.
const std::array<FrameTable, 2> kSmithIdles = {kSmithIdle0, kSmithIdle1};
constexpr auto kSmithStrike = spread_frames<17>(1, 17);
constexpr auto kArmourerIdle0 = spread_frames<40>(1, 15);
constexpr auto kArmourerIdle1 = spread_frames<56>(1, 15);
const std::array<FrameTable, 2> kArmourerIdles = {kArmourerIdle0, kArmourerIdle1};

// Falls to the ground, half rises, falls again and lies still.
constexpr std::array<int8_t, 116> kRiseAndFall = [] {
    // The three runs fill 24, 14 and 14 entries, 52 in all, and the last loop holds frame 24 for
    // the remaining 64.
    std::array<int8_t, 116> t{};
    size_t i = 0;
    for (int8_t f = 1; f <= 24; ++f)
        t[i++] = f;
    for (int8_t f = 23; f >= 10; --f)
        t[i++] = f;
    for (int8_t f = 11; f <= 24; ++f)
        t[i++] = f;
    while (i < t.size())
        t[i++] = 24;
    return t;
}();

const WorkerLooks kBlacksmithLooks = {528, 552, 552, 576, kShortDeath, kWorkDelay, kSmithStrike,
                                      569, 577, 0,   0,   false,       688,        712};
const WorkerLooks kArmourerLooks = {400, 424,   424, 448, kRiseAndFall, kWorkDelay, {}, 0, 0, 0,
                                    0,   false, 0,   0,   true};

void smith_looking(int32_t row, Chimp& c, bool armourer) {
    c.activity = 1;
    c.load = 0;
    // The && keeps the blacksmith from counting at all, so he searches on his first tick here.
    if (armourer && ++c.anim_frame_no < kArmourerLooksAfter) return;
    c.anim_frame_no = 0;
    start_piece(c);
    // Without iron he plays one idle sequence before asking again, which keeps the store search
    // from running on every tick.
    c.ai_status = set_off_to_store_holding(row, GOODS_IRON) ? SMITH_AT_STORE : SMITH_IDLE;
}

void smith_carrying(int32_t row, Chimp& c, bool armourer) {
    walk_drawn(c, armourer ? kArmourerIronWalk : kIronWalk);
    roll_chimp_work_average(row, 0);
    if (!chimp_table.chimp_is_settled(row)) return;
    // Taken a second time, after the one in smith_looking, so the sword or mace choice standing
    // when the iron arrives is the one forged.
    start_piece(c);
    change_workplace_goods(c, GOODS_IRON, 1, kRawHolds);
    c.load = 0;
    if (armourer) {
        // The armourer goes in through a fade: start_door_fade is given the state that follows,
        // and AI_STATUS_CHANGE_TYPE runs the fade until then. Going in uses a step of 2 from his
        // present shade, coming out a step of -2 from 32.
        start_door_fade(c, c.shade, 2, SMITH_INSIDE);
        return;
    }
    chimp_table.chimp_enter_building(row);
    // The wait inside counts from here, so a count left over from an earlier step would shorten
    // it.
    c.state_counter = 0;
    c.ai_status = SMITH_INSIDE;
}

// The blacksmith carries each piece out as it is forged; the armourer stores his until the iron
// is used up and takes one.
void smith_inside(int32_t row, Chimp& c, bool armourer) {
    if (!waited_inside(row, c)) return;
    // While iron is left this starts a piece and goes to forging. For an armourer with one iron:
    // wait 30 ticks, forge, store the armour, wait 30 more, find no iron, and only then take the
    // armour below and leave.
    if (start_piece_from(c, GOODS_IRON, kRawHolds, SMITH_FORGING)) return;
    change_workplace_goods(c, product_of(c, armourer ? kArmourer : kBlacksmith), -1, kRawHolds);
    set_work_state(c.work_structure, 0);
    take_piece(row, c);
    if (armourer) {
        start_door_fade(c, 32, -2, SMITH_SETTING_OFF);
        return;
    }
    c.ai_status = SMITH_SETTING_OFF;
}

void smith_forging(int32_t row, Chimp& c, bool armourer) {
    if (!worked_piece(row, c)) return;
    if (armourer) {
        change_workplace_goods(c, GOODS_METAL_ARMOUR, 1, kRawHolds);
        // Back to the wait without clearing the work state; smith_inside clears it once the iron
        // has run out.
        c.ai_status = SMITH_INSIDE;
        return;
    }
    // Cleared because worked_piece set the workshop working again on this very tick.
    set_work_state(c.work_structure, 0);
    take_piece(row, c);
    c.state_counter = 0;
    c.ai_status = SMITH_SETTING_OFF;
}

void smith_idle(int32_t row, Chimp& c, bool armourer) {
    c.frame_delay = armourer ? kWorkDelay : 4;
    c.anim_mode = 0;
    if (armourer) c.fixed_facing = 1;
    // There are two tables, so any value other than 1, such as one left from another use of the
    // field, becomes 0 before it is used as an index.
    if (c.idle_anim != 1) c.idle_anim = 0;
    const auto& idles = armourer ? kArmourerIdles : kSmithIdles;
    const int32_t base = armourer ? 384 : 672, end = armourer ? 385 : 688;
    if (!idled(row, c, idles[size_t(c.idle_anim)], base, end, 2)) return;
    // Swaps 0 and 1, so the two idles alternate from one visit to the next.
    c.idle_anim = int16_t(c.idle_anim ^ 1);
    c.anim_frame_no = 0;
    c.ai_status = SMITH_LOOKING;
}

// One tick for either smith. The flag picks the Maker, the looks and the places where their rounds
// differ, while the states are shared, so a change to a state touches both.
void run_smith(bool armourer) {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    const Maker& m = armourer ? kArmourer : kBlacksmith;
    c.rest_status = SMITH_IDLE;
    network_pace(c, kNetworkPace);
    mark_worker_present(row);
    switch (c.ai_status) {
        case SMITH_START:
            if (fading_in(c)) return;
            // Only the start clears the pending order. The nonzero rest_mode below is what makes
            // the home step order a route; with 0 it would test for arrival at once.
            c.order_pending = 0;
            c.ai_status = SMITH_HOME;
            c.rest_mode = 2;
            return;
        case SMITH_LOOKING:
            smith_looking(row, c, armourer);
            return;
        case SMITH_IDLE:
            smith_idle(row, c, armourer);
            return;
        case SMITH_AT_STORE:
            walk_drawn(c, kPlainWalk);
            fetch_raw_unit(row, c, m, SMITH_CARRYING);
            return;
        case SMITH_CARRYING:
            smith_carrying(row, c, armourer);
            return;
        case SMITH_INSIDE:
            smith_inside(row, c, armourer);
            return;
        case SMITH_FORGING:
            smith_forging(row, c, armourer);
            return;
        case SMITH_SETTING_OFF:
            setting_off(row, c, m);
            return;
        case SMITH_DELIVERING:
            delivering(row, c, m);
            return;
        case SMITH_HOME:
            // Rolled on the walk home too, so the tick counts in his work average although he
            // carries nothing.
            roll_chimp_work_average(row, 0);
            if (!walked_home(row, c)) return;
            c.anim_frame_no = 0;
            c.ai_status = SMITH_LOOKING;
            return;
        case AI_STATUS_CHANGE_TYPE:
            door_fade(row, c);
            return;
        default:
            break;
    }
    // States outside the switch, such as dying, are tried here. If the shared code does not know
    // the state either, he stops where he is and looks for iron afresh.
    if (run_shared_state(row, armourer ? kArmourerLooks : kBlacksmithLooks)) return;
    c.ai_status = SMITH_LOOKING;
    chimp_table.stop_chimp_path(row);
}

// ---- Poleturner ----
enum : int16_t {
    // The round is the smith's, except that idle also does the looking: each time its sequence
    // ends he tries for wood, and a piece needing more than one unit sends him back through idle
    // between trips.
    POLE_START = 0,
    POLE_IDLE = 1,
    POLE_AT_STORE = 2,
    POLE_CARRYING = 3,
    POLE_HOME = 4,
    POLE_TURNING = 5,
    POLE_INSIDE = 6,
    POLE_SETTING_OFF = 7,
    POLE_DELIVERING = 8,
};
constexpr int32_t kPoleWoodWalk = 385;

int32_t poleturner_walk(int32_t product) {
    return product == GOODS_SPEARS ? 129 : 257;
}
const Maker kPoleturner = {POLE_AT_STORE, POLE_HOME,       POLE_DELIVERING,
                           GOODS_WOOD,    poleturner_walk, 0};
constexpr auto kPoleIdle102 = spread_frames<54>(1, 16);
constexpr auto kPoleIdle103 = spread_frames<26>(1, 16);
constexpr auto kPoleIdle104 = spread_frames<100>(1, 16);
constexpr auto kPoleIdle105 = spread_frames<156>(1, 16);
const std::array<FrameTable, 4> kPoleIdles = {kPoleIdle102, kPoleIdle103, kPoleIdle104,
                                              kPoleIdle105};
const WorkerLooks kPoleturnerLooks = {680, 704, 704, 728,   kRiseAndFall, kWorkDelay, {},  0,
                                      0,   0,   0,   false, 656,          680,        true};

// The idle selectors 102 onwards, taken in turn; anything else starts them over.
int16_t next_in_turn(int16_t selector, int16_t first, size_t count) {
    // With 102 first and a count of 4, 104 gives 105, 105 gives 102, and an unset 0 gives 102 as
    // well. The negative test comes first because size_t cannot hold a negative index.
    const int32_t i = selector - first;
    return i < 0 || size_t(i) + 1 >= count ? first : int16_t(selector + 1);
}
FrameTable selected(std::span<const FrameTable> tables, int16_t selector, int16_t first) {
    const int32_t i = selector - first;
    // An out-of-range selector plays the first table, so a worker who has no selector yet still
    // gets a valid sequence. The list must not be empty.
    return i >= 0 && size_t(i) < tables.size() ? tables[size_t(i)] : tables[0];
}

// Anything not named costs 1, spears among them and also a product of 0, so the need is never 0.
int16_t wood_per_piece(int32_t product) {
    switch (product) {
        case GOODS_PIKES:
        case GOODS_BOWS:
            return 2;
        case GOODS_CROSSBOWS:
            return 3;
        default:
            return 1;
    }
}

void pole_idle(int32_t row, Chimp& c) {
    c.frame_delay = kWorkDelay;
    c.anim_mode = 0;
    c.fixed_facing = 1;
    c.activity = 1;
    c.load = 0;
    if (!idled(row, c, selected(kPoleIdles, c.idle_anim, 102), 640, 641, 0)) return;
    c.idle_anim = next_in_turn(c.idle_anim, 102, kPoleIdles.size());
    c.anim_frame_no = 0;
    // Without a workshop he stays in this step and goes on playing idle sequences; the test must
    // come before workshop_of below.
    if (!has_workshop(c)) return;
    // Read from next_product just before start_piece copies it, so need and product agree as he
    // sets out.
    c.materials_needed = uint8_t(wood_per_piece(workshop_of(c).next_product));
    start_piece(c);
    // With no wood in store the state is unchanged, and he tries again when the next sequence
    // ends.
    if (set_off_to_store_holding(row, GOODS_WOOD)) c.ai_status = POLE_AT_STORE;
}

void pole_carrying(int32_t row, Chimp& c) {
    walk_drawn(c, kPoleWoodWalk);
    roll_chimp_work_average(row, 0);
    if (!chimp_table.chimp_is_settled(row)) return;
    change_workplace_goods(c, GOODS_WOOD, 1, kRawHolds);
    c.load = 0;
    // For pikes the need is 2: the first unit leaves 1, which is below 2, and sends him back for
    // another; the second makes 2 and he goes in. The wood waits in the workshop between trips.
    if (workplace_goods(c, GOODS_WOOD) < c.materials_needed) {
        c.ai_status = POLE_IDLE;
        return;
    }
    start_door_fade(c, c.shade, 2, POLE_INSIDE);
    start_piece(c);
}

void update_poleturner_steps(int32_t row, Chimp& c) {
    switch (c.ai_status) {
        case POLE_START:
            if (fading_in(c)) return;
            c.order_pending = 0;
            c.ai_status = POLE_HOME;
            c.rest_mode = 2;
            return;
        case POLE_IDLE:
            pole_idle(row, c);
            return;
        case POLE_AT_STORE:
            walk_drawn(c, kPlainWalk);
            fetch_raw_unit(row, c, kPoleturner, POLE_CARRYING);
            return;
        case POLE_CARRYING:
            pole_carrying(row, c);
            return;
        case AI_STATUS_CHANGE_TYPE:
            door_fade(row, c);
            return;
        case POLE_INSIDE:
            if (!waited_inside(row, c)) return;
            if (workplace_goods(c, GOODS_WOOD) > 0) {
                // Takes out all the wood there is, not just materials_needed, so the stock is 0
                // afterwards and any surplus goes into this piece.
                change_workplace_goods(c, GOODS_WOOD, -workplace_goods(c, GOODS_WOOD), kRawHolds);
                set_work_state(c.work_structure, kWorkStateRestart);
                c.ai_status = POLE_TURNING;
                return;
            }
            // Without wood there is nothing to make, so he comes out and goes back to idle to
            // fetch some.
            chimp_table.chimp_leave_building(row);
            walk_drawn(c, poleturner_walk(GOODS_PIKES));
            c.ai_status = POLE_IDLE;
            return;
        case POLE_TURNING:
            if (!worked_piece(row, c)) return;
            set_work_state(c.work_structure, 0);
            // The workshop's state is cleared above before he leaves with the piece, so the work
            // does not run on while he is away delivering.
            take_piece(row, c);
            start_door_fade(c, 32, -2, POLE_SETTING_OFF);
            walk_drawn(c, poleturner_walk(product_of(c, kPoleturner)));
            return;
        case POLE_SETTING_OFF:
            setting_off(row, c, kPoleturner);
            return;
        case POLE_DELIVERING:
            delivering(row, c, kPoleturner);
            return;
        case POLE_HOME:
            roll_chimp_work_average(row, 0);
            if (!walked_home(row, c)) return;
            c.anim_frame_no = 0;
            c.ai_status = POLE_IDLE;
            return;
        default:
            if (run_shared_state(row, kPoleturnerLooks)) return;
            c.ai_status = POLE_IDLE;
            chimp_table.stop_chimp_path(row);
    }
}

// ---- Fletcher ----
enum : int16_t {
    // Start here is also the looking step: the first pass sends him home, later passes go for
    // wood. Carrying returns to it until enough wood is in, and idle returns to it when no store
    // had any.
    FLETCH_START = 0,
    FLETCH_AT_STORE = 1,
    FLETCH_CARRYING = 2,
    FLETCH_HOME = 3,
    FLETCH_MAKING = 4,
    FLETCH_INSIDE = 5,
    FLETCH_SETTING_OFF = 6,
    FLETCH_DELIVERING = 7,
    FLETCH_IDLE = 8,
};
constexpr int32_t kFletchWoodWalk = 129;
constexpr int16_t kRouteRetryTicks = 5;

int32_t fletcher_walk(int32_t product) {
    return product == GOODS_CROSSBOWS ? 385 : 257;
}
const Maker kFletcher = {FLETCH_AT_STORE, FLETCH_HOME,   FLETCH_DELIVERING,
                         GOODS_WOOD,      fletcher_walk, 0};
constexpr auto kFletchIdleA = spread_frames<14>(1, 16);
constexpr auto kFletchIdleB = spread_frames<23>(1, 16);
constexpr auto kFletchIdleC = spread_frames<21>(1, 16);
constexpr auto kFletchIdleD = spread_frames<39>(1, 16);
// Eight animation numbers share the four tables.
const std::array<FrameTable, 8> kFletchIdles = {kFletchIdleA, kFletchIdleB, kFletchIdleC,
                                                kFletchIdleD, kFletchIdleA, kFletchIdleC,
                                                kFletchIdleB, kFletchIdleD};
const WorkerLooks kFletcherLooks = {528, 552, 552, 576, kStandardDeath, kWorkDelay, {}, 0,
                                    0,   0,   0,   true};

// Each trip fixes how much wood the next piece needs; a piece is started once enough is in.
void fletch_start(int32_t row, Chimp& c) {
    c.load = 0;
    if (fading_in(c)) return;
    // order_pending marks the first pass. He goes home once, and when he comes back to this step
    // the flag is clear and he goes on to the wood.
    if (c.order_pending) {
        c.order_pending = 0;
        c.ai_status = FLETCH_HOME;
        c.rest_mode = 2;
        return;
    }
    c.anim_frame_no = 0;
    // Without a workshop he stays in this step and tests again on the next tick.
    if (!has_workshop(c)) return;
    c.materials_needed = uint8_t(wood_per_piece(workshop_of(c).next_product));
    start_piece(c);
    c.state_counter = 0;
    c.ai_status = set_off_to_store_holding(row, GOODS_WOOD) ? FLETCH_AT_STORE : FLETCH_IDLE;
}

void fletch_at_store(int32_t row, Chimp& c) {
    walk_drawn(c, kPlainWalk);
    roll_chimp_work_average(row, 0);
    if (!chimp_table.chimp_is_settled(row)) return;
    // Of the three answers only the first gives him a load. On WalkedOn the step stays the same
    // and he arrives again later; on NoneLeft the 1 in rest_mode has the walk home ordered on the
    // next tick.
    switch (take_raw_unit(row, GOODS_WOOD, kRawHolds)) {
        case Fetch::Took:
            c.load = 1;
            c.state_counter = 0;
            head_back_to_work(row, c, FLETCH_CARRYING);
            return;
        case Fetch::WalkedOn:
            return;
        case Fetch::NoneLeft:
            c.ai_status = FLETCH_HOME;
            c.rest_mode = 1;
            return;
    }
}

void fletch_carrying(int32_t row, Chimp& c) {
    walk_drawn(c, kFletchWoodWalk);
    roll_chimp_work_average(row, 0);
    // Nonzero means that the walk to the workshop is still to be ordered. No retry is made here,
    // unlike in fletch_home: with wood in hand and no route he dies.
    if (c.rest_mode != 0) {
        if (!chimp_table.chimp_move_to(row, c.work_x, c.work_y, 0)) {
            c.ai_status = AI_STATUS_DEAD;
            c.state_counter = 0;
            return;
        }
        c.rest_mode = 0;
        return;
    }
    if (!chimp_table.chimp_is_settled(row)) return;
    change_workplace_goods(c, GOODS_WOOD, 1, kRawHolds);
    c.load = 0;
    // For crossbows the need is 3, so stocks of 1 and 2 send him back to the start and the third
    // unit lets him in. He goes by way of the start, not the idle, so no idle sequence comes
    // between trips.
    if (workplace_goods(c, GOODS_WOOD) < c.materials_needed) {
        c.ai_status = FLETCH_START;
        return;
    }
    start_piece(c);
    chimp_table.chimp_enter_building(row);
    c.state_counter = 0;
    c.ai_status = FLETCH_INSIDE;
}

// The walk home keeps its own retry count: with no route he tries again 5 ticks later.
void fletch_home(int32_t row, Chimp& c) {
    walk_drawn(c, kPlainWalk);
    roll_chimp_work_average(row, 0);
    // Above 1 the field is a countdown, at 1 the walk is ordered, and 0 means under way. A failed
    // route sets 5: four ticks bring it to 1 and the fifth tries again. The 2 set at the start
    // waits one tick.
    if (c.rest_mode > 1) {
        --c.rest_mode;
        return;
    }
    if (c.rest_mode == 1) {
        c.rest_mode = chimp_table.chimp_move_to(row, c.work_x, c.work_y, 0) ? 0 : kRouteRetryTicks;
        return;
    }
    if (chimp_table.chimp_is_settled(row)) c.ai_status = FLETCH_START;
}

void fletch_idle(int32_t row, Chimp& c) {
    c.frame_delay = 5;
    c.anim_mode = 0;
    c.activity = 1;
    // Any value outside the eight tables becomes 0 before it is used as an index.
    if (c.idle_anim < 0 || c.idle_anim >= int16_t(kFletchIdles.size())) c.idle_anim = 0;
    if (!idled(row, c, kFletchIdles[size_t(c.idle_anim)], 512, 513, 8)) return;
    // The mask gives 0 to 7, which matches the eight entries of kFletchIdles; the two must be
    // changed together.
    c.idle_anim = int16_t(random_table.secondary_value & 7);
    c.anim_frame_no = 0;
    c.ai_status = FLETCH_START;
}

void update_fletcher_steps(int32_t row, Chimp& c) {
    switch (c.ai_status) {
        case FLETCH_START:
            fletch_start(row, c);
            return;
        case FLETCH_AT_STORE:
            fletch_at_store(row, c);
            return;
        case FLETCH_CARRYING:
            fletch_carrying(row, c);
            return;
        case FLETCH_HOME:
            fletch_home(row, c);
            return;
        case FLETCH_INSIDE:
            if (!waited_inside(row, c)) return;
            if (workplace_goods(c, GOODS_WOOD) > 0) {
                // As with the poleturner, the whole stock goes into one piece, so the next one
                // starts counting from 0.
                change_workplace_goods(c, GOODS_WOOD, -workplace_goods(c, GOODS_WOOD), kRawHolds);
                set_work_state(c.work_structure, kWorkStateRestart);
                c.ai_status = FLETCH_MAKING;
                return;
            }
            chimp_table.chimp_leave_building(row);
            c.ai_status = FLETCH_START;
            return;
        case FLETCH_MAKING:
            if (!worked_piece(row, c)) return;
            set_work_state(c.work_structure, 0);
            take_piece(row, c);
            c.state_counter = 0;
            c.ai_status = FLETCH_SETTING_OFF;
            return;
        case FLETCH_SETTING_OFF:
            setting_off(row, c, kFletcher);
            return;
        case FLETCH_DELIVERING:
            delivering(row, c, kFletcher);
            return;
        case FLETCH_IDLE:
            fletch_idle(row, c);
            return;
        case AI_STATUS_RESTING:
            // He may rest with wood in hand, so this state is handled here, where the load picks
            // the walk, and not left to run_shared_state.
            walk_drawn(c, c.load > 0 ? kFletchWoodWalk : kPlainWalk);
            rest_at_workplace(row);
            return;
        default:
            if (!run_shared_state(row, kFletcherLooks)) restart_worker(row);
    }
}

// ---- Tanner ----
enum : int16_t {
    // One round is start, home, idle, to the cow, leading, slaughter, inside, cutting, setting
    // off, delivering and home. While hides are left, idle goes straight inside, so one cow serves
    // three pieces.
    TANNER_START = 0,
    TANNER_IDLE = 1,
    TANNER_TO_COW = 2,
    TANNER_LEADING = 3,
    TANNER_HOME = 4,
    TANNER_CUTTING = 5,
    TANNER_INSIDE = 6,
    TANNER_SETTING_OFF = 7,
    TANNER_DELIVERING = 8,
    TANNER_SLAUGHTER = 9,
};
// Also passed as the tannery's limit for hides, so a different yield changes both.
constexpr int32_t kHidesPerCow = 3;
constexpr int32_t kCowSteps = 2;  // the walk to a cow stops this many steps short of it
// These are read from and written to the cow's ai_status, not the tanner's, so they must match the
// states the cow's own behaviour uses.
constexpr int16_t kCowIdle = 0, kCowLed = 4, kCowSlaughtered = 6;
constexpr int32_t kSlaughterFrame = 8;
constexpr int32_t SOUND_SHARPEN = 83, SOUND_SLAUGHTER = 74;

int32_t tanner_walk(int32_t) {
    return 225;
}
const Maker kTanner = {-1,         TANNER_HOME, TANNER_DELIVERING,
                       GOODS_NONE, tanner_walk, GOODS_LEATHER_ARMOUR};
constexpr auto kTannerIdle102 = spread_frames<40>(1, 16);
constexpr auto kTannerIdle103 = spread_frames<32>(1, 16);
constexpr auto kTannerIdle104 = spread_frames<56>(1, 16);
constexpr auto kTannerIdle105 = spread_frames<24>(1, 16);
constexpr auto kTannerIdle122 = spread_frames<48>(1, 16);
const std::array<FrameTable, 5> kTannerIdles = {kTannerIdle102, kTannerIdle103, kTannerIdle104,
                                                kTannerIdle105, kTannerIdle122};
constexpr auto kSlaughter = counted_then_held<30>(12);
constexpr std::array<int8_t, 12> kTannerStrike = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
const WorkerLooks kTannerLooks = {368,        392,           416, 440, kStandardDeath,
                                  kWorkDelay, kTannerStrike, -7,  1,   0,
                                  0,          false,         392, 416, true};

// The tanner's selectors run 102..105 and then 122.
int16_t tanner_next(int16_t selector) {
    // The order is 102, 103, 104, 105, 122 and round again. 105 must be caught before
    // next_in_turn, which would take it back to 102.
    return selector == 122 ? 102 : selector == 105 ? 122 : next_in_turn(selector, 102, 4);
}
FrameTable tanner_idle_table(int16_t selector) {
    // 122 lies 20 past the first selector, so selected would fall back to the first table; it is
    // therefore picked by name.
    return selector == 122 ? FrameTable(kTannerIdle122) : selected(kTannerIdles, selector, 102);
}

bool cow_still_his(const Chimp& c) {
    // The row is checked first because the other tests index by it. The serial then tells whether
    // the row still holds the same cow, not another chimp that has since taken it.
    return chimp_table.valid_row(c.target_chimp) &&
           chimp_table.serial(c.target_chimp) == c.target_serial &&
           chimp_table.status(c.target_chimp) == CHIMP_STATUS_ALIVE &&
           !chimp_table.dying(c.target_chimp);
}

// The nearest idle cow of his lord becomes his; false when there is none.
bool go_for_cow(Chimp& c) {
    // Nothing is written to the cow, so a second tanner may pick her too; the one who reaches her
    // while she is idle gets her. Row 0 stands for no cow.
    const int32_t cow = chimp_table.find_nearest_idle_cow(c.player, c.tile_x, c.tile_y);
    if (cow == 0) return false;
    c.target_chimp = int16_t(cow);
    c.target_serial = chimp_table.serial(cow);
    c.ai_status = TANNER_TO_COW;
    // Makes tanner_to_cow order the walk on its first tick.
    c.rest_mode = 1;
    return true;
}

void tanner_idle(int32_t row, Chimp& c) {
    c.frame_delay = kWorkDelay;
    c.anim_mode = 0;
    c.fixed_facing = 1;
    c.activity = 1;
    c.load = 0;
    const bool ended = !play_sequence(c, tanner_idle_table(c.idle_anim), 352, 368, 1);
    // The sharpening sound belongs to two frames of the sequence and is not tried on the tick the
    // sequence ends.
    if (!ended && (frame_reached(c, 3) || frame_reached(c, 11))) play_at_chimp(c, SOUND_SHARPEN);
    // chimp_idle_step comes first so that it runs on every tick, as in idled.
    if (chimp_idle_step(row, ended, 0) || !ended) return;
    c.idle_anim = tanner_next(c.idle_anim);
    c.anim_frame_no = 0;
    // Hides already in the tannery are used before another cow is sought.
    if (workplace_goods(c, GOODS_HIDES) > 0) {
        start_door_fade(c, c.shade, 2, TANNER_INSIDE);
        return;
    }
    // The result is not needed: without a cow he stays idle and asks again when the next sequence
    // ends.
    go_for_cow(c);
}

// The cow is led to the tannery beside him once he reaches her while she still stands idle.
void tanner_to_cow(int32_t row, Chimp& c) {
    walk_drawn(c, kPlainWalk);
    if (c.rest_mode != 0) {
        // She may have died between the choice and this tick, and her tile is read just below, so
        // she is checked first.
        if (!cow_still_his(c)) {
            c.ai_status = TANNER_START;
            return;
        }
        const Chimp& cow = chimp_table[c.target_chimp];
        // The path is cut only when a new one was made, so that he stops beside her and not on her
        // tile.
        if (chimp_table.chimp_move_to(row, cow.tile_x, cow.tile_y, 0))
            chimp_table.cut_chimp_path(row, kCowSteps);
        c.rest_mode = 0;
        return;
    }
    if (!chimp_table.chimp_is_settled(row)) return;
    // Another tanner may have led her off during his walk, in which case she is no longer idle and
    // he looks for another below.
    if (cow_still_his(c) && chimp_table[c.target_chimp].ai_status == kCowIdle) {
        // His own way home comes first. If it fails, the cow has not been touched and stays idle
        // for anyone.
        if (!head_back_to_work(row, c, TANNER_LEADING)) return;
        Chimp& cow = chimp_table[c.target_chimp];
        // The link now runs both ways: he holds her row and serial, and she holds his.
        cow.target_chimp = int16_t(row);
        cow.target_serial = c.serial;
        cow.ai_status = kCowLed;
        // She walks to the workshop by a path of her own, cut short like his was, so that she
        // stops beside the entry where he will stand.
        if (chimp_table.chimp_move_to(c.target_chimp, c.work_x, c.work_y, 0))
            chimp_table.cut_chimp_path(c.target_chimp, kCowSteps);
        return;
    }
    // Going through the start sends him home, since it sets rest_mode for a new walk.
    if (!go_for_cow(c)) c.ai_status = TANNER_START;
}

void tanner_leading(int32_t row, Chimp& c) {
    walk_drawn(c, kPlainWalk);
    if (c.rest_mode != 0) {
        // Nonzero rest_mode means the walk is to be ordered here, and the entry is refreshed
        // before its tile is used. If that fails he is removed.
        if (!chimp_table.refresh_chimp_work_entry(row, 1)) {
            c.status = CHIMP_STATUS_REMOVE;
            return;
        }
        chimp_table.chimp_move_to(row, c.work_x, c.work_y, 0);
        c.rest_mode = 0;
        return;
    }
    if (!chimp_table.chimp_is_settled(row)) return;
    c.anim_frame_no = 0;
    c.state_counter = 0;
    c.ai_status = TANNER_SLAUGHTER;
    // Only the turn towards her needs the cow; the slaughter step is already set, so he goes on to
    // it either way.
    if (!chimp_table.valid_row(c.target_chimp)) return;
    const Chimp& cow = chimp_table[c.target_chimp];
    // On the same tile there is no direction to turn to, so he keeps his facing. Otherwise he
    // faces one step past her direction, and the remainder wraps 7 round to 0.
    if (cow.tile_x != c.tile_x || cow.tile_y != c.tile_y)
        c.facing =
            int16_t((math_helper.direction8(c.tile_x, c.tile_y, cow.tile_x, cow.tile_y) + 1) % 8);
}

void tanner_slaughter(Chimp& c) {
    c.frame_delay = 3;
    c.anim_mode = 0;
    c.activity = 1;
    if (play_sequence(c, kSlaughter, 120, 128, 8)) {
        // The cow's state may be set on several ticks while this frame is shown, which does no
        // harm as it is the same value. She is checked each time, since her row may have changed
        // hands.
        if (c.anim_frame == kSlaughterFrame && cow_still_his(c))
            chimp_table[c.target_chimp].ai_status = kCowSlaughtered;
        if (frame_reached(c, kSlaughterFrame)) play_at_chimp(c, SOUND_SLAUGHTER);
        return;
    }
    // The hides are added when the whole sequence is over, not at the stroke, and before the fade,
    // so the stock is there when he begins his wait inside.
    change_workplace_goods(c, GOODS_HIDES, kHidesPerCow, kHidesPerCow);
    start_door_fade(c, c.shade, 2, TANNER_INSIDE);
}

void update_tanner_steps(int32_t row, Chimp& c) {
    switch (c.ai_status) {
        case TANNER_START:
            if (fading_in(c)) return;
            // Both values make walked_home order the walk. This step also takes him home when he
            // has lost his cow, not only when he first appears.
            c.rest_mode = int16_t(c.order_pending ? 2 : 1);
            c.order_pending = 0;
            c.ai_status = TANNER_HOME;
            return;
        case TANNER_IDLE:
            tanner_idle(row, c);
            return;
        case TANNER_TO_COW:
            tanner_to_cow(row, c);
            return;
        case TANNER_LEADING:
            tanner_leading(row, c);
            return;
        case TANNER_SLAUGHTER:
            tanner_slaughter(c);
            return;
        case AI_STATUS_CHANGE_TYPE:
            door_fade(row, c);
            return;
        case TANNER_INSIDE:
            // With no hide left he waits inside for another 30 ticks.
            if (!waited_inside(row, c)) return;
            if (!start_piece_from(c, GOODS_HIDES, kHidesPerCow, TANNER_CUTTING))
                c.resume_status = 0;
            return;
        case TANNER_CUTTING:
            if (!worked_piece(row, c)) return;
            set_work_state(c.work_structure, 0);
            // One hide gives one trip: he carries this piece off, and any hides left wait until he
            // is back and idle.
            take_piece(row, c);
            start_door_fade(c, 32, -2, TANNER_SETTING_OFF);
            return;
        case TANNER_SETTING_OFF:
            setting_off(row, c, kTanner);
            return;
        case TANNER_DELIVERING:
            delivering(row, c, kTanner);
            return;
        case TANNER_HOME:
            if (!walked_home(row, c)) return;
            c.anim_frame_no = 0;
            c.ai_status = TANNER_IDLE;
            return;
        default:
            if (run_shared_state(row, kTannerLooks)) return;
            restart_worker(row);
    }
}

// One tick for a maker whose steps are a function of their own. What comes before Steps runs on
// every tick, whatever state he is in, so the steps may return early.
template <void (*Steps)(int32_t, Chimp&)>
void run_maker(int32_t idle_status) {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    c.rest_status = int16_t(idle_status);
    network_pace(c, kNetworkPace);
    mark_worker_present(row);
    Steps(row, c);
}

}  // namespace

// Takes no arguments: like the four below it acts on the row in current_chimp, which must be set
// before the call.
void update_blacksmith() {
    run_smith(false);
}

void update_armourer() {
    run_smith(true);
}

void update_poleturner() {
    run_maker<update_poleturner_steps>(POLE_IDLE);
}

// Idle is state 8 for the fletcher, not 1 as for the poleturner and tanner, so the rest status
// must come from his own list.
void update_fletcher() {
    run_maker<update_fletcher_steps>(FLETCH_IDLE);
}

void update_tanner() {
    run_maker<update_tanner_steps>(TANNER_IDLE);
}
