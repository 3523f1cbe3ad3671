#pragma once
// The scenario. Built so far: which buildings a map lets its players build. The map maker
// switches rows of the availability table on and off (one flag per row, stored with the map); a
// row names build items and build groups, and the reset turns the flags into the per-item and
// per-group words that the build menu reads. The rest of the scenario's stored pieces travel as
// plain storage (rules_saved_state.h); the market reset and the event processor do nothing yet.
#include <array>
#include <cstdint>

constexpr int32_t kAvailabilityFlags = 100;  // stored; the table uses the first 66
constexpr int32_t kAvailabilityEntries = 9;
constexpr int32_t kBuildItems = 380;
constexpr int32_t kBuildGroups = 69;
// Groups from here on are the map maker's own words, stored with the map; the reset leaves them.
constexpr int32_t kFirstStoredGroup = 49;

// A row: its name (text group 8) and up to nine entries; a positive entry is a build item, a
// negative one -g names build group g, 0 ends the row.
struct AvailabilityRow {
    int32_t name;
    std::array<int32_t, kAvailabilityEntries> entries;
};
constexpr int32_t kAvailabilityRows = 66;
extern const std::array<AvailabilityRow, kAvailabilityRows> AVAILABILITY_ROWS;

struct Scenario {
    std::array<int16_t, kAvailabilityFlags> availability_rows;  // 1 on, 0 off
    int32_t availability_row_limit;
    std::array<int16_t, kBuildItems> item_available;
    std::array<int16_t, kBuildGroups> group_available;

    // Every row flag on: a set-up game lets its players build everything a map can forbid.
    void make_every_row_available();
    // The item and group words from the row flags. Groups 0..9 and the always-open groups are
    // on; a row that is on opens its groups, but a row that is off never closes one. Items that
    // no row names keep their word.
    void reset_availability();
    bool is_item_available(int32_t item) const;
    bool is_group_available(int32_t group) const;
};

extern Scenario scenario;

inline void reset_market() {}
inline void run_scenario_events() {}
