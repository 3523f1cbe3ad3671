#pragma once
// The slideshow player: short scripted shows outside the game map. A view builds a show as a list
// of commands in one go when it is entered, then runs the interpreter and the drawing once per
// frame. The interpreter executes commands until one has to wait (for time, a click, a sprite's
// fade, a sound, a video or a screen fade); commands create and remove sprites (pictures, texts,
// button hot spots, framed boxes), start sounds, music and videos, fade the screen or a
// rectangle, and loop back to labels. Times are frame steps (`frame_step`), positions are in the
// 800x600 layout. The player also owns two text effects: a scrolling text window and a
// typewriter text.
#include <array>
#include <cstdint>

enum : int32_t {
    SLIDE_WAIT = 1,
    SLIDE_WAIT_PICTURE = 2,
    SLIDE_WAIT_TEXT = 3,
    SLIDE_WAIT_SOUND = 4,
    SLIDE_ADD_PICTURE = 5,
    SLIDE_ADD_PICTURE_FADE_IN = 6,
    SLIDE_FADE_OUT_PICTURE = 7,
    SLIDE_REMOVE_PICTURE = 8,
    SLIDE_STOP_SOUND = 9,
    SLIDE_CLOSE_VIDEO = 10,
    SLIDE_REMOVE_TEXT = 11,
    SLIDE_PLAY_VIDEO = 12,
    SLIDE_PLAY_SOUND = 13,
    SLIDE_ADD_TEXT = 14,
    SLIDE_ADD_TEXT_FADE_IN = 15,
    SLIDE_FADE_OUT_TEXT = 16,
    SLIDE_SET_BACKGROUND = 17,
    SLIDE_SCREEN_FADE_IN = 18,
    SLIDE_SCREEN_FADE_OUT = 19,
    SLIDE_WAIT_SCREEN_FADE = 20,
    SLIDE_ADD_BUTTON = 21,
    SLIDE_WAIT_BUTTON_CLICK = 22,
    SLIDE_REMOVE_BUTTONS = 23,
    SLIDE_WAIT_VIDEO = 24,
    SLIDE_CLEAR = 25,
    SLIDE_END = 26,
    SLIDE_START_SCROLL_TEXT = 27,
    SLIDE_STOP_SCROLL_TEXT = 28,
    SLIDE_LABEL = 31,
    SLIDE_END2 = 32,
    SLIDE_RECT_FADE_IN = 36,
    SLIDE_RECT_FADE_OUT = 37,
    SLIDE_PLAY_MUSIC = 39,
    SLIDE_LOOP = 40,
    SLIDE_ADD_SPRITE4 = 41,
    SLIDE_FADE_OUT_SPRITE4 = 42,
    SLIDE_SCREEN_DIM = 43,
    SLIDE_WAIT_OR_CLICK = 44,
};

enum : int32_t {
    SLIDE_SPRITE_FREE = 0,
    SLIDE_SPRITE_PICTURE = 1,
    SLIDE_SPRITE_TEXT = 2,
    SLIDE_SPRITE_BUTTON = 3,
    SLIDE_SPRITE_BOX = 4,
};

enum : int32_t { SLIDE_STEADY = 0, SLIDE_FADING_IN = 1, SLIDE_FADING_OUT = 2 };

enum : int32_t {
    SLIDE_BACKGROUND_BLACK = 0,
    SLIDE_BACKGROUND_PICTURE = 1,
    SLIDE_BACKGROUND_NONE = 2,  // a video fills the screen
};

enum : int32_t {
    SLIDE_FADE_NONE = 0,
    SLIDE_FADE_SCREEN_IN = 1,
    SLIDE_FADE_SCREEN_OUT = 2,
    SLIDE_FADE_RECT_IN = 3,
    SLIDE_FADE_RECT_OUT = 4,
    SLIDE_FADE_DIM = 5,
};

inline constexpr int32_t kSlideCommands = 288;
inline constexpr int32_t kSlideTextLines = 33;
inline constexpr int32_t kSlideSprites = 24;
inline constexpr int32_t kSlideLayers = 8;
inline constexpr int32_t kSlideNameBytes = 32;
inline constexpr int32_t kSlideTextBytes = 1024;
inline constexpr int32_t kSlideLitColour = 0xCCFAFF;

struct SlideCommand {
    int32_t kind;
    int32_t arg;  // time, sprite id, channel, video slot, background mode or music track
    int32_t x, y;
    int32_t width, height;
    int32_t font;
    int32_t fade;  // 0, 1, 2 from the plain, fade-in and fade-out builders; never read
    int32_t play_flags;
    int32_t channel;
    int32_t layer;
    int32_t volume;
    int32_t centred;
    int32_t dark;
    int32_t hover_slot;  // -1 none
    char name[kSlideNameBytes];
};
static_assert(sizeof(SlideCommand) == 15 * 4 + kSlideNameBytes);

struct SlideSprite {
    int32_t kind;
    int32_t id;  // picture slot, text line or box id
    int32_t x, y, width, height;
    int32_t fade_state;
    int32_t layer;
    int32_t font, centred, dark;
    int32_t hover_slot;
    float level;
};
static_assert(sizeof(SlideSprite) == 13 * 4);

