/*
 * Plays a show from a fixed array of commands that the builders fill front to back and
 * run_slideshow walks with a cursor. execute turns commands into sprites, fades and service calls,
 * while draw_slideshow paints that state and also moves each fade on, so a wait for a fade ends
 * only if both run every frame. A show is built after clear_slideshow, with its text lines added
 * before the commands that name them. Sound, music and video go through a replaceable table of
 * functions. The scroll and typewriter texts keep their own state in the same object and read the
 * same text lines.
 */
#include "frontend/slideshow.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/core/stopwatch.h"
#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/input/input.h"
#include "engine/sound/sound_system.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "engine/video/video_player.h"
#include "platform/clock.h"
#include "ui/screen_manager.h"

Slideshow slideshow;

namespace {

// Two scales share this limit and run in opposite directions. A sprite's level is how far it has
// faded, 0 being fully shown, while fade_level is the brightness given to shade_rect, where 0 is
// black and 31 is the start of a fade-out.
constexpr int32_t kFullLevel = 31;
// SLIDE_SCREEN_DIM stops here and holds, going from 31 down to 16 at half a level a frame step,
// which takes 30 steps.
constexpr int32_t kDimFloor = 16;
constexpr int32_t kCentredPictureWidth = 1024, kCentredPictureHeight = 768;

// The scroll text's page aside (in the map buffer, which no map uses outside a game) and its
// window on the screen.
constexpr int32_t kScrollPageWidth = 600, kScrollPageHeight = 800;
// The page is copied from its left edge through a window 540 wide, so the text column of 15 + 525
// = 540 just fits. The text starts at row 205 of a window 220 high, so at first only its top 15
// rows can show, inside the darkened lower edge.
constexpr int32_t kScrollTextX = 15, kScrollTextY = 205, kScrollTextWidth = 525;
constexpr int32_t kScrollWindowX = 20, kScrollWindowY = 20;
constexpr int32_t kScrollWindowWidth = 540, kScrollWindowHeight = 220;
// The last row is the page height less the window height, 800 - 220 = 580, so the copy never reads
// below the page. At 80 ms a row the scroll gets there after 46,400 ms and stays.
constexpr int32_t kScrollMsPerRow = 80, kScrollLastRow = 580;
constexpr uint32_t kScrollClockJump = 1000000;
constexpr int32_t kScrollEdgeBands = 30, kScrollBandRows = 2;

// The countdown for one character. A step takes off frame_step times the speed, so at speed 10 and
// a frame step of 1 a character lasts 10 calls.
constexpr float kTypewriterStep = 100.0f;

void play_sound_on_channel(int32_t channel, const char* file, uint32_t flags, int32_t volume) {
    SoundSystem& s = sound_system;
    // The range check protects only the volume table; the channel number goes on to the play call
    // as it came.
    if (channel >= 0 && channel < kSoundChannelCount) s.file_volume[size_t(channel)] = volume;
    s.play_on_channel(channel, file, flags);
}

}  // namespace

// The entries are plain function pointers, so the lambdas must not capture anything; they reach
// the engine through its globals.
SlideshowServices default_slideshow_services() {
    SlideshowServices s{};
    s.play_sound = play_sound_on_channel;
    s.stop_channel = [](int32_t channel) { sound_system.stop_channel(channel); };
    s.channel_playing = [](int32_t channel) { return sound_system.is_channel_playing(channel); };
    s.stop_speech = [] { sound_system.stop_speech(); };
    s.play_speech = [](const char* file, uint32_t flags) { sound_system.play_speech(file, flags); };
    s.open_video = [](int32_t slot, const char* file, int32_t flags, int32_t x, int32_t y,
                      int32_t phase) { video_player.open_slot(slot, file, flags, 0, x, y, phase); };
    s.close_video = [](int32_t slot) { video_player.close_slot(slot); };
    s.video_open = [](int32_t slot) { return video_player.slot_open(slot); };
    s.play_music = [](int32_t track) { sound_system.play_music(track); };
    s.fade_out_music = [] { sound_system.fade_out_music(); };
    // This is the track last asked for, which is what SLIDE_PLAY_MUSIC compares with to decide
    // whether to change the music.
    s.current_music = [] { return sound_system.requested_track; };
    return s;
}

SlideshowServices slideshow_services = default_slideshow_services();

// ---- Building ----------------------------------------------------------------------------

SlideCommand* Slideshow::append(int32_t kind) {
    // A full list gives null, and every builder must allow for that; the command is then dropped
    // without a report.
    if (command_count < 0 || command_count >= kSlideCommands) return nullptr;
    SlideCommand& c = commands[size_t(command_count++)];
    // Entries are reused from show to show, so each is zeroed here. Builders set only the fields
    // their kind needs and rely on the rest being 0.
    c = {};
    c.kind = kind;
    return &c;
}

