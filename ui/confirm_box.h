#pragma once
// The confirm boxes: a question with yes and no, opened for a purpose; yes carries the purpose
// out, no steps back to the popup that was open before.
#include <cstdint>

enum ConfirmPurpose : int32_t {
    CONFIRM_QUIT_TO_MENU = 7,
    CONFIRM_QUIT_PROGRAM = 9,
    // A map game won: see the victory, or play on.
    CONFIRM_MISSION_WON = 47,
};

// Gives the two boxes their drawing and their buttons (at start-up).
void register_confirm_boxes();
void open_confirm_box(int32_t purpose);
// The wide box, for the questions with a longer title.
void open_wide_confirm_box(int32_t purpose);
// Button 22 is yes, 23 no.
void on_confirm_box_answer(int32_t button);

// Where the yes and no buttons sit in the narrow box (the screenshots script clicks them).
inline constexpr int32_t kConfirmYesX = 105, kConfirmNoX = 245, kConfirmButtonY = 103;
inline constexpr int32_t kConfirmButtonWidth = 100, kConfirmButtonHeight = 27;
