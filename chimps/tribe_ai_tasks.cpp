// The siege tasks of computer players and invaders: a lone soldier is given a tribe, an attack
// group takes up a task, and the siege finders' points become each unit's target and walk.
#include "ai/siege_ai.h"
#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"
#include "net/net_session.h"
#include "world/map_rows.h"

namespace {

// These codes are kept in a tribe's task and in a chimp's task word. TASK_ENGINEER and TASK_TUNNEL
// have no finder below; they are only stamped on a newly formed tribe.
enum : int16_t {
    TASK_HACK = 1010,
    TASK_SCALE = 1011,
    TASK_SCALE_CLIMB = 1012,
    TASK_TOWN = 1013,
    TASK_GATE = 1014,
    TASK_FILL_MOAT = 1015,
    TASK_PEOPLE = 1019,
    TASK_LORD = 1021,
    TASK_TUNNEL = 1045,
    TASK_ENGINEER = 1040,
    TASK_WIDE = 1043,
    TASK_WIDE_SIDE = 1044,
};
constexpr int16_t kEngineerTaskStep = 8, kTunnelerTaskStep = 7;
constexpr int16_t kClimbWalk = 103;
constexpr int16_t TARGET_WALL_TILE = 23;

// Returns a reference, so the seek methods store a unit's current task code through it.
int16_t& task_word(Chimp& c) {
    return c.behaviour_770;
}

bool free_to_seek(const Chimp& c) {
    return c.status == CHIMP_STATUS_ALIVE && !c.dying && !c.using_teleport && !c.on_rope;
}

// The finder of a task for one unit; false for codes without one.
bool finder_for_unit(int32_t code, SiegePointKind& kind) {
    switch (code) {
        case TASK_HACK:
            kind = SiegePointKind::hack;
            return true;
        case TASK_TOWN:
            kind = SiegePointKind::town;
            return true;
        case TASK_GATE:
            kind = SiegePointKind::gate;
            return true;
        case TASK_FILL_MOAT:
            kind = SiegePointKind::moat_to_fill;
            return true;
        case TASK_PEOPLE:
            kind = SiegePointKind::people;
            return true;
        case TASK_LORD:
            kind = SiegePointKind::lord;
            return true;
        case TASK_WIDE:
        case TASK_WIDE_SIDE:
            kind = SiegePointKind::wide;
            return true;
        // The scaling codes end here too: a unit seeking alone gets no point for them, only a
        // tribe's members do.
        default:
            return false;
    }
}

// The same for a tribe's members: the scaling tasks have their finder, the moat its own.
bool finder_for_member(int32_t code, SiegePointKind& kind) {
    switch (code) {
        case TASK_SCALE:
        case TASK_SCALE_CLIMB:
            kind = SiegePointKind::scale;
            return true;
        case TASK_FILL_MOAT:
            kind = SiegePointKind::moat;
            return true;
        default:
            return finder_for_unit(code, kind);
    }
}

// Both tiles must pass before take_target turns the target into a tile index and narrows its
// coordinates to 16 bits.
bool point_on_map(const SiegePoint& p) {
    return map_rows.is_tile_in_play_area(p.target_x, p.target_y) &&
           map_rows.is_tile_in_play_area(p.stand_x, p.stand_y);
}

void take_target(Chimp& c, const SiegePoint& p) {
    c.target_tile = map_rows.tile_index(p.target_x, p.target_y);
    c.target_x = int16_t(p.target_x);
    c.target_y = int16_t(p.target_y);
}

void note_leader_target(int32_t chimp, const SiegePoint& p) {
    const Chimp& c = chimp_table[chimp];
    Tribe* t = tribe_table.in_use(c.tribe);
    // Tribe rows are reused, so the row number alone does not prove membership; the serial must
    // match as well. Only the leader's point is recorded, so the other members' points do not
    // overwrite it.
    if (!t || t->serial != c.tribe_serial || t->leader != chimp) return;
    t->task_target = {int16_t(p.target_x), int16_t(p.target_y)};
}

// Members that are already about a job of their own are left to it.
bool busy_member(const Chimp& c, int32_t code) {
    // For this task nobody counts as busy: members already walking or attacking are sent to the
    // new target as well.
    if (code == TASK_LORD) return false;
    const int32_t s = c.ai_status;
    // The seek itself sets the two walking states, so a repeated call leaves members it has
    // already sent on their way instead of planning their routes anew.
    if (s == AI_STATUS_WALK || s == kClimbWalk || s == AI_STATUS_ATTACK_TILE) return true;
    switch (c.type) {
        case CHIMP_SPEARMAN:
            return s == 5;
        case CHIMP_ENGINEER:
            return s == 4;
        case CHIMP_LADDERMAN:
            return s == 3;
        case CHIMP_TUNNELER:
            return (s >= 2 && s <= 4) || s == 8 || s == 9;
        default:
            return false;
    }
}

}  // namespace

