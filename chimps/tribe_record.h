#pragma once
// The tribe record: one row of the tribe table. Maps and saved games store the rows as they lie
// in memory, so every field sits at a fixed byte offset, reserved bytes included, and the
// static_asserts below pin the layout.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr int32_t kTribeRows = 1250;
constexpr int32_t kTribeMemberWords = 625;  // one bit per chimp row
constexpr int32_t kTribeAttackerRing = 10;
constexpr int32_t kTribeWaypoints = 10;

enum : int16_t {
    TRIBE_STATE_FREE = 0,
    TRIBE_STATE_IN_USE = 2,
    TRIBE_STATE_EMPTY = 3,  // the last member left; the next prune frees the row
};

enum : int16_t {
    TRIBE_KIND_NONE = 0,
    TRIBE_KIND_TUNNELERS = 2,
    TRIBE_KIND_DEER = 13,
    TRIBE_KIND_WOLVES = 14,
    TRIBE_KIND_RABBITS = 15,
    TRIBE_KIND_BEARS = 16,
    TRIBE_KIND_LAST = 31,
};

// The siege AI's station words: each station keeps the slot it booked and the one before.
enum : int32_t {
    TRIBE_STATION_ARCHER = 0,
    TRIBE_STATION_SUPPORT = 2,
    TRIBE_STATION_TENT = 5,
};

struct TribePoint {
    int16_t x, y;
};

struct Tribe {
    std::array<uint8_t, 2> reserved_0;
    // Local to the machine that reserved the row for a selection it is about to share: every
    // other machine holds 0 here, so the lockstep code never reads it and the checksums skip it.
    // 1 outside multiplayer; in a multiplayer game the turn until which it holds.
    int16_t reservation;
    int32_t player;
    std::array<uint8_t, 4> reserved_8;
    int32_t serial;
    std::array<uint8_t, 8> reserved_16;
    int16_t state;
    int16_t kind;
    int16_t reserved_28;
    int16_t reserved_30;
    std::array<int16_t, 3> formation_facing;
    int16_t formation_slope;
    // Siege task of a computer or invading player's tribe; an animal pack's walking state.
    int16_t task;
    std::array<uint8_t, 2> reserved_42;
    int16_t siege_slot;
    int16_t step;
    int16_t reserved_48;
    int16_t leader;  // 0 none; -1 after the leader left without an election
    int16_t member_count;
    int16_t formed_count;
    // Bit k of word j is chimp row 16j + k.
    std::array<uint16_t, kTribeMemberWords> members;
    std::array<uint8_t, 12> reserved_1306;
    std::array<int16_t, kTribeAttackerRing> attackers;
    int16_t fire_countdown;
    std::array<uint8_t, 6> reserved_1340;
    int16_t run;
    int16_t siege_word_1348;
    std::array<uint8_t, 2> reserved_1350;
    int32_t siege_word_1352;
    int16_t siege_word_1356;
    int16_t pace_min;
    int16_t pace;
    int16_t pace_max;
    std::array<int16_t, 2> reserved_1364;
    int16_t pack_started;
    int16_t route_mode;  // 0 no route; -1 walk it once; other values loop
    int16_t reserved_1372;
    int16_t hp_average;
    int16_t reserved_1376;
    TribePoint task_target;
    int16_t small_prey;
    std::array<uint8_t, 20> reserved_1384;
    int16_t member_type;
    int16_t stance_clock;
    std::array<uint8_t, 12> reserved_1408;
    std::array<TribePoint, kTribeWaypoints> waypoints;
    int16_t route_index;
    int16_t route_length;
    std::array<uint8_t, 20> reserved_1464;
    int16_t alarm;
    int16_t fresh_spawn;
    int16_t wide_spacing;
    int16_t graze_period;
    int16_t pack_min;
    int16_t pack_max;
    int16_t breed_counter;
    int16_t pack_clock;
    int16_t spawn_counter;
    int16_t release_request;
    int16_t released;
    int16_t countdown;
    int16_t attacker_cursor;
    int16_t origin;
    int16_t attack_group;
    int16_t dying_percent;
    int16_t unsettled_percent;
    int16_t striking_percent;
    int16_t reserved_1520;
    int16_t busy_percent;
    int16_t reserved_1524;
    int16_t waiting_percent;
    int16_t siege_round;
    std::array<int16_t, 7> stations;
    // A tile index needs all four bytes, so the lord's mark lives in the tail instead.
    int32_t target_destination;
    int16_t stance;
    int16_t heading;  // the way the siege planner last sent the tribe, from its leader (0..7)
    int16_t siege_word_1552;
    int16_t target_recheck;
    int16_t target_chimp;
    std::array<uint8_t, 2> reserved_1558;
    int32_t target_serial;
    int32_t target_tile;
    int16_t scan_start;
    int16_t target_player;
    int16_t target_structure;
    std::array<uint8_t, 2> reserved_1574;
    int32_t target_structure_serial;
    std::array<int32_t, kTribeAttackerRing> attacker_serials;
    int16_t lord_word_1620;
    int16_t lord_word_1622;
    int32_t lord_word_1624;
    int16_t lord_mark;  // 2: rallied at the keep
    std::array<uint8_t, 42> reserved_1630;

