#include "engine/files/file_manager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <future>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "engine/files/section_file.h"
#include "engine/gfx/sprite_bank.h"
#include "platform/os.h"

FileManager file_manager;
void (*apply_map_setup_hook)(const int8_t (&setup)[7]) = nullptr;

namespace {

constexpr const char* kGameFolder = "\\Vardelmont Ombrevia\\";
constexpr const char* kInstallMaps = "mapsZenlith\\";
constexpr int32_t kConfigBytes = 500;

// Folder prefix of each file type; the saves and maps folders are worked out when used.
constexpr const char* kTypePrefix[kFileTypeCount] = {
    "",         "",       "castles\\",    "",      "",       "",        "scenarios\\", "",
    "",         "",       "gm\\",         "gfx\\", "help\\", "binks\\", "fx\\",        kInstallMaps,
    "scores\\", "gfx8\\", "fx\\speech\\", "",
};

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

int compare_ignoring_case(const char* a, const char* b) {
    for (;; ++a, ++b) {
        int d = int(uint8_t(lower(*a))) - int(uint8_t(lower(*b)));
        if (d != 0 || *a == 0) return d;
    }
}

// Copies into a path buffer; an empty path when it does not fit, so the next open fails.
bool copy_path(char* out, const std::string& path) {
    if (path.size() >= size_t(kPathSize)) {
        out[0] = 0;
        return false;
    }
    std::memcpy(out, path.c_str(), path.size() + 1);
    return true;
}

std::FILE* open_for_reading(const char* path) {
    return std::fopen(platform::resolve_path(path).c_str(), "rb");
}

// The campaign's mission maps, kept out of the map lists: "mission" and 0..21 or 33..37,
// written without a leading zero and with nothing after.
bool is_campaign_mission(const char* name) {
    static constexpr char kWord[] = "mission";
    for (size_t i = 0; i < sizeof kWord - 1; ++i) {
        if (lower(name[i]) != kWord[i]) return false;
    }
    const char* digits = name + sizeof kWord - 1;
    size_t n = std::strlen(digits);
    if (n == 0 || n > 2 || (n == 2 && digits[0] == '0')) return false;
    int value = 0;
    for (size_t i = 0; i < n; ++i) {
        if (digits[i] < '0' || digits[i] > '9') return false;
        value = value * 10 + (digits[i] - '0');
    }
    return value <= 21 || (value >= 33 && value <= 37);
}

int32_t dos_date_time(int64_t seconds) {
    platform::LocalTime t = platform::local_time_of(seconds);
    if (t.year < 1980) return (1 << 5 | 1) << 16;  // DOS dates start on 1 January 1980
    uint32_t date = uint32_t(t.year - 1980) << 9 | uint32_t(t.month) << 5 | uint32_t(t.day);
    uint32_t time = uint32_t(t.hour) << 11 | uint32_t(t.minute) << 5 | uint32_t(t.second / 2);
    return int32_t(date << 16 | time);
}

const char* name_as_title(const char* name, int32_t& number) {
    number = 0;
    return name;
}

}  // namespace

// ---- Player folders ---------------------------------------------------------------------------

bool user_folder_path(const char* relative, char* out) {
    std::string base;
    if (file_manager.has_config_folder) {
        base = file_manager.config_folder;
    } else {
        base = platform::documents_folder();
        if (base.empty()) {
            copy_path(out, relative);
            return false;
        }
        platform::make_folder(base);  // the documents folder is made when missing
    }
    if (!copy_path(out, base + relative)) return false;
    return platform::folder_exists(out) || platform::make_folder(out);
}

bool user_game_folder(char* out, int32_t full) {
    char full_path[kPathSize];
    bool ok = user_folder_path(kGameFolder, full_path);
    copy_path(out, full ? full_path : kGameFolder);
    return ok;
}

namespace {

bool user_sub_folder(const char* sub, char* out, int32_t full) {
    char relative[kPathSize];
    user_game_folder(relative, 0);
    std::string rel = std::string(relative) + sub;
    char full_path[kPathSize];
    bool ok = user_folder_path(rel.c_str(), full_path);
    if (full) {
        copy_path(out, full_path);
    } else {
        copy_path(out, rel);
    }
    return ok;
}

}  // namespace

