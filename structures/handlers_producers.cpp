/*
 * Runs the buildings that yield wood, pitch, meat, iron and stone, and the ox tether. For the
 * woodcutter, pitch digger and hunter a phase program moves the animation, and shade, sounds or
 * piles are then set from what it leaves. The mine and the quarry instead run four machines side
 * by side, one per picture layer, each with its own phase, counter and frame in the structure
 * record. These start one another by reading each other's phase numbers, so those numbers and the
 * order of the calls form a protocol. Meat, iron and stone are stored when a particular phase
 * ends.
 */
#include "structures/handlers_producers.h"

#include <algorithm>
#include <span>

#include "ai/structure_checks.h"
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "engine/core/random_table.h"
#include "rules/players.h"
#include "structures/handler_shape.h"
#include "structures/producer_programs.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace {

constexpr int32_t kWoodcutterChopFrame = 16;
constexpr int32_t kWoodcutterChopSound = 3;
constexpr int32_t kHutPileMost = 3;
constexpr int32_t kLogPileBase = 18;
// Follows on from the logs, whose three pictures are 19 to 21; the planks have 22 to 24.
constexpr int32_t kPlankPileBase = 21;
constexpr int32_t kPitchFadeInSteps = 30;
constexpr int32_t kPitchFadeOutFrom = 40;
constexpr int32_t kMeatHeld = 6;
constexpr int32_t kMeatPileBase = 19;
constexpr int16_t kDogWait = 400;
constexpr int16_t kOxWait = 300;
constexpr int32_t kOxEvery = 100;
constexpr int32_t kTetherStoneShown = 8;  // an ox's load: the tether holds no more
constexpr int32_t kIronHeld = 8;
// The miner starts a new round with 6 iron or fewer and idles from 7, one short of the limit
// passed when iron is stored.
constexpr int32_t kIronIdleAt = 7;
constexpr int32_t kIronPileBase = 162;
constexpr int32_t kIronPileFull = 170;
constexpr int32_t kMinerWaitFrame = 59;
constexpr int32_t kCartLeavesAt = 80;
constexpr int32_t kStoneHeld = 48;
// The cutter starts a new face at 46 stone or fewer, which leaves room below 48 for a block not
// yet stored.
constexpr int32_t kPileFullAt = 47;
constexpr int32_t kMasonRestFrame = 1;
constexpr int32_t kCutterRestFrame = 123;
constexpr int32_t kSquarerRestFrame = 193;
constexpr int32_t kBlockRestFrame = 122;

// The range test guards the table access. The serial then tells the chimp that was stored from a
// later one in the same row.
bool holds_chimp(int32_t chimp, int32_t serial) {
    return chimp > 0 && chimp < kChimpRows && chimp_table[chimp].status != CHIMP_STATUS_FREE &&
           chimp_table[chimp].serial == serial;
}

// A pile on the roof of a hut: 1..3 units from its first picture, none when empty.
int32_t pile_frame(int32_t base, int32_t units) {
    // Two units on base 18 give picture 20, and five are shown as three, picture 21.
    return units <= 0 ? 0 : base + std::min(units, kHutPileMost);
}

// One run of a layer through its phase's table at its counter, with the phase's sound at the
// counter the run read.
PhaseLook run_layer(const Phase& phase, int32_t& counter, int32_t& frame, const Structure& s) {
    // The cues must stand in rising step order, since the loop stops at the first one beyond the
    // counter. They are compared before advance_layer, which is handed the counter.
    for (const PhaseSound& cue : phase.sounds) {
        if (cue.step > counter) break;
        if (cue.step == counter) play_structure_sound(cue.group, s);
    }
    const PhaseLook look = advance_layer(phase, counter, false, PHASE_END_NOT_POSITIVE);
    // When a run ends the layer keeps its last frame until something writes a new one.
    if (!look.ended) frame = look.frame;
    return look;
}

