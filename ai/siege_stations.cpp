// The siege stations: archer, support and tent places listed by the planner and booked by
// tribes. The map's station searches turn a marked tile into a slot here.
#include <cstring>

#include "ai/siege_ai.h"
#include "chimps/tribe_table.h"

template <size_t N>
int32_t StationList<N>::find(int32_t tile) {
    next = 0;
    if (tile <= 0) return 0;  // tile 0 is what an empty slot holds
    for (int32_t s = 1; s <= int32_t(N); ++s) {
        const int32_t t = slots[size_t(s)].tile;
        if (t == tile) return s;
        if (t == 0 && next == 0) next = s;
    }
    return 0;
}

template struct StationList<199>;
template struct StationList<1999>;

namespace {

// Where a tribe record keeps its booked station slots (16-bit words).
constexpr size_t kArcherSlot = 1530, kSupportSlot = 1534, kTentSlot = 1540;

}  // namespace

int32_t SiegeAi::tribe_station_slot(int32_t tribe, StationKind kind, bool previous) {
    const uint8_t* row = tribe_table.stored_row(tribe);
    if (!row || tribe == 0) return 0;
    const size_t at = (kind == StationKind::archer    ? kArcherSlot
                       : kind == StationKind::support ? kSupportSlot
                                                      : kTentSlot) +
                      (previous ? 2 : 0);
    int16_t slot = 0;
    std::memcpy(&slot, row + at, sizeof slot);
    return slot;
}

bool SiegeAi::station_free_for(StationKind kind, int32_t slot, int32_t tribe) const {
    const SiegeStation* s = nullptr;
    switch (kind) {
        case StationKind::archer:
            if (archer_stations.is_slot(slot)) s = &archer_stations.slots[size_t(slot)];
            break;
        case StationKind::support:
            if (support_stations.is_slot(slot)) s = &support_stations.slots[size_t(slot)];
            break;
        case StationKind::tent:
            if (tent_stations.is_slot(slot)) s = &tent_stations.slots[size_t(slot)];
            break;
    }
    if (!s) return false;
    // A support station is booked by one word, the others by the tribe and its serial.
    const bool booked = s->tribe != 0 || (kind != StationKind::support && s->serial != 0);
    if (booked) return false;
    if (slot == tribe_station_slot(tribe, kind, false)) return false;
    // The tribe holds one support slot; archers and tents keep the previous one as well.
    return kind == StationKind::support || slot != tribe_station_slot(tribe, kind, true);
}

void SiegeAi::clear_stations() {
    archer_stations = {};
    support_stations = {};
    tent_stations = {};
}
