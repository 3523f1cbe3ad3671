// The catapult, the trebuchet and the mangonel: manned by engineers hidden inside, they find or
// are given a target, turn to it, wind up and throw. The catapult throws stones or a cow and
// can walk, and a computer siege's catapult moves to a better spot when its stones keep falling
// short; the trebuchet reaches farther and never moves; the mangonel on its tower throws seven
// stones at once and needs no supply.
#include <algorithm>
#include <array>

#include "ai/ai_lords.h"
#include "behaviours/behaviour_table.h"
#include "behaviours/siege_engines.h"
#include "behaviours/worker_states.h"
#include "chimps/siege_resupply.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "world/fly_record.h"
#include "world/map_rows.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

// Waits are negative and count up to zero, so this is a pause of 40 ticks.
constexpr int32_t kWaitAfterMiss = -40;
constexpr int32_t kShotLead = 200;
constexpr int32_t kWindDelay = 5, kReleaseDelay = 2, kWreckDelay = 10000, kWreckTicks = 200;
constexpr int32_t kWalkGfx = 449;  // frame 57
constexpr int32_t kCatapultWalk = 21;
constexpr int32_t kSlowStart = 70;
// Both are compared with `>`, so the sixth miss or the fifth hit on its own side makes the engine
// move.
constexpr int32_t kMissesBeforeMoving = 5, kOwnHitsBeforeMoving = 4;
constexpr int32_t kEnemyNear = 680;  // pixels
constexpr int32_t kMangonelTargetRange = 68;
constexpr int32_t kMangonelShots = 7;

// A table made of runs: each pair is a frame and how many entries hold it, or a count from one
// frame to another (a negative count counts down).
struct Run {
    int8_t frame;
    int8_t count;
    int8_t to = 0;  // 0: hold `frame`; else count from `frame` to `to`
};
// Writes the runs one after another and stops at N entries; entries the runs do not reach stay 0,
// and play_frames takes a body frame of 0 as the end. For example {24, 0, 36} gives the 13 frames
// 24 to 36, its count being ignored, and {2, 12} adds frame 2 twelve times: 25 entries.
template <size_t N>
constexpr std::array<int8_t, N> runs(std::initializer_list<Run> parts) {
    std::array<int8_t, N> t{};
    size_t i = 0;
    for (const Run& p : parts) {
        if (p.to == 0) {
            for (int32_t k = 0; k < p.count && i < N; ++k)
                t[i++] = p.frame;
        } else {
            for (int32_t f = p.frame; f <= p.to && i < N; ++f)
                t[i++] = int8_t(f);
        }
    }
    return t;
}

struct Frames {
    // The body decides when the animation ends, so the layers need as many entries as the body; an
    // empty layer means that the engine has none.
    FrameTable body, layer2, layer3;
};

// How a stone thrower looks and what sets it apart.
struct ThrowerLooks {
    CrewRule crew;
    // Kept squared so that no root is needed: 5625, 7225 and 4900 stand for 75, 85 and 70 tiles.
    int32_t range_sq;  // squared tiles it reaches when turning
    int32_t turn_delay;
    bool turned;  // drawn half a turn round, body and layers
    std::array<int32_t, 3> ready;
    std::array<int32_t, 3> unmanned;  // the crew is not drawn
    bool unmanned_turned;
    Frames wind, release;
    std::array<int32_t, 2> wind_sound, wind_sound_index;  // group 0: none
    int32_t release_sound, release_sound_index;
    // A frame number and not an index: the catapult's 23 is the tenth entry of a release body that
    // runs from 14 to 28.
    int32_t shot_frame;
    bool shot_on_layer2;  // the frame that throws is read from layer 2, not the body
    int32_t fly;
    int32_t wreck_frame;
};

constexpr auto kCatapultWindBody = counted<13>(1, 13);
constexpr auto kCatapultWindArm = counted<13>(29, 41);
constexpr auto kCatapultReleaseBody = counted<15>(14, 28);
constexpr auto kCatapultReleaseArm = counted<15>(42, 56);

