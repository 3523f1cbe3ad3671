#pragma once
// The siege AI. Not built yet: scripted invasions do not run. The map's searches read the two
// stand-ins below, which the siege planner will own.
#include <array>
#include <cstddef>
#include <cstdint>

struct SiegeAi {
    // The player whose castle each attacker's attack-point set describes (0 none).
    std::array<int32_t, 9> attack_target_player;
    // The worth of a chimp type in the reach counts; every troop counts one until the planner's
    // own table exists.
    static int32_t troop_points_of_type(int32_t) { return 1; }
    int32_t target_player_of(int32_t attacker) const {
        return attacker >= 0 && attacker < 9 ? attack_target_player[size_t(attacker)] : 0;
    }
    void update_invasions() {}
};

extern SiegeAi siege_ai;
