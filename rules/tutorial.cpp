/*
 * Runs the tutorial as a script of steps, each with one to three pages of text and speech. Game
 * code reports what the player does, the reports are kept in the shared tutorial state, and a tick
 * function compares them with what the current step waits for. A step that is done lets the next
 * button, or the script itself, turn the page; turning the last page fades out and brings in the
 * next step. Other functions answer which actions the step allows, what the hint shows and where
 * the arrow points. reset_tutorial has to run first, since it fills the text indexes and starting
 * values.
 */
#include "rules/tutorial.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/files/file_manager.h"
#include "engine/sound/sound_system.h"
#include "net/chore.h"
#include "net/net_session.h"
#include "platform/clock.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "ui/local_view.h"

TutorialState tutorial;
// Hooks may stay null: open_panel() then gives -1, placement_mode() gives 0, and the other calls
// do nothing.
TutorialHooks tutorial_hooks;

// clang-format off
const std::array<int32_t, kTutorialSteps> TUTORIAL_PAGES = {
    1, 1, 3, 3, 1, 2, 1, 2, 3, 2, 1, 2, 1, 2, 1, 1,
    2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 1};
// clang-format on

namespace {

// Steps that go on by themselves once done on their last page.
constexpr std::array<int32_t, 7> kAutoNextSteps = {6, 11, 12, 14, 19, 20, 24};
// Steps whose end is praised, and steps praised the moment their task is done.
constexpr std::array<int32_t, 2> kPraisedAtEnd = {6, 10};
constexpr std::array<int32_t, 3> kPraisedWhenDone = {17, 21, 24};

constexpr int32_t kFadeMs = 1024, kFadeStepMs = 32, kFadeLevels = 31;
constexpr int32_t kPageSpeechDelayMs = 1000, kEventShowMs = 1000;
constexpr int32_t kArrowFrameMs = 60, kArrowFrames = 10;
constexpr int32_t kFirstPraise = 36, kLastPraise = 39;
constexpr int32_t kEventSpeechA = 34, kEventSpeechB = 35;
constexpr int32_t kSpeechRows = 40, kSpeechColumns = 3, kPageKeyStride = 4;
constexpr int32_t kTitleGroup = 95, kEventGroup = 96;
constexpr int32_t kLabelNext = 1, kLabelQuit = 2, kLabelWaiting = 5;
constexpr int32_t kEventMessageA = 3, kEventMessageB = 4;
constexpr int32_t kTutorialSpeechChannel = 4, kSpeechChannel = 3;

// The lessons' own numbers: what each step waits for.
constexpr int32_t kRationsLesson = 4, kTaxLesson = 7;
constexpr int32_t kKeepPanel = 2, kGranaryPanel = 4, kReportsPanel = 71;
constexpr int32_t kPopularityReport = 72, kNeededHuts = 4;
constexpr int32_t kKeepPlacing = 60, kGranaryPlacing = 80;
constexpr int32_t kIndustryPage = 20, kTownPage = 30, kFoodPage = 40;
// When the reports lesson ends the town is set back to these.
constexpr int32_t kSettledTax = 3, kSettledRations = 2, kFullPopularity = 10000,
                  kFoodForLessons = 75;

template <size_t N>
bool listed(const std::array<int32_t, N>& steps, int32_t step) {
    return std::ranges::find(steps, step) != steps.end();
}

uint32_t now() {
    return platform::clock_ms();
}

int32_t open_panel() {
    return tutorial_hooks.open_panel ? tutorial_hooks.open_panel() : -1;
}

void show_panel(int32_t id) {
    if (tutorial_hooks.show_panel) tutorial_hooks.show_panel(id);
}

int32_t placement_mode() {
    return tutorial_hooks.placement_mode ? tutorial_hooks.placement_mode() : 0;
}

bool sound_running() {
    return sound_system.driver_open != 0;
}

bool speech_silent() {
    return !sound_system.is_channel_playing(kSpeechChannel) &&
           !sound_system.is_channel_playing(kTutorialSpeechChannel);
}

void stop_speech() {
    sound_system.stop_channel(kSpeechChannel);
    sound_system.stop_channel(kTutorialSpeechChannel);
}

// Plays the speech of a row and page when its file is there.
void speak(int32_t row, int32_t page) {
    // The path has to be set before current_path() can be read. The existence test also sets or
    // clears speech_missing, and while that is set pages no longer turn over by themselves.
    if (!file_manager.set_path(FILE_TYPE_SPEECH, tutorial_speech_name(row, page))) return;
    const std::string path = file_manager.current_path();
    if (tutorial_speech_exists(path.c_str())) sound_system.play_tutorial_speech(path.c_str());
}

void praise() {
    // The four praise lines take turns: rows 36, 37, 38, 39, then 36 again.
    speak(tutorial.praise_index, 0);
    tutorial.praise_index =
        tutorial.praise_index >= kLastPraise ? kFirstPraise : tutorial.praise_index + 1;
}

// wait_count is the fade level shown until run_wait first updates it: 31 when fading in, 1 when
// fading out.
void start_wait(int32_t kind) {
    tutorial.wait_time = now();
    tutorial.wait_kind = kind;
    tutorial.wait_count = kind == TUTORIAL_WAIT_FADE_IN ? kFadeLevels : 1;
}

// Runs at every page turn as well as at a new step, so that an action from one page cannot meet
// the task of the next.
void clear_counters() {
    TutorialState& t = tutorial;
    t.scrolled = t.rotations = t.zooms = t.height_locks = t.flatten_state = 0;
    t.last_action = t.last_value = t.step_counter = 0;
}

// The local player's record; row 0 (nobody's) when the slot is not a player's.
const PlayerRecord& local_record() {
    const int32_t slot = net_session.local_slot;
    return players[slot >= 1 && slot <= 8 ? slot : 0];
}

bool local_player_has_keep() {
    return local_record().key_structures[0].structure != 0;
}

bool object_panel_shows(int32_t kind) {
    const LocalView& view = local_view;
    return view.current_view == VIEW_GAME_OBJECT_PANEL && view.current_kind == kind;
}

// Only the latest action is remembered, so this holds until another one replaces it or the
// counters are cleared.
bool noted(int32_t action, int32_t value) {
    return tutorial.last_action == action && tutorial.last_value == value;
}

// Each placement of the lesson's building counts one and is used up.
bool counted_placements(int32_t type) {
    TutorialState& t = tutorial;
    // Without the reset below, one placement would be counted again on every tick, and four ticks
    // would finish the lesson.
    if (noted(TUTORIAL_ACTION_PLACED, type)) {
        ++t.step_counter;
        t.last_action = 0;
    }
    return t.step_counter >= kNeededHuts;
}

// Whether the current step's task is done (tested until it is).
bool step_condition() {
    // More than a test: steps 17 and 21 use up a placement and count it here, so it must run once
    // a tick. Cases that look at the page return true on pages that only tell.
    TutorialState& t = tutorial;
    const bool first_page = t.page == 0;
    switch (t.step) {
        case 1:
            return t.scrolled != 0;
        case 2:
            // The keep is asked for in two parts, choosing it on page 0 and placing it on page 1;
            // the third page has no task.
            if (t.page == 0) return noted(TUTORIAL_ACTION_CHOSEN, STRUCT_KEEP1);
            if (t.page == 1) return noted(TUTORIAL_ACTION_PLACED, STRUCT_KEEP1);
            return true;
        case 5:
            if (!first_page) return true;
            if (noted(TUTORIAL_ACTION_CHOSEN, STRUCT_GRANARY)) t.step_counter = 1;
            return noted(TUTORIAL_ACTION_PLACED, STRUCT_GRANARY);
        case 6:
        case 19:
            return noted(TUTORIAL_ACTION_CLICKED, STRUCT_GRANARY);
        case 8:
            return !first_page || noted(TUTORIAL_ACTION_RATIONS, kRationsLesson);
        case 9:
            return !first_page || object_panel_shows(kKeepPanel);
        case 10:
            return noted(TUTORIAL_ACTION_TAX, kTaxLesson);
        case 11:
            return t.page != 1 || t.last_action == TUTORIAL_ACTION_REPORTS ||
                   object_panel_shows(kReportsPanel);
        case 12:
            return noted(TUTORIAL_ACTION_REPORT_PAGE, kPopularityReport) ||
                   object_panel_shows(kPopularityReport);
        case 14:
        case 20:
            // Already being outside the object panel is enough, so a player who left it early is
            // not held up.
            return local_view.current_view != VIEW_GAME_OBJECT_PANEL ||
                   t.last_action == TUTORIAL_ACTION_GAME_VIEW;
        case 17:
            // The count stands first so that placements are counted while the placement mode is
            // still on; the step ends only after that mode is left.
            return counted_placements(STRUCT_WOODCUTTERS_HUT) && placement_mode() == 0;
        case 21:
            return counted_placements(STRUCT_HUNTERS_HUT);
        case 24:
            return noted(TUTORIAL_ACTION_PLACED, STRUCT_HOUSE1);
        case 27:
            return t.rotations != 0;
        case 28:
            // One zoom is not enough; the counter has to reach 2.
            return t.zooms > 1;
        case 29:
            return t.height_locks > 1;
        case 30:
            return t.page != 1 || t.flatten_state == 2;
        default:
            return true;  // the steps that only tell
    }
}

void first_text_indexes() {
    // Each step takes its title, its pages and one more index. With 1, 1 and 3 pages the first
    // steps start at 2, 5 and 8, and the fourth at 13. A change to TUTORIAL_PAGES therefore moves
    // the texts of all later steps.
    int32_t index = 2;
    for (int32_t s = 0; s < kTutorialSteps; ++s) {
        tutorial.first_text[size_t(s)] = index;
        index += TUTORIAL_PAGES[size_t(s)] + 2;
    }
}

// Step 3 of a tick: the page's own line, a second after the page came up (the first page's
// line is spoken as the step fades in).
void speak_page() {
    TutorialState& t = tutorial;
    // No step has more than three pages, so a stride of 4 keeps the keys apart: step 2 page 2
    // gives 10 and step 3 page 0 gives 12.
    const int32_t key = t.step * kPageKeyStride + t.page;
    if (key != t.page_speech_key) {
        t.page_speech_key = key;
        t.page_speech_played = 0;
        t.page_time = now();
    }
    if (!t.page_speech_played && t.page > 0 && t.page < t.pages &&
        now() - t.page_time > uint32_t(kPageSpeechDelayMs)) {
        t.page_speech_played = 1;
        speak(t.step, t.page);
    }
}

// Expects t.step to be moved on already, as the page count is looked up by it. The speech key
// needs no reset, since it changes with the step.
void begin_step() {
    TutorialState& t = tutorial;
    if (t.step == kTutorialLastStep) show_panel(PANEL_TUTORIAL_HINT_LAST);
    start_wait(TUTORIAL_WAIT_FADE_IN);
    clear_counters();
    t.pages = TUTORIAL_PAGES[size_t(t.step)];
    t.step_done = 0;
    t.page = 0;
}

void run_wait() {
    TutorialState& t = tutorial;
    const int32_t elapsed = int32_t(now() - t.wait_time);
    if (t.wait_kind == TUTORIAL_WAIT_FADE_IN) {
        if (elapsed < kFadeMs) {
            // The level falls from 31 to 0 over 1024 ms: at 320 ms it is 21, at 1023 ms it is 0.
            // The fade out below climbs from 1 to 31 in the same time.
            t.wait_count = kFadeLevels - elapsed / kFadeStepMs;
            return;
        }
        // The first page's line is spoken here, once the fade is over; speak_page leaves page 0
        // out so that it is not heard twice.
        speak(t.step, 0);
        t.wait_kind = TUTORIAL_WAIT_NONE;
        return;
    }
    if (t.wait_kind != TUTORIAL_WAIT_FADE_OUT) return;
    if (elapsed < kFadeMs) {
        t.wait_count = std::max(1, elapsed / kFadeStepMs);
        return;
    }
    t.wait_kind = TUTORIAL_WAIT_NONE;
    // After the last step this goes one past kTutorialLastStep, which is why
    // tutorial_hint_contents clamps the step and begin_step is not reached once finished is set.
    ++t.step;
    if (t.finished) {
        show_panel(-1);
        return;
    }
    begin_step();
}

}  // namespace