const ThrowerLooks kCatapult = {
    {2, true, true},
    5625,
    5,
    false,
    {1, 29, 0},
    {1, 0, 0},
    false,
    {kCatapultWindBody, kCatapultWindArm, {}},
    {kCatapultReleaseBody, kCatapultReleaseArm, {}},
    {105, 0},
    {1, 0},
    106,
    2,
    23,
    false,
    FLY_CATAPULT_STONE,
    89,
};

constexpr auto kTrebuchetWindBody = runs<36>({{1, 36}});
// Eight entries of 2, six from 3 to 8, eight of 9 and fourteen from 10 to 23 make the 36 that the
// body has; a changed run must be made up for elsewhere.
constexpr auto kTrebuchetWindArm = runs<36>({{2, 8}, {3, 0, 8}, {9, 8}, {10, 0, 23}});
constexpr auto kTrebuchetWindSling =
    runs<36>({{37, 0, 43}, {37, 0, 43}, {44, 0, 50}, {44, 0, 50}, {51, 0, 58}});
// The body stays on frame 1 throughout and cannot mark the moment of the throw; that is why the
// trebuchet reads its shot frame, 27, from the arm, where it is the fourth entry.
constexpr auto kTrebuchetReleaseBody = runs<25>({{1, 25}});
constexpr auto kTrebuchetReleaseArm = runs<25>({{24, 0, 36}, {2, 12}});
constexpr auto kTrebuchetReleaseSling = runs<25>({{59, 0, 71}, {71, 12}});

const ThrowerLooks kTrebuchet = {
    {3, true, false},
    7225,
    4,
    true,
    {1, 2, 37},
    {1, 2, 0},
    true,
    {kTrebuchetWindBody, kTrebuchetWindArm, kTrebuchetWindSling},
    {kTrebuchetReleaseBody, kTrebuchetReleaseArm, kTrebuchetReleaseSling},
    {109, 110},
    {1, 33},
    0,
    0,
    27,
    true,
    FLY_TREBUCHET_STONE,
    72,
};

constexpr auto kMangonelWindBody = counted<14>(1, 14);
constexpr auto kMangonelWindArm = counted<14>(31, 44);
constexpr auto kMangonelReleaseBody = counted<16>(15, 30);
constexpr auto kMangonelReleaseArm = counted<16>(45, 60);

const ThrowerLooks kMangonel = {
    {2, false, false},
    4900,
    4,
    false,
    {1, 31, 0},
    {1, 0, 0},
    true,
    {kMangonelWindBody, kMangonelWindArm, {}},
    {kMangonelReleaseBody, kMangonelReleaseArm, {}},
    {107, 0},
    {1, 0},
    108,
    1,
    22,
    false,
    FLY_MANGONEL_STONE,
    61,
};

// True on just one of the ticks for which a frame is held, so a sound tied to it plays once.
bool stepped_at(const Chimp& c, int32_t index) {
    return c.frame_advanced == 1 && c.anim_frame_no == index;
}

void draw_ready(Chimp& c, const ThrowerLooks& looks) {
    draw_engine(c, looks.ready, engine_column(c, looks.turned));
}

bool network_or_skirmish() {
    return net_session.net_mode != NET_MODE_SINGLE;
}

// The ready state's common head: drawn ready, unmanned without its crew, and waiting out a
// pause. True when the engine may try to aim this tick.
bool ready_to_aim(Chimp& c, const ThrowerLooks& looks) {
    c.idle_anim = -1;
    c.extra_steps = 0;
    draw_ready(c, looks);
    // The crew is checked on each ready tick, before the pause, so an engine that loses men goes
    // to ENGINE_UNMANNED even while it waits.
    if (c.crew < looks.crew.full) {
        c.ai_status = ENGINE_UNMANNED;
        return false;
    }
    int32_t& wait = engine::wait_ticks(c);
    // From -40 this returns false for 40 ticks and lets the engine aim on the 41st.
    if (wait < 0) {
        ++wait;
        return false;
    }
    return true;
}

