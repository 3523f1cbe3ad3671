// The castle layout files: their sections and codes, their reading, the inventory of the files a
// machine holds, and which of them the machines of a network game share.
#include <algorithm>
#include <cstdio>
#include <future>
#include <memory>
#include <string>

#include "ai/castle_builder.h"
#include "engine/files/file_manager.h"
#include "net/chore.h"
#include "net/net_session.h"

namespace {

constexpr std::array<const char*, kLayoutLords> kLayoutStems = {
    "rat",       "snake",   "pig",   "wolf", "haldric", "caliph",  "sultan",  "corwenna",
    "ostrabend", "meliant", "wazir", "emir", "quessa",  "sheriff", "marshal", "abbot"};

}  // namespace

AiCastleBuilder ai_castle_builder;

const char* layout_stem(int32_t lord) {
    return lord >= 1 && lord <= kLayoutLords ? kLayoutStems[size_t(lord - 1)] : "";
}

namespace {

// The sections the game does not use still have to be known for a file that holds them to read;
// they are read past into this room and never looked at.
struct SkippedSections {
    // Sized to the largest skipped row of aiv_section_rows, the 40016 bytes of section 2003. The
    // skipped rows share this room and overwrite one another there, so a longer skipped section
    // needs a larger array.
    std::array<uint8_t, 40016> largest;
};
SkippedSections skipped_sections;

// Puts the section's number in the upper 16 bits of one word and the packed flag in bit 0. Section
// 2004, packed, becomes 2004 * 65536 + 1 = 131334145.
SectionRow aiv_row(void* destination, int32_t skip, int32_t size, int32_t id, bool packed) {
    return {destination, skip, size, uint32_t(id) << 16 | (packed ? 1u : 0u)};
}

// Layout codes 30..109 by code; entries below 30 are not read.
constexpr std::array<int16_t, 110> kCodeKinds = [] {
    std::array<int16_t, 110> k{};
    constexpr int16_t kOther = 108;  // a code the table does not list
    for (int32_t c = 30; c < 110; ++c)
        k[size_t(c)] = kOther;
    const int16_t kinds[][2] = {
        {30, 110},  {31, 111},  {32, 112},  {33, 113},  {34, 114},  {35, 180},  {36, 312},
        {37, 98},   {38, 0},    {39, 86},   {40, 144},  {41, 145},  {42, 146},  {43, 147},
        {44, 105},  {45, 0},    {46, 0},    {47, 0},    {48, 0},    {49, 0},    {50, 82},
        {51, 50},   {52, 83},   {53, 85},   {54, 84},   {55, 87},   {56, 81},   {57, 88},
        {58, 89},   {59, 65},   {60, 52},   {61, 51},   {62, 56},   {63, 55},   {64, 90},
        {65, 91},   {66, 77},   {67, 0},    {68, 0},    {69, 0},    {70, 80},   {71, 72},
        {72, 73},   {73, 70},   {74, 78},   {75, 71},   {76, 74},   {77, 75},   {78, 76},
        {79, 92},   {80, 54},   {81, 95},   {82, 96},   {83, 97},   {84, 93},   {85, 330},
        {86, 342},  {87, 0},    {88, 0},    {89, 0},    {90, 175},  {91, 324},  {92, 313},
        {93, 318},  {94, 169},  {95, 166},  {96, 325},  {97, 327},  {98, 0},    {99, 0},
        {100, 176}, {101, 301}, {102, 177}, {103, 305}, {104, 307}, {105, 308}, {106, 306},
        {107, 310}, {108, 311}, {109, 0},
    };
    for (const auto& row : kinds)
        k[size_t(row[0])] = row[1];
    return k;
}();

}  // namespace