void reset_tutorial() {
    TutorialState& t = tutorial;
    // Wipes the whole state, so it must come before all the starting values below.
    t = {};
    start_wait(TUTORIAL_WAIT_FADE_IN);
    t.pages = TUTORIAL_PAGES[0];
    t.step_count = kTutorialSteps;
    t.praise_index = kFirstPraise;
    // The speech is switched before it is used, so starting with B makes A the first refusal
    // heard.
    t.event_speech = kEventSpeechB;
    // Page 0 of step 0 has key 0; -1 makes speak_page take it as new.
    t.page_speech_key = -1;
    first_text_indexes();
    clear_counters();
}

// One tick of the script. The page's speech and the fade are brought up to date before the task is
// tested, so the test sees the step that is current after a fade out has ended.
void advance_tutorial_script() {
    TutorialState& t = tutorial;
    const int32_t open = open_panel();
    const bool hint_open = open == PANEL_TUTORIAL_HINT || open == PANEL_TUTORIAL_HINT_LAST;
    // A finished tutorial keeps ticking while its hint panel is open, so that the last fade can
    // run out and close it.
    if (t.finished && !hint_open) return;
    // Brings the hint back only when no panel is open; another open panel is left alone.
    if (open < 1)
        show_panel(t.step == kTutorialLastStep ? PANEL_TUTORIAL_HINT_LAST : PANEL_TUTORIAL_HINT);
    speak_page();
    if (t.event_flag && now() - t.event_time > uint32_t(kEventShowMs)) t.event_flag = 0;
    // Pages before the last turn over by themselves once their line has been heard.
    if (!t.speech_missing && (t.page == 0 || t.page_speech_played) &&
        t.wait_kind == TUTORIAL_WAIT_NONE && t.page < t.pages - 1 && speech_silent() &&
        sound_running())
        on_tutorial_hint_button(TUTORIAL_BUTTON_NEXT);
    run_wait();
    // run_wait may just have ended the last step, and the tests below must not go on with a step
    // past the end.
    if (t.finished || t.step >= kTutorialSteps) return;
    // An action during the fade in already counts. During the fade out it must not: step_done is 0
    // again and the old step is still current, so it would be marked done a second time.
    if (!t.step_done && t.wait_kind != TUTORIAL_WAIT_FADE_OUT && step_condition()) {
        t.step_done = 1;
        if (listed(kPraisedWhenDone, t.step)) praise();
    }
    // While the fade in lasts the button call is ignored; step_done stays set, so it is tried
    // again on each tick until it takes.
    if (t.step_done && listed(kAutoNextSteps, t.step) && t.page == t.pages - 1)
        on_tutorial_hint_button(TUTORIAL_BUTTON_NEXT);
}