void Slideshow::add_slide_command(int32_t kind) {
    append(kind);
}

void Slideshow::add_slide_command_arg(int32_t kind, int32_t arg) {
    if (SlideCommand* c = append(kind)) c->arg = arg;
}

void Slideshow::add_slide_background(int32_t mode, int32_t picture_slot) {
    if (SlideCommand* c = append(SLIDE_SET_BACKGROUND)) {
        c->arg = mode;
        // arg already holds the mode, so the picture slot travels in x, where SLIDE_SET_BACKGROUND
        // reads it back.
        c->x = picture_slot;
    }
}

void Slideshow::add_slide_label() {
    append(SLIDE_LABEL);
}

void Slideshow::add_slide_loop() {
    append(SLIDE_LOOP);
}

void Slideshow::add_slide_end2() {
    append(SLIDE_END2);
}

void Slideshow::add_slide_scroll_stop() {
    append(SLIDE_STOP_SCROLL_TEXT);
}

void Slideshow::add_slide_picture_command(int32_t kind, int32_t slot, int32_t x, int32_t y,
                                          int32_t layer) {
    // The three picture kinds are consecutive numbers, 5 to 7, which this range test and the fade
    // value below depend on. Renumbering them breaks both.
    if (kind < SLIDE_ADD_PICTURE || kind > SLIDE_FADE_OUT_PICTURE || slot < 0) return;
    SlideCommand* c = append(kind);
    if (!c) return;
    c->arg = slot;
    c->x = x;
    c->y = y;
    // The size is read when the show is built, not when the command runs, so the slot should hold
    // its picture by then. The sprite's mouse test uses this size.
    c->width = sprite_bank.tgx_width(slot);
    c->height = sprite_bank.tgx_height(slot);
    c->layer = layer;
    c->fade = kind - SLIDE_ADD_PICTURE;
    // Slot 0 is a possible picture, so the zero left by append would mean a hover picture; -1
    // turns it off.
    c->hover_slot = -1;
}

void Slideshow::add_slide_fade_out(int32_t kind, int32_t id) {
    // A fade-out finds its sprites by id alone, so it needs no position or size. The id must be
    // the one given when the picture or box was added.
    if ((kind != SLIDE_FADE_OUT_PICTURE && kind != SLIDE_FADE_OUT_SPRITE4) || id < 0) return;
    if (SlideCommand* c = append(kind)) {
        c->arg = id;
        c->fade = 2;
    }
}

void Slideshow::add_slide_sprite4(int32_t kind, int32_t box, int32_t x, int32_t y, int32_t width,
                                  int32_t height, int32_t layer) {
    // Only adding goes through here; a box is faded out with add_slide_fade_out and the same box
    // number.
    if (kind != SLIDE_ADD_SPRITE4 || box < 0) return;
    SlideCommand* c = append(kind);
    if (!c) return;
    c->arg = box;
    c->x = x;
    c->y = y;
    c->width = width;
    c->height = height;
    c->layer = layer;
}

namespace {

void copy_name(char (&to)[kSlideNameBytes], const char* from) {
    // A null name becomes an empty one, and a name longer than 31 characters is cut to fit with
    // its terminator.
    std::snprintf(to, sizeof to, "%s", from ? from : "");
}

}  // namespace

void Slideshow::add_slide_video(const char* file, int32_t x, int32_t y, int32_t video_slot,
                                int32_t slot_flags) {
    // The layer is left at 0 by append, and execute passes that field on as the phase when it
    // opens the video.
    SlideCommand* c = append(SLIDE_PLAY_VIDEO);
    if (!c) return;
    copy_name(c->name, file);
    c->x = x;
    c->y = y;
    c->channel = video_slot;
    c->play_flags = slot_flags;
}

void Slideshow::add_slide_button(int32_t slot, int32_t x, int32_t y) {
    SlideCommand* c = append(SLIDE_ADD_BUTTON);
    if (!c) return;
    // The slot after this one must hold the picture for the mouse being over the button, since
    // draw_sprite shows id + 1 then.
    c->arg = slot;
    c->x = x;
    c->y = y;
    c->width = sprite_bank.tgx_width(slot);
    c->height = sprite_bank.tgx_height(slot);
    c->layer = kSlideLayers - 1;
}

void Slideshow::add_slide_sound(const char* file, int32_t channel, int32_t loop, int32_t volume) {
    SlideCommand* c = append(SLIDE_PLAY_SOUND);
    if (!c) return;
    copy_name(c->name, file);
    c->channel = channel;
    // The flag is the inverse of the loop argument: loop 1 gives flags 0 and loop 0 gives flags 1.
    c->play_flags = 1 - loop;
    c->volume = volume;
}

