// The animal packs' controllers, once a tick for each pack: they keep the pack's size bounds,
// breed it, and alternate resting and walking along routes the sector map builds; an alarmed
// pack flees.
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "chimps/sector_map.h"
#include "chimps/tribe_table.h"
#include "engine/core/random_table.h"
#include "engine/sound/fx_manager.h"
#include "rules/players.h"
#include "ui/local_view.h"

namespace {

// Each controller looks up its pack's row and leader, then runs down a fixed order of cases in
// which the first that applies uses up the tick: births and first gathering come before the
// editor's hold, and resting and walking come last. What a pack is doing is kept in its Tribe row,
// where step counts ticks within the current task and the route holds waypoints that the sector
// map's searches fill in. The helpers turn that route into tribe moves, one waypoint at a time or
// straight to the last. Deer and rabbits also need the leader's sector, since its state alarms
// them or shortens their stay, while wolves and bears need only the leader.
constexpr int16_t kResting = 0, kWalking = 1;  // Tribe::task of a pack
constexpr int16_t kCubBorn = 1, kSettled = 2;  // Tribe::pack_started of wolves and bears

constexpr int32_t kOversizedHerd = 30, kOversizedMin = 15, kOversizedMax = 60;
constexpr int32_t kQuietSectorFlags = 20;
constexpr int32_t kReleasedWolf = 208;
constexpr int32_t kWolfHitCountdown = 100;
constexpr int32_t kDeerFlightSound = 167;
// From 7999 the next tick gives 8000, which falls back to 4000 and not to 0, so an old pack never
// counts as young again by wrapping round.
constexpr int32_t kPackClockTop = 7999, kPackClockBack = 4000;
constexpr int32_t kPackSetOff = 149;  // the resting tick on which wolves and rabbits set off

constexpr int32_t kDeerBreedPeriod = 100, kDeerBirthRouteValue = 2, kDeerFlightValue = 5;
constexpr int32_t kDeerGrazeValue = 5, kDeerAlarmEnd = 800, kDeerWalkTicks = 800;
constexpr int16_t kDeerShortGraze = 200;
// Indexed by two_random_bits(), so it must keep exactly four entries.
constexpr int16_t kDeerGrazePeriods[] = {800, 600, 400, 200};
constexpr int32_t kWolfBreedPeriod = 500, kWolfRouteValue = 2, kWolfWalkTicks = 300;
constexpr int32_t kRabbitBreedBoosted = 3, kRabbitBreedPeriod = 80, kRabbitFlightValue = 3;
constexpr int32_t kRabbitFarmValue = 4, kRabbitRouteValue = 2, kRabbitAlarmEnd = 3000;
constexpr int16_t kRabbitShortRest = 20, kRabbitRest = 400;
constexpr int32_t kBearSpawnPeriod = 1000, kBearsAtMost = 10, kBearRouteValue = 2;
constexpr int32_t kBearWalkTicks = 800, kBearFirstWalkTicks = 10, kBearYoungClock = 100;

bool in_editor_view() {
    return local_view.current_view == VIEW_MAP_EDITOR;
}

void count_pack_clock(Tribe& t) {
    if (++t.pack_clock > kPackClockTop) t.pack_clock = kPackClockBack;
}

// A sector with dark ground or much stone, scrub and rock: the pack moves on sooner.
bool sparse_sector(const Sector& s) {
    // A count of exactly 20 is still a quiet sector; 21 makes it sparse.
    return s.flag29_tiles != 0 || s.flag_count_a > kQuietSectorFlags;
}

// The pack's leader and the sector he stands in; no leader, no controller.
struct PackLead {
    const Chimp* chimp = nullptr;
    const Sector* sector = nullptr;
};
// A leader off the sector grid still comes back, but without a sector. Wolves and bears carry on
// with him alone; deer and rabbits skip the tick.
PackLead lead_of(TribeTable& tt, int32_t row) {
    const int32_t leader = tt.tribe_leader(row);
    if (leader <= 0) return {};
    const Chimp& c = chimp_table[leader];
    if (!SectorMap::on_grid(c.tile_x / kSectorSide, c.tile_y / kSectorSide)) return {&c, nullptr};
    return {&c, &sector_map.of_tile(c.tile_x, c.tile_y)};
}

// Walks that the tribe does not keep as its route.
void walk_to(TribeTable& tt, int32_t row, int32_t x, int32_t y) {
    tt.move_tribe_without_marker(row, x, y, 0, 0);
}
void gather_at_leader(TribeTable& tt, int32_t row, const Chimp& leader) {
    walk_to(tt, row, leader.tile_x, leader.tile_y);
}
// The next waypoint of the route; the route is spent once its last waypoint is taken.
void walk_next_waypoint(TribeTable& tt, int32_t row, Tribe& t) {
    // With a route of 3, calls at index 0, 1 and 2 each order one walk; the third raises the index
    // to 3, and the length drops to 0. Callers read that zero as the end of the route.
    if (t.route_index >= 0 && t.route_index < t.route_length) {
        const TribePoint p = t.waypoints[size_t(t.route_index)];
        walk_to(tt, row, p.x, p.y);
        ++t.route_index;
    }
    if (t.route_index >= t.route_length) t.route_length = 0;
}
void walk_to_last_waypoint(TribeTable& tt, int32_t row, const Tribe& t) {
    // The bounds keep the index inside the waypoint array. The route itself is left as it was, so
    // its length does not tell the caller that the walk was ordered.
    if (t.route_length <= 0 || t.route_length > kTribeWaypoints) return;
    const TribePoint p = t.waypoints[size_t(t.route_length - 1)];
    walk_to(tt, row, p.x, p.y);
}
// A route away, and without one a second try that keeps away from people.
void search_flight_route(int32_t row, const Tribe& t, int32_t value) {
    sector_map.search_sectors_from_tribe(row, value, false);
    // The first search writes its route into this same tribe row, so t already shows the result
    // here.
    if (t.route_length == 0) sector_map.search_sectors_from_tribe(row, value, true);
}

// A new pack of wolves or bears gathers at its leader; one with a newborn cub sets off on a
// new route with every member awake. Either way it is settled and walking: true when it was not
// settled before.
bool settle_pack(TribeTable& tt, int32_t row, Tribe& t, const Chimp& leader, int32_t route_value) {
    // Once settled this returns false on every tick, until a birth puts pack_started back to
    // kCubBorn. A true return has used up the tick, and the callers leave at once.
    if (t.pack_started != 0 && t.pack_started != kCubBorn) return false;
    if (t.pack_started == 0) {
        gather_at_leader(tt, row, leader);
    } else {
        sector_map.search_sectors_from_tribe(row, route_value, false);
        tt.wake_tribe_members(row);
        walk_next_waypoint(tt, row, t);
    }
    t.step = 0;
    t.pack_started = kSettled;
    t.task = kWalking;
    return true;
}

// Two random bits of the secondary cursor, which moves on.
int32_t two_random_bits() {
    const int32_t r = random_table.secondary_value & 3;
    random_table.next_secondary();
    return r;
}

}  // namespace

