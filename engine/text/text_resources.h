#pragma once
// The text object: the language file "cr.tex" converted to the code page of its language, the
// five fonts, and every routine that measures and draws text, numbers and big digits. Interface
// code names a string by (group, index) and draws it with a position, a width or alignment, a
// Windows colour value (red in the low byte), a font number and flags.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/text/fonts.h"

enum : int32_t {
    TEXT_GROUP_LANGUAGE = 6,
    TEXT_GROUP_HINTS = 10,
    TEXT_GROUP_BUILT_IN_MAPS = 219,
    TEXT_GROUP_TRAIL_TITLES = 245,
    TEXT_GROUP_OVERRIDES = 250,
};

enum Language : int32_t {
    LANGUAGE_ENGLISH = 0,
    LANGUAGE_AMERICAN = 1,
    LANGUAGE_GERMAN = 2,
    LANGUAGE_FRENCH = 3,
    LANGUAGE_ITALIAN = 4,
    LANGUAGE_SPANISH = 5,
    LANGUAGE_POLISH = 6,
};

// The layout of "cr.tex".
inline constexpr int32_t kTextGroupCount = 260;
inline constexpr int32_t kTextChars = 351000;
inline constexpr int32_t kCrTexOffsetsBytes = kTextGroupCount * 4;
inline constexpr int32_t kCrTexBytes = kCrTexOffsetsBytes + kTextChars * 2;

inline constexpr int32_t kLineTableLines = 32;
inline constexpr int32_t kLineTableLineBytes = 128;
inline constexpr int32_t kNumberTextBytes = 20;
inline constexpr int32_t kClipRightDefault = 10000;

struct TextResources {
    int32_t running_x;
    int32_t block_height;
    int32_t clip_left;
    int32_t clip_right;
    int32_t code_page;
    int32_t underline;
    int32_t draw_target;
    int32_t plus_sign;
    int32_t key_box;
    int32_t key_box_offset;
    int32_t shadow_pass;
    int32_t single_line;
    int32_t line_step_override;
    int32_t spare_colour;
    int32_t glyphs_per_font;
    int32_t glyph_set;
    int32_t language;
    std::array<FontRecord, FONT_SLOTS> fonts;
    char lines[kLineTableLines][kLineTableLineBytes];
    int32_t line_count;
    char number_text[kNumberTextBytes];
    int32_t loaded;
    std::array<int32_t, kTextGroupCount> group_offsets;
    // Where each group's strings end: the next larger group offset, or the end of the area.
    std::array<int32_t, kTextGroupCount> group_ends;
    char text[kTextChars + 1];
    // Where each string that follows a run of NULs starts, in order, and the last NUL of the
    // area: made by index_strings whenever the text changes.
    std::vector<int32_t> word_starts;
    int32_t last_nul;

    // Loading and lookup.
    void load_language();
    void init_fonts();
    const char* get_text(int32_t group, int32_t index) const;
    void index_strings();
    void set_clip_x(int32_t left, int32_t right);
    void reset_clip_x();
    FontRecord& font(int32_t number);

    // Measuring.
    int32_t text_width_n(const char* str, int32_t n, int32_t font_number);
    int32_t text_width(const char* str, int32_t font_number);
    // How many of the first `length` characters fit the width: the longest start that does.
    int32_t fitting_length(const char* str, int32_t length, int32_t width, int32_t font_number);
    int32_t text_id_width(int32_t group, int32_t index, int32_t font_number);
    int32_t char_width(uint8_t ch, int32_t font_number);
    int32_t number_width(int32_t value, int32_t font_number);
    int32_t big_number_width(int32_t value, int32_t style);
    int32_t text_id_block_height(int32_t group, int32_t index, int32_t width, int32_t font_number);

    // Single lines.
    int32_t draw_text(const char* str, int32_t x, int32_t y, int32_t width, int32_t colour,
                      int32_t font_number, int32_t continue_flag, int32_t fade);
    int32_t draw_wide_text(const char16_t* wstr, int32_t x, int32_t y, int32_t width,
                           int32_t colour, int32_t font_number, int32_t continue_flag,
                           int32_t fade);
    int32_t draw_with_shadow(const char* str, int32_t x, int32_t y, int32_t dx, int32_t width,
                             int32_t text_colour, int32_t shadow_colour, int32_t font_number,
                             int32_t continue_flag, int32_t fade);
    int32_t draw_text_shadowed(const char* str, int32_t x, int32_t y, int32_t width,
                               int32_t text_colour, int32_t shadow_colour, int32_t font_number,
                               int32_t continue_flag, int32_t fade);
    void format_integer(int32_t value);
    int32_t draw_number(int32_t value, int32_t x, int32_t y, int32_t width, int32_t colour,
                        int32_t font_number, int32_t continue_flag, int32_t fade);
    int32_t draw_number_shadowed(int32_t value, int32_t x, int32_t y, int32_t width,
                                 int32_t text_colour, int32_t shadow_colour, int32_t font_number,
                                 int32_t continue_flag, int32_t fade);
    void draw_big_digit(int32_t value, int32_t x, int32_t y, int32_t position, int32_t colour,
                        int32_t style, int32_t continue_flag);

