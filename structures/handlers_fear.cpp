// Punishments and pleasant places show their owner's fear level: each device plays only while the
// level has reached its own threshold, so a town looks as feared or as merry as it is. The level
// itself comes from the fear recount, never from here.
#include <span>

#include "ai/structure_checks.h"
#include "rules/players.h"
#include "structures/frame_runs.h"
#include "structures/handler_shape.h"
#include "structures/handlers_military.h"
#include "structures/phase_runner.h"
#include "structures/structure_table.h"
#include "structures/work_services.h"
#include "ui/local_view.h"
#include "world/world_map.h"

namespace {

constexpr auto kGallowsLoop = frame_runs<21>({{1, 20}});
constexpr auto kStocksLoop = frame_runs<57>({{1, 7}, hold_frame(7, 21), {6, 1}, hold_frame(1, 22)});
constexpr auto kGibbetLoop = frame_runs<19>({{1, 10}, {9, 2}});
constexpr auto kDungeonLoop = frame_runs<64>({{1, 13}, hold_frame(13, 50)});
constexpr auto kStretchingLoop = frame_runs<142>({hold_frame(1, 121), {2, 21}});
constexpr auto kChoppingLoop =
    frame_runs<187>({{1, 21}, hold_frame(21, 66), {20, 1}, hold_frame(1, 79)});
constexpr auto kDunkingLoop = frame_runs<158>({{1, 9},
                                               hold_frame(9, 24),
                                               hold_frame(10, 7),
                                               hold_frame(9, 31),
                                               hold_frame(10, 2),
                                               hold_frame(9, 32),
                                               {8, 1},
                                               hold_frame(1, 44)});
constexpr auto kStakeLoop = frame_runs<75>({{1, 8}, {7, 1}, {1, 11}, {10, 1}, {1, 20}, {18, 1}});
constexpr auto kMaypoleDance = frame_runs<33>({{1, 32}});
constexpr auto kMaypoleStill = frame_runs<21>({{1, 20}});
constexpr auto kBearLoop = frame_runs<327>({{1, 24},
                                            {1, 25},
                                            {24, 1},
                                            {2, 36},
                                            {1, 23, 1, 2},
                                            {24, 24},
                                            {1, 23, 1, 2},
                                            {24, 24},
                                            {1, 24},
                                            {1, 25},
                                            {24, 1},
                                            {2, 24},
                                            {1, 24},
                                            {37, 52},
                                            {25, 2},
                                            {37, 52},
                                            {37, 52}});

constexpr int32_t kMaypoleStillBase = 32;
constexpr int32_t kMaypoleCheer = 5000;
constexpr int32_t kMaypoleSound = 144;
constexpr int32_t kFlagPlayers = 9;

// How a device shows the level: the level at which it plays, and what it does with its figure.
enum FigureRule : uint8_t {
    FIGURE_NONE,
    FIGURE_GALLOWS,        // a still figure just above the threshold
    FIGURE_DUNGEON,        // prisoners shown from level -2 down
    FIGURE_WHILE_WORKING,  // the figure is there only while the device works
};

struct PanelSound {
    int16_t step, group;
};

struct Device {
    int32_t threshold;  // plays at this level and below, or and above for a pleasant place
    std::span<const int8_t> loop;
    FigureRule figure;
    bool lords_know;     // registered with the computer lords
    int32_t panel_kind;  // the bottom panel whose open sounds play, 0 none
    std::span<const PanelSound> sounds;
    bool pleasant = false;
};

constexpr PanelSound kStocksSounds[] = {{5, 4}};
constexpr PanelSound kDunkingSounds[] = {{4, 218}, {34, 215}, {72, 216}, {104, 217}};
constexpr PanelSound kStakeSounds[] = {{47, 223}, {49, 224}};

constexpr Device kGallows{-3, kGallowsLoop, FIGURE_GALLOWS, true, 0, {}};
constexpr Device kStocks{-2, kStocksLoop, FIGURE_NONE, true, 48, kStocksSounds};
constexpr Device kGibbet{-4, kGibbetLoop, FIGURE_NONE, true, 0, {}};
constexpr Device kDungeon{-4, kDungeonLoop, FIGURE_DUNGEON, false, 0, {}};
constexpr Device kStretching{-3, kStretchingLoop, FIGURE_NONE, true, 0, {}};
constexpr Device kDunking{-5, kDunkingLoop, FIGURE_WHILE_WORKING, true, 87, kDunkingSounds};
constexpr Device kDancingBear{3, kBearLoop, FIGURE_NONE, true, 0, {}, true};

Structure& current() {
    return structure_table[current_structure];
}

int32_t fear_of_owner(const Structure& s) {
    return uint32_t(s.owner) < uint32_t(kPlayerRows) ? players[s.owner].fear_factor : 0;
}

void register_row(int32_t row, bool lords_know) {
    if (lords_know)
        register_structure(row);
    else
        list_owned_building(row);
}

// The device keeps its step timer running; whether the step moves is the work flag's choice.
void keep_stepping(int32_t row) {
    Structure& s = structure_table[row];
    s.shade = 0;
    set_work_state(row, 1);
    s.step_size = 1;
}

// A punishment's sounds are heard only while its own panel is open on this machine.
void play_panel_sounds(int32_t row, const Device& d) {
    const Structure& s = structure_table[row];
    if (d.panel_kind == 0 || s.stepped != 1) return;
    const LocalView& view = local_view;
    if (view.current_view != VIEW_GAME_OBJECT_PANEL || view.current_kind != d.panel_kind ||
        structure_table.panel_structure != row)
        return;
    for (const PanelSound& cue : d.sounds)
        if (cue.step == s.anim_step) play_structure_sound(cue.group, s);
}

// The frame at the step; a loop's end starts it over. While the device does not work its step
// stands, so the figure keeps its frame and goes on from it later.
void show_loop_frame(Structure& s, std::span<const int8_t> loop) {
    const int32_t step = s.anim_step;
    s.anim_frame = step >= 0 && size_t(step) < loop.size() ? loop[size_t(step)] : 0;
    if (s.anim_frame > 0) return;
    s.anim_step = 0;
    s.anim_frame = 1;
}

void redraw_when_figure_changes(int32_t row, Structure& s) {
    if (s.worker_inside == s.drawn_look) return;
    world_map.refresh_structure_tiles(row);
    s.drawn_look = s.worker_inside;
}

void run_device(const Device& d) {
    const int32_t row = current_structure;
    register_row(row, d.lords_know);
    Structure& s = current();
    keep_stepping(row);
    const int32_t f = fear_of_owner(s);
    s.work_state = (d.pleasant ? f >= d.threshold : f <= d.threshold) ? 1 : 0;
    switch (d.figure) {
        case FIGURE_NONE:
            break;
        case FIGURE_GALLOWS:
            s.worker_inside = f == -2 || f == -1 ? 1 : 0;
            break;
        case FIGURE_DUNGEON:
            s.worker_inside = f <= -2 ? 1 : 0;
            break;
        case FIGURE_WHILE_WORKING:
            s.worker_inside = s.work_state;
            break;
    }
    show_loop_frame(s, d.loop);
    play_panel_sounds(row, d);
    if (d.figure != FIGURE_NONE) redraw_when_figure_changes(row, s);
}

}  // namespace

