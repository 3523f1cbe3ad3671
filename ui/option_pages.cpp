// The option pages of the game menu: game speed and help tips, the screen and the cursors, sound
// and volumes, the player's name and face.
#include <algorithm>
#include <string>

#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/input/input.h"
#include "engine/sound/sound_system.h"
#include "engine/text/edit_boxes.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "engine/video/video_player.h"
#include "net/chore.h"
#include "net/chore_fields.h"
#include "net/net_session.h"
#include "platform/clock.h"
#include "rules/game_session.h"
#include "ui/controls.h"
#include "ui/game_menu.h"
#include "ui/map_view.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"
#include "ui/view.h"

// Ordered by width, then height, not by mode number, which is why 15 stands second and 14 between
// 4 and 5. next_supported_screen_mode steps through it in this order and screen_mode_label
// searches it by number. Each number also indexes display.mode_available, so a new row needs an
// entry there.
const std::array<ScreenModeLabel, 15> kScreenModeOrder = {{
    {1, "800x600"},
    {15, "1024x600"},
    {2, "1024x768"},
    {3, "1280x720"},
    {4, "1280x1024"},
    {14, "1360x768"},
    {5, "1366x768"},
    {6, "1440x900"},
    {7, "1600x900"},
    {8, "1600x1200"},
    {9, "1680x1050"},
    {10, "1920x1080"},
    {11, "1920x1200"},
    {12, "2560x1440"},
    {13, "2560x1600"},
}};