// A computer's engine that finds an aim goes straight to the wind-up, while a human's passes
// through ENGINE_TURN, where the range is checked.
void stone_thrower_ready(int32_t row, Chimp& c, const ThrowerLooks& looks) {
    if (!ready_to_aim(c, looks)) return;
    if (computer_engine(c)) {
        if (chimp_table.aim_siege_engine(row)) {
            set_engine_state(c, ENGINE_WIND);
        } else {
            engine::wait_ticks(c) = kWaitAfterMiss;
        }
        return;
    }
    if (human_engine_ready(row, c, kWaitAfterMiss)) c.ai_status = ENGINE_TURN;
}

void mangonel_ready(int32_t row, Chimp& c) {
    if (!ready_to_aim(c, kMangonel)) return;
    const bool ordered =
        c.target_type == ENGINE_TARGET_POINT || c.target_type == ENGINE_TARGET_STRUCTURE;
    if (!computer_engine(c)) {
        // With no order and no enemy within 680 pixels there is nothing to shoot at, and the
        // mangonel pauses before it looks again.
        if (c.enemyD > kEnemyNear && !ordered) {
            engine::wait_ticks(c) = kWaitAfterMiss;
            return;
        }
        if (human_engine_ready(row, c, kWaitAfterMiss)) c.ai_status = ENGINE_TURN;
        return;
    }
    // Units and ordered targets come first; only when this finds nothing does a computer's
    // mangonel look for an enemy structure.
    if ((c.enemyD <= kEnemyNear || ordered) && chimp_table.chimp_ranged_attack(row)) {
        c.ai_status = ENGINE_TURN;
        return;
    }
    const int32_t s = structure_table.find_nearest_enemy_target(c.player, c.tile_x, c.tile_y,
                                                                kMangonelTargetRange);
    if (s <= 0) {
        engine::wait_ticks(c) = kWaitAfterMiss;
        return;
    }
    // The serial is stored with the row, and the queued and the current target type are set alike,
    // so that both speak of the structure just found.
    c.target_object = int16_t(s);
    c.target_serial = structure_table.serial(s);
    engine::queued_target_type(c) = uint8_t(ENGINE_TARGET_STRUCTURE);
    c.target_type = ENGINE_TARGET_STRUCTURE;
    soldier::order_noticed(c) = 0;
    c.ai_status = ENGINE_TURN;
}

void turn(int32_t row, Chimp& c, const ThrowerLooks& looks, bool from_aim) {
    c.frame_delay = looks.turn_delay;
    c.anim_mode = 0;
    c.fixed_facing = 0;
    draw_ready(c, looks);
    // Range and direction are looked at only when the frame advances, so turn_delay sets the pace
    // of the turning.
    if (!c.frame_advanced) return;
    const auto [x, y] = engine_target_tile(c, from_aim);
    const int32_t dx = x - c.tile_x, dy = y - c.tile_y;
    // Checked at each step of the turn, so a target that moves out of reach meanwhile sends the
    // engine back to wait. For the catapult 60 by 45 tiles is 3600 + 2025 = 5625 and still in
    // reach; 60 by 46 is 5716 and is not.
    if (dx * dx + dy * dy > looks.range_sq) {
        engine::wait_ticks(c) = kWaitAfterMiss;
        set_engine_state(c, ENGINE_READY);
        return;
    }
    // Once there is nothing left to turn, the wind-up begins.
    if (!chimp_table.turn_chimp_toward_tile(row, x, y)) set_engine_state(c, ENGINE_WIND);
}

// Called during wind-up and release, so only an engine with a cow order goes on turning after
// ENGINE_TURN.
void turn_toward_cow_target(int32_t row, Chimp& c) {
    if (c.target_type == ENGINE_TARGET_COW)
        chimp_table.turn_chimp_toward_tile(row, c.target_x, c.target_y);
}

// One tick of a wind-up or release table: false at its end.
bool play_frames(Chimp& c, const Frames& f, const ThrowerLooks& looks) {
    // Stored in the row as well, because release compares it with the shot frame on the same tick.
    c.anim_frame = frame_at(f.body, c.anim_frame_no);
    if (c.anim_frame <= 0) return false;
    draw_engine(
        c, {c.anim_frame, frame_at(f.layer2, c.anim_frame_no), frame_at(f.layer3, c.anim_frame_no)},
        engine_column(c, looks.turned));
    return true;
}

