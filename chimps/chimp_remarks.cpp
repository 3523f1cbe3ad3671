// What the panels say of a chimp: its face, the remark it makes on the state of the town, and
// the couple the church shows wed. The panel state kept here lives for the run and is not saved.
#include <algorithm>
#include <array>

#include "chimps/chimp_table.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "world/veg_table.h"

namespace {

// Picks what a panel shows for a chimp: a picture number for its type, a remark number, and a pair
// of rows to show as a couple. pick_chimp_remark asks its sources in turn and stops at the first
// that answers: the chimp's job hint, then a recent alert, then the heaviest of the town's
// factors, weighed in a Candidate. Weights, repeat counts and silenced alerts stay in remark_state
// between calls, so the same question may get another answer next time. The couple search keeps a
// separate memory in couple_state. Random numbers come from the caller or from the chimp's own
// random field.
struct FaceRun {
    int32_t first, last, frame;
};
constexpr std::array<FaceRun, 34> kFaces = {{
    {2, 2, 119},   {3, 3, 19},    {4, 4, 20},    {5, 5, 106},   {6, 6, 89},    {9, 9, 21},
    {10, 10, 73},  {11, 14, 33},  {15, 15, 37},  {16, 16, 36},  {17, 17, 53},  {18, 18, 74},
    {19, 19, 59},  {20, 20, 102}, {21, 21, 75},  {31, 32, 61},  {33, 33, 96},  {34, 34, 133},
    {35, 35, 81},  {42, 42, 78},  {43, 43, 77},  {51, 51, 63},  {52, 52, 95},  {55, 55, 100},
    {56, 56, 99},  {57, 57, 101}, {62, 62, 126}, {63, 63, 127}, {64, 64, 128}, {65, 65, 131},
    {66, 66, 132}, {68, 68, 185}, {69, 69, 186}, {0, -1, 0},
}};
// Used for a row outside the table and for types between the runs: type 12 lies in the run 11 to
// 14 and gets 33, type 7 lies in none and gets 17. The closing run, 0 to -1, can hold no type.
constexpr int32_t kDefaultFace = 17;

// The event kinds the town talks of, and the ticks one must be past before it is spoken of.
constexpr std::array<int32_t, 12> kAlertKinds = {5, 11, 12, 13, 14, 15, 16, 17, 18, 19, 21, 22};
constexpr int32_t kAlertAge = 40;
constexpr int32_t kEnemiesSpoken = 10;
constexpr int32_t kLateMission = 16;
constexpr int32_t kGenericRemark = 1;
constexpr int32_t kEnemiesRemark = 98;

// The remark's rotating weights and repeats. An alert spoken three times in a row is not spoken
// again until its kind fires anew: the count of ticks since it fired is remembered here rather
// than cleared in the game state, which this machine alone must not change.
struct RemarkState {
    int32_t last_chimp = 0;
    // One of the three is 25 at any time, and rotate_weights reads from it whose turn comes next,
    // so the starting values must be one of its three sets.
    int32_t rations_weight = 25, tax_weight = 10, work_weight = 0;
    int32_t alert_kind = -1, alert_repeats = 0;
    // Indexed by event kind. Zero can stand for none because a kind is silenced only at a count of
    // kAlertAge or more.
    std::array<int32_t, 32> silenced_since{};  // 0 none, else the count when silenced
    int32_t enemy_repeats = 0;
};
RemarkState remark_state;

struct Couple {
    int32_t man = 0, woman = 0;
};
struct CoupleState {
    Couple last;
    // Newest first. Empty places hold row 0, which the search from row 1 cannot pick, so they
    // match no couple.
    std::array<Couple, 8> history{};
};
CoupleState couple_state;

// The job hints: a worker at a step gives the hint, or gives it only while what the step waits
// for is missing. The first row of the worker's type and step decides.
enum class Missing : uint8_t { nothing, tree, stock, deer, flour, cow };
struct JobRemark {
    // The step is compared with the chimp's ai_status, whose meaning depends on the type; neither
    // is enough alone.
    int16_t type, step, remark;
    Missing when = Missing::nothing;
    int16_t goods = 0;  // the stock a Missing::stock hint looks for in the owner's stores
};
// clang-format off
constexpr std::array<JobRemark, 31> kJobRemarks = {{
    {CHIMP_WOODCUTTER, 7, 47}, {CHIMP_WOODCUTTER, 10, 50, Missing::tree},
    {CHIMP_FLETCHER, 6, 49}, {CHIMP_FLETCHER, 8, 51, Missing::stock, GOODS_WOOD},
    {CHIMP_HUNTER, 4, 48}, {CHIMP_HUNTER, 7, 52, Missing::deer},
    {CHIMP_QUARRY_GRUNT, 2, 47}, {CHIMP_PITCHMAN, 2, 47},
    {CHIMP_FARMER_WHEAT, 9, 47}, {CHIMP_FARMER_HOPS, 7, 47},
    {CHIMP_FARMER_APPLES, 6, 48}, {CHIMP_FARMER_CATTLE, 4, 48},
    {CHIMP_MILLER, 1, 53, Missing::stock, GOODS_WHEAT}, {CHIMP_MILLER, 7, 47},
    {CHIMP_BAKER, 0, 54, Missing::flour}, {CHIMP_BAKER, 1, 54, Missing::flour}, {CHIMP_BAKER, 5, 48},
    {CHIMP_BREWER, 1, 55, Missing::stock, GOODS_HOPS}, {CHIMP_BREWER, 7, 47},
    {CHIMP_POLETURNER, 1, 51, Missing::stock, GOODS_WOOD}, {CHIMP_POLETURNER, 7, 49},
    {CHIMP_BLACKSMITH, 1, 56, Missing::stock, GOODS_IRON}, {CHIMP_BLACKSMITH, 9, 56, Missing::stock, GOODS_IRON},
    {CHIMP_BLACKSMITH, 7, 49},
    {CHIMP_ARMOURER, 1, 56, Missing::stock, GOODS_IRON}, {CHIMP_ARMOURER, 9, 56, Missing::stock, GOODS_IRON},
    {CHIMP_ARMOURER, 7, 49},
    {CHIMP_TANNER, 1, 57, Missing::cow}, {CHIMP_TANNER, 7, 49},
    {CHIMP_MINER2, 3, 47},
    {CHIMP_INNKEEPER, 1, 58, Missing::stock, GOODS_ALE},
}};
// clang-format on

// The best of the factors weighed so far.
struct Candidate {
    // The weight starts below every offered one, so a negative weight at the end means that
    // nothing was offered.
    int32_t remark = 0, weight = -1, factors = 0, last = 0;
    // Only a strictly greater weight takes the lead, so of two equal factors the one weighed first
    // speaks. The losers still raise factors and set last.
    void offer(int32_t r, int32_t w) {
        ++factors;
        last = r;
        if (w > weight) remark = r, weight = w;
    }
};

// Turns rations, tax and work through three sets: 25/10/0, then 0/25/10, then 10/0/25, then the
// first again. Each subject leads once in three turns, though a bad enough state of another can
// still outweigh it.
void rotate_weights(RemarkState& s) {
    if (s.rations_weight == 25)
        s.rations_weight = 0, s.tax_weight = 25, s.work_weight = 10;
    else if (s.tax_weight == 25)
        s.rations_weight = 10, s.tax_weight = 0, s.work_weight = 25;
    else
        s.rations_weight = 25, s.tax_weight = 10, s.work_weight = 0;
}

// The alert of the kind that fired last but long enough ago; 0 when none.
int32_t alert_remark(RemarkState& s, const Chimp& c, int32_t d) {
    std::array<int32_t, 32>& fired = players.game_state.event_kind_fired;
    int32_t kind = -1;
    for (const int32_t k : kAlertKinds) {
        const int32_t age = fired[size_t(k)];
        const int32_t silenced = s.silenced_since[size_t(k)];
        // The count grows from the moment of firing, so a count still at or above the remembered
        // one belongs to the same firing. Silenced at 300, the kind is passed over at 350; seen
        // again at 60 it must have fired anew, and the silence is lifted.
        if (silenced != 0 && age >= silenced) continue;
        s.silenced_since[size_t(k)] = 0;
        // The smallest count wins, so the latest event is spoken of; on equal counts the kind
        // listed first in kAlertKinds stays.
        if (age >= kAlertAge && (kind < 0 || age < fired[size_t(kind)])) kind = k;
    }
    if (kind < 0) return 0;
    if (kind == s.alert_kind) {
        // The first telling sets the count to 0, the second makes it 1 and the third 2, so the
        // third is still spoken and the silence begins after it.
        if (++s.alert_repeats >= 2) s.silenced_since[size_t(kind)] = fired[size_t(kind)];
    } else {
        s.alert_kind = kind;
        s.alert_repeats = 0;
    }
    const int32_t bit = c.random & 1;
    switch (kind) {
        case 5:
            return 116 + d;
        case 11:
            return local_player_has_healer() ? 104 : 103;
        case 12:
            return 121;
        case 13:
            return 122;
        case 14:
            return 124;
        case 15:
            return 120;
        case 16:
            return 108 + bit;
        case 17:
            return 106 + bit;
        case 18:
            return 105;
        case 19:
            return 123;
        case 21:
            return 110 + d;
        // Kind 22, the one entry of kAlertKinds without a case of its own.
        default:
            return 114 + bit;
    }
}

// Offers at most one remark for the work rate, where 100 is normal and says nothing. The caller's
// weight is the work subject's share from rotate_weights, added to how far the rate is from
// normal.
void weigh_work_rate(Candidate& best, const ChimpTable& t, int32_t row, const Chimp& c,
                     int32_t rate, int32_t d, int32_t weight) {
    if (rate == 100) return;
    if (rate < 100) {
        // Each ten points lost is a band of four remarks: a rate of 75 is band 2, which offers
        // remark 10 + d at weight 15 plus the share.
        const int32_t band = rate < 60 ? 4 : rate < 70 ? 3 : rate < 80 ? 2 : rate < 90 ? 1 : 0;
        return best.offer(2 + 4 * band + d, 5 + 5 * band + weight);
    }
    if (c.rate_extra != 0 && t.chimp_is_working(row)) {
        // A value outside 1 to 4, negative ones included, counts as 5. The remarks are 22 to 26,
        // and the cap of 25 keeps the fifth from weighing more than the fourth.
        const int32_t extra = c.rate_extra >= 1 && c.rate_extra <= 4 ? c.rate_extra : 5;
        return best.offer(21 + extra, std::min(25, 5 + 5 * extra) + weight);
    }
    // A rate of 125 is band 2 and offers 35 + d at weight 15 plus the share; from 140 up the band
    // stays at 4.
    const int32_t band = std::min((rate - 100) / 10, 4);
    best.offer(27 + 4 * band + d, 5 + 5 * band + weight);
}

// Both the type and the number of the first name must agree: up to 50 here, from 52 in is_woman. A
// chimp with 51 is taken for neither.
bool is_man(const Chimp& c) {
    const int32_t t = c.type;
    const bool working = (t >= 3 && t <= 8) || (t >= 10 && t <= 16) || (t >= 18 && t <= 20) ||
                         (t >= 31 && t <= 36) || t == 42 || t == 57;
    return working && c.first_name <= 50;
}
bool is_woman(const Chimp& c) {
    return (c.type == 17 || c.type == 21 || c.type == 63) && c.first_name >= 52;
}

}  // namespace