// An animal of the building, made on its second access tile so it does not stand in the
// doorway, and given the building as its home; the building then looks for its own door again.
int32_t make_animal(int32_t row, int32_t type) {
    Structure& s = structure_table[row];
    // The search leaves its result in access_x and access_y, so they are read after it. Without a
    // second access tile no animal is made.
    if (structure_table.find_access_tile(row, 2, 0) == 0) return 0;
    const int32_t x = s.access_x, y = s.access_y;
    // A position off the diamond becomes -1 and then chimp 0, so it never indexes the height
    // layer.
    const int32_t tile = is_on_diamond(x, y) ? map_rows.tile_index(x, y) : -1;
    const int32_t chimp =
        tile < 0 ? 0
                 : chimp_table.create_chimp(s.owner, s.owner, x * 8, y * 8,
                                            world_map.height_layer[size_t(tile)], type);
    if (chimp != 0) {
        Chimp& c = chimp_table[chimp];
        c.work_structure = int16_t(row);
        c.work_serial = s.serial;
        c.work_x = int16_t(x);
        c.work_y = int16_t(y);
        c.ai_status = 0;
    }
    // Needed even when no chimp was made, because the first search has already moved the access
    // tile.
    structure_table.find_access_tile(row, 1, 0);
    return chimp;
}

// ---- Iron mine ----

void run_miner(Structure& s) {
    // Phases 0 to 3 follow one another, 4 waits for the furnace, 5 closes the round, and 6 repeats
    // as the idle run while the store is nearly full.
    const int32_t phase = s.work_phase;
    if (phase == 4) {
        s.layer_frame[0] = kMinerWaitFrame;
        // This is the furnace's phase. The furnace leaves its own phase 0 only when it finds the
        // miner in 4, so the two numbers must be changed together.
        if (s.layer_phase[0] == 1) s.work_phase = 5;
        return;
    }
    if (phase < 0 || size_t(phase) >= iron_miner_phases.size()) {
        s.work_phase = 0;
        s.layer_counter[0] = 0;
        return;
    }
    if (!run_layer(iron_miner_phases[size_t(phase)], s.layer_counter[0], s.layer_frame[0], s).ended)
        return;
    if (phase == 5 || phase == 6)
        s.work_phase = int16_t(s.goods[GOODS_IRON] < kIronIdleAt ? 0 : 6);
    else
        s.work_phase = int16_t(phase + 1);
}

void run_ore_cart(Structure& s) {
    int16_t& phase = s.layer_phase[1];
    if (phase == 0 || phase == 2) {
        s.layer_frame[2] = 0;
        // The cart leaves only if it looks while the miner's counter is exactly 80, so it has to
        // be called after him on each working tick. It makes its second run once he is back in
        // phase 0.
        const bool go = phase == 0 ? s.work_phase == 3 && s.layer_counter[0] == kCartLeavesAt
                                   : s.work_phase == 0;
        if (go) phase = int16_t(phase + 1);
        return;
    }
    if (phase < 0 || size_t(phase) >= iron_cart_phases.size()) {
        phase = 0;
        s.layer_counter[2] = 0;
        return;
    }
    if (run_layer(iron_cart_phases[size_t(phase)], s.layer_counter[2], s.layer_frame[2], s).ended)
        phase = int16_t(phase == 3 ? 0 : phase + 1);
}

// The molten iron glows brightest at the ends of the furnace's frame run.
uint8_t furnace_glow(int32_t entry) {
    // Four frames share a value: entry 13 falls in group 13 / 4 = 3 and gives 12.
    static constexpr uint8_t kGlow[] = {24, 20, 16, 12, 16, 20};
    return entry >= 0 && entry < 24 ? kGlow[entry / 4] : 24;
}

void run_furnace(Structure& s) {
    int16_t& phase = s.layer_phase[0];
    // Unlike the miner, who ends the call after such a reset, the furnace goes straight on with
    // phase 0.
    if (phase < 0 || size_t(phase) >= iron_furnace_phases.size()) {
        phase = 0;
        s.layer_counter[1] = 0;
    }
    const Phase& p = iron_furnace_phases[size_t(phase)];
    const PhaseLook look = run_layer(p, s.layer_counter[1], s.layer_frame[1], s);
    // Phase 0 does not touch the glow, which keeps the value the last melt gave it.
    if (!look.ended && phase != 0) s.glow = furnace_glow(look.frame - p.base);
    if (!look.ended) return;
    // Phase 0 repeats until its end finds the miner waiting; then 1 releases him and 2 starts the
    // pour.
    if (phase == 0)
        phase = int16_t(s.work_phase == 4 ? 1 : 0);
    else
        phase = int16_t(phase == 2 ? 0 : 2);
}