int32_t tutorial_current_step() {
    return tutorial.step;
}

// Next works only when the task is done, no fade is running and the tutorial is not finished; quit
// works at any time. The script turns pages through here too, so both ways follow the same rules.
void on_tutorial_hint_button(int32_t code) {
    TutorialState& t = tutorial;
    if (code == TUTORIAL_BUTTON_QUIT) {
        if (tutorial_hooks.quit_to_menu) tutorial_hooks.quit_to_menu();
        stop_speech();
        return;
    }
    if (code != TUTORIAL_BUTTON_NEXT || !t.step_done || t.wait_kind != TUTORIAL_WAIT_NONE ||
        t.finished)
        return;
    ++t.page;
    t.step_done = 0;
    stop_speech();
    // A keep placed before its page came up needs no second asking.
    if (t.step == 2 && t.page == 1 && local_player_has_keep()) t.page = 2;
    clear_counters();
    if (t.page < t.pages) return;
    // The page went one past the end; it is put back so that the last page's text stays on show
    // during the fade out.
    t.page = t.pages - 1;
    start_wait(TUTORIAL_WAIT_FADE_OUT);
    // Set as the fade begins, so further presses are ignored and run_wait closes the panel when
    // the fade ends.
    if (t.step == kTutorialLastStep) t.finished = 1;
    // Has to come after stop_speech() above, which would cut the praise off.
    if (listed(kPraisedAtEnd, t.step)) praise();
    if (t.step == 14) net_session.issue_chore(CHORE_SETTLE_TUTORIAL_TOWN);
}

