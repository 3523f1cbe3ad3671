#pragma once
// The object panel view's bottom panel: what opening it does (the object's help page, sketch,
// video and greeting), the shown object's title and the barracks, where idle peasants are
// recruited as soldiers for gold and weapons.
#include <cstdint>
#include <span>

// Makes the clicked object the shown one as the view opens, finds its help page, loads its
// pictures, starts its video and greets the player.
void enter_object_panel_view();
// The structure's sketch left in the panel, when it has one.
void draw_panel_sketch();
// The picture slot of the shown chimp's sketch; -1 none.
extern int32_t chimp_panel_sketch;
// The shown object's video stops as the panel goes.
void close_panel_video();
// The panel's help button: the shown object's help page over the panel, while it has one (the
// barracks and the mercenary post have none of their own there); closing takes its video too.
void open_panel_help(int32_t);
void draw_panel_help_button(int32_t);
void close_panel_help();

// Whether the local player could recruit a soldier of the type now: 1 yes; 0 short of gold,
// weapons or a horse; 2 not offered; 3 at the troop limit; 4 no idle peasant.
enum : int32_t {
    RECRUIT_STATUS_SHORT = 0,
    RECRUIT_STATUS_READY = 1,
    RECRUIT_STATUS_UNOFFERED = 2,
    RECRUIT_STATUS_TROOP_LIMIT = 3,
    RECRUIT_STATUS_NO_PEASANT = 4,
};
int32_t european_recruit_status(int32_t type);
// The barracks' recruit button of the type: on success the recruit chore goes out.
void recruit_european(int32_t type);

// The idle peasants a recruit may come from.
int32_t free_peasant_count();

// A unit a recruit or hire button offers: its caption and the line a new one speaks.
struct RecruitRow {
    int32_t type;
    const char* caption;
    const char* speech;
};
const RecruitRow* find_recruit_row(std::span<const RecruitRow> rows, int32_t type);
// A new unit's line is spoken once for a run of clicks on the same button; another unit's line
// at once.
struct RecruitSpeech {
    int32_t type = 0;
    uint32_t time = 0;
    bool warned = false;  // the near-limit warning was given, at `warned_time`
    uint32_t warned_time = 0;
};
void speak_recruit_line(RecruitSpeech& last, int32_t type, const char* file);
// After a soldier is recruited: once the troops reach nine tenths of the troop limit the advisor
// warns (at most every 30 s) in place of the soldier's line.
void speak_recruited(RecruitSpeech& last, int32_t type, const char* file);
// A recruit click at the troop limit: the advisor says so, if he speaks and nothing else does.
void speak_troop_limit();

// The recruit button under the mouse this frame (its chimp type), -1 none: the goods row marks
// what that soldier needs.
extern int32_t hovered_recruit;

// Control callbacks of the view: the recruit buttons (argument: the chimp type), the goods row
// (argument: the goods kind, -1 the horses), the title and the barracks' idle peasants.
void draw_recruit_button(int32_t type);
void draw_barracks_goods(int32_t kind);
void draw_object_panel_title(int32_t);
void draw_peasant_count(int32_t row);