void run_pouring(int32_t row, Structure& s) {
    int16_t& phase = s.layer_phase[2];
    // Each phase but 1 counts as rest. Furnace phase 2 starts the pour, so the pour must outlast
    // that phase: if it ended sooner, a second pour would begin and store another iron.
    if (phase != 1) {
        phase = 0;
        s.layer_frame[3] = 0;
        if (s.layer_phase[0] == 2) phase = 1;
        return;
    }
    if (!run_layer(iron_pour_phases[1], s.layer_counter[3], s.layer_frame[3], s).ended) return;
    phase = 0;
    structure_table.change_stored_goods(row, s.serial, GOODS_IRON, 1, kIronHeld, 1);
}

void reset_layers(Structure& s) {
    s.work_phase = 0;
    s.layer_phase = {};
    // Counter 4 is left out on purpose: it is the every-second-tick switch, and clearing it on a
    // working tick would make the next tick a working one too.
    for (size_t i = 0; i < 4; ++i) {
        s.layer_counter[i] = 0;
        s.layer_frame[i] = 0;
    }
}

// The layer machines of the mine and the quarry run every second tick; the quarry's every tick
// in network games.
bool machine_runs_this_tick(Structure& s, bool every_tick) {
    // The switch turns over even when every_tick overrides it: 0 becomes 1 and the machines run, 1
    // becomes 0 and they rest.
    s.layer_counter[4] = s.layer_counter[4] == 0 ? 1 : 0;
    return every_tick || s.layer_counter[4] == 1;
}

// ---- Quarry ----

// The mason's and the block's shared rules: which phase follows a still one.
bool mason_may_go_on(const Structure& s, int32_t phase) {
    // The phases read here are the cutter's, then the squarer's. In 0 the caller waits for the
    // cutter to reach 7, in 2 for his 9, and in 4 for an idle squarer.
    if (phase == 0) return s.layer_phase[1] == 7;
    if (phase == 2) return s.layer_phase[1] == 9;
    if (phase == 4) return s.layer_phase[2] == 0;
    return true;
}

// Serves the mason and the block in turn. Phases 0, 2 and 4 are still and wait on another layer;
// 1, 3, 5 and 6 play a run, and 6 leads back to 0.
void run_mason_layer(const std::array<Phase, 7>& phases, int16_t& phase, int32_t& counter,
                     int32_t& frame, const Structure& s) {
    if (phase < 0 || size_t(phase) >= phases.size()) {
        phase = 0;
        counter = 0;
    }
    if (phase == 0 || phase == 2 || phase == 4) {
        frame = phases[size_t(phase)].base;
        if (mason_may_go_on(s, phase)) phase = int16_t(phase + 1);
        return;
    }
    if (run_layer(phases[size_t(phase)], counter, frame, s).ended)
        phase = int16_t(phase == 6 ? 0 : phase + 1);
}

// r picks the cutter's next stone face after a rest: one of three faces, the first twice as
// often as the others.
int16_t cutter_next_phase(int32_t r) {
    // Both 2 and 3 give phase 1, so that phase comes up for two of the four values of r.
    return int16_t(r == 0 ? 0 : r == 1 ? 2 : 1);
}

// The pile that receives the quarry's stone: its owner's live quarry pile, or none.
int32_t quarry_pile(const Structure& s) {
    // The link is a row number without a serial, so type, owner and state are checked on each use.
    // Row 0 stands for no pile.
    const int32_t pile = s.linked_structure;
    if (!structure_table.is_row(pile)) return 0;
    const Structure& p = structure_table[pile];
    return p.type == STRUCT_QUARRYPILE && p.owner == s.owner && p.state == STRUCT_STATE_FINISHED
               ? pile
               : 0;
}

