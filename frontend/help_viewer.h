#pragma once
// The help pages: their mark-up reader and writer, the viewer that lays a page out (word
// wrapping, fonts, colours, centring, floating and in-line pictures, links), draws it clipped to
// its text rectangle, scrolls it and follows links with a history, and the small editor built on
// the same renderer. One object, help_viewer, holds every list the page records point into.
//
// Pages come from the edition help file in the help folder, which is outside input: every count,
// index and name read from it is checked, a page that breaks a limit is cut where it broke and
// shows why at its top, and names read from it never leave the help folder.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>

// Codes of the parsed page text: a unit below 32 starts a record that ends with its own code.
enum : uint16_t {
    HELP_CODE_END = 0,
    HELP_CODE_PIC = 1,
    HELP_CODE_FONT = 2,
    HELP_CODE_COLOUR = 3,
    HELP_CODE_LINK = 4,
    HELP_CODE_LINK_END = 5,
    HELP_CODE_PARAGRAPH = 6,
    HELP_CODE_CENTRE = 7,
    HELP_CODE_CENTRE_END = 8,
    HELP_CODE_TAB = 9,
    HELP_CODE_LINK_COLOUR = 10,
    HELP_CODE_SOUND = 11,
    HELP_CODE_STRING = 12,
    HELP_CODE_INCLUDE = 14,
};

enum : int32_t {
    HELP_ALIGN_LEFT = 0,
    HELP_ALIGN_CENTRE = 1,
    HELP_ALIGN_RIGHT = 2,
    HELP_ALIGN_HERE = 3,
};

// The viewer's modes.
enum : int32_t {
    HELP_MODE_VIEW = 0,   // the full-screen view, or the text box
    HELP_MODE_PANEL = 1,  // the page panel or the large panel
    HELP_MODE_SIDE = 2,   // the briefing panel or the side panel
};

enum : int32_t {
    PANEL_HELP_TEXT_EDIT = 25,
    PANEL_HELP_SIDE = 30,
};

inline constexpr const char* kHelpEditionFile = "ombrevia_zenlith_help.hlp";
inline constexpr const char* kHelpMainPage = "help_main.hlp";

inline constexpr int32_t kHelpPageUnits = 20000;  // the page text with its closing 0
inline constexpr int32_t kHelpPageNames = 500;
inline constexpr int32_t kHelpNameBytes = 1000;
inline constexpr int32_t kHelpPictures = 20;
inline constexpr int32_t kHelpSounds = 5;
inline constexpr int32_t kHelpStringSlots = 20;
inline constexpr int32_t kHelpHistory = 30;
inline constexpr int32_t kHelpLayoutRows = 20000;
inline constexpr int32_t kHelpPlacedPictures = 50;
inline constexpr int32_t kHelpSectionPictures = 100;  // LOADPIC entries of one section
inline constexpr int32_t kHelpLevels = 4;             // the page and three nested includes
inline constexpr int32_t kHelpWordUnits = 255;
inline constexpr int32_t kHelpColourCount = 12;
inline constexpr int32_t kHelpDefaultFont = 17;
inline constexpr int32_t kHelpScrollStep = 18;

// The fonts and colours a page may name, with the names the editor shows.
struct HelpFontRow {
    const char* name;
    int32_t font;
};
extern const std::array<HelpFontRow, 8> kHelpFontTable;
struct HelpColourRow {
    const char* name;
    uint8_t red, green, blue;
};
extern const std::array<HelpColourRow, kHelpColourCount> kHelpColourTable;

int32_t help_next_font(int32_t font);
int32_t help_prev_font(int32_t font);
const char* help_font_name(int32_t font);  // nullptr when no row holds it
int32_t help_next_colour(int32_t index);
int32_t help_prev_colour(int32_t index);
// The number of units of the record a code starts (1 for characters and one-unit codes).
int32_t help_tag_length(int32_t code);

// A help file opened for reading by units: two bytes each, little-endian, after the byte-order
// mark. A lone last byte is the end of the file.
class HelpStream {
public:
    HelpStream() = default;
    explicit HelpStream(std::FILE* file) : file_(file) {}
    HelpStream(HelpStream&& other) noexcept : file_(other.file_) { other.file_ = nullptr; }
    HelpStream& operator=(HelpStream&& other) noexcept;
    HelpStream(const HelpStream&) = delete;
    HelpStream& operator=(const HelpStream&) = delete;
    ~HelpStream() { close(); }

    bool is_open() const { return file_ != nullptr; }
    int32_t get();  // the next unit, or -1 at the end
    void unget();   // steps back over the unit just read
    void close();

private:
    std::FILE* file_ = nullptr;
};

// A word of a tag, as the word reader found it.
struct HelpToken {
    std::array<char16_t, kHelpWordUnits + 1> text{};
    int32_t length = 0;
    bool cut = false;  // longer than a word may be: the rest was dropped
};

struct HelpLayoutRow {
    int16_t left, right, slack;  // left -1: closed to text
};

struct HelpPlacedPicture {
    int16_t x, row, picture, link;
    int16_t floating;  // placed once by its own placing run; in-line ones are placed by every run
};

