// The peaceful animals. Deer and rabbits graze, watch and rest in their packs, whose controllers
// wake, walk and scatter them; a watchful herd that keeps seeing danger scatters of itself.
// Cows graze their dairy's pasture, go in to be milked and follow a tanner to be slaughtered.
// Chickens scratch about the bakeries, mills and granaries and flap away from what comes near.
#include <array>

#include "behaviours/animal_states.h"
#include "behaviours/behaviour_table.h"
#include "chimps/tribe_table.h"
#include "engine/core/random_table.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/frame_runs.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/logic_bits.h"
#include "world/world_map.h"

namespace {

// Gives each kind of animal one state step a tick: an update function refreshes the counts and
// defaults of its kind, then acts on ai_status. State 0 is the choice for deer, rabbits and
// chickens; the sequences it starts return to it when they end, so danger and mood are weighed
// between sequences. Deer and rabbits share the pack handling and the staggered scatter. Cows are
// tied to their dairy's worker slots and are checked against them before any state runs, while
// chickens draw their choices from the shared secondary random value.
constexpr int32_t kPlainWalk = 1, kRunWalk = 129;
constexpr int32_t kAlertWithin = 200;  // pixels: 25 tiles
// Compared with job_word, which grazing, resting, walking and scattering set back to 0, so only
// unbroken watching adds up.
constexpr int32_t kAlertLooksBeforeScatter = 10;
constexpr int16_t kHerdAtRest = 1;  // Tribe::task of a herd lying down
// A mask of the low seven bits, giving one slot in 128 turns.
constexpr int32_t kScatterSlot = 127;
constexpr int32_t kDeerCarcassTicks = 500, kRabbitCarcassTicks = 5;

// ---- Deer ----

constexpr auto kDeerGrazeA = frame_runs<83>({{1, 8, 2},
                                             hold_frame(8, 7),
                                             hold_frame(7, 6),
                                             hold_frame(8, 7),
                                             hold_frame(7, 6),
                                             hold_frame(8, 7),
                                             hold_frame(7, 6),
                                             hold_frame(8, 7),
                                             hold_frame(7, 6),
                                             {7, 1, 2}});
// A run is first frame, last frame and ticks per frame, and the array size is the sum of the ticks
// plus one. Here 16 going down, 4 x (10 + 9) = 76 held and 14 coming up make 106, so 107; a
// changed run needs a changed size.
constexpr auto kDeerGrazeB = frame_runs<107>({{1, 8, 2},
                                              hold_frame(8, 10),
                                              hold_frame(7, 9),
                                              hold_frame(8, 10),
                                              hold_frame(7, 9),
                                              hold_frame(8, 10),
                                              hold_frame(7, 9),
                                              hold_frame(8, 10),
                                              hold_frame(7, 9),
                                              {7, 1, 2}});
constexpr auto kDeerGrazeC = frame_runs<138>({{1, 8, 2},
                                              hold_frame(8, 14),
                                              hold_frame(7, 13),
                                              hold_frame(8, 14),
                                              hold_frame(7, 13),
                                              hold_frame(8, 14),
                                              hold_frame(7, 13),
                                              hold_frame(8, 14),
                                              hold_frame(7, 12),
                                              {7, 1, 2}});
constexpr auto kDeerWatchA =
    frame_runs<59>({hold_frame(1, 1), hold_frame(2, 56), hold_frame(1, 1)});
constexpr auto kDeerWatchB = frame_runs<121>({hold_frame(1, 120)});
constexpr auto kDeerLieDown = frame_runs<13>({{1, 12}});
constexpr auto kDeerStandUp = frame_runs<13>({{12, 1}});
constexpr auto kDeerResting =
    frame_runs<110>({hold_frame(13, 15), hold_frame(14, 11), hold_frame(15, 16), hold_frame(16, 40),
                     hold_frame(15, 13), hold_frame(14, 9), hold_frame(13, 5)});
constexpr auto kDeerDying = frame_runs<33>({{1, 20}, hold_frame(20, 12)});
constexpr auto kDeerOtherDeath = frame_runs<25>({{1, 12}, hold_frame(12, 12)});
// The longest grazing, C, takes two of the four places, so it comes up twice in a round.
const std::array<FrameTable, 4> kDeerGrazes = {kDeerGrazeA, kDeerGrazeC, kDeerGrazeB, kDeerGrazeC};
const std::array<FrameTable, 4> kDeerWatches = {kDeerWatchA, kDeerWatchB, kDeerWatchA, kDeerWatchB};
// Pictures lie in groups of eight facings per frame: the 8 grazing frames take 64, so lying down
// starts at 249 + 64 = 313, and its 12 frames take 96, ending at 409.
constexpr int32_t kDeerLooks = 249, kDeerLooksEnd = 257, kDeerLying = 313, kDeerLyingEnd = 409;
constexpr int32_t kDeerRestingEnd = 417, kDeerStoodUp = 321;
// The deaths have one picture per frame and lie end to end: 448 + 12 = 460 starts the other death,
// and 460 + 20 = 480 closes it.
constexpr int32_t kDeerDeathBase = 460, kDeerDeathEnd = 480, kDeerOtherDeathBase = 448;
constexpr int32_t SOUND_DEER_FALLS = 84, kDeerFallIndex = 15;

GameStateArea& game() {
    return players.game_state;
}

// The next of four idle sequences, then back to the choice.
void next_of_four(Chimp& c) {
    // Runs 0, 1, 2, 3, 0, and a negative selector also starts at 0. Grazing and watching share
    // this selector, so switching between them does not restart the round.
    c.idle_anim = int16_t(c.idle_anim >= 3 || c.idle_anim < 0 ? 0 : c.idle_anim + 1);
    c.ai_status = 0;
    c.anim_frame_no = 0;
}

FrameTable of_four(const std::array<FrameTable, 4>& tables, int16_t selector) {
    // Masking keeps the index within the table whatever the selector holds: -1 becomes 3.
    return tables[size_t(selector & 3)];
}

// Reached only between sequences, so the looks counted below are whole watching sequences and not
// ticks.
void deer_choose(int32_t row, Chimp& c) {
    c.anim_mode = 0;
    if (c.enemyD > kAlertWithin) {
        turn_toward_leader(row);
        const Tribe* herd = pack_of(c);
        // A deer without a pack grazes; only a herd whose task is rest makes its members lie down.
        c.ai_status = herd && herd->task == kHerdAtRest ? ANIMAL_REST : ANIMAL_GRAZE;
        return;
    }
    c.ai_status = ANIMAL_WATCH;
    // Ten watches in a row pass, the eleventh scatters. One deer's count is enough to send the
    // whole pack off.
    if (++c.job_word > kAlertLooksBeforeScatter) tribe_table.scatter_tribe(c.tribe);
}

void deer_rest(Chimp& c) {
    c.job_word = 0;
    c.frame_delay = 4;
    // Lying down plays once and sets seated, which then selects the resting loop. Nothing in this
    // state changes ai_status, so the deer lies there until something else gives it a new state.
    if (!c.seated) {
        if (!play_sequence(c, kDeerLieDown, kDeerLying, kDeerLyingEnd, 8)) {
            c.seated = 1;
            c.anim_frame_no = 0;
        }
        return;
    }
    if (!play_sequence(c, kDeerResting, kDeerLying, kDeerRestingEnd, 8)) c.anim_frame_no = 0;
}

// Before it walks the deer lifts its head, one frame back at each frame the clock moves on.
bool lifting_head(Chimp& c) {
    // True tells deer_walk to hold the walk back for this tick.
    if (!grazing(c)) return false;
    c.base_move_delay = 20;
    c.frame_delay = 5;
    c.anim_mode = 0;
    // Going by frame_advanced keeps the lift at the animation's pace instead of one frame a tick.
    // At frame 3 the picture is 249 + 24 plus the facing.
    if (c.frame_advanced) --c.anim_frame;
    if (c.anim_frame > 0) {
        c.gfx_no = kDeerLooks + c.anim_frame * 8 + c.draw_facing;
        return true;
    }
    // The tick that ends the lift still returns true, so the walk itself begins on the next one.
    grazing(c) = 0;
    c.idle_anim = 0;
    c.seated = 0;
    return true;
}

void deer_walk(int32_t row, Chimp& c) {
    c.job_word = 0;
    // A lying deer gets up before the head is dealt with. The random bits give a value from 1 to 8
    // that differs between animals.
    if (standing_up(c, {kDeerStandUp, kDeerLying, kDeerStoodUp, 8}, (c.random & 7) + 1, 0)) {
        c.anim_mode = 0;
        return;
    }
    if (lifting_head(c)) return;
    const Tribe* herd = pack_of(c);
    const bool herd_calm = !herd || herd->alarm == 0;
    // An alarmed herd runs but takes the end of the route at a walk: with a route length of 10 it
    // runs up to index 8 and walks from 9.
    if (herd_calm || c.route_length - 2 < c.route_index) {
        c.gfx_base = kPlainWalk;
        c.anim_mode = 8;
        c.extra_steps = 0;
    } else {
        c.gfx_base = kRunWalk;
        c.anim_mode = 16;
        // Replaces the delay by age that update_deer sets at the start of each tick.
        c.base_move_delay = 1;
        c.extra_steps = 1;
        c.walk_countdown_654 = 0;
    }
    if (!chimp_table.chimp_is_settled(row)) return;
    c.anim_frame_no = 0;
    c.idle_anim = 0;
    c.ai_status = 0;
}

// A scattered animal sets off on its own tick of 128, so that the pack spreads out.
void scattered(int32_t row, Chimp& c) {
    c.job_word = 0;
    c.gfx_base = kPlainWalk;
    c.anim_mode = 16;
    // Passes only when the low seven bits of turn equal those of random: an animal with 5 there
    // goes on turns 5, 133, 261 and so on, and stands waiting until then.
    if (((c.random ^ game_session.turn) & kScatterSlot) != 0) return;
    chimp_table.chimp_move_to(row, c.home_x, c.home_y, 0);
    c.ai_status = AI_STATUS_WALK;
}

// ---- Rabbit ----

constexpr auto kRabbitWatchA =
    frame_runs<36>({{1, 5}, hold_frame(5, 9), hold_frame(6, 12), {8, 16}});
constexpr auto kRabbitWatchB = frame_runs<42>({{1, 7}, hold_frame(7, 25), {8, 16}});
constexpr auto kRabbitFeed0 = frame_runs<17>({{1, 16}});
constexpr auto kRabbitFeed1 = frame_runs<32>({{1, 16}, {15, 1}});
constexpr auto kRabbitFeed2 = frame_runs<34>({hold_frame(1, 18), {2, 16}});
constexpr auto kRabbitStandUp = frame_runs<69>({{1, 4}, hold_frame(5, 64)});
constexpr auto kRabbitDeath = frame_runs<25>({{1, 24}});
// Picked by the rabbit's row, so the fourth kind of feeder really plays a watching sequence and
// needs the other picture base.
const std::array<FrameTable, 4> kRabbitFeeds = {kRabbitFeed0, kRabbitFeed1, kRabbitFeed2,
                                                kRabbitWatchA};
// Sixteen feeding frames in eight facings take 128 pictures, which puts the watching ones at 121 +
// 128 = 249. The first death's 24 single pictures run from 384 up to the other's start at 408.
constexpr int32_t kRabbitFeedLooks = 121, kRabbitLooks = 249, kRabbitDeathBase = 384;
constexpr int32_t kRabbitOtherDeathBase = 408;
constexpr int32_t SOUND_RABBIT_DIES = 92;
constexpr uint8_t kHopping = 2;
// The coats, by the rabbit's fixed random value.
constexpr std::array<int8_t, 16> kRabbitCoats = {0, 1, 2, 3, 4, 5, 6, 7, 8, 2, 3, 3, 4, 6, 8, 3};
constexpr uint32_t kFieldBits = LOGIC_WHEATFARM_FIELD | LOGIC_HOPSFARM_FIELD;
constexpr std::array<int32_t, 4> kBesideDirections = {0, 2, 4, 6};

// A rabbit eats at the crops of the field tiles it stands on or beside.
void nibble_fields(const Chimp& c) {
    // Comes before tile_index, so a position outside the map's diamond is not turned into a tile.
    if (!is_on_diamond(c.tile_x, c.tile_y)) return;
    const int32_t tile = map_rows.tile_index(c.tile_x, c.tile_y);
    // The range is checked here because the neighbours go through it too, and near the edge one
    // may not be a tile. Only tiles marked as wheat or hops field are changed.
    const auto nibble = [](int32_t t) {
        if (t >= 0 && t < kTileCount && (uint32_t(world_map.logic_layer[size_t(t)]) & kFieldBits))
            world_map.set_crop_byte(t, 0);
    };
    nibble(tile);
    for (const int32_t d : kBesideDirections)
        nibble(world_map.neighbour(tile, c.tile_y, d));
}

void rabbit_hop(int32_t row, Chimp& c) {
    c.gfx_base = kPlainWalk;
    c.anim_mode = 16;
    c.walk_countdown_654 = 0;
    c.sloth = 0;
    c.extra_steps = 0;
    c.gait = kHopping;
    c.frame_delay = 1;
    // A rabbit told to stand up first does so in place, with anim_mode 0, and hops only once
    // idle_anim has been cleared.
    if (c.idle_anim == kStandUpFirst) {
        c.base_move_delay = 40;
        c.anim_mode = 0;
        c.frame_delay = 4;
        ++wake_count(c);
        const bool more = play_sequence(c, kRabbitStandUp, kRabbitLooks, kRabbitLooks + 8, 8);
        if (!more) c.seated = 0;
        // The limit is 0 to 15 by its own random value, so the rabbits of a pack do not all start
        // hopping on the same tick, and some leave before the sequence has played out.
        if (!more || wake_count(c) > (c.random & 15)) c.idle_anim = 0;
        return;
    }
    // Half the rabbits have a delay of 1 and half of 2, fixed by the lowest random bit.
    c.base_move_delay = int16_t((c.random & 1) + 1);
    if (!chimp_table.chimp_is_settled(row)) return;
    c.anim_frame_no = 0;
    c.idle_anim = 0;
    c.ai_status = 0;
}

void rabbit_states(int32_t row, Chimp& c) {
    switch (c.ai_status) {
        case 0:
            c.anim_mode = 0;
            // The rabbit has no alert distance like the deer's 200: it watches only once enemyD is
            // 0 or less, and it does not count its looks.
            if (c.enemyD <= 0) {
                c.ai_status = ANIMAL_WATCH;
                return;
            }
            // Rabbits in odd rows turn to the leader; those in even rows keep their facing, so the
            // pack does not all look one way.
            if (row & 1) turn_toward_leader(row);
            c.ai_status = ANIMAL_GRAZE;
            return;
        case ANIMAL_GRAZE: {
            c.frame_delay = 2;
            grazing(c) = 1;
            c.seated = 1;
            const size_t variant = size_t(row & 3);
            const int32_t base = variant == 3 ? kRabbitLooks : kRabbitFeedLooks;
            if (play_sequence(c, kRabbitFeeds[variant], base, base + 8, 8)) return;
            c.ai_status = 0;
            c.anim_frame_no = 0;
            return;
        }
        case ANIMAL_WATCH: {
            c.frame_delay = 2;
            c.seated = 1;
            const FrameTable t = c.idle_anim == 1 ? FrameTable(kRabbitWatchB) : kRabbitWatchA;
            if (play_sequence(c, t, kRabbitLooks, kRabbitLooks + 8, 8)) return;
            // The two watches alternate; any selector other than 1 counts as the first.
            c.idle_anim = int16_t(c.idle_anim == 1 ? 0 : 1);
            c.ai_status = 0;
            c.anim_frame_no = 0;
            return;
        }
        case AI_STATUS_WALK:
        case AI_STATUS_WANDER:
            rabbit_hop(row, c);
            return;
        case AI_STATUS_SCATTER:
            scattered(row, c);
            return;
        case AI_STATUS_DEAD:
            fade_as_corpse(c);
            return;
        case AI_STATUS_CARCASS:
            lie_as_carcass(c, kRabbitCarcassTicks);
            return;
        default:
            break;
    }
    // The states from AI_STATUS_DYING up to the carcass are the deaths; any other value left over
    // is passed by without change.
    if (c.ai_status < AI_STATUS_DYING || c.ai_status >= AI_STATUS_CARCASS) return;
    sound_at_index(c, 1, SOUND_RABBIT_DIES);
    const bool first = c.ai_status == AI_STATUS_DYING;
    const int32_t base = first ? kRabbitDeathBase : kRabbitOtherDeathBase;
    if (play_death(c, kRabbitDeath, base, base + 24, 4)) return;
    c.ai_status = AI_STATUS_CARCASS;
    // The carcass time is counted from here, so what an earlier state left in the counter must go.
    c.state_counter = 0;
}

// ---- Cow ----

constexpr auto kCowGraze100 = frame_runs<17>({{16, 1}});
constexpr auto kCowGraze101 = frame_runs<17>({{1, 16}});
constexpr auto kCowGraze102 = frame_runs<101>({{17, 32, 2}, {31, 17, 2}, {18, 32, 2}, {31, 28, 2}});
constexpr auto kCowGraze103 =
    frame_runs<153>({{17, 32, 2}, {31, 17, 2}, {18, 32, 2}, {31, 17, 2}, {18, 32, 2}});
constexpr auto kCowGraze106 = frame_runs<121>({hold_frame(16, 120)});
constexpr auto kCowDeath = frame_runs<58>({{1, 12}, hold_frame(12, 45)});
constexpr int32_t kCowLooks = 121, kCowDeathBase = 384;
constexpr int32_t SOUND_MOO = 76, SOUND_COW_FALLS = 91;
// Nothing in these functions starts COW_LED; it is set from outside, and from there the cow goes
// on to wait and then to fall.
enum : int16_t {
    COW_GRAZING = 0,
    COW_IN_DAIRY = 3,
    COW_LED = 4,
    COW_WAITING = 5,
    COW_SLAUGHTERED = 6
};
constexpr int32_t kSlaughterWait = 1000;
constexpr int32_t kMilkingPhaseFirst = 3, kMilkingPhaseLast = 4;

// One link of the cow's grazing: its selector, what it plays, and the selector that follows.
struct CowGraze {
    int16_t selector;
    FrameTable table;
    int16_t next;
};
// The links form a ring: 100, 102, 103, 101, 106 and back to 100. A new entry has to be linked in
// through some next, or it is not reached.
const std::array<CowGraze, 5> kCowGrazes = {{{100, kCowGraze100, 102},
                                             {101, kCowGraze101, 106},
                                             {102, kCowGraze102, 103},
                                             {103, kCowGraze103, 101},
                                             {106, kCowGraze106, 100}}};

const CowGraze& cow_graze(int16_t selector) {
    for (const CowGraze& g : kCowGrazes)
        if (g.selector == selector) return g;
    // An unknown selector, such as the -1 of a cow that has not begun, plays 101, which leads on
    // to lying down at 106.
    return kCowGrazes[1];
}

// Null when the serial no longer fits, that is, when the row now holds another structure or none.
Structure* dairy_of(const Chimp& c) {
    return structure_table.matches(c.work_structure, c.work_serial)
               ? &structure_table[c.work_structure]
               : nullptr;
}

// A cow lives only while its dairy stands, works and keeps its farmer. A cow led away gives up
// its place in the pasture; the others are counted there.
bool dairy_keeps_cow(int32_t row, Chimp& c) {
    Structure* dairy = c.work_structure != 0 ? dairy_of(c) : nullptr;
    // Holds for cows already being led too: if the dairy goes, is switched off or loses worker[0],
    // the cow is removed at once, with no fall and no fade.
    if (!dairy || dairy->switched_off != 0 || dairy->worker[0] == 0) {
        c.status = CHIMP_STATUS_REMOVE;
        return false;
    }
    const bool leaving = c.ai_status == COW_LED || c.ai_status == COW_WAITING ||
                         c.ai_status == COW_SLAUGHTERED || c.ai_status == AI_STATUS_DEAD;
    const size_t place = size_t(c.work_slot & 3);
    if (!leaving) {
        // Counts this cow as present in the pasture for this tick.
        ++dairy->animals_seen;
    } else if (dairy->worker[place] == row) {
        dairy->worker[place] = 0;
        dairy->worker_serial[place] = 0;
    }
    return true;
}

// The common end for a cow that fell, lost its tanner or died of plague. Shade and counter are
// reset for the fade that AI_STATUS_DEAD plays.
void cow_lost(Chimp& c) {
    PlayerRecord& owner = owner_record(c);
    --owner.cow_shots;  // the cows that catapults may still throw
    c.shade = 0;
    c.state_counter = 0;
    c.ai_status = AI_STATUS_DEAD;
}

void cow_grazing(int32_t row, Chimp& c) {
    c.frame_delay = 2;
    if (c.idle_anim == -1) chimp_table.order_chimp_sit(row);
    const CowGraze& g = cow_graze(c.idle_anim);
    if (g.selector == 100) sound_at_index(c, 8, SOUND_MOO);
    if (play_sequence(c, g.table, kCowLooks, kCowLooks + 8, 8)) return;
    c.idle_anim = g.next;
    // She lies down with 106 and stays seated through 100, until 102 gets her up again.
    if (g.next == 106) c.seated = 1;
    if (g.next == 102) c.seated = 0;
    c.anim_frame_no = 0;
}

void cow_fade(int32_t row, Chimp& c) {
    c.gfx_no = c.draw_facing + 1;
    c.anim_mode = 0;
    // The sign tells the way through the door: negative is coming out and leads to grazing,
    // otherwise she goes in. It is read before fade_over works on the fade.
    const int8_t step = int8_t(c.change_flag);
    if (!fade_over(c, 31)) return;
    c.anim_frame_no = 0;
    if (step < 0) {
        c.ai_status = COW_GRAZING;
        return;
    }
    chimp_table.chimp_enter_building(row);
    c.ai_status = COW_IN_DAIRY;
}

void cow_led(int32_t row, Chimp& c) {
    c.gfx_base = kPlainWalk;
    c.anim_mode = 8;
    // The row is checked before its serial, and the serial makes sure it is still the same tanner
    // and not a newcomer in his row.
    const bool tanner_there = chimp_table.valid_row(c.target_chimp) &&
                              chimp_table.serial(c.target_chimp) == c.target_serial &&
                              !chimp_table.dying(c.target_chimp);
    if (!tanner_there) {
        // With the tanner gone she stops where she is and counts as lost; she does not return to
        // the pasture.
        chimp_table.stop_chimp_path(row);
        cow_lost(c);
        return;
    }
    if (!chimp_table.chimp_is_settled(row)) return;
    c.anim_frame_no = 0;
    c.idle_anim = 0;
    c.state_counter = 0;
    c.ai_status = COW_WAITING;
}

// Slaughter and violent death share one fall; only a killed cow lows at frame 2 and thuds at frame
// 10.
void cow_falls(Chimp& c, bool killed) {
    c.frame_delay = 4;
    c.anim_mode = 0;
    const bool more = play_sequence(c, kCowDeath, kCowDeathBase, kCowDeathBase + 12, 1);
    if (killed && frame_reached(c, 2)) play_at_chimp(c, SOUND_MOO);
    if (killed && frame_reached(c, 10)) play_at_chimp(c, SOUND_COW_FALLS);
    if (!more) cow_lost(c);
}

void cow_states(int32_t row, Chimp& c) {
    switch (c.ai_status) {
        case COW_GRAZING:
            cow_grazing(row, c);
            return;
        case COW_IN_DAIRY: {
            c.shade = 32;
            const Structure* dairy = dairy_of(c);
            // She stays inside during phases 3 and 4. Any other phase, or no dairy, which counts
            // as 0, brings her out.
            const int32_t phase = dairy ? dairy->cattle_bytes[0] : 0;
            if (phase >= kMilkingPhaseFirst && phase <= kMilkingPhaseLast) return;
            chimp_table.chimp_leave_building_if_inside(row);
            start_door_fade(c, c.shade, -1, COW_GRAZING);
            return;
        }
        case AI_STATUS_CHANGE_TYPE:
            cow_fade(row, c);
            return;
        case COW_LED:
            cow_led(row, c);
            return;
        case COW_WAITING:
            c.gfx_base = kPlainWalk;
            c.anim_mode = 16;
            c.anim_frame_no = 0;
            // If nothing else changes her state, she falls on the 1001st tick of waiting.
            if (++c.state_counter > kSlaughterWait) c.ai_status = COW_SLAUGHTERED;
            return;
        case COW_SLAUGHTERED:
            cow_falls(c, false);
            return;
        case AI_STATUS_DYING:
        case AI_STATUS_PUSHED_OFF:
        case AI_STATUS_PUSHED_OFF + 1:
            cow_falls(c, true);
            return;
        case AI_STATUS_DEAD:
            fade_as_corpse(c);
            return;
        default:
            // An unknown state becomes grazing, and the path is dropped so that she does not slide
            // along it.
            c.ai_status = COW_GRAZING;
            chimp_table.stop_chimp_path(row);
    }
}

// ---- Chicken ----

constexpr auto kPecking = frame_runs<85>(
    {{1, 16}, {15, 7}, {8, 16}, {15, 7}, {8, 16}, {15, 7}, {8, 16}, {15, 8}, {6, 1}});
constexpr auto kFlapping = frame_runs<31>({{1, 30}});
constexpr auto kChickenDeath = frame_runs<64>({{1, 24}, hold_frame(24, 39)});
// Flapping and the deaths lie end to end with one picture per frame: 256 + 30 = 286 for the other
// death, 286 + 24 = 310 for the first, ending at 334.
constexpr int32_t kPeckLooks = 121, kFlapBase = 256, kChickenDeathBase = 310;
constexpr int32_t kChickenDeathEnd = 334, kChickenOtherDeathBase = 286;
constexpr int16_t kBrownChickens = 154;
constexpr int32_t SOUND_FLAP = 138, SOUND_CLUCK = 139;
constexpr int32_t kFleeFromOthers = 15;  // 1 in 16
enum : int16_t { CHICKEN_PECKING = 1, CHICKEN_FLAPPING = 2 };

// Reads the current value without drawing a new one, so repeated calls agree until next_secondary
// is called. Whoever uses it has to advance it afterwards.
int32_t random_secondary() {
    return random_table.secondary_value;
}

// A bakery, mill or granary of its owner to scratch about; false when it makes no walk.
bool head_for_building(int32_t row, Chimp& c, int32_t type) {
    const int32_t s = structure_table.pick_random_structure(c.player, type);
    // No such building, no access or no route all leave ai_status at 0, and the chicken chooses
    // again next tick.
    if (s == 0 || structure_table.check_access_tile(s, 1) == 0) return false;
    c.target_object = int16_t(s);
    c.shot_target_serial = structure_table.serial(s);
    const Structure& b = structure_table[s];
    if (!chimp_table.chimp_move_to(row, b.access_x, b.access_y, 0)) return false;
    // Gives a cut of 0 to 3 from bits 5 and 6: a value of 193 gives 193 / 32 = 6, and 6 & 3 = 2.
    // Chickens bound for one door thus need not end on one tile.
    chimp_table.cut_chimp_path(row, ((random_secondary() & 255) / 32) & 3);
    c.ai_status = AI_STATUS_WALK;
    return true;
}

void chicken_choose(int32_t row, Chimp& c) {
    c.anim_frame_no = 0;
    c.anim_mode = 0;
    // A new chicken fades in before its first choice. chicken_fade clears the mark, so this
    // happens once, and no random value is used up for it.
    if (c.fading) {
        start_door_fade(c, 32, -1, 0);
        c.gfx_no = 1;
        return;
    }
    // Out of 16: one for the bakery, one for the mill, three for the granary, three to wander and
    // eight to peck where it stands.
    const int32_t r = random_secondary() & 15;
    if (r == 0) {
        head_for_building(row, c, STRUCT_BAKERS_WORKSHOP);
    } else if (r == 1) {
        head_for_building(row, c, STRUCT_MILL);
    } else if (r <= 4) {
        play_at_chimp(c, SOUND_CLUCK);
        head_for_building(row, c, STRUCT_GRANARY);
    } else if (r <= 7) {
        if (chimp_table.plan_chimp_path(row, 0, 0, 0)) c.ai_status = AI_STATUS_WANDER;
    } else {
        c.ai_status = CHICKEN_PECKING;
        // Takes higher bits than the choice above, so the facing does not depend on which of the
        // eight pecking values came up.
        c.facing = int16_t((random_secondary() / 256) & 7);
    }
    // Comes last, after the choice, the cut and the facing have read the value, so that the next
    // choice sees a new one.
    random_table.next_secondary();
}

// Each tick it looks round: a beast that hunts beside it sends it flapping at once, anyone else
// now and then; one look at someone else is all it takes a tick.
void look_round(const Chimp& c, Chimp& self) {
    // Both parameters are the same chicken at the one call: c is read and self is changed.
    if (!is_on_diamond(c.tile_x, c.tile_y)) return;
    for (const DirOffset& d : DIR_OFFSETS) {
        const int32_t x = c.tile_x + d.dx, y = c.tile_y + d.dy;
        if (!is_on_diamond(x, y)) continue;
        // Only the first chimp listed on a neighbouring tile is looked at; others standing there
        // go unnoticed.
        const int32_t other = world_map.chimp_head_layer[size_t(map_rows.tile_index(x, y))];
        if (!ChimpTable::valid_row(other)) continue;
        const int32_t type = chimp_table[other].type;
        if (type == CHIMP_CHICKEN) continue;
        if (type == CHIMP_WOLF || type == CHIMP_RELEASED_BEAST || type == CHIMP_DOG) {
            self.ai_status = CHICKEN_FLAPPING;
            self.anim_frame_no = 0;
            return;
        }
        if ((random_secondary() & kFleeFromOthers) == 0) {
            self.ai_status = CHICKEN_FLAPPING;
            self.anim_frame_no = 0;
        }
        random_table.next_secondary();
        // The look ends at the first one that is not a chicken, so a hunter in a later direction
        // is noticed only once that one has moved.
        return;
    }
}

void chicken_fade(int32_t row, Chimp& c) {
    const int8_t step = int8_t(c.change_flag);
    if (!fade_over(c, 31)) return;
    c.ai_status = c.resume_status;
    // The first fade-in ends in a wander if a path can be planned, else in the choice; any other
    // fade goes on with resume_status.
    if (c.fading && step < 0)
        c.ai_status = chimp_table.plan_chimp_path(row, 0, 0, 0) ? AI_STATUS_WANDER : 0;
    c.fading = 0;
}

void chicken_states(int32_t row, Chimp& c) {
    switch (c.ai_status) {
        case 0:
            chicken_choose(row, c);
            return;
        case AI_STATUS_WALK:
        case AI_STATUS_WANDER:
            c.gfx_base = kPlainWalk;
            c.anim_mode = 16;
            // Walking to a building ends in pecking there, while wandering ends in a fresh choice.
            if (c.ai_status == AI_STATUS_WALK && chimp_table.chimp_is_settled(row))
                c.ai_status = CHICKEN_PECKING;
            if (c.ai_status == AI_STATUS_WANDER && chimp_table.chimp_step_idle(row))
                c.ai_status = 0;
            return;
        case CHICKEN_PECKING:
            c.frame_delay = 3;
            look_round(c, c);
            // look_round may just have started the flapping and reset the frames; playing on would
            // advance them with the wrong table.
            if (c.ai_status != CHICKEN_PECKING) return;
            if (!play_sequence(c, kPecking, kPeckLooks, kPeckLooks + 8, 8)) c.ai_status = 0;
            return;
        case CHICKEN_FLAPPING:
            c.frame_delay = 2;
            sound_at_index(c, 1, SOUND_FLAP);
            if (!play_sequence(c, kFlapping, kFlapBase, kFlapBase + 30, 1)) c.ai_status = 0;
            return;
        case AI_STATUS_CHANGE_TYPE:
            chicken_fade(row, c);
            return;
        case AI_STATUS_DEAD:
            fade_as_corpse(c, 2);  // sent away, it fades twice as fast as a corpse
            return;
        default:
            break;
    }
    if (falling(c)) {
        const bool first = c.ai_status == AI_STATUS_DYING;
        if (first) sound_at_index(c, 1, SOUND_FLAP);
        const int32_t base = first ? kChickenDeathBase : kChickenOtherDeathBase;
        // The other death ends where the first begins, since its pictures lie directly before it.
        const int32_t end = first ? kChickenDeathEnd : kChickenDeathBase;
        // A dead chicken is removed as soon as the sequence ends and leaves no carcass.
        if (!play_death(c, kChickenDeath, base, end, 2)) c.status = CHIMP_STATUS_REMOVE;
        return;
    }
    c.ai_status = 0;
    chimp_table.stop_chimp_path(row);
}

}  // namespace