int32_t pile_stone(const Structure& s) {
    const int32_t pile = quarry_pile(s);
    // Having no pile counts as 0 stone, so the cutter works on without one, and the squared block
    // is then not stored.
    return pile == 0 ? 0 : structure_table[pile].goods[GOODS_STONE];
}

void run_cutter(Structure& s, int32_t r) {
    int16_t& phase = s.layer_phase[1];
    if (phase < 0 || size_t(phase) >= quarry_cutter_phases.size()) {
        phase = 0;
        s.layer_counter[2] = 0;
    }
    if (phase == 7) {
        s.layer_frame[2] = quarry_cutter_phases[7].base;
        // The block's phase 2 releases the cutter, and his phase 9 then releases the block from 2,
        // so a change to either number must be made on both sides.
        if (s.layer_phase[0] == 2) phase = 8;
        return;
    }
    if (!run_layer(quarry_cutter_phases[size_t(phase)], s.layer_counter[2], s.layer_frame[2], s)
             .ended)
        return;
    // Phases 0 to 2 are the faces and r picks one of the four runs 3 to 6: r = 2 leads to 5, then
    // to the wait in 7. Phases 8 to 11 run in order. With the pile full the phase stays 11, and
    // the test is made again when that run next ends.
    if (phase <= 2)
        phase = int16_t(3 + r);
    else if (phase <= 6)
        phase = 7;
    else if (phase < 11)
        phase = int16_t(phase + 1);
    else if (pile_stone(s) < kPileFullAt)
        phase = cutter_next_phase(r);
}

void run_squarer(Structure& s) {
    int16_t& phase = s.layer_phase[2];
    if (phase != 1) {
        phase = 0;
        s.layer_frame[3] = kSquarerRestFrame;
        // Block phase 6 starts the squarer, who must outlast it, or he would begin again on the
        // same block.
        if (s.layer_phase[0] == 6) phase = 1;
        return;
    }
    if (!run_layer(quarry_squarer_phases[1], s.layer_counter[3], s.layer_frame[3], s).ended) return;
    phase = 0;
    // The pile is looked up when the block is done, so one lost during the work is not written to.
    if (const int32_t pile = quarry_pile(s))
        structure_table.change_stored_goods(pile, structure_table[pile].serial, GOODS_STONE, 1,
                                            kStoneHeld, 1);
}

// Without all three masons the quarry rests; each mason at work shows his waiting frame.
void rest_quarry(Structure& s) {
    // The reset comes first because it clears the frames set below. Worker 0 is the cutter, 1 the
    // mason and 2 the squarer.
    reset_layers(s);
    s.layer_frame[0] = s.worker_here[1] != 0 ? kMasonRestFrame : 0;
    s.layer_frame[1] = kBlockRestFrame;
    s.layer_frame[2] = s.worker_here[0] != 0 ? kCutterRestFrame : 0;
    s.layer_frame[3] = s.worker_here[2] != 0 ? kSquarerRestFrame : 0;
}

}  // namespace

void tick_woodcutters_hut() {
    const int32_t row = current_structure;
    Structure& s = walked_structure();
    s.work_state = first_worker_worked(s);
    const bool has_owner = s.owner >= 1 && s.owner < kPlayerRows;
    raise_owner_count(s, s.workers_missing != 0 ? &PlayerRecord::ai_woodcutters_understaffed
                                                : &PlayerRecord::ai_woodcutters_staffed);
    // A nonzero answer ends the call before the hut is registered or animated.
    if (ai_check_demolish_structure(row) != 0) return;
    if (s.ai_layout_flag != 0) s.tree_distance = 0;
    // Each hut compares itself with the farthest so far, and the strict test leaves a tie with the
    // earlier one.
    if (has_owner && s.tree_distance > players[s.owner].ai_far_woodcutter_distance) {
        players[s.owner].ai_far_woodcutter_distance = s.tree_distance;
        players[s.owner].ai_far_woodcutter = row;
    }
    register_structure(row);
    run_phase_program(woodcutter_program, s, false);
    if (s.anim_frame == kWoodcutterChopFrame && s.stepped == 1)
        play_structure_sound(kWoodcutterChopSound, s);
    s.layers_on = 1;
    s.layer_frame[0] = pile_frame(kLogPileBase, s.goods[GOODS_KIND1]);
    s.layer_frame[1] = pile_frame(kPlankPileBase, s.goods[GOODS_WOOD]);
    wave_owner_flag(s);
}

