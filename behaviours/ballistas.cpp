// The ballista on its tower shoots bolts at whatever comes near or at what it is told to; the
// Arab ballista rolls with its army and sets enemy buildings alight with fire bolts.
#include <array>

#include "behaviours/behaviour_table.h"
#include "behaviours/siege_engines.h"
#include "behaviours/worker_states.h"
#include "chimps/chimp_table.h"
#include "structures/structure_table.h"
#include "world/fly_record.h"

namespace {

constexpr int32_t kShotLead = 200;
constexpr int32_t kEnemyNear = 680, kHumanArabReach = 432;  // pixels
constexpr int32_t kFlammableRange = 52;
constexpr int32_t kReleaseDelay = 2;
constexpr int32_t kWalkGfx = 449;  // frame 57
constexpr int32_t kArabWalk = 22;
constexpr int32_t kSlowStart = 70;
constexpr int32_t kBoltLift = 26, kFireBoltLift = 30;
constexpr int32_t kCrankSound = 168, kLaunchSound = 169, kFireSound = 243;

// What differs between the two kinds in numbers and frames; run_ballista hands the same record to
// the turning, winding, releasing and unmanned states. Differences in behaviour are tested on the
// chimp's type instead.
struct BallistaLooks {
    CrewRule crew;
    int32_t wait;      // after finding nothing to shoot
    int32_t range_sq;  // squared tiles; a target this far or farther is out of reach
    int32_t turn_delay, wind_delay;
    FrameTable wind, release;
    int32_t shot_frame;
    std::array<int32_t, 2> crank;  // sound and wind-up index
    int32_t wreck_frame, wreck_delay, wreck_ticks;
    bool unmanned_turned;
};

constexpr auto kWind = counted_then_held<12>(7);
// The release takes up the frame after the wind-up's last: 7 then 8 here, 8 then 9 on the Arab
// ballista. The size is the inclusive count, 21 - 8 + 1 = 14.
constexpr auto kRelease = counted<14>(8, 21);
constexpr auto kArabWind = counted_then_held<9>(8);
constexpr auto kArabRelease = counted<13>(9, 21);

// Layer 2 is the crew: 21 frames on from the body over the wind-up and release, 20 on the Arab
// ballista.
const BallistaLooks kBallista = {
    {2, false, false}, -40, 7225, 4, 8, kWind, kRelease, 12, {kCrankSound, 2}, 43, 2, 900, true,
};
const BallistaLooks kArabBallista = {
    {2, true, true},  -60, 2916,  5,   5,     kArabWind, kArabRelease, 13,
    {kCrankSound, 1}, 75,  10000, 200, false,
};

int32_t crew_offset(const Chimp& c) {
    return c.type == CHIMP_BALLISTA ? 21 : 20;
}

// The index is a position in the frame table, unlike shot_frame, which is compared with the frame
// drawn. Asking for frame_advanced makes a sound start once and not on each tick the position
// lasts.
bool stepped_at(const Chimp& c, int32_t index) {
    return c.frame_advanced == 1 && c.anim_frame_no == index;
}

void draw_ready(Chimp& c) {
    draw_engine(c, {1, 22, 0}, engine_column(c, true));
}

bool ordered(const Chimp& c) {
    return c.target_type == ENGINE_TARGET_POINT || c.target_type == ENGINE_TARGET_STRUCTURE;
}

// The ready state's head; true when the ballista may look for a shot this tick.
bool may_aim(Chimp& c, const BallistaLooks& looks) {
    c.idle_anim = -1;
    c.extra_steps = 0;
    draw_ready(c);
    if (c.crew < looks.crew.full) {
        c.ai_status = ENGINE_UNMANNED;
        return false;
    }
    // A reference into the chimp, so the increment is kept. A wait of -40 refuses 40 ticks while
    // it climbs to 0, and the 41st may aim.
    int32_t& wait = engine::wait_ticks(c);
    if (wait < 0) {
        ++wait;
        return false;
    }
    return true;
}

void turn_to_shoot(Chimp& c) {
    // The engine was in its ready state when aiming began, so a walk found here was set by the
    // aiming call and must not be overwritten by the turn.
    if (c.ai_status != AI_STATUS_WALK) c.ai_status = ENGINE_TURN;
}

// The computer's ballista goes by chimp_ranged_attack alone. A human's looks for a shot with an
// order or with an enemy within 680 pixels. A failed search by the computer sets the wait, so it
// is not repeated on the next tick.
void ballista_ready(int32_t row, Chimp& c) {
    if (!may_aim(c, kBallista)) return;
    if (computer_engine(c)) {
        if (chimp_table.chimp_ranged_attack(row)) {
            turn_to_shoot(c);
        } else {
            engine::wait_ticks(c) = kBallista.wait;
        }
        return;
    }
    // A human's ballista with no order stays still while no enemy is near.
    if (c.enemyD > kEnemyNear && !ordered(c)) {
        engine::wait_ticks(c) = kBallista.wait;
        return;
    }
    if (human_engine_ready(row, c, kBallista.wait)) c.ai_status = ENGINE_TURN;
}

// A human's engine needs an order or an enemy within 432 pixels. The computer's tries a chimp
// first, then a flammable enemy structure, and waits when neither gives it an aim.
void arab_ballista_ready(int32_t row, Chimp& c) {
    if (!may_aim(c, kArabBallista)) return;
    if (!computer_engine(c)) {
        if (c.enemyD > kHumanArabReach && !ordered(c)) {
            engine::wait_ticks(c) = kArabBallista.wait;
            return;
        }
        if (human_engine_ready(row, c, kArabBallista.wait)) c.ai_status = ENGINE_TURN;
        return;
    }
    // Drops the target of an earlier shot, so that if no structure turns up below,
    // aim_siege_engine starts from a plain search.
    c.target_type = ENGINE_TARGET_SEARCH;
    if (c.enemyD <= kEnemyNear && chimp_table.chimp_ranged_attack(row)) return turn_to_shoot(c);
    const int32_t s = structure_table.find_nearest_flammable_enemy_target(
        c.player, c.tile_x, c.tile_y, kFlammableRange);
    if (s > 0) {
        c.target_type = ENGINE_TARGET_STRUCTURE;
        c.target_object = int16_t(s);
        c.target_serial = structure_table.serial(s);
        // Without a chimp as target, loose_bolt takes its branch for other targets and adds no
        // lift to the fire bolt.
        c.shot_target = -1;
    }
    if (chimp_table.aim_siege_engine(row)) {
        turn_to_shoot(c);
    } else {
        engine::wait_ticks(c) = kArabBallista.wait;
    }
}

// Turns one step per advanced frame, so turn_delay sets the speed. The wind-up begins when
// turn_chimp_toward_tile reports that no turn is left.
void turn(int32_t row, Chimp& c, const BallistaLooks& looks) {
    c.frame_delay = looks.turn_delay;
    c.anim_mode = 0;
    c.fixed_facing = 0;
    draw_ready(c);
    if (!c.frame_advanced) return;
    const auto [x, y] = engine_target_tile(c, true);
    const int32_t dx = x - c.tile_x, dy = y - c.tile_y;
    // Tested again before each step, because the target tile is read afresh. Squares save a root:
    // 7225 is 85 squared, so 85 tiles straight ahead still pass and 86, which make 7396, do not.
    // The Arab ballista's 2916 is 54 squared.
    if (dx * dx + dy * dy > looks.range_sq) {
        engine::wait_ticks(c) = looks.wait;
        set_engine_state(c, ENGINE_READY);
        return;
    }
    if (!chimp_table.turn_chimp_toward_tile(row, x, y)) set_engine_state(c, ENGINE_WIND);
}

// One tick of the wind-up or release: false at its end.
bool play_frames(Chimp& c, FrameTable table) {
    c.anim_frame = frame_at(table, c.anim_frame_no);
    // A value of 0 or less marks the table's end; nothing is drawn then, and the caller changes
    // the state. Otherwise the crew is drawn with the body, frame 7 with 28 on the tower ballista.
    if (c.anim_frame <= 0) return false;
    draw_engine(c, {c.anim_frame, c.anim_frame + crew_offset(c), 0}, engine_column(c, true));
    return true;
}

void wind_up(Chimp& c, const BallistaLooks& looks) {
    c.frame_delay = looks.wind_delay;
    c.anim_mode = 0;
    c.fixed_facing = 0;
    if (stepped_at(c, looks.crank[1])) play_at_chimp(c, looks.crank[0]);
    if (!play_frames(c, looks.wind)) set_engine_state(c, ENGINE_RELEASE);
}

// Aiming comes first, since the launch reads aim_x, aim_y and aim_z. The tower ballista passes -1
// and raises the bolt by 26 unless shot_target is negative; the Arab one passes its chimp, if it
// has one, and raises the bolt by 30 for it.
void loose_bolt(int32_t row, Chimp& c) {
    if (c.type == CHIMP_BALLISTA) {
        chimp_table.aim_chimp_shot(row, -1, kShotLead);
        const int32_t lift = c.shot_target < 0 ? 0 : kBoltLift;
        chimp_table.launch_fly_from_chimp(row, FLY_BALLISTA_BOLT, c.aim_x, c.aim_y, c.aim_z + lift);
        return;
    }
    const bool at_chimp = c.shot_target >= 1;
    chimp_table.aim_chimp_shot(row, at_chimp ? c.shot_target : -1, kShotLead);
    chimp_table.launch_fly_from_chimp(row, FLY_ARAB_BALLISTA_BOLT, c.aim_x, c.aim_y,
                                      c.aim_z + (at_chimp ? kFireBoltLift : 0));
}

void release(int32_t row, Chimp& c, const BallistaLooks& looks) {
    c.frame_delay = kReleaseDelay;
    const bool arab = c.type == CHIMP_ARAB_BALLISTA;
    if (!arab && stepped_at(c, 2)) play_at_chimp(c, kLaunchSound);
    // No wait is set after a shot, so the ready state may look for the next one at once.
    if (!play_frames(c, looks.release)) return set_engine_state(c, ENGINE_READY);
    // The shot frame stays up for more than one tick; without this test a bolt would leave on each
    // of them.
    if (c.frame_advanced != 1) return;
    if (arab && c.anim_frame == 12) play_at_chimp(c, kFireSound);
    // Both kinds shoot on the fifth frame of their release: 12 in the run from 8, 13 in the run
    // from 9.
    if (c.anim_frame == looks.shot_frame) loose_bolt(row, c);
}

void unmanned(int32_t row, Chimp& c, const BallistaLooks& looks) {
    c.fixed_facing = 0;
    c.anim_mode = 0;
    draw_engine(c, {1, 0, 0}, engine_column(c, looks.unmanned_turned));
    c.anim_frame_no = 0;
    man_engine(row, looks.crew);
}

void arab_walk(int32_t row, Chimp& c) {
    c.anim_mode = kArabWalk;
    c.gfx_base = kWalkGfx;
    c.extra_steps = 0;
    // While the start delay is above 70 he holds back, with extra_steps at -1 and no walking
    // animation; at 70 or below he moves normally.
    if (soldier::start_delay(c) > kSlowStart) {
        c.extra_steps = -1;
        c.anim_mode = 0;
    }
    settle_engine(row, c);
}

// A wreck or a fading engine ends the tick before its state is looked at. Shooting goes round from
// ready through turn, wind and release to ready again. Walking and relocating split by kind: the
// Arab ballista moves, while the tower one is put back to standing or removed with its tower.
void run_ballista(const BallistaLooks& looks) {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    engine_head(c);
    const bool arab = c.type == CHIMP_ARAB_BALLISTA;
    const EngineEnd end = {engine_sprite(looks.wreck_frame, engine_column(c, !arab)),
                           looks.wreck_delay, looks.wreck_ticks, looks.crew.full, !arab};
    if (engine_wreck_or_fade(row, end)) return;
    switch (c.ai_status) {
        case ENGINE_READY:
            return arab ? arab_ballista_ready(row, c) : ballista_ready(row, c);
        case ENGINE_TURN:
            return turn(row, c, looks);
        case ENGINE_WIND:
            return wind_up(c, looks);
        case ENGINE_RELEASE:
            return release(row, c, looks);
        case ENGINE_UNMANNED:
            return unmanned(row, c, looks);
        case ENGINE_WATCH:
            if (arab) return;
            draw_ready(c);
            return watch_for_targets(row, c);
        case ENGINE_RELOCATE:
            if (arab) return relocate_engine(row, c, kArabWalk, kWalkGfx);
            return remove_with_tower(row);
        case ENGINE_WALKING:
        case AI_STATUS_WALK:
            if (arab) return arab_walk(row, c);
            // A ballista on its tower never walks.
            if (c.ai_status == AI_STATUS_WALK) draw_engine(c, {1, 0, 0}, engine_column(c, false));
            return stand_instead_of_walking(c);
        case ENGINE_STAND:
            if (arab) engine_stand(c);
            return;
        default:
            return;
    }
}

}  // namespace

void update_ballista() {
    run_ballista(kBallista);
}

void update_arab_ballista() {
    run_ballista(kArabBallista);
}