void Slideshow::add_slide_text_command(int32_t kind, int32_t line, int32_t font, int32_t dark,
                                       int32_t x, int32_t y, int32_t width, int32_t centred) {
    if (kind < SLIDE_ADD_TEXT || kind > SLIDE_FADE_OUT_TEXT) return;
    // A line must already be in the table when a command names it, so add_slide_text_line comes
    // first; otherwise the command is left out.
    if (line < 0 || line >= text_line_count) return;
    SlideCommand* c = append(kind);
    if (!c) return;
    c->arg = line;
    c->font = font;
    c->dark = dark;
    c->x = x;
    c->y = y;
    c->width = width;
    c->centred = centred;
    c->fade = kind - SLIDE_ADD_TEXT;
}

void Slideshow::add_slide_text_fade_out(int32_t kind, int32_t line) {
    if (kind != SLIDE_FADE_OUT_TEXT || line < 0 || line >= text_line_count) return;
    if (SlideCommand* c = append(kind)) {
        c->arg = line;
        c->fade = 2;
    }
}

// Lines are numbered from 0 in the order they are added, and commands refer to them by that
// number. A text that is refused takes no number, so the next one accepted gets it instead.
void Slideshow::add_slide_text_line(const char* text) {
    if (!text || text_line_count < 0 || text_line_count >= kSlideTextLines) return;
    const size_t length = std::strlen(text);
    // The terminator needs a byte too, so 1023 characters is the longest text kept; a longer one
    // is refused whole, not cut.
    if (length >= size_t(kSlideTextBytes)) return;
    std::memcpy(text_lines[size_t(text_line_count++)].text, text, length + 1);
}

const char* Slideshow::line_text(int32_t line) const {
    if (line < 0 || line >= text_line_count) return "";
    return text_lines[size_t(line)].text;
}

// ---- Running ------------------------------------------------------------------------------

void Slideshow::clear_slideshow() {
    // Resets the show's own state only. Sounds and videos already started keep going, and old
    // commands may stay in the array because append zeroes each before use.
    for (SlideSprite& s : sprites)
        s = {};
    command_count = cursor = 0;
    wait_elapsed = 0;
    text_line_count = 0;
    background_mode = SLIDE_BACKGROUND_BLACK;
    fade_mode = SLIDE_FADE_NONE;
    scroll_on = 0;
    video_failed = 0;
}

SlideSprite* Slideshow::free_sprite() {
    for (SlideSprite& s : sprites)
        if (s.kind == SLIDE_SPRITE_FREE) return &s;
    return nullptr;
}

void Slideshow::put_sprite(int32_t kind, const SlideCommand& c, int32_t fade_state, int32_t layer) {
    SlideSprite* s = free_sprite();
    // With all 24 sprites in use the new one is simply not shown. A later wait for it finds no
    // sprite and does not hold the show.
    if (!s) return;
    *s = {};
    s->kind = kind;
    s->id = c.arg;
    s->x = c.x;
    s->y = c.y;
    s->width = c.width;
    s->height = c.height;
    s->layer = std::clamp(layer, 0, kSlideLayers - 1);
    s->font = c.font;
    s->centred = c.centred;
    s->dark = c.dark;
    s->hover_slot = c.hover_slot;
    s->fade_state = fade_state;
    // A fade-in starts at 31, hidden, and draw_sprite lowers it until it drops below 1. At a frame
    // step of 1 that takes 31 frames.
    s->level = fade_state == SLIDE_FADING_IN ? float(kFullLevel) : 0.0f;
}

// Acts on all sprites with this kind and id, so a picture added twice fades or goes as one. When
// they are freed the fade state is ignored.
void Slideshow::set_sprites(int32_t kind, int32_t id, int32_t fade_state, bool free_them) {
    for (SlideSprite& s : sprites) {
        if (s.kind != kind || s.id != id) continue;
        if (free_them) {
            s = {};
        } else {
            s.fade_state = fade_state;
            // The fade-out starts at 1 because the sprite is already fully shown, and ends above
            // 31, so it also takes 31 frames at a frame step of 1.
            s.level = 1.0f;
        }
    }
}

const SlideSprite* Slideshow::first_sprite(int32_t kind, int32_t id) const {
    for (const SlideSprite& s : sprites)
        if (s.kind == kind && s.id == id) return &s;
    return nullptr;
}

bool Slideshow::mouse_inside(const SlideSprite& s) const {
    // Sprites are placed in layout coordinates, so the screen origin is taken off the mouse first.
    // The right and bottom edges are outside: a sprite at x 100 and 50 wide covers 100 to 149.
    const int32_t x = mouse.x - display.origin_x, y = mouse.y - display.origin_y;
    return x >= s.x && x < s.x + s.width && y >= s.y && y < s.y + s.height;
}

