// Mothers and children, the families of a player's houses. While the player is popular and no
// alarm is raised they live in the town: mothers stroll, visit gardens, churches and the town's
// entertainments and chat with each other; children wander, watch soldiers, follow the lord, play
// in pairs and play chase. Unhappy or alarmed, they run home and vanish into the house. Nothing
// wounds them to death, and when something kills them they vanish at once.
#include <array>

#include "behaviours/behaviour_table.h"
#include "behaviours/household_states.h"
#include "behaviours/soldier_states.h"
#include "chimps/chimp_types.h"
#include "engine/core/random_table.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/world_map.h"

namespace {

using namespace household;

// Steps with one meaning for mothers and children alike. Between them the numbers are reused: 4 is
// a chatting mother but an alarmed child, so a step can be read only together with the type.
enum : int16_t {
    FAMILY_CHOOSING = 0,
    FAMILY_RESTING = 1,  // the mother at rest, the child looking round
    FAMILY_WANDER = 120,
};

enum : int16_t {
    MOTHER_ALARMED = 2,
    MOTHER_CHATTING = 4,
    MOTHER_RUNNING_HOME = 5,
    MOTHER_GARDENS = 6,
    MOTHER_TO_CALLER = 7,
    MOTHER_CALLING = 8,
};

// The A and B steps are two pair games with the same course: one child calls, the other walks up,
// then both play.
enum : int16_t {
    CHILD_ALARMED = 4,
    CHILD_UNHAPPY = 5,
    CHILD_PLAYING_A = 6,
    CHILD_TO_CALLER_A = 7,
    CHILD_CALLING_A = 8,
    CHILD_PARTNER_A = 9,
    CHILD_PLAYING_B = 10,
    CHILD_TO_CALLER_B = 11,
    CHILD_CALLING_B = 12,
    CHILD_PARTNER_B = 13,
    CHILD_LEADING = 14,
    CHILD_FOLLOWING = 15,
    CHILD_GATHERING = 16,
    CHILD_WATCHING = 17,
    CHILD_WITH_LORD = 18,
};

constexpr int32_t kMostFamilies = 75;  // mothers and children a player keeps
constexpr int32_t kHitPoints = 60000;
constexpr int32_t kColours = 9, kGirlSet = 129, kGirlColour = 4, kBoyColour = 3;
// The stored popularity is divided by 100 first: 4999 gives 49 and sends children home, 5000 gives
// 50 and lets them stay.
constexpr int32_t kUnhappy = 50;  // popularity percent below which children go home
constexpr int32_t kRunningWalk = 129;
constexpr int16_t kChatTicks = 501;
constexpr int32_t kWatchReach = 20;
constexpr int32_t kSameHeight = 6;
constexpr int16_t kChaseGathering = 300;
// An upper bound on the leader's run counter; anything outside 1 to 20 ends the chase.
constexpr int32_t kMostChaseRuns = 20;
constexpr int32_t kWanderNear = 1, kWanderFar = 2;
constexpr int32_t SOUND_BABY = 162, SOUND_SCREAM = 183;
constexpr uint32_t kBabyPauseMs = 8000, kScreamPauseMs = 5000;

// Each run is first frame, last frame and the number of entries for each frame, and a run may
// count down. The entries must add up to the template size: 9 + 9 + 2 + 3, six runs of 3, then 7,
// make 48.
constexpr auto kMotherRest = open_frame_runs<48>({{1, 9, 1},
                                                  {9, 9, 9},
                                                  {8, 7, 1},
                                                  {6, 6, 3},
                                                  {7, 9, 1},
                                                  {8, 6, 1},
                                                  {7, 9, 1},
                                                  {8, 6, 1},
                                                  {7, 9, 1},
                                                  {8, 6, 1},
                                                  {10, 16, 1}});
constexpr auto kMotherAlarmed = open_frame_runs<16>({{1, 16, 1}});
constexpr auto kLookRound = open_frame_runs<31>({{1, 16, 1}, {15, 1, 1}});
// The two halves of a game are equally long, 22 entries here and 16 in game B, so both partners
// finish a round together.
constexpr auto kGameAFirst = open_frame_runs<22>({{1, 16, 1}, {16, 16, 6}});
constexpr auto kGameASecond = open_frame_runs<22>({{1, 1, 7}, {2, 16, 1}});
constexpr auto kGameBFirst = open_frame_runs<16>({{1, 16, 1}});
constexpr auto kGameBSecond = open_frame_runs<16>({{9, 16, 1}, {1, 8, 1}});

struct Offset {
    int8_t dx, dy;
};
// The first three places are repeated at the end because walk_beside reads four in a row from a
// start of 0 to 3 without wrapping, and so gets as far as index 6.
constexpr std::array<Offset, 7> kBesideA = {
    {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}, {1, 0}, {0, 1}, {-1, 0}}};
