#pragma once
// The chores of splinter detection and its first exchanges. Only the host sends the detection
// and the categories (the packet reader refuses them from anyone else); totals and tables from a
// sender without a slot are refused.
#include <array>
#include <cstdint>

#include "net/state_checksums.h"

void chore_splinter_detected();
void chore_splinter_totals();
void chore_splinter_categories();
void chore_object_checksums();
// The repair's frame: its start with the progress bar's figures, each machine's answer after the
// records, and the end that lets the game go on.
void chore_resync_begin();
void chore_resync_ack();
void chore_resync_end();
// Every record chore: the host's copy of one differing object, written over the others' own;
// a number outside its table changes nothing.
void chore_resync_record();
// The steps between the records: each machine acknowledges a step before the host sends the
// next, and the end of the records carries the host's counters and rebuilds what is derived
// from the repaired data.
void chore_resync_step();
void chore_resync_step_ack();
void chore_resync_done();

// The bytes of the object tables of the flagged categories.
int32_t object_tables_size(const std::array<uint8_t, SPLINTER_CATEGORY_COUNT>& flags);
