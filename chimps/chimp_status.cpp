// The line the chimp panel shows on what a chimp is doing: an entry of the status text group by
// its type and the step of its routine, and the goods the line names beside it.
#include <array>

#include "chimps/behaviour_services.h"
#include "chimps/chimp_table.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"

namespace {

// Entries worked out from more than the step, written in place of an entry of the table.
enum : int32_t {
    // All of these are negative, so they can't be mistaken for a text number, and `worked_out`
    // tells the two apart by value alone.
    STATUS_STORE_TEST = -1,    // 4 when a store of the owner holds the step's goods, else 1
    STATUS_IDLE_PEASANT = -2,  // by the idle animation
    STATUS_HUNTER_SHOT = -3,   // 112 at an animal of nobody's, else 115
    STATUS_HUNTER_AIM = -4,    // 113 at an animal of nobody's, else 115
    STATUS_PRIEST_BLESS = -5,  // 24 + the idle animation
    STATUS_COW_GRAZING = -6,   // 60 while chewing, else 61
    STATUS_LADY_WALK = -7,     // 14 + the idle animation
    STATUS_MOTHER_VISIT = -8,  // 78 at a church, else 79
    STATUS_DRUNKARD = -9,      // 117 + the panel's cycle
    STATUS_GHOST = -10,        // 153 + the panel's cycle mod 4
};
// These two stand in the goods field only, so sharing values with the entries above does no harm.
constexpr int32_t kWorkplaceProduct = -2;  // the goods the workplace is making
constexpr int32_t kKeepGoods = -1;

// Matches steps `from` to `to`, both included. Slots a row leaves unfilled become 0, 0, 0 with
// `kKeepGoods`, and the lookup takes that triple as the end of the row.
struct Step {
    int16_t from, to, entry, goods = kKeepGoods;
};
struct StatusRow {
    // `goods` is what the line names unless a step overrides it; `others` may be a worked-out
    // entry as well as a text number.
    int16_t type, goods, others;
    // Type 6 fills all twelve slots and so has no end mark; a row that needs more steps needs a
    // larger array here.
    std::array<Step, 12> steps;
};

// One row per type that has a line, in type order; steps not listed give `others`.
constexpr std::array<StatusRow, 40> kStatusRows = {{
    {1, 0, 29, {{{5, 5, 38}, {8, 8, STATUS_IDLE_PEASANT}}}},
    {2, 0, 3, {}},
    {3,
     2,
     0,
     {{{0, 0, 1},
       {1, 1, 107},
       {2, 2, 108},
       {3, 3, 109},
       {4, 4, 110},
       {5, 6, 7},
       {7, 7, 2},
       {8, 8, 10},
       {9, 9, 5},
       {10, 10, 4}}}},
    {4,
     2,
     0,
     {{{0, 0, 1},
       {1, 1, 9},
       {2, 2, 6},
       {3, 3, 5},
       {4, 5, 7},
       {6, 6, 2},
       {7, 7, 10, 17},
       {8, 8, STATUS_STORE_TEST, 2}}}},
    {5, 0, 0, {{{0, 1, 1}, {4, 6, 1}, {2, 3, 7}, {8, 9, 7}, {7, 7, 11}}}},
    {6,
     12,
     0,
     {{{0, 0, 1},
       {8, 8, 1},
       {1, 1, 113},
       {11, 11, 113},
       {2, 2, 114},
       {3, 3, 7},
       {4, 4, 2},
       {5, 5, 10},
       {6, 6, 5},
       {7, 7, 4},
       {9, 9, STATUS_HUNTER_SHOT},
       {10, 10, STATUS_HUNTER_AIM}}}},
    {7, 0, 7, {{{0, 0, 1}, {2, 2, 5}}}},
    {8, 4, 7, {{{1, 1, 1}, {6, 6, 1}, {2, 2, 2}, {3, 3, 10}, {4, 4, 5}, {5, 5, 4}}}},
    {9, 4, 0, {{{1, 1, 10}, {2, 2, 1}, {3, 3, 5}, {4, 4, 40}}}},
    {10, 8, 0, {{{0, 0, 1}, {1, 1, 7}, {2, 2, 2}, {3, 3, 10}, {4, 4, 5}}}},
    {11, 9, 0, {{{0, 1, 1}, {2, 2, 5}, {3, 8, 7}, {9, 9, 2}, {10, 10, 10}}}},
    {12, 3, 0, {{{0, 1, 1}, {2, 2, 5}, {3, 6, 7}, {7, 7, 2}, {8, 8, 10}}}},
    {13, 13, 0, {{{0, 1, 1}, {2, 4, 7}, {8, 8, 7}, {5, 5, 5}, {6, 6, 2}, {7, 7, 10}}}},
    {14, 11, 0, {{{0, 1, 1}, {2, 2, 5}, {3, 3, 7}, {4, 4, 2}, {5, 5, 10}}}},
    {15,
     0,
     0,
     {{{0, 1, 1},
       {6, 6, 1},
       {2, 2, 5},
       {3, 3, 9},
       {4, 4, 6, 9},
       {5, 5, 7},
       {7, 7, 2},
       {8, 8, 10, 16}}}},
    {16, 10, 7, {{{0, 1, 1}, {2, 2, 5}, {5, 5, 2}, {6, 6, 10}, {7, 7, 9, 16}, {8, 8, 6, 16}}}},
    {17,
     0,
     7,
     {{{0, 1, 1}, {2, 2, 9, 3}, {3, 3, 6, 3}, {4, 4, 5}, {7, 7, 2}, {8, 8, 10, 14}, {9, 9, 4}}}},
    {18,
     0,
     0,
     {{{0, 1, 1},
       {2, 2, 9, 2},
       {3, 3, 6, 2},
       {4, 4, 5},
       {5, 6, 7},
       {7, 7, 2},
       {8, 8, 10, kWorkplaceProduct}}}},
    {19,
     0,
     0,
     {{{0, 1, 1},
       {2, 2, 9, 6},
       {3, 3, 6, 6},
       {4, 4, 5},
       {5, 6, 7},
       {7, 7, 2},
       {8, 8, 10, kWorkplaceProduct},
       {9, 9, STATUS_STORE_TEST, 6}}}},
    {20,
     0,
     0,
     {{{0, 1, 1},
       {2, 2, 9, 6},
       {3, 3, 6, 6},
       {4, 4, 5},
       {5, 6, 7},
       {7, 7, 2},
       {8, 8, 10, 24},
       {9, 9, STATUS_STORE_TEST, 6}}}},
    {21, 0, 7, {{{0, 1, 1}, {2, 2, 104}, {3, 3, 105}, {4, 4, 5}, {7, 7, 2}, {8, 8, 10, 23}}}},
    {31, 0, 7, {{{0, 0, 1}, {5, 5, 1}, {1, 1, 7}, {2, 2, 5}, {3, 3, 2}, {4, 4, 10}}}},
    {32, 0, 7, {{{0, 1, 1}, {5, 5, 1}, {2, 2, 5}, {3, 3, 2}, {4, 4, 10}}}},
    {33,
     0,
     0,
     {{{0, 0, 1},
       {1, 1, 5},
       {2, 2, 7},
       {4, 4, 7},
       {6, 8, 7},
       {10, 11, 7},
       {3, 3, 43},
       {5, 5, 42},
       {9, 9, STATUS_PRIEST_BLESS}}}},
    {34, 0, 7, {{{0, 0, 1}, {1, 1, 5}, {3, 3, 45}, {4, 4, 46}, {5, 5, 47}, {6, 6, 48}}}},
    {35, 0, STATUS_DRUNKARD, {}},
    {36, 14, 0, {{{0, 1, 1}, {2, 2, 9}, {3, 3, 6}, {4, 4, 5}, {5, 5, 7}}}},
    {42, 0, 0, {{{0, 0, 1}, {1, 1, 55}, {2, 2, 7}, {3, 3, 56}}}},
    {43, 0, 1, {{{1, 1, 55}, {3, 3, 56}}}},
    {51,
     0,
     61,
     {{{0, 0, STATUS_COW_GRAZING},
       {2, 2, 58},
       {4, 5, 58},
       {3, 3, 59},
       {6, 6, 12},
       {110, 110, 12}}}},
    {52, 0, 1, {{{3, 3, 63}, {4, 5, 64}, {7, 8, 65}, {9, 9, 66}, {120, 120, 67}}}},
    {53, 0, 0, {{{0, 0, 4}, {2, 2, 4}, {1, 1, 151}, {3, 3, 150}, {4, 4, 152}}}},
    {54, 0, STATUS_GHOST, {}},
    {56,
     0,
     4,
     {{{1, 1, 18},
       {9, 9, 18},
       {3, 3, 19},
       {4, 4, 20},
       {8, 8, 20},
       {5, 5, 21},
       {6, 6, STATUS_LADY_WALK},
       {7, 7, 22},
       {10, 10, 0}}}},
    {57, 0, 73, {{{1, 1, 69}, {3, 4, 70}, {5, 5, 71}, {7, 8, 72}}}},
    {62, 0, 75, {{{2, 2, 76}}}},
    {63, 0, 81, {{{3, 3, 79}, {5, 7, 79}, {4, 4, 80}, {101, 101, STATUS_MOTHER_VISIT}}}},
    {64, 0, 87, {{{0, 1, 1}, {3, 3, 83}, {4, 5, 84}, {6, 6, 85}, {9, 9, 85}, {10, 13, 86}}}},
    {65, 0, 0, {{{0, 0, 1}, {1, 1, 89}, {2, 6, 90}}}},
    {66, 0, 0, {{{0, 0, 1}, {1, 1, 92}, {2, 4, 93}}}},
}};

// Results that come before the table: the resting lines are the four from 95 to 98.
constexpr int32_t kDying = 12, kStrike = 115, kRestingFirst = 95;
// Values of `ai_status` that mean the same for every type here, so no row needs to list them.
constexpr int16_t kAiResting = 121, kAiStrike = 106;

// Animations without a line of their own give 29, the same text the peasant's row has in `others`.
int32_t idle_peasant_line(int32_t anim) {
    switch (anim) {
        case 106:
            return 30;
        case 107:
            return 31;
        case 110:
            return 32;
        case 111:
            return 33;
        case 114:
            return 34;
        case 115:
            return 35;
        case 116:
            return 36;
        case 117:
            return 37;
        default:
            return 29;
    }
}

bool owned_by_nobody(int32_t row) {
    // The row is checked before it is read, since a shot target may be no valid row; an empty row,
    // with type 0, doesn't count as nobody's animal either.
    return ChimpTable::valid_row(row) && chimp_table[row].type != 0 && chimp_table[row].player == 0;
}

// Turns an entry into the final text number; ordinary entries pass through unchanged. `goods`
// matters only to the store test, and `cycle` only to the drunkard and the ghost.
int32_t worked_out(int32_t entry, const Chimp& c, int32_t goods, int32_t cycle) {
    switch (entry) {
        case STATUS_STORE_TEST:
            // One unit in a store of the chimp's owner is enough for 4.
            return structure_table.find_storage_holding(goods, 1, c.player) > 0 ? 4 : 1;
        case STATUS_IDLE_PEASANT:
            return idle_peasant_line(c.idle_anim);
        case STATUS_HUNTER_SHOT:
            return owned_by_nobody(c.shot_target) ? 112 : 115;
        case STATUS_HUNTER_AIM:
            return owned_by_nobody(c.shot_target) ? 113 : 115;
        case STATUS_PRIEST_BLESS:
            // The animation number is the offset into the text group, so the lines must stay in
            // the animations' order.
            return 24 + c.idle_anim;
        case STATUS_COW_GRAZING:
            return c.idle_anim == 102 || c.idle_anim == 103 ? 60 : 61;
        case STATUS_LADY_WALK:
            return 14 + c.idle_anim;
        case STATUS_MOTHER_VISIT: {
            const int32_t s = c.target_object;
            // A target that is no structure row gives type 0, which is no church, and so ends as
            // 79.
            const int32_t type = structure_table.is_row(s) ? structure_table.structure_type(s) : 0;
            return type >= STRUCT_CHURCH1 && type <= STRUCT_CHURCH3 ? 78 : 79;
        }
        case STATUS_DRUNKARD:
            // The cycle is added as it comes, so the caller's range decides which lines can
            // appear, unlike the ghost's, which is reduced here.
            return 117 + cycle;
        case STATUS_GHOST:
            // A cycle of 6 gives 153 + 2 = 155.
            return 153 + cycle % 4;
        default:
            return entry;
    }
}

}  // namespace

