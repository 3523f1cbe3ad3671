/*
 * Runs a castle's gates, drawbridge, tunnel entrance and siege tower bridge as state machines
 * whose state lives in the structure record. A resting gate or bridge waits for a command. A
 * moving one turns anim_step into a frame through tables built at compile time, and running past
 * the table's end changes the state. The handlers read and reset anim_step but do not advance it,
 * so they rely on it moving on between calls. Passage changes reach the map through map_search for
 * gates and through the span calls for the drawbridge.
 */
#include "structures/handlers_gates.h"

#include <algorithm>
#include <array>

#include "chimps/chimp_table.h"
#include "engine/sound/fx_manager.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

constexpr uint8_t kCloseCommand = 10, kOpenCommand = 11, kNoCommand = 12;
constexpr uint8_t kOpen = 0, kClosing = 1, kShut = 2, kOpening = 3;
// The order matters: the drawbridge tests kRising to kLowering as one range to tell that it is not
// down.
constexpr uint8_t kDown = 0, kRising = 1, kUp = 2, kLowering = 3;
constexpr int32_t kAcross = 80, kAlong = 81;  // gate orientations
constexpr int32_t kMarkSlots = 4;

// Each leaf frame shows for four steps.
template <size_t N>
constexpr std::array<int8_t, N> frame_run(int32_t first, int32_t last) {
    std::array<int8_t, N> t{};
    const int32_t frames = (last > first ? last - first : first - last) + 1;
    for (size_t i = 0; i < N; ++i) {
        // Scaling the index spreads the frames even when N is no multiple of them: with 32 steps
        // and 7 frames, steps 0 to 4 give k = 0 and step 31 gives 217 / 32 = 6, the last frame.
        const int32_t k = int32_t(i) * frames / int32_t(N);
        t[i] = int8_t(last > first ? first + k : first - k);
    }
    return t;
}
constexpr auto kGateClosing = frame_run<24>(1, 6);
constexpr auto kGateOpening = frame_run<24>(6, 1);
constexpr auto kBridgeRising = frame_run<28>(1, 7);
constexpr auto kBridgeLowering = frame_run<32>(7, 1);
static_assert(kGateClosing[0] == 1 && kGateClosing[23] == 6 && kGateOpening[23] == 1);
static_assert(kBridgeRising[27] == 7 && kBridgeLowering[0] == 7 && kBridgeLowering[31] == 1);

// The tunnel entrance's digging: frames 17 to 32, three times over.
constexpr int32_t kDigSteps = 48;
constexpr int32_t kDigFirstFrame = 17;
// Steps 8, 24 and 40 land on this frame, so the sound comes once in each of the three rounds.
constexpr int32_t kDigSoundFrame = 25;
constexpr int16_t kTunnellerDigsIn = 9;
constexpr int16_t kTunnellerGoesOn = 3;

Structure& current() {
    return structure_table[current_structure];
}

void play_here(const Structure& s, int32_t group) {
    fx_manager.play_fx_at(group, s.tile_x, s.tile_y);
}

// The way the passage runs as this view sees it; turned views swap the two.
int32_t view_orientation(const Structure& s) {
    const int32_t r = world_map.view_rotation;
    // Variant 80 seen in view 2 becomes 81, and variant 81 becomes 82, which wraps back to 80.
    const int32_t o = s.variant + (r == 2 || r == 6 ? 1 : 0);
    return o > kAlong ? kAcross : o;
}

// One damage mark more for every fifth of the hit points lost, at most four.
void show_damage_marks(Structure& s, int32_t orientation) {
    // Both sets of mark fields are cleared, because the view may have turned since the last call
    // and the marks then move to the other set.
    for (size_t i = 4; i <= 8; ++i)
        s.extra_frame[i] = 0;
    s.flag_step = s.flag_frame = s.top_frame = 0;
    if (s.max_hit_points <= 0) return;
    // Integer division brings the first mark with the first loss: 100 of 100 gives 5 - 5 = 0, 99
    // gives 5 - 4 = 1, 79 gives 2, and 0 gives 5, cut to the four slots there are.
    const int32_t marks = std::min(4, 5 - s.hit_points * 5 / s.max_hit_points);
    for (int32_t k = 0; k < marks; ++k) {
        // Successive marks take successive slots, so no two share one. Slot and frame come from
        // the stored random word, not a new draw, which keeps the marks in place while that word
        // stands.
        const int32_t slot = (s.random / 256 + k) % kMarkSlots;
        const int32_t frame = (s.random + k) % 16 + 1;
        if (orientation == kAcross) {
            s.extra_frame[size_t(4 + slot)] = frame;
            continue;
        }
        // In this orientation the slots are fields that do not lie in a row, so pointers let the
        // slot number pick one.
        int32_t* slots[kMarkSlots] = {&s.extra_frame[8], &s.flag_step, &s.flag_frame, &s.top_frame};
        *slots[slot] = frame;
    }
}