constexpr std::array<Offset, 4> kBesideB = {{{1, 0}, {0, 1}, {-1, 0}, {0, -1}}};

// One time stamp for all mothers, for each of the two sounds: they only pace what is heard.
uint32_t baby_stamp = 0, scream_stamp = 0;

// A choice from the secondary value moves it on, so two chimps choosing in one tick differ.
int32_t draw() {
    // The old value is returned and the table then moved on; a caller that reads secondary_value
    // afterwards sees a fresh number.
    const int32_t v = random_table.secondary_value;
    random_table.next_secondary();
    return v;
}

// In the skirmish setup mode the families_allowed flag decides; in every other mode it is whether
// enemies are near the player.
bool alarm(const Chimp& c) {
    const PlayerRecord& r = players[c.player];
    if (net_session.net_mode == NET_MODE_SKIRMISH_SETUP) return r.families_allowed == 0;
    return r.enemies_near != 0;
}

bool house_gone(const Chimp& c) {
    // The serial is compared too, so a new building in the same row does not pass for the old
    // house.
    return !structure_table.matches(c.work_structure, c.work_serial);
}

void die(Chimp& c) {
    c.ai_status = AI_STATUS_DEAD;
    // The removal in shared_step waits for this counter to pass 32, so zero gives the full fade.
    c.state_counter = 0;
}

void running(Chimp& c) {
    c.gfx_base = kRunningWalk;
    c.anim_mode = kWalkCycle;
    // family_prologue clears extra_steps every tick, so a runner has to ask for the extra step
    // again each time.
    c.extra_steps = 1;
}

void standing(Chimp& c) {
    c.anim_mode = 0;
    c.gfx_no = kStandingSprite + c.draw_facing;
}

// A walk to a structure's access tile; false when it is gone or no route leads there.
bool walk_to_structure(int32_t row, int32_t structure) {
    if (!structure_table.is_row(structure)) return false;
    const Structure& s = structure_table[structure];
    return chimp_table.chimp_move_to(row, s.access_x, s.access_y, 0) != 0;
}

// The run or walk home: on arrival the chimp goes in and vanishes. The corpse counter goes on
// from where the step's counter stood, so one that chatted long vanishes the next tick.
void going_home(int32_t row, Chimp& c) {
    // The walk is planned once, on the first tick. With the house gone or no way to it, the chimp
    // fades where it stands.
    if (c.rest_mode) {
        c.rest_mode = 0;
        if (house_gone(c) || !walk_to_structure(row, c.work_structure)) return die(c);
    }
    if (chimp_table.chimp_is_settled(row)) c.ai_status = AI_STATUS_DEAD;
}

// A walk to the chimp's tile moved by a random step of up to three tiles each way.
void run_near(int32_t row, const Chimp& other) {
    const int32_t s = random_table.secondary_value;
    // Both offsets run from -3 to 3 and come from one value. For 100: 100 % 7 is 2, giving -1, and
    // 100 / 32 is 3, giving 0.
    chimp_table.chimp_move_to(row, other.tile_x + s % 7 - 3, other.tile_y + (s / 32) % 7 - 3, 0);
    random_table.next_secondary();
}

// The first other chimp of the type and player (lowest row) that is choosing or resting and
// passes the filter.
template <typename Filter>
int32_t first_idle(int32_t row, const Chimp& c, Filter filter) {
    // The scan starts at row 1, which leaves 0 free to mean that nobody was found.
    for (int32_t r = 1, end = chimp_table.scan_end(); r < end; ++r) {
        const Chimp& o = chimp_table[r];
        if (r == row || o.status != CHIMP_STATUS_ALIVE || o.type != c.type || o.player != c.player)
            continue;
        if ((o.ai_status == FAMILY_CHOOSING || o.ai_status == FAMILY_RESTING) && filter(o))
            return r;
    }
    return 0;
}

bool partner_ready(int32_t partner) {
    // A partner who was just called still has rest_mode set and has not set off. Without that
    // test, standing still would be taken for having arrived.
    return ChimpTable::valid_row(partner) && chimp_table[partner].rest_mode == 0 &&
           chimp_table.chimp_is_settled(partner);
}

// Both partners give up their game or chat and choose again.
void both_choose_again(Chimp& c) {
    // Each partner holds the other's row, so whichever finds the meeting has failed releases both.
    c.ai_status = FAMILY_CHOOSING;
    if (ChimpTable::valid_row(c.target_chimp))
        chimp_table[c.target_chimp].ai_status = FAMILY_CHOOSING;
}

// ---- Mother ----

