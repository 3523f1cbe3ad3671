// Four townsfolk tied to buildings of the town: the priest prays in his church and goes out to
// bless people, call at the keep or drink at an inn; the healer hunts the disease clouds; the
// innkeeper keeps his inn supplied with ale; the drunkard staggers out of an inn and vanishes.
#include <array>

#include "behaviours/behaviour_table.h"
#include "behaviours/household_states.h"
#include "chimps/behaviour_services.h"
#include "chimps/chimp_types.h"
#include "engine/core/random_table.h"
#include "engine/sound/fx_manager.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/fly_table.h"

namespace {

using namespace household;

// ---- Priest ----

enum : int16_t {
    PRIEST_TO_CHURCH = 1,
    PRIEST_IN_CHURCH = 2,
    PRIEST_TO_KEEP = 3,
    PRIEST_IN_KEEP = 4,
    PRIEST_TO_INN = 5,
    PRIEST_IN_INN = 6,
    PRIEST_AFTER_INN = 7,
    PRIEST_TO_BLESS = 8,
    PRIEST_BLESSING = 9,
    PRIEST_AT_DOOR = 11,
};

constexpr int16_t kChurchTicks = 300, kKeepTicks = 200, kInnTicks = 500;
// Distance in tiles, inclusive: at 4 tiles the blessing starts, at 5 he keeps walking.
constexpr int32_t kBlessReach = 4;
constexpr int32_t kBlessing = 8000;
// Compared with c.load, which priest_chooses sets to zero as each outing begins.
constexpr int16_t kBlessingsAnOuting = 4;
constexpr int32_t SOUND_CHAPEL = 207;  // then the church and the cathedral

constexpr auto kPrayer0 = spread_frames<16>(1, 16);
constexpr auto kPrayer1 = spread_frames<23>(1, 16);
constexpr auto kPrayer2 = spread_frames<32>(1, 16);
constexpr auto kPrayer3 = spread_frames<64>(1, 16);
// Picked by idle_anim & 3, so the array must keep exactly four entries; the same holds for
// kBlessings.
const std::array<FrameTable, 4> kPrayers = {kPrayer0, kPrayer1, kPrayer2, kPrayer3};
constexpr auto kBless0 = spread_frames<17>(1, 16);
constexpr auto kBless2 = spread_frames<33>(1, 16);
constexpr auto kBless3 = spread_frames<36>(1, 16);
const std::array<FrameTable, 4> kBlessings = {kBless0, kBless0, kBless2, kBless3};
const WorkerLooks kPriestLooks = {272, 296, 296, 320, kShortDeath, 2, {}, 0, 0, 0, 0, false};

// Inside a building until the counter reaches `ticks` + 1.
bool stayed(Chimp& c, int16_t ticks) {
    c.anim_mode = 0;
    c.gfx_base = kPlainWalk;
    // The counter is raised before the test: with ticks at 300, calls 1 to 300 answer false and
    // call 301 answers true. Clearing it on the way out lets the next stay count from zero.
    if (++c.state_counter <= ticks) return false;
    c.state_counter = 0;
    return true;
}

// A walk still to be ordered, then the walk: true once there.
bool walked_to(int32_t row, Chimp& c, int32_t x, int32_t y, bool counts_work) {
    // A set rest_mode means the walk has not been ordered yet. The state that starts a walk sets
    // it, and it is cleared here so that the path is asked for once and not on each tick. x and y
    // matter only on that first call.
    if (c.rest_mode) {
        chimp_table.chimp_move_to(row, x, y, 0);
        c.rest_mode = 0;
    }
    walking(c);
    if (counts_work) roll_chimp_work_average(row, 0);
    return chimp_table.chimp_is_settled(row);
}

// Decides what follows a stay in church, from r in 0 to 7. With someone to bless, r = 0 and an
// open inn mean a drink, anything else a blessing. With nobody, r of 0 or 1 means the inn if one
// is open, remaining values below 5 mean the keep, and 5 to 7 leave him praying at the door. With
// no open inn, r = 1 falls through to the keep.
void priest_chooses(int32_t row, Chimp& c) {
    const int32_t v = chimp_table.pick_chimp_to_bless(row);
    const int32_t inn = structure_table.find_nearest_open_inn(row);
    const int32_t r = random_table.secondary_value & 7;
    int16_t next = PRIEST_AT_DOOR;
    if (v) {
        next = r == 0 && inn ? PRIEST_TO_INN : PRIEST_TO_BLESS;
        // to_bless works from a target already noted and picks nobody itself, so this has to
        // happen before that state begins.
        if (next == PRIEST_TO_BLESS) call_on(c, v);
    } else if (r <= 1 && inn) {
        next = PRIEST_TO_INN;
    } else if (r < 5) {
        next = PRIEST_TO_KEEP;
    }
    // Both counters start afresh for the outing: load counts the blessings given, and idle_anim
    // selects the gesture, starting with the first.
    c.load = 0;
    c.idle_anim = 0;
    // Leaving the church enters a 1 in the work average, while the walking states enter 0 on each
    // tick.
    roll_chimp_work_average(row, 1);
    pass_door_out(row, c, next);
}

void ring_church(const Chimp& c) {
    const int32_t church = c.work_structure;
    if (!structure_table.is_row(church)) return;
    // The range test and the sound number both rely on the three church types being consecutive:
    // STRUCT_CHURCH1 gives 207, the next type 208 and STRUCT_CHURCH3 209.
    const int32_t type = structure_table.structure_type(church);
    if (type < STRUCT_CHURCH1 || type > STRUCT_CHURCH3) return;
    fx_manager.play_fx_at(SOUND_CHAPEL + type - STRUCT_CHURCH1, structure_table.tile_x(church),
                          structure_table.tile_y(church));
}

// Walks up to the chosen person and hands over to blessing() once he is near enough. If the person
// is gone or cannot be reached, he goes back to church, with rest_mode set so that walked_to
// orders the new walk.
void to_bless(int32_t row, Chimp& c) {
    if (c.rest_mode) {
        c.rest_mode = 0;
        if (called_on_gone(c) || !walk_up_to(row, c.target_chimp)) {
            c.ai_status = PRIEST_TO_CHURCH;
            c.rest_mode = 1;
            return;
        }
    }
    walking(c);
    roll_chimp_work_average(row, 0);
    if (called_on_gone(c)) {
        chimp_table.stop_chimp_path(row);
        // The path is stopped at once, but the state changes only when sub_step has reached
        // kWholeTile. Until then each tick returns here, so the walk to church is not ordered part
        // way across a tile.
        if (c.sub_step >= kWholeTile) c.ai_status = PRIEST_TO_CHURCH, c.rest_mode = 1;
        return;
    }
    // The row may be used only after called_on_gone has answered false, since target_chimp could
    // otherwise point at somebody else or nobody.
    Chimp& v = chimp_table[c.target_chimp];
    // Measured on every tick against the person's present tile, because both of them may be
    // moving.
    if (tile_distance(c, v.tile_x, v.tile_y) > kBlessReach) return;
    chimp_table.stop_chimp_path(row);
    v.bless = kBlessing;  // blessed on approach, before the gesture
    c.ai_status = PRIEST_BLESSING;
    c.anim_frame_no = 0;
}

void blessing(int32_t row, Chimp& c) {
    // He follows the person with his eyes while the gesture plays. If the person disappears
    // meanwhile, he keeps his facing and still finishes the gesture.
    if (!called_on_gone(c)) chimp_table.turn_chimp_toward_chimp(row, c.target_chimp);
    c.frame_delay = 6;
    // play_sequence answers true while frames remain, so everything below runs once, at the end of
    // the gesture.
    if (play_sequence(c, kBlessings[size_t(c.idle_anim) & 3], 121, 129, 8)) return;
    c.idle_anim = int16_t((c.idle_anim + 1) & 3);
    c.anim_frame_no = 0;
    // Set before the branch because both ways on, to church or to the next person, begin with a
    // walk still to be ordered.
    c.rest_mode = 1;
    // After the first, second and third blessing load is 1, 2 or 3 and another person is looked
    // for. At the fourth, 4 < 4 fails, v is 0 without a search, and he goes back.
    const int32_t v = ++c.load < kBlessingsAnOuting ? chimp_table.pick_chimp_to_bless(row) : 0;
    if (v == 0) {
        c.ai_status = PRIEST_TO_CHURCH;
        return;
    }
    call_on(c, v);
    c.ai_status = PRIEST_TO_BLESS;
}

// One tick of the priest. A status not named in the switch is offered to run_shared_state, and if
// that does not take it either, he drops his path and is put back on the way to church.
void priest_step(int32_t row, Chimp& c) {
    const KeyStructureSlot& camp = players[c.player].key_structures[kCampgroundSlot];
    switch (c.ai_status) {
        case 0:
            return first_step(c);
        case PRIEST_TO_CHURCH:
            if (!walked_to(row, c, c.work_x, c.work_y, true)) return;
            // The sound belongs to the moment of arrival: the lines before this return on every
            // tick of the walk, so ring_church is reached only when he is at the door.
            pass_door_in(c, PRIEST_IN_CHURCH);
            return ring_church(c);
        case PRIEST_IN_CHURCH:
            if (stayed(c, kChurchTicks)) priest_chooses(row, c);
            return;
        case PRIEST_TO_KEEP:
            // The keep is entered from the tile one lower in y than the campground position.
            if (walked_to(row, c, camp.x, camp.y - 1, true)) pass_door_in(c, PRIEST_IN_KEEP);
            return;
        case PRIEST_IN_KEEP:
            if (stayed(c, kKeepTicks)) pass_door_out(row, c, PRIEST_TO_CHURCH);
            return;
        case PRIEST_TO_INN: {
            // The inn is looked up again on every tick, but its answer counts only while the walk
            // is still to be ordered. Then no inn means praying at the door instead. Once he is
            // walking, a result of 0 merely binds s to row 0, whose coordinates walked_to does not
            // use, and he finishes the walk already ordered.
            const int32_t inn = structure_table.find_nearest_open_inn(row);
            if (inn == 0 && c.rest_mode) {
                c.ai_status = PRIEST_AT_DOOR;
                return;
            }
            const Structure& s = structure_table[inn];
            if (walked_to(row, c, s.access_x, s.access_y, true)) pass_door_in(c, PRIEST_IN_INN);
            return;
        }
        case PRIEST_IN_INN:
            if (stayed(c, kInnTicks)) pass_door_out(row, c, PRIEST_AFTER_INN);
            return;
        case PRIEST_AFTER_INN:
            c.frame_delay = 8;
            // One prayer sequence is played outside the inn before the walk to church is ordered.
            if (play_sequence(c, kPrayer3, 256, 257, 1)) return;
            c.anim_frame_no = 0;
            c.ai_status = PRIEST_TO_CHURCH;
            c.rest_mode = 1;
            return;
        case PRIEST_TO_BLESS:
            return to_bless(row, c);
        case PRIEST_BLESSING:
            return blessing(row, c);
        case PRIEST_AT_DOOR:
            c.frame_delay = 6;
            if (play_sequence(c, kPrayers[size_t(c.idle_anim) & 3], 256, 257, 1)) return;
            c.anim_frame_no = 0;
            return pass_door_in(c, PRIEST_IN_CHURCH);
        case AI_STATUS_CHANGE_TYPE:
            door_pass(row, c, true);
            return;
        default:
            break;
    }
    if (run_shared_state(row, kPriestLooks)) return;
    c.ai_status = PRIEST_TO_CHURCH;
    chimp_table.stop_chimp_path(row);
}

// ---- Healer ----

enum : int16_t {
    HEALER_HOME = 1,
    HEALER_IN_HUT = 2,
    HEALER_GARDENS = 3,
    HEALER_STROLL = 4,
    HEALER_TO_CLOUD = 5,
    HEALER_CURING = 6,
};

// In the hut he looks for a cloud on ticks 10, 20 and so on up to 300, and once more on tick 301,
// when the stay is over.
constexpr int16_t kHutTicks = 300, kHutLookEvery = 10;
constexpr int32_t kCloudCured = 1016;
constexpr int32_t kStrollClass = 2;
constexpr int32_t kCuresPerCloud = 2;
constexpr auto kCuring = open_frame_runs<16>({{1, 16, 1}});
// The looks hold a view of the death table, so the table has a name of its own.
constexpr auto kHealerDeath = counted_then_held<54>(24);
const WorkerLooks kHealerLooks = {256, 280,   280, 304, kHealerDeath, 2, {}, 0, 0, 0,
                                  0,   false, 0,   0,   true};

// The cloud he heads for is marked his, so no other healer takes it.
void head_for_cloud(int32_t row, Chimp& c, int32_t cloud) {
    Fly& f = fly_table.rows[size_t(cloud)];
    c.ai_status = HEALER_TO_CLOUD;
    // For the healer target_chimp holds a row of fly_table, not of chimp_table. The serial stored
    // with it shows whether that row still holds the same cloud, and the cloud keeps the healer's
    // row and serial in the same way.
    c.target_chimp = int16_t(cloud);
    c.target_serial = f.serial;
    f.healer = int16_t(row);
    f.healer_serial = c.serial;
    c.rest_mode = 1;
}

bool cloud_gone(const Chimp& c) {
    // The range is tested first because the row is used as an index right after. Row 0 stands for
    // no cloud, a different serial means the row has been reused, and the type must still be
    // disease.
    return c.target_chimp <= 0 || c.target_chimp >= kFlyRows ||
           fly_table.rows[size_t(c.target_chimp)].serial != c.target_serial ||
           fly_table.type(c.target_chimp) != FLY_DISEASE;
}

// Heads for a cloud when one is to be found; false when none is.
bool cloud_found(int32_t row, Chimp& c) {
    // When this answers true the healer's state has already been changed, so callers must not set
    // another one afterwards.
    const int32_t cloud = fly_table.find_disease_for_healer(row);
    if (cloud == 0) return false;
    head_for_cloud(row, c, cloud);
    return true;
}

void healer_home(int32_t row, Chimp& c) {
    if (c.rest_mode) {
        // A cloud is looked for before the walk home is ordered, so a healer who has just finished
        // one job can go straight to the next.
        if (cloud_found(row, c)) return;
        chimp_table.chimp_move_to(row, c.work_x, c.work_y, 0);
        c.rest_mode = 0;
    }
    walking(c);
    // On every eighth turn, such as 8, 16 or 24, a cloud in prospect cuts the walk short. Nothing
    // is claimed yet: the search is made again below once he has settled, and that one claims the
    // cloud and changes the state.
    if ((game_session.turn & 7) == 0 && !chimp_table.chimp_is_settled(row) &&
        fly_table.find_disease_for_healer(row))
        chimp_table.stop_chimp_path(row);
    if (!chimp_table.chimp_is_settled(row)) return;
    if (!cloud_found(row, c)) pass_door_in(c, HEALER_IN_HUT);
}

void healer_in_hut(int32_t row, Chimp& c) {
    c.anim_mode = 0;
    c.gfx_base = kPlainWalk;
    ++c.state_counter;
    // Answers 0 on ticks that are no multiple of ten and on the last tick, 301, where the search
    // further down is made instead.
    const int32_t early = c.state_counter <= kHutTicks && c.state_counter % kHutLookEvery == 0
                              ? fly_table.find_disease_for_healer(row)
                              : 0;
    if (c.state_counter <= kHutTicks && early == 0) return;
    c.state_counter = 0;
    // A cloud found by the early look is used as it is, without a second search.
    const int32_t cloud = early ? early : fly_table.find_disease_for_healer(row);
    if (cloud) {
        head_for_cloud(row, c, cloud);
        return pass_door_out(row, c, HEALER_TO_CLOUD);
    }
    // One random value feeds two choices from separate bits. With 0x0305 the low three bits give
    // 5, so he goes to the gardens if the player has one, and bits 8 to 10 give 3, so load becomes
    // 4 stops. load lies between 1 and 8.
    const int32_t s = random_table.secondary_value;
    const int32_t garden =
        (s & 7) >= 4 ? structure_table.pick_random_structure(c.player, STRUCT_GARDEN) : 0;
    if (garden) c.target_object = int16_t(garden);
    c.load = int16_t(((s >> 8) & 7) + 1);
    pass_door_out(row, c, garden ? HEALER_GARDENS : HEALER_STROLL);
}

void healer_gardens(int32_t row, Chimp& c) {
    if (c.rest_mode) {
        // If the garden is no longer a valid row, no walk is ordered, yet rest_mode is cleared all
        // the same, so the round carries on from where he stands.
        if (structure_table.is_row(c.target_object)) {
            const Structure& g = structure_table[c.target_object];
            chimp_table.chimp_move_to(row, g.access_x, g.access_y, 0);
        }
        c.rest_mode = 0;
    }
    walking(c);
    if (!chimp_table.chimp_is_settled(row)) return;
    if (const int32_t cloud = fly_table.find_disease_for_healer(row)) {
        head_for_cloud(row, c, cloud);
        // Only the garden round also claims the disease near the chosen cloud; the other searches
        // claim the one cloud.
        fly_table.claim_disease_near_fly(cloud);
        return;
    }
    // Counted down on arrival, so a load of 4 allows four gardens, the first being the one picked
    // in the hut. The round ends earlier when no next garden is found.
    if (--c.load <= 0) return go_home(c);
    const int32_t next =
        structure_table.find_next_structure_of_type(c.player, STRUCT_GARDEN, c.target_object);
    if (next == 0) return go_home(c);
    c.target_object = int16_t(next);
    c.rest_mode = 1;
}

void healer_stroll(int32_t row, Chimp& c) {
    walking(c);
    if (c.rest_mode) {
        // Each leg of the stroll is planned on one tick and walked from the next. With no path to
        // be had he goes home rather than trying again.
        if (!chimp_table.plan_chimp_path(row, kStrollClass, 0, 1)) return go_home(c);
        c.rest_mode = 0;
        return;
    }
    if (!chimp_table.chimp_step_idle(row)) return;
    // Clouds are looked for only at the end of a leg, before load is counted down, so even the
    // last leg can still lead to a cure.
    if (cloud_found(row, c)) return;
    if (--c.load <= 0) return go_home(c);
    c.rest_mode = 1;
}

void healer_to_cloud(int32_t row, Chimp& c) {
    c.extra_steps = 0;
    // Tested on every tick before the row is read, since the cloud can vanish or its row be reused
    // while he walks.
    if (cloud_gone(c)) return go_home(c);
    const Fly& f = fly_table.rows[size_t(c.target_chimp)];
    if (c.rest_mode) {
        // The cloud's tile is read once, when the walk is ordered; he does not follow a cloud that
        // moves afterwards.
        chimp_table.chimp_move_to(row, f.tile_x, f.tile_y, 0);
        c.rest_mode = 0;
    }
    walking(c);
    if (!chimp_table.chimp_is_settled(row)) return;
    c.ai_status = HEALER_CURING;
    c.anim_frame_no = 0;
}

void healer_curing(int32_t row, Chimp& c) {
    c.frame_delay = 4;
    if (play_sequence(c, kCuring, 121, 129, 8)) return;
    c.anim_frame_no = 0;
    // The cloud may have gone while the gesture played, so its row is checked again before being
    // written to. The cure of nearby disease and the relief below do not depend on it.
    if (!cloud_gone(c)) fly_table.rows[size_t(c.target_chimp)].step = kCloudCured;
    fly_table.cure_disease_near(row);
    // Only players 1 to 8 are credited, which also keeps the index within the seats.
    if (c.player >= 1 && c.player <= 8) players[c.player].plague_relief += kCuresPerCloud;
    // The order matters: going home is the fallback, and a cloud found afterwards replaces it. The
    // other way round, the new target would be lost.
    go_home(c);
    cloud_found(row, c);
}

void healer_step(int32_t row, Chimp& c) {
    switch (c.ai_status) {
        case 0:
            c.gfx_no = kStandingSprite + c.draw_facing;
            return first_step(c);
        case HEALER_HOME:
            return healer_home(row, c);
        case HEALER_IN_HUT:
            return healer_in_hut(row, c);
        case HEALER_GARDENS:
            return healer_gardens(row, c);
        case HEALER_STROLL:
            return healer_stroll(row, c);
        case HEALER_TO_CLOUD:
            return healer_to_cloud(row, c);
        case HEALER_CURING:
            return healer_curing(row, c);
        case AI_STATUS_CHANGE_TYPE:
            door_pass(row, c, false);
            return;
        default:
            break;
    }
    if (run_shared_state(row, kHealerLooks)) return;
    // Reached when neither the switch nor the shared states know the status: he is sent home and
    // his old path is dropped.
    go_home(c);
    chimp_table.stop_chimp_path(row);
}

// ---- Innkeeper ----

enum : int16_t {
    INNKEEPER_IDLE = 1,
    INNKEEPER_TO_ALE = 2,
    INNKEEPER_CARRYING = 3,
    INNKEEPER_HOME = 4,
    INNKEEPER_SERVING = 5,
};

constexpr int32_t kInnkeeperColour = 3;
constexpr int32_t kAleWalk = 129;
// One load of ale adds this much to the inn's counter. A counter of 239 becomes 399, which still
// counts as short of full; 240 becomes 400, which is full.
constexpr int32_t kAleUnit = 160;
constexpr int32_t kHurryToAle = 201, kHurryHome = 151, kInnFull = 399;
constexpr int16_t kServing = 300;
constexpr int32_t kStoreHolds = 16;
constexpr auto kInnIdle0 = spread_frames<25>(1, 16);
constexpr auto kInnIdle1 = spread_frames<85>(1, 16);
constexpr auto kInnIdle2 = spread_frames<16>(17, 32);
constexpr auto kInnIdle3 = spread_frames<79>(1, 16);
const std::array<FrameTable, 4> kInnIdles = {kInnIdle0, kInnIdle1, kInnIdle2, kInnIdle3};
const WorkerLooks kInnkeeperLooks = {288, 312, 312, 336, kShortDeath, 2,   {},
                                     0,   0,   0,   0,   false,       336, 360};

// The inn is known by row and serial together, so an inn that has been replaced in the same row is
// not mistaken for his. Callers must be ready for a null pointer.
Structure* inn_of(const Chimp& c) {
    return structure_table.matches(c.work_structure, c.work_serial)
               ? &structure_table[c.work_structure]
               : nullptr;
}

// A store of the player's with ale whose access tile can be used, set off to.
bool fetch_ale(int32_t row, Chimp& c) {
    const int32_t store = structure_table.find_storage_holding(GOODS_ALE, 1, c.player);
    // When this fails the state is left as it was, so the caller decides what he does instead.
    if (store == 0 || !set_off_to(row, store)) return false;
    c.ai_status = INNKEEPER_TO_ALE;
    return true;
}

void innkeeper_idle(int32_t row, Chimp& c) {
    c.frame_delay = 2;
    // Ale is looked for only between two idle sequences, not on each frame. If none can be fetched
    // he stays idle and the next of the four sequences starts.
    if (play_sequence(c, kInnIdles[size_t(c.idle_anim) & 3], 256, 257, 1)) return;
    c.idle_anim = int16_t((c.idle_anim + 1) & 3);
    c.anim_frame_no = 0;
    fetch_ale(row, c);
}

void to_ale(int32_t row, Chimp& c) {
    Structure* inn = inn_of(c);
    walking(c);
    // update_innkeeper puts the delay back to 3 on every tick, so the hurry has to be set again
    // here each time for as long as the counter is below 201.
    if (inn && inn->counter < kHurryToAle) c.base_move_delay = 1;
    if (!chimp_table.chimp_is_settled(row)) return;
    // The stock is checked again on arrival, because the ale may have gone during the walk. He
    // then tries another store, and failing that goes home, or is removed if his inn no longer
    // exists.
    if (structure_table.get_stored_goods(c.target_object, c.target_serial, GOODS_ALE) <= 0) {
        if (fetch_ale(row, c)) return;
        if (!inn) {
            c.status = CHIMP_STATUS_REMOVE;
            return;
        }
        chimp_table.refresh_chimp_work_entry(row, 1);
        c.ai_status = INNKEEPER_HOME;
        c.rest_mode = 1;
        return;
    }
    c.load = 1;
    if (!inn) {
        c.status = CHIMP_STATUS_REMOVE;
        return;
    }
    // The way home is planned before any ale is taken out. If there is none he is put into the
    // dead state and the store keeps its stock.
    if (!chimp_table.chimp_move_to(row, c.work_x, c.work_y, 0)) {
        c.ai_status = AI_STATUS_DEAD;
        c.state_counter = 0;
        return;
    }
    c.ai_status = INNKEEPER_CARRYING;
    // Taken last, when the inn is known to exist and the walk is ordered, so a unit leaves the
    // store only if it is really being carried.
    structure_table.change_stored_goods(c.target_object, c.target_serial, GOODS_ALE, -1,
                                        kStoreHolds, 1);
}

void carrying(int32_t row, Chimp& c) {
    Structure* inn = inn_of(c);
    c.gfx_base = kAleWalk;
    c.anim_mode = kWalkCycle;
    // Below 151 he hurries more than on the way out: the short delay is joined by an extra step.
    if (inn && inn->counter < kHurryHome) c.base_move_delay = 1, c.extra_steps = 1;
    if (!chimp_table.chimp_is_settled(row)) return;
    // Set first as the default. If the inn still has room and fetch_ale succeeds, it replaces this
    // state; otherwise he enters the building and serves.
    c.ai_status = INNKEEPER_SERVING;
    c.load = 0;
    if (!inn) return;
    inn->counter = int16_t(inn->counter + kAleUnit);
    // From 250 the load brings the counter to 410, so he goes inside. From 100 it brings 260, and
    // he sets off for more without going in.
    if (inn->counter <= kInnFull) {
        inn->inn_word = kServing;
        if (fetch_ale(row, c)) return;
    }
    chimp_table.chimp_enter_building(row);
}

void serving(int32_t row, Chimp& c) {
    c.gfx_no = kStandingSprite;
    c.anim_mode = 0;
    Structure* inn = inn_of(c);
    if (!inn) return;
    // Written anew on every tick he serves, so it stays at 300 while he is there.
    inn->inn_word = kServing;
    if (inn->counter > kInnFull) return;
    // An inn run dry sends him out to idle, where he looks for ale between sequences. With a
    // counter from 1 to 399 he stays inside until a store can be reached.
    if (inn->counter <= 0) {
        chimp_table.chimp_leave_building(row);
        c.ai_status = INNKEEPER_IDLE;
        return;
    }
    const int32_t store = structure_table.find_storage_holding(GOODS_ALE, 1, c.player);
    // The access tile is tested while he is still inside, so he does not leave the building for a
    // store he cannot get to.
    if (store == 0 || !structure_table.check_access_tile(store, 1)) return;
    chimp_table.chimp_leave_building(row);
    fetch_ale(row, c);
}

void innkeeper_step(int32_t row, Chimp& c) {
    switch (c.ai_status) {
        case 0:
            c.gfx_base = kStandingSprite;
            c.anim_mode = kWalkCycle;
            // A fading innkeeper goes through the common first step. Otherwise he waits until
            // order_pending is set, uses it up and walks to his inn.
            if (c.fading) return first_step(c);
            if (!c.order_pending) return;
            c.order_pending = 0;
            c.ai_status = INNKEEPER_HOME;
            c.rest_mode = 1;
            return;
        case INNKEEPER_IDLE:
            return innkeeper_idle(row, c);
        case INNKEEPER_TO_ALE:
            return to_ale(row, c);
        case INNKEEPER_CARRYING:
            return carrying(row, c);
        case INNKEEPER_HOME:
            if (walked_to(row, c, c.work_x, c.work_y, false)) c.ai_status = INNKEEPER_IDLE;
            return;
        case INNKEEPER_SERVING:
            return serving(row, c);
        case AI_STATUS_CHANGE_TYPE:
            door_pass(row, c, false);
            return;
        default:
            break;
    }
    if (run_shared_state(row, kInnkeeperLooks)) return;
    c.ai_status = INNKEEPER_IDLE;
    chimp_table.stop_chimp_path(row);
}

// ---- Drunkard ----

enum : int16_t {
    DRUNKARD_STILL = 0,
    DRUNKARD_STAGGERING = 1,
    DRUNKARD_SOBERING = 2,
    DRUNKARD_SWAYING = 3,
};

constexpr int32_t kStaggerClass = 0;
constexpr int16_t kSways = 6;
constexpr auto kSway0 = spread_frames<60>(1, 16);
constexpr auto kSway1 = spread_frames<27>(1, 16);
constexpr auto kSway2 = spread_frames<49>(1, 16);
constexpr auto kDrunkStrike = open_frame_runs<12>({{1, 1, 12}});

void staggering(int32_t row, Chimp& c) {
    walking(c);
    // Each leg is planned on one tick and walked from the next. If no path can be planned he goes
    // straight to the dead state.
    if (c.rest_mode) {
        if (!chimp_table.plan_chimp_path(row, kStaggerClass, 0, 0)) {
            c.ai_status = AI_STATUS_DEAD;
            c.state_counter = 0;
            return;
        }
        // A delay from 6 to 9: a random value of 5 has low bits 1 and gives 7. It lasts for the
        // whole leg, since update_drunkard does not reset it.
        c.base_move_delay = int16_t((random_table.secondary_value & 3) + 6);
        c.rest_mode = 0;
        return;
    }
    if (chimp_table.chimp_step_idle(row)) c.ai_status = DRUNKARD_SWAYING;
}

void swaying(Chimp& c) {
    c.frame_delay = 4;
    const int32_t sway = c.idle_anim % 3;
    const bool playing =
        sway == 0
            ? play_sequence(c, kSway0, 256, 257, 1)
            : play_sequence(c, sway == 1 ? FrameTable(kSway1) : FrameTable(kSway2), 121, 129, 8);
    if (playing) return;
    // The three sways take turns, 0, 1, 2 and then 0 again, with a new staggering leg between
    // them.
    c.idle_anim = int16_t((sway + 1) % 3);
    c.anim_frame_no = 0;
    c.rest_mode = 1;
    if (++c.load < kSways) {
        c.ai_status = DRUNKARD_STAGGERING;
        return;
    }
    c.ai_status = AI_STATUS_DEAD;  // he vanishes after his sixth sway
    c.state_counter = 0;
}

void drunkard_step(int32_t row, Chimp& c) {
    switch (c.ai_status) {
        case DRUNKARD_STILL:
            return;
        case DRUNKARD_STAGGERING:
            return staggering(row, c);
        case DRUNKARD_SOBERING:
            // The change into a peasant is only requested here, through the waiting status and the
            // new type; it is not carried out in this function.
            c.status = CHIMP_STATUS_WAITING;
            c.new_type = CHIMP_PEASANT;
            c.new_status = 0;
            return;
        case DRUNKARD_SWAYING:
            return swaying(c);
        case AI_STATUS_STRIKE:
            c.frame_delay = 3;
            // One pose held: frame 1 of the table lands on sprite 1 + the facing.
            if (play_sequence(c, kDrunkStrike, -7, 1, 8)) return;
            c.anim_frame_no = 0;
            return chimp_table.resume_chimp_order_if_free(row);
        case AI_STATUS_DEAD:
            return corpse(c);
        default:
            break;
    }
    // The drunkard does not use run_shared_state, so striking and dying are handled in this
    // function. He has no death sequence: a dying status below AI_STATUS_LAST_DEATH becomes the
    // dead state at once.
    if (c.ai_status >= AI_STATUS_DYING && c.ai_status < AI_STATUS_LAST_DEATH) {
        c.ai_status = AI_STATUS_DEAD;
        c.state_counter = 0;
        return;
    }
    c.ai_status = DRUNKARD_STILL;
    chimp_table.stop_chimp_path(row);
}

// Must be true before players is indexed for the tallies, as a chimp's player can lie outside the
// seats 1 to 8.
bool seat_of(int32_t player) {
    return player >= 1 && player <= 8;
}

}  // namespace

void update_priest() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    if (seat_of(c.player)) ++players[c.player].priests_tick_count;
    c.extra_steps = 0;
    // Comes before the step, so the state machine already sees whatever status this leaves behind.
    die_if_refused_fire(row);
    priest_step(row, c);
}

void update_healer() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    // Each healer adds one on each of his updates, whatever he is doing at the time.
    if (seat_of(c.player)) ++players[c.player].disease_protection;
    c.extra_steps = 0;
    die_if_refused_fire(row);
    healer_step(row, c);
}

void update_innkeeper() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    c.colour = kInnkeeperColour;
    // The normal pace is restored before the step, which may then shorten the delay for this tick
    // only.
    c.base_move_delay = 3;
    c.extra_steps = 0;
    innkeeper_step(row, c);
}

void update_drunkard() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    if (seat_of(c.player)) ++players[c.player].special_civilians;
    // Unlike the other three, this update leaves extra_steps and the delay alone; the delay is
    // chosen leg by leg in staggering().
    c.colour = 0;
    die_if_refused_fire(row);
    drunkard_step(row, c);
}
