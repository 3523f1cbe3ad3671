#pragma once
// The jobs the player update hands out: one staggered job per step of its 200-step cycle, the
// network checks, the step figures that run when a calendar step ends, and the popularity and
// peasant flow that run every update. They sit in tables so that a test can stand in for any of
// them and watch which runs at which step; the defaults are the owners' services.
#include <array>
#include <cstdint>

struct PlayerJob {
    const char* name;
    void (*run)(int32_t arg);
};

enum PlayerStaggeredJob : int32_t {
    JOB_REBUILD_ENEMY_LIST,
    JOB_SET_GROWTH_RATE,
    JOB_SIGNAL_GOLD_CHANGE,
    JOB_COUNT_TROOP_POINTS,
    JOB_DECAY_MOAT_SITES,
    JOB_BUILD_ENEMY_TARGET_LIST,
    JOB_UPDATE_HOUSE_FAMILIES,
    JOB_COUNT_HOME_TROOP_POINTS,
    JOB_ASSIGN_WORKERS,
    JOB_SIGNAL_POPULARITY_CHANGE,
    JOB_REBUILD_SECTOR_SLICE,
    JOB_AGE_SECTOR_COUNTS,
    JOB_MARK_SECTOR_FLAGS,
    JOB_BUILD_ATTACK_FPOINTS,
    JOB_UPDATE_GRANARY_CHICKENS,
    JOB_COUNT_STABLE_HORSES,
    JOB_STAGGERED_COUNT,
};

constexpr int32_t kUpdateSteps = 200;
constexpr int32_t kStepFigureJobs = 6;

struct PlayerUpdateJobs {
    std::array<PlayerJob, JOB_STAGGERED_COUNT> staggered;  // by PlayerStaggeredJob
    PlayerJob check_splinter;
    PlayerJob advisor_analyse;
    PlayerJob compute_state_checksums;
    std::array<PlayerJob, kStepFigureJobs> step_figures;  // in their order
    PlayerJob update_popularity;
    PlayerJob update_peasant_flow;
};

extern PlayerUpdateJobs player_update_jobs;
PlayerUpdateJobs default_player_update_jobs();

// The staggered job of an update step and the argument it takes; job is -1 when the step has
// none.
struct StaggeredJobAt {
    int32_t job;
    int32_t arg;
};
StaggeredJobAt staggered_job_at(int32_t step);
