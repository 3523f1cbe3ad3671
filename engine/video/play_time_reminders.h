#pragma once
// The play-time reminders. Not built yet: no reminder is shown.

void play_time_reminders();
void clear_play_time_reminder_flags();