void tick_gallows() {
    run_device(kGallows);
    current().anim_offset_x = -35;
    current().anim_offset_y = -109;
}

void tick_stocks() {
    run_device(kStocks);
    current().flag_player = 0;
}

void tick_gibbet() {
    run_device(kGibbet);
    Structure& s = current();
    s.flag_player = int32_t(uint32_t(s.random) % kFlagPlayers);
    s.layers_on = 0;
}

void tick_dungeon() {
    run_device(kDungeon);
    current().flag_player = 0;
    current().layers_on = 0;
}

void tick_rack_stretching() {
    run_device(kStretching);
    current().flag_player = 0;
    current().layers_on = 0;
}

// The flogging rack stands idle at every level.
void tick_rack_flogging() {
    players.add_owned_building(current_structure);
    current().work_state = 0;
    current().layers_on = 0;
}

void tick_dunking_stool() {
    run_device(kDunking);
    current().flag_player = 0;
    current().layers_on = 0;
}

void tick_dancing_bear() {
    run_device(kDancingBear);
    current().layers_on = 0;
}

// The stake's fire is drawn from its loop only while it burns.
void tick_burning_stake() {
    const int32_t row = current_structure;
    register_row(row, true);
    Structure& s = current();
    keep_stepping(row);
    s.flag_player = 0;
    s.layers_on = 0;
    s.work_state = fear_of_owner(s) <= -5 ? 1 : 0;
    if (s.work_state != 0) {
        const int32_t step = s.anim_step;
        s.anim_frame = step >= 0 && size_t(step) < kStakeLoop.size() ? kStakeLoop[size_t(step)] : 0;
    }
    if (s.anim_frame <= 0) {
        s.anim_step = 0;
        s.anim_frame = 1;
    }
    static constexpr Device kStake{-5, kStakeLoop, FIGURE_NONE, true, 81, kStakeSounds};
    play_panel_sounds(row, kStake);
}

