#include "app/section_table.h"

#include "ai/ai_lords.h"
#include "ai/ai_saved_state.h"
#include "ai/siege_ai.h"
#include "ai/siege_load.h"
#include "chimps/chimp_table.h"
#include "chimps/sector_map.h"
#include "engine/core/random_table.h"
#include "engine/files/engine_saved_state.h"
#include "net/end_game_statistics.h"
#include "net/game_setup.h"
#include "net/net_saved_state.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "rules/scenario.h"
#include "structures/structure_table.h"
#include "ui/ui_saved_state.h"
#include "world/fly_table.h"
#include "world/map_search.h"
#include "world/veg_table.h"
#include "world/world_load.h"
#include "world/world_map.h"
#include "world/world_saved_state.h"

namespace {

// Not constexpr on purpose: calling it makes a row whose size differs from its data a compile
// error in the constant-initialised table.
void row_size_differs_from_its_data() {}

template <typename T>
constexpr SectionRow row(int32_t id, uint32_t packing, int32_t size, T& data) {
    if (size_t(size) != sizeof(T)) row_size_differs_from_its_data();
    return {static_cast<void*>(&data), 0, size, uint32_t(id) << 16 | packing};
}
template <typename T>
constexpr SectionRow packed(int32_t id, int32_t size, T& data) {
    return row(id, 1, size, data);
}
template <typename T>
constexpr SectionRow raw(int32_t id, int32_t size, T& data) {
    return row(id, 0, size, data);
}
// A row this game added to the format after its first files were written: files of the same
// version from before it lack the section, and load without it.
template <typename T>
constexpr SectionRow added_raw(int32_t id, int32_t size, T& data) {
    SectionRow r = raw(id, size, data);
    r.may_be_absent = 1;
    return r;
}

// A stored block that begins at `first` and runs on over the members after it (the siege AI's
// state, whose first words are not stored); its owner's static_asserts pin the span.
template <typename T>
constexpr SectionRow packed_from(int32_t id, int32_t size, T& first) {
    return {static_cast<void*>(&first), 0, size, uint32_t(id) << 16 | 1};
}

}  // namespace

