// The help viewer's page engine: opening a page in its panel or view, the history, and the walk
// of the page text that places floating pictures, lays the text out around them and draws it.
#include "frontend/help_viewer.h"

#include <algorithm>
#include <cstring>

#include "engine/core/code_page.h"
#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/gfx/pixel_format.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/input/input.h"
#include "engine/text/text_resources.h"
#include "platform/os.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"
#include "ui/view.h"

HelpViewer help_viewer;

namespace {

constexpr int32_t kMargin = 25;  // left margin and the gap right of the text
constexpr int32_t kClosedTopRows = 4;
constexpr int32_t kLineGap = 2, kParagraphGap = 4;
constexpr int32_t kTabStep = 30;
constexpr int32_t kInlineGap = 3;
constexpr int32_t kFloatGap = 25;  // beside floating pictures, and rows above and below them
constexpr int32_t kHeightPadding = 5;
constexpr int32_t kTemporaryTop = 99;          // page picture i is temporary picture 99 - i
constexpr int32_t kLinkColour = 0x8BCF84;      // (132, 207, 139)
constexpr int32_t kSideTextColour = 0xC2F0EB;  // (235, 240, 194)
constexpr int32_t kSideWhite = 0xA4D2D7;       // colour 1 in the side modes: (215, 210, 164)
constexpr int32_t kTagColour = 0x0000FF;       // the editor's tag text: (255, 0, 0)

int32_t colour_value(const HelpColourRow& c) {
    return c.red | c.green << 8 | c.blue << 16;
}

// The text rectangle inside a panel's rectangle, by panel.
struct PanelMargins {
    int32_t panel, left, top, width_less, height_less;
};
constexpr PanelMargins kPanelMargins[] = {
    {PANEL_HELP_PAGE, 15, 13, 60, 65},      {PANEL_HELP_LARGE, 15, 13, 60, 65},
    {PANEL_HELP_BRIEFING, 10, 10, 45, 20},  {PANEL_HELP_SIDE, 0, 0, 0, 0},
    {PANEL_HELP_TEXT_EDIT, 10, 10, 45, 53},
};

// The full-screen view's page and text rectangles in the 800x600 layout.
constexpr int32_t kViewPageX = 80, kViewPageY = 60, kViewPageW = 640, kViewPageH = 480;
constexpr int32_t kViewTextX = 90, kViewTextY = 70, kViewTextW = 600, kViewTextH = 435;
constexpr int32_t kPreviewW = 664, kPreviewH = 291;

int32_t panel_in_use;  // the panel the viewer shows its page in, -1 the view

bool is_map_view_id(int32_t view) {
    return view == VIEW_MAP_EDITOR || view == VIEW_GAME || view == VIEW_GAME_OBJECT_PANEL;
}

bool valid_font(int32_t font) {
    return font >= FONT_FIRST && font <= FONT_LAST;
}

}  // namespace

// ---- Life of the viewer --------------------------------------------------------------------

void HelpViewer::construct() {
    platform::zero_memory(this, sizeof *this);
    clear_history();
    typing_limit = -1;
    hovered_unit = hovered_link = -1;
    page_height = -1;
    panel_in_use = -1;
    // The page-name table starts with the contents page; other rows are added as pages name
    // them.
    page_names = {};
    std::strcpy(page_names[0].data(), kHelpMainPage);
    page_name_count = 0;
    while (page_name_count < kHelpPageNames && page_names[size_t(page_name_count)][0] != 0)
        ++page_name_count;
}

void HelpViewer::clear_history() {
    history.fill(-1);
    current_page = -1;
}

void HelpViewer::push_history() {
    std::copy_backward(history.begin(), history.end() - 1, history.end());
    history[0] = current_page;
}

void HelpViewer::note_fault(const char* why) {
    page_fault = why;
}

void HelpViewer::open_panel_page(int32_t panel, int32_t page_mode, int32_t page) {
    if (!open) {
        open = 1;
        mode = page_mode;
        large_panel = panel == PANEL_HELP_LARGE ? 1 : 0;
        show_tags = editor = text_edit = 0;
        panel_dx = panel_dy = 0;
    } else if (panel == PANEL_HELP_PAGE && page == current_page && panel_in_use == panel) {
        return;
    }
    caret = 0;
    if (page < 0) return close();
    page_ready = 1;
    take_panel(panel);
    push_history();
    current_page = page;
    scroll = 0;
    reload_page();
}

