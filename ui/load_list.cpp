#include "ui/load_list.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/files/file_manager.h"
#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "net/chore.h"
#include "net/game_setup.h"
#include "net/net_session.h"
#include "net/network_saves.h"
#include "ui/controls.h"
#include "ui/popup_panels.h"

LoadList load_list;

namespace {

constexpr int32_t kLitColour = 0xCCFAFF, kCaptionColour = 0xC2F0EB, kGreyColour = 0x7F7F7F;
constexpr int32_t kMenuGroup = 74;
constexpr int32_t kNameHeader = 27, kDateHeader = 28;
constexpr int32_t kLoadButton = 2, kBackButton = 17, kUpArrow = -1, kDownArrow = -2;
constexpr int32_t kArrowX = 651, kUpArrowY = 34, kDownArrowY = 357, kArrowSize = 20;
constexpr int32_t kNameWidth = 195, kDateX = 208;
constexpr int32_t kLoadListPanel = 9;

bool network_game() {
    return net_session.in_network_game();
}

// The list position of a visible row, -1 past the end.
int32_t position_of_row(int32_t row) {
    const int32_t position = load_list.scroll_row + row;
    return row >= 0 && row < kFileRows && position < load_list.file_count ? position : -1;
}

// A network save may be loaded only while no other machine reported it missing or different.
bool position_available(int32_t position) {
    return !network_game() || save_list_loadable[size_t(position)] != 0;
}

int32_t selected_position() {
    return position_of_row(load_list.selected_row);
}

void draw_load_panel(int32_t x, int32_t y, int32_t, int32_t) {
    text_resources.draw_text_id(kMenuGroup, kNameHeader, x + kFileRowX + 4, y + 36, 0,
                                kCaptionColour, FONT_SMALL, 0);
    text_resources.draw_text_id(kMenuGroup, kDateHeader, x + kFileRowX + kDateX, y + 36, 0,
                                kCaptionColour, FONT_SMALL, 0);
}

// One file: its name cut to its column and its date and time, grey when it cannot be loaded.
void draw_file_row(int32_t row) {
    const CurrentButton& b = current_button;
    const int32_t position = position_of_row(row);
    if (position < 0) return;
    const int32_t colour = !position_available(position)            ? kGreyColour
                           : row == load_list.selected_row || b.lit ? kLitColour
                                                                    : kCaptionColour;
    text_resources.draw_string_clipped(load_list.names[size_t(position)].data(), b.x + 8, b.y + 3,
                                       kNameWidth, colour, FONT_SMALL);
    const uint32_t stamp = uint32_t(load_list.dates[size_t(position)]);
    const uint32_t date = stamp >> 16, time = stamp & 0xFFFF;
    char text[32];
    std::snprintf(text, sizeof text, "%02u/%02u/%02u %02u:%02u", date & 31, (date >> 5) & 15,
                  ((date >> 9) + 80) % 100, time >> 11, (time >> 5) & 63);
    text_resources.draw_string(text, b.x + kDateX, b.y + 3, 0, colour, FONT_SMALL, 0);
}

void draw_list_button(int32_t id) {
    CurrentButton& b = current_button;
    const int32_t position = selected_position();
    const bool enabled = id != kLoadButton || (position >= 0 && position_available(position));
    if (!enabled) b.lit = 0;
    const int32_t colour = !enabled ? kGreyColour : b.lit ? kLitColour : kCaptionColour;
    if (id != kUpArrow && id != kDownArrow) return draw_caption_box(kMenuGroup, id, 7, colour);
    draw2d.to_map_buffer = 0;
    draw2d.shade_rect(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1, b.lit ? 8 : 20);
    draw2d.draw_rect(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1, colour_black);
    text_resources.draw_string(id == kUpArrow ? "^" : "v", b.x, b.y + 3, b.width, colour,
                               FONT_SMALL, 0);
}

constexpr Control list_button(int32_t kind, int32_t x, int32_t y, int32_t width, int32_t height,
                              int32_t id) {
    return control_record(kind, x, y, width, height, on_file_list_button, id, draw_list_button, 0,
                          DRAW_KIND_PLAIN);
}

constexpr Control file_row(int32_t row) {
    return control_record(CONTROL_BUTTON, kFileRowX, kFileRowY + kFileRowHeight * row,
                          kFileRowWidth, kFileRowHeight, on_load_list_row, row, draw_file_row, 0,
                          DRAW_KIND_PLAIN);
}

template <size_t... Rows>
constexpr std::array<Control, 5 + sizeof...(Rows)> load_records(std::index_sequence<Rows...>) {
    return {{
        list_button(CONTROL_REPEAT_BUTTON, kArrowX, kUpArrowY, kArrowSize, kArrowSize, kUpArrow),
        list_button(CONTROL_REPEAT_BUTTON, kArrowX, kDownArrowY, kArrowSize, kArrowSize,
                    kDownArrow),
        list_button(CONTROL_BUTTON, kLoadButtonX, kLoadButtonY, kListButtonWidth, kListButtonHeight,
                    kLoadButton),
        list_button(CONTROL_BUTTON, kLoadButtonX, kBackButtonY, kListButtonWidth, kListButtonHeight,
                    kBackButton),
        file_row(int32_t(Rows))...,
        control_end(),
    }};
}

auto load_list_records = load_records(std::make_index_sequence<kFileRows>{});
ControlList load_control_list;

}  // namespace