// The rows hold raw pointers into the layout given, so it must outlive their use, and reading them
// writes straight into it. Sizes are in bytes: the step grid's 40000 are 10000 cells of four
// bytes. A kept section has skip 0 and its own destination; the others have skip 1 and the shared
// scratch room.
std::array<SectionRow, kAivSectionRows> aiv_section_rows(CastleLayoutFile& layout) {
    void* scratch = skipped_sections.largest.data();
    return {{
        aiv_row(scratch, 1, 4, 2001, false),
        aiv_row(scratch, 1, 4, 2002, false),
        aiv_row(scratch, 1, 40016, 2003, false),
        aiv_row(scratch, 1, 10000, 2004, true),
        aiv_row(scratch, 1, 10000, 2005, true),
        aiv_row(scratch, 1, 10000, 2013, true),
        aiv_row(scratch, 1, 10000, 2006, false),
        aiv_row(layout.code_grid.data(), 0, 20000, AIV_SECTION_BUILDING_GRID, true),
        aiv_row(layout.step_grid.data(), 0, 40000, AIV_SECTION_STEP_GRID, true),
        aiv_row(scratch, 1, 4, 2009, false),
        aiv_row(scratch, 1, 4, 2010, false),
        aiv_row(layout.pause_points.data(), 0, 200, AIV_SECTION_2011, false),
        aiv_row(layout.positions.data(), 0, 960, AIV_SECTION_UNIT_POSITIONS, false),
        aiv_row(&layout.pause_length, 0, 4, AIV_SECTION_2014, false),
        SectionRow{nullptr, 0, 0, 0},
    }};
}

LayoutReadError read_castle_layout(const char* path, CastleLayoutFile& layout) {
    // Read aside and checked before it replaces the layout the builder holds; sections the file
    // lacks keep the builder's.
    auto staged = std::make_unique<CastleLayoutFile>(layout);
    const auto rows = aiv_section_rows(*staged);
    if (section_file.read_sections_from(rows, path) != 1) {
        std::fprintf(stderr, "castle layout %s: %s\n", path,
                     section_error_text(section_file.last_error));
        return LayoutReadError::unreadable;
    }
    // take_layout_positions splits these values into column and row, and turn_layout_cell would
    // carry a value off the layout to a cell that does not exist, so one bad entry refuses the
    // whole file. Zero passes, and is later taken as no position.
    for (const int32_t p : staged->positions) {
        if (p < 0 || p >= kLayoutCells) {
            std::fprintf(stderr, "castle layout %s: a position %d lies off the layout\n", path, p);
            return LayoutReadError::bad_position;
        }
    }
    layout = *staged;
    return LayoutReadError::none;
}

// Codes are tested by range, and whatever no range claims ends as 108. Code 12 is the third wall
// entry, kind 26; code 16 gives 181 + 16 - 14 = 183; code 30 is looked up in kCodeKinds and gives
// 110.
int32_t layout_code_to_build_kind(int32_t code) {
    if (code >= 10 && code <= 13) {
        static constexpr int32_t kWalls[] = {25, 46, 26, 35};
        return kWalls[code - 10];
    }
    if (code >= 14 && code <= 19) return 181 + code - 14;
    if (code >= 20 && code <= 23) return 106;
    if (code == 24) return 99;
    if (code >= 30 && code < int32_t(kCodeKinds.size())) return kCodeKinds[size_t(code)];
    if (code >= LAYOUT_CODE_EMPTY && code <= LAYOUT_CODE_GROUND) return 0;
    return 108;  // a code the table does not list
}

// These are the kinds that codes 10..13 and 20..24 turn into. plan_single_cells leaves their cells
// unmarked and plan_runs gathers them by step, so a kind missing here would be planned as a
// building of one cell.
bool is_multi_cell_kind(int32_t kind) {
    return kind == 25 || kind == 46 || kind == 26 || kind == 35 || kind == 106 || kind == 99;
}

namespace {

bool offered(const SelectableLords& list, int32_t lord) {
    const auto end = list.lords.begin() + std::clamp(list.count, 0, kLayoutLords);
    return std::find(list.lords.begin(), end, lord) != end;
}

}  // namespace

namespace {

using LayoutSums = std::array<int32_t, kLayoutFiles>;

// Entries lie lord by lord: with eight files to a lord, lord 3's file 2 is at (3 - 1) * 8 + 2 - 1
// = 17. A sum of -1 is what scan_layout_files reads as a missing file. The sums go into a local
// array because this may run on another thread.
LayoutSums sum_layout_files() {
    LayoutSums sums;
    for (int32_t lord = 1; lord <= kLayoutLords; ++lord) {
        for (int32_t n = 1; n <= kLayoutsPerLord; ++n) {
            const std::string path =
                std::string("aiv\\") + layout_stem(lord) + std::to_string(n) + ".aiv";
            sums[size_t((lord - 1) * kLayoutsPerLord + n - 1)] =
                FileManager::file_byte_sum(path.c_str());
        }
    }
    return sums;
}

std::future<LayoutSums> layout_sums_ahead;

}  // namespace

