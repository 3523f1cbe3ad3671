/*
 * Runs six full-screen views: the logo slideshow, four history views and the trail ending. The
 * logo and trail views fill the shared slideshow with a script of commands on entry and then step
 * and draw it each frame. The history views play no script: run_history_view draws picture and
 * captions itself and moves history_view through fade-in, steady and fade-out, with a HistoryKind
 * supplying what differs. Entry functions read the chapter, mission or trail from game_session, so
 * the open functions store it before switching. Pictures are addressed by load order, which ties
 * the enter and build functions to the drawing code.
 */
#include "frontend/slide_views.h"

#include <cstdio>

#include "engine/core/stopwatch.h"
#include "engine/gfx/display.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/input/input.h"
#include "engine/sound/fx_manager.h"
#include "engine/sound/sound_system.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "frontend/front_end_menus.h"
#include "frontend/setup_panels.h"
#include "frontend/slideshow.h"
#include "frontend/trail_views.h"
#include "rules/game_session.h"
#include "ui/controls.h"
#include "ui/screen_manager.h"
#include "ui/view.h"
#include "ui/view_lists.h"

// Shared by the four history views. enter_history_view resets the picture, phase, fade and speech
// flag, but not the animation step, so the corner animation carries on from one view to the next.
HistoryViewState history_view;
// Set once the closing music has been started, so run_trail_ending_view does not restart it each
// frame; redraw_trail_ending_view clears it.
int32_t trail_ending_music_changed;

// clang-format off
const std::array<int32_t, 50> history_animation_frames = {
    0, 1, 2, 3, 4, 5, 6, 7, 7, 6, 5, 6, 7, 7, 6, 7, 6, 5, 4, 3, 2, 1, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    1, 2, 3, 3, 2, 1, 0, 0,
};
// clang-format on

