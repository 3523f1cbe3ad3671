#pragma once
// The game tick's side of the desync check: while the session's splinter state is not idle the
// tick runs one step of it instead of the game. A non-host answers each stage; the host waits
// for every occupied slot's answer (dropping silent slots 45 s after the last answer, ending the
// game after 60 s without any), then compares and moves the check on.
#include <cstdint>

void run_desync_step();
void issue_vote_answer(int32_t answer);
