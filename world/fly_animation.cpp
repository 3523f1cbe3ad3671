// The per-type animation handlers: each picks the image, the translucency and the end of its
// fly. They take their row from `current_fly_row`.
#include <algorithm>
#include <array>

#include "engine/core/math_helper.h"
#include "engine/core/random_table.h"
#include "engine/gfx/sprite_bank.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "world/fly_handlers.h"
#include "world/fly_table.h"
#include "world/veg_table.h"
#include "world/world_map.h"

namespace {

// Handlers take no arguments, so this is valid inside a call made by run_fly_handler(), which sets
// the row first.
Fly& current() {
    return fly_table.rows[size_t(current_fly_row)];
}

// While a landed fly's timer runs it is lowered each tick; at 1 or less the fly fades out.
void landing_countdown(Fly& f) {
    if (!f.impact_timer) return;
    // A timer of 40, as set by step_flight(), starts the fade on the 39th call.
    if (--f.impact_timer <= 1) f.state = FLY_STATE_FADING;
}

// A fly that never had a direction fades out at once.
bool lost_direction(Fly& f) {
    if (f.facing != FACING_NONE) return false;
    f.facing = FACING_N;
    f.state = FLY_STATE_FADING;
    return true;
}

// ---- Frame tables of the flags, banners and markers -----------------------------------------

template <size_t N>
struct FrameTable {
    // Entries are picture numbers counted from 1, and 0 marks the end of the sequence. A step
    // outside the table also reads as 0, so running past the end simply finishes the sequence. The
    // tables below each keep their last entry at 0 for this.
    std::array<int32_t, N> entries{};
    int32_t at(int32_t step) const {
        return step >= 0 && step < int32_t(N) ? entries[size_t(step)] : 0;
    }
};

// One picture held for 45 steps.
constexpr FrameTable<46> kFlagCalm = [] {
    FrameTable<46> t;
    for (size_t i = 0; i < 45; ++i)
        t.entries[i] = 1;
    return t;
}();
// Holds picture 1 for five steps, then runs through 2 to 32 once.
constexpr FrameTable<37> kFlagRising = [] {
    FrameTable<37> t;
    for (size_t i = 0; i < 5; ++i)
        t.entries[i] = 1;
    for (size_t i = 0; i < 31; ++i)
        t.entries[5 + i] = int32_t(2 + i);
    return t;
}();
// Pictures 9 to 24, three times over.
constexpr FrameTable<49> kFlagWaving = [] {
    FrameTable<49> t;
    for (size_t i = 0; i < 48; ++i)
        t.entries[i] = int32_t(9 + i % 16);
    return t;
}();
constexpr FrameTable<18> kBannerCalm = [] {
    FrameTable<18> t;
    for (size_t i = 0; i < 17; ++i)
        t.entries[i] = 1;
    return t;
}();
constexpr FrameTable<17> kBannerWaving = [] {
    FrameTable<17> t;
    for (size_t i = 0; i < 16; ++i)
        t.entries[i] = int32_t(1 + i);
    return t;
}();
// Fade values plus one: a quick appearance (24 to 6), six steps at full strength, then a fade that
// quickens from steps of 1 to steps of 2. That makes 33 entries and the closing 0, which the
// assert below checks.
constexpr FrameTable<34> kMarkerFade = [] {
    FrameTable<34> t;
    size_t n = 0;
    for (int32_t v : {24, 18, 12, 6})
        t.entries[n++] = v;
    for (int32_t i = 0; i < 6; ++i)
        t.entries[n++] = 1;
    for (int32_t v = 2; v <= 16; ++v)
        t.entries[n++] = v;
    for (int32_t v = 18; v <= 32; v += 2)
        t.entries[n++] = v;
    return t;
}();
static_assert(kMarkerFade.entries[32] == 32 && kMarkerFade.entries[33] == 0);
static_assert(kFlagRising.entries[35] == 32 && kFlagWaving.entries[47] == 24);

// The next mode of a flag or banner: the wind once its sweep has passed the fly's row.
int32_t next_wind_mode(const Fly& f) {
    // The sweep repeats every 32 tile rows. With sweep at 10, row 45 (45 & 31 is 13) takes the new
    // wind and row 40 (8) keeps its mode.
    const VegWind& w = veg_table.wind;
    return (f.tile_y & 31) >= w.sweep ? w.wind_value : f.mode;
}

// A network player's flag, once the computer has taken his seat, flies wildly when his lord
// has fallen; otherwise flags follow the wind.
int32_t next_flag_mode(const Fly& f) {
    // The owner is used as an index only after is_computer_slot() has accepted it.
    if (net_session.in_network_game() && net_session.is_computer_slot(f.owner) &&
        players.records[size_t(f.owner)].lord_killed) {
        return 3;
    }
    return next_wind_mode(f);
}

// ---- The handlers -----------------------------------------------------------------------------

void animate_none() {}

void animate_arrow() {
    Fly& f = current();
    // Sixteen directions per pitch class: pitch 4 with direction 3 is picture 67 after the first.
    f.frame = f.first_frame + f.pitch * 16 + f.picture_dir;
    if (f.sub_kind && f.impact_timer) {
        f.state = FLY_STATE_TO_FREE;  // a burning arrow burns out where it lands
        return;
    }
    landing_countdown(f);
    lost_direction(f);
}

void animate_bolt() {
    Fly& f = current();
    f.frame = f.first_frame + f.pitch * 16 + f.picture_dir;
    landing_countdown(f);
    lost_direction(f);
}

void animate_spinning_stone() {
    Fly& f = current();
    if (f.impact_timer) {
        f.frame = f.first_frame;
    } else {
        // Spins through eight pictures in flight and rests on the first once landed.
        if (f.step > 7) f.step = 0;
        f.frame = f.first_frame + f.step;
    }
    landing_countdown(f);
    lost_direction(f);
}

void animate_still_missile() {
    Fly& f = current();
    f.frame = f.first_frame;
    landing_countdown(f);
    lost_direction(f);
}

void animate_puff() {
    Fly& f = current();
    f.frame = f.first_frame + f.step;
    if (f.mode == 1) f.fade = 16;
    if (f.step >= f.frame_count) f.state = FLY_STATE_TO_FREE;
}

void animate_ghost() {
    Fly& f = current();
    f.frame = f.first_frame;
    // The fade grows evenly over the ghost's life: step 8 of 16 gives 16. A frame_count of 0 is
    // kept out of the division, and such a ghost is freed on the same call.
    f.fade = int16_t(f.frame_count ? f.step * 32 / f.frame_count : 31);
    if (f.step >= f.frame_count) f.state = FLY_STATE_TO_FREE;
}

// Plays the table of the current mode to its end and only then asks for a new mode, so a change of
// wind does not cut a wave short.
void animate_flag() {
    Fly& f = current();
    auto entry = [&f] {
        if (f.mode == 0) return kFlagCalm.at(f.step);
        if (f.mode == 1) return kFlagRising.at(f.step);
        return kFlagWaving.at(f.step);
    };
    int32_t e = entry();
    // The tables start with a nonzero entry, so the second lookup yields a picture and the
    // subtraction below stays at or after first_frame.
    if (e <= 0) {
        f.step = 0;
        f.mode = int16_t(next_flag_mode(f));
        e = entry();
    }
    // Mode 3 shares the waving table but runs with a shorter delay.
    f.frame_delay = f.mode == 3 ? 1 : 3;
    f.frame = f.first_frame + e - 1;
}

void animate_banner() {
    Fly& f = current();
    auto entry = [&f] { return f.mode == 0 ? kBannerCalm.at(f.step) : kBannerWaving.at(f.step); };
    int32_t e = entry();
    if (e <= 0) {
        f.step = 0;
        f.mode = int16_t(next_wind_mode(f));
        e = entry();
    }
    f.frame = f.first_frame + e - 1;
}

void animate_brazier() {
    Fly& f = current();
    f.frame = f.first_frame + (f.step & 7);
}

void animate_heads() {
    Fly& f = current();
    // For this type random holds the tag given at spawning, not a random number.
    f.frame = f.random + 1;
    // sub_kind counts down to the next crow; the new wait is 300 to 799 calls. Spawning runs the
    // crow's own handler inside this one, which run_fly_handler() allows for.
    if (--f.sub_kind > 0) return;
    const uint32_t s = random_table.secondary_value;
    f.sub_kind = int16_t(s % 500 + 300);
    // The crows fly off toward a point within 50 tiles.
    const int32_t tx = f.x + (int32_t(s % 101) - 50) * 8;
    const int32_t ty = f.y + (int32_t((s >> 7) % 101) - 50) * 8;
    fly_table.spawn_fly(0, f.owner, 0, f.x, f.y, f.z + 50, tx, ty, 250, FLY_CROW, 0);
}

void animate_ballista_bolt() {
    Fly& f = current();
    // These pictures begin half a turn away from those of arrows and bolts, so direction 0 uses
    // picture 8 and direction 8 uses picture 0.
    f.frame = f.first_frame + f.pitch * 16 + (f.picture_dir + 8) % 16;
    landing_countdown(f);
    lost_direction(f);
}

void animate_steam() {
    Fly& f = current();
    const int32_t step = f.step;
    // The target field selects the form of steam. Form 2 lasts 200 steps; the other lasts 400, and
    // spawn_fly() starts target 1 at step 200, halfway through it.
    if (f.target == 2) {
        f.fade = int16_t(7 * step / 200 + 24);
        // The puff builds up over three pictures, 15 down to 13, then moves on from picture 11 and
        // stops at 15 from step 50.
        if (step < 12) {
            f.frame = f.first_frame - step / 4 + 15;
            f.fade = int16_t(31 - step / 4);
        } else {
            f.frame = f.first_frame + 11 + std::min(16 * step / 200, 4);
        }
        if (step >= 200) f.state = FLY_STATE_TO_FREE;
        return;
    }
    f.fade = int16_t(15 * step / 400 + 16);
    // Eight pictures counted down from 7 to 0, then a slow climb reaching 14 shortly before the
    // end.
    f.frame = step < 8 ? f.first_frame - step + 7 : f.first_frame + 15 * step / 400;
    if (step >= 400) f.state = FLY_STATE_TO_FREE;
}

// Steps from here to kCloudGone are a separate phase, far above the looping steps so the two
// cannot be confused.
constexpr int32_t kCloudDissolves = 1016;
constexpr int32_t kCloudGone = 1024;

void release_bound_cloud(Fly& f) {
    if (!f.bound_fly) return;
    // Rows are reused, so a matching serial is needed to know that the row still holds the same
    // fly. The bond also ends beyond 6 tiles.
    const Fly* by =
        f.bound_fly > 0 && f.bound_fly < kFlyRows ? &fly_table.rows[size_t(f.bound_fly)] : nullptr;
    if (!by || by->serial != f.bound_fly_serial ||
        tile_distance(f.tile_x, f.tile_y, by->tile_x, by->tile_y) > 6)
        f.bound_fly = 0;
}

// A cloud forms over steps 0 to 7, loops through steps 8 to 15, and dissolves from step 1016 to
// 1024. sub_kind counts its age and forces the last phase on the 800th call.
void animate_disease() {
    Fly& f = current();
    ++f.sub_kind;
    if (f.sub_kind > 799 && f.step < kCloudDissolves) f.step = kCloudDissolves;
    if (f.step > 15 && f.step < kCloudDissolves) f.step = 8;
    int32_t level = 0;
    if (f.step < 8) {
        f.frame = f.first_frame + 15 - f.step;
    } else if (f.step < 16) {
        // The random value shifts the loop's starting picture so that neighbouring clouds need not
        // move in unison.
        f.frame = f.first_frame + (f.random + f.step - 8) % 8;
    } else {
        // Gives pictures 8 to 15, the forming pictures in reverse order, while the level rises by
        // 4 per step up to 31.
        f.frame = f.first_frame + f.step - 1008;
        level = std::min(4 * (f.step - kCloudDissolves), 31);
    }
    // The level is stored as its complement, so 0 becomes -1 and 31 becomes -32. Smoke uses the
    // same form.
    f.fade = int16_t(~level);
    f.second_frame = int16_t(f.frame + 16);
    release_bound_cloud(f);
    if (f.step >= kCloudGone) f.state = FLY_STATE_TO_FREE;
}

void animate_cow() {
    Fly& f = current();
    if (f.impact_timer) {
        // Landed pictures 12 to 16 use steps 100 to 119, four steps each. A step left over from
        // the flight is outside that range and starts the sequence at 100.
        if (f.step < 100 || f.step > 119) f.step = 100;
        f.frame = f.first_frame + 12 + (f.step - 100) / 4;
        f.second_frame = 0;
    } else {
        if (f.step > 11) f.step = 0;
        f.frame = f.first_frame + f.step;
        f.second_frame = int16_t(f.frame + 17);
    }
    landing_countdown(f);
    lost_direction(f);
}

void animate_smoke() {
    Fly& f = current();
    f.frame = f.step + 1;
    int32_t level = 0;
    // Fades in from level 20 over 20 steps, stays at 0 for 20 more, then fades out and reaches 31
    // at step 71, when the row is freed.
    if (f.step < 20)
        level = 20 - f.step;
    else if (f.step >= 40)
        level = f.step - 40;
    level = std::clamp(level, 0, 31);
    f.fade = int16_t(~level);
    f.second_frame = int16_t(f.frame + 80);
    if (f.step >= 71) f.state = FLY_STATE_TO_FREE;
}

void animate_chips() {
    Fly& f = current();
    // Eight pictures for each of three source groups, so the numbers run from 1 to 24.
    f.frame = (f.random & 7) + (f.source % 3) * 8 + 1;
    if (f.impact_timer) {
        f.state = FLY_STATE_TO_FREE;
        return;
    }
    // From the 11th call a chip still in the air begins to fade while moving. Other states are
    // left alone so a fade already under way is not restarted.
    if (++f.sub_kind > 10 && f.state == FLY_STATE_ACTIVE) f.state = FLY_STATE_FADING_MOVING;
}

void animate_crow() {
    Fly& f = current();
    if (f.step > 11) f.step = 0;
    f.frame = f.step + f.picture_dir * 12 + 1;
    f.second_frame = int16_t(f.frame);
}

void animate_seagull() {
    Fly& f = current();
    if (f.target_z == 0) {  // resting on the water
        f.frame = f.picture_dir + 145;
        f.second_frame = int16_t(f.picture_dir + 161);
        return;
    }
    const uint32_t s = random_table.secondary_value;
    // The sign of sub_kind tells flapping from gliding: positive counts down 170 to 369 calls of
    // flapping, then a value from -10 to -59 counts up through the glide.
    if (f.sub_kind > 0) {
        if (--f.sub_kind == 0) f.sub_kind = int16_t(-int32_t(s % 50) - 10);
    } else {
        f.step = 3;  // gliding
        if (++f.sub_kind >= 0) f.sub_kind = int16_t(s % 200 + 170);
    }
    if (f.step > 7) f.step = 0;
    f.frame = f.step + f.picture_dir * 8 + 1;
    f.second_frame = int16_t(f.picture_dir + 129);
}

void animate_dust() {
    Fly& f = current();
    // A negative target is a start delay: at -5 the dust stays hidden for five calls. The impact
    // timer makes step_flight() return at once, and the step is held at 0 so the animation begins
    // from its first picture.
    if (f.target != 0) {
        ++f.target;
        f.impact_timer = 1;
        f.frame = 0;
        f.step = 0;
        return;
    }
    f.frame = f.step + 1;
    f.second_frame = int16_t(f.step + 9);
    f.fade = -1;
    if (f.step > 7) f.state = FLY_STATE_TO_FREE;
}

void animate_splash() {
    Fly& f = current();
    // Source 0 plays sixteen pictures starting at 1; other sources play eight starting at 17, for
    // which spawn_fly() sets a frame delay of 2.
    if (f.source == 0) {
        f.frame = f.step + 1;
        f.fade = int16_t(f.step * 2);
        if (f.step > 15) f.state = FLY_STATE_TO_FREE;
    } else {
        f.frame = f.step + 17;
        f.fade = int16_t(f.step * 3);
        if (f.step > 7) f.state = FLY_STATE_TO_FREE;
    }
}

void animate_debris() {
    Fly& f = current();
    f.frame = f.first_frame + (f.random & 7);
    f.fade = 0;
    if (f.impact_timer) f.state = FLY_STATE_TO_FREE;
}

// The rise and fade of an info marker; `second` is its icon's offset.
void animate_marker(int32_t second, int16_t* cooldown) {
    Fly& f = current();
    f.frame_delay = 2;
    f.frame = 1;
    const int32_t e = kMarkerFade.at(f.step);
    // The table has run out: free the row and, where a cooldown was passed, start it at 70.
    if (e <= 0) {
        f.state = FLY_STATE_TO_FREE;
        if (cooldown) *cooldown = 70;
        return;
    }
    f.fade = int16_t(e - 1);
    // From step 17 the marker moves by one unit per step. The values continue from the resting
    // ones, 22 and 50, with 21 and 51, so there is no jump.
    const bool rising = f.step > 16;
    f.marker_pos = {int16_t(rising ? 38 - f.step : 22), int16_t(second),
                    int16_t(rising ? f.step + 34 : 50), 39};
}

int16_t* owner_cooldown(const Fly& f, bool keep) {
    // Owners outside 0 to 8 have no record to point into; the marker still plays but starts no
    // cooldown.
    if (f.owner < 0 || f.owner > 8) return nullptr;
    PlayerRecord& p = players.records[size_t(f.owner)];
    return keep ? &p.keep_marker_cooldown : &p.camp_marker_cooldown;
}

void animate_keep_marker() {
    Fly& f = current();
    f.icon_gm1 = 46;
    f.icon_frame = 171;
    animate_marker(40, owner_cooldown(f, true));
}

void animate_camp_marker() {
    Fly& f = current();
    f.icon_gm1 = 46;
    // Three icons by value: 130 up to 39, 129 from 40 to 59, and 128 from 60.
    f.icon_frame = int16_t(f.marker_value > 39 ? 128 + (f.marker_value < 60) : 130);
    animate_marker(34, owner_cooldown(f, false));
}

// The trade marker keeps the icon its post gave it and centres it on the marker's line.
void animate_trade_marker() {
    const Fly& f = current();
    const int32_t image = sprite_bank.image_number(f.icon_gm1, f.icon_frame);
    // Image number 0 counts as no image, so the icon offset is then the plain 45. A height of 20
    // gives 35.
    const int32_t height = image ? sprite_bank.image_headers[size_t(image)].height : 0;
    animate_marker(45 - height / 2, nullptr);
}

}  // namespace