void mother_chooses(int32_t row, Chimp& c) {
    // Alarm is tested before the draw, so no outing begins while enemies are about.
    if (alarm(c)) {
        c.ai_status = MOTHER_ALARMED;
        return;
    }
    // Out of 22: three draws go home, three to the gardens, one to a church, one to an
    // entertainment, four stroll and three call a friend. The last seven, 15 to 21, leave her
    // resting as choosing has already set.
    const int32_t r = draw() % 22;
    const int32_t s = random_table.secondary_value;
    int32_t to = 0;
    if (r <= 2) {
        // Her house was already her last goal, so she stays at rest.
        if (c.target_object == c.work_structure) return;
        to = c.work_structure;
    } else if (r <= 5) {
        const int32_t garden = structure_table.pick_random_structure(c.player, STRUCT_GARDEN);
        if (garden == 0 || garden == c.target_object) return;
        c.target_object = int16_t(garden);
        // The load field counts the gardens of this outing, from 2 to 5: a value of 7 gives 3 + 2
        // = 5.
        c.load = int16_t((s & 3) + 2);
        c.ai_status = MOTHER_GARDENS;
        return;
    } else if (r == 6) {
        to = structure_table.pick_random_structure_of_types(c.player, STRUCT_CHURCH1,
                                                            STRUCT_CHURCH2, STRUCT_CHURCH3);
    } else if (r == 7) {
        to = structure_table.pick_random_structure_of_types(c.player, STRUCT_MAYPOLE, STRUCT_STOCKS,
                                                            STRUCT_GALLOWS);
    } else if (r <= 11) {
        // If no path can be planned she keeps the resting step.
        if (chimp_table.plan_chimp_path(row, kWanderNear, 1, 1)) c.ai_status = FAMILY_WANDER;
        return;
    } else if (r <= 14) {
        c.ai_status = MOTHER_CALLING;
        return;
    }
    // Covers three cases at once: no such building, a draw that picks nothing, and the place she
    // went to last.
    if (to == 0 || to == c.target_object) return;
    c.target_object = int16_t(to);
    c.ai_status = AI_STATUS_WALK;
}

void mother_rests(Chimp& c) {
    c.frame_delay = 3;
    const bool playing = play_sequence(c, kMotherRest, 256, 256 + 16, 1);
    // At this one point of the animation a coin toss decides on the sound, and the shared pause
    // keeps many mothers from sounding together. The random value moves on whether or not it is
    // played.
    if (frame_reached(c, 2)) {
        if ((random_table.secondary_value & 1) && speech_pause_over(baby_stamp, kBabyPauseMs))
            play_at_chimp(c, SOUND_BABY);
        random_table.next_secondary();
    }
    if (alarm(c)) {
        c.ai_status = MOTHER_ALARMED;
        // The rest is cut off in the middle, so the frame is reset for the alarmed animation to
        // start at its beginning.
        c.anim_frame_no = 0;
    } else if (!playing) {
        c.ai_status = FAMILY_CHOOSING;
    }
}

void mother_alarmed(Chimp& c) {
    c.frame_delay = 3;
    // She plays the whole fright before she runs. Nothing here or on the way home looks at the
    // alarm again, so she goes in even if it has ended.
    if (play_sequence(c, kMotherAlarmed, 272, 272 + 16, 1)) return;
    if (speech_pause_over(scream_stamp, kScreamPauseMs)) play_at_chimp(c, SOUND_SCREAM);
    c.ai_status = MOTHER_RUNNING_HOME;
    // going_home plans the route only when this flag is set.
    c.rest_mode = 1;
}

void mother_gardens(int32_t row, Chimp& c) {
    walking(c);
    if (c.rest_mode) {
        walk_to_structure(row, c.target_object);
        c.rest_mode = 0;
    }
    if (alarm(c)) {
        c.ai_status = MOTHER_ALARMED;
        return;
    }
    if (!chimp_table.chimp_is_settled(row)) return;
    // Lowered on each arrival, so the number drawn is the number of gardens visited: with 2, the
    // second arrival ends the outing.
    if (--c.load <= 0) {
        c.ai_status = FAMILY_RESTING;
        return;
    }
    const int32_t next =
        structure_table.find_next_structure_of_type(c.player, STRUCT_GARDEN, c.target_object);
    if (next == 0) {
        c.ai_status = FAMILY_RESTING;
        return;
    }
    c.target_object = int16_t(next);
    // Makes the next tick plan the walk to the garden just chosen.
    c.rest_mode = 1;
}