void HelpViewer::take_panel(int32_t panel) {
    panel_in_use = panel;
    panel_manager.open_panel(panel, false);
    int32_t x = 0, y = 0, w = 0, h = 0;
    if (panel_manager.open_panel_rect(x, y, w, h)) set_page_rect(x, y, w, h);
}

void HelpViewer::open_text_box_panel() {
    take_panel(PANEL_HELP_TEXT_EDIT);
}

void HelpViewer::open_in_page_panel(int32_t page) {
    open_panel_page(PANEL_HELP_PAGE, HELP_MODE_PANEL, page);
}
void HelpViewer::open_in_panel_28(int32_t page) {
    open_panel_page(PANEL_HELP_LARGE, HELP_MODE_PANEL, page);
}
void HelpViewer::open_in_briefing_panel(int32_t page) {
    open_panel_page(PANEL_HELP_BRIEFING, HELP_MODE_SIDE, page);
}
void HelpViewer::open_scrolling(int32_t page) {
    open_panel_page(PANEL_HELP_SIDE, HELP_MODE_SIDE, page);
    redraw_pending = 1;
}

void HelpViewer::show(int32_t page) {
    if (open && mode == HELP_MODE_SIDE) return open_in_briefing_panel(page);
    if (open && mode == HELP_MODE_PANEL)
        return large_panel ? open_in_panel_28(page) : open_in_page_panel(page);
    ScreenManager& sm = screen_manager;
    if (!open) {
        return_view = sm.current_view;
        return_kind = sm.current_kind;
        return_sub = sm.sub_panel;
        refresh = 1;
        open = 1;
        mode = HELP_MODE_VIEW;
        large_panel = show_tags = editor = text_edit = preview_size = 0;
        panel_dx = panel_dy = 0;
    }
    caret = 0;
    if (page < 0) return close();
    page_ready = 1;
    panel_in_use = -1;
    sm.switch_screen(VIEW_HELP, 0);
    sm.sub_panel = editor ? 1 : 0;
    const int32_t ox = display.origin_x, oy = display.origin_y;
    page_x = ox + kViewPageX, page_y = oy + kViewPageY;
    page_w = kViewPageW, page_h = kViewPageH;
    set_inner_rect(ox + kViewTextX, oy + kViewTextY, preview_size ? kPreviewW : kViewTextW,
                   preview_size ? kPreviewH : kViewTextH);
    push_history();
    current_page = page;
    scroll = 0;
    reload_page();
}

void HelpViewer::back() {
    const int32_t page = history[0];
    std::copy(history.begin() + 1, history.end(), history.begin());
    history.back() = -1;
    if (page < 0) return close();
    // The page opens without going into the history again.
    const auto kept = history;
    show(page);
    history = kept;
}

void HelpViewer::close() {
    if (!open) return;
    clear_history();
    open = 0;
    ScreenManager& sm = screen_manager;
    if (text_edit) {
        panel_manager.open_panel(-1, false);
        string_slots.fill(nullptr);
        if (owner_text && owner_capacity > 0) {
            const int32_t n = std::min(page_length, owner_capacity);
            if (owner_wide) {
                std::copy_n(page_text.data(), n, static_cast<char16_t*>(owner_text));
            } else {
                CodePage::to_narrow(static_cast<char*>(owner_text), page_text.data(), n);
            }
        }
        view_entered = 1;
        view_redraw_request = 1;
        mode = HELP_MODE_VIEW;
    } else if (mode == HELP_MODE_PANEL || mode == HELP_MODE_SIDE) {
        panel_manager.open_panel(-1, false);
        string_slots.fill(nullptr);
        mode = HELP_MODE_VIEW;
    } else {
        // The map views keep a bottom-panel kind each, which the switch takes back.
        const int32_t view = return_view;
        if (view == VIEW_MAP_EDITOR) sm.editor_view_kind = return_kind;
        if (view == VIEW_GAME) sm.game_view_kind = return_kind;
        if (view == VIEW_GAME_OBJECT_PANEL) sm.object_view_kind = return_kind;
        sm.switch_screen(view, 0);
        if (!is_map_view_id(view)) sm.requested_kind = return_kind;
        sm.sub_panel = return_sub;
    }
    panel_in_use = -1;
    text_edit = editor = 0;
}

