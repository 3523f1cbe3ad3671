// The peasant: an unemployed subject. A new one fades in where the people's flow brings him,
// walks to the keep door and plays his arrival, then walks to a standing place at his player's
// campground and joins the scene round the fire: standing, sitting, watching one of them
// perform, as the campground's scene asks. He leaves by fading out into a worker or a soldier.
// Every tick each peasant adds himself to his owner's tallies; his order among them this tick is
// his place at the campground, so when one leaves the others close up.
#include <algorithm>
#include <array>
#include <initializer_list>
#include <utility>

#include "behaviours/behaviour_table.h"
#include "behaviours/worker_states.h"
#include "chimps/chimp_table.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace {

enum : int16_t {
    PEASANT_DECIDING = 0,
    PEASANT_TO_KEEP_DOOR = 4,
    PEASANT_ARRIVING = 5,
    PEASANT_TO_PLACE = 7,
    PEASANT_AT_PLACE = 8,
};

// The campground animations, by the number a peasant keeps in `idle_anim`.
enum : int16_t {
    CAMP_STAND_UP = 100,
    CAMP_SIT_DOWN = 101,
    CAMP_STAND = 102,
    CAMP_STAND_2 = 103,
    CAMP_SIT = 106,
    CAMP_SIT_2 = 107,
    CAMP_SIT_WATCHING = 110,
    CAMP_SIT_WATCHING_2 = 111,
    CAMP_PERFORM = 114,
    CAMP_PERFORM_2 = 115,
    CAMP_PERFORM_3 = 116,
    CAMP_PERFORM_4 = 117,
    CAMP_ALONE = 120,
    CAMP_FRESH_START = -1,
};

constexpr int16_t kChangeTicks = 33;
constexpr int8_t kInvisible = 32, kMostFaded = 31;
constexpr int32_t kDelay = 2;
constexpr int32_t kPlainWalk = 1, kWalkCycle = 16;
constexpr int32_t kDirections = 4;
constexpr int32_t kStandingSprite = 129, kArrivalBase = 341;
constexpr int32_t kColours = 7;
constexpr int32_t kSlowStartFrom = 70;
constexpr int16_t kSceneOne = 1, kSceneTwo = 2, kSceneThree = 3, kSceneFour = 4, kSceneFive = 5,
                  kSceneSix = 6;
constexpr size_t kPresent = 0, kApproaching = 1, kScene = 2;  // the campground's words

// ---- Frame tables ----

// A table of runs: each frame value held for its count.
template <size_t N>
constexpr std::array<int8_t, N> runs(std::initializer_list<std::pair<int32_t, int32_t>> list) {
    std::array<int8_t, N> t{};
    size_t i = 0;
    for (const auto& [frame, count] : list)
        for (int32_t k = 0; k < count && i < N; ++k)
            t[i++] = int8_t(frame);
    return t;
}
// Frames first..last spread evenly over N entries.
template <size_t N>
constexpr std::array<int8_t, N> spread(int32_t first, int32_t last) {
    std::array<int8_t, N> t{};
    for (size_t i = 0; i < N; ++i)
        t[i] = int8_t(first + int32_t(i) * (last - first + 1) / int32_t(N));
    return t;
}
// Frames from..to (either way), each shown `times` times, from entry `at` on.
template <size_t N>
constexpr size_t count_through(std::array<int8_t, N>& t, size_t at, int32_t from, int32_t to,
                               int32_t times) {
    const int32_t step = from <= to ? 1 : -1;
    for (int32_t f = from;; f += step) {
        for (int32_t k = 0; k < times && at < N; ++k)
            t[at++] = int8_t(f);
        if (f == to) return at;
    }
}

constexpr auto kArrival = [] {
    std::array<int8_t, 51> t{};
    size_t at = count_through(t, 0, 1, 11, 2);
    at = count_through(t, at, 12, 12, 16);
    at = count_through(t, at, 11, 2, 1);
    count_through(t, at, 1, 1, 3);
    return t;
}();
constexpr auto kStandUp = [] {
    std::array<int8_t, 24> t{};
    count_through(t, 0, 12, 1, 2);
    return t;
}();
constexpr auto kSitDown = [] {
    std::array<int8_t, 18> t{};
    count_through(t, count_through(t, 0, 1, 6, 1), 7, 12, 2);
    return t;
}();
constexpr auto kPerform = [] {
    std::array<int8_t, 64> t{};
    count_through(t, count_through(t, 0, 1, 16, 2), 16, 1, 2);
    return t;
}();
constexpr auto kStand = spread<120>(1, 4);
constexpr auto kStand2 = spread<80>(1, 4);
constexpr auto kSit = runs<60>({{12, 30}, {11, 2}, {10, 26}, {11, 2}});
constexpr auto kSit2 = spread<75>(9, 12);
constexpr auto kSitWatching = runs<90>({{12, 90}});
constexpr auto kSitWatching2 = runs<90>({{11, 2}, {10, 86}, {11, 2}});
constexpr auto kPerform2 = spread<38>(1, 7);
constexpr auto kPerform3 = spread<77>(1, 14);
constexpr auto kPerform4 = spread<114>(1, 16);
constexpr auto kAlone = spread<84>(1, 16);

