// The assassin: a hand-to-hand fighter hired for gold who acts only on orders. Where his route
// crosses a wall's edge he throws a grappling hook and climbs, or fixes a rope and slides down;
// he strikes with after-images of his blade, and the map view hides an enemy's until he has
// stood still too long, by the count kept here.
#include <algorithm>
#include <array>

#include "behaviours/behaviour_table.h"
#include "behaviours/soldier_states.h"
#include "engine/sound/fx_manager.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "structures/frame_runs.h"

namespace {

enum : int16_t { DECIDE = 0, IDLE = 1 };
// A throw passes to a climb and a fixed rope to a slide. dress tests ROPE_CLIMB to ROPE_SLIDE as
// one range, so these values must keep their order.
enum : int16_t { ROPE_THROW = 126, ROPE_CLIMB = 127, ROPE_DOWN = 128, ROPE_SLIDE = 129 };
constexpr int16_t TARGET_DIG_MOAT = 6, TARGET_FILL_MOAT = 7;
constexpr int16_t kRopeSet = 198;
constexpr int16_t kIdleActivity = 10;
// on_the_rope takes 2 off the slack per tick, so a full swing of 32 is still after 16 ticks on the
// rope.
constexpr int16_t kRopeSwing = 32, kSwingFade = 2;
constexpr int32_t kClimbFree = 35;  // a climb ends this far below the wall's top
constexpr int32_t kSlideEnd = 31, kSlideStep = 4;
constexpr int32_t kDeathDrop = 8;
constexpr uint32_t kHookWarningMs = 30000;
constexpr int32_t SOUND_HOOK_SWING = 226, SOUND_HOOK_CATCH = 227, SOUND_ROPE_SLIDE = 228,
                  SOUND_LAND = 229, SOUND_SWISH = 230, SOUND_CLANG = 65;
constexpr int32_t kThrowBase = 441, kClimbBase = 617, kSlideBase = 657, kStrikeBase = 249;
constexpr int32_t kIdleBase = 784;

// The template argument equals the number of frames the runs spell out: 4 + 2 + 6 + 2 + 7 + 2 + 3
// + 2 + 3 = 31. A change to a run changes that sum.
constexpr auto kStrike = open_frame_runs<31>({{1, 4},
                                              hold_frame(4, 2),
                                              {5, 10},
                                              hold_frame(10, 2),
                                              {11, 17},
                                              hold_frame(17, 2),
                                              hold_frame(16, 3),
                                              {17, 18},
                                              {20, 24, 1, 2}});

const SoldierLooks kAssassin = {
    .type = CHIMP_ASSASSIN,
    .group = 13,
    .last_state = AI_STATUS_ROPE_LAST,
    .wait_step = -1,
    .dig_step = -1,
    .fill_step = -1,
    .ranged = false,
    .resets_idle_anim = true,
    .walks_while_fading = false,
    .gait = SoldierGait::stalker,
    .wall_check = WallCheck::on_arrival,
    // He has no moat steps: under the moat-filling task he hits the tile in his way.
    .fills_under_task = false,
    .climb_sprite = 385,
    .dig_base = 0,
    .blow = {kStrike, kStrikeBase, 2, 6, 10, 6, 70},
    .death = {804, 850, 828, 0},
    .gather_penalty = 1,
};

constexpr auto kLongDeath = counted_then_held<71>(24);
constexpr auto kShortFall = counted_then_held<64>(22);
// In each row the second sprite number is the first plus the count of the death's table: 804 + 24
// = 828, 850 + 24 = 874, 828 + 22 = 850.
const std::array<DeathPose, 3> kDeaths = {{
    {kLongDeath, 804, 828, 2},
    {kLongDeath, 850, 874, 1},
    {kShortFall, 828, 850, 1},
}};

constexpr auto kIdle0 = open_frame_runs<29>({hold_frame(20, 10), {19, 1}});
constexpr auto kIdle1 = open_frame_runs<42>({{1, 20}, hold_frame(20, 3), {19, 1}});
constexpr auto kIdle2 = open_frame_runs<44>({hold_frame(1, 26),
                                             {2, 6},
                                             hold_frame(6, 1),
                                             hold_frame(7, 4),
                                             hold_frame(6, 2),
                                             hold_frame(5, 1),
                                             {5, 1}});
constexpr auto kIdle3 =
    open_frame_runs<42>({hold_frame(4, 10), {5, 18}, hold_frame(18, 5), {17, 5}});
// idle picks a table with row & 3, so there must be exactly four here.
const std::array<FrameTable, 4> kIdles = {kIdle0, kIdle1, kIdle2, kIdle3};

// The hook's throw swings it round once more for each step of the wall's height.
constexpr auto kThrowLow =
    open_frame_runs<46>({{1, 6}, {6, 1}, {16, 12}, {12, 16}, {1, 22}, hold_frame(22, 2)});
// One more run of 1 to 16 makes 62 frames against the low throw's 46; the high throw has two more
// and comes to 78.
constexpr auto kThrowMid =
    open_frame_runs<62>({{1, 6}, {6, 1}, {16, 12}, {12, 16}, {1, 16}, {1, 22}, hold_frame(22, 2)});
constexpr auto kThrowHigh = open_frame_runs<78>(
    {{1, 6}, {6, 1}, {16, 12}, {12, 16}, {1, 16}, {1, 16}, {1, 22}, hold_frame(22, 2)});
constexpr auto kClimb = counted<20>(1, 20);
constexpr auto kFixRope = open_frame_runs<18>({{1, 5}, {5, 1}, {16, 13}, {13, 16}});
constexpr int32_t kLiftFrom = 10, kLiftTo = 16;  // climbing frames outside these lift him

bool striking(const Chimp& c) {
    return c.ai_status == AI_STATUS_STRIKE;
}

bool stands_still(const Chimp& c) {
    return c.ai_status == DECIDE || c.ai_status == IDLE || c.ai_status == AI_STATUS_GATHER;
}

// The rope sprite: shorter frames for higher walls.
int32_t rope_sprite(int32_t height) {
    constexpr std::array<int32_t, 6> kFrom = {210, 190, 160, 130, 100, 70};
    // The first limit reached wins, so the list must run downwards: a height of 165 misses 210 and
    // 190, meets 160 at index 2 and gives sprite 3. Under 70 nothing matches and the answer is 7.
    for (size_t i = 0; i < kFrom.size(); ++i)
        if (height >= kFrom[i]) return int32_t(i) + 1;
    return 7;
}

// The four rope states call this first on each of their ticks, so the slack fades at the same rate
// whichever of them he is in.
void on_the_rope(Chimp& c) {
    c.anim_mode = 0;
    c.on_rope = 1;
    if (c.rope_slack > 0) c.rope_slack = int16_t(std::max(c.rope_slack - kSwingFade, 0));
}

// Ends a climb or a slide alike: he goes on in the shared walking state from frame 0. The slack is
// left at its full 32, so the next rope starts out swinging.
void off_the_rope(Chimp& c) {
    c.anim_frame_no = 0;
    c.ai_status = AI_STATUS_WALK;
    c.rope_progress = 0;
    c.rope_slack = kRopeSwing;
    c.on_rope = 0;
}

// A hook caught on the local player's walls: his warning, once in 30 s for all assassins. An
// ally's in a game of several players warns nobody, but still starts the pause over.
void warn_of_hook(const Chimp& c) {
    const int32_t local = net_session.local_slot;
    if (c.player == local || c.rope_wall_owner != local) return;
    // The pause is asked about only after the owner test, so hooks on other players' walls do not
    // use up the local player's warning.
    if (!speech_pause_over(troop_warning_stamps.assassin_hook, kHookWarningMs)) return;
    const auto& teams = players.game_state.team_of_player;
    // Both slots are checked against 0 to 8 before they index the team table. A slot outside that
    // range counts as no ally, and so does everyone when net_mode is 0, so the warning is spoken.
    const bool ally = net_session.net_mode != 0 && c.player >= 0 && c.player <= 8 && local >= 0 &&
                      local <= 8 && teams[size_t(c.player)] == teams[size_t(local)];
    if (!ally) fx_manager.play_speech_file("General_Warning18.wav");
}

// The wall's height picks the throw: below 70 the low one, 70 to 159 the middle, from 160 the
// high. While play_sequence still has frames the state stays; at its end the hook has caught and
// the climb takes over.
void throw_hook(Chimp& c) {
    on_the_rope(c);
    c.frame_delay = 1;
    c.rope_progress = 0;
    // A frame can stay up for several ticks; without the frame_advanced test the sound would start
    // again on each of them.
    if (c.frame_advanced && c.anim_frame_no == 1) play_at_chimp(c, SOUND_HOOK_SWING);
    const FrameTable t = c.rope_height < 70    ? FrameTable(kThrowLow)
                         : c.rope_height < 160 ? FrameTable(kThrowMid)
                                               : FrameTable(kThrowHigh);
    if (play_sequence(c, t, kThrowBase, kThrowBase + 8, 8)) return;
    play_at_chimp(c, SOUND_HOOK_CATCH);
    // The climb's table has 20 entries and the shortest throw 46, so the count must restart or the
    // climb would begin beyond its table.
    c.anim_frame_no = 0;
    c.ai_status = ROPE_CLIMB;
    c.rope_slack = kRopeSwing;
    warn_of_hook(c);
}

// Climbing is a loop of 20 frames that ends by height, not by the table: for a rope_height of 100
// he lands once rope_progress reaches 65. At 35 or less he lands on the first tick.
void climb(int32_t row, Chimp& c) {
    on_the_rope(c);
    c.frame_delay = 2;
    c.gfx_layer2 = rope_sprite(c.rope_height);
    if (!play_sequence(c, kClimb, kClimbBase, kClimbBase + 8, 8)) c.anim_frame_no = 0;
    // He rises one unit when a frame advances, except at positions 10 to 16, so his speed follows
    // the drawn movement. Without frame_advanced he would rise on the ticks between frames too.
    if (c.frame_advanced && (c.anim_frame_no < kLiftFrom || c.anim_frame_no > kLiftTo))
        ++c.rope_progress;
    if (c.rope_progress < c.rope_height - kClimbFree) return;
    chimp_table.land_assassin(row);
    off_the_rope(c);
}

void fix_rope(Chimp& c) {
    on_the_rope(c);
    c.frame_delay = 1;
    if (play_sequence(c, kFixRope, kThrowBase, kThrowBase + 8, 8)) return;
    c.anim_frame_no = 0;
    c.ai_status = ROPE_SLIDE;
    c.rope_slack = kRopeSwing;
    play_at_chimp(c, SOUND_ROPE_SLIDE);
}

// He is set down on the lower tile at once and drawn up the rope, sliding down it.
void slide(int32_t row, Chimp& c) {
    on_the_rope(c);
    c.frame_delay = 2;
    // Zero marks the slide's first tick, as dress has cleared the progress in the states before
    // the rope. Sliding ends below 31, before the count could come back to 0 and land him twice.
    if (c.rope_progress == 0) {
        c.rope_progress = c.rope_height;
        chimp_table.land_assassin(row);
    }
    c.gfx_layer2 = rope_sprite(c.rope_height);
    // One still sprite serves the whole slide, with the facing turned half round: facing 6 gives
    // (6 + 4) % 8 = 2 and sprite 659.
    c.gfx_no = (c.draw_facing + 4) % 8 + kSlideBase;
    c.rope_progress = int16_t(c.rope_progress - kSlideStep);
    if (c.rope_progress >= kSlideEnd) return;
    off_the_rope(c);
    play_at_chimp(c, SOUND_LAND);
}

// The two frames before the one shown trail behind it.
void strike(int32_t row, Chimp& c) {
    // The sprite must be read before play_strike replaces it. If 300 is shown with 299 in
    // gfx_layer3 and the strike draws 301, then 299 moves to the trail and 300 to gfx_layer3.
    const int32_t shown = c.gfx_no;
    if (c.frame_advanced && ChimpTable::valid_row(c.fight_target)) {
        // The swish at frame 4 comes before the clang at frame 5, though the tests stand the other
        // way round. The clang needs an armed opponent.
        if (c.anim_frame_no == 5 && is_armed_fighter(chimp_table[c.fight_target].type))
            play_at_chimp(c, SOUND_CLANG);
        if (c.anim_frame_no == 4) play_at_chimp(c, SOUND_SWISH);
    }
    play_strike(row, kStrike, kStrikeBase, 1, 7);
    // With the sprite unchanged nothing may shift, or both after-images would soon be copies of
    // the frame on show.
    if (c.gfx_no == shown) return;
    assassin_trail_gfx(c) = int16_t(c.gfx_layer3 & 0xffff);
    c.gfx_layer3 = shown;
}

void idle(int32_t row, Chimp& c) {
    c.frame_delay = 5;
    c.anim_mode = 0;
    c.activity = kIdleActivity;
    soldier::stance_active(c) = 1;
    const bool moat = c.target_type == TARGET_DIG_MOAT || c.target_type == TARGET_FILL_MOAT;
    // play_sequence stands first so that the idle frames advance under a moat order as well; such
    // an order then reaches soldier_animation_over on every tick, without waiting for the sequence
    // to end.
    if (play_sequence(c, kIdles[size_t(row & 3)], kIdleBase, kIdleBase + 1, 1) && !moat) return;
    soldier_animation_over(row);
}

// Runs before the state's own code on each tick and clears what an earlier state left behind, so a
// state that is broken off needs no tidying of its own.
void dress(Chimp& c) {
    c.default_sprite_set = kRopeSet;
    c.layer2_gm1 = kRopeSet;
    c.gfx_layer2 = 0;
    if (!striking(c)) {
        c.gfx_layer3 = 0;
        assassin_trail_gfx(c) = 0;
    }
    // Counts ticks in the deciding, idle and gathering states and drops to 0 in others. The cap
    // keeps a long stand from overflowing 16 bits into a negative count.
    c.still_ticks = stands_still(c) ? int16_t(std::min(c.still_ticks + 1, int32_t(INT16_MAX))) : 0;
    if (c.ai_status < AI_STATUS_ROPE_FIRST || c.ai_status > AI_STATUS_ROPE_LAST) c.on_rope = 0;
    // Dying keeps the height so that a man killed on the rope sinks from where he hung. The throw
    // is left out because it sets the progress to 0 itself.
    const bool keeps_height =
        c.ai_status == AI_STATUS_DYING || (c.ai_status >= ROPE_CLIMB && c.ai_status <= ROPE_SLIDE);
    if (!keeps_height) c.rope_progress = 0;
}

}  // namespace

