// The farms: the wheat and hops farms grow their crops and draw their fields, the apple farm
// only counts itself, and the cattle farm's dairy keeps a herd of up to three cows and makes one
// cheese at a time; and the mill, whose sails and millstones turn while its millers work and
// slow as their time runs out.
#include <array>

#include "ai/structure_checks.h"

#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "rules/players.h"
#include "structures/handler_parts.h"
#include "structures/handler_shape.h"
#include "structures/phase_runner.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace {

// ---- Fields ----
// Ticks between two looks at a field: the crops grow a step and the farm takes a new stage.
constexpr int16_t kWheatLookTicks = 150;
constexpr int16_t kHopsLookTicks = 400;

// The computer lords count every farm, and those whose farmer is not at work; then the row
// registers like every building's.
void count_farm(const Structure& s) {
    // Both tallies are raised afresh on each tick from this farm's own row, so an empty
    // worker_here[0] adds to the idle count as well as to the total.
    raise_owner_count(s, &PlayerRecord::ai_farms);
    if (s.worker_here[0] == 0) raise_owner_count(s, &PlayerRecord::ai_idle_farms);
    register_structure(current_structure);
}

// The two crops differ only in the pace and the two table methods passed in. Growth comes before
// the stage update, so the new stage is taken from the grown field, while the refresh runs on
// every tick, also between looks.
void tick_field_farm(int16_t look_ticks, void (StructureTable::*update_stage)(int32_t),
                     void (StructureTable::*refresh_field)(int32_t)) {
    Structure& s = walked_structure();
    count_farm(s);
    s.work_state = 0;
    // The timer has to pass look_ticks, so a look comes once in look_ticks + 1 ticks: 151 for
    // wheat, 401 for hops.
    if (++s.field_timer > look_ticks) {
        s.field_timer = 0;
        structure_table.grow_crops(current_structure);
        (structure_table.*update_stage)(current_structure);
    }
    (structure_table.*refresh_field)(current_structure);
    wave_owner_flag(s);
}

// ---- Dairy ----
enum DairyState : uint8_t {
    DAIRY_WAITING = 0,
    DAIRY_FETCH_FADE = 1,
    DAIRY_WALK_OUT = 2,
    DAIRY_MILK_FADE = 3,
    DAIRY_MILKING = 4,
    DAIRY_CHEESE = 5,
    DAIRY_CHEESE_DONE = 6,
};

constexpr int32_t kCows = 3;
constexpr int32_t kDairyWait = 400;
// Fully faded shade. A fade in counts from 32 down to 0 and a fade out from 0 up to 32, one step a
// tick, so either takes 32 ticks.
constexpr int16_t kHidden = 32;
constexpr int32_t kWalkOutHold = 24;
constexpr int32_t kMilkSound = 75;
constexpr int32_t kMilkDoneSound = 77;
constexpr int32_t kMilkSoundsUntil = 360;
constexpr int32_t kMilkDoneStep = 368;

// The farmer leads the cow out over 258 entries, holding at the last one while she fades in.
constexpr std::array<int8_t, 258> kWalkOut = [] {
    std::array<int8_t, 258> t{};
    // Integer division makes the last entry the only one that reaches kWalkOutHold: 256 * 24 / 257
    // is 23 and 257 * 24 / 257 is 24. DAIRY_WALK_OUT relies on this to know that the walk is over.
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = int8_t(i * kWalkOutHold / (t.size() - 1));
    return t;
}();
constexpr std::array<int8_t, 399> kMilking = spread_run<399>(1, 12);
constexpr std::array<int8_t, 401> kMilkingBody = spread_run<401>(1, 15);
constexpr std::array<int8_t, 109> kCheese = spread_run<109>(1, 7);

// Slots 1 to kCows hold cows. The row alone is not enough, since it may have been given to another
// chimp; the serial stored beside it must match too.
bool live_cow(const Structure& s, int32_t slot) {
    const int32_t row = s.worker[size_t(slot)];
    if (!chimp_table.valid_row(row)) return false;
    const Chimp& c = chimp_table[row];
    return c.serial == s.worker_serial[size_t(slot)] && c.status != CHIMP_STATUS_FREE &&
           c.status != CHIMP_STATUS_REMOVE;
}

// The slot a new cow takes: the first empty one, else the first whose cow is gone, else the
// first.
int32_t slot_for_new_cow(Structure& s) {
    for (int32_t g = 1; g <= kCows; ++g)
        if (s.worker[size_t(g)] == 0) return g;
    for (int32_t g = 1; g <= kCows; ++g)
        if (!live_cow(s, g)) {
            s.worker[size_t(g)] = 0;
            s.worker_serial[size_t(g)] = 0;
            return g;
        }
    return 1;
}