// How an animation holds the seat: while it plays, or once it has ended.
enum class Seat { standing, seated, sits_at_end, stands_at_end };

struct CampAnimation {
    int16_t id;
    FrameTable frames;
    int32_t base, end;
    Seat seat;
};
const std::array<CampAnimation, 13> kCampAnimations = {{
    {CAMP_STAND_UP, kStandUp, 125, 129, Seat::stands_at_end},
    {CAMP_SIT_DOWN, kSitDown, 125, 173, Seat::sits_at_end},
    {CAMP_STAND, kStand, 125, 129, Seat::standing},
    {CAMP_STAND_2, kStand2, 125, 129, Seat::standing},
    {CAMP_SIT, kSit, 125, 173, Seat::seated},
    {CAMP_SIT_2, kSit2, 125, 173, Seat::seated},
    {CAMP_SIT_WATCHING, kSitWatching, 125, 173, Seat::seated},
    {CAMP_SIT_WATCHING_2, kSitWatching2, 125, 173, Seat::seated},
    {CAMP_PERFORM, kPerform, 177, 181, Seat::standing},
    {CAMP_PERFORM_2, kPerform2, 177, 181, Seat::standing},
    {CAMP_PERFORM_3, kPerform3, 177, 181, Seat::standing},
    {CAMP_PERFORM_4, kPerform4, 177, 181, Seat::standing},
    {CAMP_ALONE, kAlone, 237, 241, Seat::standing},
}};

const CampAnimation& camp_animation(int16_t id) {
    for (const CampAnimation& a : kCampAnimations)
        if (a.id == id) return a;
    return kCampAnimations[2];  // an unknown number plays the plain standing
}

// The sprite sets of the peasant's deaths are one-directional; the corpse records no loss.
const WorkerLooks kLooks = {392, 416, 440, 464, kShortDeath, kDelay, {}, 0, 0, 0, 0, false};
constexpr int16_t kSecondDeath = 113;
constexpr int32_t kSecondDeathBase = 416, kSecondDeathEnd = 440;

// The next animation at the campground, chosen by the scene once the last one has ended.
int16_t next_camp_animation(int16_t scene, int16_t last, bool seated, bool performer) {
    switch (scene) {
        case kSceneOne:
            return CAMP_STAND;
        case kSceneTwo:
            if (seated) return CAMP_STAND_UP;
            return last == CAMP_STAND ? CAMP_STAND_2 : CAMP_STAND;
        case kSceneThree:
            if (!seated) return CAMP_SIT_DOWN;
            return last == CAMP_SIT ? CAMP_SIT_2 : CAMP_SIT;
        case kSceneFour:
            return seated ? CAMP_STAND_UP : CAMP_ALONE;
        case kSceneFive:
        case kSceneSix:
            if (performer) {
                if (seated) return CAMP_STAND_UP;
                switch (last) {
                    case CAMP_PERFORM:
                        return CAMP_PERFORM_2;
                    case CAMP_PERFORM_2:
                        return CAMP_PERFORM_3;
                    case CAMP_PERFORM_3:
                        return CAMP_PERFORM_4;
                    default:
                        return CAMP_PERFORM;
                }
            }
            if (!seated) return CAMP_SIT_DOWN;
            return last == CAMP_SIT            ? CAMP_SIT_WATCHING
                   : last == CAMP_SIT_WATCHING ? CAMP_SIT_WATCHING_2
                                               : CAMP_SIT;
        default:
            return last;
    }
}

bool enlists_as(int32_t type) {
    return type == CHIMP_TUNNELER || (type >= CHIMP_ARCHER && type <= CHIMP_ENGINEER) ||
           type == CHIMP_MONK || type == CHIMP_CATAPULT ||
           (type >= CHIMP_SIEGE_TOWER && type <= CHIMP_BALLISTA) ||
           (type >= CHIMP_ARAB_ARCHER && type <= CHIMP_ARAB_BALLISTA);
}