namespace {

constexpr int32_t kLitColour = 0xCCFAFF;
constexpr int32_t kCaptionColour = 0xC2F0EB;
// kMenuGroup is the text group the page titles, labels and button captions come from; the advisor
// button alone takes its caption from kAdvisorGroup.
constexpr int32_t kMenuGroup = 74, kAdvisorGroup = 252, kAdvisorLabel = 12;
constexpr int32_t kOnText = 13, kOffText = 14;
constexpr int32_t kGameOptionsTitle = 25, kVideoTitle = 4, kSoundTitle = 5, kNameTitle = 45;
constexpr int32_t kGameSpeedLabel = 15;
constexpr int32_t kVolumeLabels[3] = {35, 36, 37};
// The scroll speed label by setting 0, 1, 2.
constexpr int32_t kScrollSpeedLabels[3] = {20, 21, 19};
constexpr int32_t kTitleTop = 25, kCaptionTop = 7;
constexpr int32_t kIdleField = 9, kNameField = 0;
// Indexed by set minus one; draw_cursor_button adds 2 for the chosen look, so set 1 shows frame
// 183 or 185 and set 2 shows 182 or 184.
constexpr int32_t kCursorFile = 156, kCursorFrames[2] = {183, 182};  // sets 1 and 2
constexpr int32_t kIconFile = 46;
constexpr int32_t kFigureBackground = 555, kFigureFrames[2] = {539, 540};
constexpr int32_t kFigureHighlights[2] = {514, 513}, kFaceFrame = 541;
// Face choices 2 to 21 map to picture tiles 0 to 19, so the tile number is the choice less
// kFirstFaceChoice.
constexpr int32_t kFirstFaceChoice = 2, kLastFaceChoice = 21, kFaceChoicesPerFigure = 20;
constexpr int32_t kFigureFiles[2] = {100, 205}, kFigureFirstFrames[2] = {131, 5};
constexpr int32_t kFigureX[2] = {115, 120}, kFigureY = 75, kFigureSteps = 15;
constexpr int32_t kThumbWidth = 12, kNumberGap = 20;

bool network_game() {
    return net_session.in_network_game();
}

// Shared way out of the pages: the panel is popped first and then the click that closed it is used
// up. Nothing is saved here, so a handler has to write its settings before calling this.
void back() {
    popup_stack.go_back();
    spend_panel_click();
}

// ---- Drawing ------------------------------------------------------------------------------

void draw_title(int32_t title, int32_t x, int32_t y, int32_t width) {
    // Panel positions come in without the canvas offset; dx and dy are added only at the draw
    // call. The same pattern holds for the other drawing helpers, so adding the offset in a caller
    // as well would shift the text twice.
    const PanelCanvas c;
    text_resources.draw_text_id(kMenuGroup, title, x + c.dx, y + c.dy + kTitleTop, width,
                                kCaptionColour, FONT_LARGE, 0);
}

// A text at a place of the panel, given from its corner.
void draw_at(const char* text, int32_t x, int32_t y) {
    // The text is lowered by kCaptionTop, as button captions are. A caller therefore passes the
    // top of the button in the same row: the help tips state is drawn at y + 165 because its
    // button sits at 165.
    const PanelCanvas c;
    text_resources.draw_string(text, x + c.dx, y + c.dy + kCaptionTop, 0, kCaptionColour,
                               FONT_SMALL, 0);
}
void draw_text_at(int32_t group, int32_t index, int32_t x, int32_t y) {
    // A text that isn't found comes back as null and is drawn as an empty string.
    const char* t = text_resources.get_text(group, index);
    draw_at(t ? t : "", x, y);
}
void draw_on_off(bool on, int32_t x, int32_t y) {
    draw_text_at(kMenuGroup, on ? kOnText : kOffText, x, y);
}

// The current button's plain box at (x, y) of the canvas, lighter while lit.
void draw_button_box(int32_t x, int32_t y) {
    // Reads current_button, so it only makes sense inside a control's draw callback. The corners
    // are inclusive, hence the - 1 on the far edges. x and y must already include the canvas
    // offset.
    const CurrentButton& b = current_button;
    draw2d.shade_rect(x, y, x + b.width - 1, y + b.height - 1, b.lit ? 8 : 20);
    draw2d.draw_rect(x, y, x + b.width - 1, y + b.height - 1, colour_black);
}

// A page button's id doubles as the index of its caption in kMenuGroup, so giving a button another
// id also changes its text.
void draw_page_button(int32_t caption) {
    draw_menu_caption_box(kMenuGroup, caption, kCaptionTop);
}

// A slider: a darkened track, a filled thumb, and its value right of the track.
void draw_slider(int32_t thumb_offset, int32_t value, int32_t thumb_length) {
    // The thumb offset counts from the left end of the track. With inclusive corners the thumb
    // leaves two rows of track free above and below it: a track 27 high has its thumb in rows 2 to
    // 24. The number starts kNumberGap past the track's right end, so that space must stay free on
    // the page.
    const CurrentButton& b = current_button;
    const PanelCanvas c;
    const int32_t x = b.x + c.dx, y = b.y + c.dy;
    draw2d.darken_rect(x, y, x + b.width - 1, y + b.height - 1);
    draw2d.fill_rect(x + thumb_offset, y + 2, x + thumb_offset + thumb_length - 1, y + b.height - 3,
                     colour_gold);
    const std::string number = std::to_string(value);
    text_resources.draw_string(number.c_str(), x + b.width + kNumberGap, y + kCaptionTop, 0,
                               kCaptionColour, FONT_SMALL, 0);
}

void draw_game_speed_slider(int32_t, int32_t thumb_offset, int32_t value, int32_t thumb_length,
                            int32_t) {
    draw_slider(thumb_offset, value, thumb_length);
}
void draw_volume_slider(int32_t, int32_t thumb_offset, int32_t value, int32_t thumb_length,
                        int32_t) {
    draw_slider(thumb_offset, value, thumb_length);
}

// The id is passed as the control's argument, and both the action and the draw callback receive
// it. That is how one handler serves all the buttons of a page.
constexpr Control page_button(int32_t id, int32_t x, int32_t y, int32_t width, ControlAction action,
                              ControlDraw draw = draw_page_button) {
    return control_record(CONTROL_BUTTON, x, y, width, kMenuButtonHeight27, action, id, draw, 0,
                          DRAW_KIND_PLAIN);
}

// ---- Game options -------------------------------------------------------------------------

void game_speed_slider(int32_t, int32_t code, int32_t* min, int32_t* max, int32_t* value) {
    // Edits the copy, not the running game: the speed takes effect only when
    // on_game_options_button handles Apply. The range is filled before the network test, so the
    // slider gets its limits in a network game too.
    int32_t& speed = option_copies.game_speed;
    if (code == SCROLL_FILL_RANGE) {
        *min = kGameSpeedMin;
        *max = kGameSpeedMax;
    }
    // A network game runs at the session's speed, which no machine changes here.
    if (network_game()) {
        // Writing the session's speed back on a step or a drag makes the thumb return to it, and
        // the copy is never touched. A step size request is left unanswered, as it is in the
        // switch below.
        if (code != SCROLL_STEP_SIZE) *value = net_session.session_speed;
        return;
    }
    switch (code) {
        // The range request needs the current value as well; its limits were filled above.
        case SCROLL_FILL_RANGE:
        case SCROLL_FRAME:
            *value = speed;
            break;
        case SCROLL_STEPPED:
        case SCROLL_DRAGGED:
            speed = *value;
            break;
        // The wheel codes bring no new value, so the step is worked out here and reported back.
        // Away lowers the speed, toward raises it, and both stop at the limits: at kGameSpeedMin
        // another step away changes nothing.
        case SCROLL_WHEEL_AWAY:
            speed = std::max(speed - 1, kGameSpeedMin);
            *value = speed;
            break;
        case SCROLL_WHEEL_TOWARD:
            speed = std::min(speed + 1, kGameSpeedMax);
            *value = speed;
            break;
        default:
            break;
    }
}

// Shows the help tips state from the copy, so a toggle is visible at once although it is not yet
// applied.
void draw_game_options_panel(int32_t x, int32_t y, int32_t width, int32_t) {
    draw_title(kGameOptionsTitle, x, y, width);
    draw_text_at(kMenuGroup, kGameSpeedLabel, x + 40, y + 130);
    draw_on_off(option_copies.help_tips != 0, x + 260, y + 165);
}

// The control_end record closes the list and must stay last. It is counted in the array's size:
// four controls and the end make five.
std::array<Control, 5> game_options_records = {
    control_scroll_bar(CONTROL_HSCROLL, kGameSpeedSliderX, kGameSpeedSliderY, kPageButtonWidth,
                       kMenuButtonHeight27, game_speed_slider, 0, draw_game_speed_slider,
                       kThumbWidth),
    page_button(GAME_HELP_TIPS, 40, 165, kPageButtonWidth, on_game_options_button),
    page_button(MENU_APPLY, 40, 255, kPageButtonWidth, on_game_options_button),
    page_button(MENU_BACK, 260, 255, kPageButtonWidth, on_game_options_button),
    control_end(),
};

// ---- Video options ------------------------------------------------------------------------

const char* screen_mode_label(int32_t mode) {
    // A mode missing from the table gives an empty label, so the page draws nothing in its place.
    for (const ScreenModeLabel& m : kScreenModeOrder)
        if (m.mode == mode) return m.label;
    return "";
}

void draw_video_options_panel(int32_t x, int32_t y, int32_t width, int32_t) {
    const OptionCopies& w = option_copies;
    draw_title(kVideoTitle, x, y, width);
    draw_at(screen_mode_label(w.screen_mode), x + 270, y + 130);
    // The clamp keeps the index inside the three labels, whatever speed was copied from the key
    // scroller.
    draw_text_at(kMenuGroup, kScrollSpeedLabels[std::clamp(w.scroll_speed, 0, 2)], x + 270,
                 y + 165);
    const PanelCanvas c;
    // The dark box surrounds the two cursor buttons, which are 32 wide and start at 104 and 140,
    // with y at 215. Its corners are written out by hand, so moving the buttons means moving it
    // too.
    draw2d.darken_rect(x + c.dx + 100, y + c.dy + 211, x + c.dx + 175, y + c.dy + 249);
}

void draw_cursor_button(int32_t button) {
    const CurrentButton& b = current_button;
    // The chosen look follows the copy, so the mark moves on a click while the real cursor waits
    // for Apply.
    const int32_t set = button == VIDEO_CURSORS_2 ? 2 : 1;
    const int32_t frame = kCursorFrames[set - 1] + (option_copies.cursor_set == set ? 2 : 0);
    const PanelCanvas c;
    sprite_bank.draw_image(kCursorFile, frame, b.x + c.dx, b.y + c.dy);
}

constexpr Control cursor_button(int32_t id, int32_t x) {
    return control_record(CONTROL_BUTTON, x, 215, 32, 32, on_video_options_button, id,
                          draw_cursor_button, 0, DRAW_KIND_PLAIN);
}

std::array<Control, 7> video_options_records = {
    page_button(VIDEO_MODE, 50, 130, kPageButtonWidth, on_video_options_button),
    page_button(VIDEO_SCROLL_SPEED, 50, 165, kPageButtonWidth, on_video_options_button),
    cursor_button(VIDEO_CURSORS_2, 104),
    cursor_button(VIDEO_CURSORS_1, 140),
    page_button(MENU_APPLY, 50, 270, kPageButtonWidth, on_video_options_button),
    page_button(MENU_BACK, 270, 270, kPageButtonWidth, on_video_options_button),
    control_end(),
};

// ---- Sound options ------------------------------------------------------------------------

constexpr int32_t kVolumeSliderWidth = 180, kResetWidth = 20;
// Labels, sliders and reset buttons all take their row from here, indexed by slider: 0 music, 1
// effects, 2 speech.
constexpr int32_t kVolumeRowY[3] = {145, 180, 215};

// Works on the live volume, unlike the game speed slider: a drag is heard at once and the page has
// no Apply button. Wheel codes fall to the default and change nothing here.
void volume_slider(int32_t slider, int32_t code, int32_t* min, int32_t* max, int32_t* value) {
    switch (code) {
        case SCROLL_FILL_RANGE:
            *min = 0;
            *max = 100;
            *value = current_volume(slider);
            break;
        case SCROLL_STEPPED:
        case SCROLL_DRAGGED:
            // Steps and drags that leave the value where it was are dropped, so the channels are
            // not set again for nothing.
            if (*value != current_volume(slider)) apply_volume(slider, *value);
            break;
        case SCROLL_FRAME:
            *value = current_volume(slider);
            break;
        default:
            break;
    }
}

// Draws the live sound and speech flags, since this page's buttons change them directly.
void draw_sound_options_panel(int32_t x, int32_t y, int32_t width, int32_t) {
    draw_title(kSoundTitle, x, y, width);
    draw_on_off(sound_system.enabled != 0, x + 270, y + 110);
    for (int32_t i = 0; i < 3; ++i)
        draw_text_at(kMenuGroup, kVolumeLabels[i], x + 40, y + kVolumeRowY[i]);
    draw_on_off(screen_manager.speech_flag != 0, x + 270, y + 250);
}

void draw_sound_options_button(int32_t button) {
    // The advisor's caption lies in another text group, so it can't go through draw_page_button,
    // which looks its id up in the menu group.
    if (button == SOUND_ADVISOR) {
        const char* t = text_resources.get_text(kAdvisorGroup, kAdvisorLabel);
        const CurrentButton& b = current_button;
        const PanelCanvas c;
        const int32_t x = b.x + c.dx, y = b.y + c.dy;
        draw_button_box(x, y);
        text_resources.draw_string(t ? t : "", x, y + kCaptionTop, b.width,
                                   b.lit ? kLitColour : kCaptionColour, FONT_SMALL, 0);
        return;
    }
    // The reset buttons are small empty boxes.
    if (button <= SOUND_RESET_MUSIC && button >= SOUND_RESET_SPEECH) {
        const CurrentButton& b = current_button;
        const PanelCanvas c;
        const int32_t x = b.x + c.dx, y = b.y + c.dy;
        draw_button_box(x, y);
        return;
    }
    draw_page_button(button);
}

// The slider number serves both as the row and as the callback's argument, so volume_slider knows
// which volume it moves.
constexpr Control volume_row_slider(int32_t slider) {
    return control_scroll_bar(CONTROL_HSCROLL, 270, kVolumeRowY[slider], kVolumeSliderWidth,
                              kMenuButtonHeight27, volume_slider, slider, draw_volume_slider,
                              kThumbWidth);
}
constexpr Control reset_button(int32_t id, int32_t slider) {
    return control_record(CONTROL_BUTTON, 245, kVolumeRowY[slider], kResetWidth,
                          kMenuButtonHeight27, on_sound_options_button, id,
                          draw_sound_options_button, 0, DRAW_KIND_PLAIN);
}

std::array<Control, 10> sound_options_records = {
    page_button(SOUND_ON_OFF, 40, 110, kPageButtonWidth, on_sound_options_button,
                draw_sound_options_button),
    volume_row_slider(0),
    volume_row_slider(1),
    volume_row_slider(2),
    reset_button(SOUND_RESET_MUSIC, 0),
    reset_button(SOUND_RESET_EFFECTS, 1),
    reset_button(SOUND_RESET_SPEECH, 2),
    page_button(SOUND_ADVISOR, 40, 250, kPageButtonWidth, on_sound_options_button,
                draw_sound_options_button),
    page_button(MENU_BACK, 100, 305, kMenuButtonWidth, on_sound_options_button,
                draw_sound_options_button),
    control_end(),
};

// ---- Player name and face -----------------------------------------------------------------

constexpr int32_t kFaceSize = 72, kNameFieldX = 80, kNameFieldY = 275;
constexpr int32_t kNameFieldWidth = 340, kNameFieldHeight = 34;
constexpr int32_t kStepButtonWidth = 20, kStepButtonHeight = 27, kBackSquare = 34;
constexpr int32_t kTextBlockWidth = 165, kFigureText = 50, kNameText = 51;
// Start of the figure animation's clock, set once in register_option_pages; opening the page does
// not restart it.
uint32_t figure_start_ms;

void draw_player_name_panel(int32_t x, int32_t y, int32_t width, int32_t) {
    draw_title(kNameTitle, x, y, width);
    const PanelCanvas c;
    const int32_t px = x + c.dx, py = y + c.dy;
    text_resources.draw_text_id_block(kMenuGroup, kFigureText, px + 310, py + 110, kTextBlockWidth,
                                      kLitColour, FONT_SMALL, 0);
    text_resources.draw_text_id_block(kMenuGroup, kNameText, px + 310, py + 210, kTextBlockWidth,
                                      kLitColour, FONT_SMALL, 0);
    // The side picks from two-element tables, so it is held to 0 or 1 before use.
    const int32_t figure = std::clamp(net_session.local_side, 0, 1);
    // A step lasts 100 ms and 15 of them make a loop of 1.5 s. The frames of one loop lie 8 apart:
    // 730 ms after the start is step 7, which for figure 0 is frame 131 + 56 = 187.
    const int32_t step = int32_t((platform::clock_ms() - figure_start_ms) / 100) % kFigureSteps;
    sprite_bank.draw_image(kFigureFiles[figure], kFigureFirstFrames[figure] + 8 * step,
                           px + kFigureX[figure], py + kFigureY);
    // The name field: the player's name with the caret while it is edited.
    const int32_t fx = px + kNameFieldX, fy = py + kNameFieldY;
    draw2d.shade_rect(fx, fy, fx + kNameFieldWidth - 1, fy + kNameFieldHeight - 1, 12);
    EditBoxes& e = edit_boxes;
    const char* name = e.field_text(kNameField);
    const int32_t font = e.font[size_t(kNameField)];
    text_resources.draw_string(name ? name : "", fx + 6, fy + 8, 0, kLitColour, font, 0);
    if (e.editing && e.active == kNameField) {
        // The caret stands after the characters before it, measured in the field's own font and
        // from the same inset of 6 as the text. Changing the inset or font in one place only would
        // put it beside the wrong letter.
        const int32_t caret =
            fx + 6 +
            text_resources.text_width_n(name ? name : "", e.caret[size_t(kNameField)], font);
        draw2d.fill_rect(caret, fy + 6, caret + 1, fy + kNameFieldHeight - 7, colour_gold);
    }
}

void draw_face_button(int32_t button) {
    const CurrentButton& b = current_button;
    const PanelCanvas c;
    const int32_t x = b.x + c.dx, y = b.y + c.dy;
    const NetSession& n = net_session;
    switch (button) {
        case FACE_FIGURE_0:
        case FACE_FIGURE_1: {
            const int32_t figure = button == FACE_FIGURE_0 ? 0 : 1;
            sprite_bank.draw_image(kIconFile, kFigureBackground, x, y);
            // The order makes the layers: background, then the highlight of the chosen figure,
            // which starts 6 pixels further up and left, then the figure over both.
            if (n.local_side == figure)
                sprite_bank.draw_image(kIconFile, kFigureHighlights[figure], x - 6, y - 6);
            sprite_bank.draw_image(kIconFile, kFigureFrames[figure], x, y);
            break;
        }
        case FACE_PICTURE:
            // Choices below kFirstFaceChoice have no tile and would give a negative index, so only
            // the frame is drawn for them. Choice 2 is tile 0, choice 21 tile 19.
            if (n.local_face_choice >= kFirstFaceChoice)
                sprite_bank.blit_face_tile(n.local_face_choice - kFirstFaceChoice, x + 4, y + 4);
            sprite_bank.draw_image(kIconFile, kFaceFrame, x, y);
            break;
        default: {
            draw_button_box(x, y);
            // The remaining buttons are the two steppers and Back, which gets the double mark.
            const char* mark = button == FACE_PREVIOUS ? "<" : button == FACE_NEXT ? ">" : "<<";
            text_resources.draw_string(mark, x, y + kCaptionTop, b.width,
                                       b.lit ? kLitColour : kCaptionColour, FONT_SMALL, 0);
            break;
        }
    }
}

// The action defaults to on_face_button; only Back passes its own, because leaving this page has
// more to do than closing it.
constexpr Control face_button(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                              ControlAction action = on_face_button) {
    return control_record(CONTROL_BUTTON, x, y, width, height, action, id, draw_face_button, 0,
                          DRAW_KIND_PLAIN);
}

std::array<Control, 7> player_name_records = {
    face_button(FACE_FIGURE_0, 80, 95, kFaceSize, kFaceSize),
    face_button(FACE_FIGURE_1, 218, 95, kFaceSize, kFaceSize),
    face_button(FACE_PICTURE, 80, 185, kFaceSize, kFaceSize),
    face_button(FACE_PREVIOUS, 153, 185, kStepButtonWidth, kStepButtonHeight),
    face_button(FACE_NEXT, 153, 214, kStepButtonWidth, kStepButtonHeight),
    face_button(MENU_BACK, 40, kNameFieldY, kBackSquare, kBackSquare, on_player_name_back),
    control_end(),
};

// Empty until register_option_pages fills them from the record arrays above.
ControlList game_options_list, video_options_list, sound_options_list, player_name_list;

}  // namespace

