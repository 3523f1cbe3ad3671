#include "frontend/help_file_chooser.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include <strings.h>

#include "engine/files/file_manager.h"
#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/text/edit_boxes.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "frontend/help_viewer.h"
#include "ui/controls.h"
#include "ui/popup_panels.h"

namespace {

constexpr int32_t kCaption = 0xC2F0EB, kLit = 0xCCFAFF;
constexpr int32_t kNameField = 2;  // the file-name field: no path characters are typed into it
constexpr int32_t kRowX = 20, kRowY = 60, kRowW = 440, kRowH = 19, kRowStep = 20;
constexpr int32_t kArrowX = 465, kButtonY = 345;
constexpr const char* kSaveExtension = ".hlp";
constexpr int32_t kChoices = 200;
constexpr int32_t kInset = 22;  // the frame's width

struct Chooser {
    HelpFileKind kind = HELP_FILE_PICTURE;
    HelpFileChosen chosen = nullptr;
    std::array<char, 64> title{};
    std::array<HelpName, kChoices> names{};
    int32_t count = 0;
    int32_t top = 0;
};
Chooser chooser;

// The listing strips the extension; the records name their files whole.
void list_files(const char* pattern, const char* extension) {
    file_manager.list_folder(pattern);
    chooser.count = 0;
    for (int32_t i = 0; i < file_manager.list_count && chooser.count < kChoices; ++i)
        std::snprintf(chooser.names[size_t(chooser.count++)].data(), kHelpNameBytes, "%s%s",
                      file_manager.list_name(i), extension);
}

int32_t max_top() {
    return std::max(0, chooser.count - kChooserRows);
}

void choose(const char* name) {
    const HelpFileChosen chosen = chooser.chosen;
    chooser.chosen = nullptr;
    popup_stack.close_all();
    if (chosen && name && name[0]) chosen(name);
}

// The typed page name, with the pages' extension when it has none.
std::string typed_page_name() {
    std::string name = edit_boxes.field_text(kNameField);
    const size_t n = std::strlen(kSaveExtension);
    if (!name.empty() &&
        (name.size() < n || strcasecmp(name.c_str() + name.size() - n, kSaveExtension) != 0))
        name += kSaveExtension;
    return name;
}

void draw_chooser_control(int32_t id) {
    CurrentButton& b = current_button;
    const PanelCanvas c;
    const int32_t x = b.x + c.dx, y = b.y + c.dy;
    if (id >= 0 && id < kChooserRows) {
        const int32_t i = chooser.top + id;
        b.disabled = i < chooser.count ? 0 : 1;
        if (b.disabled) return;
        if (b.lit) draw2d.shade_rect(x, y, x + b.width - 1, y + b.height - 1, 6);
        text_resources.draw_text(chooser.names[size_t(i)].data(), x + 6, y + 2, 0,
                                 b.lit ? kLit : kCaption, FONT_SMALL, 0, 0);
        return;
    }
    if (id == CHOOSER_NAME) {
        b.disabled = chooser.kind == HELP_FILE_SAVE ? 0 : 1;
        if (b.disabled) return;
        draw2d.darken_rect(x, y, x + b.width - 1, y + b.height - 1);
        draw2d.draw_rect(x, y, x + b.width - 1, y + b.height - 1, colour_black);
        const char* text = edit_boxes.field_text(kNameField);
        text_resources.draw_text(text, x + 5, y + 6, 0, kLit, FONT_SMALL, 0, 0);
        std::string before(text);
        before.resize(size_t(std::clamp(edit_boxes.caret[kNameField], 0, int32_t(before.size()))));
        const int32_t at = x + 5 + text_resources.text_width(before.c_str(), FONT_SMALL);
        draw2d.fill_rect(at, y + 4, at, y + b.height - 5, colour_white);
        return;
    }
    if (id == CHOOSER_OK) {
        b.disabled = chooser.kind == HELP_FILE_SAVE ? 0 : 1;
        if (b.disabled) return;
    }
    draw2d.shade_rect(x, y, x + b.width - 1, y + b.height - 1, b.lit ? 8 : 20);
    draw2d.draw_rect(x, y, x + b.width - 1, y + b.height - 1, colour_black);
    const char* caption = id == CHOOSER_UP     ? "^"
                          : id == CHOOSER_DOWN ? "v"
                          : id == CHOOSER_OK   ? "OK"
                                               : "Cancel";
    text_resources.draw_text(caption, x, y + 6, b.width, b.lit ? kLit : kCaption, FONT_SMALL, 0, 0);
}

void draw_chooser(int32_t x, int32_t y, int32_t width, int32_t height) {
    const PanelCanvas c;
    // The page under it would show through the frame's shading and mix with the names.
    draw2d.fill_rect(x + c.dx + kInset, y + c.dy + kInset, x + c.dx + width - kInset - 1,
                     y + c.dy + height - kInset - 1, colour_black);
    text_resources.draw_text(chooser.title.data(), x + c.dx, y + c.dy + 20, width, kLit,
                             FONT_NORMAL, 0, 0);
    draw2d.draw_rect(x + c.dx + kRowX - 1, y + c.dy + kRowY - 1, x + c.dx + kRowX + kRowW,
                     y + c.dy + kRowY + kRowStep * kChooserRows, colour_grey);
    if (chooser.count == 0)
        text_resources.draw_text("(none)", x + c.dx + kRowX + 6, y + c.dy + kRowY + 2, 0, kCaption,
                                 FONT_SMALL, 0, 0);
}

constexpr Control chooser_button(int32_t kind, int32_t x, int32_t y, int32_t w, int32_t h,
                                 int32_t id) {
    return control_record(kind, x, y, w, h, on_help_chooser_control, id, draw_chooser_control, 0,
                          DRAW_KIND_PLAIN);
}

std::array<Control, kChooserRows + 6> chooser_records = [] {
    std::array<Control, kChooserRows + 6> r{};
    size_t n = 0;
    for (int32_t i = 0; i < kChooserRows; ++i)
        r[n++] = chooser_button(CONTROL_BUTTON, kRowX, kRowY + kRowStep * i, kRowW, kRowH, i);
    r[n++] = chooser_button(CONTROL_REPEAT_BUTTON, kArrowX, kRowY, 20, 20, CHOOSER_UP);
    r[n++] = chooser_button(CONTROL_REPEAT_BUTTON, kArrowX, kRowY + kRowStep * kChooserRows - 20,
                            20, 20, CHOOSER_DOWN);
    r[n++] = chooser_button(CONTROL_BUTTON, kRowX, kButtonY, 250, 27, CHOOSER_NAME);
    r[n++] = chooser_button(CONTROL_BUTTON, 290, kButtonY, 80, 27, CHOOSER_OK);
    r[n++] = chooser_button(CONTROL_BUTTON, 380, kButtonY, 100, 27, CHOOSER_CANCEL);
    r[n] = control_end();
    return r;
}();
ControlList chooser_list;

}  // namespace