void mother_calls(int32_t row, Chimp& c) {
    c.frame_delay = 3;
    standing(c);
    if (c.rest_mode) {
        c.rest_mode = 0;
        // Any idle mother of the same player will do. If there is none the caller chooses again
        // instead of waiting.
        const int32_t partner = first_idle(row, c, [](const Chimp&) { return true; });
        if (partner == 0) {
            c.ai_status = FAMILY_CHOOSING;
            return;
        }
        Chimp& p = chimp_table[partner];
        p.ai_status = MOTHER_TO_CALLER;
        // Starts the partner's walk and keeps partner_ready false until she has been sent on her
        // way.
        p.rest_mode = 1;
        call_on(p, row);
        call_on(c, partner);
    }
    chimp_table.turn_chimp_toward_chimp(row, c.target_chimp);
    if (alarm(c)) {
        c.ai_status = MOTHER_ALARMED;
        return;
    }
    // The caller stands and faces her friend until the friend's walk has ended.
    if (!partner_ready(c.target_chimp)) return;
    c.ai_status = MOTHER_CHATTING;
    c.state_counter = 0;
}

void mother_to_caller(int32_t row, Chimp& c) {
    walking(c);
    if (c.rest_mode) {
        walk_up_to(row, c.target_chimp);
        c.rest_mode = 0;
    }
    if (alarm(c)) {
        c.ai_status = MOTHER_ALARMED;
        return;
    }
    if (!chimp_table.chimp_is_settled(row)) return;
    const Chimp& caller = chimp_table[c.target_chimp];
    // The walk may have ended short or the caller may have moved; more than one tile apart, there
    // is no chat and both choose again.
    if (tile_distance(c, caller.tile_x, caller.tile_y) > 1) return both_choose_again(c);
    c.ai_status = MOTHER_CHATTING;
    c.state_counter = 0;
}

void mother_step(int32_t row, Chimp& c) {
    switch (c.ai_status) {
        case FAMILY_RESTING:
            return mother_rests(c);
        case MOTHER_ALARMED:
            return mother_alarmed(c);
        case MOTHER_CHATTING:
            standing(c);
            if (ChimpTable::valid_row(c.target_chimp))
                chimp_table.turn_chimp_toward_chimp(row, c.target_chimp);
            if (alarm(c)) {
                c.ai_status = MOTHER_ALARMED;
                return;
            }
            // Each partner counts for herself, and the chat ends on the tick that brings the
            // counter to 501.
            if (++c.state_counter >= kChatTicks) c.ai_status = FAMILY_CHOOSING;
            return;
        case MOTHER_RUNNING_HOME:
            c.base_move_delay = 2;
            running(c);
            return going_home(row, c);
        case MOTHER_GARDENS:
            return mother_gardens(row, c);
        case MOTHER_TO_CALLER:
            return mother_to_caller(row, c);
        case MOTHER_CALLING:
            return mother_calls(row, c);
        // A step that no case knows is turned back into a fresh choice, and a path still under way
        // is stopped.
        default:
            c.ai_status = FAMILY_CHOOSING;
            return chimp_table.stop_chimp_path(row);
    }
}

// ---- Child ----

void child_chooses(int32_t row, Chimp& c) {
    // Unhappiness is looked at before the alarm, so a child who is both walks home and doesn't
    // run.
    if (players[c.player].popular / 100 < kUnhappy) {
        c.ai_status = CHILD_UNHAPPY;
        return;
    }
    if (alarm(c)) {
        c.ai_status = CHILD_ALARMED;
        return;
    }
    // Out of 25, the draws 0 to 2, 23 and 24 match no branch and leave the child looking round,
    // the step that choosing set beforehand.
    const int32_t r = draw() % 25;
    if (r >= 3 && r <= 6) {
        c.target_object = c.work_structure;
        c.ai_status = AI_STATUS_WALK;
    } else if ((r >= 7 && r <= 9) || r == 18) {
        if (chimp_table.plan_chimp_path(row, kWanderNear, 0, 0)) c.ai_status = FAMILY_WANDER;
    } else if (r == 10 || r == 11) {
        c.ai_status = CHILD_CALLING_A;
    } else if (r >= 12 && r <= 14) {
        // These three draws depend on the sprite set: the girl set calls for game B and the other
        // for game A.
        c.ai_status = c.sprite_set == kGirlSet ? CHILD_CALLING_B : CHILD_CALLING_A;
    } else if (r == 15 || r == 16) {
        c.ai_status = CHILD_CALLING_B;
    } else if (r == 17) {
        c.ai_status = CHILD_GATHERING;
    } else if (r == 19) {
        c.ai_status = CHILD_WATCHING;
    } else if (r >= 20 && r <= 22) {
        c.ai_status = CHILD_WITH_LORD;
        // The number of runs after the lord, 0 to 19. A value of 5000 gives 19; with 0 or 1 the
        // child stops after its first run.
        c.state_counter = int16_t((random_table.secondary_value / 256) % 20);
    }
}

