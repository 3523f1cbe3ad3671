// The fair's jugglers and fire eaters: they wander a little about the campground, perform their
// tricks in between and vanish when the fair is over. While one of them runs the player's
// popularity shows the fair.
#include <array>

#include "behaviours/animal_states.h"
#include "behaviours/behaviour_table.h"
#include "engine/core/random_table.h"
#include "rules/players.h"
#include "structures/frame_runs.h"
#include "structures/structure_table.h"

namespace {

constexpr int16_t kFairTicks = 1999;  // a performer older than this goes at its next choice
constexpr int32_t kLongWalkClass = 2, kShortWalkClass = 1, kStopShort = 8;
constexpr int32_t kTrickDelay = 3, kDeathDelay = 2;
constexpr int32_t kPlainWalk = 1;
constexpr int16_t kProgrammeEnd = 5;
enum : int16_t { TRICK_FIRST = 2, JUGGLER_FINALE = 6 };

struct Trick {
    FrameTable table;
    int32_t base;
};
struct PerformerLooks {
    std::array<Trick, 4> tricks;  // steps 2, 3, 4, 5 (the fire eater has three)
    int32_t trick_count;
    FrameTable dying, other_death;
    int32_t dying_base, dying_end, other_base, other_end;
    int16_t walk_cycle;  // the frame cycle the tick draws the walk with
};

constexpr auto kJuggle = frame_runs<73>({{1, 18}, {1, 18}, {1, 18}, {1, 18}});
constexpr auto kJuggleShort = frame_runs<55>({{1, 18}, {1, 18}, {1, 18}});
constexpr auto kJuggleFinale = frame_runs<29>({{1, 10}, {11, 16, 3}});
constexpr auto kJugglerDeath = frame_runs<55>({{1, 24}, hold_frame(24, 30)});
constexpr auto kEatFire = frame_runs<52>({{1, 17}, {1, 17}, {1, 17}});
constexpr auto kBreatheFire = frame_runs<61>({{1, 16}, {15, 1}, {2, 16}, {15, 2}});
constexpr auto kFireEaterDeath = frame_runs<47>({{1, 16}, hold_frame(16, 30)});
const PerformerLooks kJuggler = {
    {{{kJuggle, 144}, {kJuggle, 144}, {kJuggle, 162}, {kJuggleShort, 144}}},
    4,
    kJugglerDeath,
    kJugglerDeath,
    196,
    220,
    220,
    244,
    18};
const PerformerLooks kFireEater = {
    {{{kEatFire, 128}, {kBreatheFire, 145}, {kBreatheFire, 161}, {}}},
    3,
    kFireEaterDeath,
    kJugglerDeath,
    177,
    193,
    193,
    217,
    16};

int32_t secondary() {
    return random_table.secondary_value;
}

void wander(int32_t row, Chimp& c, int32_t walk_class) {
    chimp_table.plan_chimp_path(row, walk_class, 0, 1);
    c.ai_status = AI_STATUS_WANDER;
}

// The programme: a long walk, four tricks, a short walk, one or two tricks, a short walk...
void choose(int32_t row, Chimp& c, const PerformerLooks& looks) {
    c.anim_frame_no = 0;
    c.anim_mode = 0;
    c.rest_mode = 1;
    if (c.fading) {
        start_door_fade(c, 32, -1, 0);
        c.gfx_no = 1;
        c.target_type = 0;
        return;
    }
    if (c.shot_height > kFairTicks) {
        lie_dead(c);
        return;
    }
    if (c.target_type <= 0 || c.target_type > kProgrammeEnd) {
        wander(row, c, kLongWalkClass);
        chimp_table.cut_chimp_path(row, kStopShort);
        c.target_type = 1;
    } else if (c.target_type < kProgrammeEnd) {
        const int32_t pick = looks.trick_count == 4 ? secondary() & 3 : secondary() % 3;
        c.ai_status = int16_t(TRICK_FIRST + pick);
        ++c.target_type;
    } else {
        wander(row, c, kShortWalkClass);
        c.target_type = int16_t((secondary() & 1) + 3);
    }
    random_table.next_secondary();
}

// The fade of a new performer, and of one the fair leaves behind.
void fade(Chimp& c) {
    if (!fade_over(c, 32)) return;
    c.fading = 0;
    c.ai_status = c.resume_status;
}

void perform(int32_t row, const PerformerLooks& looks) {
    Chimp& c = chimp_table[row];
    PlayerRecord& r = owner_record(c);
    ++r.non_population;
    c.extra_steps = 0;
    ++c.shot_height;    // the performer's age
    r.entertained = 1;  // the fair runs this tick
    const int16_t s = c.ai_status;
    if (s == 0) return choose(row, c, looks);
    if (s == AI_STATUS_WANDER || s == AI_STATUS_WALK) {
        c.gfx_base = kPlainWalk;
        c.anim_mode = looks.walk_cycle;
    }
    if (s == AI_STATUS_WANDER) {
        if (chimp_table.chimp_step_idle(row)) c.ai_status = 0;
        return;
    }
    if (s == AI_STATUS_WALK) {
        if (c.rest_mode && structure_table.is_row(c.target_object)) {
            c.rest_mode = 0;
            const Structure& t = structure_table[c.target_object];
            chimp_table.chimp_move_to(row, t.access_x, t.access_y, 0);
        }
        if (chimp_table.chimp_is_settled(row)) c.ai_status = 0;
        return;
    }
    if (s >= TRICK_FIRST && s < TRICK_FIRST + looks.trick_count) {
        const Trick& t = looks.tricks[size_t(s - TRICK_FIRST)];
        c.frame_delay = kTrickDelay;
        if (play_sequence(c, t.table, t.base, t.base, 1)) return;
        c.anim_frame_no = 0;
        const bool finale_next = &looks == &kJuggler && s == TRICK_FIRST + 3;
        c.ai_status = finale_next ? JUGGLER_FINALE : 0;
        return;
    }
    if (s == JUGGLER_FINALE && &looks == &kJuggler) {
        c.frame_delay = kTrickDelay;
        if (!play_sequence(c, kJuggleFinale, 180, 180, 1)) c.ai_status = 0;
        return;
    }
    if (s == AI_STATUS_CHANGE_TYPE) return fade(c);
    if (s == AI_STATUS_DEAD) {
        fade_as_corpse(c);
        return;
    }
    if (falling(c)) {
        // A performer leaves no corpse.
        const bool first = s == AI_STATUS_DYING;
        const bool more =
            first
                ? play_death(c, looks.dying, looks.dying_base, looks.dying_end, kDeathDelay)
                : play_death(c, looks.other_death, looks.other_base, looks.other_end, kDeathDelay);
        if (!more) c.status = CHIMP_STATUS_REMOVE;
        return;
    }
    c.ai_status = 0;
    chimp_table.stop_chimp_path(row);
}

}  // namespace

void update_juggler() {
    perform(current_chimp, kJuggler);
}

void update_fireeater() {
    perform(current_chimp, kFireEater);
}
