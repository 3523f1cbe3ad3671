/*
 * Draws the network set-up's chat controls and answers their clicks. The drawing routines disable
 * their control before asking setup_chat_shown, so a hidden box leaves them disabled, and the
 * click handlers ask it again. The scroll offset is kept in net_session and the typed text in
 * edit_boxes; begin_setup_chat resets both on entering the set-up.
 */
#include "frontend/setup_chat_box.h"

#include <algorithm>

#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/text/edit_boxes.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "frontend/setup_panels.h"
#include "net/net_session.h"
#include "ui/chat_drawing.h"
#include "ui/controls.h"

namespace {

constexpr int32_t kLitColour = 0xCCFAFF;
constexpr int32_t kEntryTextX = 4, kEntryTextY = 5;
// The history's newest row, from the box's corner: its five rows go up from there and stay
// clear of the entry line below.
constexpr int32_t kNewestRowX = 6, kNewestRowY = 70;

void shade_button(const CurrentButton& b, int32_t level) {
    draw2d.to_map_buffer = 0;
    draw2d.shade_rect(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1, level);
    draw2d.draw_rect(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1, colour_black);
}

}  // namespace

bool setup_chat_shown() {
    return net_session.net_mode != NET_MODE_SKIRMISH_SETUP && !setup_covered_by_popup();
}

int32_t setup_chat_scroll() {
    return net_session.chat_scroll;
}

void begin_setup_chat() {
    net_session.chat_scroll = 0;
    edit_boxes.begin_edit(kSetupChatField);
    edit_boxes.clear_text();
}

void draw_setup_chat_history(int32_t) {
    CurrentButton& b = current_button;
    // Stays disabled even when shown: the history is drawn here but takes no press.
    b.disabled = 1;
    if (!setup_chat_shown()) return;
    shade_button(b, 20);
    draw_chat_history(b.x + kNewestRowX, b.y + kNewestRowY, net_session.chat_scroll);
}

void on_setup_chat_arrow(int32_t argument) {
    if (!setup_chat_shown()) return;
    int32_t& scroll = net_session.chat_scroll;
    // Argument -1 goes one line back, the other arrow one line forward. The clamp holds the ends:
    // at 15 a further step back leaves 15, at 0 a step forward leaves 0.
    scroll = std::clamp(scroll + (argument == -1 ? 1 : -1), 0, kSetupChatMostScroll);
}

void draw_setup_chat_arrow(int32_t argument) {
    CurrentButton& b = current_button;
    b.disabled = 1;
    if (!setup_chat_shown()) return;
    b.disabled = 0;
    draw_arrow_box(argument == -1);
}

void on_setup_chat_entry(int32_t) {
    if (!setup_chat_shown()) return;
    EditBoxes& e = edit_boxes;
    // A click while this field is already edited changes nothing; otherwise the caret would jump
    // to the end of the text.
    if (e.editing && e.active == kSetupChatField) return;
    e.begin_edit(kSetupChatField);
    e.caret_to_end();
}

void draw_setup_chat_entry(int32_t) {
    CurrentButton& b = current_button;
    b.disabled = 1;
    if (!setup_chat_shown()) return;
    b.disabled = 0;
    shade_button(b, 12);
    EditBoxes& e = edit_boxes;
    const int32_t font = e.font[size_t(kSetupChatField)];
    const char* text = e.field_text(kSetupChatField);
    const int32_t x = b.x + kEntryTextX, y = b.y + kEntryTextY;
    text_resources.draw_string(text, x, y, 0, kLitColour, font, 0);
    if (!e.editing || e.active != kSetupChatField) return;
    // The caret is a bar two pixels wide, placed after the measured width of the text before it.
    const int32_t caret =
        x + text_resources.text_width_n(text, e.caret[size_t(kSetupChatField)], font);
    draw2d.fill_rect(caret, b.y + 3, caret + 1, b.y + b.height - 4, make_pixel(0xCC, 0xFA, 0xFF));
}
