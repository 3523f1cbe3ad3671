#include "net/chat.h"
#include "net/chore.h"
#include "net/diplomacy.h"
#include "net/game_command_chores.h"
#include "net/leaving.h"
#include "net/map_transfer.h"
#include "net/network_saves.h"
#include "net/session_chores.h"
#include "net/splinter_chores.h"
#include "net/teams.h"

// The handler of each chore type, in type order.
// clang-format off
const std::array<ChoreHandler, CHORE_TYPE_COUNT> chore_handler_table = {{
    chore_nothing,  // 0 CHORE_HEARTBEAT
    chore_nothing,  // 1 CHORE_UNUSED_1
    chore_query_host,  // 2 CHORE_QUERY_HOST
    chore_host_reply,  // 3 CHORE_HOST_REPLY
    chore_join_session,  // 4 CHORE_JOIN_SESSION
    chore_assign_slot,  // 5 CHORE_ASSIGN_SLOT
    chore_slot_table,  // 6 CHORE_SLOT_TABLE
    chore_version_stamp,  // 7 CHORE_VERSION_STAMP
    chore_size_zero,  // 8 CHORE_UNUSED_8
    chore_host_hello,  // 9 CHORE_HOST_HELLO
    chore_player_info,  // 10 CHORE_PLAYER_INFO
    chore_start_game,  // 11 CHORE_START_GAME
    chore_checksum_report,  // 12 CHORE_CHECKSUM_REPORT
    chore_slot_state,  // 13 CHORE_SLOT_STATE
    chore_chat,  // 14 CHORE_CHAT
    chore_clear_shared_selection,  // 15 CHORE_CLEAR_SHARED_SELECTION
    chore_share_selection,  // 16 CHORE_SHARE_SELECTION
    chore_move_tribe,  // 17 CHORE_MOVE_TRIBE
    chore_editor_erase,  // 18 CHORE_EDITOR_ERASE
    chore_editor_clear_terrain,  // 19 CHORE_EDITOR_CLEAR_TERRAIN
    chore_editor_raise_lower,  // 20 CHORE_EDITOR_RAISE_LOWER
    chore_editor_paint_terrain,  // 21 CHORE_EDITOR_PAINT_TERRAIN
    chore_editor_smooth,  // 22 CHORE_EDITOR_SMOOTH
    chore_editor_set_height,  // 23 CHORE_EDITOR_SET_HEIGHT
    chore_editor_set_plateau,  // 24 CHORE_EDITOR_SET_PLATEAU
    chore_build_wall_line,  // 25 CHORE_BUILD_WALL_LINE
    chore_editor_place_object,  // 26 CHORE_EDITOR_PLACE_OBJECT
    chore_editor_flood,  // 27 CHORE_EDITOR_FLOOD
    chore_place_structure,  // 28 CHORE_PLACE_STRUCTURE
    chore_demolish_structure,  // 29 CHORE_DEMOLISH_STRUCTURE
    chore_size_zero,  // 30 CHORE_UNUSED_30
    chore_recruit,  // 31 CHORE_RECRUIT
    chore_size_zero,  // 32 CHORE_UNUSED_32
    chore_set_product,  // 33 CHORE_SET_PRODUCT
    chore_set_tax,  // 34 CHORE_SET_TAX
    chore_set_rations,  // 35 CHORE_SET_RATIONS
    chore_order_tribe,  // 36 CHORE_ORDER_TRIBE
    chore_set_raise_state,  // 37 CHORE_SET_RAISE_STATE
    chore_market_trade,  // 38 CHORE_MARKET_TRADE
    chore_save_game,  // 39 CHORE_SAVE_GAME
    chore_load_game,  // 40 CHORE_LOAD_GAME
    chore_demolish_tile,  // 41 CHORE_DEMOLISH_TILE
    chore_place_chimp,  // 42 CHORE_PLACE_CHIMP
    chore_toggle_structure_type,  // 43 CHORE_TOGGLE_STRUCTURE_TYPE
    chore_spawn_animals,  // 44 CHORE_SPAWN_ANIMALS
    chore_set_gate_state,  // 45 CHORE_SET_GATE_STATE
    chore_object_checksums,  // 46 CHORE_OBJECT_CHECKSUMS
    chore_select_map,  // 47 CHORE_SELECT_MAP
    chore_check_map_file,  // 48 CHORE_CHECK_MAP_FILE
    chore_map_file_status,  // 49 CHORE_MAP_FILE_STATUS
    chore_check_save_file,  // 50 CHORE_CHECK_SAVE_FILE
    chore_save_file_status,  // 51 CHORE_SAVE_FILE_STATUS
    chore_game_settings,  // 52 CHORE_GAME_SETTINGS
    chore_load_slot_map,  // 53 CHORE_LOAD_SLOT_MAP
    chore_splinter_detected,  // 54 CHORE_SPLINTER_DETECTED
    chore_resync_done,  // 55 CHORE_RESYNC_DONE
    chore_resync_record,  // 56 CHORE_RESYNC_CHIMP
    chore_resync_record,  // 57 CHORE_RESYNC_STRUCTURE
    chore_resync_record,  // 58 CHORE_RESYNC_VEG
    chore_resync_record,  // 59 CHORE_RESYNC_TRIBE
    chore_resync_record,  // 60 CHORE_RESYNC_PLAYER
    chore_resync_record,  // 61 CHORE_RESYNC_GAME_ELEMENT
    chore_resync_record,  // 62 CHORE_RESYNC_FLY
    chore_resync_record,  // 63 CHORE_RESYNC_BYTE_LAYER
    chore_resync_record,  // 64 CHORE_RESYNC_WORD_LAYER
    chore_resync_record,  // 65 CHORE_RESYNC_LOGIC_LAYER
    chore_resync_ack,  // 66 CHORE_RESYNC_ACK
    chore_resync_end,  // 67 CHORE_RESYNC_END
    chore_repair_structure,  // 68 CHORE_REPAIR_STRUCTURE
    chore_place_tile_fly,  // 69 CHORE_PLACE_TILE_FLY
    chore_set_tribe_stance,  // 70 CHORE_SET_TRIBE_STANCE
    chore_set_tribe_waypoint,  // 71 CHORE_SET_TRIBE_WAYPOINT
    chore_add_to_shared_selection,  // 72 CHORE_ADD_TO_SHARED_SELECTION
    chore_share_tribe_selection,  // 73 CHORE_SHARE_TRIBE_SELECTION
    chore_release_dogs,  // 74 CHORE_RELEASE_DOGS
    chore_undo_placement,  // 75 CHORE_UNDO_PLACEMENT
    chore_undo_tiles,  // 76 CHORE_UNDO_TILES
    chore_player_quit,  // 77 CHORE_PLAYER_QUIT
    chore_deselect_chimp,  // 78 CHORE_DESELECT_CHIMP
    chore_repair_tile_lists,  // 79 CHORE_REPAIR_TILE_LISTS
    chore_resync_record,  // 80 CHORE_RESYNC_MOAT
    chore_resync_record,  // 81 CHORE_RESYNC_TELEPORT
    chore_resync_record,  // 82 CHORE_RESYNC_PITCH_DITCH
    chore_change_team,  // 83 CHORE_CHANGE_TEAM
    chore_resync_record,  // 84 CHORE_RESYNC_ZONE
    chore_kick_player,  // 85 CHORE_KICK_PLAYER
    chore_resupply_siege,  // 86 CHORE_RESUPPLY_SIEGE
    chore_resync_step,  // 87 CHORE_RESYNC_STEP
    chore_resync_step_ack,  // 88 CHORE_RESYNC_STEP_ACK
    chore_end_game,  // 89 CHORE_END_GAME
    chore_resync_begin,  // 90 CHORE_RESYNC_BEGIN
    chore_vote_end,  // 91 CHORE_VOTE_END
    chore_vote_end_answer,  // 92 CHORE_VOTE_END_ANSWER
    chore_save_done,  // 93 CHORE_SAVE_DONE
    chore_resume_after_save,  // 94 CHORE_RESUME_AFTER_SAVE
    chore_drop_player,  // 95 CHORE_DROP_PLAYER
    chore_set_player_name,  // 96 CHORE_SET_PLAYER_NAME
    chore_remove_tile_fly,  // 97 CHORE_REMOVE_TILE_FLY
    chore_player_stalled,  // 98 CHORE_PLAYER_STALLED
    chore_stall_count,  // 99 CHORE_STALL_COUNT
    chore_splinter_totals,  // 100 CHORE_SPLINTER_TOTALS
    chore_splinter_categories,  // 101 CHORE_SPLINTER_CATEGORIES
    chore_set_player_marker,  // 102 CHORE_SET_PLAYER_MARKER
    chore_check_map,  // 103 CHORE_CHECK_MAP
    chore_map_status,  // 104 CHORE_MAP_STATUS
    chore_map_transfer_begin,  // 105 CHORE_MAP_TRANSFER_BEGIN
    chore_map_transfer_data,  // 106 CHORE_MAP_TRANSFER_DATA
    chore_map_transfer_ack,  // 107 CHORE_MAP_TRANSFER_ACK
    chore_nothing,  // 108 CHORE_UNUSED_108
    chore_nothing,  // 109 CHORE_UNUSED_109
    chore_team_table,  // 110 CHORE_TEAM_TABLE
    chore_nothing,  // 111 CHORE_UNUSED_111
    chore_set_computer_player,  // 112 CHORE_SET_COMPUTER_PLAYER
    chore_diplomacy,  // 113 CHORE_DIPLOMACY
    chore_resync_record,  // 114 CHORE_RESYNC_AI_PLAN
    chore_resync_record,  // 115 CHORE_RESYNC_AI_GRID
    chore_layout_sums,  // 116 CHORE_LAYOUT_SUMS
    chore_face_row,  // 117 CHORE_FACE_ROW
    chore_remove_computer_player,  // 118 CHORE_REMOVE_COMPUTER_PLAYER
    chore_use_power,  // 119 CHORE_USE_POWER
    chore_send_called_army,  // 120 CHORE_SEND_CALLED_ARMY
    chore_call_event,  // 121 CHORE_CALL_EVENT
    chore_settle_tutorial_town,  // 122 CHORE_SETTLE_TUTORIAL_TOWN
}};
// clang-format on