// ---- Entry points -------------------------------------------------------------------------

int32_t next_supported_screen_mode(int32_t mode) {
    // A mode that is not in the table starts from the last entry, so the search begins with the
    // first one, 800x600.
    const auto at = std::find_if(kScreenModeOrder.begin(), kScreenModeOrder.end(),
                                 [&](const ScreenModeLabel& m) { return m.mode == mode; });
    size_t i = at == kScreenModeOrder.end() ? kScreenModeOrder.size() - 1
                                            : size_t(at - kScreenModeOrder.begin());
    // Steps before it tests and wraps at the end. From mode 4 it tries 14, then 5, and so on; the
    // fifteenth try is the starting mode itself. The loop therefore ends even when just one mode
    // is available, and with none the mode comes back unchanged.
    for (size_t tried = 0; tried < kScreenModeOrder.size(); ++tried) {
        i = (i + 1) % kScreenModeOrder.size();
        const int32_t next = kScreenModeOrder[i].mode;
        if (display.mode_available[size_t(next)]) return next;
    }
    return mode;
}

// Speech is read from channel 3 alone; apply_volume sets channels 3 and 4 to the same volume, so
// one stands for both.
int32_t current_volume(int32_t slider) {
    const SoundSystem& s = sound_system;
    if (slider == 0) return s.user_volume[SOUND_CHANNEL_MUSIC];
    if (slider == 1) return s.effects_volume;
    return s.user_volume[3];
}