    // Word-wrapped blocks and the line table.
    int32_t draw_text_block(const char* str, int32_t x, int32_t y, int32_t width, int32_t colour,
                            int32_t font_number, int32_t fade);
    int32_t draw_text_block_shadowed(const char* str, int32_t x, int32_t y, int32_t width,
                                     int32_t text_colour, int32_t shadow_colour,
                                     int32_t font_number, int32_t fade);
    int32_t draw_wide_text_block_shadowed(const char16_t* wstr, int32_t x, int32_t y, int32_t width,
                                          int32_t text_colour, int32_t shadow_colour,
                                          int32_t font_number, int32_t fade);
    int32_t wrap_text(const char* str, int32_t width, int32_t font_number);
    void draw_wrapped_prefix(int32_t count, int32_t fade_percent, int32_t x, int32_t y,
                             int32_t colour, int32_t font_number);

    // The (group, index) forms.
    int32_t draw_text_id(int32_t group, int32_t index, int32_t x, int32_t y, int32_t width,
                         int32_t colour, int32_t font_number, int32_t continue_flag);
    int32_t draw_text_id_plain(int32_t group, int32_t index, int32_t x, int32_t y, int32_t width,
                               int32_t colour, int32_t font_number, int32_t continue_flag,
                               int32_t fade);
    int32_t draw_text_id_shadowed(int32_t group, int32_t index, int32_t x, int32_t y, int32_t width,
                                  int32_t text_colour, int32_t shadow_colour, int32_t font_number,
                                  int32_t continue_flag);
    int32_t draw_text_id_shadowed_flags(int32_t group, int32_t index, int32_t x, int32_t y,
                                        int32_t width, int32_t text_colour, int32_t shadow_colour,
                                        int32_t font_number, int32_t continue_flag, int32_t fade);
    int32_t draw_text_id_block(int32_t group, int32_t index, int32_t x, int32_t y, int32_t width,
                               int32_t colour, int32_t font_number, int32_t fade);
    int32_t draw_text_id_block_default(int32_t group, int32_t index, int32_t x, int32_t y,
                                       int32_t width, int32_t colour, int32_t font_number);
    int32_t draw_text_id_single_line(int32_t group, int32_t index, int32_t x, int32_t y,
                                     int32_t width, int32_t colour, int32_t font_number,
                                     int32_t fade);
    int32_t draw_text_id_block_shadowed(int32_t group, int32_t index, int32_t x, int32_t y,
                                        int32_t width, int32_t text_colour, int32_t shadow_colour,
                                        int32_t font_number, int32_t fade);

    // Shorter forms.
    int32_t draw_string(const char* str, int32_t x, int32_t y, int32_t width, int32_t colour,
                        int32_t font_number, int32_t continue_flag);
    // Left-aligned and cut to its box: only the longest start of the text that fits the width is
    // drawn (names and texts from other machines, whatever their length).
    int32_t draw_string_clipped(const char* str, int32_t x, int32_t y, int32_t width,
                                int32_t colour, int32_t font_number);
    int32_t draw_wide_string_clipped(const char16_t* wstr, int32_t x, int32_t y, int32_t width,
                                     int32_t colour, int32_t font_number);
    int32_t draw_string_shadowed(const char* str, int32_t x, int32_t y, int32_t width,
                                 int32_t text_colour, int32_t shadow_colour, int32_t font_number,
                                 int32_t continue_flag);
    int32_t draw_number_default(int32_t value, int32_t x, int32_t y, int32_t width, int32_t colour,
                                int32_t font_number, int32_t continue_flag);
    int32_t draw_number_plain(int32_t value, int32_t x, int32_t y, int32_t colour,
                              int32_t font_number, int32_t continue_flag);
    int32_t draw_number_shadowed_default(int32_t value, int32_t x, int32_t y, int32_t text_colour,
                                         int32_t shadow_colour, int32_t font_number,
                                         int32_t continue_flag);
};

extern TextResources text_resources;

// Draws a hint of the hints group over the hint overlays.
// `kind` is the kind of the object whose panel is open and `object_panel` whether the object
// panel is the current view: they decide where the hint stands.
void draw_hint_text(int32_t x, int32_t y, int32_t index, int32_t kind, bool object_panel);