// False means the button has no label now, as during a fade or while the task is open. group and
// index are to be used only when it returns true.
bool tutorial_hint_button_label(int32_t code, int32_t& group, int32_t& index) {
    const TutorialState& t = tutorial;
    if (t.wait_kind != TUTORIAL_WAIT_NONE) return false;
    group = kEventGroup;
    if (code == TUTORIAL_BUTTON_QUIT) {
        index = kLabelQuit;
        return true;
    }
    if (code != TUTORIAL_BUTTON_NEXT || !t.step_done) return false;
    // Pages before the last go on by themselves when the speech can run.
    index = t.page < t.pages - 1 && sound_running() ? kLabelWaiting : kLabelNext;
    return true;
}

void tutorial_count_action(int32_t kind) {
    TutorialState& t = tutorial;
    switch (kind) {
        case TUTORIAL_COUNT_SCROLL:
            t.scrolled = 1;
            break;
        case TUTORIAL_COUNT_ROTATE:
            ++t.rotations;
            break;
        case TUTORIAL_COUNT_ZOOM:
            ++t.zooms;
            break;
        case TUTORIAL_COUNT_FLATTEN:
            t.flatten_state = 1;
            break;
        case TUTORIAL_COUNT_UNFLATTEN:
            // Step 30 waits for 2, so turning the flat view off counts only after it was turned on
            // within the same page.
            if (t.flatten_state == 1) t.flatten_state = 2;
            break;
        case TUTORIAL_COUNT_HEIGHT_LOCK:
            ++t.height_locks;
            break;
        default:
            break;
    }
}

