// Barracks, stables, the dog cage and the killing pit: buildings that keep animals or a trap
// rather than make goods.
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "rules/players.h"
#include "structures/frame_runs.h"
#include "structures/handler_shape.h"
#include "structures/handlers_military.h"
#include "structures/phase_runner.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "structures/work_services.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace {

// The runs fill 200 entries and the last one is left for the end, so a change to any run has to be
// matched in the size.
constexpr auto kHorseLoop = frame_runs<201>({
    {1, 21, 2},
    {22, 28},
    {21, 37},
    {1, 21},
    {29, 37},
    {1, 21},
    hold_frame(21, 7),
    {1, 6},
    {5, 1},
    {21, 28, 2},
    {1, 21},
    hold_frame(21, 28),
});
constexpr auto kDogCageLoop = frame_runs<22>({{1, 21}});
// The pit's covering and springing, read as 32-bit entries where 0 shows no frame.
constexpr int32_t kPitEnd = -1;
constexpr std::array<int32_t, 26> kPitCovering = {4, 4, 4, 4, 4, 3, 3, 3, 3, 3, 2, 2, 2,
                                                  2, 2, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, kPitEnd};
constexpr std::array<int32_t, 94> kPitSpringing = [] {
    // Entries 0 to 3 hold their own index, then the fully open 4 is held up to entry 92, before
    // the end mark at 93.
    std::array<int32_t, 94> t{};
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = i < 4 ? int32_t(i) : 4;
    t.back() = kPitEnd;
    return t;
}();

constexpr int32_t kStableHorses = 4;
constexpr int16_t kHorseBreedTicks = 550;
constexpr int32_t kStallDivider = 4, kStallTicks = 6;
constexpr int32_t kRiddenStallFrame = 42;
constexpr int16_t kBeastInCage = 210;
constexpr int32_t kDogCageBeasts = 4;
constexpr int32_t kReleaseSound = 193;

// A pit goes from new through covering to armed, and once sprung through springing to open. The
// order of the numbers is not the order of the phases.
constexpr int16_t kPitNew = -1, kPitCoveringPhase = -2, kPitArmed = 0, kPitSpringingPhase = 1,
                  kPitOpen = 2;
constexpr int32_t kPitOpenTicks = 2000;
constexpr int32_t kPitHiddenLooks = 9, kPitLookFrames = 4;

Structure& current() {
    return structure_table[current_structure];
}

// A chimp row can be taken over by another chimp, so the serial noted when it was attached must
// still match. Slot value 0 means empty, and the row is checked before its serial is read.
bool attached_is_live(const Structure& s, size_t slot) {
    return s.attached[slot] != 0 && ChimpTable::valid_row(s.attached[slot]) &&
           chimp_table.serial(s.attached[slot]) == s.attached_serial[slot];
}

void tick_barracks_any() {
    register_structure(current_structure);
    wave_owner_flag(current());
}

// Layer counters 0 to 3 belong to the stalls and counter 4 divides the ticks, so the frames change
// once in six ticks and stay as they are in between. With two horses and one attached chimp, stall
// 0 shows frame 42, stall 1 runs the horse loop and stalls 2 and 3 are empty.
void show_stalls(Structure& s) {
    s.layers_on = 1;
    if (++s.layer_counter[kStallDivider] >= kStallTicks) s.layer_counter[kStallDivider] = 0;
    if (s.layer_counter[kStallDivider] != 0) return;
    for (int32_t i = 0; i < kStableHorses; ++i) {
        const size_t stall = size_t(i);
        if (s.animals_seen <= i) {
            s.layer_frame[stall] = 0;
        } else if (s.attached_count > i) {
            s.layer_frame[stall] = kRiddenStallFrame - i;
        } else {
            int32_t& at = s.layer_counter[stall];
            // The counter is moved before it is used, and a negative value or the end of the loop
            // brings it back to 0, so the index below stays inside the table.
            if (++at < 0 || frame_at(kHorseLoop, at) <= 0) at = 0;
            s.layer_frame[stall] = kHorseLoop[size_t(at)];
        }
    }
}

