#pragma once
// The shooters' cycle of taking up the bow (or sling, or pot), aiming and loosing, shared by the
// archer, the crossbowman and the Arab bowmen, slingers and fire throwers: each hands over its
// tables, pace, missiles and the few ways its shot differs.
#include <array>
#include <cstdint>

#include "behaviours/soldier_states.h"
#include "behaviours/worker_states.h"

// What a shooter checks once it has readied: nothing, or that its target is still in reach.
enum class ReachCheck : uint8_t {
    none,
    sling,  // a chimp's tile or a standing structure's centre, under 22 tiles
    pot,    // the same or an aim point, within 11 tiles
};

struct FireLooks {
    std::array<FrameTable, 3> ready;  // level, shooting down, shooting up
    std::array<int32_t, 3> ready_base;
    int32_t ready_delay;
    int32_t ready_sound;  // at the wind-up frame; 0 none
    ReachCheck reach;
    std::array<FrameTable, 3> aim;
    std::array<int32_t, 3> aim_base;
    int32_t aim_delay;
    int32_t aim_sound;  // as the aim starts; 0 none
    std::array<FrameTable, 3> shoot;
    std::array<int32_t, 3> shoot_base;
    int32_t shoot_delay;
    int32_t release_frame;  // the frame the missile leaves on; 0: the crossbow's third entry
    bool honours_shoot_now;
    bool burning;         // a brazier near lights the missile
    bool burns_low;       // a burning shot at a structure or ditch flies at the aim height
    bool ditch_redirect;  // a burning shot at a chimp may be turned on the pitch ditch he holds
    int32_t chimp_kind, other_kind;
    int32_t chimp_lift, other_lift;  // over the aim height
    int32_t target_lift;             // where the line of flight ends over the target's feet
    int32_t sound;                   // 0 silent
};

// The states of the cycle.
enum : int16_t { FIRE_READY = 4, FIRE_AIM = 5, FIRE_SHOOT = 6 };

// One tick of the cycle for a unit in one of its states; false in any other state.
bool run_fire_cycle(int32_t row, const FireLooks& f);
// The shooter turns a step toward what it shoots at.
void turn_to_target(int32_t row);
// The shot chimp died, changed or is dying since it was chosen.
bool target_chimp_lost(const Chimp& c);
// The shooters' own choice after the shared decision: idle with nobody in sight, else shoot
// what is in range or stand alert.
void ranged_decide(int32_t row, const SoldierLooks& looks, int16_t idle, int16_t alert);

// The bowmen's sitting idle: the selectors both kinds of bowman share.
enum : int16_t { SIT_STAND_UP = 100, SIT_SIT_DOWN = 101, SIT_STANDING = 102 };
// A bowman in the local player's selection outside network games does not sit: his sitting
// animations end at once.
bool selection_stands_up(const Chimp& c);
// The end of an animation of a bowman's sitting idle while nothing calls him: a selected one
// stands up, or stays standing; any other first spreads from those sharing his tile, then sits
// down on open ground, or stands up when he sits on a wall or a tower's top.
void after_sitting_animation(int32_t row, Chimp& c);