// False when the chimp table is full.
bool create_cow(Structure& s) {
    const int32_t g = slot_for_new_cow(s);
    // Cow slots count from 1 and work tiles from 0, so the cow in slot 2 starts on work_tiles[1].
    // A tile of 0 or one off the map puts her on the building's own tile instead.
    const int32_t tile = s.work_tiles[size_t(g - 1)];
    const bool on_map = tile > 0 && tile < kTileCount;
    const int32_t y = on_map ? map_rows.tile_row[size_t(tile)] : s.tile_y;
    const int32_t x = on_map ? map_rows.tile_x_in_row(tile, y) : s.tile_x;
    const int32_t row =
        chimp_table.create_chimp(s.owner, 0, x * 8, y * 8, s.base_height, CHIMP_COW);
    if (row == 0) return false;
    Chimp& c = chimp_table[row];
    c.work_structure = int16_t(current_structure);
    c.work_serial = s.serial;
    c.tribe_ordinal = int16_t(g - 1);
    c.ai_status = AI_STATUS_CHANGE_TYPE;
    c.shade = kHidden;
    c.change_flag = 255;
    c.idle_anim = -1;
    c.facing = int16_t(c.random & 7);
    c.anim_frame_no = 0;
    c.work_slot = int16_t(g);
    c.pen_structure = int16_t(current_structure);
    // Row and serial are stored together because live_cow compares both; a slot with only the row
    // set would be taken for a lost cow.
    s.worker[size_t(g)] = int16_t(row);
    s.worker_serial[size_t(g)] = c.serial;
    if (s.owner >= 0 && s.owner < kPlayerRows) ++players[s.owner].cow_shots;
    return true;
}

// Counters 3 and 4 are left alone: 4 is the toggle that paces the others, and resetting it here
// would upset the two-tick rhythm.
void clear_dairy_looks(Structure& s) {
    s.layer_frame.fill(0);
    for (size_t i = 0; i < 3; ++i)
        s.layer_counter[i] = 0;
}