void open_help_file_chooser(HelpFileKind kind, const char* title, HelpFileChosen chosen,
                            const char* start_name) {
    Chooser& c = chooser;
    c.kind = kind;
    c.chosen = chosen;
    c.top = 0;
    std::snprintf(c.title.data(), c.title.size(), "%s", title ? title : "");
    switch (kind) {
        case HELP_FILE_PICTURE:
            list_files("gfx\\*.tgx", ".tgx");
            break;
        case HELP_FILE_SOUND:
            list_files("fx\\*.wav", ".wav");
            break;
        default:
            c.count = help_viewer.list_sections(std::span(c.names));
            break;
    }
    popup_stack.open_popup(PANEL_HELP_FILE_CHOOSER);
    if (kind != HELP_FILE_SAVE) return;
    // The entry shows the name without the pages' extension, which the field cannot take.
    std::string name = start_name ? start_name : "";
    if (const size_t dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
    edit_boxes.begin_edit(kNameField);
    edit_boxes.set_text(name.c_str());
    edit_boxes.caret_to_end();
}

bool help_file_chooser_open() {
    return popup_stack.current == PANEL_HELP_FILE_CHOOSER;
}

void on_help_chooser_control(int32_t id) {
    Chooser& c = chooser;
    if (id >= 0 && id < kChooserRows) {
        const int32_t i = c.top + id;
        if (i >= c.count) return;
        if (c.kind != HELP_FILE_SAVE) return choose(c.names[size_t(i)].data());
        std::string name = c.names[size_t(i)].data();
        if (const size_t dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
        edit_boxes.begin_edit(kNameField);
        edit_boxes.set_text(name.c_str());
        edit_boxes.caret_to_end();
        return;
    }
    switch (id) {
        case CHOOSER_UP:
        case CHOOSER_DOWN:
            c.top = std::clamp(c.top + (id == CHOOSER_DOWN ? 1 : -1), 0, max_top());
            return;
        case CHOOSER_NAME:
            if (c.kind == HELP_FILE_SAVE)
                edit_boxes.begin_edit(kNameField), edit_boxes.caret_to_end();
            return;
        case CHOOSER_OK:
            if (c.kind == HELP_FILE_SAVE) choose(typed_page_name().c_str());
            return;
        default:
            c.chosen = nullptr;
            popup_stack.close_all();
            return;
    }
}

int32_t help_chooser_count() {
    return chooser.count;
}

const char* help_chooser_name(int32_t index) {
    return index >= 0 && index < chooser.count ? chooser.names[size_t(index)].data() : "";
}

void register_help_file_chooser() {
    chooser_list.init(chooser_records);
    PanelDescriptor::attach(PANEL_HELP_FILE_CHOOSER, draw_chooser, chooser_list);
}