// Takes the same slider numbers as current_volume. Any number other than 0 or 1 is treated as
// speech in both, so the two must be changed together.
void apply_volume(int32_t slider, int32_t volume) {
    SoundSystem& s = sound_system;
    if (slider == 0) return s.set_channel_volume(SOUND_CHANNEL_MUSIC, volume);
    // The effects are channels 1 and 2 and every effect sample; speech is channels 3 and 4.
    const int32_t first = slider == 1 ? 1 : 3;
    s.set_channel_volume(first, volume);
    s.set_channel_volume(first + 1, volume);
    if (slider == 1) s.set_channel_volume(-1, volume);
}

// The video page shows and edits these copies, so they have to be taken before it is shown. Back
// then needs no undo, as the real settings were not touched. The zoom is copied too because Apply
// compares it.
void take_video_copies() {
    OptionCopies& w = option_copies;
    w.screen_mode = display.screen_mode;
    w.zoom = map_view.zoom;
    w.scroll_speed = key_scroller.speed_mode;
    w.cursor_set = mouse.cursor_set;
}

// The sound page changes the live settings itself; this records their state, with the volumes read
// by slider number through current_volume.
void take_sound_copies() {
    OptionCopies& w = option_copies;
    w.speech = screen_manager.speech_flag;
    w.sound_on = sound_system.enabled;
    w.music_volume = current_volume(0);
    w.effects_volume = current_volume(1);
    w.speech_volume = current_volume(2);
}