void wind_up(int32_t row, Chimp& c, const ThrowerLooks& looks) {
    c.frame_delay = kWindDelay;
    c.anim_mode = 0;
    c.fixed_facing = 0;
    for (size_t i = 0; i < looks.wind_sound.size(); ++i)
        if (looks.wind_sound[i] && stepped_at(c, looks.wind_sound_index[i]))
            play_at_chimp(c, looks.wind_sound[i]);
    turn_toward_cow_target(row, c);
    if (!play_frames(c, looks.wind, looks)) set_engine_state(c, ENGINE_RELEASE);
}

void launch(int32_t row, Chimp& c, int32_t kind) {
    chimp_table.launch_fly_from_chimp(row, kind, c.aim_x, c.aim_y, c.aim_z);
}

// A stone shot: one stone used, or, with none left, a computer slot in a network or skirmish
// game buys more; a cow shot that fell back to stones throws what it bought at once.
void throw_stone(int32_t row, Chimp& c, int32_t kind, bool throw_bought) {
    // A stone is paid for before it flies. With none left, a human's engine goes through its
    // motions and throws nothing.
    if (c.ammunition > 0) {
        --c.ammunition;
        launch(row, c, kind);
        return;
    }
    if (!computer_engine(c) || !network_or_skirmish()) return;
    resupply_siege_engine(c.player, row);
    if (throw_bought) launch(row, c, kind);
}

// Settles at the last moment what flies. A human's shot is aimed afresh here, while a computer's
// keeps the aim it took before the wind-up.
void throw_load(int32_t row, Chimp& c, const ThrowerLooks& looks) {
    const bool human = !computer_engine(c);
    int16_t& cow = engine::launch_cow(c);
    if (human) {
        chimp_table.aim_chimp_shot(row, -1, kShotLead);
    } else if (network_or_skirmish()) {
        cow = ai_engine_shot_due(c.player) ? 1 : 0;
    }
    // A plain stone leaves the target as it is, so the engine can go on at it; only the cow branch
    // below resets it.
    if (c.target_type != ENGINE_TARGET_COW && !cow) return throw_stone(row, c, looks.fly, false);
    cow = 1;
    if (human) {
        int32_t& cows = players[engine_owner(c)].cow_shots;
        if (cows > 0) {
            // One of the player's idle cows is taken off the map for the shot; if none is found,
            // the shot is still counted and thrown.
            const int32_t beast = chimp_table.find_nearest_idle_cow(c.player, c.tile_x, c.tile_y);
            if (beast) chimp_table[beast].status = CHIMP_STATUS_REMOVE;
            --cows;
        } else {
            cow = 0;
        }
    }
    if (cow) {
        launch(row, c, looks.fly);
    } else {
        throw_stone(row, c, looks.fly, true);
    }
    // Cleared only after the launch: cow and stone are launched with the same kind, and this word
    // is what differs while the launch runs.
    cow = 0;
    // A cow order is good for one throw, even if a stone had to take the cow's place; afterwards
    // the engine searches for a target.
    engine::queued_target_type(c) = uint8_t(ENGINE_TARGET_SEARCH);
    c.target_type = ENGINE_TARGET_SEARCH;
}

void throw_seven(int32_t row, Chimp& c) {
    for (int32_t i = 0; i < kMangonelShots; ++i) {
        // Aimed anew for each stone, since launch reads the aim from the row. No ammunition is
        // touched.
        chimp_table.aim_chimp_shot(row, -1, kShotLead);
        launch(row, c, FLY_MANGONEL_STONE);
    }
}

bool moves_after_release(Chimp& c) {
    return c.type == CHIMP_CATAPULT && computer_engine(c) &&
           (c.missed_shots > kMissesBeforeMoving || c.friendly_hits > kOwnHitsBeforeMoving);
}

