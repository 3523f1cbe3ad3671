#pragma once
// Front-end services that start-up and the frame loop call: the cursor choice of every frame and
// the front end's state as new. The trail table's reading is in frontend/trails.h.
#include "frontend/trails.h"
void choose_mouse_cursor();
// Every front-end table and word as before start-up: lists, set-up options, fades, notices.
void reset_front_end_state();