// Returns 1 only when a new tribe was made. Network games, players with a human in their slot and
// chimps that already have a valid tribe give 0, as does a failed allocation.
int32_t TribeTable::form_tribe_for_chimp(int32_t chimp) {
    if (!ChimpTable::valid_row(chimp) || net_session.in_network_game()) return 0;
    Chimp& c = chimp_table[chimp];
    if (net_session.slot_has_human(c.player)) return 0;
    // A link whose serial no longer matches counts as no tribe, so such a chimp may still be given
    // a new one.
    if (const Tribe* t = in_use(c.tribe); t && t->serial == c.tribe_serial) return 0;
    const int32_t row = alloc_tribe(c.player);
    if (row == 0) return 0;
    Tribe& t = rows[size_t(row)];
    t.kind = int16_t(tribe_kind_of_type(c.type));
    t.origin = 1;
    // The tribe joins the slot the siege AI is working on at this moment, so current_slot must be
    // set before the call; set_attack_group_task later finds the tribe by this number.
    t.attack_group = int16_t(siege_ai.current_slot);
    if (c.type == CHIMP_ENGINEER && c.ai_status == kEngineerTaskStep) t.task = TASK_ENGINEER;
    if (c.type == CHIMP_TUNNELER && c.ai_status == kTunnelerTaskStep) t.task = TASK_TUNNEL;
    add_chimp_to_tribe(chimp, row);
    return 1;
}

void TribeTable::set_attack_group_task(int32_t group, int32_t task) {
    for (int32_t row = 1; row < kTribeRows; ++row) {
        Tribe& t = rows[size_t(row)];
        // A tribe already on the task is passed over so that its step is not put back to 0 halfway
        // through. One whose siege_round equals the current round keeps its old task too.
        if (t.state == TRIBE_STATE_FREE || t.attack_group != group || t.task == task ||
            t.siege_round == siege_ai.round) {
            continue;
        }
        t.task = int16_t(task);
        t.step = 0;
    }
}

// Gives one unit a target and sends it there. The result 1 means that a target was taken, not that
// a walk was planned, since the outcome of the move is not checked.
int32_t TribeTable::seek_ai_task_target(int32_t chimp, int32_t code) {
    if (!ChimpTable::valid_row(chimp)) return 0;
    Chimp& c = chimp_table[chimp];
    if (!free_to_seek(c) || net_session.slot_has_human(c.player)) return 0;
    SiegePointKind kind{};
    if (!finder_for_unit(code, kind)) return 0;
    // Cleared before the search, so a unit that finds nothing is left without its old target tile.
    c.target_tile = 0;
    SiegePoint p{};
    int32_t found = siege_ai.find_point(kind, chimp, p) && point_on_map(p);
    // Nobody left to fight: the unit goes for the walls instead, and so does its tribe.
    if (!found && code == TASK_PEOPLE) {
        found = siege_ai.find_point(SiegePointKind::hack, chimp, p) && point_on_map(p);
        if (found) {
            task_word(c) = TASK_HACK;
            Tribe* t = in_use(c.tribe);
            // Only the leader switches the whole tribe; any other member changes just its own task
            // word.
            if (t && t->serial == c.tribe_serial && t->leader == chimp) t->task = TASK_HACK;
        }
    }
    if (!found) return 0;
    take_target(c, p);
    c.ai_status = AI_STATUS_WALK;
    note_leader_target(chimp, p);
    // A positive answer means no walk is needed; otherwise the unit heads for the stand tile,
    // which may differ from the target tile.
    if (chimp_table.check_chimp_at_target_tile(chimp) <= 0)
        chimp_table.chimp_move_to(chimp, p.stand_x, p.stand_y, 0);
    return 1;
}

// Here 0 means only that the tribe is not in use or its player's slot has a human. A code without
// a finder, or a search in which no member found a point, still returns 1.
int32_t TribeTable::seek_ai_task_targets(int32_t tribe, int32_t code) {
    const Tribe* t = in_use(tribe);
    if (!t || net_session.slot_has_human(t->player)) return 0;
    SiegePointKind kind{};
    if (!finder_for_member(code, kind)) return 1;
    TribeMemberWalk walk{tribe};
    for (int32_t m = next_tribe_member(walk); m != 0; m = next_tribe_member(walk)) {
        Chimp& c = chimp_table[m];
        if (!free_to_seek(c) || !c.obeys_tribe_moves || busy_member(c, code)) continue;
        SiegePoint p{};
        // A member without a usable point keeps its state and target, and the walk goes on to the
        // next one.
        if (!siege_ai.find_point(kind, m, p) || !point_on_map(p)) continue;
        c.ai_status = code == TASK_SCALE_CLIMB ? kClimbWalk : int16_t(AI_STATUS_WALK);
        // This task uses the point only as the target: the member walks to a side tile near it,
        // not to the point's stand tile. The branch leaves the task word and the tribe's noted
        // target alone, and a failed move does not remove the member.
        if (code == TASK_WIDE_SIDE) {
            take_target(c, p);
            const int32_t side = chimp_table.find_side_tile_near_target(m, c.target_tile);
            c.target_type = TARGET_WALL_TILE;
            if (side > 0 && side < kTileCount) {
                // The row has to be looked up first, because the x of a tile index can only be
                // worked out within its row.
                const int32_t y = map_rows.tile_row[size_t(side)];
                chimp_table.chimp_move_to(m, map_rows.tile_x_in_row(side, y), y, 0);
            }
            continue;
        }
        take_target(c, p);
        task_word(c) = int16_t(code);
        note_leader_target(m, p);
        // A member already at his target skips the move, and with it the removal that follows a
        // failed one.
        if (chimp_table.check_chimp_at_target_tile(m) > 0) continue;
        // One who cannot get to his point is of no use to the siege: he leaves the game.
        if (!chimp_table.chimp_move_to(m, p.stand_x, p.stand_y, 0)) c.status = CHIMP_STATUS_REMOVE;
    }
    return 1;
}