void release(int32_t row, Chimp& c, const ThrowerLooks& looks) {
    c.frame_delay = kReleaseDelay;
    turn_toward_cow_target(row, c);
    if (looks.release_sound && stepped_at(c, looks.release_sound_index))
        play_at_chimp(c, looks.release_sound);
    // Must run before the shot test below, which reads the body frame it has just stored.
    if (!play_frames(c, looks.release, looks)) {
        set_engine_state(c, ENGINE_READY);
        if (moves_after_release(c)) {
            // Replaces the ready state set just above, so this has to come second. The two tallies
            // are cleared so that the new place is judged by its own shots.
            c.ai_status = ENGINE_RELOCATE;
            engine::relocate(c) = 1;
            c.missed_shots = 0;
            c.friendly_hits = 0;
        }
        return;
    }
    const int32_t shown =
        looks.shot_on_layer2 ? frame_at(looks.release.layer2, c.anim_frame_no) : c.anim_frame;
    // The frame is held for several ticks; without the first test the engine would throw on each
    // of them.
    if (c.frame_advanced != 1 || shown != looks.shot_frame) return;
    if (c.type == CHIMP_MANGONEL) return throw_seven(row, c);
    throw_load(row, c, looks);
}

void walk(int32_t row, Chimp& c, int32_t walk_cycle) {
    c.anim_mode = walk_cycle;
    c.gfx_base = kWalkGfx;
    const int32_t delay = soldier::start_delay(c);
    // Three stages by what is left of the delay: above 70 the engine does not show its walk, from
    // 70 to 1 it moves without extra steps, and at zero it gains one extra step unless told to
    // walk plainly.
    if (delay > kSlowStart) {
        c.extra_steps = -1;
        c.anim_mode = 0;
    } else if (delay > 0) {
        c.extra_steps = 0;
    } else {
        c.extra_steps = soldier::walk_plain(c) ? 0 : 1;
    }
    settle_engine(row, c);
}

void unmanned(int32_t row, Chimp& c, const ThrowerLooks& looks) {
    c.fixed_facing = 0;
    c.anim_mode = 0;
    draw_engine(c, looks.unmanned, engine_column(c, looks.unmanned_turned));
    // Held at zero so that the next animation starts from its first entry once the engine is
    // manned.
    c.anim_frame_no = 0;
    man_engine(row, looks.crew);
}

void run_thrower(const ThrowerLooks& looks) {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    engine_head(c);
    const EngineEnd end = {engine_sprite(looks.wreck_frame, engine_column(c, false)), kWreckDelay,
                           kWreckTicks, looks.crew.full, c.type == CHIMP_MANGONEL};
    // Comes before the state switch: an engine that is wrecked or fading takes no further step of
    // its own.
    if (engine_wreck_or_fade(row, end)) return;
    const bool catapult = c.type == CHIMP_CATAPULT;
    const bool mangonel = c.type == CHIMP_MANGONEL;
    switch (c.ai_status) {
        case ENGINE_READY:
            return mangonel ? mangonel_ready(row, c) : stone_thrower_ready(row, c, looks);
        case ENGINE_TURN:
            // The last argument is true for the mangonel alone and tells engine_target_tile to go
            // by the aim.
            return turn(row, c, looks, mangonel);
        case ENGINE_WIND:
            return wind_up(row, c, looks);
        case ENGINE_RELEASE:
            return release(row, c, looks);
        case ENGINE_UNMANNED:
            return unmanned(row, c, looks);
        case ENGINE_WATCH:
            if (mangonel) {
                draw_engine(c, {1, 2, 0}, engine_column(c, true));
                watch_for_targets(row, c);
            }
            return;
        case ENGINE_RELOCATE:
            // The same state means two things: the catapult walks to another spot, the mangonel
            // goes with its tower. The trebuchet does nothing in it.
            if (catapult) relocate_engine(row, c, kCatapultWalk, kWalkGfx);
            if (mangonel) remove_with_tower(row);
            return;
        case ENGINE_WALKING:
        case AI_STATUS_WALK:
            if (catapult) return walk(row, c, kCatapultWalk);
            // The trebuchet and the mangonel cannot walk, so a walking state that reaches them is
            // turned into standing.
            return stand_instead_of_walking(c);
        case ENGINE_STAND:
            if (catapult) engine_stand(c);
            return;
        default:
            return;
    }
}

}  // namespace

void update_catapult() {
    run_thrower(kCatapult);
}

void update_trebuchet() {
    run_thrower(kTrebuchet);
}

void update_mangonel() {
    run_thrower(kMangonel);
}