namespace {

constexpr int32_t kFirstChapter = 1, kLastChapter = 4;
// Bounds the missions that have a spoken history; it guards only the speech, while the picture and
// text of a mission are looked up by its number regardless.
constexpr int32_t kFirstHistoryMission = 1, kLastHistoryMission = 20;
constexpr int32_t kLastCampaignMission = 21;
constexpr int32_t kMissionWon = 2;
constexpr int32_t kChapterTextGroup = 179;
constexpr int32_t kTrailEndingTextGroup = 253;
constexpr int32_t kHistoryAmbientRow = 0;
constexpr float kTypewriterSpeed = 30.0f;
// A fade runs while history_fade is below 32, which keeps the truncated level within 0..31.
constexpr float kFadeSteps = 32.0f;
constexpr float kSpeechDelaySteps = 60.0f;
constexpr int32_t kAnimationX = 672, kAnimationY = 15;
// How much frame_step one entry of history_animation_frames lasts: 50 entries at 6 make a full
// round of 300.
constexpr float kAnimationStepsPerEntry = 6.0f;
constexpr uint32_t kSpeechFlags = 1;

View logo_slideshow_view, mission_picture_view, mission_map_view, chapter_intro_view,
    chapter_end_view, trail_ending_view;

int32_t mission() {
    return game_session.current_mission;
}
int32_t chapter() {
    return game_session.chapter;
}
bool chapter_known() {
    return chapter() >= kFirstChapter && chapter() <= kLastChapter;
}
bool history_mission() {
    return mission() >= kFirstHistoryMission && mission() <= kLastHistoryMission;
}

// A missing text still adds an empty line, because the captions refer to lines by number and a
// skipped one would shift those after it.
void add_text_id(int32_t group, int32_t index) {
    const char* text = text_resources.get_text(group, index);
    slideshow.add_slide_text_line(text ? text : "");
}

void load_menu_background() {
    sprite_bank.load_tgx("kvr_back.tgx");
}

// ---- Logo slideshow ------------------------------------------------------------------------

void enter_logo_slideshow_view() {
    // Clearing comes first, since build_logo_slideshow only appends commands.
    slideshow.clear_slideshow();
    build_logo_slideshow();
    init_frame_timer();
}

void redraw_logo_slideshow_view() {
    set_front_layout_origin();
    clear_screen();
}

// Chooses the next view from the session. Without a mission it is the intro video. After a win,
// missions up to 21 go to the campaign map and later ones to the end credits. When the mission is
// not won, mission 1 starts at the campaign map and the others at their briefing.
void leave_logo_slideshow() {
    ScreenManager& sm = screen_manager;
    if (game_session.current_mission == kNoMission) return sm.switch_screen(VIEW_INTRO_VIDEO, 0);
    if (game_session.mission_outcome == kMissionWon) {
        if (game_session.current_mission > kLastCampaignMission) {
            sm.end_credits = 1;
            return sm.switch_screen(VIEW_CREDITS, 0);
        }
        sm.switch_screen(VIEW_CAMPAIGN_MAP, 0);
        // The win is used up here, so a later pass through the logos does not take this branch for
        // the same victory. The test above needs the value, so it cannot be cleared earlier.
        game_session.mission_outcome = 0;
        return;
    }
    sm.switch_screen(game_session.current_mission == 1 ? VIEW_CAMPAIGN_MAP : VIEW_BRIEFING, 0);
}

void run_logo_slideshow_view() {
    wait_frame();
    // The right button ends the whole show, the left only the section now running. Both are
    // handled before run_slideshow so that they take effect in the same frame.
    if (mouse.right_released) slideshow.skip_slideshow();
    if (mouse.left_pressed) slideshow.skip_slideshow_section();
    slideshow.run_slideshow();
    if (!slideshow.ended()) {
        slideshow.draw_slideshow();
        return;
    }
    leave_logo_slideshow();
}

// ---- History views -------------------------------------------------------------------------

// What differs between the four history views.
struct HistoryKind {
    int32_t picture_x, picture_y;
    // Draws the view's text at a fade level: 0 is fully shown, 31 is the far end of the fade.
    void (*captions)(int32_t level);
    // Called once, in the frame in which the fade-in completes, after history_fade has been set to
    // 0.
    void (*after_fade_in)();
    // Called when the fade-out completes; it switches to the next view and stops the sounds that
    // should not carry over.
    void (*after_fade_out)();
};

void caption_block(int32_t line, int32_t x, int32_t y, int32_t width, int32_t font, int32_t level) {
    slideshow.draw_slide_text_faded(line, x, y, width, 0, font, 0, level);
}
void caption_centred(int32_t line, int32_t y, int32_t level) {
    constexpr int32_t kCentreX = 400;
    slideshow.draw_slide_text_faded(line, kCentreX, y, 0, 0, FONT_MEDIUM, 1, level);
}

void play_history_speech(const char* format, int32_t number) {
    char file[64];
    std::snprintf(file, sizeof file, format, int(number));
    slideshow_services.play_speech(file, kSpeechFlags);
}

void chapter_intro_captions(int32_t level) {
    caption_block(0, 280, 150, 600, FONT_NORMAL, level);
    caption_block(1, 30, 280, 740, FONT_NORMAL, level);
}
void chapter_end_captions(int32_t level) {
    caption_block(0, 300, 150, 600, FONT_LARGE, level);
    caption_block(1, 30, 280, 740, FONT_NORMAL, level);
}
void mission_picture_captions(int32_t level) {
    caption_centred(0, 70, level);
    caption_centred(1, 110, level);
}
void mission_map_captions(int32_t level) {
    caption_block(0, 350, 170, 400, FONT_NORMAL, level);
    caption_block(1, 350, 210, 400, FONT_NORMAL, level);
    // The story types itself out while the view is steady, and fades out whole.
    const HistoryViewState& h = history_view;
    if (h.history_phase == HISTORY_STEADY) {
        slideshow.step_typewriter_text(kTypewriterSpeed);
        slideshow.draw_typewriter_text(0);
    } else if (h.history_phase == HISTORY_FADING_OUT) {
        slideshow.complete_typewriter_text();
        slideshow.draw_typewriter_text(level);
    }
}

// Borrows history_fade as a countdown: run_history_view leaves the field alone while the view is
// steady, and run_chapter_intro_view counts it down from 60 before the speech starts.
void wait_before_speech() {
    history_view.history_fade = kSpeechDelaySteps;
}
void nothing() {}
void mission_map_speech() {
    if (history_mission()) play_history_speech("fx\\speech\\m%d_hist.wav", mission());
}
void chapter_end_speech() {
    if (chapter_known()) play_history_speech("fx\\speech\\after_%02d.wav", chapter());
}

// The ambient loop is left playing because the mission picture, also a history view, goes on with
// it; only the speech is cut off.
void leave_chapter_intro() {
    slideshow_services.stop_speech();
    screen_manager.switch_screen(VIEW_MISSION_PICTURE, 0);
}
void leave_mission_picture() {
    screen_manager.switch_screen(VIEW_MISSION_MAP, 0);
}
// The chain of history views ends here, so the ambient loop, which run_history_view keeps alive,
// has to be stopped.
void leave_mission_map() {
    screen_manager.switch_screen(VIEW_BRIEFING, 0);
    slideshow_services.stop_channel(SOUND_CHANNEL_AMBIENT);
}
void leave_chapter_end() {
    slideshow_services.stop_channel(SOUND_CHANNEL_AMBIENT);
    slideshow_services.stop_speech();
    screen_manager.switch_screen(VIEW_MAIN_MENU, 0);
}

constexpr HistoryKind kChapterIntro = {43, 63, chapter_intro_captions, wait_before_speech,
                                       leave_chapter_intro};
constexpr HistoryKind kMissionPicture = {62, 103, mission_picture_captions, nothing,
                                         leave_mission_picture};
constexpr HistoryKind kMissionMap = {36, 86, mission_map_captions, mission_map_speech,
                                     leave_mission_map};
constexpr HistoryKind kChapterEnd = {43, 63, chapter_end_captions, chapter_end_speech,
                                     leave_chapter_end};

// The common start of every history view: the shared pictures, then the view's own.
void enter_history_view(const char* picture) {
    build_history_slideshow();
    history_view.history_picture = sprite_bank.load_tgx(picture);
    slideshow.text_line_count = 0;
    history_view.history_phase = HISTORY_FADING_IN;
    history_view.history_fade = 0;
    history_view.speech_started = 0;
    load_menu_background();
    init_frame_timer();
}

void enter_chapter_picture_view(int32_t first_line) {
    char picture[32];
    std::snprintf(picture, sizeof picture, "c%dpic.tgx", int(chapter()));
    enter_history_view(picture);
    const int32_t c = chapter_known() ? chapter() : 0;
    add_text_id(kChapterTextGroup, c ? 6 * c + first_line : -1);
    add_text_id(kChapterTextGroup, c ? 6 * c + first_line + 1 : -1);
}

void enter_chapter_intro_view() {
    enter_chapter_picture_view(-5);
}
void enter_chapter_end_view() {
    enter_chapter_picture_view(-2);
}

// Groups lie four apart: mission 1 uses 99 and mission 20 uses 175. Mission 21 would give 179,
// which is the chapter group.
int32_t mission_text_group() {
    return 4 * mission() + 95;
}

void enter_mission_picture_view() {
    char picture[32];
    // Five missions share a picture: 1 to 5 give m1pic, 6 to 10 give m2pic, and 16 to 20 give
    // m4pic.
    std::snprintf(picture, sizeof picture, "m%dpic.tgx", int((mission() - 1) / 5 + 1));
    enter_history_view(picture);
    add_text_id(mission_text_group(), 0);
    add_text_id(mission_text_group(), 1);
}

void enter_mission_map_view() {
    char picture[32];
    std::snprintf(picture, sizeof picture, "m%dmap.tgx", int(mission()));
    enter_history_view(picture);
    for (int32_t line = 0; line < 3; ++line)
        add_text_id(mission_text_group(), line);
    slideshow.start_typewriter_text(2, 30, 380, 740, 0, FONT_NORMAL);
}

void redraw_slides_view() {
    clear_screen();
    draw_menu_border();
    slideshow.draw_slide_picture_centred(0, 0, 0);
}

// Turns a left click into the start of the fade-out; a click during the fade-out does nothing.
// With the typewriter, a click while the story is unfinished is used up by completing it, even
// during the fade-in, so leaving the mission map early takes a second click.
void take_history_click(bool typewriter) {
    HistoryViewState& h = history_view;
    if (!mouse.left_pressed) return;
    if (typewriter && !slideshow.typewriter_done) {
        slideshow.complete_typewriter_text();
        return;
    }
    if (h.history_phase == HISTORY_STEADY) {
        h.history_fade = 0;
        h.history_phase = HISTORY_FADING_OUT;
    } else if (h.history_phase == HISTORY_FADING_IN) {
        // The fade turns back from the level reached, so the picture never jumps.
        h.history_fade = 31.0f - h.history_fade;
        h.history_phase = HISTORY_FADING_OUT;
    }
}

// One frame of a history view. The click is taken before the level is worked out, so a change of
// phase shows at once. The background and animation are drawn first, then the view's picture and
// its captions over them, and the fade moves on only after drawing.
void run_history_view(const HistoryKind& kind, bool typewriter) {
    HistoryViewState& h = history_view;
    // Starts the ambient sound on the first frame and again whenever the channel has fallen
    // silent, so a view that leaves the history chain must stop the channel itself.
    if (!slideshow_services.channel_playing(SOUND_CHANNEL_AMBIENT))
        fx_manager.play_ambient_loop(kHistoryAmbientRow);
    take_history_click(typewriter);
    wait_frame();
    slideshow.draw_slide_picture_centred(0, 0, 0);
    draw_history_animation();
    // A fade-in runs from level 31 down to 0 and a fade-out from 0 up to 31. At history_fade 8.5 a
    // fade-in draws level 23 and a fade-out level 8.
    const int32_t level = h.history_phase == HISTORY_FADING_IN    ? 31 - int32_t(h.history_fade)
                          : h.history_phase == HISTORY_FADING_OUT ? int32_t(h.history_fade)
                                                                  : 0;
    if (h.history_phase == HISTORY_STEADY)
        slideshow.draw_slide_picture_centred(h.history_picture, kind.picture_x, kind.picture_y);
    else
        slideshow.draw_slide_picture(h.history_picture, kind.picture_x, kind.picture_y, level);
    kind.captions(level);
    // Steady has no end of its own: it lasts until take_history_click changes the phase. Returning
    // here also protects the speech countdown kept in history_fade.
    if (h.history_phase == HISTORY_STEADY) return;
    h.history_fade += frame_step;
    if (h.history_fade < kFadeSteps) return;
    if (h.history_phase == HISTORY_FADING_OUT) {
        kind.after_fade_out();
        // The phase stays at fading out, so 31 keeps the level at the far end of the fade should
        // this view draw again, where 32 or more would leave the range.
        h.history_fade = 31.0f;
        return;
    }
    h.history_phase = HISTORY_STEADY;
    // Must come before after_fade_in, because wait_before_speech puts its countdown into the same
    // field.
    h.history_fade = 0;
    kind.after_fade_in();
}

void run_chapter_intro_view() {
    // The spoken history starts a while after the picture has become steady, once; the wait
    // counts the frames after the one that ended the fade.
    HistoryViewState& h = history_view;
    if (h.history_phase == HISTORY_STEADY && !h.speech_started) {
        h.history_fade -= frame_step;
        if (h.history_fade <= 0) {
            // Set even when the chapter has no speech, which ends the countdown. A click during
            // the wait changes the phase, and the speech is then not started at all.
            h.speech_started = 1;
            if (chapter_known()) play_history_speech("fx\\speech\\intro_%02d.wav", chapter());
        }
    }
    run_history_view(kChapterIntro, false);
}
void run_mission_picture_view() {
    run_history_view(kMissionPicture, false);
}
void run_mission_map_view() {
    run_history_view(kMissionMap, true);
}
void run_chapter_end_view() {
    run_history_view(kChapterEnd, false);
}

// ---- Trail ending --------------------------------------------------------------------------

constexpr int32_t kTrailFrames = 8;
// The slot of jesterlast.tgx: sktrail_win.tgx takes slot 0 and the eight end frames 1 to 8, so it
// is loaded tenth.
constexpr int32_t kJesterSlot = 9;
// The script position of the light copy of the closing caption, counting one command per add call
// in build_trail_ending_slideshow: 4 for the opening, 8 x 5 = 40 for the frames, 2 to clear the
// title, 2 x 6 = 12 for the two middle lines, then the dark copy at 58 and the light one at 59.
// Adding or removing a step before it means changing this number.
constexpr int32_t kClosingCaptionCommand = 59;
constexpr int32_t kEndingMusic = 21;
// Trails count from 0, so 2 is the third; it has a closing text of its own.
constexpr int32_t kThirdTrail = 2;
constexpr int32_t kBackButton = 10;

struct EndingFrame {
    int32_t x, y;
    const char* video;
    const char* speech;
};
// clang-format off
constexpr std::array<EndingFrame, kTrailFrames> kEndingFrames = {{
    {106, 53, "rt_vict1.bik", "fx\\speech\\rt_anger_04.wav"},
    {331, 24, "sn_vict2.bik", "fx\\speech\\sn_add_player.wav"},
    {557, 53, "pg_taunt2.bik", "fx\\speech\\pg_add_player.wav"},
    {640, 223, "wf_anger1.bik", "fx\\speech\\wf_anger_04.wav"},
    {557, 394, "haldric_angry.bik", "fx\\speech\\hd_extra_01.wav"},
    {332, 436, "sultan_natural.bik", "fx\\speech\\su_congrats_01.wav"},
    {106, 394, "corwenna_taunting.bik", "fx\\speech\\cw_congrats_01.wav"},
    {35, 223, "bad_arab_taunt.bik", "fx\\speech\\ca_add_player_01.wav"},
}};
// clang-format on

// The same line twice, fading in: a dark copy two pixels down and right, the light one over it.
void add_caption_pair(int32_t line, int32_t x, int32_t y, int32_t width, int32_t font,
                      int32_t centred) {
    Slideshow& s = slideshow;
    s.add_slide_text_command(SLIDE_ADD_TEXT_FADE_IN, line, font, 1, x + 2, y + 2, width, centred);
    s.add_slide_text_command(SLIDE_ADD_TEXT_FADE_IN, line, font, 0, x, y, width, centred);
}

// Plays the jester video at each frame in turn, waiting for one to finish before the next starts.
// It is the body of the endless loop at the end of the script.
void add_jester_round() {
    for (const EndingFrame& f : kEndingFrames) {
        slideshow.add_slide_video("action_jester.bik", f.x, f.y, 0, 0);
        slideshow.add_slide_command(SLIDE_WAIT_VIDEO);
    }
}

void enter_trail_ending_view() {
    sprite_bank.tgx_count = 0;
    sprite_bank.load_tgx("sktrail_win.tgx");
    for (int32_t frame = 1; frame <= kTrailFrames; ++frame) {
        char name[32];
        std::snprintf(name, sizeof name, "endframe%d.tgx", int(frame));
        sprite_bank.load_tgx(name);
    }
    sprite_bank.load_tgx("jesterlast.tgx");
    slideshow.clear_slideshow();
    for (int32_t line = 0; line <= 4; ++line)
        add_text_id(kTrailEndingTextGroup, line);
    build_trail_ending_slideshow(game_session.trail_selected);
    init_frame_timer();
    load_menu_background();
}

void redraw_trail_ending_view() {
    clear_screen();
    draw_menu_border();
    set_front_layout_origin();
    trail_ending_music_changed = 0;
}

// Does not ask whether the slideshow has ended, because its script finishes in a loop; the view is
// left through the button.
void run_trail_ending_view() {
    wait_frame();
    slideshow.run_slideshow();
    // Tests for at or past the command rather than equality, since the cursor may move over
    // several commands between two frames.
    if (!trail_ending_music_changed && slideshow.cursor >= kClosingCaptionCommand) {
        slideshow_services.fade_out_music();
        slideshow_services.play_music(kEndingMusic);
        trail_ending_music_changed = 1;
    }
    slideshow.draw_slideshow();
}

void on_trail_ending_button(int32_t argument) {
    if (argument != kBackButton) return;
    // The skirmish menu's trail choice: the trail stays the one just finished.
    game_session.campaign_continues = 0;
    screen_manager.switch_screen(VIEW_TRAIL_MAP, 0);
}

constexpr int32_t kMenuTextGroup = 250, kBackCaption = 8;

void draw_trail_ending_button(int32_t) {
    draw_box_button(kMenuTextGroup, kBackCaption, true);
}

// The control_end record closes the list, so further controls belong before it.
std::array<Control, 2> trail_ending_records = {
    control_record(CONTROL_BUTTON, 625, 465, 150, 36, on_trail_ending_button, kBackButton,
                   draw_trail_ending_button, 0, DRAW_KIND_PLAIN),
    control_end(),
};
ControlList trail_ending_list;

}  // namespace