int32_t ChimpTable::chimp_face_frame(int32_t row) const {
    if (!in_table(row)) return kDefaultFace;
    const int32_t type = rows[size_t(row)].type;
    for (const FaceRun& f : kFaces)
        if (type >= f.first && type <= f.last) return f.frame;
    return kDefaultFace;
}

// Gives 0 when there is no hint, which lets pick_chimp_remark go on to its other sources. It
// changes no state, so it may be asked at any time.
int32_t ChimpTable::chimp_job_remark(int32_t row) const {
    if (!valid_row(row)) return 0;
    const Chimp& c = rows[size_t(row)];
    if (c.dying) return 0;
    const auto hint = std::find_if(kJobRemarks.begin(), kJobRemarks.end(), [&](const JobRemark& j) {
        return j.type == c.type && j.step == c.ai_status;
    });
    if (hint == kJobRemarks.end()) return 0;
    // Stays true for Missing::nothing, whose hints are given without any search.
    bool missing = true;
    switch (hint->when) {
        case Missing::nothing:
            break;
        case Missing::tree:
            missing = veg_table.find_tree_for_woodcutter(row, c.tile_x, c.tile_y) == 0;
            break;
        case Missing::stock:
            missing = structure_table.find_storage_holding(hint->goods, 1, c.player) == 0;
            break;
        case Missing::deer:
            missing = find_prey_deer(row) == 0;
            break;
        // Flour is looked for in the baker's own workplace, found by row and serial, and not in
        // the owner's stores as a stock hint is.
        case Missing::flour:
            missing =
                structure_table.get_stored_goods(c.work_structure, c.work_serial, GOODS_FLOUR) == 0;
            break;
        case Missing::cow:
            missing = find_nearest_idle_cow(c.player, c.tile_x, c.tile_y) == 0;
            break;
    }
    return missing ? hint->remark : 0;
}

