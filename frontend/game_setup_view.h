#pragma once
// The way from the main menu into a skirmish: the skirmish menu and the game set-up view, where
// the player picks a map from the set-up map list, adds computer lords, chooses the starting
// resources and handicap, and starts the game. The quick skirmish opens the set-up with a number
// of lords drawn at random; the skirmish restart opens it again as the last game left it.
#include <cstdint>

void register_game_setup_views();

// What the session asks of the set-up (its hooks): a slot's start position on the chosen map
// (the host's to give), the way back to the connection panel when the join wait runs out, and
// back to a fresh set-up of the open session after a network game.
void assign_slot_on_chosen_map(int32_t slot);
// After a session was hosted or joined (the transport open, is_host and the local id set): the
// set-up view opens, the join wait runs and the machine joins. False when no host answered
// (the player is back at the connection panel).
bool begin_network_setup();
void return_to_connection_panel();
void return_to_network_setup();
// The set-up's Back: a skirmish returns to the main menu; a network player leaves the session,
// as the network menu's leave does, and comes back to the connection panel.
void leave_game_setup();

// Where the controls sit in the 800x600 layout (the screenshots script clicks them too).
struct LayoutRect {
    int32_t x, y, width, height;
};
inline constexpr LayoutRect kSkirmishPlainButton = {416, 201, 240, 44};
inline constexpr LayoutRect kSkirmishTrailButton = {140, 242, 240, 44};
inline constexpr int32_t kQuickSkirmishX = 195, kQuickSkirmishY = 300, kQuickSkirmishStep = 60;
inline constexpr LayoutRect kSkirmishBackButton = {10, 484, 120, 40};

// The skirmish menu's description of the hovered choice 1..4: a title and its text, each a
// (group, index) of the text table; nullptr while no choice is hovered.
struct SkirmishChoiceTexts {
    struct {
        int32_t group, index;
    } title, text;
};
const SkirmishChoiceTexts* skirmish_menu_description();
inline constexpr LayoutRect kSetupBackButton = {10, 484, 120, 40};
inline constexpr LayoutRect kSetupNetworkBackButton = {10, 548, 120, 40};
// The network set-up's chat box: the history with its arrows, the entry line below it.
inline constexpr LayoutRect kSetupChatHistory = {10, 428, 530, 107};
inline constexpr LayoutRect kSetupChatUpArrow = {522, 440, 16, 20};
inline constexpr LayoutRect kSetupChatDownArrow = {522, 491, 16, 20};
inline constexpr LayoutRect kSetupChatEntry = {14, 519, 520, 20};
// Below the map list, whose eight rows reach down to 532.
inline constexpr LayoutRect kSetupStartButton = {620, 545, 144, 40};
inline constexpr LayoutRect kSetupAddLordButton = {460, 30, 90, 40};
inline constexpr LayoutRect kSetupOptionsButton = {460, 90, 90, 40};
inline constexpr LayoutRect kSetupTeamsButton = {460, 150, 90, 40};
inline constexpr LayoutRect kSetupHallButton = {409, 452, 120, 30};
// The host's offer of the chosen map to the machines that lack it, beside the start button.
inline constexpr LayoutRect kSetupSendMapButton = {470, 552, 140, 24};
// The host's load button of a network set-up, between the ready and the send-map buttons.
inline constexpr LayoutRect kSetupLoadButton = {405, 545, 60, 40};
// The options panel's button, at the foot of the options area.
inline constexpr LayoutRect kSetupRulesButton = {256, 372, 110, 26};
// Over the players box, on maps with a hill.
inline constexpr LayoutRect kSetupHillPointsButton = {383, 352, 165, 16};
inline constexpr LayoutRect kSetupMapRow = {564, 372, 200, 20};  // row k at y + 20k
inline constexpr LayoutRect kSetupSlotRow = {125, 22, 210, 18};  // row r at y + 20(r - 1)
inline constexpr LayoutRect kSetupRemoveButton = {400, 22, 40, 18};
// A network set-up's ready marks (row r at y + 20(r - 1)) and the player's own ready button.
inline constexpr LayoutRect kSetupReadyMark = {360, 23, 18, 18};
inline constexpr LayoutRect kSetupReadyButton = {300, 540, 100, 40};
inline constexpr LayoutRect kSetupResourceButton = {75, 274, 80, 40};  // levels at x 75, 165, 255
inline constexpr LayoutRect kSetupHandicapButton = {20, 243, 60, 27};  // k = 0..4 at x + 70k
inline constexpr int32_t kResourceSpacing = 90, kHandicapSpacing = 70;
// The set-up's title, in the bottom row and clear of its buttons: centred across the boxes in a
// skirmish; in a network set-up, whose back, ready and host's buttons fill the row, in the gap
// between the back and the ready buttons, in the large font where it fits there.
inline constexpr LayoutRect kSetupTitleBand = {10, 540, 552, 40};
inline constexpr LayoutRect kSetupNetworkTitleBand = {134, 548, 162, 40};
struct SetupTitlePlace {
    LayoutRect band;  // no button stands here
    LayoutRect text;  // what the title's letters cover
    int32_t font;
};
SetupTitlePlace setup_title_place();
