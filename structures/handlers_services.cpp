// The buildings that serve people without a production chain of their own: the inn, which serves
// ale and sends drunkards out after a bout; the healer's; the trading post, whose stall opens
// while the trader does business; the guilds, churches and wells.
#include <array>

#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/handler_parts.h"
#include "structures/handler_shape.h"
#include "structures/phase_runner.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/world_map.h"

namespace {

// ---- Inn ----
constexpr std::array<int8_t, 120> kInnQuiet = spread_run<120>(32, 46);
constexpr std::array<int8_t, 123> kInnBout = spread_run<123>(38, 55);
constexpr std::array<int8_t, 70> kInnkeeperServing = spread_run<70>(56, 71);
// Frames 1 to 31 and back down.
constexpr std::array<int8_t, 62> kInnDrinkers = [] {
    // Entries 0 to 30 climb from 1 to 31, entry 31 is 30 again and entry 60 is back at 1, which
    // leaves index 61 for the end mark.
    std::array<int8_t, 62> t{};
    for (int32_t i = 0; i < 61; ++i)
        t[size_t(i)] = int8_t(i < 31 ? 1 + i : 61 - i);
    t[61] = -1;
    return t;
}();
constexpr int32_t kInnkeeperServingStep = 5;

// ---- Healer: the healer at work, then 28 steps of nothing before he starts again ----
constexpr std::array<int8_t, 77> kHealerFrames = [] {
    std::array<int8_t, 77> t{};
    // The three runs below take 24, 9 and 15 entries, so i stops at 48 and the zeros of the empty
    // array follow.
    size_t i = 0;
    for (int32_t f = 17; f <= 40; ++f)
        t[i++] = int8_t(f);
    for (int32_t f = 32; f <= 40; ++f)
        t[i++] = int8_t(f);
    for (int32_t f = 1; f <= 15; ++f)
        t[i++] = int8_t(f);
    t[76] = -1;  // entries 48..75 stay 0: no frame drawn
    return t;
}();
constexpr int16_t kHealerAtHome = 2;

// ---- Trading post ----
constexpr std::array<int8_t, 88> kStallFrames = spread_run<88>(1, 20);
constexpr int16_t kFadeOut = 32;
constexpr int32_t kTraderDone = 2;
constexpr size_t kTraderStateWord = 5;

// ---- Oil smelter: engineers bring pitch (phases 2 to 5) and fill pots (6 to 8) ----
enum SmelterPhase : int16_t {
    SMELTER_START = 0,
    SMELTER_IDLE = 1,
    SMELTER_PITCH_IN = 2,
    SMELTER_PITCH_FADE_IN = 3,
    SMELTER_POURING = 4,
    SMELTER_PITCH_FADE_OUT = 5,
    SMELTER_FILL_FADE_IN = 6,
    SMELTER_FILLING = 7,
    SMELTER_FILL_FADE_OUT = 8,
};
constexpr std::array<int8_t, 34> kSmelterHold = spread_run<34>(1, 1);
constexpr std::array<int8_t, 67> kSmelterPour = spread_run<67>(1, 29);
constexpr std::array<int8_t, 34> kSmelterFill = spread_run<34>(1, 32);
constexpr std::array<int8_t, 34> kSmelterFire = spread_run<34>(1, 8);
constexpr std::array<int8_t, 67> kSmelterSplash = spread_run<67>(1, 16);
constexpr std::array<int8_t, 21> kSmelterBubbles = spread_run<21>(1, 5);
constexpr int32_t kPitchPouredStep = 28;
constexpr int16_t kEngineerAtPot = 9;

// Also serves as the test of whether the damage is already showing, see tick_church3.
constexpr int32_t kDamagedChurchGraphic = 287;
constexpr int32_t kDamagedChurchMission = 7;

bool has_worker(const Structure& s) {
    return chimp_table.valid_row(s.worker[0]);
}

// Gives -1 without a worker, which matches none of the steps compared with it, so callers need no
// check of their own.
int32_t worker_step(const Structure& s) {
    return has_worker(s) ? chimp_table[s.worker[0]].ai_status : -1;
}

// drawn_look remembers the door state the tiles were last drawn with, so they are redrawn only on
// a change. Call it after worker_inside is settled for the tick.
void refresh_door_look(Structure& s) {
    if (s.worker_inside == s.drawn_look) return;
    world_map.refresh_structure_tiles(current_structure);
    s.drawn_look = s.worker_inside;
}

// A negative step_size leaves the building's own value alone, while 0 is a real value and is
// written. layers_on is only ever cleared here, not set.
void tick_simple_service(int32_t step_size, bool layers_off) {
    register_structure(current_structure);
    Structure& s = structure_table[current_structure];
    s.work_state = 0;
    if (step_size >= 0) s.step_size = int16_t(step_size);
    if (layers_off) s.layers_on = 0;
    wave_owner_flag(s);
}

}  // namespace

