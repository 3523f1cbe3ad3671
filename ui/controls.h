#pragma once
// Control lists: every clickable or drawable element of a screen is a Control record in a static
// table ended by CONTROL_END. A ControlList binds one table and runs it in passes (input, draw,
// reset, late draw). Each view owns one list through view_control_set; each popup panel owns one
// through its descriptor. Behaviour is chosen by the kind number, the flags and the callbacks of
// each record; nothing is allocated.
#include <array>
#include <cstdint>
#include <span>

// Kinds (the low 23 bits of a control's word).
inline constexpr int32_t CONTROL_ROUTINE = 0;
inline constexpr int32_t CONTROL_SCROLL_ROUTINE = 1;
inline constexpr int32_t CONTROL_REPEAT_BUTTON = 2;
inline constexpr int32_t CONTROL_BUTTON = 3;
inline constexpr int32_t CONTROL_RIGHT_BUTTON = 4;
inline constexpr int32_t CONTROL_HSCROLL = 5;
inline constexpr int32_t CONTROL_VSCROLL = 6;
inline constexpr int32_t CONTROL_LEAVE_HOOK = 7;
inline constexpr int32_t CONTROL_SLIDE_MARK = 8;
inline constexpr int32_t CONTROL_POPUP_STOP = 9;
inline constexpr int32_t CONTROL_RELEASE_BUTTON = 10;
inline constexpr int32_t CONTROL_PANEL_GROUP = 100;
inline constexpr int32_t CONTROL_PANEL_STOP = 101;
inline constexpr int32_t CONTROL_END = 102;
inline constexpr int32_t CONTROL_STOP = 103;

// Flags above the kind.
inline constexpr int32_t CONTROL_KIND_MASK = 0x7FFFFF;
inline constexpr int32_t CONTROL_LATE = 0x800000;
inline constexpr int32_t CONTROL_GROUP = 0x1000000;
inline constexpr int32_t CONTROL_MEMBER = 0x2000000;
inline constexpr int32_t CONTROL_ALTERNATIVE = 0x4000000;
inline constexpr int32_t CONTROL_ALTERNATIVE_HEAD = 0x8000000;
inline constexpr int32_t CONTROL_SUBGROUP = 0x10000000;
inline constexpr int32_t CONTROL_HAS_SUBGROUPS = 0x20000000;
constexpr int32_t CONTROL_SUBGROUP_HEADER = CONTROL_GROUP | CONTROL_SUBGROUP;
constexpr int32_t CONTROL_GROUP_WITH_SUBGROUPS = CONTROL_GROUP | CONTROL_HAS_SUBGROUPS;
// A control whose x is this takes its position from the layout table; its y is the layout id.
constexpr int32_t CONTROL_LAYOUT_PLACED = INT32_MIN;
// The picture word asks for the pixel-exact hit test.
constexpr int32_t PICTURE_PIXEL_TEST = 0x40000000;

enum : int32_t {
    DRAW_KIND_NONE = 0,
    DRAW_KIND_PLAIN = 1,
    DRAW_KIND_WHEEL = 2,
    DRAW_KIND_PICTURE = 3,
    DRAW_KIND_SCROLL_BAR = 4,
};

// What a scroll bar asks of its owner.
enum ScrollCode : int32_t {
    SCROLL_FILL_RANGE = 1,  // the owner fills range and position
    SCROLL_STEPPED = 2,     // the track was clicked and the position stepped
    SCROLL_DRAGGED = 3,     // the thumb was grabbed or moved
    SCROLL_FRAME = 4,       // every input pass
    SCROLL_WHEEL_AWAY = 5,
    SCROLL_WHEEL_TOWARD = 6,
    SCROLL_STEP_SIZE = 7,  // the owner may change the step of a track click
};

using ControlAction = void (*)(int32_t argument);
using ScrollAction = void (*)(int32_t argument, int32_t code, int32_t* min, int32_t* max,
                              int32_t* position_or_step);
using ControlDraw = void (*)(int32_t argument);
using ScrollDraw = void (*)(int32_t argument, int32_t thumb_offset, int32_t position,
                            int32_t thumb_length, int32_t dragging);