    bool has_member(int32_t chimp) const { return members[size_t(chimp / 16)] >> (chimp % 16) & 1; }
    void set_member(int32_t chimp, bool on) {
        const auto bit = uint16_t(1u << (chimp % 16));
        uint16_t& word = members[size_t(chimp / 16)];
        word = on ? uint16_t(word | bit) : uint16_t(word & ~bit);
    }
    // Calls f(chimp) for every member in ascending row order until f answers false.
    // Most of the words are empty, so four at a time are passed over while all four are; a
    // word is still read only when the walk reaches it, so members that f puts in or takes out
    // further on are seen as before.
    template <typename F>
    void for_each_member(F&& f) const {
        for (int32_t w = 0; w < kTribeMemberWords; ++w) {
            if (w % 4 == 0 && w + 4 <= kTribeMemberWords) {
                uint64_t four;
                std::memcpy(&four, &members[size_t(w)], sizeof four);
                if (four == 0) {
                    w += 3;
                    continue;
                }
            }
            for (uint32_t bits = members[size_t(w)]; bits != 0; bits &= bits - 1)
                if (!f(w * 16 + std::countr_zero(bits))) return;
        }
    }
};

// clang-format off
static_assert(sizeof(Tribe) == 1672);
static_assert(offsetof(Tribe, reservation) == 2 && offsetof(Tribe, player) == 4 && offsetof(Tribe, serial) == 12);
static_assert(offsetof(Tribe, state) == 24 && offsetof(Tribe, kind) == 26 && offsetof(Tribe, formation_facing) == 32);
static_assert(offsetof(Tribe, formation_slope) == 38 && offsetof(Tribe, task) == 40 && offsetof(Tribe, siege_slot) == 44);
static_assert(offsetof(Tribe, step) == 46 && offsetof(Tribe, leader) == 50 && offsetof(Tribe, member_count) == 52);
static_assert(offsetof(Tribe, formed_count) == 54 && offsetof(Tribe, members) == 56 && offsetof(Tribe, attackers) == 1318);
static_assert(offsetof(Tribe, fire_countdown) == 1338 && offsetof(Tribe, run) == 1346 && offsetof(Tribe, siege_word_1348) == 1348);
static_assert(offsetof(Tribe, siege_word_1352) == 1352 && offsetof(Tribe, siege_word_1356) == 1356 && offsetof(Tribe, pace_min) == 1358);
static_assert(offsetof(Tribe, pace) == 1360 && offsetof(Tribe, pace_max) == 1362 && offsetof(Tribe, pack_started) == 1368);
static_assert(offsetof(Tribe, route_mode) == 1370 && offsetof(Tribe, hp_average) == 1374 && offsetof(Tribe, task_target) == 1378);
static_assert(offsetof(Tribe, small_prey) == 1382 && offsetof(Tribe, member_type) == 1404 && offsetof(Tribe, stance_clock) == 1406);
static_assert(offsetof(Tribe, waypoints) == 1420 && offsetof(Tribe, route_index) == 1460 && offsetof(Tribe, route_length) == 1462);
static_assert(offsetof(Tribe, alarm) == 1484 && offsetof(Tribe, fresh_spawn) == 1486 && offsetof(Tribe, wide_spacing) == 1488);
static_assert(offsetof(Tribe, graze_period) == 1490 && offsetof(Tribe, pack_min) == 1492 && offsetof(Tribe, pack_max) == 1494);
static_assert(offsetof(Tribe, breed_counter) == 1496 && offsetof(Tribe, pack_clock) == 1498 && offsetof(Tribe, spawn_counter) == 1500);
static_assert(offsetof(Tribe, release_request) == 1502 && offsetof(Tribe, released) == 1504 && offsetof(Tribe, countdown) == 1506);
static_assert(offsetof(Tribe, attacker_cursor) == 1508 && offsetof(Tribe, origin) == 1510 && offsetof(Tribe, attack_group) == 1512);
static_assert(offsetof(Tribe, dying_percent) == 1514 && offsetof(Tribe, unsettled_percent) == 1516 && offsetof(Tribe, striking_percent) == 1518);
static_assert(offsetof(Tribe, busy_percent) == 1522 && offsetof(Tribe, waiting_percent) == 1526 && offsetof(Tribe, siege_round) == 1528);
static_assert(offsetof(Tribe, stations) == 1530 && offsetof(Tribe, target_destination) == 1544 && offsetof(Tribe, stance) == 1548);
static_assert(offsetof(Tribe, heading) == 1550 && offsetof(Tribe, siege_word_1552) == 1552 && offsetof(Tribe, target_recheck) == 1554 && offsetof(Tribe, target_chimp) == 1556);
static_assert(offsetof(Tribe, target_serial) == 1560 && offsetof(Tribe, target_tile) == 1564 && offsetof(Tribe, scan_start) == 1568);
static_assert(offsetof(Tribe, target_player) == 1570 && offsetof(Tribe, target_structure) == 1572 && offsetof(Tribe, target_structure_serial) == 1576);
static_assert(offsetof(Tribe, attacker_serials) == 1580 && offsetof(Tribe, lord_word_1620) == 1620 && offsetof(Tribe, lord_word_1622) == 1622);
static_assert(offsetof(Tribe, lord_word_1624) == 1624 && offsetof(Tribe, lord_mark) == 1628 && offsetof(Tribe, reserved_1630) == 1630);
// clang-format on