void update_assassin() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    // When the prologue returns false the tick ends here, before dress, so still_ticks and the
    // rope fields stay as they are.
    if (!soldier_prologue(row, kAssassin)) return;
    dress(c);
    switch (c.ai_status) {
        case DECIDE:
            c.extra_steps = 0;
            // For Decision::own he begins to idle on the next tick; otherwise ai_status stays as
            // soldier_decide left it.
            if (soldier_decide(row, kAssassin) == Decision::own) {
                c.ai_status = IDLE;
                c.anim_frame_no = 0;
            }
            return;
        case IDLE:
            return idle(row, c);
        case AI_STATUS_STRIKE:
            return strike(row, c);
        case ROPE_THROW:
            return throw_hook(c);
        case ROPE_CLIMB:
            return climb(row, c);
        case ROPE_DOWN:
            return fix_rope(c);
        case ROPE_SLIDE:
            return slide(row, c);
        // From a progress of 50 he sinks through 42, 34, 26, 18, 10 and 2 to 0. A rest below 8
        // goes straight to 0, so the height does not turn negative.
        case AI_STATUS_DYING:
            // Killed on the rope, he sinks down it.
            c.rope_progress =
                int16_t(c.rope_progress < kDeathDrop ? 0 : c.rope_progress - kDeathDrop);
            return soldier_die_posed(row, kDeaths);
        default:
            if (c.ai_status > AI_STATUS_DYING && c.ai_status < AI_STATUS_LAST_DEATH)
                return soldier_die_posed(row, kDeaths);
            // States without a case here, such as the walk that off_the_rope sets, run on the
            // soldiers' shared code with his looks.
            run_soldier_state(row, kAssassin);
    }
}
