// The siege AI's page of the developer's overlay: the zones the analysis found, the attack
// points of the current invader's set with their free counts, the stations, the census of the
// invading tribes and the troop points of every player. It reads and changes nothing of the
// plan; the lines are built first, so that what the page says can be checked without drawing.
#include <algorithm>
#include <numeric>

#include "ai/siege_ai.h"
#include "engine/core/strings.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "net/net_session.h"
#include "rules/players.h"

namespace {

// Pixels from one line to the next. The page has fourteen lines, so drawn at y = 10 its last one
// starts at 10 + 13 * 16 = 218.
constexpr int32_t kLineHeight = 16;
constexpr int32_t kPageColour = 0xFFFFFF;
// Index into a player's key_structures; has_keep in siege_defence.cpp tests the same entry 0 to
// learn whether a keep stands.
constexpr int32_t kKeepCategory = 0;

int32_t sum_of(const std::array<int32_t, 9>& counters) {
    return std::accumulate(counters.begin(), counters.end(), 0);
}

}  // namespace

std::vector<std::string> SiegeAi::debug_page_lines() const {
    // An invader without a set of his own shows empty lists.
    static const AttackPointSet kNoSet{};
    const AttackPointSet& set = set_of(current_invader) ? *set_of(current_invader) : kNoSet;
    const auto& hack = set.lists[ATTACK_POINT_HACK];
    const auto& scale = set.lists[ATTACK_POINT_SCALE];
    const auto& town = set.lists[ATTACK_POINT_TOWN];
    const auto& gate = set.lists[ATTACK_POINT_GATE];
    const auto& moat = set.lists[ATTACK_POINT_MOAT];
    const auto& wide = set.lists[ATTACK_POINT_WIDE];
    // These four lists come from the shared array and not from the invader's set, so they show
    // their numbers even when kNoSet stands in for a missing set.
    const auto& lord = shared[ATTACK_POINT_LORD];
    const auto& high = shared[ATTACK_POINT_HIGH];
    const auto& arch = shared[ATTACK_POINT_ARCH];
    const auto& people = shared[ATTACK_POINT_PEOPLE];

    // The slot is used as an index into the player rows straight away, so a value outside 0 to
    // kPlayerRows - 1 is first pulled to the nearest end.
    const int32_t local = std::clamp(net_session.local_slot, 0, kPlayerRows - 1);
    const int32_t keep_y = players[local].key_structures[kKeepCategory].y;
    // The raw counter is what gets printed; only the lookup of the tribes is guarded, and a
    // counter outside the slots shows 0 tribes.
    const int32_t slot = invasion_slot_counter;
    const int32_t slot_tribes =
        slot >= 0 && slot < kInvasionSlots ? slots.invasion_active[size_t(slot)] : 0;
    const auto members = [this](int32_t kind) { return kind_members[size_t(kind)]; };
    const GameStateArea& game = players.game_state;

    std::vector<std::string> lines;
    lines.push_back(format_text("Biggest zone: %d  Start zone: %d", 0, start_mark));
    lines.push_back(format_text("Scale zone: %d  keep POS: %d", min_scale_mark, keep_y));
    lines.push_back(format_text("nof fpoints: %d  inv count: %d  nof tribes: %d",
                                attack_fpoints.count, slot, slot_tribes));
    lines.push_back(format_text("Start con: %d  Keep con: %d  cas dis: %d  zone size: %d",
                                start_region, keep_region, castle_distance, start_zone_size));
    // Three numbers read seen(count)(free). The page does not recount anything: a free count is
    // what was last stored in the list, and after a count_free_ call with `all` set it includes
    // taken points too.
    lines.push_back(format_text("Hack:%d(%d)(%d)  Scale:%d(%d)(%d) Stone:%d", hack.seen, hack.count,
                                hack.free_count, scale.seen, scale.count, scale.free_count,
                                set.stone_count));
    // The entries of this line leave the count out, so here the single bracket is the free count
    // and not the number of points.
    lines.push_back(format_text("Town:%d(%d)  Gate:%d(%d)  Moat:%d(%d) Lord:%d(%d)", town.seen,
                                town.free_count, gate.seen, gate.free_count, moat.seen,
                                moat.free_count, lord.seen, lord.free_count));
    lines.push_back(format_text("High:%d(%d)(%d)  Arch:%d(%d)(%d)  People:%d(%d)(%d)", high.seen,
                                high.count, high.free_count, arch.seen, arch.count, arch.free_count,
                                people.seen, people.count, people.free_count));
    lines.push_back(format_text("Wide:%d(%d)(%d)", wide.seen, wide.count, wide.free_count));
    lines.push_back(
        format_text("Archer points:%d,  Next:%d", archer_stations.count, archer_stations.next));
    lines.push_back(
        format_text("Support points:%d,  Next:%d", support_stations.count, support_stations.next));
    lines.push_back(
        format_text("Tent points:%d,  Next:%d", tent_stations.count, tent_stations.next));
    // The numbers are tribe kinds, and the order of the letters is not that of the kinds. S
    // appears twice: the first is kind 5, the second kind 8, the one guard_keep gives its
    // swordsmen. Kinds 3, 9 and 10 are likewise the ones siege_defence.cpp gives to the keep's
    // bows, the maces and the knights.
    lines.push_back(format_text("ai troops: A:%d X:%d S:%d P:%d M:%d S:%d K:%d L:%d E:%d T:%d",
                                members(3), members(7), members(5), members(6), members(9),
                                members(8), members(10), members(4), members(11), members(2)));
    lines.push_back(format_text("killed:%d lost:%d AI troops:%d", sum_of(game.unit_kill_counters),
                                sum_of(game.unit_loss_counters), ai_troops));
    // Entry 0 is left out; the line starts at index 1, so the first number printed belongs to
    // p[1].
    const auto& p = troop_points;
    lines.push_back(format_text("Points: %d, %d, %d, %d, %d, %d, %d, %d, %d ", p[1], p[2], p[3],
                                p[4], p[5], p[6], p[7], p[8], p[9]));
    return lines;
}

void SiegeAi::draw_debug_page(int32_t x, int32_t y) const {
    int32_t line_y = y;
    // The returned vector lives until the loop ends, so the c_str pointer stays valid during each
    // draw call.
    for (const std::string& line : debug_page_lines()) {
        text_resources.draw_text(line.c_str(), x, line_y, 0, kPageColour, FONT_SMALL, 0, 0);
        line_y += kLineHeight;
    }
}