void child_looks_round(Chimp& c) {
    c.frame_delay = 3;
    const bool playing = play_sequence(c, kLookRound, 640, 640 + 16, 1);
    if (alarm(c)) {
        c.ai_status = CHILD_ALARMED;
        // A resting child may have used up the flag on an earlier walk. Set again, it makes
        // going_home plan a route and not take the present spot for the house.
        c.rest_mode = 1;
        return;
    }
    if (playing) return;
    c.anim_frame_no = 0;
    // An odd value ends the looking round; an even one plays it again from the first frame.
    if (draw() & 1) c.ai_status = FAMILY_CHOOSING;
}

void child_calls(int32_t row, Chimp& c, bool game_b) {
    c.frame_delay = 3;
    standing(c);
    if (c.rest_mode) {
        c.rest_mode = 0;
        // Game A takes any idle child. Game B takes those of the girl set and, of the others, only
        // those whose random value has 1 in its low two bits.
        const int32_t partner = first_idle(row, c, [game_b](const Chimp& o) {
            return !game_b || o.sprite_set == kGirlSet || (o.random & 3) == 1;
        });
        if (partner == 0) {
            c.ai_status = FAMILY_CHOOSING;
            return;
        }
        Chimp& p = chimp_table[partner];
        p.ai_status = game_b ? CHILD_TO_CALLER_B : CHILD_TO_CALLER_A;
        p.rest_mode = 1;
        call_on(p, row);
        call_on(c, partner);
        // Both partners get the same count, so they stop in the same round. A draw of 7 gives 7 %
        // 5 + 1 = 3.
        c.state_counter = p.state_counter = int16_t(draw() % 5 + 1);
    }
    chimp_table.turn_chimp_toward_chimp(row, c.target_chimp);
    if (alarm(c)) {
        c.ai_status = CHILD_ALARMED;
        return;
    }
    // The caller takes the first half of the game; child_to_caller gives the partner the second.
    if (partner_ready(c.target_chimp)) c.ai_status = game_b ? CHILD_PLAYING_B : CHILD_PLAYING_A;
}

// The first of four places beside the caller that a walk reaches, from the child's own start
// in the list.
bool walk_beside(int32_t row, const Chimp& c, const Chimp& caller, bool game_b) {
    const size_t s = size_t(c.random) & 3;
    for (size_t i = 0; i < 4; ++i) {
        // With a start of 3 the last try reads place 6 of the longer list in game A, and wraps
        // round to place 2 of the shorter one in game B.
        const Offset o = game_b ? kBesideB[(s + i) % kBesideB.size()] : kBesideA[s + i];
        if (chimp_table.chimp_move_to(row, caller.tile_x + o.dx, caller.tile_y + o.dy, 0))
            return true;
    }
    return false;
}

void child_to_caller(int32_t row, Chimp& c, bool game_b) {
    walking(c);
    if (!ChimpTable::valid_row(c.target_chimp)) return both_choose_again(c);
    const Chimp& caller = chimp_table[c.target_chimp];
    if (c.rest_mode) {
        c.rest_mode = 0;
        // None of the four places can be reached, so the caller is released as well and doesn't
        // wait in vain.
        if (!walk_beside(row, c, caller, game_b)) return both_choose_again(c);
    }
    if (alarm(c)) {
        c.ai_status = CHILD_ALARMED;
        return;
    }
    if (!chimp_table.chimp_is_settled(row)) return;
    // Exactly one tile apart, so sharing the caller's tile is not enough, and less than 6 apart in
    // height, so a child on a wall can't play with one below it.
    const bool beside = tile_distance(c, caller.tile_x, caller.tile_y) == 1 &&
                        std::abs(c.z - caller.z) < kSameHeight;
    if (!beside) return both_choose_again(c);
    c.ai_status = game_b ? CHILD_PARTNER_B : CHILD_PARTNER_A;
}

// One round of a pair game; the two partners play opposite halves and swap each round.
void child_plays(int32_t row, Chimp& c) {
    // The step alone says which game and which half is played, so the swap at the end needs no
    // other field.
    const bool game_b = c.ai_status == CHILD_PLAYING_B || c.ai_status == CHILD_PARTNER_B;
    const bool first = c.ai_status == CHILD_PLAYING_A || c.ai_status == CHILD_PLAYING_B;
    c.frame_delay = game_b ? 5 : 3;
    if (ChimpTable::valid_row(c.target_chimp))
        chimp_table.turn_chimp_toward_chimp(row, c.target_chimp);
    if (alarm(c)) {
        c.ai_status = CHILD_ALARMED;
        c.rest_mode = 1;
        return;
    }
    const FrameTable table = game_b ? (first ? FrameTable(kGameBFirst) : FrameTable(kGameBSecond))
                                    : (first ? FrameTable(kGameAFirst) : FrameTable(kGameASecond));
    // Game A draws its halves from two sprite sets; in game B both halves use one set and differ
    // only in the order of frames.
    const int32_t base = game_b ? 505 : first ? 249 : 377;
    if (play_sequence(c, table, base, base + 8, 8)) return;
    c.anim_frame_no = 0;
    // The test is for below zero, so a count of 3 gives four rounds.
    if (--c.state_counter < 0) {
        c.ai_status = FAMILY_CHOOSING;
        return;
    }
    // Indexed by game and half: a child playing the first half of A is at 0 and becomes the
    // partner, while the partner in B is at 3 and takes the first half.
    static constexpr std::array<int16_t, 4> kOther = {CHILD_PARTNER_A, CHILD_PLAYING_A,
                                                      CHILD_PARTNER_B, CHILD_PLAYING_B};
    c.ai_status = kOther[size_t((game_b ? 2 : 0) + (first ? 0 : 1))];
}