void tick_pitch_digger() {
    const int32_t row = current_structure;
    Structure& s = walked_structure();
    raise_owner_count(s, &PlayerRecord::ai_pitch_diggers);
    s.work_state = first_worker_worked(s);
    register_structure(row);
    run_phase_program(pitch_digger_program, s, false);
    play_phase_sound(pitch_digger_program, s);
    // Read after the program has run, so that the shade fits the step now shown.
    const int32_t step = s.anim_step;
    if (s.work_phase == 0) {
        if (step == 0) {
            s.anim_frame = 0;
            s.shade = 31;
        } else {
            // From 31 at step 0 the shade drops by one on each call, and from step 30 it is 0.
            s.shade = step < kPitchFadeInSteps ? int16_t(s.shade - 1) : int16_t(0);
        }
    } else if (s.work_phase == 4) {
        // Step 52 gives shade 12; before step 40 the shade is left as it was.
        if (step >= kPitchFadeOutFrom) s.shade = int16_t(step - kPitchFadeOutFrom);
    } else {
        s.shade = 0;
    }
    if (s.step_size != 0)
        clamp_shade(s);
    else
        s.shade = 0;
    s.layer_frame[0] = 0;
    wave_owner_flag(s);
}

void tick_hunters_hut() {
    const int32_t row = current_structure;
    Structure& s = walked_structure();
    register_structure(row);
    const bool hunter = holds_chimp(s.worker[0], s.worker_serial[0]);
    // Worker 1 is the dog. While he burns the wait is set to 400 again on each call, so it starts
    // to run down only afterwards.
    if (holds_chimp(s.worker[1], s.worker_serial[1])) {
        const int32_t type = chimp_table[s.worker[1]].type;
        if (type == CHIMP_BURNING_MAN || type == CHIMP_ANIMAL_BURNING_BIG ||
            type == CHIMP_ANIMAL_BURNING_SMALL)
            s.dog_delay = kDogWait;
    }
    // The wait runs down to 0 and stays there; a dog is made only at 0.
    if (s.dog_delay > 0) --s.dog_delay;
    s.work_state = first_worker_worked(s);
    s.step_size = 1;
    // The count is cleared at the end of each call, so a value here was set since the last one and
    // holds back a new dog. A failed attempt leaves the delay at 0, and the next call can try
    // again.
    if (s.animals_seen == 0 && hunter && s.dog_delay == 0) {
        structure_table.check_access_tile(row, 1);
        if (const int32_t dog = make_animal(row, CHIMP_DOG)) {
            chimp_table[dog].target_object = int16_t(row);
            s.worker[1] = int16_t(dog);
            s.worker_serial[1] = chimp_table[dog].serial;
        }
    }
    if (s.work_state != 0) {
        const ProgramTick t = run_phase_program(hunter_program, s, false);
        play_phase_sound(hunter_program, s);
        // One meat for each of six phases makes 6 a round, as much as the hut holds.
        if (t.phase_ended && t.phase >= 1 && t.phase <= 6)
            structure_table.change_stored_goods(row, s.serial, GOODS_MEAT, 1, kMeatHeld, 1);
        const int32_t step = s.anim_step;
        // In phase 0 step 5 gives 32 - 10 = 22; in phase 7 step 15 gives 30, and from step 16 the
        // shade stays at 32.
        s.shade = s.work_phase == 0   ? int16_t(32 - 2 * step)
                  : s.work_phase == 7 ? int16_t(2 * step > 30 ? 32 : 2 * step)
                                      : int16_t(0);
    }
    clamp_shade(s);
    const int32_t meat = s.goods[GOODS_MEAT];
    s.layer_frame[0] = meat >= 1 && meat <= kMeatHeld ? kMeatPileBase + meat : 0;
    s.animals_seen = 0;
    wave_owner_flag(s);
}