// Runs birth, first gathering, editor, alarm, grazing and walking as one chain, so a single case
// acts per tick. The bounds and the alarm are set before breeding because breed_animal_pack reads
// both.
void TribeTable::update_deer_herd(int32_t row) {
    Tribe* tribe = in_use(row);
    const PackLead lead = lead_of(*this, row);
    if (!tribe || !lead.sector) return;
    Tribe& t = *tribe;
    t.wide_spacing = 1;
    // The bounds follow the herd's size on every tick: 10 deer give 5 and 20. At 30 the formula
    // gives 15 and 60, the same as the fixed bounds above that size, so they do not jump when the
    // herd crosses the limit.
    if (t.member_count <= kOversizedHerd) {
        t.pack_min = int16_t(t.member_count / 2);
        t.pack_max = int16_t(t.member_count * 2);
    } else {
        cull_tribe_members(row, kOversizedHerd);
        t.pack_min = kOversizedMin;
        t.pack_max = kOversizedMax;
    }
    const Sector& s = *lead.sector;
    // Only a calm herd is alarmed; resetting a running alarm to 1 would start the flight afresh on
    // every tick that wolves share the sector.
    if ((s.wolves != 0 || s.panic != 0) && t.alarm == 0) t.alarm = 1;

    // A birth sends the herd off on a fresh route straight away, whatever it was doing. This
    // cannot happen during an alarm, when breeding returns 0.
    if (breed_animal_pack(row, kDeerBreedPeriod, CHIMP_DEER)) {
        sector_map.search_sectors_from_tribe(row, kDeerBirthRouteValue, false);
        wake_tribe_members(row);
        walk_next_waypoint(*this, row, t);
        t.task = kWalking;
    } else if (t.pack_started == 0) {
        t.pack_started = 1;
        gather_at_leader(*this, row, *lead.chimp);
        t.task = kWalking;
    } else if (in_editor_view()) {
        t.pack_clock = 0;
    } else if (t.alarm != 0) {
        // The flight is chosen only on the alarm's first tick. After that the branch just counts,
        // which keeps the herd from grazing or starting a new route until the alarm ends.
        if (t.alarm == 1) {
            search_flight_route(row, t, kDeerFlightValue);
            if (t.route_length > 0) {
                fx_manager.play_fx_at(kDeerFlightSound, lead.chimp->tile_x, lead.chimp->tile_y);
                walk_to_last_waypoint(*this, row, t);
            } else {
                scatter_tribe(row);
            }
        }
        // Counting from 1, the alarm lasts 799 ticks. If wolves or panic are still in the leader's
        // sector, the next tick raises it again.
        if (++t.alarm >= kDeerAlarmEnd) t.alarm = 0;
    } else if (t.task == kResting) {
        // Applied on every tick, so it overrides a longer period already running: a herd 250 ticks
        // into an 800-tick graze moves on as soon as its sector turns sparse.
        if (sparse_sector(s)) t.graze_period = kDeerShortGraze;
        if (++t.step < t.graze_period) return;
        t.step = 0;
        t.graze_period = kDeerGrazePeriods[two_random_bits()];
        // One waypoint is taken per grazing period, and the herd stays in the resting task between
        // them. A route of 3 thus spans three periods; only the last waypoint switches to walking.
        // Without a route this period's end only searches for one, and the herd first uses it a
        // period later.
        if (t.route_length > 0) {
            wake_tribe_members(row);
            walk_next_waypoint(*this, row, t);
            if (t.route_length == 0) t.task = kWalking;
        } else {
            sector_map.search_sectors_from_tribe(row, kDeerGrazeValue, false);
        }
    } else if (++t.step >= kDeerWalkTicks) {
        t.step = 0;
        t.task = kResting;
    }
}