// Appends to whatever script is there, so the caller clears the slideshow first. It also restarts
// the picture slots at 0, which makes logo1.tgx the background picture 0. The script fades in,
// holds for 60 and fades out, waiting for each fade to finish before the next step.
void build_logo_slideshow() {
    Slideshow& s = slideshow;
    sprite_bank.tgx_count = 0;
    sprite_bank.load_tgx("logo1.tgx");
    sprite_bank.load_tgx("logo2.tgx");
    s.add_slide_label();
    s.add_slide_background(SLIDE_BACKGROUND_PICTURE, 0);
    s.add_slide_end2();
    s.add_slide_command(SLIDE_SCREEN_FADE_IN);
    s.add_slide_command(SLIDE_WAIT_SCREEN_FADE);
    s.add_slide_command_arg(SLIDE_WAIT, 60);
    s.add_slide_command(SLIDE_SCREEN_FADE_OUT);
    s.add_slide_command(SLIDE_WAIT_SCREEN_FADE);
    s.add_slide_scroll_stop();
    s.add_slide_command_arg(SLIDE_REMOVE_PICTURE, 0);
}

// Loads pictures only and adds no commands. The sand background gets slot 0 and the animation
// frames pc0 to pc7 slots 1 to 8, which is why draw_history_animation adds 1 to its frame number.
void build_history_slideshow() {
    sprite_bank.tgx_count = 0;
    sprite_bank.load_tgx("sand.tgx");
    for (int32_t frame = 0; frame < 8; ++frame) {
        char name[32];
        std::snprintf(name, sizeof name, "pc%d.tgx", int(frame));
        sprite_bank.load_tgx(name);
    }
}

