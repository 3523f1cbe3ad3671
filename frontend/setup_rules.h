#pragma once
// The rules of the game set-up: player slots with their computer lords and name variants, start
// positions, teams, starting resources, handicap and the game options, each held within its
// limits. The values live in the session (slots, teams, positions, ready flags, resources) and
// the session's set-up block (map name, handicap); the options the session does not carry are
// kept here.
//
// Values that arrive from other machines go through check_setup_values and
// accept_setup_map_name before anything reads them.
#include <array>
#include <cstdint>
#include <string>

#include "frontend/map_preview.h"

constexpr int32_t kSetupSlots = 8;
constexpr int32_t kLordCount = 16;
constexpr int32_t kLordVariants = 9;
constexpr int8_t kFreePosition = -10;
constexpr int32_t kMinHillPoints = 2000, kMaxHillPoints = 150000;
constexpr int32_t kMinGameSpeed = 20, kMaxGameSpeed = 90;
constexpr int32_t kPeaceChoices = 6;
constexpr int32_t kSetupFlags = 6;

struct SetupOptions {
    int32_t game_type;  // 0..5
    int32_t hill_points;
    int32_t game_speed_choice;
    int32_t peace_time_choice;
    std::array<int32_t, kSetupFlags> setup_flags;  // setup_flag_1 .. setup_flag_6
    int32_t king_of_the_hill;                      // the map's hill rule is played
    // Where the set-up map list stands: the set-up changed and the list is to be rebuilt.
    int32_t changed;
    int32_t forced_reassign;
};
extern SetupOptions setup_options;

// Start positions: the position 1..8 whose byte holds slot - 1, else 0.
int32_t start_position_of_slot(int32_t slot);
// Gives the slot a random free position among those the map has (marks with x >= 0); nothing
// when it has one or all are taken. Draws the primary random cursor.
void assign_setup_slot(int32_t slot, const std::array<int32_t, 8>& position_marks_x);
void release_setup_slot(int32_t slot);
// Swaps the bytes of two positions (a start mark dragged onto another).
void swap_start_positions(int32_t a, int32_t b);
// The start position 1..8 whose mark on the set-up view's preview is under the layout point
// (x, y), 0 for none: a mark covers 24 x 33 pixels from 6 left of and 10 above its keep.
int32_t start_mark_under(const PreviewMarks& marks, int32_t x, int32_t y);

// Computer lords.
int32_t choose_lord_name_variant(int32_t slot);
void name_computer_players();
// Puts lord 1..16 into the first empty slot; the slot, or 0 when every slot is occupied.
int32_t add_computer_lord(int32_t lord);
// The host's remove button on a computer lord's row.
void remove_computer_lord(int32_t slot);

// Slots 2 .. count + 1 get lords drawn at random (the secondary cursor), every other computer
// slot is emptied; humans keep their slots.
void add_random_computer_players(int32_t count, const std::array<int32_t, 8>& position_marks_x);

// Values the host sets, each held to its limits; a value outside them is ignored.
bool set_start_resources(int32_t level);  // 1..3
bool set_handicap(int32_t handicap);      // 1..5
void cycle_peace_time();                  // 0..5
void cycle_autosave();                    // 0 -> 5 -> 10 -> 20 -> 0
void toggle_setup_flag(int32_t flag);     // 0..5
bool set_game_speed(int32_t speed);       // 20..90
bool set_hill_points(int32_t points);     // 2000..150000

// The rows of the options panel by their argument: 99, -10, -11, -13 and -14 toggle the on/off
// rules, -12 steps the peace time and 94 the autosave. False for any other argument (the game
// speed, 82, is set on a slider).
bool apply_setup_option(int32_t argument);
// The sliders' closing callback: the game speed and the hill points held to their limits.
void hold_setup_slider_values(int32_t);
// The value a row shows: 0 off, 1 on for the rules; the choice for peace time and autosave; the
// speed. The last rule shows on only while the one before it is on too.
int32_t setup_option_shown(int32_t argument);

// The chat line that tells the other players of an option row's new value: "label :value" (the
// speed as its number); empty for the rows that are not announced.
std::string setup_option_announcement(int32_t argument);

// Brings every set-up value back within its limits after values arrived from outside: a slot
// table entry, team, position byte or option outside its range takes its reset value. Returns
// the number of values that had to be corrected.
int32_t check_setup_values();
// Takes a map name for the set-up: refused (and the chosen name emptied) unless it is a plain
// file name that stays in the maps folder and fits its field.
bool accept_setup_map_name(const char* name);

// The start button's test: a map chosen with room for every occupied slot and at least two
// teams.
bool setup_can_start();
// Every human is ready and at least two teams play: a saved game may be loaded.
bool setup_can_load();

// Prepares a fresh set-up (the skirmish entries call it before opening the view).
void reset_game_setup();