void clear_chase_leader(const Chimp& c) {
    players[c.player].chase_leader = {0, 0};
}

// A chase leader still counts only if the row holds the same chimp, alive and a child; row 0
// stands for no leader.
bool live_child(int32_t row, int32_t serial) {
    return ChimpTable::valid_row(row) && row != 0 && chimp_table[row].serial == serial &&
           chimp_table[row].status == CHIMP_STATUS_ALIVE && chimp_table[row].type == CHIMP_CHILD;
}

void gather_chase(int32_t row, Chimp& c) {
    c.frame_delay = 3;
    // The looking round is repeated for as long as the gathering lasts.
    if (!play_sequence(c, kLookRound, 640, 640 + 16, 1)) c.anim_frame_no = 0;
    RowSerial& leader = players[c.player].chase_leader;
    if (c.rest_mode) {
        c.rest_mode = 0;
        // Each player has one chase at a time. When another child already leads, this one joins it
        // as a follower.
        if (live_child(leader.row, leader.serial) && leader.row != row) {
            call_on(c, leader.row);
            c.ai_status = CHILD_FOLLOWING;
            c.rest_mode = 1;
            return;
        }
        leader = {0, 0};
        // Asks for 4 to 11 followers and makes do with fewer if the idle children run out.
        const int32_t wanted = draw() % 8 + 4;
        int32_t followers = 0;
        while (followers < wanted) {
            const int32_t f = first_idle(row, c, [](const Chimp&) { return true; });
            if (f == 0) break;
            Chimp& follower = chimp_table[f];
            // Changing the step is also what moves the loop on: first_idle no longer sees this
            // child and returns the next one.
            follower.ai_status = CHILD_FOLLOWING;
            follower.rest_mode = 1;
            call_on(follower, row);
            ++followers;
        }
        if (followers == 0) {
            c.ai_status = FAMILY_CHOOSING;
            return;
        }
        c.state_counter = kChaseGathering;
        // Recorded only once there are followers, so a failed call leaves no leader behind.
        leader = {row, c.serial};
    }
    if (alarm(c)) {
        c.ai_status = CHILD_ALARMED;
        // The slot is emptied with the leader's going, which lets another child start a chase
        // later.
        return clear_chase_leader(c);
    }
    // The followers get 300 ticks to come together before the running starts.
    if (--c.state_counter > 0) return;
    c.ai_status = CHILD_LEADING;
    c.rest_mode = 1;
    // From 3 to 7 runs: a value of 200 gives 200 / 32 = 6, 6 % 5 = 1 and so 4.
    c.state_counter = int16_t((random_table.secondary_value / 32) % 5 + 3);
}

void lead_chase(int32_t row, Chimp& c) {
    running(c);
    if (c.rest_mode) {
        chimp_table.plan_chimp_path(row, kWanderFar, 0, 1);
        c.rest_mode = 0;
    }
    if (alarm(c)) {
        c.ai_status = CHILD_ALARMED;
        return clear_chase_leader(c);
    }
    if (!chimp_table.chimp_step_idle(row)) return;
    // One is taken off as each run ends, so a count of 4 makes four runs, with the next planned
    // through rest_mode.
    --c.state_counter;
    if (c.state_counter < 1 || c.state_counter > kMostChaseRuns) {
        c.ai_status = FAMILY_CHOOSING;
        return clear_chase_leader(c);
    }
    c.rest_mode = 1;
}