// Writes the whole ending as a script: the title, eight characters one after another, two texts,
// the closing text, and then jesters taking over the frames. It needs the pictures and text lines
// set up by enter_trail_ending_view and a cleared slideshow. The number of commands before the
// closing text is tied to kClosingCaptionCommand.
void build_trail_ending_slideshow(int32_t trail) {
    Slideshow& s = slideshow;
    const int32_t font = text_resources.language == LANGUAGE_ITALIAN ? FONT_NORMAL : FONT_MEDIUM;
    s.add_slide_background(SLIDE_BACKGROUND_PICTURE, 0);
    s.add_slide_sprite4(SLIDE_ADD_SPRITE4, 0, 230, 203, 336, 168, 1);
    add_caption_pair(0, 400, 232, 0, FONT_LARGE, 1);
    for (int32_t i = 0; i < kTrailFrames; ++i) {
        const EndingFrame& f = kEndingFrames[size_t(i)];
        s.add_slide_picture_command(SLIDE_ADD_PICTURE, i + 1, f.x, f.y, 4);
        s.add_slide_video(f.video, f.x, f.y, 0, 0);
        s.add_slide_sound(f.speech, SOUND_CHANNEL_SPEECH, 0, 100);
        // Waits for both the video and the speech, so the longer of the two decides when the next
        // character appears.
        s.add_slide_command(SLIDE_WAIT_VIDEO);
        s.add_slide_command_arg(SLIDE_WAIT_SOUND, SOUND_CHANNEL_SPEECH);
    }
    s.add_slide_text_fade_out(SLIDE_FADE_OUT_TEXT, 0);
    s.add_slide_command_arg(SLIDE_WAIT_TEXT, 0);
    // Both lines use the same place, so each is faded out and waited for before the next is added;
    // it stays for 90 after its fade-in.
    for (int32_t line = 1; line <= 2; ++line) {
        add_caption_pair(line, 260, 236, 282, font, 0);
        s.add_slide_command_arg(SLIDE_WAIT_TEXT, line);
        s.add_slide_command_arg(SLIDE_WAIT, 90);
        s.add_slide_text_fade_out(SLIDE_FADE_OUT_TEXT, line);
        s.add_slide_command_arg(SLIDE_WAIT_TEXT, line);
    }
    const int32_t closing = trail == kThirdTrail ? 4 : 3;
    add_caption_pair(closing, 260, 236, 282, font, 0);
    s.add_slide_command_arg(SLIDE_WAIT_TEXT, closing);
    for (int32_t i = 0; i < kTrailFrames; ++i) {
        const EndingFrame& f = kEndingFrames[size_t(i)];
        // The character's picture is taken away just before the jester's goes up at the same
        // place, so the frames change over one at a time as each video ends.
        s.add_slide_command_arg(SLIDE_REMOVE_PICTURE, i + 1);
        s.add_slide_picture_command(SLIDE_ADD_PICTURE, kJesterSlot, f.x, f.y, 4);
        s.add_slide_video("action_jester.bik", f.x, f.y, 0, 0);
        s.add_slide_command(SLIDE_WAIT_VIDEO);
    }
    s.add_slide_fade_out(SLIDE_FADE_OUT_SPRITE4, 0);
    s.add_slide_text_fade_out(SLIDE_FADE_OUT_TEXT, closing);
    // The jesters go round the frames until the player leaves.
    s.add_slide_label();
    add_jester_round();
    s.add_slide_loop();
}