void tutorial_note_action(int32_t action, int32_t value) {
    TutorialState& t = tutorial;
    // Going back to the game view after placing must not hide the placement from the step.
    if (action == TUTORIAL_ACTION_GAME_VIEW && t.last_action == TUTORIAL_ACTION_PLACED) return;
    t.last_action = action;
    t.last_value = value;
}

// Marking again while a refusal is on show only restarts its one second; the flag never drops, so
// it is not spoken as a new one.
void tutorial_mark_event() {
    tutorial.event_flag = 1;
    tutorial.event_time = now();
}

// True lets the action go ahead. A finished tutorial and kinds not listed allow everything, and a
// step without its own case refuses choosing and placing. Nothing is changed here, so it can be
// asked at any time.
bool tutorial_check_step(int32_t kind, int32_t value) {
    const TutorialState& t = tutorial;
    if (t.finished) return true;
    const int32_t step = t.step;
    switch (kind) {
        case TUTORIAL_CHECK_CHOOSE:
            switch (step) {
                case 2:
                    return value == STRUCT_KEEP1 && t.page <= 1;
                case 5:
                    return value == STRUCT_GRANARY && t.page == 0;
                case 17:
                    return value == STRUCT_WOODCUTTERS_HUT && !t.step_done;
                case 21:
                    return value == STRUCT_HUNTERS_HUT;
                case 24:
                    return value == STRUCT_HOUSE1;
                default:
                    return false;
            }
        case TUTORIAL_CHECK_PLACE:
            switch (step) {
                case 2:
                    return value == STRUCT_KEEP1 && t.page <= 1;
                case 5:
                    return value == STRUCT_GRANARY && t.page == 0 && !t.step_done;
                case 17:
                    // The counter is raised by the script's tick, so a fifth hut is refused once
                    // the fourth has been counted.
                    return value == STRUCT_WOODCUTTERS_HUT && t.step_counter < kNeededHuts;
                case 21:
                    return value == STRUCT_HUNTERS_HUT && t.step_counter < kNeededHuts;
                case 24:
                    return value == STRUCT_HOUSE1 && !t.step_done;
                default:
                    return false;
            }
        // Once the lesson's level is set it stays.
        case TUTORIAL_CHECK_RATIONS:
            return step == 8 &&
                   (local_record().rations_shown != kRationsLesson || value == kRationsLesson);
        case TUTORIAL_CHECK_TAX:
            return step == 10 && (local_record().ui_word_32 != kTaxLesson || value == kTaxLesson);
        default:
            return true;
    }
}