// Being hit comes before everything else, then breeding, settling and the editor's hold; only a
// settled pack outside the editor reaches the rest and walk cycle.
void TribeTable::update_wolf_pack(int32_t row) {
    Tribe* tribe = in_use(row);
    const PackLead lead = lead_of(*this, row);
    if (!tribe || !lead.chimp) return;
    Tribe& t = *tribe;
    count_pack_clock(t);
    t.wide_spacing = 1;
    if (t.countdown != 0) {
        // A member was hit: the pack turns on its attackers.
        if (t.countdown == kWolfHitCountdown) {
            // Matches only a countdown of exactly 100. At any other value but zero the controller
            // leaves without acting, so the pack neither breeds nor takes a new route meanwhile.
            t.for_each_member([](int32_t m) {
                Chimp& c = chimp_table[m];
                if (c.status == CHIMP_STATUS_ALIVE && c.dying == 0) c.ai_status = kReleasedWolf;
                return true;
            });
            t.released = 1;
        }
        return;
    }
    // The stillness test comes first, so the breeding counter moves only on ticks when the pack
    // stands still. After a birth the next tick's settle_pack sends the pack off with its cub.
    if (tribe_is_still(row) && breed_animal_pack(row, kWolfBreedPeriod, CHIMP_WOLF)) {
        t.pack_started = kCubBorn;
        t.step = 0;
        return;
    }
    if (settle_pack(*this, row, t, *lead.chimp, kWolfRouteValue)) return;
    if (in_editor_view()) {
        t.pack_clock = 0;
        return;
    }
    if (t.task == kResting) {
        // The tick is read before step is raised, so a rest starts at tick 0 with the route
        // search, and tick 149 is its 150th.
        const int32_t tick = t.step++;
        if (tick == 0) {
            sector_map.search_sectors_from_tribe(row, kWolfRouteValue, false);
            if (t.route_length > 0) {
                wake_tribe_members(row);
                store_tribe_member_distances(row);
            }
        } else if (tick == kPackSetOff) {
            // A pack flagged for release stays where it is. This tick comes once in a rest, so the
            // walk is not tried again before the next one.
            if (t.release_request == 0) walk_to_last_waypoint(*this, row, t);
        } else if (tribe_is_still(row)) {
            t.task = kWalking;
            t.step = 0;
        }
    } else if (++t.step >= kWolfWalkTicks) {
        t.step = 0;
        t.task = kResting;
    }
}

