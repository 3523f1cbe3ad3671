#pragma once
// The advisor: the voice that comments on the local player's fighting, his rank and a sealed-off
// home. Its history is this machine's own and lives only in memory: nothing is saved and the
// simulation never reads it.
#include <array>
#include <cstdint>

constexpr int32_t kAdvisorHistory = 10;
constexpr int32_t kAdvisorStructurePeriods = 5;

struct AdvisorStats {
    int32_t kills;                  // troop points killed by the local player this period
    std::array<int32_t, 9> losses;  // troop points lost this period, by killer 0..8
    std::array<int32_t, kAdvisorStructurePeriods> structures_lost;  // 0 this period
    std::array<int32_t, kAdvisorHistory> kill_history;              // 0 the latest period
    std::array<int32_t, kAdvisorHistory> loss_history;              // killers 1..8 summed
    std::array<std::array<int32_t, kAdvisorHistory>, 9> loss_history_by_killer;
    int32_t quiet_periods;  // analysis rounds since the last fighting remark
    int32_t sealed_said;    // said, and the home is still sealed
    uint32_t seal_check_time;
    int32_t last_rank;  // -1 before the first rank check
    uint32_t rank_time;
    int32_t ally_mood;  // 1 nothing said, 0 the team is winning, 2 losing
    int32_t entered;    // reset since the local player entered the game view
};

extern AdvisorStats advisor_stats;

// The computer lords' lines the advisor sets off; they only queue the lords' messages.
struct AdvisorLordLines {
    void (*victory)(int32_t player);
    void (*team_winning)(int32_t player);
    void (*team_losing)(int32_t player);
};
AdvisorLordLines default_advisor_lord_lines();
extern AdvisorLordLines advisor_lord_lines;

void reset_advisor_stats();
void advisor_add_kill_value(int32_t value);
void advisor_add_chimp_loss(int32_t value, int32_t killer);
void advisor_add_structure_loss(int32_t n);
// How far kills a outweigh losses b: 1..7 when a dominates, -1..-3 when b does, 0 when even.
int32_t strength_ratio_class(int32_t a, int32_t b);
// Closes a period of the fighting history; the player update runs it every 200 ticks.
void advisor_analyse();
// The per-frame check of network and skirmish games: sealed home, rank and the ally's mood.
void update_advisor();