struct ControlList;

struct Control {
    int32_t kind_word;  // negative: every pass skips the record
    int32_t x;          // CONTROL_LAYOUT_PLACED: the layout table places it (id in y)
    int32_t y;
    int32_t width;
    int32_t height;
    ControlAction action;
    ScrollAction scroll_action;
    int32_t argument;  // handed to the callbacks; kinds 100 and 101: a bottom-panel kind
    ControlDraw draw;
    ScrollDraw scroll_draw;
    int32_t picture;  // button picture row (| PICTURE_PIXEL_TEST); scroll bars: least thumb;
                      // group headers: the member count
    int32_t draw_kind;
    int32_t sub_panel;
    int16_t help_id;      // help tip table row, 0 none; -1 with hover_sound -1: neither
    int16_t hover_sound;  // 1 plays effect 136, 2..7 effect 127 + code
    int16_t layout_id;    // -1 none
    int16_t hovered;
    int16_t pressed;
    int16_t hidden;
    int32_t disabled;
    int32_t first_time;    // buttons: time of the press; scroll bars: range minimum
    int32_t last_time;     // buttons: time of the last repeat step; scroll bars: range maximum
    int32_t count;         // buttons: repeat count; scroll bars: position
    int32_t grab;          // scroll bars: grab offset, -1000 idle; pictures: the hit datum
    int32_t repeat_delay;  // auto-repeat buttons: ms between repeat steps (0: the usual step)
    ControlList* list;

    int32_t kind() const { return kind_word & CONTROL_KIND_MASK; }
    bool has_help_word() const { return !(help_id == -1 && hover_sound == -1); }
    int32_t handle_input();
    void draw_control();
    void reset_state();
    // A scroll bar asks its owner for its range and position (nothing for other controls).
    void fill_range();

private:
    int32_t fire(bool keep_count);
    int32_t scroll_input();
    void clamp_range();
};

// Records as the tables write them.
constexpr Control control_record(int32_t kind_word, int32_t x, int32_t y, int32_t width,
                                 int32_t height, ControlAction action, int32_t argument,
                                 ControlDraw draw, int32_t picture, int32_t draw_kind,
                                 int16_t help_id = 0, int16_t hover_sound = 0) {
    Control c{};
    c.kind_word = kind_word, c.x = x, c.y = y, c.width = width, c.height = height;
    c.action = action, c.argument = argument, c.draw = draw, c.picture = picture;
    c.draw_kind = draw_kind, c.help_id = help_id, c.hover_sound = hover_sound;
    return c;
}
constexpr Control control_routine(ControlAction routine, int32_t argument = 0) {
    return control_record(CONTROL_ROUTINE, 0, 0, 0, 0, routine, argument, nullptr, 0,
                          DRAW_KIND_NONE);
}
constexpr Control control_special(int32_t kind_word, int32_t argument = 0, int32_t sub_panel = 0) {
    Control c =
        control_record(kind_word, 0, 0, 0, 0, nullptr, argument, nullptr, 0, DRAW_KIND_NONE);
    c.sub_panel = sub_panel;
    return c;
}
constexpr Control control_end() {
    return control_special(CONTROL_END);
}
constexpr Control control_scroll_bar(int32_t kind, int32_t x, int32_t y, int32_t width,
                                     int32_t height, ScrollAction action, int32_t argument,
                                     ScrollDraw draw, int32_t least_thumb) {
    Control c = control_record(kind, x, y, width, height, nullptr, argument, nullptr, least_thumb,
                               DRAW_KIND_SCROLL_BAR);
    c.scroll_action = action, c.scroll_draw = draw;
    return c;
}