// A birth does not interrupt the rabbits: breeding runs first on every tick and its result is
// ignored, unlike the deer's.
void TribeTable::update_rabbit_tribe(int32_t row) {
    Tribe* tribe = in_use(row);
    const PackLead lead = lead_of(*this, row);
    if (!tribe || !lead.sector) return;
    Tribe& t = *tribe;
    t.wide_spacing = 1;
    const bool boosted = players.game_state.scenario_tribe_word != 0;
    // When a pack is at or below its lower bound, breed_animal_pack uses a quarter of the period:
    // 80 becomes 20, and the boosted 3 becomes 0, a try on every tick.
    breed_animal_pack(row, boosted ? kRabbitBreedBoosted : kRabbitBreedPeriod, CHIMP_RABBIT);
    if (t.pack_started == 0) {
        t.pack_started = 1;
        wake_tribe_members(row);
        gather_at_leader(*this, row, *lead.chimp);
        t.task = kWalking;
    } else if (in_editor_view()) {
        t.pack_clock = 0;
    } else if (t.alarm != 0) {
        if (t.alarm == 1) {
            // The members are scattered whether or not a route was found. The alarm then counts
            // from 1 to 3000, which holds off both breeding and the rest cycle for 2999 ticks.
            search_flight_route(row, t, kRabbitFlightValue);
            wake_tribe_members(row);
            scatter_tribe(row);
        }
        if (++t.alarm >= kRabbitAlarmEnd) t.alarm = 0;
    } else if (t.task == kResting) {
        const int32_t tick = t.step++;
        if (tick == 0) {
            // Farms come first; the ordinary search is made only when follow_farm_pull finds
            // nothing to follow.
            if (!sector_map.follow_farm_pull(row, kRabbitFarmValue))
                sector_map.search_sectors_from_tribe(row, kRabbitRouteValue, true);
            if (t.route_length > 0) {
                wake_tribe_members(row);
                store_tribe_member_distances(row);
            }
        } else if (tick == kPackSetOff) {
            walk_to_last_waypoint(*this, row, t);
        } else if (tribe_is_still(row)) {
            t.task = kWalking;
            t.step = 0;
        }
    } else {
        // Despite its name, graze_period times the walking task here. It is worked out anew each
        // tick, so entering a sparse sector cuts a walk of 400 ticks to 20 at once.
        t.graze_period = sparse_sector(*lead.sector) ? kRabbitShortRest : kRabbitRest;
        if (++t.step >= t.graze_period) {
            t.step = 0;
            t.task = kResting;
        }
    }
}

void TribeTable::update_bear_tribe(int32_t row) {
    Tribe* tribe = in_use(row);
    const PackLead lead = lead_of(*this, row);
    if (!tribe || !lead.chimp) return;
    Tribe& t = *tribe;
    count_pack_clock(t);
    t.wide_spacing = 1;
    // Bears do not add cubs to their own pack: animal_pack_spawn_due starts a separate one at the
    // leader. This pack is then marked kCubBorn, so that settle_pack moves it away on the next
    // tick.
    if (tribe_is_still(row) &&
        animal_pack_spawn_due(row, kBearSpawnPeriod, kBearsAtMost, CHIMP_BEAR)) {
        t.pack_started = kCubBorn;
        t.step = 0;
        return;
    }
    if (settle_pack(*this, row, t, *lead.chimp, kBearRouteValue)) return;
    if (in_editor_view()) {
        t.pack_clock = 0;
        return;
    }
    if (t.task == kResting) {
        // Bears set off on the very tick they find a route, with no wait until tick 149.
        if (t.step++ == 0) {
            sector_map.search_sectors_from_tribe(row, kBearRouteValue, true);
            if (t.route_length > 0) {
                wake_tribe_members(row);
                walk_to_last_waypoint(*this, row, t);
            }
        } else if (tribe_is_still(row)) {
            t.task = kWalking;
            t.step = 0;
        }
        return;
    }
    // Walks last 10 ticks while the clock is at most 100 and 800 afterwards. As the clock falls
    // back only to 4000, short walks return only after the editor view has set it to 0.
    const int32_t walk = t.pack_clock <= kBearYoungClock ? kBearFirstWalkTicks : kBearWalkTicks;
    if (++t.step >= walk) {
        t.step = 0;
        t.task = kResting;
    }
}
