#pragma once
// What a map's or save's header and sections keep for the interface: the map header values
// (live and preview; the built-in title flag of the preview is
// ScreenManager::preview_has_built_in_title), the screen manager's saved words, the map view's
// camera and the minimap's thumbnail.
#include <array>
#include <cstdint>

#include "engine/files/section_file.h"

constexpr int32_t kThumbnailSide = 200;

struct MapHeaderValues {
    int32_t map_has_built_in_title;
    int32_t map_title_number;
    std::array<char, kDescriptionSize> map_description;
    int32_t map_is_multiplayer;
    std::array<int32_t, 5> map_player_options;
    int32_t map_player_count;
    int32_t map_kind;
    std::array<char, kMapNameSize> map_name;
    int32_t scenario_option;
    int32_t king_of_the_hill;
    int32_t template_flag;
    int32_t multiplayer_option;
    std::array<int32_t, 16> map_preset_slots;  // -1 none

    int32_t preview_title_number;
    std::array<char, kDescriptionSize> preview_description;
    int32_t preview_is_multiplayer;
    std::array<int32_t, 5> preview_player_options;
    int32_t preview_player_count;
    int32_t preview_map_kind;
    int32_t preview_scenario_option;
    int32_t preview_king_of_the_hill;
    int32_t preview_template_flag;
    int32_t preview_multiplayer_option;
    std::array<int32_t, 16> preview_preset_slots;
};

struct ScreenSavedWords {
    std::array<int32_t, 2> camera;  // the map view's saved camera position
    int32_t value1074;
    int32_t value1066;
    int32_t value1076;
    int32_t value1095;
    std::array<int32_t, 2> trail_state;  // sections 1119, 1120
    std::array<uint8_t, 36> block1121;
    int32_t value1122;
    int32_t value1123;
    int32_t play_time;  // milliseconds played, stored when saving
    int32_t value1127;
    int32_t trail_selected;
    std::array<int32_t, 4> trail_state2;  // sections 1130 to 1133
    uint8_t byte1136;
    uint8_t other_cleared_byte;  // cleared with section 1136 before a load
    int32_t second_turn;         // the logic turn copied after a load
    int32_t campaign_chapter;
    int32_t view_switch_word;  // -1 after a load
    int32_t frame_loop_flag;   // cleared after a load
};

struct MinimapThumbnail {
    std::array<uint8_t, kThumbnailPackedSize> packed;               // what a section file stores
    std::array<uint16_t, kThumbnailSide * kThumbnailSide> picture;  // 555 pixels, 80,000 bytes
};

extern MapHeaderValues map_header;
extern ScreenSavedWords screen_saved_words;
extern MinimapThumbnail minimap_thumbnail;

// Turns the stored palette form, expanded at the start of the picture, into 200 x 200 pixels.
void minimap_thumbnail_from_palette();
// Copies the thumbnail picture to the 2D drawing's current target (the map buffer or the screen
// surface) with its top-left at (x, y), leaving out the pixels where nothing is drawn.
void minimap_blit(int32_t x, int32_t y);