// The toggle touches only the copy. Apply writes the copies to the game and closes the page; Back
// closes it without writing, which drops the edits.
void on_game_options_button(int32_t button) {
    OptionCopies& w = option_copies;
    switch (button) {
        case GAME_HELP_TIPS:
            w.help_tips = w.help_tips ? 0 : 1;
            break;
        case MENU_APPLY:
            // A network game keeps the session's speed: the page never edited it.
            if (!network_game()) game_session.game_speed = w.game_speed;
            screen_manager.help_tips = w.help_tips;
            return back();
        case MENU_BACK:
            return back();
        default:
            break;
    }
}

void on_video_options_button(int32_t button) {
    OptionCopies& w = option_copies;
    switch (button) {
        case VIDEO_MODE:
            w.screen_mode = next_supported_screen_mode(w.screen_mode);
            break;
        case VIDEO_SCROLL_SPEED:
            // Runs through 0, 1, 2 and back to 0, matching the three labels.
            w.scroll_speed = (w.scroll_speed + 1) % 3;
            break;
        case VIDEO_CURSORS_2:
            w.cursor_set = 2;
            break;
        case VIDEO_CURSORS_1:
            w.cursor_set = 1;
            break;
        case MENU_APPLY: {
            // Each group is applied only if it differs from the live setting, so Apply with
            // nothing changed does not set the screen mode again.
            if (w.screen_mode != display.screen_mode) {
                // The mode must be set first: the map geometry is refreshed for it, and the power
                // points bar is placed by the display's width and mode as they stand after the
                // change. A bar opened earlier would be placed for the old width.
                display.set_video_mode(display.full_screen, w.screen_mode);
                map_view.refresh_geometry();
                video_player.close_slot(0);
                view_redraw_request = 1;
                // The power points bar keeps to the right edge of the new screen.
                if (panel_manager_layer2.open_id == PANEL_POWERS)
                    panel_manager_layer2.open_panel_at(
                        PANEL_POWERS, display.width - 55,
                        display.screen_mode == SCREEN_MODE_800X600 ? 50 : 56);
            }
            if (w.zoom != map_view.zoom) {
                map_view.set_zoom(w.zoom);
                view_redraw_request = 1;
            }
            if (w.cursor_set != mouse.cursor_set) {
                mouse.cursor_set = w.cursor_set;
                mouse.apply_cursor_set();
            }
            // Needs no comparison, since nothing else has to follow a change of scroll speed.
            key_scroller.speed_mode = w.scroll_speed;
            return back();
        }
        case MENU_BACK:
            return back();
        default:
            break;
    }
}