// The inn is open while it has an innkeeper and either ale (counter) or a bout under way
// (inn_word). Drawing comes first and the ale is used up afterwards, so the tick that takes the
// last unit still shows an open inn and the door closes on the next one.
void tick_inn() {
    Structure& s = structure_table[current_structure];
    s.work_state = 1;
    s.anim_frame = 0;
    s.layers_on = 0;
    s.step_size = 1;
    register_structure(current_structure);
    const bool innkeeper = has_worker(s);
    s.worker_inside = innkeeper && (s.counter > 0 || s.inn_word > 0) ? 1 : 0;
    structure_table.step_door_fade(current_structure);
    if (s.worker_inside != 0) {
        const bool stepped = s.stepped != 0;
        s.layers_on = 1;
        s.layer_frame[0] = 0;
        // Both crowd tables run on layer_counter[1], so a bout starts from the step the quiet loop
        // had reached.
        s.layer_frame[1] = s.inn_word > 0 ? loop_layer(kInnBout, s.layer_counter[1], stepped)
                                          : loop_layer(kInnQuiet, s.layer_counter[1], stepped);
        s.layer_frame[2] = worker_step(s) == kInnkeeperServingStep
                               ? loop_layer(kInnkeeperServing, s.layer_counter[2], stepped)
                               : 0;
        s.layer_frame[3] = 0;
        // The bout counts down only in this open branch, so it stands still while there is no
        // innkeeper. The drinkers are drawn after the countdown, on its last tick too.
        if (s.inn_word > 0) {
            // The bout is over: the drinkers stagger out.
            if (--s.inn_word == 0) players.spawn_drunkards_at_inn(current_structure);
            s.layer_frame[3] = loop_layer(kInnDrinkers, s.layer_counter[3], stepped);
        }
    } else {
        // Clearing the counters along with the frames makes all four layers start from the
        // beginning when the inn opens again.
        s.work_state = 0;
        s.layer_frame.fill(0);
        for (size_t i = 0; i < 4; ++i)
            s.layer_counter[i] = 0;
    }
    // The owner indexes the player table, so a row outside it must skip the whole ale account.
    if (s.owner >= 0 && s.owner < kPlayerRows) {
        PlayerRecord& owner = players[s.owner];
        // counter2 counts ticks towards the next unit and moves only with both ale and innkeeper.
        // With an ale_rate of 3 it goes 1, 2, 3, then a unit is taken and it returns to 0.
        if (s.counter > 0 && innkeeper && ++s.counter2 >= owner.ale_rate) {
            s.counter2 = 0;
            --s.counter;
        }
        // The ale is tested again because the lines above may have taken the last unit; that tick
        // then adds no coverage. The inn itself is counted below even when it is dry or unmanned.
        if (s.counter > 0 && innkeeper) ++owner.ale_coverage;
        ++owner.inns;
    }
    refresh_door_look(s);
    wave_owner_flag(s);
}

// The animation runs only while the healer's ai_status says he is at home. When he is away the
// step is held at 0, so his next round starts at the top of the table.
void tick_healer() {
    Structure& s = structure_table[current_structure];
    s.work_state = 0;
    register_structure(current_structure);
    const bool at_home = worker_step(s) == kHealerAtHome;
    s.worker_inside = at_home ? 1 : 0;
    s.work_state = at_home ? 1 : 0;
    if (!at_home) s.anim_step = 0;
    structure_table.step_door_fade(current_structure);
    s.step_size = 1;
    // Unlike most tables, an entry of 0 here is a step without a frame; only the mark ends it.
    if (s.anim_step < 0 || s.anim_step >= int32_t(kHealerFrames.size()) ||
        kHealerFrames[size_t(s.anim_step)] < 0) {
        // The end mark is never drawn: the step returns to 0 first, so the lookup below gives 17,
        // the first frame, in the same tick. cycle_done stays 1 for this tick only.
        s.anim_step = 0;
        ++s.work_cycles;
        s.cycle_done = 1;
    } else {
        s.cycle_done = 0;
    }
    s.anim_frame = kHealerFrames[size_t(s.anim_step)];
    refresh_door_look(s);
    wave_owner_flag(s);
}