bool user_saves_folder(char* out, int32_t full) {
    return user_sub_folder("SavesZenlith\\", out, full);
}
bool user_maps_folder(char* out, int32_t full) {
    return user_sub_folder("MapsZenlith\\", out, full);
}

// ---- Paths and files ----------------------------------------------------------------------------

void FileManager::construct() {
    platform::zero_memory(this, sizeof *this);
    path_type = 0;
}

void FileManager::read_config_path() {
    has_config_folder = 0;
    config_folder[0] = 0;
    std::FILE* f = open_for_reading("configpath.txt");
    if (!f) return;
    char text[kConfigBytes];
    size_t n = std::fread(text, 1, sizeof text, f);
    std::fclose(f);
    size_t length = 0;
    while (length < n && text[length] != '\r' && text[length] != '\n')
        ++length;
    if (length < 3) return;
    if (text[length - 1] == '\\' || text[length - 1] == '/') --length;
    std::memcpy(config_folder, text, length);
    config_folder[length] = 0;
    has_config_folder = 1;
}

bool FileManager::set_path(int32_t type, const char* name) {
    if (type < 0 || type >= kFileTypeCount || !name) return false;
    path_type = type;
    char* out = path_buffers[type];
    std::string prefix = kTypePrefix[type];
    if (type == FILE_TYPE_SAVES) {
        char folder[kPathSize];
        user_saves_folder(folder, 1);
        prefix = folder;
    } else if (type == FILE_TYPE_MAPS) {
        std::string install = prefix + name;
        if (file_exists(install.c_str())) return copy_path(out, install);
        char folder[kPathSize];
        user_maps_folder(folder, 1);
        prefix = folder;
    }
    return copy_path(out, prefix + name);
}

bool FileManager::name_stays_in_folder(const char* name) {
    if (!name || !*name) return false;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    // A control character names no file a player could see or pick.
    for (const char* c = name; *c; ++c)
        if (uint8_t(*c) < 0x20 || *c == 0x7F) return false;
    return std::strpbrk(name, "/\\:") == nullptr;
}

bool FileManager::set_path_for_outside_name(int32_t type, const char* name) {
    if (!name_stays_in_folder(name)) {
        if (type >= 0 && type < kFileTypeCount) {
            path_type = type;
            path_buffers[type][0] = 0;
        }
        return false;
    }
    return set_path(type, name);
}

const char* FileManager::current_file_name() const {
    static char name[kPathSize];
    const char* path = current_path();
    const char* slash = std::strrchr(path, '\\');
    if (!slash) {
        name[0] = 0;
        return name;
    }
    const char* start = slash + 1;
    const char* dot = std::strchr(start, '.');
    size_t n = dot ? size_t(dot - start) : std::strlen(start);
    std::memcpy(name, start, n);
    name[n] = 0;
    return name;
}

bool FileManager::file_exists(const char* path) {
    return platform::file_exists(path);
}

int32_t FileManager::read_file(std::span<uint8_t> buffer) {
    std::FILE* f = open_for_reading(current_path());
    if (!f) return 0;
    read_count = int32_t(std::fread(buffer.data(), 1, buffer.size(), f));
    std::fclose(f);
    return 1;
}

int32_t FileManager::current_file_size() const {
    std::FILE* f = open_for_reading(current_path());
    if (!f) return 0;
    std::fseek(f, 0, SEEK_END);
    long size = std::ftell(f);
    std::fclose(f);
    return size < 0 || size > INT32_MAX ? 0 : int32_t(size);
}

namespace {

// The current path up to the first dot of its file name, a dot and the extension.
std::string with_extension(const char* path, const char* extension) {
    std::string p = path;
    size_t name_start = p.find_last_of("/\\");
    size_t dot = p.find('.', name_start == std::string::npos ? 0 : name_start);
    return p.substr(0, dot) + "." + extension;
}

}  // namespace