int32_t ChimpTable::pick_chimp_remark(int32_t row, uint32_t chance) {
    if (!valid_row(row)) return kGenericRemark;
    // A job hint returns before last_chimp is touched, so it neither turns the weights nor counts
    // as a telling of an alert.
    if (const int32_t job = chimp_job_remark(row)) return job;
    const Chimp& c = rows[size_t(row)];
    RemarkState& s = remark_state;
    // Taken from the chimp itself, so that as long as its random field stands it keeps to the same
    // one of four wordings.
    const int32_t d = int32_t(uint32_t(c.random) % 4);
    // The weights turn only when another chimp is asked; asking the same one again leaves the
    // balance of subjects alone.
    if (row != s.last_chimp) {
        s.last_chimp = row;
        rotate_weights(s);
    }
    if (const int32_t alert = alert_remark(s, c, d)) return alert;
    // The town judged is that of the player at this machine, whoever owns the chimp. The clamp
    // keeps the slot inside the player table.
    const PlayerRecord& r = players[std::clamp(net_session.local_slot, 0, kPlayerRows - 1)];
    Candidate best;
    const int32_t mode = game_session.game_mode;
    const bool late_campaign =
        mode == GAME_MODE_COMBAT_CAMPAIGN && game_session.current_mission >= kLateMission;
    if (r.enemies >= kEnemiesSpoken && mode != GAME_MODE_SETUP_GAME && !late_campaign) {
        ++s.enemy_repeats;
        // The first two tellings weigh 80, more than the 50 the other factors can reach; from the
        // third on it is 20, and poor rations or high taxes can win.
        const int32_t weight = s.enemy_repeats <= 2 ? 80 : std::max((4 - s.enemy_repeats) * 20, 20);
        best.offer(kEnemiesRemark + d, weight);
        // Keeps the test for a single factor below from swapping a warning of enemies for the
        // generic remark.
        best.factors = 100;
    } else {
        s.enemy_repeats = 0;
    }
    if (r.food_rations == 0) best.offer(60 + d, 10 + s.rations_weight);
    if (r.food_rations == 1) best.offer(64 + d, 20 + s.rations_weight);
    if (r.food_rations == 4) best.offer(68 + d, 20 + s.rations_weight);
    // Both tables are indexed by tax level; levels 4 to 7 hold 0 and pass in silence. Level 2
    // offers 81 + d at weight 10 plus the tax share.
    constexpr std::array<int32_t, 12> kTaxRemark = {73, 77, 81, 85, 0, 0, 0, 0, 89, 93, 93, 93};
    constexpr std::array<int32_t, 12> kTaxWeight = {20, 15, 10, 5, 0, 0, 0, 0, 15, 20, 20, 20};
    if (r.tax_level >= 0 && r.tax_level < 12 && kTaxRemark[size_t(r.tax_level)] != 0)
        best.offer(kTaxRemark[size_t(r.tax_level)] + d,
                   kTaxWeight[size_t(r.tax_level)] + s.tax_weight);
    weigh_work_rate(best, *this, row, c, r.work_rate, d, s.work_weight);
    // With just one thing to say, one call in three says the generic remark instead, for variety.
    if (best.factors == 1 && chance % 3 == 0) return kGenericRemark;
    if (best.weight < 0) return kGenericRemark;
    // last is the factor weighed last, not the winner: any ration, tax or work factor offered
    // after the enemies sets their count back.
    if (best.last < kEnemiesRemark) s.enemy_repeats = 0;
    return best.remark;
}