// Writes one leaf field and leaves the other alone, so the caller clears both first. Frames 1 to 6
// serve as they are along, and become 7 to 12 across.
void show_leaf(Structure& s, int32_t orientation, int32_t frame) {
    if (orientation == kAlong)
        s.extra_frame[1] = frame;
    else
        s.extra_frame[0] = frame + 6;
}

void tick_stone_gate(bool main_gate) {
    players.add_owned_building(current_structure);
    structure_table.gate_watch();
    Structure& s = current();
    s.rally_x = int16_t(s.tile_x + (main_gate ? 4 : 3));
    s.rally_y = int16_t(s.tile_y + 2);
    const int32_t o = view_orientation(s);
    s.work_state = 0;
    s.layers_on = 1;
    s.layer_frame.fill(0);
    if (main_gate) {
        if (o == kAcross)
            s.layer_frame[0] = 44;
        else
            s.layer_frame[1] = 45;
    }
    if (o == kAcross)
        s.layer_frame[2] = main_gate ? 13 : 11;
    else
        s.layer_frame[3] = main_gate ? 14 : 12;
    show_damage_marks(s, o);
    // An open gate shows no leaf because nothing fills these again in that state.
    s.extra_frame[0] = s.extra_frame[1] = 0;
    s.step_size = 1;
    s.work_state = 1;
    // The passage changes only when the leaves are fully shut or fully open.
    switch (s.gate_state) {
        case kOpen:
            // The command is used up when taken. One that arrives while the leaves move is not
            // looked at until they rest, so an open command given halfway through closing acts
            // after the gate has shut.
            if (s.gate_command == kCloseCommand) {
                s.gate_state = kClosing;
                s.gate_command = kNoCommand;
                s.anim_step = 0;
            }
            break;
        case kClosing:
            if (s.stepped && s.anim_step == 1) play_here(s, 141);
            if (s.stepped && s.anim_step == 20) play_here(s, 147);
            // Step 9 gives frame 3; step 24 falls past the table and ends the movement.
            if (s.anim_step < int32_t(kGateClosing.size())) {
                show_leaf(s, o, kGateClosing[size_t(std::max<int32_t>(s.anim_step, 0))]);
                break;
            }
            // The new state is stored before the refresh, which is handed only the row number.
            s.gate_state = kShut;
            map_search.refresh_gate_passage(current_structure);
            show_leaf(s, o, 6);
            break;
        case kShut:
            show_leaf(s, o, 6);
            if (s.gate_command == kOpenCommand) {
                s.gate_state = kOpening;
                s.gate_command = kNoCommand;
                s.anim_step = 0;
            }
            break;
        case kOpening:
            if (s.stepped && s.anim_step == 1) play_here(s, 143);
            if (s.anim_step < int32_t(kGateOpening.size())) {
                show_leaf(s, o, kGateOpening[size_t(std::max<int32_t>(s.anim_step, 0))]);
                break;
            }
            s.gate_state = kOpen;
            map_search.refresh_gate_passage(current_structure);
            break;
        default:
            break;
    }
}

}  // namespace

void tick_gate_main() {
    tick_stone_gate(true);
}

void tick_gate_inner() {
    tick_stone_gate(false);
}

// A wooden gate has no leaves to swing: it shuts and opens at once, and keeps its command.
void tick_gate_wood() {
    players.add_owned_building(current_structure);
    structure_table.gate_watch();
    Structure& s = current();
    const int32_t o = view_orientation(s);
    s.work_state = 0;
    s.layers_on = 1;
    s.layer_frame.fill(0);
    s.extra_frame[0] = s.extra_frame[1] = 0;
    if (o == kAcross)
        s.layer_frame[0] = 40, s.layer_frame[2] = 9;
    else
        s.layer_frame[1] = 41, s.layer_frame[3] = 10;
    // Taken before the commands are looked at: a gate that opens on this call shows its leaf once
    // more, while one that shuts shows it at once.
    bool shows_shut = s.gate_state == kShut;
    // The kept command cannot act twice, since each branch needs the state opposite to the one it
    // sets.
    if (s.gate_state == kOpen && s.gate_command == kCloseCommand) {
        s.gate_state = kShut;
        map_search.refresh_gate_passage(current_structure);
        shows_shut = true;
    } else if (s.gate_state == kShut && s.gate_command == kOpenCommand) {
        s.gate_state = kOpen;
        map_search.refresh_gate_passage(current_structure);
    }
    if (!shows_shut) return;
    s.work_state = 1;
    s.anim_frame = 0;
    if (o == kAcross)
        s.extra_frame[0] = 6;
    else
        s.extra_frame[1] = 8;
}

