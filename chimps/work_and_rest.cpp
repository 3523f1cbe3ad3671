// Work-rate bookkeeping: a worker keeps an average of its work per cycle; when its lord sets the
// work rate low it owes rest in proportion and spends it at a pleasant place, and when the rate
// is high its work yields more.
#include <algorithm>

#include "chimps/behaviour_services.h"
#include "chimps/chimp_table.h"
#include "net/net_session.h"
#include "structures/structure_table.h"

namespace {

constexpr int16_t kMayRest = 1;  // Chimp::rest_mode: rests when the work cycle ends
constexpr int16_t kOnRestTrip = 0;
constexpr int16_t kBackFromRest = 2;
constexpr int32_t kNetworkRateBonus = 50;
constexpr int32_t kWorkSlots = 4;

Chimp* row_of(int32_t row) {
    return ChimpTable::valid_row(row) ? &chimp_table[row] : nullptr;
}

int32_t work_rate_of(int32_t player) {
    return player >= 0 && player < kPlayerRows ? players[player].work_rate : kWorkRateNormal;
}

// Back to the job it left, owing nothing more for now.
void resume_work(Chimp& c) {
    c.ai_status = c.resume_status;
    c.rest_mode = kBackFromRest;
}

}  // namespace

void roll_chimp_work_average(int32_t row, int32_t end_of_cycle) {
    Chimp* c = row_of(row);
    if (!c) return;
    // The index comes with the row from a file: keep it to the four slots.
    c->working_index = int16_t(c->working_index & (kWorkSlots - 1));
    ++c->working[size_t(c->working_index)];
    if (!end_of_cycle) return;
    int32_t sum = 0, counted = 0;
    for (const int32_t w : c->working) {
        sum += w;
        counted += w > 0;
    }
    c->av = counted > 0 ? sum / counted : sum;
    c->working_index = int16_t((c->working_index + 1) & (kWorkSlots - 1));
    c->working[size_t(c->working_index)] = 0;
}

int32_t rest_when_rate_low(int32_t row, int32_t status) {
    Chimp* c = row_of(row);
    if (!c) return 0;
    const int32_t rate = work_rate_of(c->player);
    if (c->rest_mode != kMayRest || rate >= kWorkRateNormal || c->av <= kWorkRateNormal) return 0;
    c->target = int16_t((kWorkRateNormal - rate) * c->av / 100);
    if (c->banked >= c->target) {
        c->banked = int16_t(c->banked - c->target);
        return 0;
    }
    c->resume_status = int16_t(status);
    c->idle = c->banked;
    c->resting = 0;
    c->ai_status = AI_STATUS_RESTING;
    return 1;
}

int32_t rest_if_rate_low(int32_t row) {
    return ChimpTable::valid_row(row) ? rest_when_rate_low(row, chimp_table[row].ai_status) : 0;
}

int32_t rest_at_workplace(int32_t row) {
    Chimp* c = row_of(row);
    if (!c) return 1;
    ++c->idle;
    const bool rested = c->idle > c->target;
    if (c->rest_mode != kOnRestTrip) {
        c->rest_mode = kOnRestTrip;
        const int32_t place = structure_table.pick_random_pleasant_place(c->player);
        if (place == 0) {
            resume_work(*c);
            return 1;
        }
        const Structure& s = structure_table[place];
        chimp_table.chimp_move_to(row, s.access_x, s.access_y, 0);
    }
    if (!chimp_table.chimp_is_settled(row)) return 1;
    if (rested) {
        if (c->idle > c->target) c->banked = int16_t(c->idle - c->target);
        c->resting = 0;
        resume_work(*c);
        return 1;
    }
    if (c->rest_status > 0 && c->resting == 0) {
        c->anim_frame_no = 0;
        c->ai_status = c->rest_status;
        c->resting = 1;
        return 0;
    }
    c->rest_mode = kMayRest;
    c->resting = 0;
    return 1;
}

int32_t chimp_idle_step(int32_t row, int32_t restart, int32_t count) {
    Chimp* c = row_of(row);
    if (!c || c->resting != 1) return 0;
    ++c->idle;
    if (!restart) return 0;
    if (++c->idle_anim >= count) c->idle_anim = 0;
    c->anim_frame_no = 0;
    c->ai_status = AI_STATUS_RESTING;
    return 1;
}

bool chimp_is_resting(int32_t row) {
    const Chimp* c = row_of(row);
    return c && c->resting == 1;
}

int32_t apply_player_rate(int32_t row, int32_t amount, int32_t network_bonus) {
    Chimp* c = row_of(row);
    if (!c) return amount;
    int32_t rate = std::max<int32_t>(work_rate_of(c->player), kWorkRateNormal);
    // Every game with a net mode, the skirmish against the computer lords among them.
    if (network_bonus && net_session.net_mode != NET_MODE_SINGLE) rate += kNetworkRateBonus;
    const int32_t extra = (rate - kWorkRateNormal) * amount + c->rate_fraction;
    c->rate_extra = int16_t(extra / 100);
    c->rate_fraction = int16_t(extra % 100);
    return amount + c->rate_extra;
}
