#pragma once
// Map transfer: the host finds out which machines lack a map or hold another version of it and
// sends its map file to those that want it, one 1,024-byte block per receiver per frame of the
// set-up screen, waiting for an acknowledgement every ten blocks.
#include <cstdint>

constexpr int32_t kTransferBlockBytes = 1024;

// The largest map file a receiver takes: the largest file the section reader reads back.
int32_t largest_transferred_map();

// The set-up's driving calls. The host's send button: every machine that asked for the map of
// the list row gets its own file handle and block counter. Once a frame on the set-up screen
// while sending: one block to each receiver that owes no acknowledgement. The progress box's
// cancel, on the host or on a receiver.
void start_map_send(int32_t row);
void send_map_blocks();
void cancel_map_transfer();
// The player's answer to the host's offer of a map he lacks.
void answer_map_offer(bool send_it);

void chore_check_map_file();
void chore_map_file_status();
void chore_check_map();
void chore_map_status();
void chore_map_transfer_begin();
void chore_map_transfer_data();
void chore_map_transfer_ack();