void HelpViewer::reload_page() {
    picture_count = 0;
    sound_count = 0;
    sound_reached.fill(0);
    page_height = -1;
    scroll = 0;
    if (!text_edit) {
        parse_page();
        load_page_pictures();
        if (page_fault && !editor) {
            // The reason goes before the page, in red, so that the reader sees why the page
            // stops short; the tail makes room for it when the page is full.
            const size_t n = std::strlen(page_fault);
            const size_t extra = n + 7;
            const size_t kept =
                std::min<size_t>(size_t(page_length), size_t(kHelpPageUnits - 1) - extra);
            std::copy_backward(page_text.begin(), page_text.begin() + kept,
                               page_text.begin() + kept + extra);
            size_t at = 0;
            for (char16_t u : {char16_t(HELP_CODE_COLOUR), char16_t(2), char16_t(HELP_CODE_COLOUR)})
                page_text[at++] = u;
            for (size_t i = 0; i < n; ++i)
                page_text[at++] = char16_t(uint8_t(page_fault[i]));
            page_text[at++] = HELP_CODE_PARAGRAPH;
            for (char16_t u : {char16_t(HELP_CODE_COLOUR), char16_t(1), char16_t(HELP_CODE_COLOUR)})
                page_text[at++] = u;
            page_length = int32_t(kept + extra);
            page_text[size_t(page_length)] = 0;
        }
    }
    caret = 0;
    reset_layout();
}

void HelpViewer::load_page_pictures() {
    // The page's pictures are the bank's temporary pictures, counted down from the top.
    sprite_bank.tgx_top = kTemporaryTop;
    sprite_bank.tgx_slots[size_t(kTemporaryTop)].top_used = 0;
    for (int32_t i = 0; i < picture_count; ++i)
        sprite_bank.load_tgx_temporary(picture_names[size_t(i)].data());
}

void HelpViewer::set_page_rect(int32_t x, int32_t y, int32_t w, int32_t h) {
    page_x = x, page_y = y, page_w = w, page_h = h;
    for (const PanelMargins& m : kPanelMargins) {
        if (m.panel != panel_in_use) continue;
        return set_inner_rect(x + m.left, y + m.top, w - m.width_less, h - m.height_less);
    }
    set_inner_rect(x, y, w, h);
}

void HelpViewer::set_inner_rect(int32_t x, int32_t y, int32_t w, int32_t h) {
    text_x = x, text_y = y, text_w = std::max(w, 0), text_h = std::max(h, 0);
}

int32_t HelpViewer::max_scroll() const {
    return std::max(page_height - text_h, 0);
}

void HelpViewer::scroll_by(int32_t pixels) {
    scroll = std::clamp(scroll + pixels, 0, max_scroll());
}

// ---- The page walk -------------------------------------------------------------------------

namespace {

// One walk of the page text: the placing pass lays the text out and places the next floating
// picture; the drawing pass draws the text and finds what is under the mouse.
class PageWalk {
public:
    PageWalk(HelpViewer& v, int32_t pass) : v_(v), drawing_(pass == 1) {}
    bool run();

    int32_t dx = 0, dy = 0;  // where the page's target lies against the screen

private:
    HelpViewer& v_;
    bool drawing_;
    int32_t row_ = 0, pen_ = 0, line_h_ = 0, font_ = kHelpDefaultFont;
    int32_t colour_ = 0, link_colour_ = kLinkColour, link_ = -1;
    bool centring_ = false, line_centred_ = false, line_empty_ = true, stopped_ = false;
    int32_t floating_seen_ = 0;
    // The first unit of every laid-out line, for the caret's steps up and down.
    static constexpr int32_t kLinesKept = 4096;
    std::array<int32_t, kLinesKept> line_starts_{};
    int32_t line_count_ = 1;
    int32_t cursor_ = 0;  // the unit the walk is at
    void step_caret_line();

