#pragma once
// The handlers of the session chores built so far, and the shared handlers of the types that
// carry nothing or whose Parts are not built yet.
void chore_join_session();
void chore_checksum_report();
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
// Chores of the network game not built yet (the rest of the set-up, chat, the desync repair and
// teams): they tell their payload size, so that they travel and are
// stored, and do nothing when applied.
void chore_not_built();