bool Slideshow::execute(const SlideCommand& c) {
    const SlideshowServices& io = slideshow_services;
    switch (c.kind) {
        case SLIDE_WAIT:
        case SLIDE_WAIT_OR_CLICK:
            // The time counts from the first frame the command is reached, and that frame's step
            // is included. It is zeroed on leaving so that the next wait starts afresh; any
            // overshoot is dropped.
            wait_elapsed += frame_step;
            if (wait_elapsed < float(c.arg) &&
                !(c.kind == SLIDE_WAIT_OR_CLICK && mouse.left_released))
                return true;
            wait_elapsed = 0;
            return false;
        case SLIDE_WAIT_PICTURE:
        case SLIDE_WAIT_TEXT: {
            const int32_t kind =
                c.kind == SLIDE_WAIT_PICTURE ? SLIDE_SPRITE_PICTURE : SLIDE_SPRITE_TEXT;
            const SlideSprite* s = first_sprite(kind, c.arg);
            // A missing sprite ends the wait. That is how waiting for a fade-out works:
            // draw_sprite frees the sprite when it has faded away.
            return s && s->fade_state != SLIDE_STEADY;
        }
        case SLIDE_WAIT_SOUND:
            return io.channel_playing(c.arg);
        case SLIDE_ADD_PICTURE:
        case SLIDE_ADD_PICTURE_FADE_IN:
            put_sprite(SLIDE_SPRITE_PICTURE, c,
                       c.kind == SLIDE_ADD_PICTURE ? SLIDE_STEADY : SLIDE_FADING_IN, c.layer);
            return false;
        case SLIDE_FADE_OUT_PICTURE:
            set_sprites(SLIDE_SPRITE_PICTURE, c.arg, SLIDE_FADING_OUT, false);
            return false;
        case SLIDE_REMOVE_PICTURE:
            set_sprites(SLIDE_SPRITE_PICTURE, c.arg, 0, true);
            return false;
        case SLIDE_STOP_SOUND:
            io.stop_channel(c.arg);
            return false;
        case SLIDE_CLOSE_VIDEO:
            io.close_video(c.arg);
            return false;
        case SLIDE_REMOVE_TEXT:
            set_sprites(SLIDE_SPRITE_TEXT, c.arg, 0, true);
            return false;
        case SLIDE_PLAY_VIDEO:
            // The video is placed in screen pixels, so the origin is added once here, when it is
            // opened.
            io.open_video(c.channel, c.name, c.play_flags, c.x + display.origin_x,
                          c.y + display.origin_y, c.layer);
            // The show goes on without it: its waits for the video do not wait.
            if (!io.video_open(c.channel) && !video_failed) {
                video_failed = 1;
                std::fprintf(stderr, "ombrevia: the video %s cannot be played; the show goes on\n",
                             c.name);
            }
            return false;
        case SLIDE_PLAY_SOUND:
            io.play_sound(c.channel, c.name, uint32_t(c.play_flags), c.volume);
            return false;
        case SLIDE_ADD_TEXT:
        case SLIDE_ADD_TEXT_FADE_IN:
            put_sprite(SLIDE_SPRITE_TEXT, c,
                       c.kind == SLIDE_ADD_TEXT ? SLIDE_STEADY : SLIDE_FADING_IN, kSlideLayers - 1);
            return false;
        case SLIDE_FADE_OUT_TEXT:
            set_sprites(SLIDE_SPRITE_TEXT, c.arg, SLIDE_FADING_OUT, false);
            return false;
        case SLIDE_SET_BACKGROUND:
            background_mode = c.arg;
            // Other modes leave the stored slot alone, since x means nothing for them.
            if (c.arg == SLIDE_BACKGROUND_PICTURE) background_picture = c.x;
            return false;
        case SLIDE_SCREEN_FADE_IN:
            fade_mode = SLIDE_FADE_SCREEN_IN;
            fade_level = 0;
            return false;
        case SLIDE_SCREEN_FADE_OUT:
            fade_mode = SLIDE_FADE_SCREEN_OUT;
            fade_level = kFullLevel;
            return false;
        case SLIDE_WAIT_SCREEN_FADE:
            // The dim never returns to SLIDE_FADE_NONE on its own, so this wait belongs after a
            // screen or rectangle fade, not after SLIDE_SCREEN_DIM.
            return fade_mode != SLIDE_FADE_NONE;
        case SLIDE_ADD_BUTTON:
            put_sprite(SLIDE_SPRITE_BUTTON, c, SLIDE_STEADY, kSlideLayers - 1);
            return false;
        case SLIDE_WAIT_BUTTON_CLICK:
            // A click outside every button is ignored and the show keeps waiting. The command does
            // not record which button was hit; slide_sprite_under_mouse can tell.
            if (!mouse.left_released) return true;
            for (const SlideSprite& s : sprites)
                if (s.kind == SLIDE_SPRITE_BUTTON && mouse_inside(s)) return false;
            return true;
        case SLIDE_REMOVE_BUTTONS:
            for (SlideSprite& s : sprites)
                if (s.kind == SLIDE_SPRITE_BUTTON) s = {};
            return false;
        case SLIDE_WAIT_VIDEO:
            // Only slot 0 is waited for; a video in another slot does not hold the show.
            return io.video_open(0);
        case SLIDE_CLEAR:
            // With SLIDE_BACKGROUND_NONE the video is itself the background, so it plays on while
            // the sprites are cleared.
            if (background_mode != SLIDE_BACKGROUND_NONE && io.video_open(0)) io.close_video(0);
            for (SlideSprite& s : sprites)
                s = {};
            return false;
        case SLIDE_START_SCROLL_TEXT:
            draw_slide_text_block(c.arg);
            scroll_on = 1;
            return false;
        case SLIDE_STOP_SCROLL_TEXT:
            scroll_on = 0;
            return false;
        case SLIDE_RECT_FADE_IN:
        case SLIDE_RECT_FADE_OUT:
            fade_mode = c.kind == SLIDE_RECT_FADE_IN ? SLIDE_FADE_RECT_IN : SLIDE_FADE_RECT_OUT;
            fade_level = c.kind == SLIDE_RECT_FADE_IN ? 0.0f : float(kFullLevel);
            fade_x = c.x;
            fade_y = c.y;
            fade_w = c.width;
            fade_h = c.height;
            return false;
        case SLIDE_PLAY_MUSIC:
            // Asking for the track already requested changes nothing, so a looping show can pass
            // this command each round without restarting its music.
            if (c.arg != io.current_music()) {
                io.fade_out_music();
                io.play_music(c.arg);
            }
            return false;
        case SLIDE_ADD_SPRITE4:
            put_sprite(SLIDE_SPRITE_BOX, c, SLIDE_STEADY, c.layer);
            return false;
        case SLIDE_FADE_OUT_SPRITE4:
            set_sprites(SLIDE_SPRITE_BOX, c.arg, SLIDE_FADING_OUT, false);
            return false;
        case SLIDE_SCREEN_DIM:
            fade_mode = SLIDE_FADE_DIM;
            fade_level = kFullLevel;
            return false;
        default:
            // The end markers and labels, and every kind without a meaning, do nothing.
            return false;
    }
}