TutorialHint tutorial_hint_contents() {
    const TutorialState& t = tutorial;
    const int32_t step = std::clamp(t.step, 0, kTutorialLastStep);
    const int32_t first = t.first_text[size_t(step)];
    TutorialHint h{};
    h.title_group = h.body_group = kTitleGroup;
    h.title_index = first;
    // The body follows the title by page: step 2 has its title at 8, so its page 1 is text 10.
    h.body_index = first + t.page + 1;
    h.fade_level = t.wait_kind != TUTORIAL_WAIT_NONE ? t.wait_count : 0;
    if (t.event_flag) {
        // A refusal replaces only the body, and its text goes with the speech last chosen; the
        // title stays.
        h.refusal = true;
        h.body_group = kEventGroup;
        h.body_index = t.event_speech == kEventSpeechA ? kEventMessageA : kEventMessageB;
    }
    return h;
}

void tutorial_speak_new_refusal() {
    TutorialState& t = tutorial;
    // Acts once per refusal, when the flag goes from 0 to 1. The text alternates even if other
    // speech is running, but the line is spoken only into silence.
    if (t.event_flag && !t.event_seen) {
        t.event_speech = t.event_speech == kEventSpeechA ? kEventSpeechB : kEventSpeechA;
        if (speech_silent()) speak(t.event_speech, 0);
    }
    t.event_seen = t.event_flag;
}

// Returns whether an arrow is to be shown; x and y are written only then, so a caller must not
// read them after false.
bool tutorial_point_at(int32_t& x, int32_t& y) {
    const TutorialState& t = tutorial;
    const LocalView& view = local_view;
    const int32_t step = t.step, kind = view.current_kind, mode = placement_mode();
    const bool done = t.step_done != 0;
    if (t.finished) return false;
    // An open object panel hides the arrow, except in the steps whose target is shown with that
    // panel.
    if (view.current_view == VIEW_GAME_OBJECT_PANEL && step != 8 && step != 10 && step != 11 &&
        step != 12)
        return false;
    // Gives true so that it can end a chain of conditions: in cond && at(x, y) the point is set
    // only when the conditions hold.
    auto at = [&](int32_t ax, int32_t ay) {
        x = ax;
        y = ay;
        return true;
    };
    switch (step) {
        case 2:
            return mode != kKeepPlacing && !done && at(120, 515);
        case 5:
            return t.page == 0 && mode != kGranaryPlacing && !done && at(60, 515);
        case 8:
            return t.page == 0 && local_record().rations_shown != kRationsLesson &&
                   object_panel_shows(kGranaryPanel) && at(395, 570);
        case 10:
            return local_record().ui_word_20 != kTaxLesson && object_panel_shows(kKeepPanel) &&
                   at(442, 535);
        case 11:
            return t.page == 1 && !done && at(735, 528);
        case 12:
            return object_panel_shows(kReportsPanel) && at(305, 480);
        case 16:
            return at(120, 550);
        case 17:
            if (done) return false;
            // The arrow leads in two moves, first to the button of the right building page and
            // then to the building, and goes while one is being placed.
            if (kind != kIndustryPage) return at(68, 582);
            return mode == 0 && at(120, 518);
        case 21:
            if (done) return false;
            if (kind != kFoodPage) return at(105, 582);
            return mode == 0 && at(77, 515);
        case 23:
            return at(727, 570);
        case 24:
            if (kind != kTownPage) return at(140, 582);
            return mode == 0 && at(40, 515);
        default:
            return false;
    }
}