void draw_history_animation() {
    HistoryViewState& h = history_view;
    h.history_animation_step += frame_step / kAnimationStepsPerEntry;
    // Going back to 0 keeps the entry inside the table; what the step had run past the end is
    // dropped.
    if (h.history_animation_step >= float(history_animation_frames.size()))
        h.history_animation_step = 0;
    // After 15 units of frame_step from zero the step is 2.5, so entry 2 is used; it holds frame
    // 2, which is pc2.tgx in slot 3.
    const int32_t entry = int32_t(h.history_animation_step);
    slideshow.draw_slide_picture_centred(history_animation_frames[size_t(entry)] + 1, kAnimationX,
                                         kAnimationY);
}

void open_logo_slideshow() {
    screen_manager.switch_screen(VIEW_LOGO_SLIDESHOW, 0);
}

// Sets only the chapter. The intro leads on to the mission picture, which reads current_mission,
// so that must already be set by then.
void open_chapter_intro(int32_t chapter_number) {
    game_session.chapter = chapter_number;
    screen_manager.switch_screen(VIEW_CHAPTER_INTRO, 0);
}

void open_chapter_end(int32_t chapter_number) {
    game_session.chapter = chapter_number;
    screen_manager.switch_screen(VIEW_CHAPTER_END, 0);
}