// Tests the states that override the routine first, in the order dying, resting, strike, and only
// then looks up the type's row and the step within it. `goods` is written on every path and stays
// 0 for the overriding states. A result of 0 comes back for an invalid row or a type without a
// line.
int32_t ChimpTable::chimp_status_text_id(int32_t row, int32_t& goods, int32_t cycle) const {
    goods = 0;
    if (!valid_row(row)) return 0;
    const Chimp& c = rows[size_t(row)];
    if (c.dying) return kDying;
    if (c.ai_status == kAiResting || chimp_is_resting(row))
        return kRestingFirst + int32_t(uint32_t(c.random) % 4);
    if (c.ai_status == kAiStrike) return kStrike;
    for (const StatusRow& r : kStatusRows) {
        if (r.type != c.type) continue;
        // Set before the steps are searched, so it also stands when none of them matches.
        goods = r.goods;
        for (const Step& s : r.steps) {
            // All three fields must be 0 to end the row: type 56 has a real step with entry 0, but
            // its range is 10 to 10. A step 0 to 0 with entry 0 can't be listed for the same
            // reason.
            if (s.entry == 0 && s.from == 0 && s.to == 0) break;  // the row's steps end
            // The first matching range wins, and the steps needn't be sorted. For type 5 at step 7
            // the ranges 2 to 3 and 8 to 9 are passed over before 7 to 7 gives 11.
            if (c.ai_status < s.from || c.ai_status > s.to) continue;
            // The product is read from the workplace at each call, so the line follows a change of
            // production; without a valid workplace no goods are named. For a store test the
            // step's goods are what to look for, not what to show: type 19 at step 9 searches for
            // goods 6 while `goods` stays at the row's 0.
            if (s.goods == kWorkplaceProduct)
                goods = structure_table.is_row(c.work_structure)
                            ? structure_table[c.work_structure].product
                            : 0;
            else if (s.goods != kKeepGoods && s.entry != STATUS_STORE_TEST)
                goods = s.goods;
            // `s.goods` may still be one of the negative markers here, which is harmless because
            // every store test step in the table names real goods.
            return worked_out(s.entry, c, s.goods, cycle);
        }
        return worked_out(r.others, c, 0, cycle);
    }
    return 0;
}
