#pragma once
// The container of every map, saved game, multiplayer save, editor work file and castle layout:
// a header of typed blocks, a directory of up to 150 numbered sections and the sections' bytes,
// each stored raw or as a packed block. A section list says where each section lives in memory.
//
// Files arrive from other machines, so every reader checks every size, count and offset before
// use and loads nothing from a file it refuses: the sections and header values are checked and
// expanded aside first, and only a file that passes every check reaches the game's state.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/byte_order.h"

// One row of a section list; a list ends with a row whose destination is null.
struct SectionRow {
    void* destination;
    int32_t skip;  // non-zero: neither written nor loaded
    int32_t size;
    uint32_t id_and_packing;  // id << 16 | 1 when stored as a packed block
    // Zero: every file of the current version carries the section, and a load of a file that
    // lacks it is refused. Non-zero: files of the current version written before the section was
    // added lack it; a load without it leaves its destination as it was.
    int32_t may_be_absent = 0;

    constexpr int32_t id() const { return int32_t(id_and_packing >> 16); }
    constexpr bool packed() const { return (id_and_packing & 0xFFFF) == 1; }
};

constexpr int32_t kSectionFileVersion = 172;
constexpr int32_t kMaxSections = 150;
constexpr int32_t kOldMaxSections = 100;
constexpr int32_t kDirectorySize = 3036;
constexpr int32_t kOldDirectorySize = 2036;
constexpr int32_t kWorkBufferSize = 6000000;
constexpr int32_t kHeaderScratchSize = 100000;
constexpr int32_t kSectionOversized = 1095;  // older files stored it longer; such copies are passed

// The directory as stored (the version-172 layout).
struct SectionDirectory {
    int32_t directory_size;
    int32_t data_size;
    int32_t count;
    int32_t version;
    int32_t reserved[4];
    int32_t raw_sizes[kMaxSections];
    int32_t stored_sizes[kMaxSections];
    int32_t ids[kMaxSections];
    int32_t packing[kMaxSections];
    int32_t offsets[kMaxSections];
    int32_t reserved_end;
};
static_assert(sizeof(SectionDirectory) == kDirectorySize);
static_assert(offsetof(SectionDirectory, raw_sizes) == 32);
static_assert(offsetof(SectionDirectory, stored_sizes) == 632);
static_assert(offsetof(SectionDirectory, ids) == 1232);
static_assert(offsetof(SectionDirectory, packing) == 1832);
static_assert(offsetof(SectionDirectory, offsets) == 2432);
static_assert(offsetof(SectionDirectory, reserved_end) == 3032);

// The older directory of 100 entries.
struct OldSectionDirectory {
    int32_t directory_size;
    int32_t data_size;
    int32_t count;
    int32_t version;
    int32_t reserved[4];
    int32_t raw_sizes[kOldMaxSections];
    int32_t stored_sizes[kOldMaxSections];
    int32_t ids[kOldMaxSections];
    int32_t packing[kOldMaxSections];
    int32_t offsets[kOldMaxSections];
    int32_t reserved_end;
};
static_assert(sizeof(OldSectionDirectory) == kOldDirectorySize);
static_assert(offsetof(OldSectionDirectory, ids) == 832);
static_assert(offsetof(OldSectionDirectory, offsets) == 1632);

constexpr int32_t kDescriptionSize = 1000;
constexpr int32_t kMapNameSize = 1001;
constexpr int32_t kThumbnailPackedSize = 40512;  // 256 colours in 555, then 200 x 200 indexes
constexpr int32_t kPresetSlots = 16;

// Every value a file's header may carry: as read (flags say which fields the file held), or as
// the game hands them over for writing.
struct SectionHeader {
    int32_t blocks = 0;
    int32_t has_title = 0, title_number = 0;
    std::array<char, kDescriptionSize> description{};
    int32_t save_turn = 0, save_checksum = 0;
    int32_t is_multiplayer = 0, player_count = 0;
    std::array<int32_t, 5> player_options{};
    int32_t list_category = 0, scenario_type = 0, map_kind = 0, scenario_option = 0;
    bool has_type = false, has_kind = false, has_name = false, has_option = false;
    std::array<char, kMapNameSize> map_name{};
    int32_t king_of_the_hill = 0, template_flag = 0, setup_option = 0, multiplayer_option = 0;
    bool has_template = false, has_setup = false, has_presets = false;
    std::array<int32_t, kPresetSlots> preset_slots{};
    // The title number the file's name has among the built-in maps that carry a description,
    // 0 for any other file (found by the title lookup, not stored).
    int32_t built_in_title = 0;
};