// The span is raised on the map as soon as rising starts and lowered only when the lowering run is
// over, so it counts as raised through both movements.
void tick_drawbridge() {
    const int32_t row = current_structure;
    Structure& s = current();
    int32_t d = s.variant - world_map.view_rotation;
    // Variant 2 in view 4 gives -2, then 6, and so facing 3.
    if (d < 0) d += 8;
    const size_t facing = size_t((d / 2) & 3);
    s.layers_on = 0;
    s.layer_frame.fill(0);
    s.step_size = 1;
    // Each facing has eight frames, base for the bridge down and base + 1 to base + 7 for the
    // movement: facing 3 starts at 25 and stands raised at 32.
    const int32_t base = 1 + 8 * int32_t(facing);
    bool started = false;
    switch (s.bridge_state) {
        case kDown: {
            s.work_state = 1;
            s.anim_frame = base;
            // Nobody is tipped into the moat: the command waits until the deck is clear.
            if (s.bridge_command == kCloseCommand && !world_map.drawbridge_deck_occupied(row)) {
                s.bridge_state = kRising;
                s.anim_step = 0;
                world_map.raise_drawbridge_span(row);
                s.bridge_command = kNoCommand;
                started = true;
            }
            static constexpr int32_t kDeckFrame[] = {79, 80, 77, 78};
            s.layers_on = 1;
            s.layer_frame[facing] = kDeckFrame[facing];
            break;
        }
        case kRising:
            s.work_state = 1;
            if (s.stepped && s.anim_step == 0) play_here(s, 24);
            if (s.stepped && s.anim_step == 24) play_here(s, 25);
            if (s.anim_step < int32_t(kBridgeRising.size())) {
                s.anim_frame = base + kBridgeRising[size_t(std::max<int32_t>(s.anim_step, 0))];
                break;
            }
            s.bridge_state = kUp;
            s.anim_frame = base + 7;
            break;
        case kUp:
            s.work_state = 1;
            s.anim_frame = base + 7;
            if (s.bridge_command == kOpenCommand) {
                s.bridge_state = kLowering;
                s.anim_step = 0;
                s.bridge_command = kNoCommand;
            }
            break;
        case kLowering:
            s.work_state = 1;
            if (s.stepped && s.anim_step == 0) play_here(s, 26);
            if (s.stepped && s.anim_step == 5) play_here(s, 22);
            if (s.stepped && s.anim_step == 28) play_here(s, 23);
            if (s.anim_step < int32_t(kBridgeLowering.size())) {
                s.anim_frame = base + kBridgeLowering[size_t(std::max<int32_t>(s.anim_step, 0))];
                break;
            }
            s.bridge_state = kDown;
            s.anim_frame = base;
            world_map.lower_drawbridge_span(row);
            break;
        default:
            break;
    }
    // The tally grows by one on each call for a bridge that is not down, so it equals the number
    // of such bridges only if it is cleared between rounds of calls.
    const bool up_for_owner = started || (s.bridge_state >= kRising && s.bridge_state <= kLowering);
    if (up_for_owner && s.owner >= 0 && s.owner < kPlayerRows) ++players[s.owner].drawbridges_up;
    static constexpr int16_t kOffsetX[] = {-89, -87, -101, -98};
    static constexpr int16_t kOffsetY[] = {-154, -152, -153, -156};
    s.anim_offset_x = kOffsetX[facing];
    s.anim_offset_y = kOffsetY[facing];
}

// The entrance follows its tunneller: it works while he digs in, and sends him on at the end.
void tick_tunnel_entrance() {
    Structure& s = current();
    s.step_size = 1;
    const int32_t c = s.linked_chimp;
    // The serial shows whether the row still holds the chimp that was linked; row 0 means none.
    const bool has_tunneller = chimp_table.serial(c) == s.linked_chimp_serial && c != 0;
    const int16_t job = has_tunneller ? chimp_table[c].ai_status : int16_t(0);
    if (has_tunneller && (job == 3 || job == 4 || chimp_table[c].dying)) {
        s.anim_step = 0;
        s.work_state = 0;
        return;
    }
    // Holding the step at 0 until he digs makes the digging start from its first frame.
    if (!has_tunneller || job != kTunnellerDigsIn) {
        s.anim_frame = kDigFirstFrame;
        s.anim_step = 0;
        s.work_state = 1;
        return;
    }
    s.work_state = 1;
    // Step 48 ends the digging and hands the tunneller his next job. A negative step ends it too,
    // as the modulo below would turn it into a frame under 17.
    if (s.anim_step >= kDigSteps || s.anim_step < 0) {
        s.anim_step = 0;
        s.work_state = 0;
        Chimp& t = chimp_table[c];
        t.ai_status = kTunnellerGoesOn;
        t.step_state = 2;
        return;
    }
    s.anim_frame = kDigFirstFrame + s.anim_step % 16;
    if (s.stepped && s.anim_frame == kDigSoundFrame) play_here(s, 159);
}

// A siege tower's bridge goes with its tower.
void tick_siege_tower_bridge() {
    Structure& s = current();
    const int32_t c = s.linked_chimp;
    // An empty link or a serial that no longer matches is enough to mark the bridge for removal.
    if (c == 0 || chimp_table.serial(c) != s.linked_chimp_serial) s.state = STRUCT_STATE_REMOVING;
}
