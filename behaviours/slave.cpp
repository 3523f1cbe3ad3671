// The slave: a cheap digger hired for gold who carries a torch. He digs and fills moats as the
// spearmen do, and rather than hack at a building he sets it alight and moves on once it burns;
// one that cannot burn he chips at for as long as it stands.
#include <array>

#include "ai/lord_messages.h"
#include "behaviours/behaviour_table.h"
#include "behaviours/soldier_states.h"
#include "net/net_session.h"
#include "structures/frame_runs.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace {

enum : int16_t { DECIDE = 0, IDLE = 1, ALERT = 2, MOAT_DIG = 4, MOAT_FILL = 5 };
constexpr int16_t TARGET_DIG_MOAT = 6, TARGET_FILL_MOAT = 7;
constexpr int32_t kSight = 400;
constexpr int16_t kIdleActivity = 10;
constexpr int32_t SOUND_TORCH = 232, SOUND_FIRE_POP = 221;
constexpr int32_t kTorchFrames[2] = {5, 18};
constexpr int32_t kPopFrame = 6, kHurtFrame = 6;
constexpr int32_t kChipDamage = 8;
constexpr int32_t kStrikeBase = 121;

constexpr auto kTorch = open_frame_runs<31>({{1, 16}, {15, 1}});

const SoldierLooks kSlave = {
    .type = CHIMP_SLAVE,
    .group = 12,
    .last_state = AI_STATUS_FILL_MOAT,
    .wait_step = -1,
    .dig_step = MOAT_DIG,
    .fill_step = MOAT_FILL,
    .ranged = false,
    .resets_idle_anim = true,
    .walks_while_fading = false,
    .gait = SoldierGait::burdened,
    .wall_check = WallCheck::on_arrival,
    .fills_under_task = true,
    .climb_sprite = 385,
    .dig_base = 275,
    .blow = {kTorch, kStrikeBase, 2, 0, 0, 0, 0},
    .death = {410, 423, 439, 0},
    .walk_cycle = 8,
    .gather_penalty = 1,
};

// The tables the death poses play: a span keeps no copy of its frames.
constexpr auto kDeath1 = counted_then_held<73>(13);
constexpr auto kDeath2 = counted_then_held<76>(16);
constexpr auto kDeath3 = counted_then_held<75>(15);
const std::array<DeathPose, 3> kDeaths = {{
    {kDeath1, 410, 423, 2},
    {kDeath2, 423, 439, 1},
    {kDeath3, 439, 454, 1},
}};

constexpr std::array<int8_t, 4> kIdle0 = {1, 1, 1, 1};
constexpr auto kIdle1 = spread_frames<70>(1, 16);
constexpr auto kIdle2 = spread_frames<123>(1, 16);
constexpr auto kIdle3 = spread_frames<110>(1, 16);
const std::array<FrameTable, 4> kIdles = {kIdle0, kIdle1, kIdle2, kIdle3};
// Up, then down again in pairs, and held.
constexpr auto kAlertEven = open_frame_runs<38>({{1, 10}, {10, 1, 2}, hold_frame(1, 8)});
constexpr auto kAlertOdd =
    open_frame_runs<36>({{1, 10}, hold_frame(10, 12), {1, 1}, {9, 1}, hold_frame(1, 4)});

bool moat_order(const Chimp& c) {
    return c.target_type == TARGET_DIG_MOAT || c.target_type == TARGET_FILL_MOAT;
}

void pose(int32_t row, Chimp& c, FrameTable t, int32_t base, int32_t delay, bool cut) {
    c.frame_delay = delay;
    c.anim_mode = 0;
    c.activity = kIdleActivity;
    soldier::stance_active(c) = 1;
    if (play_sequence(c, t, base, base + 1, 1) && !cut) return;
    soldier_animation_over(row);
}

void torch_sounds(const Chimp& c) {
    if (!c.frame_advanced) return;
    if (c.anim_frame_no == kTorchFrames[0] || c.anim_frame_no == kTorchFrames[1])
        play_at_chimp(c, SOUND_TORCH);
}

// The job at the tile is done: a computer's slave goes on to his next siege target.
void torching_done(int32_t row) {
    Chimp& c = chimp_table[row];
    c.anim_frame_no = 0;
    const bool next = !net_session.slot_has_human(c.player) &&
                      tribe_table.seek_ai_task_target(row, soldier::task_code(c)) != 0;
    if (!next) c.ai_status = DECIDE;
}

// A torch put to the building on the tile. A burning one is left; one that cannot burn is
// chipped at; a flammable one is lit on every other blow, the first when his count is fresh.
void torch_blow(int32_t row, int32_t tile, int32_t structure) {
    Chimp& c = chimp_table[row];
    uint8_t& count = soldier::blow_count(c);
    count ^= 1;
    if (structure == 0 || structure_table.is_burning(structure)) return torching_done(row);
    c.anim_frame_no = 0;
    if (structure_fire_class(structure_table.structure_type(structure)) == 0) {
        const int32_t y = map_rows.tile_row[size_t(tile)];
        world_map.damage_tile(tile, map_rows.tile_x_in_row(tile, y), y, kChipDamage, count,
                              c.player, 1, row);
        return;
    }
    if (count != 1) return;
    count = 0;
    if (structure_table.set_structure_on_fire(structure, c.player, 0))
        lord_say_gloat(structure_table.owner(structure), c.player);
}

void torch_tile(int32_t row, Chimp& c) {
    c.frame_delay = 2;
    c.anim_mode = 0;
    chimp_table.turn_chimp_toward_tile(row, c.target_x, c.target_y);
    const int32_t tile = c.target_tile;
    if (uint32_t(tile) >= uint32_t(kTileCount)) {
        c.ai_status = DECIDE;
        return;
    }
    const int32_t structure = world_map.structure_layer[size_t(tile)];
    if (structure == 0) return torch_blow(row, tile, structure);
    torch_sounds(c);
    if (c.frame_advanced && c.anim_frame_no == kPopFrame) play_at_chimp(c, SOUND_FIRE_POP);
    if (play_sequence(c, kTorch, kStrikeBase, kStrikeBase + 8, 8)) return;
    torch_blow(row, tile, structure);
}

void slave_decide(int32_t row, Chimp& c) {
    if (soldier_decide(row, kSlave) != Decision::own) return;
    c.ai_status = c.enemyD <= kSight ? ALERT : IDLE;
    c.anim_frame_no = 0;
}

}  // namespace

void update_slave() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    if (!soldier_prologue(row, kSlave)) return;
    switch (c.ai_status) {
        case DECIDE:
            c.extra_steps = 0;
            return slave_decide(row, c);
        case IDLE:
            c.anim_mode = 0;
            return pose(row, c, kIdles[size_t(row & 3)], 256, 5, moat_order(c));
        case ALERT:
            return pose(row, c, (row & 1) ? FrameTable(kAlertOdd) : FrameTable(kAlertEven), 272, 3,
                        false);
        case AI_STATUS_STRIKE:
            torch_sounds(c);
            play_strike(row, kTorch, kStrikeBase, 3, kHurtFrame);
            return;
        case AI_STATUS_ATTACK_TILE:
            return torch_tile(row, c);
        default:
            if (c.ai_status >= AI_STATUS_DYING && c.ai_status < AI_STATUS_LAST_DEATH)
                return soldier_die_posed(row, kDeaths);
            run_soldier_state(row, kSlave);
    }
}
