#pragma once
// Front-end services that start-up and the frame loop call. Not built yet: the trail table and
// most of the cursor choice.
void load_trail_table();
void choose_mouse_cursor();
// Every front-end table and word as before start-up: lists, set-up options, fades, notices.
void reset_front_end_state();