void update_deer() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    ++game().deer_tick_count;
    c.extra_steps = 0;
    // Set afresh on each tick, so a delay that lifting the head or running puts in its place lasts
    // only as long as that state keeps setting it.
    c.base_move_delay = int16_t(age_class(c) + 1);
    fade_while_seen(c);
    switch (c.ai_status) {
        case 0:
            deer_choose(row, c);
            return;
        case ANIMAL_GRAZE:
            // Quiet grazing wipes out the watches counted so far.
            c.job_word = 0;
            grazing(c) = 1;
            c.frame_delay = 2;
            if (!play_sequence(c, of_four(kDeerGrazes, c.idle_anim), kDeerLooks, kDeerLooksEnd, 8))
                next_of_four(c);
            return;
        case ANIMAL_WATCH:
            c.frame_delay = 2;
            if (!play_sequence(c, of_four(kDeerWatches, c.idle_anim), kDeerLooks, kDeerLooksEnd, 8))
                next_of_four(c);
            return;
        case ANIMAL_REST:
            deer_rest(c);
            return;
        case AI_STATUS_WALK:
            deer_walk(row, c);
            return;
        case ANIMAL_RUN_ON:
            // Only the running pictures are set; this state has no end of its own here.
            c.gfx_base = kRunWalk;
            c.anim_mode = 16;
            c.job_word = 0;
            return;
        case AI_STATUS_SCATTER:
            scattered(row, c);
            return;
        case AI_STATUS_CARCASS:
            lie_as_carcass(c, kDeerCarcassTicks);
            return;
        case AI_STATUS_DEAD:
            fade_as_corpse(c);
            return;
        default:
            break;
    }
    // Everything below is for the deaths; an unknown value outside their range is left alone.
    if (c.ai_status < AI_STATUS_DYING || c.ai_status >= AI_STATUS_CARCASS) return;
    c.anim_mode = 0;
    const bool first = c.ai_status == AI_STATUS_DYING;
    if (first) sound_at_index(c, kDeerFallIndex, SOUND_DEER_FALLS);
    const bool more = first
                          ? play_death(c, kDeerDying, kDeerDeathBase, kDeerDeathEnd, 2)
                          : play_death(c, kDeerOtherDeath, kDeerOtherDeathBase, kDeerDeathBase, 2);
    if (more) return;
    // Both deaths leave the same carcass picture, the one the longer death ends on.
    c.gfx_no = kDeerDeathEnd;
    c.ai_status = AI_STATUS_CARCASS;
    c.state_counter = 0;
}