void Slideshow::run_slideshow() {
    const ScreenManager& sm = screen_manager;
    // Once another view has been requested, no further commands run, so a show being left cannot
    // start new sounds or videos.
    if (sm.requested_view != sm.current_view) return;
    if (cursor < 0) return;
    // A loop whose body did not wait this frame (its videos could not be played, say) waits
    // here for the next frame: the show goes round once a frame instead of without end.
    int32_t looped_at = -1;
    while (cursor < command_count) {
        const int32_t before = cursor;
        const SlideCommand& c = commands[size_t(cursor)];
        if (c.kind == SLIDE_LOOP) {
            // Reaching the same loop twice in one call means its body never waited. The cursor
            // stays on the loop, and since looped_at is local the next call may jump again.
            if (looped_at == cursor) return;
            looped_at = cursor;
            // Back to the command after the nearest label before the loop; index 0 is never
            // looked at, and with no label the show goes on from index 1.
            int32_t target = 1;
            for (int32_t i = cursor - 1; i >= 1; --i)
                if (commands[size_t(i)].kind == SLIDE_LABEL) {
                    target = i + 1;
                    break;
                }
            // With a label at 3 and a loop at 7, the show goes on at 4.
            cursor = target;
        } else if (!execute(c)) {
            ++cursor;
        }
        // An unmoved cursor means the command is waiting, and it is executed again next frame. A
        // loop directly after its label also lands here, as its target is itself.
        if (cursor == before) return;
    }
}

void Slideshow::stop_show_media() {
    const SlideshowServices& io = slideshow_services;
    io.stop_channel(SOUND_CHANNEL_AMBIENT);
    io.stop_speech();
    // When a video is the background, both slots are left open, so skipping does not blank the
    // screen.
    if (background_mode != SLIDE_BACKGROUND_NONE) {
        io.close_video(0);
        io.close_video(1);
    }
}

void Slideshow::skip_slideshow() {
    stop_show_media();
    // Sprites and background are kept, so the picture last shown stays up after the skip. Commands
    // passed over are not executed.
    cursor = command_count;
}

