#pragma once
// Views: the program's screens. Each is a record with an id and three callbacks (enter once after
// it became current, redraw after entering and whenever a full redraw is asked for, frame every
// frame), linked at the head of view_list and found by id.
#include <cstdint>

using ViewCallback = void (*)();

struct View {
    int32_t id;
    View* next;
    ViewCallback enter;
    ViewCallback redraw;
    ViewCallback frame;

    // Links the view at the head of view_list (the owners call these at start-up).
    static void register_view(View& view, int32_t id, ViewCallback enter, ViewCallback redraw,
                              ViewCallback frame);
    static void register_id_only(View& view, int32_t id);
    // Unlinks a view whose storage ends before the program does (tests).
    static void unregister_view(View& view);
};

extern View* view_list;
// Set by a switch: the current view runs its enter callback once.
extern int32_t view_entered;
// Set by a switch and by anyone who wants a full interface redraw (view_redraw_request).
extern int32_t view_redraw_request;

// Runs the current view's callbacks; view 0 draws its notice while a redraw is due.
void run_current_view();
void draw_no_view_notice();
// Registers the built-in view 0 and the views of the interface's own screens.
void register_interface_views();