// Returns 1 and fills man and woman, or returns 0 and leaves both as they were, when one side is
// empty or the drawn pair was shown lately.
int32_t ChimpTable::pick_random_couple(int32_t& man, int32_t& woman, uint32_t first,
                                       uint32_t second) {
    CoupleState& s = couple_state;
    std::array<int32_t, 100> men{}, women{};
    size_t man_count = 0, woman_count = 0;
    for (int32_t row = 1, end = scan_end(); row < end; ++row) {
        const Chimp& c = rows[size_t(row)];
        if (c.status == CHIMP_STATUS_FREE || c.type == 0) continue;
        // Both partners of the last couple sit out the next draw, even apart from each other.
        if (row == s.last.man || row == s.last.woman) continue;
        // The lists hold the first hundred of each; later rows are left out of the draw.
        if (man_count < men.size() && is_man(c)) men[man_count++] = row;
        if (woman_count < women.size() && is_woman(c)) women[woman_count++] = row;
    }
    if (man_count == 0 || woman_count == 0) return 0;
    const Couple pick{men[first % man_count], women[second % woman_count]};
    // Only the same pairing is refused; a man may come back with another woman. There is no second
    // draw here, so the caller has to ask again.
    for (const Couple& shown : s.history)
        if (shown.man == pick.man && shown.woman == pick.woman) return 0;
    // Moves each couple one place down from the back, so none is overwritten before it is copied;
    // the eighth drops out.
    std::copy_backward(s.history.begin(), s.history.end() - 1, s.history.end());
    s.history[0] = pick;
    s.last = pick;
    man = pick.man;
    woman = pick.woman;
    return 1;
}