using HelpName = std::array<char, kHelpNameBytes>;

struct HelpViewer {
    std::array<char16_t, kHelpPageUnits> page_text;
    int32_t page_length;
    int32_t open;
    int32_t mode;
    int32_t large_panel;
    int32_t return_view, return_kind, return_sub;
    int32_t redraw_pending;
    int32_t section_found;
    int32_t current_page;
    std::array<int32_t, kHelpHistory> history;
    int32_t page_name_count;
    int32_t scroll;
    int32_t page_height;
    int32_t page_x, page_y, page_w, page_h;
    int32_t text_x, text_y, text_w, text_h;
    int32_t panel_dx, panel_dy;
    int32_t caret, show_tags, editor, text_edit, preview_size, pending_step;
    int32_t page_ready;
    void* owner_text;
    int32_t owner_wide, owner_capacity, typing_limit;
    std::array<HelpName, kHelpSounds> sound_names;
    std::array<uint8_t, kHelpSounds> sound_reached;
    int32_t sound_count;
    std::array<HelpName, kHelpPictures> picture_names;
    int32_t picture_count;
    std::array<HelpLayoutRow, kHelpLayoutRows> rows;
    int32_t placed_count;
    std::array<HelpPlacedPicture, kHelpPlacedPictures> placed;
    std::array<const char16_t*, kHelpStringSlots> string_slots;
    int32_t refresh;
    int32_t hovered_unit, hovered_link;
    int32_t caret_line_step, caret_code;
    // Why the last page read was cut short, or nullptr; shown at the top of the page.
    const char* page_fault;

    // The page names every link, include and opened page refers to by row; row 0 is the
    // contents page. Kept for the whole run.
    static std::array<HelpName, kHelpPageNames> page_names;

    void construct();
    void clear_history();

    // The mark-up.
    HelpStream find_section(const char* page_name);
    // Walks the edition file's sections in order until `at` says stop (true), the stream left
    // just after the name it stopped at; false when none stopped it.
    bool walk_sections(HelpStream& stream, bool (*at)(const char* name, void* context),
                       void* context);
    // The names of the edition file's pages, as many as fit; how many.
    int32_t list_sections(std::span<HelpName> names);
    bool has_section(const char* page_name);
    bool read_token(HelpStream& stream, HelpToken& token);
    void parse_page();
    int32_t write_page();
    int32_t find_file(const char* name) const;
    int32_t add_file(const char* name);
    int32_t find_picture(const char* name) const;
    int32_t add_picture(const char* name);
    int32_t find_sound(const char* name) const;
    int32_t add_sound(const char* name);

    // Opening and closing.
    void open_in_page_panel(int32_t page);
    void open_in_panel_28(int32_t page);
    void open_in_briefing_panel(int32_t page);
    void open_scrolling(int32_t page);
    void open_as_editor(int32_t page);
    // The full-screen view with the page editor's buttons, on a page (no control of the game
    // leads there yet).
    void open_page_editor(int32_t page);
    void edit_text(char* text, int32_t capacity);
    void show(int32_t page);
    void back();
    void close();
    void reload_page();
    void load_page_pictures();
    void reset_layout();
    void set_page_rect(int32_t x, int32_t y, int32_t w, int32_t h);
    void set_inner_rect(int32_t x, int32_t y, int32_t w, int32_t h);

    // Layout and drawing. A placing pass (0) returns false when it placed a floating picture
    // and must run again; the drawing pass (1) draws the text and finds what the mouse is over.
    bool layout_and_draw(int32_t pass);
    void frame();
    void draw();
    void refresh_display();
    // The largest scroll offset: the page's height less the text rectangle's, never below 0.
    int32_t max_scroll() const;
    void scroll_by(int32_t pixels);
    // How many of the placed pictures float (each placing run places one more).
    int32_t placed_count_floating() const;

private:
    void take_panel(int32_t panel);
    void open_text_box_panel();
    void open_panel_page(int32_t panel, int32_t page_mode, int32_t page);
    void push_history();
    void note_fault(const char* why);
};

extern HelpViewer help_viewer;

// The tag text of the record at `index` of the page text, as the editor shows its symbols.
void format_help_tag(const HelpViewer& viewer, int32_t index, char* out, size_t size);

// The controls' callbacks.
void on_help_button(int32_t argument);
void on_help_editor_key(int32_t);
void help_scroll_callback(int32_t argument, int32_t code, int32_t* min, int32_t* max,
                          int32_t* position);
void draw_help_button(int32_t argument);
// The editor's room for a record at the caret.
void help_insert_tag_space(int32_t code);
// The editor's parts of the controls: a key of the queue (-1 none), a command button, a click
// on the page, and what its buttons show.
void help_editor_key(int32_t key);
void help_editor_command(int32_t argument);
void help_editor_click();
const char* help_editor_label(int32_t argument);
bool help_editor_button_shown(int32_t argument);
bool help_editor_button_selected(int32_t argument);
// The caret is drawn where the drawing pass reaches it: two lines at x - 1 and x.
void help_draw_caret(int32_t x, int32_t y, int32_t height);

// Gives the help panels and the help view their drawing and controls (at start-up).
void register_help_views();