void Slideshow::skip_slideshow_section() {
    stop_show_media();
    for (SlideSprite& s : sprites)
        s = {};
    scroll_on = 0;
    const SlideshowServices& io = slideshow_services;
    while (cursor < command_count) {
        // Stepping before looking means a label at the cursor itself is not taken for the next
        // one. From 4, with music at 6 and a label at 9, the track at 6 is started and the cursor
        // stops at 9.
        ++cursor;
        if (cursor >= command_count) break;
        const SlideCommand& c = commands[size_t(cursor)];
        if (c.kind == SLIDE_LABEL) break;
        // Music passed on the way still starts, even a track that already plays.
        if (c.kind == SLIDE_PLAY_MUSIC) {
            io.fade_out_music();
            io.play_music(c.arg);
        }
    }
    cursor = std::min(cursor, command_count);
}

int32_t Slideshow::slide_sprite_under_mouse() const {
    // The first match in array order wins, whatever the layers, and the answer is a picture slot.
    // For a button it is the plain slot, not the hover one.
    for (const SlideSprite& s : sprites)
        if ((s.kind == SLIDE_SPRITE_PICTURE || s.kind == SLIDE_SPRITE_BUTTON) && mouse_inside(s))
            return s.id;
    return -1;
}

// ---- Drawing ------------------------------------------------------------------------------

void Slideshow::fill_slide_screen(uint16_t colour) {
    // The target switch is shared by all 2D drawing, so it is set back to the screen before
    // filling. The rectangle's last column and row are included, hence the - 1.
    draw2d.to_map_buffer = 0;
    draw2d.fill_rect(0, 0, display.width - 1, display.height - 1, colour);
}

void Slideshow::draw_slide_picture_centred(int32_t slot, int32_t x, int32_t y) {
    if (!sprite_bank.tgx_slot_loaded(slot)) return;
    const int32_t w = sprite_bank.tgx_width(slot), h = sprite_bank.tgx_height(slot);
    int32_t sx = display.origin_x + x, sy = display.origin_y + y;
    // A picture of exactly this size is centred on the real screen and ignores x and y. On a
    // 1280x1024 screen it starts at 128, 128; on 800x600 at -112, -84, so it hangs over the edges
    // and takes the draw_tgx path below.
    if (w == kCentredPictureWidth && h == kCentredPictureHeight) {
        sx = (display.width - w) / 2;
        sy = (display.height - h) / 2;
    }
    const int32_t mx = std::max(display.origin_x, 0), my = std::max(display.origin_y, 0);
    const bool inside =
        sx >= mx && sy >= my && sx + w <= display.width - mx && sy + h <= display.height - my;
    if (inside)
        sprite_bank.blit_tgx(slot, sx, sy);
    else
        sprite_bank.draw_tgx(slot, sx, sy);
}

void Slideshow::draw_slide_picture(int32_t slot, int32_t x, int32_t y, int32_t level) {
    sprite_bank.draw_tgx_shaded(slot, display.origin_x + x, display.origin_y + y, level);
}

void Slideshow::draw_slide_text(int32_t line, int32_t x, int32_t y, int32_t width, int32_t colour,
                                int32_t font, int32_t centred) {
    draw_slide_text_faded(line, x, y, width, colour, font, centred, 0);
}

void Slideshow::draw_slide_text_faded(int32_t line, int32_t x, int32_t y, int32_t width,
                                      int32_t colour, int32_t font, int32_t centred,
                                      int32_t level) {
    // Level 32 and above is past the end of the fade, so nothing is drawn. A centred text does not
    // use the width.
    if (line < 0 || line >= text_line_count || level >= 32) return;
    const char* text = text_lines[size_t(line)].text;
    TextResources& t = text_resources;
    const int32_t sx = display.origin_x + x, sy = display.origin_y + y;
    if (centred)
        t.draw_text(text, sx, sy, 1, colour, font, 0, level);
    else
        t.draw_text_block(text, sx, sy, width, colour, font, level);
}

