// The player update's staggered jobs: each of the 200 steps of the update cycle runs at most one
// job, so the costly rebuilds (enemy lists above all) are spread over the ticks.
#include "chimps/chimp_table.h"
#include "rules/players.h"
#include "world/world_map.h"

namespace {

constexpr int32_t kUpdateCycle = 200;

// The enemy lists are rebuilt four times a cycle; at steps 101-108 player 0 (nobody's animals,
// who attack everyone) is left out.
void run_step_job(int32_t step) {
    const auto enemy_list = [](int32_t p) { chimp_table.rebuild_player_enemy_list(p); };
    if (step >= 10 && step <= 18) return enemy_list(step - 10);
    if (step == 40) return world_map.decay_moat_site_assignments();
    if (step >= 60 && step <= 68) return enemy_list(step - 60);
    if (step >= 101 && step <= 108) return enemy_list(step - 100);
    if (step >= 160 && step <= 168) return enemy_list(step - 160);
    // The other jobs of the cycle (growth rate, gold and popularity signals, troop points, house
    // families, workers, the sector map, granary chickens, stable horses) and the calendar,
    // popularity and peasant flow that follow them belong to rules not built yet.
}

}  // namespace

void Players::update() {
    run_step_job(update_step);
    if (game_state.peace_countdown > 0) --game_state.peace_countdown;
    if (++update_step >= kUpdateCycle) update_step = 0;
    ++game_state.update_count;
}