// One entry of the pit's covering or springing: false at the end mark (or past the table).
template <size_t N>
bool show_pit_entry(Structure& s, const std::array<int32_t, N>& table, int32_t look) {
    // Each look has four frames of its own: entry 4 with look 2 gives frame 12. Entry 0 stays 0
    // for every look. At the end anim_frame is left as it was.
    const int32_t step = s.anim_step;
    const int32_t e = step >= 0 && step < int32_t(N) ? table[size_t(step)] : kPitEnd;
    if (e == kPitEnd) return false;
    s.anim_frame = e == 0 ? 0 : e + look * kPitLookFrames;
    return true;
}

}  // namespace

void tick_barracks() {
    tick_barracks_any();
}

void tick_barracks2() {
    tick_barracks_any();
}

// The attached chimps are recounted before the stalls are drawn, because show_stalls tells ridden
// horses from waiting ones by that count.
void tick_stables() {
    const int32_t row = current_structure;
    register_structure(row);
    Structure& s = current();
    s.work_state = 0;
    structure_table.recount_attached_chimps(row);
    // The timer stands still while all four horses are there. Otherwise a horse is added on the
    // 551st tick, as the count has to pass 550, and the player's total is brought up to date at
    // once.
    if (s.animals_seen < kStableHorses && ++s.type_timer > kHorseBreedTicks) {
        ++s.animals_seen;
        s.type_timer = 0;
        players.count_stable_horses();
    }
    show_stalls(s);
    wave_owner_flag(s);
}

// The attached beasts decide what happens to the cage: with one still waiting inside it is
// animated, with live beasts that have all left it stands idle, and with none alive it is removed.
void tick_dog_cage() {
    const int32_t row = current_structure;
    list_owned_building(row);
    Structure& s = current();
    // The unsigned cast turns a negative owner into a huge number, so one comparison rejects both
    // ends of the range.
    if (uint32_t(s.owner) < uint32_t(kPlayerRows)) ++players[s.owner].dog_cages;
    int32_t live = 0, waiting = 0;
    for (size_t slot = 0; slot < s.attached.size(); ++slot) {
        if (!attached_is_live(s, slot)) continue;
        ++live;
        if (chimp_table[s.attached[slot]].ai_status == kBeastInCage) ++waiting;
    }
    if (live == 0 || waiting == 0) {
        s.work_state = 0;
        s.layers_on = 0;
        if (live != 0) return;
        // Set ahead of the removal so that it is already in force when the structure is marked.
        world_map.removal_leaves_no_wreck = 1;
        structure_table.mark_structure_removed(row);
        return;
    }
    s.layers_on = 0;
    s.shade = 0;
    set_work_state(row, 1);
    s.step_size = 1;
    s.work_state = 1;
    s.anim_frame = frame_at(kDogCageLoop, s.anim_step);
    // The end of the loop is replaced by step 0 and frame 1 in the same tick, so no empty frame
    // shows.
    if (s.anim_frame <= 0) {
        s.anim_step = 0;
        s.anim_frame = 1;
    }
}

void tick_killing_pit() {
    const int32_t row = current_structure;
    Structure& s = current();
    // The low three bits give a look from 0 to 7, which stays with the pit through all its phases.
    // Its graphics are 1 to 8 while visible and 9 to 16 while hidden.
    const int32_t look = s.random & 7;
    s.work_state = 0;
    s.step_size = 1;
    // A pit built over or cleared away goes, whatever it was doing.
    if (!is_on_diamond(s.tile_x, s.tile_y) ||
        world_map.structure_layer[size_t(s.tile_index)] != row) {
        world_map.removal_leaves_no_wreck = 1;
        structure_table.mark_structure_removed(row);
    }
    switch (s.work_phase) {
        case kPitNew:
            s.graphic = look + 1;
            s.work_phase = kPitCoveringPhase;
            s.layer_phase[0] = 0;
            s.anim_step = 0;
            // The same frame as the first covering entry, for example 16 for look 3, so the
            // covering starts without a jump.
            s.anim_frame = look * kPitLookFrames + kPitLookFrames;
            s.work_state = 1;
            world_map.refresh_structure_tiles(row);
            break;
        case kPitCoveringPhase:
            s.graphic = look + 1;
            s.work_state = 1;
            if (!show_pit_entry(s, kPitCovering, look)) s.work_phase = kPitArmed;
            world_map.refresh_structure_tiles(row);
            break;
        // Nothing here springs the pit; it waits for work_phase to be changed. Holding anim_step
        // at 0 makes the springing table start at its first entry.
        case kPitArmed:
            s.graphic = look + kPitHiddenLooks;
            s.layer_phase[0] = 0;
            s.anim_step = 0;
            // layer_phase[1] marks that the hidden look has been drawn, so an armed pit refreshes
            // its tiles once and not every tick.
            if (s.layer_phase[1] == 0) {
                world_map.refresh_structure_tiles(row);
                s.layer_phase[1] = 1;
            }
            break;
        case kPitSpringingPhase:
            s.graphic = look + 1;
            s.work_state = 1;
            if (!show_pit_entry(s, kPitSpringing, look)) {
                s.work_phase = kPitOpen;
                // From here on layer_phase[0] counts the ticks the pit lies open, so it has to
                // start at 0.
                s.layer_phase[0] = 0;
            }
            world_map.refresh_structure_tiles(row);
            break;
        case kPitOpen:
            s.work_state = 1;
            // The pit is redrawn for 1999 ticks and removed on the 2000th.
            if (++s.layer_phase[0] < kPitOpenTicks) {
                world_map.refresh_structure_tiles(row);
            } else {
                world_map.removal_leaves_no_wreck = 1;
                structure_table.mark_structure_removed(row);
            }
            break;
        default:
            break;
    }
    // A sprung pit is no secret any more: every player sees it until it is gone.
    s.reveal_counter = s.work_phase == kPitSpringingPhase || s.work_phase == kPitOpen ? 1 : 0;
}

