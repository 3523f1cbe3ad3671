#include "engine/video/play_time_reminders.h"

void play_time_reminders() {}
void clear_play_time_reminder_flags() {}