// The stall opens while the trader has done his business, fading in, and fades out once it
// closes after a round of its animation.
void tick_tradepost() {
    register_structure(current_structure);
    Structure& s = structure_table[current_structure];
    s.work_state = 0;
    s.step_size = 1;
    s.layers_on = 0;
    // While a game is being set up the stall simply stands open, whatever the trader's state.
    if (game_session.game_mode == GAME_MODE_SETUP_GAME) {
        s.worker_inside = 1;
        s.work_state = 1;
    } else if (players.game_state.trader_words[kTraderStateWord] == kTraderDone) {
        s.work_state = 1;
        // Runs only on the tick the stall opens. Clearing work_cycles is what makes the shade
        // count down from 31 below; doing it every tick would stop a finished round from being
        // noticed.
        if (s.worker_inside == 0) {
            s.worker_inside = 1;
            s.anim_frame = 0;
            s.shade = 31;
            s.work_cycles = 0;
        }
    } else {
        if (s.worker_inside != 0) {
            s.worker_inside = 0;
            s.shade = 1;
        }
        // A closing stall must go on working until its fade is over.
        if (s.shade >= 1 && s.shade <= 31) s.work_state = 1;
    }
    structure_table.step_door_fade(current_structure);
    refresh_door_look(s);
    // Here 0 ends the table as well as the mark, unlike the healer's, and frame 1 is shown in its
    // place.
    if (s.anim_step < 0 || s.anim_step >= int32_t(kStallFrames.size()) ||
        kStallFrames[size_t(s.anim_step)] <= 0) {
        s.anim_step = 0;
        ++s.work_cycles;
        s.cycle_done = 1;
        s.anim_frame = 1;
    } else {
        s.cycle_done = 0;
        s.anim_frame = kStallFrames[size_t(s.anim_step)];
    }
    // work_cycles picks the direction: the shade falls while no round has been finished and rises
    // afterwards. A closing stall with a round behind it climbs 1, 2, 3 and so on to 32, where it
    // is held and the work stops. A shade of 0 is left alone.
    if (s.shade > 0) {
        s.shade = int16_t(s.work_cycles != 0 ? s.shade + 1 : s.shade - 1);
        if (s.shade > 31) {
            s.shade = kFadeOut;
            s.work_state = 0;
        }
    }
    wave_owner_flag(s);
}

