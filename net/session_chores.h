#pragma once
// The handlers of the session chores, and the shared handlers of the types that carry nothing.
void chore_checksum_report();
// Joining and the set-up (net/join_chores.cpp): the handshake, everyone's player information,
// faces, versions and layouts, the computer players and the start. Each checks what a peer sent
// before anything changes.
void chore_query_host();
void chore_host_reply();
void chore_join_session();
void chore_assign_slot();
void chore_slot_table();
void chore_version_stamp();
void chore_host_hello();
void chore_player_info();
void chore_start_game();
void chore_load_slot_map();
void chore_set_computer_player();
void chore_remove_computer_player();
void chore_layout_sums();
void chore_face_row();
// The set-up's chores. They carry values another machine chose: a value outside its range, a
// start position held twice or a map name that would leave the maps folder refuses the chore and
// changes nothing. Each marks the set-up as changed for the set-up view.
void chore_slot_state();
void chore_select_map();
void chore_game_settings();
// The stall watch's chores, from the host only: the stalled slot and the waiting overlay, and
// the overlay's decision on the other machines.
void chore_player_stalled();
void chore_stall_count();
// Heartbeat bytes and unused numbers.
void chore_nothing();
// Unused numbers that still answer with a size of 0.
void chore_size_zero();