// Four beasts wait inside a new cage, each in its pen and attached to the cage; the last one is
// the cage's linked chimp.
void StructureTable::fill_dog_cage(int32_t row) {
    Structure& s = rows[size_t(row)];
    // The access tile has to be settled before the loop, which creates the beasts at access_x and
    // access_y.
    set_access_start(row, 0);
    find_access_tile(row, 1, 0);
    // Cleared first so that a pen whose beast could not be created stays 0, which counts as empty.
    s.attached.fill(0);
    s.attached_serial.fill(0);
    for (int32_t pen = 0; pen < kDogCageBeasts; ++pen) {
        const int32_t c = chimp_table.create_chimp(s.owner, s.owner, s.access_x * 8, s.access_y * 8,
                                                   s.base_height, CHIMP_RELEASED_BEAST);
        if (c == 0) continue;
        Chimp& beast = chimp_table[c];
        beast.work_structure = int16_t(row);
        // The link is kept both ways, each side with the other's serial.
        beast.work_serial = s.serial;
        chimp_table.chimp_enter_building(c);
        // This is the state tick_dog_cage counts as waiting, and it keeps the cage closed.
        beast.ai_status = kBeastInCage;
        beast.work_slot = int16_t(pen);
        beast.behaviour_1100 = int16_t(pen);  // its pen staggers its looks out of the cage
        s.attached[size_t(pen)] = int16_t(c);
        s.attached_serial[size_t(pen)] = beast.serial;
        if (pen == kDogCageBeasts - 1) {
            s.linked_chimp = int16_t(c);
            s.linked_chimp_serial = beast.serial;
        }
    }
}

// The cage opens: its pens are emptied and four beasts come out on its four quarter tiles.
void StructureTable::release_dog_cage(int32_t player, int32_t row, int32_t serial) {
    // A stale row and serial, another type of building or another player's cage leaves everything
    // untouched.
    if (!matches(row, serial)) return;
    Structure& s = rows[size_t(row)];
    if (s.type != STRUCT_DOG_CAGE || s.owner != player) return;
    s.counter = 1;
    // The slots are handed over to the beasts created below. While one of those lives,
    // tick_dog_cage keeps the cage standing.
    s.attached.fill(0);
    s.attached_serial.fill(0);
    for (int32_t q = 0; q < kDogCageBeasts; ++q) {
        // The low bit of q moves the beast along x and the high bit along y: on tile 10, 20 beast
        // 0 starts at 80, 160 and beast 3 at 88, 168.
        const int32_t x = s.tile_x * 8 + (q & 1) * 8, y = s.tile_y * 8 + (q >> 1) * 8;
        const int32_t c =
            chimp_table.create_chimp(player, player, x, y, s.base_height, CHIMP_RELEASED_BEAST);
        if (c == 0) continue;
        s.attached[size_t(q)] = int16_t(c);
        s.attached_serial[size_t(q)] = chimp_table[c].serial;
    }
    play_structure_sound(kReleaseSound, s);
}
