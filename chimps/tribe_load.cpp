// Tribe rows from a file: the load check that refuses rows naming what cannot exist, the
// conversion of the older row layouts, and the fix-ups every load runs.
#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <span>

#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"
#include "structures/structure_record.h"

namespace {

constexpr int32_t kTribeSection = 1016;
constexpr int32_t kTribeBlockBytes = kTribeRows * int32_t(sizeof(Tribe));

// Files of version 168 and older packed 620-byte rows with a 200-byte member set; their tail
// fields started at 256.
constexpr int32_t kV168RowBytes = 620, kV168TailFrom = 256;
constexpr int32_t kV168TailBytes = kV168RowBytes - kV168TailFrom;
// Files of versions 169 and 170 held a 400-byte member set, so their tail started at 456.
constexpr int32_t kV170TailFrom = 456, kV170TailBytes = 322;
constexpr int32_t kTailAt = int32_t(offsetof(Tribe, reserved_1306));
static_assert(kTailAt == 1306);

constexpr int32_t kOversizedPack = 30;

bool is_animal_pack(int32_t kind) {
    return kind >= TRIBE_KIND_DEER && kind <= TRIBE_KIND_BEARS;
}

// Works from the last row down, so no row overwrites an old one not yet moved.
void widen_v168_rows(std::span<uint8_t> block) {
    for (int32_t t = kTribeRows - 1; t >= 0; --t) {
        uint8_t* row = block.data() + size_t(t) * sizeof(Tribe);
        std::array<uint8_t, kV168RowBytes> old;
        std::memcpy(old.data(), block.data() + size_t(t) * kV168RowBytes, old.size());
        std::memset(row, 0, sizeof(Tribe));
        std::memcpy(row, old.data(), old.size());
        std::memcpy(row + kTailAt, old.data() + kV168TailFrom, size_t(kV168TailBytes));
        std::memset(row + kV168TailFrom, 0, size_t(kTailAt - kV168TailFrom));
    }
}

void move_v170_tails(std::span<uint8_t> block) {
    for (int32_t t = 0; t < kTribeRows; ++t) {
        uint8_t* row = block.data() + size_t(t) * sizeof(Tribe);
        int16_t state;
        std::memcpy(&state, row + offsetof(Tribe, state), sizeof state);
        if (state == TRIBE_STATE_FREE) continue;
        std::memmove(row + kTailAt, row + kV170TailFrom, size_t(kV170TailBytes));
        std::memset(row + kV170TailFrom, 0, size_t(kTailAt - kV170TailFrom));
    }
}

// The rows of an older file in today's layout; today's files pass as they are.
void convert_rows(std::span<uint8_t> block, int32_t stored, int32_t current) {
    if (stored == current) return;
    if (stored <= 168)
        widen_v168_rows(block);
    else if (stored == 169 || stored == 170)
        move_v170_tails(block);
}

bool tribe_row_sound(const Tribe& t, RowCheck k) {
    if (t.state == TRIBE_STATE_FREE) {
        // The reservation is the saving machine's own and is dropped on load.
        Tribe bare = t;
        bare.reservation = 0;
        const Tribe zero{};
        return std::memcmp(&bare, &zero, sizeof bare) == 0 ||
               k.refuse("state", t.state, "a free tribe row holds values");
    }
    constexpr const char* kNoChimp = "a tribe names a chimp row that does not exist";
    bool ok = k.within("state", t.state, TRIBE_STATE_IN_USE, TRIBE_STATE_EMPTY,
                       "a tribe row is in no known state") &&
              k.within("player", t.player, 0, 8, "a tribe belongs to no player slot") &&
              k.within("kind", t.kind, 0, TRIBE_KIND_LAST, "a tribe is of no known kind") &&
              k.within("leader", t.leader, -1, kChimpRows - 1, kNoChimp) &&
              k.within("target_chimp", t.target_chimp, 0, kChimpRows - 1, kNoChimp) &&
              k.within("target_structure", t.target_structure, 0, kStructureRows - 1,
                       "a tribe names a building row that does not exist") &&
              k.within("attacker_cursor", t.attacker_cursor, 0, kTribeAttackerRing - 1,
                       "a tribe's ring of attackers has no such entry") &&
              k.within("route_index", t.route_index, 0, kTribeWaypoints,
                       "a tribe walks to a waypoint that does not exist") &&
              k.within("route_length", t.route_length, 0, kTribeWaypoints,
                       "a tribe's route is longer than a route can be");
    for (int16_t a : t.attackers)
        ok = ok && k.within("attackers", a, 0, kChimpRows - 1, kNoChimp);
    return ok;
}

}  // namespace

bool check_tribe_rows(std::span<const uint8_t> bytes, int32_t version, LoadRefusal& refusal) {
    if (bytes.size() > size_t(kTribeBlockBytes))
        return refusal.refuse(kTribeSection, -1, nullptr, 0, "the tribe rows have the wrong size");
    // A shorter block is an older file's; the rest of the table stays free.
    static auto block = std::make_unique<std::array<uint8_t, kTribeBlockBytes>>();
    block->fill(0);
    std::copy(bytes.begin(), bytes.end(), block->begin());
    convert_rows(*block, version, kSectionFileVersion);
    // Row 0 is the selection chores' scratch row, rewritten before it is ever read.
    for (int32_t row = 1; row < kTribeRows; ++row) {
        Tribe t;
        std::memcpy(static_cast<void*>(&t), block->data() + size_t(row) * sizeof t, sizeof t);
        if (!tribe_row_sound(t, RowCheck(refusal, kTribeSection, row))) return false;
    }
    return true;
}

void TribeTable::upgrade_tribe_rows_v168(int32_t stored, int32_t current) {
    if (stored != current && stored <= 168)
        widen_v168_rows({reinterpret_cast<uint8_t*>(rows.data()), sizeof rows});
}

void TribeTable::upgrade_tribes(int32_t stored, int32_t current) {
    // The tails move before the words below are worked out, or the move would carry stale
    // copies over them.
    if (stored != current && (stored == 169 || stored == 170))
        move_v170_tails({reinterpret_cast<uint8_t*>(rows.data()), sizeof rows});
    for (int32_t row = 1; row < kTribeRows; ++row) {
        Tribe& t = rows[size_t(row)];
        // A reservation held for a chore of the saving machine's session.
        if (t.state == TRIBE_STATE_FREE) {
            t.reservation = 0;
            continue;
        }
        refresh_tribe_scan_start(row);
        // A game saved by this version goes on as it was: its packs keep their bounds.
        if (stored == current) continue;
        const int32_t n = t.member_count;
        t.pack_min = int16_t(n <= kOversizedPack ? n / 2 : 15);
        t.pack_max = int16_t(n <= kOversizedPack ? n * 2 : 60);
        t.breed_counter = 0;
        if (stored < 142 && t.attack_group <= 0) t.task = 0;
        // Only animal packs are cut down to size: a player's large band is his own doing.
        if (n > kOversizedPack && is_animal_pack(t.kind)) cull_tribe_members(row, kOversizedPack);
    }
}