// The record the framework fills for draw callbacks and during input.
struct CurrentButton {
    int32_t x, y, width, height;
    int32_t lit;  // pressed or hovered
    int32_t picture;
    int32_t tint;  // 0..32 while the bottom panel slides
    int32_t disabled;
    int32_t hit;  // the frame a picture callback drew (negative: the mask file's)
    int32_t taken;
    int32_t pressed;
    int32_t repeat_count;
    // Set by an auto-repeat button's action to slow its repeats (ms between steps).
    int32_t repeat_delay;
};
extern CurrentButton current_button;
// The plain boxed button of the menus and dialogs: the current button's box, shaded lighter
// while lit, and a text's caption centred `text_dy` pixels below its top in the given colour.
void draw_caption_box(int32_t group, int32_t index, int32_t text_dy, int32_t colour);
// The same box in the menus' colours: the caption lighter while pressed; a greyed button never
// looks pressed and shows its caption in grey.
void draw_menu_caption_box(int32_t group, int32_t index, int32_t text_dy, bool greyed = false);
// The plain scroll bar of the lists and pages: a shaded track and a framed thumb, darker while
// it is dragged.
void draw_shaded_scroll_bar(int32_t argument, int32_t thumb_offset, int32_t position,
                            int32_t thumb_length, int32_t dragging);

struct ControlList {
    std::span<Control> table;
    int32_t origin_x;
    int32_t origin_y;
    int32_t hold_time;  // ms after which a pressed state lapses
    // Set when activated: the scroll bars ask their owners for their ranges in the next input
    // pass (kRefreshAtDraw after it) and in the drawing that follows it, which clears it.
    int32_t refresh;
    int32_t slide_offset;
    // Hover help: phase 0 idle, 1 waiting, 2 showing a tooltip.
    int32_t hover_phase;
    int32_t hover_x, hover_y;
    int32_t tip_x, tip_y;
    int32_t tip_group, tip_index;
    uint32_t hover_start;
    Control* tip_control;
    Control* help_control;
    Control* sound_control;
    int32_t sound_played;

    void init(std::span<Control> records);
    void walk(int32_t mode);
    void handle_input();
    void apply_layout(int32_t alternative);
    // After the draw pass: the hovered help control becomes a help-line request or a tooltip.
    void update();

private:
    bool run_record(size_t i, int32_t mode);
    void walk_records(int32_t mode);
};
inline constexpr int32_t kRefreshAtDraw = 2;

enum : int32_t { WALK_INPUT = 0, WALK_DRAW = 1, WALK_RESET = 2, WALK_LATE_DRAW = 3 };

struct ControlLayoutRow {
    int32_t x;
    int32_t y;
    int32_t id;
    const char* name;
};

struct ControlLayoutTable {
    std::span<const ControlLayoutRow> rows;
    // The default position of a layout id; (0, 0, shown) for an unknown one. Only the default
    // positions exist: nothing asks for another alternative.
    void lookup(int32_t id, int32_t& x, int32_t& y, int32_t& hidden, int32_t alternative) const;
};
extern const std::array<ControlLayoutRow, 291> control_layout_rows;

struct BottomPanelSlide {
    int32_t active;
    int32_t clip_left;
    int32_t clip_right;
    int32_t distance;
    int32_t offset;
    int32_t direction;  // +1 or -1
    uint32_t start_time;
    int32_t duration;
    int32_t percent;

    void start(int32_t duration_ms);
    void step();
};

struct ViewListPair {
    int32_t view_id;  // -1 ends the table
    ControlList* list;
};

struct ViewControlSet {
    std::span<const ViewListPair> view_lists;
    ControlList* active_list;
    ControlLayoutTable layout_table;
    int32_t origin_x;  // where the 800x600 layout sits on the screen
    int32_t origin_y;
    BottomPanelSlide slide;
    int32_t mouse_on_control;

    void init(int32_t clip_left, int32_t clip_right);
    void install(std::span<const ViewListPair> lists, ControlLayoutTable layout);
    void activate_for_view(int32_t view_id);
};
extern ViewControlSet view_control_set;

// A held auto-repeat button fires on the counts this table flags.
extern const std::array<bool, 100> repeat_schedule;

// Actions for the tables.
void clear_control_flag(int32_t);
void request_quit(int32_t);

// The clock the interface compares its stored times with; tests replace it.
using InterfaceClock = uint32_t (*)();
extern InterfaceClock interface_clock;
inline uint32_t interface_now() {
    return interface_clock();
}
