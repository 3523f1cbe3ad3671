#pragma once
// Files and folders: turns a file type and a name into a path, finds the player's own folders
// under the documents folder (or the folder "configpath.txt" names), lists folders for the map
// lists and the load/save popups, keeps the map list with a few set-up values of every map, and
// sums a file's bytes so that machines can tell whether they hold the same map.
//
// Paths are written the game's way, with backslashes ("mapsZenlith\\A New Land.map"); the
// platform layer finds them with '/' and without regard to case.
#include <cstdint>
#include <span>

struct SectionRow;

enum FileType : int32_t {
    FILE_TYPE_SAVES = 1,
    FILE_TYPE_CASTLES = 2,
    FILE_TYPE_SCENARIOS = 6,
    FILE_TYPE_GM1 = 10,
    FILE_TYPE_GFX = 11,
    FILE_TYPE_HELP = 12,
    FILE_TYPE_BINKS = 13,
    FILE_TYPE_FX = 14,
    FILE_TYPE_MAPS = 15,
    FILE_TYPE_SCORES = 16,
    FILE_TYPE_GFX8 = 17,
    FILE_TYPE_SPEECH = 18,
    FILE_TYPE_NONE = 19,
};

constexpr int32_t kPathSize = 1001;  // at most 1,000 characters and the terminator
constexpr int32_t kListSize = 500;
constexpr int32_t kFileTypeCount = 20;
constexpr int32_t kMapRefusalSize = 128;  // a listed map's refusal in the player's words

// Per listed map: the file's byte sum and seven set-up values of its header.
struct MapListRow {
    int32_t byte_sum;
    int8_t setup[7];
    int8_t spare;
};
static_assert(sizeof(MapListRow) == 12);

enum : int32_t {
    MAP_SETUP_IS_MULTIPLAYER = 0,
    MAP_SETUP_MAP_KIND = 1,
    MAP_SETUP_MULTIPLAYER_OPTION = 2,
    MAP_SETUP_SCENARIO_OPTION = 3,
    MAP_SETUP_PLAYER_COUNT = 4,
    MAP_SETUP_LIST_CATEGORY = 5,
    MAP_SETUP_SCENARIO_TYPE = 6,
};

struct FileManager {
    int32_t list_count;
    int32_t read_count;
    uint8_t has_config_folder;
    char config_folder[kPathSize];
    int32_t path_type;
    char names[kListSize][kPathSize];
    char path_buffers[kFileTypeCount][kPathSize];
    int32_t dates[kListSize];  // DOS date << 16 | DOS time of each listed file
    MapListRow map_list_rows[kListSize];
    char map_list_names[kListSize][kPathSize];
    int32_t map_list_dates[kListSize];  // the listing's dates, kept with the map list
    int32_t map_list_count;
    // Why each listed map cannot be played ("" when it can): found when the list is built, or
    // when a start refused the map.
    char map_list_refusals[kListSize][kMapRefusalSize];
    // The sections a map holds, which the listing checks every map against; the program's
    // start-up hands them in (empty: any section passes).
    std::span<const SectionRow> map_sections;

    void construct();
    void read_config_path();

    // Builds the type's path for a name and makes it current. False (and an empty path, so
    // that the next open fails) when the path would not fit its buffer.
    bool set_path(int32_t type, const char* name);
    // The same for a name that came from another machine or a chore: refused unless it stays in
    // its folder (see name_stays_in_folder).
    bool set_path_for_outside_name(int32_t type, const char* name);
    // A plain file name: not empty, no separators or drive, not "." or "..".
    static bool name_stays_in_folder(const char* name);
    const char* current_path() const { return path_buffers[path_type]; }
    // The current path's file name between its last backslash and the first dot after it.
    const char* current_file_name() const;

    static bool file_exists(const char* path);
    bool current_file_exists() const { return file_exists(current_path()); }
    int32_t read_file(std::span<uint8_t> buffer);  // 1, or 0 when the file cannot be opened
    int32_t current_file_size() const;
    int32_t read_with_extension(std::span<uint8_t> buffer, const char* extension);
    int32_t read_more_with_extension(std::span<uint8_t> buffer, const char* extension);
    static int32_t file_byte_sum(const char* path);  // -1 when the file cannot be opened
    // The same sum over bytes in memory, carried on from start.
    static int32_t byte_sum(std::span<const uint8_t> bytes, int32_t start = 0);
    int32_t current_file_byte_sum() const { return file_byte_sum(current_path()); }

    // Listings and the map list.
    void list_folder(const char* pattern);
    const char* list_name(int32_t i) const;
    void swap_list_entries(int32_t i);
    void move_list_entry(int32_t from, int32_t to);
    void build_map_list(int32_t show_bar);
    // Starts reading and summing the listed maps on a thread of their own while start-up waits
    // on other things; the next build_map_list takes what it read for the maps it still lists.
    void start_reading_map_list();
    void restore_map_list_names();
    void apply_map_settings(int32_t row);
    int32_t map_value_by_name(const char* name) const;
    // The reason a listed map cannot be played, "" when it can (or the row is not listed).
    const char* map_refusal(int32_t row) const;
    // Marks the listed map of that name (without folder or extension) as one that cannot be
    // played, for the reason given.
    void refuse_listed_map(const char* name, const char* reason);
    void filter_map_list();
};

extern FileManager file_manager;

// Hands a listed map's seven set-up values to the screen manager's preview (the program's
// start-up sets it; null does nothing).
extern void (*apply_map_setup_hook)(const int8_t (&setup)[7]);

// The player's folders: base (the config folder, else the documents folder) + relative part.
// Each ensures its folder exists; false when the base is unknown or the folder cannot be made
// (the path is still given).
bool user_folder_path(const char* relative, char* out);
bool user_game_folder(char* out, int32_t full);
bool user_saves_folder(char* out, int32_t full);
bool user_maps_folder(char* out, int32_t full);