void walk_plainly(Chimp& c) {
    c.gfx_base = kPlainWalk;
    c.anim_mode = kWalkCycle;
    c.extra_steps = 0;
}

void stand_drawn(Chimp& c) {
    c.frame_delay = kDelay;
    c.anim_mode = 0;
    c.gfx_no = kStandingSprite + c.draw_facing / 2;
}

Structure* campground_of(const Chimp& c) {
    return structure_table.is_row(c.work_structure) ? &structure_table[c.work_structure] : nullptr;
}

// The direction the arrival is drawn in: the campground's side turns it.
int32_t arrival_column(const Chimp& c) {
    const int32_t camp = players[c.player].key_structures[kCampgroundSlot].structure;
    const int32_t side = structure_table.is_row(camp) ? structure_table[camp].facing : 0;
    const int32_t turn = side == 4 ? 4 : side == 2 ? 6 : side == 6 ? 2 : 0;
    return ((c.draw_facing + turn) % 8) / 2;
}

void remove_peasant(Chimp& c) {
    c.status = CHIMP_STATUS_REMOVE;
}

void deciding(int32_t row, Chimp& c, PlayerRecord& owner, int32_t place) {
    c.facing = 4;
    c.tribe = 0;
    stand_drawn(c);
    ++owner.peasants_idle;
    if (c.fading) {
        ++owner.peasants_arriving;
        c.ai_status = AI_STATUS_CHANGE_TYPE;
        c.shade = kInvisible;
        c.change_flag = uint8_t(-1);  // fading in
        c.resume_status = PEASANT_TO_KEEP_DOOR;
        return;
    }
    switch (players.send_chimp_to_campground(row, place)) {
        case -1:
            remove_peasant(c);
            return;
        case 1:
            c.tribe_ordinal = int16_t(place);
            chimp_table.chimp_move_to(row, c.work_x, c.work_y, 0);
            c.ai_status = PEASANT_TO_PLACE;
            return;
        default:
            c.anim_frame_no = 0;
            c.idle_anim = CAMP_FRESH_START;
            c.ai_status = PEASANT_AT_PLACE;
            return;
    }
}

// The fade of a change of type: a new peasant fading in, or a peasant fading out to be hired
// or enlisted.
void changing_type(int32_t row, Chimp& c, PlayerRecord& owner) {
    const int8_t step = int8_t(c.change_flag);
    c.shade = int8_t(std::clamp(c.shade + step, 0, int32_t(kMostFaded)));
    if (c.resume_status == PEASANT_TO_KEEP_DOOR) ++owner.peasants_arriving;
    if (step > 0 && c.fading && enlists_as(c.new_type)) ++owner.troops_pending;
    if (++c.state_counter < kChangeTicks) return;
    c.state_counter = 0;
    c.shade = 0;
    c.ai_status = c.resume_status;
    if (step < 0) {
        // Without a keep he plays his arrival where he stands.
        if (structure_table.find_keep_door_tile(c.player))
            chimp_table.chimp_move_to(row, structure_table.result_x, structure_table.result_y, 0);
        return;
    }
    if (c.fading) {
        c.status = CHIMP_STATUS_WAITING;
        c.shade = kInvisible;
    }
}

void to_keep_door(int32_t row, Chimp& c, PlayerRecord& owner) {
    ++owner.peasants_arriving;
    walk_plainly(c);
    if (!chimp_table.chimp_is_settled(row)) return;
    c.fading = 0;
    c.anim_frame_no = 0;
    c.facing = 0;
    c.ai_status = PEASANT_ARRIVING;
}

void arriving(Chimp& c, PlayerRecord& owner) {
    c.frame_delay = kDelay;
    c.seated = 0;
    ++owner.peasants_arriving;
    if (play_sequence_in(c, kArrival, kArrivalBase, kStandingSprite, kDirections,
                         arrival_column(c))) {
        return;
    }
    c.anim_frame_no = 0;
    c.ai_status = PEASANT_DECIDING;
}