void update_rabbit() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    ++game().rabbit_tick_count;
    // Taken from the fixed random value, so the coat does not change from tick to tick. Coat 3
    // fills four of the sixteen places and is the commonest.
    c.colour = kRabbitCoats[size_t(c.random & 15)];
    c.extra_steps = 0;
    fade_while_seen(c);
    // Done before the states and in any of them, so a rabbit hopping across a field spoils it as
    // well as one feeding there.
    nibble_fields(c);
    rabbit_states(row, c);
}

void update_cow() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    PlayerRecord& owner = owner_record(c);
    ++owner.non_population;
    c.colour = 0;
    c.extra_steps = 0;
    c.anim_mode = 0;
    if (net_session.net_mode) c.base_move_delay = 2;
    // Has to come first: it may mark the cow for removal, and a cow without its dairy must not go
    // on to its states.
    if (!dairy_keeps_cow(row, c)) return;
    // A plague counts a cow's days down; at 0 it dies where it stands.
    if (c.crew != 0 && --c.crew == 0) {
        cow_lost(c);
        return;
    }
    cow_states(row, c);
}

void update_chicken() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    PlayerRecord& owner = owner_record(c);
    ++owner.non_population;
    ++owner.chickens;
    c.extra_steps = 0;
    c.colour = 0;
    // One chicken in four, by its lowest two random bits, takes the brown pictures for life; the
    // others keep the set they have.
    if ((c.random & 3) == 0) c.sprite_set = kBrownChickens;
    chicken_states(row, c);
}