void tick_oxen_base() {
    const int32_t row = current_structure;
    Structure& s = walked_structure();
    s.work_state = 0;
    // A row from a file may hold any amount; the pictures run from an empty tether to a full one.
    const int32_t stone = std::clamp(s.goods[GOODS_STONE], 0, kTetherStoneShown);
    // Pictures lie four apart, so three stones give 12 past the type's own graphic and a full
    // tether 32.
    const int32_t look = structure_type_props(s.type).graphic + 4 * stone;
    s.graphic = look;
    if (look != s.drawn_look) {
        world_map.refresh_structure_tiles(row);
        s.drawn_look = int16_t(look);
    }
    register_structure(row);
    wave_owner_flag(s);
    if (s.type_timer > 0) {
        --s.type_timer;
        return;
    }
    // A burning ox starts a wait of 300 calls, and the slot is looked at again only when that has
    // run out. If the ox is gone the slot is emptied, and counting towards a new one starts on a
    // later call.
    if (s.animal != 0) {
        if (!holds_chimp(s.animal, s.animal_serial))
            s.animal = 0;
        else if (chimp_table[s.animal].type == CHIMP_ANIMAL_BURNING_BIG)
            s.type_timer = kOxWait;
        return;
    }
    if (s.worker[0] == 0) return;
    if (++s.layer_counter[4] < kOxEvery) return;
    // Cleared before the attempt, so a failed one is repeated after another 100 calls, not on the
    // next.
    s.layer_counter[4] = 0;
    if (const int32_t ox = make_animal(row, CHIMP_QUARRY_OX)) {
        s.animal = int16_t(ox);
        s.animal_serial = chimp_table[ox].serial;
    }
}

void tick_iron_mine() {
    const int32_t row = current_structure;
    Structure& s = walked_structure();
    raise_owner_count(s, &PlayerRecord::ai_iron_mines);
    s.work_state = 0;
    s.layers_on = 1;
    register_structure(row);
    // On the skipped tick the pile picture and the flag are left alone as well.
    if (!machine_runs_this_tick(s, false)) return;
    if (s.worker_here[0] == 0) {
        reset_layers(s);
    } else {
        // The order lets the cart see the miner's counter, and the pour see the furnace enter
        // phase 2, within the same pass.
        run_miner(s);
        run_ore_cart(s);
        run_furnace(s);
        run_pouring(row, s);
    }
    const int32_t iron = s.goods[GOODS_IRON];
    s.extra_frame[0] = iron <= 0 ? 0 : iron < kIronHeld ? kIronPileBase + iron : kIronPileFull;
    wave_owner_flag(s);
}

void tick_quarry() {
    // The two low bits give 0 to 3, which keeps the cutter's 3 + r within his phases 3 to 6.
    const int32_t r = random_table.secondary_value & 3;
    const int32_t row = current_structure;
    Structure& s = walked_structure();
    raise_owner_count(s, &PlayerRecord::ai_quarries);
    register_structure(row);
    s.work_state = 0;
    s.layers_on = 1;
    if (machine_runs_this_tick(s, handlers_in_network_game())) {
        const int32_t masons =
            (s.worker_here[0] != 0) + (s.worker_here[1] != 0) + (s.worker_here[2] != 0);
        // One missing mason resets all four layers, so work in hand is dropped and the round
        // starts over.
        if (masons < 3) {
            rest_quarry(s);
        } else {
            // The mason and the block go first: the cutter and squarer see the block's new phase
            // in this pass, while their own changes reach the mason and block in the next.
            run_mason_layer(quarry_mason_phases, s.work_phase, s.layer_counter[0], s.layer_frame[0],
                            s);
            run_mason_layer(quarry_block_phases, s.layer_phase[0], s.layer_counter[1],
                            s.layer_frame[1], s);
            run_cutter(s, r);
            run_squarer(s);
        }
    }
    wave_owner_flag(s);
}