void to_place(int32_t row, Chimp& c, PlayerRecord& owner, int32_t place) {
    if (Structure* camp = campground_of(c)) ++camp->camp_words[kApproaching];
    ++owner.peasants_at_campground;
    ++owner.peasants_idle;
    walk_plainly(c);
    if (players.send_chimp_to_campground(row, place) < 0) {
        remove_peasant(c);
        return;
    }
    if (chimp_table.chimp_target_differs(row, c.work_x, c.work_y)) {
        c.tribe_ordinal = int16_t(place);
        chimp_table.chimp_move_to(row, c.work_x, c.work_y, 0);
    }
    if (!chimp_table.chimp_is_settled(row)) return;
    c.anim_frame_no = 0;
    c.idle_anim = CAMP_FRESH_START;
    c.ai_status = PEASANT_AT_PLACE;
}

void at_place(Chimp& c, PlayerRecord& owner, int32_t place) {
    c.facing = c.place_facing;
    ++owner.peasants_at_campground;
    ++owner.peasants_idle;
    Structure* camp = campground_of(c);
    if (camp) ++camp->camp_words[kPresent];
    c.frame_delay = kDelay;
    c.anim_mode = 0;
    if (c.idle_anim == CAMP_FRESH_START) c.idle_anim = CAMP_STAND;
    const CampAnimation& a = camp_animation(c.idle_anim);
    if (a.seat == Seat::standing) c.seated = 0;
    if (a.seat == Seat::seated) c.seated = 1;
    if (play_sequence(c, a.frames, a.base, a.end, kDirections)) return;
    if (a.seat == Seat::sits_at_end) c.seated = 1;
    if (a.seat == Seat::stands_at_end) c.seated = 0;
    c.anim_frame_no = 0;
    if (c.work_serial != structure_table.serial(c.work_structure) || c.tribe_ordinal != place) {
        c.ai_status = PEASANT_DECIDING;  // he is sent to his new place
    } else if (camp) {
        c.idle_anim = next_camp_animation(camp->camp_words[kScene], a.id, c.seated != 0,
                                          c.camp_performer != 0);
    }
    // A place built over or walled in: he dies there.
    if (world_map.region_layer[size_t(map_rows.tile_index(c.tile_x, c.tile_y))] == 0) {
        c.ai_status = AI_STATUS_DEAD;
        c.shade = 0;
        c.state_counter = 0;
    }
}

// A walk another part of the game ordered; a walk begun slowly is hurried and drawn still.
void ordered_walk(int32_t row, Chimp& c) {
    walk_plainly(c);
    if (c.walk_countdown_654 > kSlowStartFrom) {
        c.extra_steps = -1;
        c.anim_mode = 0;
    }
    if (!chimp_table.chimp_is_settled(row)) return;
    c.extra_steps = 0;
    c.anim_frame_no = 0;
    c.ai_status = c.resume_status;
}

void run_other_state(int32_t row, Chimp& c) {
    switch (c.ai_status) {
        case AI_STATUS_WALK:
            ordered_walk(row, c);
            return;
        case kSecondDeath:  // it has a set of sprites of its own
            c.facing = 0;
            c.frame_delay = kDelay;
            if (!play_sequence(c, kShortDeath, kSecondDeathBase, kSecondDeathEnd, 1)) {
                c.ai_status = AI_STATUS_DEAD;
                c.state_counter = 0;
            }
            return;
        case AI_STATUS_IN_PASSAGE:
        case AI_STATUS_DEAD:
            run_shared_state(row, kLooks);
            return;
        default:
            if (c.ai_status >= AI_STATUS_DYING && c.ai_status <= AI_STATUS_LAST_DEATH)
                run_shared_state(row, kLooks);
            return;  // any other state: nothing happens
    }
}

}  // namespace

void update_peasant() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    if (c.player < 0 || c.player >= kPlayerRows) return;
    PlayerRecord& owner = players[c.player];
    const int32_t place = ++owner.peasants_waiting;
    chimp_table.chimp_leave_building_if_inside(row);
    // Peasants are drawn in one of eight colours of their own, not their owner's.
    c.colour = c.random & kColours;
    switch (c.ai_status) {
        case PEASANT_DECIDING:
            deciding(row, c, owner, place);
            return;
        case AI_STATUS_CHANGE_TYPE:
            changing_type(row, c, owner);
            return;
        case PEASANT_TO_KEEP_DOOR:
            to_keep_door(row, c, owner);
            return;
        case PEASANT_ARRIVING:
            arriving(c, owner);
            return;
        case PEASANT_TO_PLACE:
            to_place(row, c, owner, place);
            return;
        case PEASANT_AT_PLACE:
            at_place(c, owner, place);
            return;
        default:
            run_other_state(row, c);
            return;
    }
}
