// The siege stations: archer, support and tent places listed by the planner and booked by
// tribes. The map's station searches turn a marked tile into a slot here.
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

int32_t SiegeAi::tribe_station_slot(int32_t tribe, StationKind kind, bool previous) {
    const Tribe* t = tribe_table.row_at(tribe);
    if (!t || tribe == 0) return 0;
    const int32_t at = (kind == StationKind::archer    ? TRIBE_STATION_ARCHER
                        : kind == StationKind::support ? TRIBE_STATION_SUPPORT
                                                       : TRIBE_STATION_TENT) +
                       (previous ? 1 : 0);
    return t->stations[size_t(at)];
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