    HelpLayoutRow& row() { return v_.rows[size_t(row_)]; }
    int32_t font_height(int32_t font) { return text_resources.font(font).height; }
    void store_slack();
    // The caret, while the editor is on, at the pen; the page scrolls to keep it in sight.
    void caret_here();
    void end_line(int32_t gap);
    void make_room(int32_t width);
    void word(int32_t start, int32_t end);
    void unit(int32_t index, int32_t width);
    // One glyph at the pen; `index` is the unit the mouse over it points at.
    void glyph(char16_t u, int32_t index, int32_t width, int32_t colour, bool underlined);
    // With the editor's symbols on, a record is laid out as its tag's text, like a word.
    void tag_text(int32_t index);
    // True when a floating picture was placed: the run ends and starts again.
    bool picture(int32_t index, int32_t align);
    bool floating_picture(int32_t picture, int32_t w, int32_t h, int32_t align);
    void finish();
    void start();
    bool record(int32_t i, char16_t code);
    int32_t colour_of(int32_t index) const;
};

int32_t PageWalk::colour_of(int32_t index) const {
    if (index < 0 || index >= kHelpColourCount) return colour_;
    if (index == 1 && v_.mode == HELP_MODE_SIDE) return kSideWhite;
    return colour_value(kHelpColourTable[size_t(index)]);
}

void PageWalk::caret_here() {
    if (!drawing_ || !v_.editor) return;
    help_draw_caret(v_.text_x + pen_ + row().slack / 2 + dx, v_.text_y + row_ - v_.scroll + dy,
                    line_h_);
    if (row_ < v_.scroll) v_.scroll = row_;
    if (row_ + line_h_ > v_.scroll + v_.text_h) v_.scroll = row_ + line_h_ - v_.text_h + 5;
}

void PageWalk::store_slack() {
    if (!drawing_) row().slack = int16_t(line_centred_ ? std::max(row().right - pen_, 0) : 0);
}

void PageWalk::end_line(int32_t gap) {
    store_slack();
    if (line_count_ < kLinesKept) line_starts_[size_t(line_count_++)] = cursor_;
    row_ += line_h_ + gap;
    while (row_ < kHelpLayoutRows && v_.rows[size_t(row_)].left == -1)
        ++row_;
    if (row_ >= kHelpLayoutRows) {
        // Past the last row the page is not laid out any further.
        row_ = kHelpLayoutRows - 1;
        stopped_ = true;
        return;
    }
    pen_ = row().left;
    line_h_ = font_height(font_);
    line_centred_ = centring_;
    line_empty_ = true;
}

// Moves on past rows that are closed or leave no room at the pen, and past the line when the
// width does not fit what is left of it.
void PageWalk::make_room(int32_t width) {
    while (!stopped_ && (row().left == -1 || pen_ >= row().right))
        end_line(kLineGap);
    if (!stopped_ && !line_empty_ && pen_ + width > row().right) end_line(kLineGap);
}

void PageWalk::unit(int32_t index, int32_t width) {
    if (drawing_ && index == v_.caret) caret_here();
    const bool linked = link_ >= 0;
    glyph(v_.page_text[size_t(index)], index, width, linked ? link_colour_ : colour_, linked);
}

void PageWalk::glyph(char16_t u, int32_t index, int32_t width, int32_t colour, bool underlined) {
    if (drawing_) {
        const int32_t x = v_.text_x + pen_ + row().slack / 2;
        const int32_t y = v_.text_y + row_ - v_.scroll;
        text_resources.underline = underlined ? 1 : 0;
        text_resources.font(font_).draw_wide_char(u, x + dx, y + dy, colour, 0);
        text_resources.underline = 0;
        if (mouse.is_inside(x - v_.panel_dx, y - v_.panel_dy, width, line_h_ + kLineGap)) {
            v_.hovered_unit = index;
            if (link_ >= 0) v_.hovered_link = link_;
        }
    }
    pen_ += width;
    line_empty_ = false;
}

void PageWalk::tag_text(int32_t index) {
    char tag[kHelpNameBytes + 48];
    format_help_tag(v_, index, tag, sizeof tag);
    char16_t wide[sizeof tag];
    const int32_t n = int32_t(std::strlen(tag));
    CodePage::to_wide(wide, tag, n);
    FontRecord& f = text_resources.font(font_);
    make_room(f.wide_text_width(wide, n));
    for (int32_t k = 0; k < n && !stopped_; ++k) {
        const int32_t w = f.wide_char_width(wide[k]);
        make_room(w);
        if (!stopped_) glyph(wide[k], index, w, kTagColour, false);
    }
}

void PageWalk::word(int32_t start, int32_t end) {
    FontRecord& f = text_resources.font(font_);
    const int32_t width = f.wide_text_width(&v_.page_text[size_t(start)], end - start);
    cursor_ = start;
    make_room(width);
    if (stopped_) return;
    if (pen_ + width <= row().right) {
        for (int32_t i = start; i < end; ++i)
            unit(i, f.wide_char_width(v_.page_text[size_t(i)]));
        return;
    }
    // Wider than the line: broken between units.
    for (int32_t i = start; i < end && !stopped_; ++i) {
        const int32_t w = f.wide_char_width(v_.page_text[size_t(i)]);
        cursor_ = i;
        make_room(w);
        if (!stopped_) unit(i, w);
    }
}

bool PageWalk::floating_picture(int32_t picture, int32_t w, int32_t h, int32_t align) {
    if (drawing_) return true;
    // Each placing run places the first floating picture not placed yet, then starts again.
    if (floating_seen_++ < v_.placed_count_floating()) return true;
    if (v_.placed_count >= kHelpPlacedPictures) return true;
    const HelpLayoutRow here = row();
    const int32_t x = align == HELP_ALIGN_LEFT    ? here.left
                      : align == HELP_ALIGN_RIGHT ? here.right - w
                                                  : (v_.text_w - w) / 2;
    v_.placed[size_t(v_.placed_count++)] = {int16_t(x), int16_t(row_ + kFloatGap), int16_t(picture),
                                            int16_t(link_), 1};
    const int32_t last = std::min(row_ + h + 2 * kFloatGap, kHelpLayoutRows);
    for (int32_t r = row_; r < last; ++r) {
        HelpLayoutRow& each = v_.rows[size_t(r)];
        if (align == HELP_ALIGN_LEFT) each.left = int16_t(here.left + kFloatGap + w);
        if (align == HELP_ALIGN_CENTRE) each.left = -1;
        if (align == HELP_ALIGN_RIGHT) each.right = int16_t(here.right - w - kFloatGap);
    }
    return false;
}

bool PageWalk::picture(int32_t index, int32_t align) {
    const int32_t slot = kTemporaryTop - index;
    if (index < 0 || index >= v_.picture_count || !sprite_bank.tgx_slot_loaded(slot)) return false;
    const int32_t w = sprite_bank.tgx_width(slot), h = sprite_bank.tgx_height(slot);
    if (align != HELP_ALIGN_HERE) return !floating_picture(index, w, h, align);
    make_room(w + kInlineGap);
    if (stopped_) return false;
    if (!drawing_ && v_.placed_count < kHelpPlacedPictures)
        v_.placed[size_t(v_.placed_count++)] = {int16_t(pen_), int16_t(row_), int16_t(index),
                                                int16_t(link_), 0};
    line_h_ = std::max(line_h_, h);
    pen_ += w + kInlineGap;
    line_empty_ = false;
    return false;
}

void PageWalk::finish() {
    if (drawing_) return;
    store_slack();
    int32_t r = std::min(row_ + line_h_ - 1, kHelpLayoutRows);
    const int16_t right = int16_t(v_.text_w - kMargin);
    while (r < kHelpLayoutRows &&
           (v_.rows[size_t(r)].left != kMargin || v_.rows[size_t(r)].right != right))
        ++r;
    v_.page_height = r + kHeightPadding;
}

// A record of the page text; true when it placed a floating picture and the run must start
// again.
bool PageWalk::record(int32_t i, char16_t code) {
    const int32_t value = v_.page_text[size_t(i + 1)];
    switch (code) {
        case HELP_CODE_FONT: {
            const int32_t f = value < 15 ? value + 5 : value;
            if (!valid_font(f)) break;
            font_ = f;
            line_h_ = line_empty_ ? font_height(f) : std::max(line_h_, font_height(f));
            break;
        }
        case HELP_CODE_COLOUR:
            colour_ = colour_of(value);
            break;
        case HELP_CODE_LINK_COLOUR:
            link_colour_ = colour_of(value);
            break;
        case HELP_CODE_LINK:
            link_ = value < v_.page_name_count ? value : -1;
            break;
        case HELP_CODE_LINK_END:
            link_ = -1;
            break;
        case HELP_CODE_CENTRE:
            centring_ = line_centred_ = true;
            break;
        case HELP_CODE_CENTRE_END:
            centring_ = false;
            break;
        case HELP_CODE_PARAGRAPH:
            end_line(kParagraphGap);
            break;
        case HELP_CODE_TAB:
            if (row().right - pen_ < kTabStep) end_line(kLineGap);
            pen_ += kTabStep;
            line_empty_ = false;
            break;
        case HELP_CODE_SOUND:
            if (drawing_ && value < v_.sound_count && row_ >= v_.scroll &&
                row_ < v_.scroll + v_.text_h)
                v_.sound_reached[size_t(value)] = 1;
            break;
        case HELP_CODE_PIC:
            return picture(value, v_.page_text[size_t(i + 2)]);
        default:
            break;
    }
    return false;
}

void PageWalk::start() {
    colour_ = v_.mode == HELP_MODE_SIDE || v_.text_edit ? kSideTextColour
                                                        : colour_value(kHelpColourTable[1]);
    row_ = 0;
    while (row_ < kHelpLayoutRows - 1 && row().left == -1)
        ++row_;
    pen_ = std::max<int32_t>(row().left, 0);
    line_h_ = font_height(font_);
    if (drawing_) return;
    // In-line pictures are placed again by every run; floating ones stay placed.
    int32_t kept = 0;
    for (int32_t i = 0; i < v_.placed_count; ++i)
        if (v_.placed[size_t(i)].floating) v_.placed[size_t(kept++)] = v_.placed[size_t(i)];
    v_.placed_count = kept;
}

bool PageWalk::run() {
    start();
    const std::array<char16_t, kHelpPageUnits>& text = v_.page_text;
    const int32_t length = std::min(v_.page_length, kHelpPageUnits - 1);
    int32_t i = 0;
    while (i < length && text[size_t(i)] != 0 && !stopped_) {
        const char16_t u = text[size_t(i)];
        if (u >= 32) {
            int32_t end = i + 1;
            while (end < length && text[size_t(end)] >= 32 && text[size_t(end - 1)] != ' ')
                ++end;
            word(i, end);
            i = end;
            continue;
        }
        const int32_t n = help_tag_length(u);
        if (i + n > length) break;
        if (i == v_.caret) caret_here();
        cursor_ = u == HELP_CODE_PARAGRAPH ? i + n : i;
        if (v_.show_tags) tag_text(i);
        if (record(i, u)) return false;
        i += n;
    }
    if (i == v_.caret && !stopped_) caret_here();
    if (drawing_ && v_.editor && v_.caret_line_step) step_caret_line();
    finish();
    return true;
}

// Up and Down move the caret to the line above or below, at the same offset within the line,
// at most to that line's last unit.
void PageWalk::step_caret_line() {
    const int32_t caret = std::clamp(v_.caret, 0, v_.page_length);
    int32_t line = 0;
    while (line + 1 < line_count_ && line_starts_[size_t(line + 1)] <= caret)
        ++line;
    const int32_t target = std::clamp(line + v_.caret_line_step, 0, line_count_ - 1);
    v_.caret_line_step = 0;
    if (target == line) return;
    const int32_t start = line_starts_[size_t(target)];
    const int32_t last =
        target + 1 < line_count_ ? line_starts_[size_t(target + 1)] - 1 : v_.page_length;
    // The caret lands on a unit or at the start of a record, never inside one.
    const int32_t wanted = start + (caret - line_starts_[size_t(line)]);
    int32_t at = start;
    while (at < wanted && at < last) {
        const char16_t u = v_.page_text[size_t(at)];
        at += u < 32 ? help_tag_length(u) : 1;
    }
    v_.caret = std::min(at, v_.page_length);
}

}  // namespace

