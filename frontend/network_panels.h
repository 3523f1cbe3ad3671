#pragma once
// The way into a network game: the connection panel (how to connect, host or join, the address
// and the recall of recent ones), the session list of the games found, and the wait box of a
// join asked for on the command line; with the network entry view that opens them, the wait view
// and the network background. The panels call the session layer and change nothing else.
#include <cstdint>

#include "frontend/game_setup_view.h"

// The network views and the three panels, at start-up.
void register_network_views();
void register_network_panels();

// Where the panels' controls sit, from the panel's corner (the tests and screenshots click them).
inline constexpr LayoutRect kConnectRow = {58, 70, 384, 22};  // row k at y + 22k, 4 rows
inline constexpr int32_t kConnectRows = 4;
inline constexpr LayoutRect kConnectUpArrow = {446, 70, 20, 20};
inline constexpr LayoutRect kConnectDownArrow = {446, 136, 20, 20};
inline constexpr LayoutRect kAddressField = {58, 190, 330, 24};
inline constexpr LayoutRect kRecallButton = {392, 190, 50, 24};
inline constexpr LayoutRect kPortField = {58, 240, 120, 24};
inline constexpr LayoutRect kPhoneField = {58, 190, 384, 24};  // a modem's, in the address's place
inline constexpr LayoutRect kNameField = {58, 290, 384, 24};
inline constexpr int32_t kLocalAddressY = 326;
inline constexpr LayoutRect kHostButton = {40, 354, 130, 30};
inline constexpr LayoutRect kJoinButton = {185, 354, 130, 30};
inline constexpr LayoutRect kConnectBackButton = {330, 354, 130, 30};

inline constexpr LayoutRect kSessionRow = {40, 50, 400, 20};  // row k at y + 20k, 10 rows
inline constexpr int32_t kSessionRows = 10;
inline constexpr LayoutRect kSessionUpArrow = {446, 50, 20, 20};
inline constexpr LayoutRect kSessionDownArrow = {446, 230, 20, 20};
inline constexpr LayoutRect kSessionJoinButton = {40, 300, 200, 30};
inline constexpr LayoutRect kSessionBackButton = {260, 300, 200, 30};

inline constexpr LayoutRect kWaitBackButton = {185, 55, 130, 30};

// The network background's two boxes, in the 800x600 layout.
inline constexpr LayoutRect kBackgroundLeftBox = {50, 520, 200, 35};
inline constexpr LayoutRect kBackgroundRightBox = {550, 520, 200, 35};

// How long the notice that this machine was kicked stays over the connection panel.
inline constexpr uint32_t kKickNoticeMs = 5000;

// The main menu's network button: fresh fields and the network entry view.
void enter_network_from_menu();

// A session hosted or joined from the command line is open: the panels close and the set-up
// begins with the join wait; false when the host never answered.
bool begin_command_line_setup();
// The network entry view, which opens the panel `NetSession::entry_panel` names (the wait box
// of a command-line join, else the connection panel).
void show_network_entry_view();