// Each tick runs one phase of the cauldron and then draws the fire and the surface from the pitch
// that is left. A change of phase takes effect on the next tick. No case here leaves SMELTER_IDLE
// or enters SMELTER_FILL_FADE_IN, so work_phase must be set from elsewhere to begin a filling.
void tick_oil_smelter() {
    register_structure(current_structure);
    Structure& s = structure_table[current_structure];
    s.layers_on = 1;
    s.cycle_done = 0;
    s.workers_present = 0;
    s.worker_inside = 1;
    s.layer_counter[4] ^= 1;
    const bool stepped = s.stepped != 0;
    // Reads the phase's table at the step; true at its end mark.
    const auto show = [&s]<size_t N>(const std::array<int8_t, N>& table, int32_t base) {
        // A step outside the table counts as its end. In that case anim_frame keeps its last
        // value.
        if (s.anim_step < 0 || s.anim_step >= int32_t(N) || table[size_t(s.anim_step)] < 0)
            return true;
        s.anim_frame = base + table[size_t(s.anim_step)];
        return false;
    };
    const auto next = [&s](int16_t phase) {
        // The step must go back to 0 with the phase, or the next table would be entered part way
        // through.
        s.work_phase = phase;
        s.anim_step = 0;
    };
    int32_t& pitch = s.goods[GOODS_PITCH];
    switch (s.work_phase) {
        case SMELTER_START:
            s.anim_frame = 0;
            next(SMELTER_PITCH_IN);
            break;
        case SMELTER_IDLE:
            s.anim_step = 0;
            s.anim_frame = 0;
            break;
        case SMELTER_PITCH_IN:
            s.anim_frame = 1;
            s.shade = 31;
            next(SMELTER_PITCH_FADE_IN);
            break;
        case SMELTER_PITCH_FADE_IN:
            // The single | is deliberate in effect: both sides run every tick, so the shade is
            // counted even when the table has ended. From 31 the fade takes 31 ticks, unless the
            // table ends sooner.
            if (show(kSmelterHold, 32) | (--s.shade <= 0)) next(SMELTER_POURING);
            break;
        case SMELTER_POURING:
            // anim_step can stay on one value for several ticks; without the stepped test a single
            // load would be counted as pitch more than once. Setting layer_phase[0] starts the
            // splash drawn below.
            if (stepped && s.anim_step == kPitchPouredStep) {
                s.layer_phase[0] = 1;
                s.layer_counter[1] = 0;
                ++pitch;
            }
            if (show(kSmelterPour, 32)) next(SMELTER_PITCH_FADE_OUT);
            break;
        case SMELTER_PITCH_FADE_OUT:
        case SMELTER_FILL_FADE_OUT:
            // Both fade-outs share this case and differ only in their frame base. The shade stops
            // at 31, the value the next fade-in counts down from.
            if (show(kSmelterHold, s.work_phase == SMELTER_PITCH_FADE_OUT ? 32 : 0) |
                (++s.shade > 30)) {
                next(SMELTER_IDLE);
                s.cycle_done = 1;
            }
            break;
        case SMELTER_FILL_FADE_IN:
            if (show(kSmelterHold, 0) | (--s.shade <= 0)) next(SMELTER_FILLING);
            break;
        case SMELTER_FILLING:
            if (stepped && s.anim_step == 10) play_structure_sound(99, s);
            if (stepped && s.anim_step == 13) play_structure_sound(202, s);
            if (show(kSmelterFill, 0)) {
                next(SMELTER_FILL_FADE_OUT);
                if (pitch > 0) --pitch;
                // The engineer waiting at the cauldron leaves with his pot full.
                const int32_t engineer = s.smelter_word;
                // smelter_word is only a row number, so the chimp's type and step are checked
                // before he is given a load.
                if (chimp_table.valid_row(engineer) &&
                    chimp_table[engineer].type == CHIMP_ENGINEER &&
                    chimp_table[engineer].ai_status == kEngineerAtPot)
                    chimp_table[engineer].load = 1;
            }
            break;
        default:
            next(SMELTER_IDLE);
            break;
    }
    // Pitch in the cauldron moves the fire on by 8 frames: a table entry of 3 gives 64 when empty
    // and 72 otherwise.
    s.layer_frame[0] =
        61 + loop_layer(kSmelterFire, s.layer_counter[0], true) + (pitch > 0 ? 8 : 0);
    if (s.layer_phase[0] == 1) {
        if (s.layer_counter[1] == 1) play_structure_sound(98, s);
        // The splash is over when its counter falls, which means the loop has wrapped to the
        // start. The old value has to be saved before loop_layer moves the counter.
        const int32_t before = s.layer_counter[1];
        s.layer_frame[1] = 122 + loop_layer(kSmelterSplash, s.layer_counter[1], true);
        if (s.layer_counter[1] < before) s.layer_phase[0] = 0;
    } else if (pitch <= 0) {
        s.layer_frame[1] = 0;
    } else {
        // Each unit of pitch raises the surface by five frames: 1 gives 77, 7 gives 107, 8 gives
        // 112, and from 9 on it stays at 117.
        const int32_t level = pitch <= 7 ? 72 + 5 * pitch : pitch == 8 ? 112 : 117;
        s.layer_frame[1] = level + loop_layer(kSmelterBubbles, s.layer_counter[1], true);
    }
    // A drawn_look of -1 asks for one redraw of the tiles; setting it to 0 keeps that from
    // repeating.
    if (s.drawn_look == -1) {
        world_map.refresh_structure_tiles(current_structure);
        s.drawn_look = 0;
    }
    // The step timer moves the tables on only while the building works: from an engineer's call
    // until the cauldron is idle again.
    s.work_state = s.work_phase == SMELTER_IDLE ? 0 : 1;
    s.step_size = 1;
    wave_owner_flag(s);
}

// Passing -1 keeps whatever step_size the building already has.
void tick_guild_or_church() {
    tick_simple_service(-1, false);
}

void tick_tunnellers_guild() {
    tick_simple_service(1, true);
}

// A step_size of 0 is written here, not skipped.
void tick_well() {
    tick_simple_service(0, false);
}

// In one campaign mission the third church shows its damage once it is worn down to three
// tenths.
void tick_church3() {
    tick_simple_service(-1, false);
    Structure& s = structure_table[current_structure];
    if (game_session.game_mode != GAME_MODE_COMBAT_CAMPAIGN ||
        game_session.current_mission != kDamagedChurchMission)
        return;
    // Whole-number arithmetic: with a maximum of 1000 the damage shows at 300 and not at 301, and
    // a maximum of 25 gives a limit of 7.
    if (s.hit_points > s.max_hit_points * 3 / 10) {
        s.church_word = 0;
        return;
    }
    // Both must hold to skip the redraw, so the damaged graphic is put back if something else has
    // replaced it.
    if (s.church_word != 0 && s.graphic == kDamagedChurchGraphic) return;
    s.church_word = 1;
    s.graphic = kDamagedChurchGraphic;
    world_map.refresh_structure_tiles(current_structure);
}