// Enters the chain of mission picture, mission map and briefing without the chapter intro; the
// mission number stays in the session for all of them.
void open_mission_history(int32_t mission_number) {
    game_session.current_mission = mission_number;
    screen_manager.switch_screen(VIEW_MISSION_PICTURE, 0);
}

void open_trail_ending(int32_t trail) {
    game_session.trail_selected = trail;
    screen_manager.switch_screen(VIEW_TRAIL_ENDING, 0);
}

// Ties each view to its enter, redraw and run functions; the four history views share one redraw.
// The trail ending also gets a control list for its button, and the trail views are registered
// from here too.
void register_slide_views() {
    View::register_view(logo_slideshow_view, VIEW_LOGO_SLIDESHOW, enter_logo_slideshow_view,
                        redraw_logo_slideshow_view, run_logo_slideshow_view);
    View::register_view(mission_picture_view, VIEW_MISSION_PICTURE, enter_mission_picture_view,
                        redraw_slides_view, run_mission_picture_view);
    View::register_view(mission_map_view, VIEW_MISSION_MAP, enter_mission_map_view,
                        redraw_slides_view, run_mission_map_view);
    View::register_view(chapter_intro_view, VIEW_CHAPTER_INTRO, enter_chapter_intro_view,
                        redraw_slides_view, run_chapter_intro_view);
    View::register_view(chapter_end_view, VIEW_CHAPTER_END, enter_chapter_end_view,
                        redraw_slides_view, run_chapter_end_view);
    View::register_view(trail_ending_view, VIEW_TRAIL_ENDING, enter_trail_ending_view,
                        redraw_trail_ending_view, run_trail_ending_view);
    trail_ending_list.init(trail_ending_records);
    set_view_list(VIEW_TRAIL_ENDING, trail_ending_list);
    register_trail_views();
}