int32_t FileManager::read_with_extension(std::span<uint8_t> buffer, const char* extension) {
    std::FILE* f = open_for_reading(with_extension(current_path(), extension).c_str());
    if (!f) return 0;
    read_count = int32_t(std::fread(buffer.data(), 1, buffer.size(), f));
    std::fclose(f);
    return 1;
}

int32_t FileManager::read_more_with_extension(std::span<uint8_t> buffer, const char* extension) {
    std::FILE* f = open_for_reading(with_extension(current_path(), extension).c_str());
    if (!f) return 0;
    std::fseek(f, read_count, SEEK_SET);
    read_count += int32_t(std::fread(buffer.data(), 1, buffer.size(), f));
    std::fclose(f);
    return 1;
}

namespace {

// Reads a file to its end (or to the first failed read), every block handed to `take`; false when
// it cannot be opened. The blocks are large: a map's sum read a kilobyte at a time costs more in
// calls than in adding.
template <class Take>
bool read_blocks(const char* path, Take&& take) {
    std::FILE* f = open_for_reading(path);
    if (!f) return false;
    constexpr size_t kBlockBytes = 64 * 1024;
    std::vector<uint8_t> block(kBlockBytes);
    size_t n;
    while ((n = std::fread(block.data(), 1, block.size(), f)) > 0)
        take(std::span<const uint8_t>(block.data(), n));
    std::fclose(f);
    return true;
}

// Reads a whole file into `bytes`, sized once from its length; false when it cannot be opened.
// A file that is not what its length said (one still being written) is read to its end all the
// same.
bool read_whole(const char* path, std::vector<uint8_t>& bytes) {
    std::FILE* f = open_for_reading(path);
    if (!f) return false;
    long length = 0;
    if (std::fseek(f, 0, SEEK_END) == 0) length = std::max(std::ftell(f), 0L);
    std::rewind(f);
    bytes.resize(size_t(length));
    bytes.resize(length > 0 ? std::fread(bytes.data(), 1, bytes.size(), f) : 0);
    uint8_t block[4096];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0)
        bytes.insert(bytes.end(), block, block + n);
    std::fclose(f);
    return true;
}

// The maps read ahead of the map list, each with its path, its bytes and their sum; a map that
// could not be opened has no bytes and the sum -1.
struct ReadMap {
    std::string path;
    bool opened = false;
    std::vector<uint8_t> bytes;
    int32_t sum = -1;
};
std::future<std::vector<ReadMap>> maps_read_ahead;

}  // namespace

int32_t FileManager::file_byte_sum(const char* path) {
    int32_t sum = 0;
    if (!read_blocks(path, [&](std::span<const uint8_t> b) { sum = byte_sum(b, sum); })) return -1;
    return sum;
}

int32_t FileManager::byte_sum(std::span<const uint8_t> bytes, int32_t start) {
    // Bytes count as signed, as every machine has always summed them.
    uint32_t sum = uint32_t(start);
    for (const uint8_t b : bytes)
        sum += uint32_t(int32_t(int8_t(b)));
    return int32_t(sum);
}

// ---- Listings and the map list ------------------------------------------------------------