// One tick of the dairy; false when the tick ends at once (a cow to milk was looked for and
// was not there, so the next tick tries the next one).
bool run_dairy(Structure& s) {
    // The state lives in the structure's row and so lasts between ticks; cattle_bytes[1] beside it
    // remembers the slot of the cow last chosen for milking.
    uint8_t& state = s.cattle_bytes[0];
    // The layer counters move only on ticks where counter 4 has just become 0, so each step is
    // seen twice. This flag lets a sound start on the first of the two only.
    const bool advanced = s.layer_counter[4] == 0;
    switch (state) {
        case DAIRY_WAITING:
            // Fetching a cow goes before milking, but only once s.counter has run down to 0. Both
            // branches share type_timer, and in the milking branch it stands still while a cheese
            // is still in store.
            if (s.animals_seen < kCows && s.counter == 0) {
                if (++s.type_timer > kDairyWait) {
                    s.type_timer = 0;
                    s.shade = kHidden;
                    state = DAIRY_FETCH_FADE;
                }
            } else if (s.goods[GOODS_CHEESE] == 0 && ++s.type_timer > kDairyWait) {
                uint8_t& next = s.cattle_bytes[1];
                // Goes round the slots 1, 2, 3 and back to 1: 3 % 3 + 1 is 1, and a starting 0
                // also gives 1.
                next = uint8_t(next % kCows + 1);
                // type_timer is left above kDairyWait here, so the next slot is tried on the next
                // tick without another full wait.
                if (!live_cow(s, next)) return false;
                s.type_timer = 0;
                s.shade = kHidden;
                Chimp& cow = chimp_table[s.worker[next]];
                cow.ai_status = AI_STATUS_CHANGE_TYPE;
                cow.anim_frame_no = 0;
                cow.change_flag = 1;
                state = DAIRY_MILK_FADE;
            }
            break;
        case DAIRY_FETCH_FADE:
            s.layer_frame[0] = 70;
            if (--s.shade <= 0) {
                s.shade = 0;
                state = DAIRY_WALK_OUT;
                // The counter has been running during the wait and the fade, so it must go back to
                // 0 or the walk would begin part of the way through.
                s.layer_counter[0] = 0;
            }
            break;
        case DAIRY_WALK_OUT: {
            int32_t& at = s.layer_counter[0];
            // The clamped value is written back through the reference, so the counter cannot run
            // on past entry 257 while the cow fades in.
            at = std::clamp(at, 0, int32_t(kWalkOut.size()) - 1);
            s.layer_frame[0] = 55 + kWalkOut[size_t(at)];
            // The last entry holds (the counter stays clamped to it) while the cow fades in.
            if (kWalkOut[size_t(at)] < kWalkOutHold) break;
            if (++s.shade < kHidden) break;
            s.shade = kHidden;
            // With no free chimp row the state stays here and shade stays at kHidden, so the next
            // tick passes the fade test at once and tries again.
            if (!create_cow(s)) break;
            state = DAIRY_WAITING;
            s.layer_frame[0] = 0;
            break;
        }
        case DAIRY_MILK_FADE:
            s.layer_frame[0] = 16;
            s.layer_frame[1] = 28;
            if (--s.shade <= 0) {
                s.shade = 0;
                state = DAIRY_MILKING;
                s.layer_counter[0] = s.layer_counter[1] = 0;
            }
            break;
        case DAIRY_MILKING: {
            const int32_t at = s.layer_counter[1];
            // Counter 1 decides how long the milking lasts, and counter 0 only picks the body
            // frame. Once counter 1 is past the run it keeps growing, so the ticks that follow
            // fall through to the fade out below.
            if (at >= 0 && at < int32_t(kMilking.size()) && kMilking[size_t(at)] > 0) {
                const int32_t body = std::clamp(s.layer_counter[0], 0, 399);
                s.layer_frame[0] = kMilkingBody[size_t(body)];
                s.layer_frame[1] = 16 + kMilking[size_t(at)];
                s.shade = 0;
                // Steps 10, 22, 34 and so on up to 358 match, which gives at most 30 sounds before
                // the closing one at step 368.
                if (advanced && at < kMilkSoundsUntil && at % 12 == 10)
                    play_structure_sound(kMilkSound, s);
                if (advanced && at == kMilkDoneStep) play_structure_sound(kMilkDoneSound, s);
                break;
            }
            s.layer_frame[2] = 48;
            s.layer_frame[0] = 16;
            if (++s.shade > 31) {
                s.shade = kHidden;
                state = DAIRY_CHEESE;
                // This also sets counter 2 to 0, which is where DAIRY_CHEESE starts reading its
                // run.
                clear_dairy_looks(s);
            }
            break;
        }
        case DAIRY_CHEESE: {
            const int32_t at = s.layer_counter[2];
            if (at >= 0 && at < int32_t(kCheese.size()) && kCheese[size_t(at)] > 0) {
                // A run entry of 1 gives frame 48, the one shown during the fade before, and 7
                // gives 54, the one shown when the run ends.
                s.layer_frame[2] = 47 + kCheese[size_t(at)];
                s.shade = 0;
            } else {
                s.layer_frame[2] = 54;
                state = DAIRY_CHEESE_DONE;
            }
            break;
        }
        case DAIRY_CHEESE_DONE:
            s.layer_frame[2] = 0;
            s.layer_frame[3] = 55;
            // The store is set to 1, not added to, and DAIRY_WAITING will not start another
            // milking until it is 0 again.
            s.goods[GOODS_CHEESE] = 1;
            state = DAIRY_WAITING;
            break;
        default:
            state = DAIRY_WAITING;
            break;
    }
    return true;
}

// ---- Mill ----
constexpr std::array<int8_t, 16> kSails = spread_run<16>(1, 15);
constexpr std::array<int8_t, 16> kMillstones = spread_run<16>(1, 15);
constexpr std::array<int8_t, 136> kHoistUp = spread_run<136>(1, 15);
constexpr std::array<int8_t, 16> kHoistDown = spread_run<16>(1, 15);
constexpr int16_t kHoistStep = 5;

// The sails and millstones slow down in steps as the turning time runs out.
bool turns_this_run(int32_t time_left) {
    // Above 50 the layer moves on every run, from 31 to 50 on odd values, from 21 to 30 only at 28
    // and 24, and below that only at 16 and 8.
    if (time_left <= 0) return false;
    if (time_left > 50) return true;
    if (time_left > 30) return (time_left & 1) != 0;
    if (time_left > 20) return time_left % 4 == 0;
    return time_left % 8 == 0;
}

// mill_word is a chimp row without a serial, so the row counts only while it holds a living miller
// whose ai_status is still kHoistStep.
bool hoist_miller_valid(const Structure& s) {
    const int32_t row = s.mill_word;
    if (!chimp_table.valid_row(row)) return false;
    const Chimp& c = chimp_table[row];
    return c.status == CHIMP_STATUS_ALIVE && c.type == CHIMP_MILLER && c.ai_status == kHoistStep;
}

}  // namespace

void tick_wheatfarm() {
    tick_field_farm(kWheatLookTicks, &StructureTable::update_wheat_stage,
                    &StructureTable::refresh_wheat_field);
}

void tick_hopsfarm() {
    tick_field_farm(kHopsLookTicks, &StructureTable::update_hops_stage,
                    &StructureTable::refresh_hops_field);
}