void follow_chase(int32_t row, Chimp& c) {
    running(c);
    const bool leader_here = !called_on_gone(c);
    const int16_t leader_step = leader_here ? chimp_table[c.target_chimp].ai_status : 0;
    // While the leader still gathers, the followers come without the extra step and so more
    // slowly.
    if (leader_step == CHILD_GATHERING) c.extra_steps = 0;
    if (c.rest_mode) {
        // Aims near where the leader is at this moment; each new run picks up the leader's latest
        // position.
        if (leader_here) run_near(row, chimp_table[c.target_chimp]);
        c.rest_mode = 0;
    }
    if (alarm(c)) {
        c.ai_status = CHILD_ALARMED;
        return;
    }
    if (!chimp_table.chimp_is_settled(row)) return;
    // Followers keep going only while the leader gathers or leads. Any other step of the leader,
    // or its loss, sets them free on arrival.
    if (leader_step == CHILD_LEADING || leader_step == CHILD_GATHERING)
        c.rest_mode = 1;
    else
        c.ai_status = FAMILY_CHOOSING;
}

void watch_soldier(int32_t row, Chimp& c) {
    walking(c);
    if (c.rest_mode) {
        c.rest_mode = 0;
        int32_t soldier = 0;
        // Takes the lowest row that fits, not the nearest: a living fighter of the child's own
        // player, at most 20 tiles away.
        for (int32_t r = 1, end = chimp_table.scan_end(); r < end && soldier == 0; ++r) {
            const Chimp& o = chimp_table[r];
            if (o.status == CHIMP_STATUS_ALIVE && o.dying == 0 && o.fighter &&
                o.player == c.player && tile_distance(c, o.tile_x, o.tile_y) <= kWatchReach)
                soldier = r;
        }
        if (soldier == 0) {
            c.ai_status = FAMILY_CHOOSING;
            return;
        }
        // From 25 to 74 ticks of watching.
        c.state_counter = int16_t(random_table.secondary_value % 50 + 25);
        walk_up_to(row, soldier);
    }
    if (alarm(c)) {
        c.ai_status = CHILD_ALARMED;
        return;
    }
    // The counter is touched only once the child has arrived, so the walk doesn't use up watching
    // time.
    if (chimp_table.chimp_is_settled(row) && --c.state_counter <= 0) c.ai_status = FAMILY_RESTING;
}

void with_lord(int32_t row, Chimp& c) {
    running(c);
    const RowSerial& lord = players[c.player].lord_chimp;
    // Checked every tick, since the lord may die or his row be given to another chimp while the
    // child runs.
    if (lord.row == 0 || !ChimpTable::valid_row(lord.row) ||
        chimp_table[lord.row].serial != lord.serial) {
        c.ai_status = FAMILY_CHOOSING;
        return;
    }
    if (c.rest_mode) {
        run_near(row, chimp_table[lord.row]);
        c.rest_mode = 0;
    }
    if (alarm(c)) {
        c.ai_status = CHILD_ALARMED;
        return;
    }
    if (!chimp_table.chimp_is_settled(row)) return;
    // Counts finished runs, not ticks; each further one heads for where the lord is by then.
    if (--c.state_counter <= 0)
        c.ai_status = FAMILY_CHOOSING;
    else
        c.rest_mode = 1;
}

void child_step(int32_t row, Chimp& c) {
    switch (c.ai_status) {
        case FAMILY_RESTING:
            return child_looks_round(c);
        case CHILD_ALARMED:
            c.base_move_delay = 1;
            running(c);
            return going_home(row, c);
        case CHILD_UNHAPPY:
            walking(c);
            return going_home(row, c);
        case CHILD_CALLING_A:
        case CHILD_CALLING_B:
            return child_calls(row, c, c.ai_status == CHILD_CALLING_B);
        case CHILD_TO_CALLER_A:
        case CHILD_TO_CALLER_B:
            return child_to_caller(row, c, c.ai_status == CHILD_TO_CALLER_B);
        case CHILD_PLAYING_A:
        case CHILD_PARTNER_A:
        case CHILD_PLAYING_B:
        case CHILD_PARTNER_B:
            return child_plays(row, c);
        case CHILD_GATHERING:
            return gather_chase(row, c);
        case CHILD_LEADING:
            return lead_chase(row, c);
        case CHILD_FOLLOWING:
            return follow_chase(row, c);
        case CHILD_WATCHING:
            return watch_soldier(row, c);
        case CHILD_WITH_LORD:
            return with_lord(row, c);
        default:
            c.ai_status = FAMILY_CHOOSING;
            return chimp_table.stop_chimp_path(row);
    }
}

// ---- Both ----

// Step 0: a new chimp first fades in; then the house must still stand, and the choice follows.
void choosing(int32_t row, Chimp& c) {
    c.anim_frame_no = 0;
    c.anim_mode = 0;
    // The step chosen below does its opening work, such as planning a walk or finding a partner,
    // when it sees this flag.
    c.rest_mode = 1;
    if (c.fading) {
        start_door_fade(c, 32, -1, FAMILY_CHOOSING);
        c.gfx_no = 1;
        return;
    }
    // The default if the choosers return without picking anything.
    c.ai_status = FAMILY_RESTING;
    if (house_gone(c)) return die(c);
    if (c.type == CHIMP_MOTHER) return mother_chooses(row, c);
    child_chooses(row, c);
}

