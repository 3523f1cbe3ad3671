#pragma once
// The game tick's side of the desync check: while the session's splinter state is not idle the
// tick runs one step of it instead of the game. A non-host answers each stage; the host waits
// for every occupied slot's answer (dropping silent slots 45 s after the last answer, ending the
// game after 60 s without any), then compares and moves the check on.
#include <array>
#include <cstdint>

void run_desync_step();
void issue_vote_answer(int32_t answer);

// The host's wait for every occupied slot's answer, shared by the desync check and the save wait:
// `flags` holds each slot's answer and `answered` the value that counts as one. 45 s after the
// last answer the silent slots are dropped (notice 63) and the wait is done; with no answer at all
// the game ends for everyone after end_after_ms.
enum class SlotWait { done, waiting, ended };
SlotWait wait_for_slots(std::array<int32_t, 9>& flags, int32_t answered, uint32_t end_after_ms);

// A test switch's fault, for the tests and screenshots of a repair: this machine alone changes
// the birth turn of its first chimp, a word the checksums cover and the game hardly reads.
void inject_test_divergence();