void tick_applefarm() {
    Structure& s = walked_structure();
    count_farm(s);
    s.work_state = 0;
    wave_owner_flag(s);
}

void tick_cattlefarm() {
    Structure& s = walked_structure();
    count_farm(s);
    if (s.animals_seen > 0 && s.owner >= 0 && s.owner < kPlayerRows)
        players[s.owner].ai_no_cows_count = 0;
    s.work_state = 0;
    const bool farmer = s.worker_here[0] != 0;
    s.layers_on = farmer ? 1 : 0;
    // Counters 0 to 3 advance on every second tick, before run_dairy reads them.
    s.layer_counter[4] ^= 1;
    if (s.layer_counter[4] == 0)
        for (size_t i = 0; i < 4; ++i)
            ++s.layer_counter[i];
    if (s.counter > 0) --s.counter;
    if (!farmer) {
        // The farmer has left: whatever the dairy was doing starts over.
        s.type_timer = 0;
        s.cattle_bytes[0] = DAIRY_WAITING;
        clear_dairy_looks(s);
    } else if (!run_dairy(s)) {
        return;
    }
    if (structure_table.refresh_countdown != 0) structure_table.refresh_pasture(current_structure);
    // Cleared only after run_dairy has compared it with kCows, so it then gathers the cows seen up
    // to the next tick.
    s.animals_seen = 0;
    // Slots of lost cows are emptied here, so slot_for_new_cow can find them in its first pass.
    for (int32_t g = 1; g <= kCows; ++g)
        if (s.worker[size_t(g)] != 0 && !live_cow(s, g)) {
            s.worker[size_t(g)] = 0;
            s.worker_serial[size_t(g)] = 0;
        }
    wave_owner_flag(s);
}

void tick_mill() {
    register_structure(current_structure);
    Structure& s = walked_structure();
    s.work_state = s.worker_here[0] != 0 ? 1 : 0;
    s.layers_on = 1;
    s.layer_counter[4] ^= 1;
    // All the work below runs on every second tick, so type_timer counts pairs of ticks; only the
    // flag is waved on the ticks between.
    if (s.layer_counter[4] != 0) {
        wave_owner_flag(s);
        return;
    }
    const bool hoist = hoist_miller_valid(s);
    if (!hoist) {
        s.mill_word = 0;
        s.layer_phase[1] = 0;
    }
    s.worker_inside = hoist ? 1 : 0;
    // door_step belongs to the whole table, so it is set to 1 for this one fade and then put back
    // for the other buildings.
    const int32_t step = structure_table.door_step;
    structure_table.door_step = 1;
    structure_table.step_door_fade(current_structure);
    structure_table.door_step = step;
    if (s.worker_inside != s.drawn_look) {
        world_map.refresh_structure_tiles(current_structure);
        s.drawn_look = s.worker_inside;
    }
    const bool working = s.worker_here[0] != 0 || s.worker_here[1] != 0 || s.worker_here[2] != 0;
    int32_t sail_frame = 1;
    if (!working || s.type_timer < 1) {
        s.layer_counter[3] = 0;
    } else {
        // Counted down before the sails and millstones ask turns_this_run, so both slow down by
        // the same value in the same run.
        --s.type_timer;
        sail_frame = loop_layer(kSails, s.layer_counter[3], turns_this_run(s.type_timer));
    }
    s.layer_frame[3] = sail_frame;
    if (working && !hoist && s.type_timer != 0) {
        const int32_t before = s.layer_counter[0];
        s.layer_frame[0] =
            15 + loop_layer(kMillstones, s.layer_counter[0], turns_this_run(s.type_timer));
        if (s.layer_counter[0] < before) s.layer_phase[1] = 0;
    } else {
        s.layer_frame[0] = 0;
    }
    s.layer_frame[1] = hoist ? sail_frame + 30 : 0;
    if (working && s.mill_word != 0) {
        // The phases go 0, 1, 2, 3 and back to 0: 1 plays kHoistUp and 2 plays kHoistDown, while 3
        // and 0 each show frame 46 for one run.
        int16_t& phase = s.layer_phase[1];
        int32_t& at = s.layer_counter[2];
        if (phase == 0 || phase == 3) {
            s.layer_frame[2] = 46;
            phase = int16_t((phase + 1) % 4);
            at = 0;
        } else {
            const int32_t before = at;
            s.layer_frame[2] = phase == 1 ? 45 + loop_layer(kHoistUp, at, true)
                                          : 61 + loop_layer(kHoistDown, at, true);
            // A counter smaller than before means that the loop has started over, which ends this
            // phase.
            if (at < before) ++phase;
        }
    } else {
        s.layer_frame[2] = 0;
        if (s.type_timer == 0) s.layer_phase[1] = 0;
    }
    wave_owner_flag(s);
}