// The option words the settings chore carries, written from the set-up's own fields (the host,
// before each send) and read back into them (a joiner, after one arrived).
void store_setup_options();
void take_setup_options();

// In a network set-up every change travels as its chore and is applied on every machine; in a
// skirmish the set-up changes here alone and these send nothing.
void send_setup_settings();
// A set-up chore arrived since the last look: a joiner takes the host's settings into the
// set-up's fields. True when one had arrived.
bool take_arrived_setup();
void send_setup_slot_state();
void send_setup_map();
void send_computer_player(int32_t slot);
void send_computer_player_removed(int32_t slot);
// The player's own ready mark, once every player's information has arrived; the host's
// settings follow it. False when the mark cannot change yet (or in a skirmish, where every
// slot is ready).
bool toggle_own_ready();
// The host's start: everyone is greeted once more, the settings go out and the game starts on
// every machine (in a skirmish, here).
void start_setup_game();
// The network start itself, once the host's set-up may start: the greeting, the settings and
// CHORE_START_GAME with the seed and the session's speed.
void send_network_start();
// The local player takes slot 1 of a skirmish set-up, as the host's join logic gives it.
void claim_local_slot();

// The selected map's description scrolls 14 px a press, from -19 (a margin over its first line)
// until its last line shows at the foot of the box; a short text stays at -19. direction is -1
// (up) or 1 (down).
constexpr int32_t kDescriptionTop = -19, kDescriptionStep = 14;
int32_t scroll_map_description(int32_t offset, int32_t direction, int32_t text_height,
                               int32_t box_height);

// The players box: a face per occupied slot, in slot order, two rows of four (the first row a
// line higher when more than four slots are occupied), each in a 36-pixel square. A human shows
// his slot's own face frame; a computer lord his small portrait over that frame. (A player's
// chosen face tile is 64 x 66 and has no room here.)
struct PlayersBoxFace {
    int32_t slot, x, y;              // layout coordinates of the face's corner
    int32_t back_frame, face_frame;  // face_frame 0: the back frame alone
};
constexpr int32_t kPlayersBoxX = 388, kPlayersBoxY = 370, kPlayersBoxCrowdedY = 351;
constexpr int32_t kPlayersBoxStep = 40, kPlayersBoxRowStep = 38;
constexpr int32_t kSlotBackFrame = 719, kLordFaceFrame = 700;
// Fills faces and returns how many there are.
int32_t players_box_faces(std::array<PlayersBoxFace, kSetupSlots>& faces);

// What one row of the slot list shows (row 1..8 shows slot team_order[row]). An empty row shows
// nothing. The colour column holds the team badge (one picture for teams 1 and 3, another for 2
// and 4, so that neighbouring teams differ); the name column the slot's shield and then the
// lord's name text or, for a human, the slot name (his own in the highlight colour). Pointing at
// the row tells who plays it (the local player, another human, a computer lord) and his team.
struct SlotRowLook {
    int32_t slot;          // 0: an empty row
    int32_t badge_frame;   // gm1 46 frame of the team badge, 0 without a team
    int32_t shield_frame;  // gm1 46 frame of the slot's shield
    int32_t lord_name;     // (79, lord_name) for a computer lord, 0 for a human
    bool own;              // the local player's row
    int32_t who_text;      // (79, who_text): local player, human or computer lord
    int32_t team_text;     // (79, team_text), 0 without a team
};
constexpr int32_t kTeamBadgeOdd = 204, kTeamBadgeEven = 205, kSlotShieldFrame = 469;
constexpr int32_t kLordNameText = 231, kRowTextLocal = 403, kRowTextHuman = 404, kRowTextLord = 405;
SlotRowLook slot_row_look(int32_t row);

// Lines the set-up view speaks: the advisor's for the lord and teams panels (nothing while
// speech is off, nothing for other buttons). A computer lord added or removed speaks his own
// line of these messages.
const char* setup_button_speech(int32_t argument, int32_t speech_on);
constexpr int32_t kLordMessageRemoved = 21, kLordMessageAdded = 22;

// The teams panel: on the host the selected row's portrait is carried centred under the mouse,
// its corner kept 4..724 across and 4..364 down within the panel. Takes and gives coordinates
// relative to the panel.
struct PanelPoint {
    int32_t x, y;
};
constexpr int32_t kCarriedPortraitHalf = 32;
PanelPoint carried_team_portrait(int32_t mouse_x, int32_t mouse_y);

// The announcer in the teams panel. Lords 1 and 7 each get a line the first time (per opening of
// the panel, with more than two players) a team is built with them; a newly founded team gets one
// of seven lines by a random value; closing with teams made gets its own line. nullptr: silence.
struct TeamsPanelSpeech {
    bool lord_one_said, lord_seven_said;
};
const char* team_lord_line(int32_t slot_a, int32_t slot_b, TeamsPanelSpeech& said);
const char* founded_team_line(int32_t random_value);
const char* teams_done_line();
