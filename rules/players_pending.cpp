// The least code of the players' rules that are not built yet: the rest of the player update and
// the calendar. Each does nothing until its rules are built.
#include "chimps/chimp_table.h"
#include "rules/advisor.h"
#include "rules/players.h"
#include "ui/screen_manager.h"

namespace {
constexpr int32_t kUpdateSteps = 200;
}  // namespace

// Of the staggered jobs only the enemy lists are built; the others join as their rules do, and
// so do the calendar and the step figures.
void Players::update() {
    const int32_t step = update_step;
    if (step >= 10 && step <= 18) chimp_table.rebuild_player_enemy_list(step - 10);
    if (step >= 60 && step <= 68) chimp_table.rebuild_player_enemy_list(step - 60);
    if (step >= 101 && step <= 108) chimp_table.rebuild_player_enemy_list(step - 100);
    if (step >= 160 && step <= 168) chimp_table.rebuild_player_enemy_list(step - 160);
    if (game_state.peace_countdown > 0) --game_state.peace_countdown;
    update_step = step + 1 >= kUpdateSteps || step < 0 ? 0 : step + 1;
    if (update_step == 0) advisor_analyse();
    ++game_state.update_count;
    const int32_t mode = screen_manager.game_mode;
    if (mode == GAME_MODE_MAP_EDITOR || mode == GAME_MODE_EDITOR_PLAY) return;
    if (game_state.step_flag) {
        compute_crowding();
        tax_income_or_bribe();
        set_ale_rates();
        compute_work_rates();
    }
    update_popularity();
    update_peasant_flow();
}
void Players::seed_signpost_searches() {}