int32_t HelpViewer::placed_count_floating() const {
    int32_t n = 0;
    for (int32_t i = 0; i < placed_count; ++i)
        n += placed[size_t(i)].floating ? 1 : 0;
    return n;
}

bool HelpViewer::layout_and_draw(int32_t pass) {
    PageWalk walk(*this, pass);
    if (pass == 1) {
        const PanelCanvas c;
        walk.dx = c.dx, walk.dy = c.dy;
        return walk.run();
    }
    return walk.run();
}

void HelpViewer::reset_layout() {
    const int16_t right = int16_t(std::max(text_w - kMargin, 0));
    for (HelpLayoutRow& r : rows)
        r = {int16_t(kMargin), right, 0};
    for (int32_t r = 0; r < kClosedTopRows; ++r)
        rows[size_t(r)].left = -1;
    placed_count = 0;
    // Each run places one floating picture more; a page has at most so many.
    for (int32_t run = 0; run <= kHelpPlacedPictures; ++run)
        if (layout_and_draw(0)) break;
}

// ---- Drawing -------------------------------------------------------------------------------

void HelpViewer::draw() {
    if (!open || !page_ready) return;
    const PanelCanvas c;
    const int32_t x1 = text_x + c.dx, y1 = text_y + c.dy;
    const bool over_map = screen_manager.is_map_view();
    // Pictures go where the panel's contents go (the map buffer over a map view).
    const int32_t kept_target = sprite_bank.tgx_target;
    sprite_bank.tgx_target = over_map ? 1 : 0;
    sprite_bank.set_tgx_clip_rect(x1, y1, x1 + text_w, y1 + text_h);
    if (over_map)
        sprite_bank.set_map_clip_rows(y1, y1 + text_h);
    else
        sprite_bank.set_screen_clip_rows(y1, y1 + text_h);
    text_resources.set_clip_x(x1, x1 + text_w);
    hovered_unit = hovered_link = -1;
    layout_and_draw(1);
    for (int32_t i = 0; i < placed_count; ++i) {
        const HelpPlacedPicture& p = placed[size_t(i)];
        const int32_t slot = kTemporaryTop - p.picture;
        if (!sprite_bank.tgx_slot_loaded(slot)) continue;
        const int32_t x = text_x + p.x, y = text_y + p.row - scroll;
        const int32_t w = sprite_bank.tgx_width(slot), h = sprite_bank.tgx_height(slot);
        if (y + h < text_y || y > text_y + text_h) continue;
        if (mode == HELP_MODE_PANEL && !sprite_bank.tgx_starts_transparent(slot)) {
            // A solid picture gets a thin frame just outside it, kept inside the text.
            const int32_t fx1 = std::max(x - 2, text_x) + c.dx;
            const int32_t fy1 = std::max(y - 2, text_y) + c.dy;
            const int32_t fx2 = std::min(x + w + 1, text_x + text_w - 1) + c.dx;
            const int32_t fy2 = std::min(y + h + 1, text_y + text_h - 1) + c.dy;
            if (fx1 <= fx2 && fy1 <= fy2) draw2d.fill_rect(fx1, fy1, fx2, fy2, colour_grey);
        }
        sprite_bank.draw_tgx(slot, x + c.dx, y + c.dy);
        if (p.link >= 0 && mouse.is_inside(x - panel_dx, y - panel_dy, w, h)) hovered_link = p.link;
    }
    sprite_bank.reset_tgx_clip_rect();
    sprite_bank.tgx_target = kept_target;
    if (over_map)
        sprite_bank.reset_map_clip_rows();
    else
        sprite_bank.reset_screen_clip_rows();
    text_resources.reset_clip_x();
}

void HelpViewer::frame() {
    if (!open) return;
    draw2d.to_map_buffer = 0;
    const int32_t x2 = page_x + page_w - 1, y2 = page_y + page_h - 1;
    if (text_edit) {
        draw2d.darken_rounded_rect(page_x, page_y, x2, y2, 5);
    } else if (!editor) {
        draw2d.fill_rect(page_x, page_y, x2, y2, colour_black);
    } else {
        constexpr int32_t kStrip = 60;
        draw2d.fill_rect(page_x, page_y, x2, y2 + kStrip, colour_dark_grey);
        draw2d.fill_rect(text_x, text_y, text_x + text_w - 1, text_y + text_h - 1, colour_black);
    }
    draw();
}

void HelpViewer::refresh_display() {
    if (!refresh) return;
    if (is_map_view_id(return_view)) display.present_view_area();
    refresh = 0;
}