// What the file owns above the engine does with a file's header and with a load: the values a
// load starts from, where header values go, what a save stores. The program's start-up hands
// them in; a null hook does nothing (a write then stores a zero header).
struct SectionFileHooks {
    // Writing: the game's header values and its packed minimap thumbnail (kThumbnailPackedSize
    // bytes, or empty for zeros); also the moment to store the play time.
    void (*before_write)(SectionHeader& header, std::span<const uint8_t>& thumbnail) = nullptr;
    // A whole load, once every section passed its checks: first the reset of the values a load
    // starts from, then the header's values, then (after the sections are in) the words a load
    // sets.
    void (*reset_before_load)() = nullptr;
    void (*apply_loaded_header)(const SectionHeader& header) = nullptr;
    void (*after_load)() = nullptr;
    // Reading a header for a preview: first the preview values are cleared, then, once the
    // header was read, they are set; `thumbnail` holds the expanded thumbnail when pictures
    // were asked for and the file has one, else it is empty.
    void (*clear_preview)(bool with_pictures) = nullptr;
    void (*apply_preview)(const SectionHeader& header, std::span<const uint8_t> thumbnail,
                          bool with_pictures) = nullptr;
    // After every tenth section written (0, 10, 20 ...): a network game keeps its heartbeats
    // going through a long save.
    void (*section_written)() = nullptr;
};
extern SectionFileHooks section_file_hooks;

enum class SectionError {
    none,
    cannot_open,        // the file cannot be opened or read
    cannot_write,       // the file could not be written; an old file of that name is kept
    bad_header,         // a header block is damaged or longer than its fields allow
    bad_directory,      // unknown directory size, too many sections, entries outside the data
    data_too_large,     // the section data is larger than a reader takes
    truncated,          // the file ends before its directory or data do
    section_too_large,  // a section is larger than its place in memory
    damaged_section,    // a packed section does not expand or fails its checksum
    unknown_section,    // a section the list does not know (named files only)
    bad_values,         // the load check refused a value (refusal says which)
    missing_section,    // a section every file of its kind carries is not in the file
    newer_version,      // the file was written by a newer version of the game
};
const char* section_error_text(SectionError error);

using ProgressCallback = void (*)(int32_t per_mille);

// One section of a file being read, as it will be once the file is taken: the file's bytes
// where it holds the section, else the row's present bytes.
struct StagedSection {
    int32_t id;
    std::span<const uint8_t> bytes;
};

// Why the load check refused a file: the section, the row in it and the field, with the stored
// value and the reason in the player's words. The checks fill it (the first refusal is kept);
// whoever reports the refusal reads it, so a player sees the reason and a developer finds the
// byte that caused it.
struct LoadRefusal {
    int32_t section = 0;  // the section's id; 0 while nothing was refused
    int32_t row = -1;     // the row or element within the section; -1 for the whole section
    const char* field = nullptr;
    int64_t value = 0;
    const char* reason = nullptr;

    bool refused() const { return reason != nullptr; }
    // Records a refusal unless one is recorded already, and answers false.
    bool refuse(int32_t in_section, int32_t at_row, const char* what, int64_t stored,
                const char* why);
    // True when lo <= stored <= hi; else refuses.
    bool within(int32_t in_section, int32_t at_row, const char* what, int64_t stored, int64_t lo,
                int64_t hi, const char* why) {
        return (stored >= lo && stored <= hi) || refuse(in_section, at_row, what, stored, why);
    }
    // The whole refusal on one line: "section 1015, row 12, shot_target = -3: why".
    std::string detail() const;
};

// The checks of one row of one section, filling a shared refusal.
class RowCheck {
public:
    RowCheck(LoadRefusal& refusal, int32_t section, int32_t row)
        : refusal_(refusal), section_(section), row_(row) {}
    bool within(const char* field, int64_t stored, int64_t lo, int64_t hi, const char* why) {
        return refusal_.within(section_, row_, field, stored, lo, hi, why);
    }
    bool refuse(const char* field, int64_t stored, const char* why) {
        return refusal_.refuse(section_, row_, field, stored, why);
    }

private:
    LoadRefusal& refusal_;
    int32_t section_, row_;
};