void Slideshow::draw_sprite(SlideSprite& s) {
    const bool fading = s.fade_state != SLIDE_STEADY;
    // The level is read before the fade moves on, so a sprite's first frame is drawn at its
    // starting level.
    const int32_t level = int32_t(s.level);
    // Pictures and texts fade a level a frame step, boxes half as fast.
    const float rate = s.kind == SLIDE_SPRITE_BOX ? 0.5f * frame_step : frame_step;
    switch (s.kind) {
        case SLIDE_SPRITE_PICTURE: {
            const int32_t slot = s.hover_slot != -1 && mouse_inside(s) ? s.hover_slot : s.id;
            if (fading)
                draw_slide_picture(slot, s.x, s.y, level);
            else
                draw_slide_picture_centred(slot, s.x, s.y);
            break;
        }
        case SLIDE_SPRITE_TEXT: {
            const int32_t colour = s.dark == 1 ? 0 : kSlideLitColour;
            draw_slide_text_faded(s.id, s.x, s.y, s.width, colour, s.font, s.centred,
                                  fading ? level : 0);
            break;
        }
        case SLIDE_SPRITE_BUTTON:
            // Buttons return at once and skip the fade code below; they are either there or not.
            draw_slide_picture_centred(mouse_inside(s) ? s.id + 1 : s.id, s.x, s.y);
            return;
        case SLIDE_SPRITE_BOX: {
            const int32_t x = display.origin_x + s.x, y = display.origin_y + s.y;
            if (fading)
                draw2d.draw_tiled_box_shaded(x, y, s.width, s.height, level);
            else
                draw2d.draw_tiled_box(x, y, s.width, s.height);
            break;
        }
        default:
            return;
    }
    if (s.fade_state == SLIDE_FADING_IN) {
        s.level -= rate;
        // Turning steady here is what releases SLIDE_WAIT_PICTURE and SLIDE_WAIT_TEXT after a
        // fade-in.
        if (s.level < 1.0f) {
            s.fade_state = SLIDE_STEADY;
            s.level = 0;
        }
    } else if (s.fade_state == SLIDE_FADING_OUT) {
        s.level += rate;
        if (s.level > float(kFullLevel)) s = {};
    }
}

void Slideshow::draw_screen_fade() {
    const int32_t level = int32_t(fade_level);
    draw2d.to_map_buffer = 0;
    if (fade_mode == SLIDE_FADE_SCREEN_IN || fade_mode == SLIDE_FADE_SCREEN_OUT) {
        draw2d.shade_rect(0, 0, display.width - 1, display.height - 1, level);
    } else {
        const int32_t x = display.origin_x + fade_x, y = display.origin_y + fade_y;
        draw2d.shade_rect(x, y, x + fade_w - 1, y + fade_h - 1, level);
    }
    // The screen brightens at half the rate of a rectangle.
    const bool rect = fade_mode == SLIDE_FADE_RECT_IN || fade_mode == SLIDE_FADE_RECT_OUT;
    // At a frame step of 1 a rectangle fade takes 32 frames to leave the range 0 to 31, and a
    // full-screen one takes 63.
    const float rate = rect ? frame_step : 0.5f * frame_step;
    if (fade_mode == SLIDE_FADE_SCREEN_IN || fade_mode == SLIDE_FADE_RECT_IN) {
        fade_level += rate;
        if (fade_level > float(kFullLevel)) fade_mode = SLIDE_FADE_NONE;
        return;
    }
    fade_level -= rate;
    if (fade_level >= 0) return;
    fade_mode = SLIDE_FADE_NONE;
    // Faded to black: a show that runs on past its last command keeps the screen black.
    add_slide_background(SLIDE_BACKGROUND_BLACK, 0);
}

void Slideshow::draw_slideshow() {
    if (background_mode == SLIDE_BACKGROUND_BLACK) fill_slide_screen(colour_black);
    if (background_mode == SLIDE_BACKGROUND_PICTURE)
        draw_slide_picture_centred(background_picture, 0, 0);
    // The dim is laid over the background before any sprite, so pictures and texts stay at full
    // brightness on top of it. The other fades come last and cover everything in their area.
    if (fade_mode == SLIDE_FADE_DIM) {
        draw2d.to_map_buffer = 0;
        draw2d.shade_rect(0, 0, display.width - 1, display.height - 1, int32_t(fade_level));
        fade_level = std::max(fade_level - 0.5f * frame_step, float(kDimFloor));
    }
    // Lower layers are painted first. Within a layer the order is that of the array, and a new
    // sprite takes the first free place, so one added later can lie beneath an older one; use
    // different layers where the order matters.
    for (int32_t layer = 0; layer < kSlideLayers; ++layer)
        for (SlideSprite& s : sprites)
            if (s.kind != SLIDE_SPRITE_FREE && s.layer == layer) draw_sprite(s);
    if (scroll_on) update_slide_scroll();
    if (fade_mode >= SLIDE_FADE_SCREEN_IN && fade_mode <= SLIDE_FADE_RECT_OUT) draw_screen_fade();
}

// ---- Scroll text ---------------------------------------------------------------------------

