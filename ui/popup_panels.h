#pragma once
// Popup panels: framed boxes drawn over a view (menus, option pages, confirm boxes, lists, help
// pages, the drop-down slider, the power points bar). Each is described by a PanelDescriptor;
// three layers show at most one panel each: the main layer for menus and dialogs, the middle one
// for the power points bar, the top one for the drop-down and the announcement. The popup stack
// keeps the main layer's history so that the back step reopens the previous popup.
#include <array>
#include <cstdint>

#include "ui/controls.h"

enum : int32_t {
    PANEL_FLAG_FILL = 0x1,
    PANEL_FLAG_TITLE = 0x2,
    PANEL_FLAG_DRAGGABLE = 0x4,
    PANEL_FLAG_DARKEN = 0x8,
    PANEL_FLAG_ROUNDED_DARKEN = 0x10,
    PANEL_FLAG_HELP_PAGE = 0x20,
    PANEL_FLAG_ROUNDED_FILL = 0x80,
    PANEL_FLAG_ROUNDED_OUTLINE = 0x100,
    PANEL_FLAG_FRAMED = 0x200,
    PANEL_FLAG_GROWS = 0x400,
    PANEL_FLAG_CONTROLS_ONLY = 0x800,
    PANEL_FLAG_PASS_THROUGH = 0x1000,
};

enum : int32_t {
    PANEL_DEBUG_TOTALS = 1,
    PANEL_DEBUG_CHIMP = 2,
    PANEL_DEBUG_ZONES = 3,
    PANEL_DEBUG_NETWORK = 4,
    PANEL_GAME_MENU = 5,
    PANEL_LOAD_LIST = 9,
    PANEL_SAVE_LIST = 10,
    PANEL_CONFIRM = 11,
    PANEL_LOAD_SAVE_PROGRESS = 14,
    PANEL_HELP_PAGE = 15,
    PANEL_NETWORK_CONNECT = 17,
    PANEL_NETWORK_SESSIONS = 18,
    PANEL_ANNOUNCEMENT = 19,
    PANEL_NETWORK_WAIT = 21,
    PANEL_DROPDOWN = 23,
    PANEL_CHOICE_LIST = 24,
    PANEL_HELP_BRIEFING = 26,
    PANEL_HELP_LARGE = 28,
    PANEL_CONFIRM_WIDE = 29,
    PANEL_PLAYER_NAME_ENTRY = 36,
    PANEL_FRONT_END_OPTIONS_MENU = 44,
    PANEL_POWERS = 130,
    PANEL_DEBUG_SPLINTER = 200,
    PANEL_DEBUG_SECTORS = 201,
    PANEL_DEBUG_AI = 203,
};

constexpr int32_t kPanelCentred = -1;

using PanelDraw = void (*)(int32_t x, int32_t y, int32_t width, int32_t height);

struct PanelDescriptor {
    int32_t id;
    int32_t x, y;  // in the 800x600 layout; kPanelCentred centres
    int32_t width, height;
    int32_t flags;
    int32_t colour;  // a 16-bit colour, or a colour kind 1..9
    PanelDraw draw;
    ControlList* list;
    PanelDescriptor* next;

    static void register_panel(PanelDescriptor& descriptor);
    static PanelDescriptor* find(int32_t id);
    // Gives a registered panel its contents: the draw callback and the control list.
    static void attach(int32_t id, PanelDraw draw, ControlList& list);
};
extern PanelDescriptor* panel_descriptor_list;
// The descriptors of every panel, registered at start-up.
void register_panel_descriptors();
// The default layout for every registered descriptor's list.
void apply_panel_list_layouts();

enum : int32_t { PANEL_LAYER_MAIN = 0, PANEL_LAYER_TOP = 1, PANEL_LAYER_MIDDLE = 2 };

struct PanelManager {
    int32_t kind;
    PanelDescriptor panel;  // the open panel's copy; x, y become its screen position
    int32_t open_id;        // -1 none
    int32_t dragging;
    int32_t grab_x, grab_y;
    // Drop-down slider and choice list state.
    int32_t range_min, range_max;
    int32_t label_group, label_index;
    int32_t position;
    int32_t* target32;
    int16_t* target16;
    void (*callback)(int32_t);
    int32_t entry_count;
    int32_t open_step;  // 0..32
    int32_t closing;
    uint32_t open_time;
    int32_t busy;  // took the mouse this frame; -1 from an action: give it back
    int32_t mouse_over;

    void init(int32_t layer_kind);
    // Opens a registered panel (id >= 0) or closes the layer (-1). An id without a descriptor
    // opens nothing.
    void open_panel(int32_t id, bool keep_history);
    void open_panel_at(int32_t id, int32_t x, int32_t y);
    void show_panel_now(int32_t id);
    void drag_panel();
    void draw_open_panel();
    bool open_panel_rect(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const;

private:
    bool take_descriptor(int32_t id, bool keep_history);
    void start_open();
    void draw_panel_frame(int32_t x, int32_t y, int32_t width) const;
};

extern PanelManager panel_manager;         // main layer
extern PanelManager panel_manager_layer1;  // top layer
extern PanelManager panel_manager_layer2;  // middle layer

// Routines of panel lists.
void close_top_on_outside_click(int32_t);
void close_main_on_outside_click(int32_t);
void pick_choice(int32_t entry);
// For an action that opened or closed a popup: the click is spent, so that neither the next
// popup's controls nor the map under the closed one take it too.
void spend_panel_click();

constexpr int32_t kPopupHistory = 5;

struct PopupStack {
    int32_t confirm_purpose;
    int32_t current;                             // 0 none
    std::array<int32_t, kPopupHistory> history;  // newest first
    int32_t saved_field;
    int32_t redraw_on_close;

    void init();
    void open_popup(int32_t id);
    void close_all();
    void close_current();
    void clear_history() { history = {}; }
    void go_back();
};
extern PopupStack popup_stack;

// Where a popup's contents are drawn. Over a map view the window shows the map buffer from the
// view's offset, so the panel's frame is drawn there and so must everything inside it be; the
// screen surface would stay hidden under the map. While it lives, 2D drawing, text and sprites
// go to the panel's target; add dx, dy to screen coordinates. The targets it found are put back
// when it goes.
class PanelCanvas {
public:
    PanelCanvas();
    ~PanelCanvas();
    PanelCanvas(const PanelCanvas&) = delete;
    PanelCanvas& operator=(const PanelCanvas&) = delete;
    int32_t dx = 0, dy = 0;

private:
    int32_t kept_text_, kept_buffer_, kept_sprites_;
};
