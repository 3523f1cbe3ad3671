#pragma once
// What the map transfer, the network saves and the leaving chores ask of the interface and of the
// program above the session, set at start-up; an empty entry does nothing.
#include <cstdint>
#include <span>

struct SectionRow;

enum : int32_t {
    NET_PANEL_SAVE_PROGRESS = 14,
    NET_PANEL_CONFIRM_WIDE = 29,
    NET_PANEL_VOTE = 34,
    NET_PANEL_SEND_MAP = 42,
    NET_PANEL_TRANSFER_PROGRESS = 43,
};
// The wide confirm box's purpose when a map is offered.
constexpr int32_t kConfirmMapOffer = 2000;

struct NetworkGameHooks {
    // The sections a saved game holds (the program's section table).
    std::span<const SectionRow> game_sections;
    void (*open_panel)(int32_t panel, int32_t purpose);
    // The open panel closes (the progress boxes, the vote panel).
    void (*close_panel)();
    // The confirm box's leave action: the session closes and the menus come back.
    void (*leave_game)();
    // The end-of-game statistics of a game the players ended together.
    void (*show_victory)();
    // The end overlay of a decided game; the interface also leaves its drag and troop panels.
    void (*show_end_overlay)();
    void (*play_speech)(const char* file);
    // Draws the world as it stands into the picture a save stores (the network's and the save
    // list's saves).
    void (*picture_for_save)();
    // Loads a saved game from the path (the network's and the load list's); false when it could
    // not be loaded.
    bool (*load_game)(const char* path);
    // The loaded map's King of the Hill setting is on.
    bool (*hill_game)();
};
extern NetworkGameHooks network_game_hooks;