void on_sound_options_button(int32_t button) {
    OptionCopies& w = option_copies;
    SoundSystem& s = sound_system;
    switch (button) {
        case SOUND_ON_OFF:
            // The order differs on purpose between the branches: both sound_off and sound_on run
            // while enabled is 1. The flag is cleared after switching off and set before switching
            // on.
            if (s.enabled) {
                s.sound_off();
                s.enabled = 0;
            } else {
                s.enabled = 1;
                s.sound_on();
            }
            w.sound_on = s.enabled;
            break;
        case SOUND_RESET_MUSIC:
        case SOUND_RESET_EFFECTS:
        case SOUND_RESET_SPEECH: {
            // The reset ids run downward without a gap from music through effects to speech, so
            // the difference gives sliders 0, 1 and 2. Renumbering them breaks this, and the range
            // test in draw_sound_options_button as well.
            const int32_t slider = SOUND_RESET_MUSIC - button;
            apply_volume(slider, kDefaultVolumes[size_t(slider)]);
            break;
        }
        case SOUND_ADVISOR:
            // Takes effect at once; the copy is kept in step with the live flag.
            screen_manager.speech_flag = screen_manager.speech_flag ? 0 : 1;
            w.speech = screen_manager.speech_flag;
            break;
        case MENU_BACK:
            return back();
        default:
            break;
    }
}

