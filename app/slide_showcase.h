#pragma once
// A show opened straight from the command line, for screenshots of views the menus reach only
// after a won mission: "-slides WHAT [N]" with WHAT one of logo, chapter-intro, chapter-end,
// mission (N the chapter, mission or trail; 1 when none is given) or trail-ending (N 0..2).
// The logo pages and the intro are passed over.

// True when the command line asked for a show and it was opened.
bool start_slide_showcase(const char* command_line);