void Slideshow::draw_slide_text_block(int32_t line) {
    TextResources& t = text_resources;
    // Both drawing targets are shared with the rest of the program, so they are kept and put back
    // after the page is drawn.
    const int32_t kept_text_target = t.draw_target, kept_2d_target = draw2d.to_map_buffer;
    t.draw_target = 1;
    draw2d.to_map_buffer = 1;
    draw2d.fill_rect(0, 0, kScrollPageWidth - 1, kScrollPageHeight - 1, colour_black);
    t.draw_text_block(line_text(line), kScrollTextX, kScrollTextY, kScrollTextWidth,
                      kSlideLitColour, FONT_NORMAL, 0);
    t.draw_target = kept_text_target;
    draw2d.to_map_buffer = kept_2d_target;
    scroll_row = 0;
    scroll_start_ms = int32_t(platform::clock_ms());
}

void Slideshow::update_slide_scroll() {
    uint32_t elapsed = platform::clock_ms() - uint32_t(scroll_start_ms);
    // If the clock reads less than the start, the unsigned difference wraps to a huge number.
    // Anything over 1,000,000 ms is taken as such a jump and shows the top of the page.
    if (elapsed > kScrollClockJump) elapsed = 0;
    scroll_row = std::min(int32_t(elapsed / kScrollMsPerRow), kScrollLastRow);
    const int32_t x = display.origin_x + kScrollWindowX, y = display.origin_y + kScrollWindowY;
    // The copy's rectangles exclude their right and bottom edges, while shade_rect includes them,
    // which is why the corner used for shading is one pixel less.
    display.blit_rect({x, y, x + kScrollWindowWidth, y + kScrollWindowHeight},
                      {0, scroll_row, kScrollWindowWidth, scroll_row + kScrollWindowHeight});
    // The text fades in at the window's top and out at its bottom.
    draw2d.to_map_buffer = 0;
    const int32_t right = x + kScrollWindowWidth - 1, bottom = y + kScrollWindowHeight - 1;
    for (int32_t band = 0; band < kScrollEdgeBands; ++band) {
        // Levels run from 2 at the very edge to 31 further in. With 30 bands of 2 rows each, 60
        // rows are shaded at the top and 60 at the bottom, leaving 100 of the 220 untouched.
        const int32_t level = band + 2;
        const int32_t top_row = y + band * kScrollBandRows;
        const int32_t bottom_row = bottom - band * kScrollBandRows;
        draw2d.shade_rect(x, top_row, right, top_row + kScrollBandRows - 1, level);
        draw2d.shade_rect(x, bottom_row - kScrollBandRows + 1, right, bottom_row, level);
    }
}

// ---- Typewriter text -----------------------------------------------------------------------

void Slideshow::start_typewriter_text(int32_t line, int32_t x, int32_t y, int32_t width,
                                      int32_t colour, int32_t font) {
    typewriter_countdown = kTypewriterStep;
    typewriter_shown = 1;
    typewriter_length = int32_t(std::strlen(line_text(line)));
    typewriter_done = 0;
    // The line's number is kept, not its text, so the show's text lines must stay in place while
    // the typewriter runs.
    typewriter_line = line;
    typewriter_x = x;
    typewriter_y = y;
    typewriter_width = width;
    typewriter_colour = colour;
    typewriter_font = font;
    text_resources.wrap_text(line_text(line), width, font);
}

void Slideshow::step_typewriter_text(float speed) {
    if (typewriter_done) return;
    typewriter_countdown -= frame_step * speed;
    if (typewriter_countdown <= 0) {
        // The overshoot carries into the next character, which keeps the pace even. One call
        // reveals one character at most, however high the speed.
        typewriter_countdown += kTypewriterStep;
        ++typewriter_shown;
    }
    // The count must pass the length, not just reach it, so the last character also gets its full
    // countdown. A text of 3 is done when the count becomes 4, and an empty one at the first step.
    if (typewriter_shown > typewriter_length) typewriter_done = 1;
}

void Slideshow::complete_typewriter_text() {
    // This is the same end state that stepping reaches, so drawing and later steps treat a
    // completed text alike.
    typewriter_shown = typewriter_length + 1;
    typewriter_done = 1;
}

void Slideshow::draw_typewriter_text(int32_t level) {
    TextResources& t = text_resources;
    const int32_t x = display.origin_x + typewriter_x, y = display.origin_y + typewriter_y;
    const char* text = line_text(typewriter_line);
    if (typewriter_done) {
        // The fade level applies only to a finished text; while it is still being typed, the level
        // is not used.
        t.draw_text_block(text, x, y, typewriter_width, typewriter_colour, typewriter_font, level);
        return;
    }
    // Other blocks drawn this frame use the same line table: wrap again before drawing.
    t.wrap_text(text, typewriter_width, typewriter_font);
    // The remaining countdown, from 100 down towards 0, goes along with the count so that the
    // newest character can be drawn partly faded in.
    t.draw_wrapped_prefix(typewriter_shown, int32_t(typewriter_countdown), x, y, typewriter_colour,
                          typewriter_font);
}