// Changes the session's side and face directly, through a reference to the face field, so this
// page has nothing to apply or cancel.
void on_face_button(int32_t button) {
    NetSession& n = net_session;
    int32_t& face = n.local_face_choice;
    switch (button) {
        case FACE_FIGURE_0:
        case FACE_FIGURE_1:
            // Choosing a figure also resets a face below 20 to that figure's stock one: with face
            // 7, figure 1 gives face 3, while faces 20 and 21 are kept.
            n.local_side = button == FACE_FIGURE_0 ? 0 : 1;
            // The two figures' stock faces; a face of the player's own stays his.
            if (face < kFaceChoicesPerFigure) face = n.local_side == 0 ? 2 : 3;
            break;
        case FACE_PREVIOUS:
            // Stepping back from 2 would give 1, below the first choice, so it goes round to 21;
            // FACE_NEXT likewise goes from 21 to 2.
            face = face - 1 < kFirstFaceChoice ? kLastFaceChoice : face - 1;
            break;
        case FACE_NEXT:
            face = face + 1 > kLastFaceChoice ? kFirstFaceChoice : face + 1;
            break;
        default:
            break;
    }
}

void on_player_name_back(int32_t) {
    // Editing moves to the idle field before the panel closes, so the name field is no longer the
    // active one once its page is gone. The chore goes out last, after the edit has ended.
    edit_boxes.begin_edit(kIdleField);
    back();
    // Skirmishes too: their other players are seated by name.
    if (net_session.net_mode != NET_MODE_SINGLE) issue_chore_with_args(CHORE_SET_PLAYER_NAME);
}

// Fills each list before attaching it to its panel together with the draw callback. The four
// panels get their contents here, so this has to run before any of them is opened.
void register_option_pages() {
    game_options_list.init(game_options_records);
    video_options_list.init(video_options_records);
    sound_options_list.init(sound_options_records);
    player_name_list.init(player_name_records);
    PanelDescriptor::attach(kGameOptionsPanel, draw_game_options_panel, game_options_list);
    PanelDescriptor::attach(kVideoOptionsPanel, draw_video_options_panel, video_options_list);
    PanelDescriptor::attach(kSoundOptionsPanel, draw_sound_options_panel, sound_options_list);
    PanelDescriptor::attach(kPlayerNamePanel, draw_player_name_panel, player_name_list);
    figure_start_ms = platform::clock_ms();
}