void AiCastleBuilder::start_summing_layout_files() {
    // The new task starts before the assignment lets go of the old future, so without this wait
    // two passes could read the files at once.
    if (layout_sums_ahead.valid()) layout_sums_ahead.wait();
    layout_sums_ahead = std::async(std::launch::async, sum_layout_files);
}

void AiCastleBuilder::scan_layout_files() {
    // get() empties the future, so the sums made ahead serve one scan; a later scan without a new
    // start reads the files here, holding up the caller.
    layout_byte_sums = layout_sums_ahead.valid() ? layout_sums_ahead.get() : sum_layout_files();
    lord_layout_counts.fill(0);
    selectable_lords = {};
    for (int32_t lord = 1; lord <= kLayoutLords; ++lord) {
        for (int32_t n = 1; n <= kLayoutsPerLord; ++n) {
            const int32_t g = (lord - 1) * kLayoutsPerLord + n - 1;
            if (layout_byte_sums[size_t(g)] != -1) ++lord_layout_counts[size_t(lord - 1)];
        }
        if (lord_layout_counts[size_t(lord - 1)] > 0)
            selectable_lords.lords[size_t(selectable_lords.count++)] = lord;
    }
    lords_with_layouts = selectable_lords.count;
}

// A file is agreed when each human slot reports the same sum and that sum is not -1. Sums of 900
// and 900 give 1; 900 and 901 give 0, as do -1 and -1, since the first slot already sets 0. With
// no human slot the result is 0.
void AiCastleBuilder::agree_layouts() {
    const NetSession& n = net_session;
    for (int32_t g = 0; g < kLayoutFiles; ++g) {
        if (n.net_mode == NET_MODE_SKIRMISH_SETUP) {
            layout_agreed[size_t(g)] = 1;
            continue;
        }
        int32_t first = -1, agreed = 0;
        for (int32_t s = 1; s < kSlotCount; ++s) {
            if (!n.slot_has_human(s)) continue;
            const int32_t sum = reported_byte_sums[size_t(s)][size_t(g)];
            if (first == -1) {
                first = s;
                agreed = sum != -1 ? 1 : 0;
            } else if (sum != reported_byte_sums[size_t(first)][size_t(g)]) {
                agreed = 0;
            }
        }
        layout_agreed[size_t(g)] = agreed;
    }
}

// Starts from the lords this machine has files for and strikes those that another human's machine
// lacks. Outside a network game the list is stored at once; in one only the host stores it and
// removes computer lords no longer on it.
void AiCastleBuilder::list_selectable_lords() {
    NetSession& n = net_session;
    SelectableLords list{};
    for (int32_t lord = 1; lord <= kLayoutLords; ++lord) {
        bool everyone = lord_layout_counts[size_t(lord - 1)] > 0;
        if (n.in_network_game()) {
            for (int32_t s = 1; s < kSlotCount && everyone; ++s) {
                if (!n.slot_has_human(s) || s == n.local_slot) continue;
                const auto& counts = n.slot_layout_counts[size_t(s)];
                // A machine that has not told its counts yet is not asked about.
                if (counts[0] != -1 && counts[size_t(lord - 1)] <= 0) everyone = false;
            }
        }
        if (everyone) list.lords[size_t(list.count++)] = lord;
    }
    if (!n.in_network_game()) {
        selectable_lords = list;
        return;
    }
    if (!n.is_host) return;
    selectable_lords = list;
    bool dropped = false;
    for (int32_t s = 1; s < kSlotCount; ++s) {
        const int32_t lord = n.computer_slots[size_t(s)];
        if (n.slot_has_human(s) || lord == 0 || offered(list, lord)) continue;
        n.computer_slots[size_t(s)] = 0;
        if (session_interface_hooks.release_setup_slot)
            session_interface_hooks.release_setup_slot(s);
        n.chore_args.fill(0);
        n.chore_args[0] = s;
        n.issue_chore(CHORE_REMOVE_COMPUTER_PLAYER);
        dropped = true;
    }
    // Teams are put in order once after the loop, and only when a slot was emptied, so an
    // unchanged setup is not flagged as changed.
    if (!dropped) return;
    n.normalize_teams();
    n.setup_changed = 1;
}