struct SlideTextLine {
    char text[kSlideTextBytes];
};

// What the player asks of the sound, music and video services. Every entry defaults to the real
// service; tests replace them to watch what a show plays and to say when it has finished.
struct SlideshowServices {
    void (*play_sound)(int32_t channel, const char* file, uint32_t flags, int32_t volume);
    void (*stop_channel)(int32_t channel);
    bool (*channel_playing)(int32_t channel);
    void (*stop_speech)();  // speech channels 3 and 4 and the speech-active flags
    void (*play_speech)(const char* file, uint32_t flags);
    void (*open_video)(int32_t slot, const char* file, int32_t flags, int32_t x, int32_t y,
                       int32_t phase);
    void (*close_video)(int32_t slot);
    bool (*video_open)(int32_t slot);
    void (*play_music)(int32_t track);
    void (*fade_out_music)();
    int32_t (*current_music)();
};
SlideshowServices default_slideshow_services();
extern SlideshowServices slideshow_services;

struct Slideshow {
    std::array<SlideCommand, kSlideCommands> commands;
    int32_t command_count;
    int32_t cursor;  // the next command; the show has ended once it reaches command_count
    float wait_elapsed;
    std::array<SlideTextLine, kSlideTextLines> text_lines;
    int32_t text_line_count;
    std::array<SlideSprite, kSlideSprites> sprites;
    int32_t background_mode;
    int32_t background_picture;
    int32_t fade_mode;
    float fade_level;
    int32_t fade_x, fade_y, fade_w, fade_h;
    int32_t scroll_on;
    int32_t scroll_start_ms;
    int32_t scroll_row;
    float typewriter_countdown;
    int32_t typewriter_shown;
    int32_t typewriter_length;
    int32_t typewriter_done;
    int32_t typewriter_line;
    int32_t typewriter_x, typewriter_y, typewriter_width, typewriter_colour, typewriter_font;
    // A video of this show could not be played (reported once a show).
    int32_t video_failed;

    // Building: each appends one command after the last and does nothing once 288 are used.
    void add_slide_command(int32_t kind);
    void add_slide_command_arg(int32_t kind, int32_t arg);
    void add_slide_background(int32_t mode, int32_t picture_slot);
    void add_slide_label();
    void add_slide_loop();
    void add_slide_end2();
    void add_slide_scroll_stop();
    void add_slide_picture_command(int32_t kind, int32_t slot, int32_t x, int32_t y, int32_t layer);
    void add_slide_fade_out(int32_t kind, int32_t id);
    void add_slide_sprite4(int32_t kind, int32_t box, int32_t x, int32_t y, int32_t width,
                           int32_t height, int32_t layer);
    void add_slide_video(const char* file, int32_t x, int32_t y, int32_t video_slot,
                         int32_t slot_flags);
    void add_slide_button(int32_t slot, int32_t x, int32_t y);
    void add_slide_sound(const char* file, int32_t channel, int32_t loop, int32_t volume);
    void add_slide_text_command(int32_t kind, int32_t line, int32_t font, int32_t dark, int32_t x,
                                int32_t y, int32_t width, int32_t centred);
    void add_slide_text_fade_out(int32_t kind, int32_t line);
    void add_slide_text_line(const char* text);

    // Running.
    void clear_slideshow();
    void run_slideshow();
    void draw_slideshow();
    void skip_slideshow();
    void skip_slideshow_section();
    bool ended() const { return cursor >= command_count; }
    int32_t slide_sprite_under_mouse() const;

    // Drawing, in layout coordinates unless said otherwise.
    void fill_slide_screen(uint16_t colour);
    void draw_slide_picture_centred(int32_t slot, int32_t x, int32_t y);
    void draw_slide_picture(int32_t slot, int32_t x, int32_t y, int32_t level);
    void draw_slide_text(int32_t line, int32_t x, int32_t y, int32_t width, int32_t colour,
                         int32_t font, int32_t centred);
    void draw_slide_text_faded(int32_t line, int32_t x, int32_t y, int32_t width, int32_t colour,
                               int32_t font, int32_t centred, int32_t level);

    // The scroll text: rendered once aside, then copied through a window each frame.
    void draw_slide_text_block(int32_t line);
    void update_slide_scroll();
    // The typewriter text: one more character at a time, the newest fading in.
    void start_typewriter_text(int32_t line, int32_t x, int32_t y, int32_t width, int32_t colour,
                               int32_t font);
    void step_typewriter_text(float speed);
    void complete_typewriter_text();
    void draw_typewriter_text(int32_t level);

    const char* line_text(int32_t line) const;

private:
    SlideCommand* append(int32_t kind);
    SlideSprite* free_sprite();
    // Executes the command at the cursor; true when it waits.
    bool execute(const SlideCommand& c);
    void put_sprite(int32_t kind, const SlideCommand& c, int32_t fade_state, int32_t layer);
    void set_sprites(int32_t kind, int32_t id, int32_t fade_state, bool free_them);
    const SlideSprite* first_sprite(int32_t kind, int32_t id) const;
    bool mouse_inside(const SlideSprite& s) const;
    void draw_sprite(SlideSprite& s);
    void draw_screen_fade();
    void stop_show_media();
};

extern Slideshow slideshow;
