#pragma once
// The tutorial: a scripted guide of 32 steps. Each step shows a title and one or more pages in
// the hint box, speaks a line per page, points an arrow at what the player should use and waits
// until he has done what it asks. The game and the interface report the player's actions here
// and ask whether an action is allowed in the current step; everything else is refused.
//
// The script's state belongs to this machine's interface: it is never saved and never read by
// the simulation. What the script changes in the game it asks for through a chore, as the
// player's own commands do.
#include <array>
#include <cstdint>

constexpr int32_t kTutorialSteps = 32;
constexpr int32_t kTutorialLastStep = kTutorialSteps - 1;

// Pages per step.
extern const std::array<int32_t, kTutorialSteps> TUTORIAL_PAGES;

// What the player does, as the hooks report it (`tutorial_note_action`).
enum : int32_t {
    TUTORIAL_ACTION_CHOSEN = 6,        // a build item chosen; value: its structure type
    TUTORIAL_ACTION_PLACED = 7,        // a structure placed; value: its type
    TUTORIAL_ACTION_CLICKED = 8,       // one of his own structures clicked; value: its type
    TUTORIAL_ACTION_ARRIVED = 9,       // a peasant came to the castle
    TUTORIAL_ACTION_GAME_VIEW = 11,    // back to the game view
    TUTORIAL_ACTION_RATIONS = 12,      // value: the new ration level
    TUTORIAL_ACTION_TAX = 13,          // value: the new tax level
    TUTORIAL_ACTION_REPORTS = 14,      // the menu bar's reports button
    TUTORIAL_ACTION_REPORT_PAGE = 15,  // a report page chosen; value: its panel kind
};

// What the player does to the view (`tutorial_count_action`).
enum : int32_t {
    TUTORIAL_COUNT_SCROLL = 1,
    TUTORIAL_COUNT_ROTATE = 2,
    TUTORIAL_COUNT_ZOOM = 3,
    TUTORIAL_COUNT_FLATTEN = 4,
    TUTORIAL_COUNT_UNFLATTEN = 5,
    TUTORIAL_COUNT_HEIGHT_LOCK = 17,
};

// What the player asks to do (`tutorial_check_step`).
enum : int32_t {
    TUTORIAL_CHECK_CHOOSE = 1,  // a build item; value: its structure type
    TUTORIAL_CHECK_PLACE = 2,   // a placement; value: the structure type
    TUTORIAL_CHECK_RATIONS = 3,
    TUTORIAL_CHECK_TAX = 4,
};

// The hint box's two buttons.
enum : int32_t { TUTORIAL_BUTTON_NEXT = 1, TUTORIAL_BUTTON_QUIT = 2 };

// The hint box: the popup of every step but the last, which has a variant of its own.
enum : int32_t { PANEL_TUTORIAL_HINT = 113, PANEL_TUTORIAL_HINT_LAST = 114 };

// The fades around a step.
enum : int32_t { TUTORIAL_WAIT_NONE = 0, TUTORIAL_WAIT_FADE_IN = 1, TUTORIAL_WAIT_FADE_OUT = 2 };

struct TutorialState {
    int32_t step;
    int32_t step_count;
    int32_t page;
    int32_t pages;
    int32_t step_done;
    int32_t finished;
    int32_t wait_kind;
    int32_t wait_count;  // the fade level 31..1 the box is drawn at while a wait runs
    uint32_t wait_time;
    int32_t event_flag;
    uint32_t event_time;
    int32_t event_seen;    // the event flag as the last draw saw it
    int32_t event_speech;  // 34 or 35: the refusal speech played last
    int32_t praise_index;  // 36..39
    int32_t speech_missing;
    int32_t scrolled;  // kind 1
    int32_t rotations, zooms, height_locks;
    int32_t flatten_state;  // 0, 1 flattened, 2 flattened and back
    int32_t last_action, last_value;
    int32_t step_counter;
    std::array<int32_t, kTutorialSteps> first_text;
    int32_t page_speech_key;  // step x 4 + page of the page whose speech is pending
    int32_t page_speech_played;
    uint32_t page_time;
    uint32_t arrow_phase_start;
};
extern TutorialState tutorial;

// What the script needs of the interface, set when the interface starts. A null hook does
// nothing and answers "none".
struct TutorialHooks {
    int32_t (*open_panel)() = nullptr;         // the main panel layer's open popup, -1 none
    void (*show_panel)(int32_t id) = nullptr;  // opens a popup in that layer; -1 closes it
    int32_t (*placement_mode)() = nullptr;
    // Leaves for the main menu: the clicks, the waiting announcements and every popup go.
    void (*quit_to_menu)() = nullptr;
};
extern TutorialHooks tutorial_hooks;

void reset_tutorial();
// Every tick in the tutorial.
void advance_tutorial_script();
int32_t tutorial_current_step();

// The hooks of the game and the interface; the callers report only in the tutorial.
void tutorial_count_action(int32_t kind);
void tutorial_note_action(int32_t action, int32_t value);
// An action was refused: the hint box shows the refusal for a moment and speaks it.
void tutorial_mark_event();
// Whether the current step allows the action. Everything is allowed once the script is done.
bool tutorial_check_step(int32_t kind, int32_t value);

// The hint box's buttons.
void on_tutorial_hint_button(int32_t code);
// The label the button shows as (text group, index); false when it shows none.
bool tutorial_hint_button_label(int32_t code, int32_t& group, int32_t& index);

// What the hint box shows: its title and body as texts of the tutorial group (the body is the
// refusal message of the event group while a refusal shows), and the fade level of its frame.
struct TutorialHint {
    int32_t title_group, title_index;
    int32_t body_group, body_index;
    bool refusal;
    int32_t fade_level;
};
TutorialHint tutorial_hint_contents();
// Called by the box's drawing each frame: a refusal just marked speaks once.
void tutorial_speak_new_refusal();

// Where the arrow points in the 800x600 layout; false when the step points at nothing now.
bool tutorial_point_at(int32_t& x, int32_t& y);
// The arrow's frame 0..9 of its blink.
int32_t tutorial_arrow_phase(uint32_t now);

// The speech of step s, page p: "Tutorial_<s + 1><letter>.wav", the letter only for steps of
// several pages; rows 34..39 are the refusal and the praise speeches.
const char* tutorial_speech_name(int32_t row, int32_t page);
// True when the speech file can be opened; keeps the answer in the speech-missing word.
bool tutorial_speech_exists(const char* path);

// The words the town is put back to when the reports lesson ends: the tax and rations, full
// popularity, and food enough for the next lessons. The apply step of the chore that asks for
// it.
void settle_tutorial_town(int32_t player);