void FileManager::list_folder(const char* pattern) {
    bool map_pattern = compare_ignoring_case(pattern, "maps\\*.map") == 0 ||
                       compare_ignoring_case(pattern, "mapsZenlith\\*.map") == 0;
    list_count = 0;
    std::memset(names, 0, sizeof names);
    std::memset(dates, 0, sizeof dates);

    auto take = [&](const std::string& search) {
        for (const platform::FolderEntry& e : platform::list_files(search)) {
            if (list_count >= kListSize) return;
            std::string name = e.name.substr(0, e.name.find('.'));
            if (name.size() >= size_t(kPathSize)) continue;
            if (map_pattern && is_campaign_mission(name.c_str())) continue;
            std::memcpy(names[list_count], name.c_str(), name.size() + 1);
            dates[list_count] = dos_date_time(e.write_time);
            ++list_count;
        }
    };
    take(pattern);
    // The player's own maps join the install folder's, also when the install folder has none.
    if (map_pattern) {
        char folder[kPathSize];
        user_maps_folder(folder, 1);
        take(std::string(folder) + "*.map");
    }

    // Sorted without regard to case; built-in maps by their shown titles. Equal keys keep their
    // order (the install folder's first).
    MapTitleLookup lookup = section_file.title_lookup ? section_file.title_lookup : name_as_title;
    std::vector<std::string> keys(static_cast<size_t>(list_count));
    for (int32_t i = 0; i < list_count; ++i) {
        int32_t number;
        keys[size_t(i)] = map_pattern ? lookup(names[i], number) : names[i];
    }
    std::vector<int32_t> order(static_cast<size_t>(list_count));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        return compare_ignoring_case(keys[size_t(a)].c_str(), keys[size_t(b)].c_str()) < 0;
    });
    std::vector<std::string> sorted_names(static_cast<size_t>(list_count));
    std::vector<int32_t> sorted_dates(static_cast<size_t>(list_count));
    for (size_t i = 0; i < order.size(); ++i) {
        sorted_names[i] = names[order[i]];
        sorted_dates[i] = dates[order[i]];
    }
    for (size_t i = 0; i < order.size(); ++i) {
        std::memcpy(names[i], sorted_names[i].c_str(), sorted_names[i].size() + 1);
        dates[i] = sorted_dates[i];
    }
}

const char* FileManager::list_name(int32_t i) const {
    return i >= 0 && i < kListSize ? names[i] : nullptr;
}

void FileManager::swap_list_entries(int32_t i) {
    if (i < 0 || i + 1 >= kListSize) return;
    char scratch[kPathSize];
    std::memcpy(scratch, names[i], kPathSize);
    std::memcpy(names[i], names[i + 1], kPathSize);
    std::memcpy(names[i + 1], scratch, kPathSize);
    std::swap(dates[i], dates[i + 1]);
}

void FileManager::move_list_entry(int32_t from, int32_t to) {
    if (from == to || from < 0 || to < 0 || from >= kListSize || to >= kListSize) return;
    std::memcpy(names[to], names[from], kPathSize);
    dates[to] = dates[from];
}

void FileManager::start_reading_map_list() {
    if (maps_read_ahead.valid()) maps_read_ahead.wait();
    list_folder("mapsZenlith\\*.map");
    std::vector<ReadMap> maps(size_t(std::max(list_count, 0)));
    for (int32_t i = 0; i < list_count; ++i) {
        set_path(FILE_TYPE_MAPS, (std::string(names[i]) + ".map").c_str());
        maps[size_t(i)].path = current_path();
    }
    maps_read_ahead = std::async(std::launch::async, [maps = std::move(maps)]() mutable {
        for (ReadMap& map : maps) {
            map.opened = read_whole(map.path.c_str(), map.bytes);
            if (map.opened) map.sum = byte_sum(map.bytes, 0);
        }
        return std::move(maps);
    });
}