// Taken off the house as the row goes: only when the house still holds it.
void leave_house(int32_t row, const Chimp& c) {
    // A house replaced since then holds other families, so its lists must not be touched.
    if (house_gone(c)) return;
    Structure& h = structure_table[c.work_structure];
    if (c.type == CHIMP_MOTHER) {
        if (h.linked_chimp == row) h.linked_chimp = 0;
        return;
    }
    for (size_t i = 0; i < h.attached.size(); ++i) {
        if (h.attached[i] != row) continue;
        // The list has no gaps: the rows behind move up together with their serials, so 5, 8, 9
        // without 8 becomes 5, 9 and a zero at the end.
        for (size_t k = i; k + 1 < h.attached.size(); ++k) {
            h.attached[k] = h.attached[k + 1];
            h.attached_serial[k] = h.attached_serial[k + 1];
        }
        h.attached.back() = 0;
        h.attached_serial.back() = 0;
        if (h.attached_count > 0) --h.attached_count;
        return;
    }
}

void shared_step(int32_t row, Chimp& c) {
    switch (c.ai_status) {
        case FAMILY_CHOOSING:
            return choosing(row, c);
        case AI_STATUS_WALK:
            walking(c);
            if (c.rest_mode) {
                walk_to_structure(row, c.target_object);
                c.rest_mode = 0;
            }
            // A mother rests after arriving, while a child goes straight on to its next choice.
            if (chimp_table.chimp_is_settled(row))
                c.ai_status = c.type == CHIMP_MOTHER ? FAMILY_RESTING : FAMILY_CHOOSING;
            return;
        case FAMILY_WANDER:
            walking(c);
            if (chimp_table.chimp_step_idle(row))
                c.ai_status = c.type == CHIMP_MOTHER ? FAMILY_RESTING : FAMILY_CHOOSING;
            return;
        case AI_STATUS_CHANGE_TYPE: {
            const int8_t step = int8_t(c.change_flag);
            c.shade = int8_t(std::clamp(c.shade + step, 0, 31));
            // Ends on the 33rd tick. Clearing the fading flag matters, because choosing would
            // otherwise start the same fade again.
            if (++c.state_counter <= 32) return;
            c.state_counter = 0;
            c.shade = 0;
            c.ai_status = c.resume_status;
            c.fading = 0;
            return;
        }
        case AI_STATUS_DEAD:
            if (c.shade < 32) ++c.shade;
            if (++c.state_counter <= 32) return;
            // The row is marked for removal and the house lets go of it in the same tick, so the
            // house doesn't keep the row of a vanished chimp.
            c.status = CHIMP_STATUS_REMOVE;
            return leave_house(row, c);
        default:
            break;
    }
    // Any way of dying is turned at once into the plain fade, before the steps of mother or child
    // are looked at.
    if (c.ai_status >= AI_STATUS_DYING && c.ai_status < AI_STATUS_LAST_DEATH) return die(c);
    if (c.type == CHIMP_MOTHER)
        mother_step(row, c);
    else
        child_step(row, c);
}

// What every tick starts with: the counts, the cap of 75, the colour and the hit points.
void family_prologue(int32_t row, Chimp& c) {
    // Only players 1 to 8 have families to count; for any other number the rest of this function
    // is skipped.
    if (c.player < 1 || c.player > 8) return;
    PlayerRecord& r = players[c.player];
    // The counts grow as the rows are updated, so the cap below falls on those updated after the
    // 75th.
    ++(c.type == CHIMP_MOTHER ? r.mothers : r.children);
    ++r.non_population;
    die_if_refused_fire(row);
    // One that is already fading is left alone; calling die on it each tick would keep resetting
    // its counter, and it would never be removed.
    if (r.mothers + r.children > kMostFamilies && c.ai_status != AI_STATUS_DEAD) die(c);
    c.extra_steps = 0;
    // The value is made unsigned first so that the remainder can't be negative. A random value of
    // 12 gives 3, which the girl set changes to 4.
    const int32_t colour = int32_t(uint32_t(c.random) % kColours);
    c.colour = colour == kBoyColour && c.sprite_set == kGirlSet ? kGirlColour : colour;
    // Filled up again every tick, so damage never adds up.
    c.hps = kHitPoints;
}

}  // namespace

void update_mother() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    // Comes first because it may already have put the chimp into the dead step, which shared_step
    // then acts on in the same tick.
    family_prologue(row, c);
    shared_step(row, c);
}

// The child's steps are told apart from the mother's by the chimp's type.
void update_child() {
    update_mother();
}
