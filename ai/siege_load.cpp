/*
 * Range-tests the counts, cursors and player numbers in the staged bytes of the siege planner,
 * reading them straight from the byte span without building a SiegeAi. The check picks out the
 * section, tests its size, then walks the target sets, the shared lists, the invasion slots and
 * the single counters. The offsets come from the SiegeAi struct, so the test relies on the section
 * having the struct's own layout from slots onward. The first value out of range ends the walk
 * with false, reported through LoadRefusal.
 */
#include "ai/siege_load.h"

#include <cstddef>
#include <cstring>

#include "ai/siege_ai.h"

namespace {

// The section starts at the slots member: a member 40 bytes beyond it lies at byte 40. An offset
// below this one would wrap in the unsigned subtraction of word_at.
constexpr size_t kFirstStored = offsetof(SiegeAi, slots);

// A stored word of the section by the member's offset in the planner.
int32_t word_at(std::span<const uint8_t> bytes, size_t member_offset) {
    int32_t v = 0;
    // Copied because the span promises no alignment for an int32_t. Nothing is bounds-tested here,
    // so the size test must come first.
    std::memcpy(&v, bytes.data() + (member_offset - kFirstStored), sizeof v);
    return v;
}

struct Checker {
    std::span<const uint8_t> bytes;
    LoadRefusal& refusal;
    bool within(size_t offset, const char* field, int32_t row, int64_t lo, int64_t hi) {
        return refusal.within(kSiegeSection, row, field, word_at(bytes, offset), lo, hi,
                              "the siege planner's count or index is out of range");
    }
    bool list(size_t offset, const char* field, int32_t row) {
        return within(offset + offsetof(AttackPointList, count), field, row, 0,
                      kAttackPointsPerList);
    }
};

}  // namespace

bool check_siege_section(std::span<const StagedSection> sections, LoadRefusal& refusal) {
    std::span<const uint8_t> bytes;
    for (const StagedSection& s : sections)
        if (s.id == kSiegeSection) bytes = s.bytes;
    // A missing or empty section passes, as there is nothing in it to test.
    if (bytes.empty()) return true;
    if (bytes.size() != size_t(SiegeAi::kStoredBytes))
        return refusal.refuse(kSiegeSection, -1, "size", int64_t(bytes.size()),
                              "the siege planner's state has the wrong size");
    Checker c{bytes, refusal};
    for (int32_t p = 0; p < 8; ++p) {
        const size_t set = offsetof(SiegeAi, sets) + size_t(p) * sizeof(AttackPointSet);
        // The word is read at the very start of the set, so the target player must stay its first
        // member. 0 passes as well as 1 to 8.
        if (!c.within(set, "target_player", p + 1, 0, 8)) return false;
        for (int32_t k = 0; k < ATTACK_POINT_SET_LISTS; ++k)
            if (!c.list(set + offsetof(AttackPointSet, lists) + size_t(k) * sizeof(AttackPointList),
                        "count", p + 1))
                return false;
    }
    for (int32_t k = 0; k < ATTACK_POINT_SHARED_LISTS; ++k)
        if (!c.list(offsetof(SiegeAi, shared) + size_t(k) * sizeof(AttackPointList), "shared count",
                    k))
            return false;
    for (int32_t s = 0; s < kInvasionSlots; ++s) {
        const size_t entry =
            offsetof(SiegeAi, slots) + offsetof(InvasionSlots, slot_entry) + 4 * size_t(s);
        if (!c.within(entry, "slot_entry", s, 0, 7)) return false;
    }
    // The + 4 steps over one word at the head of a station list. The bounds 199 and 1999 are the
    // highest slot numbers of the lists, and 0 is what a search leaves when it saw no free slot.
    return c.within(offsetof(SiegeAi, archer_stations) + 4, "archer next", -1, 0, 199) &&
           c.within(offsetof(SiegeAi, support_stations) + 4, "support next", -1, 0, 199) &&
           c.within(offsetof(SiegeAi, tent_stations) + 4, "tent next", -1, 0, 1999) &&
           c.within(offsetof(SiegeAi, targeted_count), "targeted_count", -1, 0, 4000) &&
           c.within(offsetof(SiegeAi, current_slot), "current_slot", -1, 0, kInvasionSlots - 1) &&
           c.within(offsetof(SiegeAi, current_entry), "current_entry", -1, 0, 7) &&
           c.within(offsetof(SiegeAi, danger_cursor), "danger_cursor", -1, 0, kSiegeTiles) &&
           c.within(offsetof(SiegeAi, picked_count), "picked_count", -1, 0, 100) &&
           c.within(offsetof(SiegeAi, wall_post_count), "wall_post_count", -1, 0, 200) &&
           c.within(offsetof(SiegeAi, spare_archer_count), "spare_archer_count", -1, 0, 1000) &&
           c.within(offsetof(SiegeAi, mace_groups), "mace groups", -1, 0, 100) &&
           c.within(offsetof(SiegeAi, knight_groups), "knight groups", -1, 0, 100) &&
           c.within(offsetof(SiegeAi, attack_fpoints) + offsetof(AttackFpointList, count),
                    "attack points", -1, 0, kAttackFpoints);
}