void list_saved_games(int32_t kind) {
    NetSession& n = net_session;
    if (kind != kLoadListPanel) return;  // the save list is not built yet
    if (network_game() && n.save_freeze) return popup_stack.close_all();
    char folder[kPathSize];
    user_saves_folder(folder, 1);
    file_manager.list_folder((std::string(folder) + (network_game() ? "*.msv" : "*.sav")).c_str());
    LoadList& l = load_list;
    l.file_count = std::clamp(file_manager.list_count, 0, kListSize);
    for (int32_t i = 0; i < l.file_count; ++i) {
        std::memcpy(l.names[size_t(i)].data(), file_manager.list_name(i), kPathSize);
        l.names[size_t(i)].back() = 0;
        l.dates[size_t(i)] = file_manager.dates[i];
    }
    l.scroll_row = 0;
    l.selected_row = l.file_count > 0 ? 0 : -1;
    if (network_game()) {
        // Every save counts as loadable until another machine reports its copy missing or
        // different.
        save_list_loadable.fill(0);
        std::fill_n(save_list_loadable.begin(), l.file_count, 1);
        save_list_count = l.file_count;
        for (int32_t i = 0; i < l.file_count; ++i) {
            n.chore_args.fill(0);
            n.chore_args[0] = i;
            n.issue_chore(CHORE_CHECK_SAVE_FILE);
        }
    }
    popup_stack.open_popup(kLoadListPanel);
}

void on_load_list_row(int32_t row) {
    if (position_of_row(row) >= 0) load_list.selected_row = row;
}

void on_file_list_button(int32_t id) {
    LoadList& l = load_list;
    if (id == kUpArrow) l.scroll_row = std::max(l.scroll_row - 1, 0);
    if (id == kDownArrow)
        l.scroll_row = std::clamp(l.scroll_row + 1, 0, std::max(l.file_count - kFileRows, 0));
    if (id == kBackButton) popup_stack.go_back();
    if (id != kLoadButton) return;
    const int32_t position = selected_position();
    if (position < 0 || !position_available(position)) return;
    const char* name = l.names[size_t(position)].data();
    // Not built here: loading outside network games runs in the progress box, which loads only
    // network saves so far.
    if (!network_game()) return;
    if (!file_manager.set_path_for_outside_name(FILE_TYPE_SAVES,
                                                (std::string(name) + ".msv").c_str()) ||
        !file_manager.current_file_exists())
        return;
    popup_stack.close_all();
    auto& saved = game_setup.save_name;
    saved.fill(0);
    std::strncpy(saved.data(), name, saved.size() - 1);
    net_session.issue_chore(CHORE_LOAD_GAME);
}

void register_load_list() {
    load_control_list.init(load_list_records);
    PanelDescriptor::attach(kLoadListPanel, draw_load_panel, load_control_list);
}
