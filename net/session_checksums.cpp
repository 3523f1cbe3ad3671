/*
 * Sums this machine's state per object, per category and overall, files the results under its own
 * slot and then issues the chore that reports them. The sums are unsigned, so overflow wraps.
 */
#include <algorithm>

#include "chimps/chimp_table.h"
#include "engine/core/math_helper.h"
#include "net/net_session.h"
#include "rules/game_session.h"

void NetSession::compute_state_checksums(int32_t report) {
    // While skips remain, the earlier sums and turn stay in place and nothing is issued.
    if (checksum_skip_count > 0) {
        --checksum_skip_count;
        return;
    }
    const int32_t slot = std::clamp(local_slot, 0, kSlotCount - 1);
    uint32_t overall = 0;
    for (int32_t c = 0; c < SPLINTER_CATEGORY_COUNT; ++c) {
        int32_t* row = object_checksums.row(c, slot);
        category_object_checksums(c, row);
        uint32_t total = 0;
        for (int32_t o = 0; o < splinter_categories[size_t(c)].object_count; ++o)
            total += uint32_t(row[o]);
        if (c < SPLINTER_ZONE)
            category_totals[size_t(slot)][size_t(c)] = int32_t(total);
        else if (c > SPLINTER_ZONE)
            // The lords' plan and grid have no place among the totals the machines exchange.
            ai_category_totals[size_t(c - SPLINTER_AI_PLAN)] = int32_t(total);
        // The zones' object sums are kept in their row, but their total enters neither the totals
        // nor the overall sum.
        if (c != SPLINTER_ZONE) overall += total;
    }
    reported_checksums[size_t(slot)] = int32_t(overall);
    reported_turns[size_t(slot)] = game_session.turn;
    if (report == 0) issue_chore(CHORE_CHECKSUM_REPORT);
}

// Covers the chimp table's rows only.
int32_t NetSession::game_state_checksum() const {
    const auto& rows = chimp_table.rows;
    return int32_t(MathHelper::checksum(int32_t(sizeof rows), rows.data()));
}