int32_t tutorial_arrow_phase(uint32_t time) {
    TutorialState& t = tutorial;
    // Each phase lasts 60 ms, so 130 ms after the start it is phase 2. From 600 ms on the cycle
    // starts again at the time given, and whatever ran over is dropped.
    int32_t phase = int32_t(time - t.arrow_phase_start) / kArrowFrameMs;
    if (phase >= kArrowFrames) {
        t.arrow_phase_start = time;
        phase = 0;
    }
    return phase;
}

const char* tutorial_speech_name(int32_t row, int32_t page) {
    // Built once: the table of 40 rows by 3 names that the steps, the refusals and the praise
    // read by row and page.
    static const auto table = [] {
        std::array<std::array<std::array<char, 32>, kSpeechColumns>, kSpeechRows> names{};
        for (int32_t r = 0; r < kSpeechRows; ++r) {
            // Rows beyond the steps hold refusals and praise with a single line each, so row 36
            // gives Tutorial_37.wav.
            const int32_t pages = r < kTutorialSteps ? TUTORIAL_PAGES[size_t(r)] : 1;
            for (int32_t c = 0; c < kSpeechColumns; ++c) {
                char* out = names[size_t(r)][size_t(c)].data();
                // Row 2 has three pages and gives Tutorial_3a.wav to Tutorial_3c.wav; row 0 has
                // one, so its name has no letter and its other two places are Null.wav.
                if (c >= pages)
                    std::snprintf(out, 32, "Null.wav");
                else if (pages == 1)
                    std::snprintf(out, 32, "Tutorial_%d.wav", r + 1);
                else
                    std::snprintf(out, 32, "Tutorial_%d%c.wav", r + 1, char('a' + c));
            }
        }
        return names;
    }();
    if (row < 0 || row >= kSpeechRows || page < 0 || page >= kSpeechColumns) return "Null.wav";
    // Points into the static table, so the name stays valid and the caller does not free it.
    return table[size_t(row)][size_t(page)].data();
}

bool tutorial_speech_exists(const char* path) {
    const bool found = FileManager::file_exists(path);
    tutorial.speech_missing = found ? 0 : 1;
    return found;
}

void settle_tutorial_town(int32_t player) {
    if (player < 1 || player > 8) return;
    PlayerRecord& r = players[player];
    // The copies are set together so that they agree: tutorial_check_step reads ui_word_32 and
    // tutorial_point_at reads ui_word_20.
    r.tax_level = r.ui_word_20 = r.ui_word_32 = kSettledTax;
    r.food_rations = r.rations_shown = r.rations_shown2 = kSettledRations;
    r.popular = kFullPopularity;
    // Only the shortfall is added: a store of 30 gets 45 meat, and one of 75 or more is left as it
    // is.
    if (r.food_in_store < kFoodForLessons)
        structure_table.store_goods(player, GOODS_MEAT, kFoodForLessons - r.food_in_store);
}