// clang-format off
const std::array<FlyHandler, FLY_TYPE_COUNT> fly_type_handlers = {{
    animate_none,              // 0
    animate_arrow,             // 1
    animate_spinning_stone,    // 2
    animate_spinning_stone,    // 3
    animate_still_missile,     // 4
    animate_puff,              // 5
    animate_ghost,             // 6
    animate_bolt,              // 7
    animate_boiling_oil,       // 8
    animate_fire,              // 9
    animate_flag,              // 10
    animate_flag,              // 11
    animate_flag,              // 12
    animate_banner,            // 13
    animate_brazier,           // 14
    animate_heads,             // 15
    animate_none,              // 16
    animate_none,              // 17
    animate_none,              // 18
    animate_none,              // 19
    animate_ballista_bolt,     // 20
    animate_steam,             // 21
    animate_disease,           // 22
    animate_cow,               // 23
    animate_arrow,             // 24
    animate_bolt,              // 25
    animate_smoke,             // 26
    animate_chips,             // 27
    animate_crow,              // 28
    animate_seagull,           // 29
    animate_dust,              // 30
    animate_splash,            // 31
    animate_debris,            // 32
    animate_still_missile,     // 33
    animate_fire_pot,          // 34
    animate_still_missile,     // 35
    animate_fire_pot,          // 36
    animate_ballista_bolt,     // 37
    animate_none,              // 38
    animate_none,              // 39
    animate_keep_marker,       // 40
    animate_camp_marker,       // 41
    animate_trade_marker,      // 42
    animate_trade_marker,      // 43
}};
// clang-format on

void run_fly_handler(int32_t row) {
    // Handlers can spawn flies, which calls this function again for the new row. Restoring the
    // previous row lets the outer handler and its caller carry on with their own fly.
    const int32_t saved = current_fly_row;
    current_fly_row = row;
    const int32_t type = fly_table.rows[size_t(row)].type;
    // A type outside the table runs nothing.
    if (type >= 0 && type < FLY_TYPE_COUNT) fly_type_handlers[size_t(type)]();
    current_fly_row = saved;
}