// The block's axe is an extra layer that moves every second tick at every level and is drawn
// only from level -4 down.
void tick_chopping_block() {
    register_row(current_structure, true);
    Structure& s = current();
    s.flag_player = 0;
    s.work_state = 0;
    s.shade = 0;
    if (++s.layer_counter[4] <= 1) return;
    s.layer_counter[4] = 0;
    s.layers_on = fear_of_owner(s) <= -4 ? 1 : 0;
    int32_t& at = s.layer_counter[0];
    ++at;
    if (at < 0 || frame_at(kChoppingLoop, at) <= 0) {
        at = 0;
        s.layer_frame[0] = 1;
        return;
    }
    s.layer_frame[0] = kChoppingLoop[size_t(at)];
}

// A maypole dances while its town is merry, but stands through its still loop while its owner's
// popularity is below a half, plus a little that each maypole draws for itself.
void tick_maypole() {
    const int32_t row = current_structure;
    Structure& s = current();
    s.flag_player = int32_t(uint32_t(s.random) % kFlagPlayers);
    register_row(row, true);
    keep_stepping(row);
    s.work_state = fear_of_owner(s) >= 1 ? 1 : 0;
    s.anim_offset_x = -35;
    s.anim_offset_y = -79;
    const int32_t popular =
        uint32_t(s.owner) < uint32_t(kPlayerRows) ? players[s.owner].popular : 0;
    if (popular < kMaypoleCheer + (s.random & 255)) {
        s.anim_frame = frame_at(kMaypoleStill, s.anim_step) + kMaypoleStillBase;
        if (s.anim_frame <= kMaypoleStillBase) {
            s.anim_step = 0;
            s.anim_frame = kMaypoleStillBase + 1;
        }
        return;
    }
    s.anim_frame = frame_at(kMaypoleDance, s.anim_step);
    if (s.anim_frame > 0) return;
    ++s.work_cycles;
    s.anim_step = 0;
    s.anim_frame = 1;
    if ((s.work_cycles & 7) == 0) play_structure_sound(kMaypoleSound, s);
}

void tick_garden() {
    register_row(current_structure, true);
    current().work_state = 0;
}

void tick_statue() {
    register_row(current_structure, true);
    current().work_state = 0;
    current().layers_on = 0;
}

// The shrine's gathering point is its door.
void tick_shrine() {
    register_row(current_structure, true);
    Structure& s = current();
    s.work_state = 0;
    s.layers_on = 0;
    s.rally_x = s.access_x;
    s.rally_y = s.access_y;
}