// Checks the values of a whole file before any of it reaches the game: the owners of the
// sections (above the engine) look up theirs and answer false with the refusal filled in, or
// true when every value passes.
using LoadCheck = bool (*)(std::span<const StagedSection> sections, LoadRefusal& refusal);
// A built-in map's shown title by file name (no folder, no extension); number is its title
// number when the map has a description, else 0 (then for a file that is not a built-in map
// the name itself is returned).
using MapTitleLookup = const char* (*)(const char* name, int32_t& number);

// The largest file of the list's sections a reader takes whole: bigger ones are refused unread.
size_t largest_readable_file(std::span<const SectionRow> list);

struct SectionRead;
class Staging;

struct SectionFile {
    int32_t current_version;  // the version write_file stamps: the program's, or an older one
                              // a test writes a file as
    int32_t file_version;     // directory version of the last file read
    int32_t index;            // directory entry being processed
    SectionDirectory directory;
    void* current_row_destination;
    int32_t current_row_size;
    ProgressCallback progress_callback;  // serves the next operation only
    SectionError last_error;
    int32_t last_error_section;   // id of the section a refusal is about, 0 for the file
    char error_text[32];          // "Err:cmp %d" or "Err:raw %d" from read_sections_from
    MapTitleLookup title_lookup;  // built_in_map_title; tests may give their own
    LoadCheck load_check;         // run by read_all; set at start-up, null checks nothing
    LoadRefusal refusal;          // why the load check refused the last file

    void init();
    // Writes the file at FileManager::current_path through a temporary that replaces the old
    // file only when the whole file was written.
    SectionError write_file(std::span<const SectionRow> list);
    // Writes the file at the current path as a file without a header block, its directory
    // first: the form read_sections_from reads (castle layouts).
    SectionError write_sections(std::span<const SectionRow> list);
    // Loads a whole map or saved game: header values and every section the list knows.
    SectionError read_all(std::span<const SectionRow> list);
    // Checks the file at the current path as far as read_all would take it short of expanding
    // its sections and checking their values: the header, the directory, every section's bytes
    // present and no larger than its row, every packed section naming the size its row holds.
    // Cheap enough for every file of a listing; nothing is loaded. A listing that has read the
    // file already passes its bytes.
    SectionError check_file(std::span<const SectionRow> list,
                            const std::vector<uint8_t>* file = nullptr);
    // Loads only the sections of one id; the header is passed over.
    SectionError read_one_section(std::span<const SectionRow> list, int32_t id);
    // Reads the header into the preview values; with want_pictures 1 also the thumbnail and the
    // description. `file`, when given, holds the bytes of the file at the current path.
    SectionError read_header(int32_t want_pictures, const std::vector<uint8_t>* file = nullptr);
    // Loads the listed sections of a named file that starts with its directory. Returns 1 when
    // every section was found in the list and fitted its row, else 0; sections that fit are
    // loaded even then, unless the file itself is damaged.
    int32_t read_sections_from(std::span<const SectionRow> list, const char* file_name);
    // The reason of an error of the last read in the player's words: the load check's own when
    // it refused the file.
    const char* error_reason(SectionError error) const;
    // The same with what a developer needs to find the refused bytes: the section, and for a
    // refused value its row, field and stored value.
    std::string error_detail(SectionError error) const;
    // With keep on, the blocks a read stages its sections in (some 25 MB for a map) and the
    // room its file was read into are kept for the next read rather than allocated and freed
    // each time: for a caller that reads files by the thousand. Off (the start) frees them; the
    // game reads too rarely to hold them.
    static void keep_staging_blocks(bool keep);
    // Takes over a directory read in the 100-entry layout.
    void convert_old_directory(const OldSectionDirectory& old);
    // The header values of the last read_all or read_header.
    SectionHeader header;

private:
    // After a whole file's directory was read: refuses a file that lacks a section it must hold.
    SectionError check_sections_present(std::span<const SectionRow> list);
    SectionError read_file(std::span<const SectionRow> list, const char* path, SectionRead& read,
                           Staging& staging);
};

extern SectionFile section_file;