// clang-format off
constinit const std::array<SectionRow, kMapSaveSectionCount + 1> map_save_sections = {{
    packed(1001, 160800, world_map.tile_gfx_layer),
    packed(1033, 160800, world_map.overlay_piece_layer),
    packed(1002, 160800, world_map.side_gfx_layer),
    packed(1003, 321600, world_map.logic_layer),
    packed(1037, 80400, world_map.logic2_layer),
    packed(1043, 80400, world_map.owner_layer),
    packed(1004, 160800, world_map.veg_layer),
    packed(1020, 80400, world_map.damage_layer),
    packed(1036, 160800, world_map.macro_tile_layer),
    packed(1005, 80400, world_map.height_layer),
    packed(1045, 80400, world_map.base_height_layer),
    packed(1006, 80400, world_map.display_height_layer),
    packed(1007, 160800, world_map.tile_flags16_layer),
    raw(1008, 160800, world_map.tile_random_layer),
    packed(1009, 160800, world_map.upper_gfx_layer),
    packed(1010, 160800, world_map.chimp_head_layer),
    packed(1030, 80400, world_map.move_flags_layer),
    packed(1026, 160800, world_map.fly_head_layer),
    packed(1118, 80400, world_map.fly_reserved_layer),
    packed(1012, 160800, world_map.structure_layer),
    packed(1021, 160800, world_map.region_layer),
    packed(1049, 80400, world_map.ruin_type_layer),
    packed(1028, 80400, world_map.castle_area_map),
    packed(1029, 80400, world_map.attack_point_map),
    packed(1034, 256000, sector_map.cells),
    packed(1041, 256000, world_map.moat_sites),
    packed(1013, 1624000, structure_table.rows),
    packed(1014, 312000, veg_table.rows),
    packed(1038, 128000, veg_table.small_rows),
    packed(1015, 11680000, chimp_table.rows),
    packed(1025, 1392000, fly_table.rows),
    packed(1077, 10000, fly_table.circling),
    packed(1016, 2090000, tribe_table.rows),
    raw(1017, 28, veg_table.wind),
    packed_from(1091, SiegeAi::kStoredBytes, siege_ai.slots),
    packed(1022, 133524, players.records),
    raw(1023, 532608, players.game_state),
    raw(1024, 4, players.update_step),
    packed(1099, 800000, players.control_groups),
    raw(1018, 4, screen_saved_words.camera[0]),
    raw(1019, 4, screen_saved_words.camera[1]),
    raw(1044, 4, world_map.view_rotation),
    packed(1031, 103200, map_search.links),
    raw(1035, 4, players_saved_state.serial_counter),
    raw(1046, 4, game_session.turn),
    raw(1074, 4, screen_saved_words.value1074),
    raw(1056, 4, scenario.start_year),
    raw(1057, 4, scenario.start_month),
    raw(1058, 100, scenario.starting_goods),
    raw(1059, 80, scenario.starting_troops),
    raw(1067, 28, scenario.starting_siege),
    raw(1061, 4, scenario.start_factor),
    raw(1073, 200, scenario.availability_rows),
    raw(1062, 4, scenario.event_count),
    packed(1063, 45600, scenario.events),
    raw(1064, 32000, scenario.condition_met),
    raw(1065, 100, scenario.market_flags),
    raw(1040, 40016, random_table),
    raw(1042, 4, world_map.moat_site_count),
    raw(1050, 4, world_map.map_size),
    raw(1052, 4, world_map.emitter_counter),
    raw(1053, 4, world_map.emitter_quiet_1),
    raw(1054, 4, world_map.emitter_quiet_2),
    raw(1047, 4, game_session.current_mission),
    raw(1048, 4, game_session.game_mode),
    raw(1066, 4, screen_saved_words.value1066),
    raw(1068, 4, game_session.weapon_availability[0]),
    raw(1071, 4, game_session.weapon_availability[1]),
    raw(1072, 4, game_session.weapon_availability[2]),
    raw(1108, 4, game_session.weapon_availability[3]),
    raw(1109, 4, game_session.weapon_availability[4]),
    raw(1110, 4, game_session.weapon_availability[5]),
    raw(1076, 4, screen_saved_words.value1076),
    raw(1051, 4, net_session.local_slot),
    raw(1093, 4, net_saved_state.value1093),
    raw(1055, 4, engine_saved_state.key_scroller_value),
    raw(1078, 32, players_saved_state.player_colours),
    raw(1080, 4, scenario.survive_left),
    raw(1081, 4, scenario.survive_active),
    raw(1090, 4, scenario.survive_total),
    raw(1082, 4, world_map.pitch_reserved),
    packed(1083, 80000, world_map.pitch_ditches),
    raw(1084, 4, net_saved_state.value1084),
    raw(1095, 4, screen_saved_words.value1095),
    raw(1085, 14, scenario.group_available.groups_49_55),
    raw(1086, 2, scenario.group_available.group_63),
    raw(1087, 2, scenario.group_available.group_67),
    raw(1088, 2, scenario.group_available.group_65),
    raw(1111, 2, scenario.group_available.group_64),
    raw(1112, 2, scenario.group_available.group_68),
    raw(1113, 2, scenario.group_available.group_66),
    packed(1089, 128, scenario.reserved_head),
    packed(1125, 1912, end_game_statistics),
    packed(1100, 36, net_saved_state.block1100),
    packed(1101, 36, net_saved_state.block1101),
    raw(1106, 4, net_saved_state.value1106),
    raw(1079, 32, engine_saved_state.music_director_state),
    raw(1102, 14, scenario.group_available.groups_56_62),
    packed(1103, 80400, world_map.death_mark_map),
    packed(1104, 80400, world_map.danger_layer),
    packed(1105, 723600, world_map.player_tile_maps),
    packed(1107, 252504, ai_saved_state.castle_plans),
    packed(1114, 307200, ai_saved_state.castle_grid),
    raw(1115, 816, ai_saved_state.castle_block),
    raw(1116, 4, net_saved_state.value1116),
    raw(1117, 4, net_saved_state.value1117),
    raw(1119, 4, screen_saved_words.trail_state[0]),
    raw(1120, 4, screen_saved_words.trail_state[1]),
    raw(1121, 36, screen_saved_words.block1121),
    raw(1122, 4, screen_saved_words.value1122),
    raw(1123, 4, screen_saved_words.value1123),
    raw(1124, 1184, game_setup_snapshot),
    raw(1126, 4, screen_saved_words.play_time),
    raw(1127, 4, screen_saved_words.value1127),
    raw(1129, 4, screen_saved_words.trail_selected),
    raw(1130, 4, screen_saved_words.trail_state2[0]),
    raw(1131, 4, screen_saved_words.trail_state2[1]),
    raw(1132, 4, screen_saved_words.trail_state2[2]),
    raw(1133, 4, screen_saved_words.trail_state2[3]),
    packed(1134, 2000, world_saved_state.reset_words16),
    packed(1135, 4000, world_saved_state.reset_words32),
    raw(1136, 1, screen_saved_words.byte1136),
    // Two running words the next tick reads before it recounts them; a game carried on without
    // them takes its next flies into other rows and grows its trees at another rate.
    added_raw(1137, 4, fly_table.free_hint),
    added_raw(1138, 4, veg_table.live_count),
    // A decided network game: the turn it ended at and who won. Without them a loaded game is
    // decided again at its first tick, at another turn.
    added_raw(1139, 4, net_session.game_over),
    added_raw(1140, 36, net_session.slot_results),
    // What each player's allies gave him and he gave them, for the end-of-game statistics.
    added_raw(1141, 36, net_session.goods_received),
    added_raw(1142, 36, net_session.goods_given),
    // The bands the lords' troop camps handed over, which they go on sending on their own (1143
    // was written for a while by files that kept other words there).
    added_raw(1145, 2000, ai_lords.registered_tribes),
    added_raw(1146, 4000, ai_lords.registered_serials),
    {nullptr, 0, 0, 0},
}};
// clang-format on

namespace {

constexpr int32_t kStatisticsSection = 1125;

bool check_statistics_section(std::span<const StagedSection> sections, LoadRefusal& refusal) {
    for (const StagedSection& s : sections)
        if (s.id == kStatisticsSection)
            return check_statistics_block(s.bytes, kStatisticsSection, refusal);
    return true;
}

}  // namespace

bool check_game_sections(std::span<const StagedSection> sections, LoadRefusal& refusal) {
    return check_world_sections(sections, refusal) && check_scenario_sections(sections, refusal) &&
           check_siege_section(sections, refusal) && check_statistics_section(sections, refusal);
}
