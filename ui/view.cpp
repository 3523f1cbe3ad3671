/*
 * Keeps the linked list of views and runs the callbacks of the one whose id the screen manager
 * holds as current. Registering adds a record to the list, and the run walks it, using two shared
 * flags to decide whether enter and redraw are due. The list holds the callers' own records, so a
 * view must be unlinked before its storage ends.
 */
#include "ui/view.h"

#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "ui/screen_manager.h"

View* view_list;
int32_t view_entered;
int32_t view_redraw_request;

namespace {
View no_view;
constexpr int32_t kNoticeWidth = 400, kNoticeHeight = 40;
constexpr int32_t kCaptionColour = 0xC2F0EB;
}  // namespace

void View::register_view(View& view, int32_t id, ViewCallback enter, ViewCallback redraw,
                         ViewCallback frame) {
    view.id = id;
    view.enter = enter;
    view.redraw = redraw;
    view.frame = frame;
    // Registering a view again (the views are set up once more) only renews its callbacks:
    // linking it a second time would close the list into a ring that no walk leaves.
    for (const View* v = view_list; v; v = v->next)
        if (v == &view) return;
    view.next = view_list;
    view_list = &view;
}

void View::unregister_view(View& view) {
    // The walk holds the address of the pointer that leads to each view, so the head and a later
    // view are unlinked in the same way. A view that is not in the list changes nothing.
    for (View** link = &view_list; *link; link = &(*link)->next) {
        if (*link != &view) continue;
        *link = view.next;
        view.next = nullptr;
        return;
    }
}

void View::register_id_only(View& view, int32_t id) {
    register_view(view, id, nullptr, nullptr, nullptr);
}

void register_interface_views() {
    View::register_id_only(no_view, VIEW_NONE);
}

void run_current_view() {
    const int32_t current = screen_manager.current_view;
    for (View* v = view_list; v; v = v->next) {
        if (v->id != current) continue;
        if (v->id == VIEW_NONE) {
            if (view_redraw_request) draw_no_view_notice();
            continue;
        }
        // Enter comes before redraw, so a view can set itself up before it is first drawn.
        if (view_entered && v->enter) v->enter();
        if ((view_entered || view_redraw_request) && v->redraw) v->redraw();
        if (v->frame) v->frame();
    }
    // Cleared after the walk even when no view matched, so a request lasts for one run only.
    view_entered = 0;
    view_redraw_request = 0;
}

void draw_no_view_notice() {
    const int32_t x = (display.width - kNoticeWidth) / 2;
    const int32_t y = (display.height - kNoticeHeight) / 2;
    draw2d.to_map_buffer = 0;
    draw2d.fill_rect(x, y, x + kNoticeWidth - 1, y + kNoticeHeight - 1, colour_dark_grey);
    text_resources.draw_string("No views have been found.", x, y + 8, kNoticeWidth, kCaptionColour,
                               FONT_LARGE, 0);
}