void FileManager::build_map_list(int32_t show_bar) {
    std::vector<ReadMap> read_ahead;
    if (maps_read_ahead.valid()) read_ahead = maps_read_ahead.get();
    // The start-up bar runs over the sprite files first; the map list fills its last stretch.
    const int32_t bar_base = sprite_bank.gm1_file_count;
    list_folder("mapsZenlith\\*.map");
    map_list_count = list_count;
    std::memset(map_list_names, 0, sizeof map_list_names);
    std::memcpy(map_list_dates, dates, sizeof map_list_dates);
    std::vector<uint8_t> bytes;
    for (int32_t i = 0; i < map_list_count; ++i) {
        std::memcpy(map_list_names[i], names[i], kPathSize);
        set_path(FILE_TYPE_MAPS, (std::string(names[i]) + ".map").c_str());
        MapListRow& row = map_list_rows[i];
        row = {};
        // The map is read once: its sum, its header and its check all come from these bytes,
        // read ahead when the same map was listed then.
        const auto ahead = std::find_if(read_ahead.begin(), read_ahead.end(),
                                        [&](const ReadMap& m) { return m.path == current_path(); });
        bool opened = false;
        const std::vector<uint8_t>* file = &bytes;
        if (ahead != read_ahead.end()) {
            opened = ahead->opened;
            file = &ahead->bytes;
            row.byte_sum = ahead->sum;
        } else {
            opened = read_whole(current_path(), bytes);
            row.byte_sum = opened ? byte_sum(bytes, 0) : -1;
        }
        const SectionError header_error =
            opened ? section_file.read_header(0, file) : SectionError::cannot_open;
        // A map cut short or damaged past its header would fail only when a game starts on it.
        const SectionError e = header_error != SectionError::none
                                   ? header_error
                                   : section_file.check_file(map_sections, file);
        // A map that cannot be played stays listed, with its reason for the lists to show.
        std::snprintf(map_list_refusals[i], kMapRefusalSize, "%s",
                      e == SectionError::none ? "" : section_error_text(e));
        if (e != SectionError::none)
            std::fprintf(stderr, "maps: %s: %s\n", current_path(), section_error_text(e));
        if (header_error == SectionError::none) {
            // Values a header does not carry count as 0, never as the previous map's.
            const SectionHeader& h = section_file.header;
            row.setup[MAP_SETUP_IS_MULTIPLAYER] = int8_t(h.blocks >= 4 ? h.is_multiplayer : 0);
            row.setup[MAP_SETUP_MAP_KIND] = int8_t(h.has_kind ? h.map_kind : 0);
            row.setup[MAP_SETUP_MULTIPLAYER_OPTION] =
                int8_t(h.has_presets ? h.multiplayer_option : 0);
            row.setup[MAP_SETUP_SCENARIO_OPTION] = int8_t(h.has_option ? h.scenario_option : 0);
            row.setup[MAP_SETUP_PLAYER_COUNT] = int8_t(h.blocks >= 4 ? h.player_count : 0);
            row.setup[MAP_SETUP_LIST_CATEGORY] = int8_t(h.blocks >= 5 ? h.list_category : 0);
            row.setup[MAP_SETUP_SCENARIO_TYPE] = int8_t(h.has_type ? h.scenario_type : 0);
        }
        if (show_bar == 1) {
            draw_loading_bar(bar_base + 80 + 100 * i / map_list_count, bar_base + 180);
        }
    }
    // The maps read ahead hold tens of megabytes; handing their pages back takes milliseconds,
    // which a thread of its own spends instead of the start-up.
    if (!read_ahead.empty()) std::thread([maps = std::move(read_ahead)] {}).detach();
}

void FileManager::restore_map_list_names() {
    std::memcpy(names, map_list_names, sizeof names);
    list_count = map_list_count;
}

void FileManager::apply_map_settings(int32_t row) {
    if (row < 0 || row >= kListSize) return;
    if (apply_map_setup_hook) apply_map_setup_hook(map_list_rows[row].setup);
}

int32_t FileManager::map_value_by_name(const char* name) const {
    for (int32_t i = 0; i < map_list_count && i < kListSize; ++i) {
        if (compare_ignoring_case(map_list_names[i], name) == 0) return map_list_rows[i].byte_sum;
    }
    return 0;
}

const char* FileManager::map_refusal(int32_t row) const {
    return row >= 0 && row < map_list_count && row < kListSize ? map_list_refusals[row] : "";
}

void FileManager::refuse_listed_map(const char* name, const char* reason) {
    for (int32_t i = 0; i < map_list_count && i < kListSize; ++i) {
        if (compare_ignoring_case(map_list_names[i], name) != 0) continue;
        std::snprintf(map_list_refusals[i], kMapRefusalSize, "%s", reason);
        return;
    }
}

void FileManager::filter_map_list() {
    int32_t kept = 0;
    int32_t count = list_count;
    for (int32_t j = 0; j < count && j < kListSize; ++j) {
        set_path(FILE_TYPE_MAPS, (std::string(names[j]) + ".map").c_str());
        // A map whose header cannot be read counts as a plain map, as its kind reads 0.
        const bool read = section_file.read_header(0) == SectionError::none;
        if (!read || !section_file.header.has_kind || section_file.header.map_kind == 0)
            move_list_entry(j, kept++);
    }
    for (int32_t j = kept; j < count && j < kListSize; ++j) {
        names[j][0] = 0;
        dates[j] = 0;
    }
    list_count = kept;
}
