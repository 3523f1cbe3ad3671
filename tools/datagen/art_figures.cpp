// Palette images: chimps, animals, siege engines, trees, plants, structure overlays and flags.
// Their clothes, saddles and flags use the player band of the palettes, so every player's
// units show in that player's colour.
#include <cstring>
#include <string_view>

#include "tools/datagen/art.h"

namespace {

// Screen directions of the eight facings (0 up the screen, clockwise), and of 16 directions
// (x64).
constexpr int FACING_DX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int FACING_DY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
constexpr int SIN16[16] = {0, 24, 45, 59, 64, 59, 45, 24, 0, -24, -45, -59, -64, -59, -45, -24};
constexpr int COS16[16] = {64, 59, 45, 24, 0, -24, -45, -59, -64, -59, -45, -24, 0, 24, 45, 59};

// Walk cycle: a swing of -3..3 over 16 steps.
constexpr int SWING[16] = {0, 1, 2, 3, 3, 2, 1, 0, 0, -1, -2, -3, -3, -2, -1, 0};

bool label_is(const SpriteFileInfo& info, std::string_view what) {
    return std::string_view(info.label).find(what) != std::string_view::npos;
}

enum class Pose { walk, carry, work, sit, die };

enum class PotLook { none, held, pouring };

// What a carrying figure has on his shoulder: by default a block in the file's colour.
enum class Load { plain, wheat, flour, carcass, meat };

struct PersonFrame {
    Pose pose;
    int facing, step, progress;  // progress 0..23 for dying
    PotLook pot = PotLook::none;
    Load load = Load::plain;
    bool aiming = false;  // a bow drawn with its arrow nocked
};

// The ladderman's raised ladder, one frame a facing.
constexpr int kStandingLadderFirst = 161;
// The priest's blessing, eight directions a frame.
constexpr int kBlessFirst = 129, kBlessLast = 256;
// The hunter's shot and, after it, his strike.
constexpr int kHunterShotFirst = 777, kHunterStrikeFirst = 969;
// The engineer's frames with his pot of oil: walking with it, standing with it, pouring it.
constexpr int kPotWalkFirst = 501, kPotHoldLast = 608, kPourFirst = 617, kPourLast = 744;

// Frames inside the file's deaths show the figure falling; where a file's deaths are not known,
// its last frames do.
bool dying_frame(const SpriteFileInfo& info, int s, int& progress) {
    constexpr int kWalkFrames = 128;  // 16 steps in 8 facings, from frame 1
    int first = info.death_first, last = info.death_last;
    if (first == 0) first = info.frames - std::max(24, info.frames / 16) + 1, last = info.frames;
    // A file that holds little more than its walk (the ghost's, the trader's) has no fall of its
    // own: the frames it walks in stay upright.
    first = std::max(first, kWalkFrames + 1);
    if (s < first || s > last) return false;
    progress = (s - first) % 24;
    return true;
}

// The peasant's campground sets are drawn in four directions (base + frame x 4 + direction):
// standing up and sitting down (frames 1..12 from 125, seated from frame 8 on), performing
// (from 177) and standing alone (from 237), and his arrival at the keep door (from 341).
bool peasant_frame(int s, PersonFrame& out) {
    struct Set {
        int base, frames;
        bool sits;
        Pose pose;
    };
    constexpr Set kSets[] = {{125, 12, true, Pose::walk},
                             {177, 16, false, Pose::work},
                             {237, 16, false, Pose::walk},
                             {341, 12, false, Pose::work}};
    constexpr int kSeatedFrom = 8;
    for (const Set& set : kSets) {
        const int frame = (s - set.base) / 4, d = (s - set.base) % 4;
        if (s <= set.base + 3 || frame > set.frames) continue;
        const bool seated = set.sits && frame >= kSeatedFrom;
        out = {seated ? Pose::sit : set.pose, d * 2, set.pose == Pose::work ? frame : 0, 0};
        return true;
    }
    return false;
}

PersonFrame person_frame(const SpriteFileInfo& info, int s) {
    int progress = 0;
    if (dying_frame(info, s, progress)) return {Pose::die, (s - 1) % 8, 0, progress};
    PersonFrame campground{};
    if (label_is(info, "PEASANT") && peasant_frame(s, campground)) return campground;
    const int block = (s - 1) / 128;
    const PersonFrame f{Pose::walk, (s - 1) % 8, ((s - 1) % 128) / 8, 0};
    if (label_is(info, "ENGINEER")) {
        if (s >= kPotWalkFirst && s <= kPotHoldLast)
            return {Pose::walk, f.facing, s < 593 ? f.step : 0, 0, PotLook::held};
        if (s >= kPourFirst && s <= kPourLast)
            return {Pose::work, f.facing, (s - kPourFirst) / 8, 0, PotLook::pouring};
    }
    // The miller carries wheat (from 129) and flour (from 257); the hunter stalks (129), carries
    // the carcass (257) and the meat (385), runs to the kill (513) and shoots (from 769).
    if (label_is(info, "MILLER") && block >= 1 && block <= 2)
        return {Pose::carry, f.facing,      f.step,
                0,           PotLook::none, block == 1 ? Load::wheat : Load::flour};
    if (label_is(info, "HUNTER")) {
        if (block == 1 || block == 4) return f;
        if (block == 2 || block == 3)
            return {Pose::carry, f.facing,      f.step,
                    0,           PotLook::none, block == 2 ? Load::carcass : Load::meat};
        if (s >= kHunterShotFirst && s < kHunterStrikeFirst)
            return {Pose::walk, f.facing, 0, 0, PotLook::none, Load::plain, true};
    }
    // The priest's blessing (from 129, eight directions) raises his cross; he carries nothing.
    if (label_is(info, "PRIEST") && s >= kBlessFirst && s <= kBlessLast)
        return {Pose::work, f.facing, (s - kBlessFirst) / 8, 0};
    if (block == 0) return f;
    return {block % 2 ? Pose::carry : Pose::work, f.facing, f.step, 0};
}

// The standing ladder, leaning toward the wall it stands against (its frame's facing): two rails
// and their rungs, taller than a man.
void draw_standing_ladder(Canvas8& c, int facing) {
    const int dx = FACING_DX[facing], dy = FACING_DY[facing];
    const int foot = c.height - 4, top = 1;
    const int lean = dx * 7 + (dx == 0 ? 0 : 0), spread = dx == 0 ? 5 : 3;
    const int x0 = c.width / 2 - lean / 2, x1 = x0 + lean;
    const uint8_t rail = ramp_index(RAMP_WOOD, 4), rung = ramp_index(RAMP_WOOD, 6);
    const uint8_t shade = ramp_index(RAMP_WOOD, 1);
    for (int side = -1; side <= 1; side += 2) {
        c.thick_line(x0 + side * spread, foot, x1 + side * spread, top, 2, rail);
        c.line(x0 + side * spread + 1, foot, x1 + side * spread + 1, top, shade);
    }
    for (int y = foot - 4; y > top + 1; y -= 5) {
        const int x = x0 + lean * (foot - y) / std::max(1, foot - top);
        c.line(x - spread, y, x + spread, y, rung);
    }
    if (dy > 0)
        c.fill_rect(x1 - spread, top, 2 * spread + 1, 1, shade);  // its top against the wall
}

// A load on the shoulder: a sheaf of wheat, a white sack of flour, a deer's carcass, a side of
// meat, or a block in the file's colour.
void draw_shoulder_load(Canvas8& c, int cx, int body_top, Load load) {
    const int y = body_top - 5;
    // Slung over the right shoulder, so that the head does not hide it.
    const int sx = cx + 5;
    switch (load) {
        case Load::wheat:
            c.thick_line(sx - 4, y + 6, sx + 3, y - 5, 3, ramp_index(RAMP_STRAW, 5));
            for (int k = 0; k < 4; ++k)
                c.set(sx + 2 + k % 2, y - 6 + k, ramp_index(RAMP_GOLD, 6));
            c.fill_rect(sx - 1, y, 3, 1, ramp_index(RAMP_STRAW, 2));  // the band
            return;
        case Load::flour:
            c.fill_ellipse(sx, y + 1, 6, 7, ramp_index(RAMP_BLACK, 1));
            c.fill_ellipse(sx, y + 1, 5, 6, ramp_index(RAMP_WHITE, 6));
            c.fill_rect(sx - 1, y - 5, 3, 2, ramp_index(RAMP_WHITE, 3));  // the tied neck
            c.line(sx - 3, y + 4, sx + 3, y + 4, ramp_index(RAMP_WHITE, 3));
            return;
        case Load::carcass:
            c.fill_ellipse(cx, y + 1, 9, 3, ramp_index(RAMP_WOOD, 4));
            c.line(cx - 8, y + 3, cx - 10, y + 8, ramp_index(RAMP_WOOD, 2));
            c.line(cx + 6, y + 3, cx + 8, y + 8, ramp_index(RAMP_WOOD, 2));
            c.fill_ellipse(cx + 10, y - 1, 2, 2, ramp_index(RAMP_WOOD, 3));  // the head
            return;
        case Load::meat:
            c.fill_ellipse(sx, y + 1, 4, 3, ramp_index(RAMP_RED, 4));
            c.fill_rect(sx - 1, y, 3, 1, ramp_index(RAMP_WHITE, 5));  // the bone
            return;
        case Load::plain:
            break;
    }
    c.fill_rect(cx - 6, y, 12, 5, ramp_index(RAMP_MAIN, 4));
    c.frame_rect(cx - 6, y, 12, 5, ramp_index(RAMP_MAIN, 1));
}

// A ladder carried on the shoulder along the way the man walks.
void draw_carried_ladder(Canvas8& c, int cx, int y, int dx, int dy) {
    const int half = dx != 0 ? 13 : 4, rise = dx != 0 ? -dy * 2 : 7;
    const uint8_t rail = ramp_index(RAMP_WOOD, 4), rung = ramp_index(RAMP_WOOD, 6);
    c.thick_line(cx - half * (dx ? dx : 1), y + rise, cx + half * (dx ? dx : 1), y - rise, 2, rail);
    c.line(cx - half * (dx ? dx : 1), y + rise - 3, cx + half * (dx ? dx : 1), y - rise - 3, rail);
    for (int k = -half + 2; k < half; k += 4) {
        const int x = cx + k * (dx ? dx : 1), yy = y - rise * k / std::max(1, half);
        c.line(x, yy, x, yy - 3, rung);
    }
}

// The engineer's iron pot of boiling oil, held before him; tipped while he pours, with the oil
// running out of it toward the wall's foot.
void draw_oil_pot(Canvas8& c, int x, int y, int dx, bool pouring, int step) {
    const uint8_t iron = ramp_index(RAMP_IRON, 3), rim = ramp_index(RAMP_IRON, 6);
    const uint8_t oil = ramp_index(RAMP_BLACK, 1), glow = ramp_index(RAMP_FIRE, 6);
    const int tip = pouring ? (dx >= 0 ? 1 : -1) : 0;
    c.fill_ellipse(x, y, 5, 4, iron);
    c.line(x - 5 + tip * 2, y - 3 - tip, x + 5 + tip * 2, y - 3 + tip, rim);
    c.fill_rect(x - 3, y - 3, 7, 1, oil);
    c.set(x - 1 + step % 3, y - 3, glow);
    // Steam over the hot oil.
    c.set(x - 1, y - 6 - step % 2, ramp_index(RAMP_WHITE, 5));
    c.set(x + 1, y - 8 + step % 2, ramp_index(RAMP_WHITE, 4));
    if (!pouring) return;
    const int sx = x + tip * 6;
    for (int k = 0; k < 4 + step % 4; ++k)
        c.fill_rect(sx + tip * (k / 3), y - 2 + k * 2, 2, 2, k % 3 == 2 ? glow : oil);
}

// The ghost is drawn nearly see-through, so its stand-in is a large pale sheet with a dark rim
// and dark eyes, which still shows against grass and stone at a quarter of its strength: a hood,
// a body widening to a hem that ripples with the step, and sleeves swaying as it drifts.
void draw_ghost(Canvas8& c, const PersonFrame& f) {
    const int cx = 16, foot = 44, top = 6;
    const uint8_t sheet = ramp_index(RAMP_WHITE, 7), fold = ramp_index(RAMP_WHITE, 5);
    const uint8_t rim = ramp_index(RAMP_BLACK, 1);
    const int dx = FACING_DX[f.facing], dy = FACING_DY[f.facing];
    const int sway = SWING[f.step] / 2;
    c.fill_ellipse(cx + sway, top + 6, 6, 6, sheet);
    for (int y = top + 8; y <= foot; ++y) {
        const int half = 6 + (y - top - 8) * 5 / (foot - top - 8);
        for (int x = cx - half; x <= cx + half; ++x) {
            // The hem's ripple moves along as the ghost drifts.
            if (y > foot - 3 && (x + f.step) % 4 < 2) continue;
            c.set(x + (y < foot - 12 ? sway : 0), y, x >= cx + half - 2 ? fold : sheet);
        }
    }
    c.thick_line(cx - 6, top + 14, cx - 11, top + 22 - sway, 2, sheet);
    c.thick_line(cx + 6, top + 14, cx + 11, top + 22 + sway, 2, sheet);
    // A rim round everything drawn, one pixel out.
    const Canvas8 drawn = c;
    for (int y = 1; y + 1 < c.height; ++y)
        for (int x = 1; x + 1 < c.width; ++x)
            if (drawn.at(x, y) == CANVAS_KEY8 &&
                (drawn.at(x - 1, y) != CANVAS_KEY8 || drawn.at(x + 1, y) != CANVAS_KEY8 ||
                 drawn.at(x, y - 1) != CANVAS_KEY8 || drawn.at(x, y + 1) != CANVAS_KEY8))
                c.set(x, y, rim);
    // Eyes toward the viewer; from behind the hood is blank.
    if (dy >= 0) {
        c.fill_rect(cx + sway - 3 + dx * 2, top + 5, 2, 3, rim);
        c.fill_rect(cx + sway + 2 + dx * 2, top + 5, 2, 3, rim);
    }
}

void draw_person(Canvas8& c, const SpriteFileInfo& info, const PersonFrame& f) {
    if (label_is(info, "GHOST")) return draw_ghost(c, f);
    // A rider sits on his horse's back, drawn from the same anchor as the horse.
    const bool rider = label_is(info, "KNIGHT");
    const int cx = 16, foot = rider ? 30 : 44;
    const uint8_t skin = ramp_index(RAMP_SKIN, 5), skin_dark = ramp_index(RAMP_SKIN, 3);
    const uint8_t outline = ramp_index(RAMP_BLACK, 1);
    const uint8_t hat = ramp_index(RAMP_MAIN, 5), hat_dark = ramp_index(RAMP_MAIN, 3);
    const bool child = label_is(info, "BOY") || label_is(info, "GIRL");
    const int scale_h = child ? 66 : 88;
    // Seated, the body comes down to the ground and the legs lie before it.
    const int seat_drop = f.pose == Pose::sit ? 10 : 0;
    auto Y = [&](int dy) { return foot - dy * scale_h / 100 + seat_drop; };
    const uint8_t cloth = player_index(9);
    const uint8_t cloth_dark = player_index(5);
    if (f.pose == Pose::die) {
        // Falling over: the figure tips toward the ground, then lies flat.
        const int lie = std::min(f.progress, 12);
        if (lie >= 12) {
            c.fill_rect(cx - 12, foot - 6, 20, 5, cloth);
            c.fill_rect(cx - 12, foot - 6, 20, 1, outline);
            c.fill_ellipse(cx + 10, foot - 4, 3, 3, skin);
            c.fill_rect(cx - 16, foot - 4, 5, 2, ramp_index(RAMP_WOOD, 2));
            if (f.progress > 18) c.fill_rect(cx - 6, foot - 1, 10, 1, ramp_index(RAMP_RED, 3));
            return;
        }
        // Tipping over from the feet: the body swings down through a quarter turn.
        const int a = lie * 4 / 12, pivot = cx - 11, length = 18;
        const int tx = pivot + SIN16[a] * length / 64, ty = foot - COS16[a] * length / 64;
        c.thick_line(pivot, foot, tx, ty, 5, cloth);
        c.fill_ellipse(tx + SIN16[a] * 4 / 64, ty - COS16[a] * 4 / 64, 4, 4, skin);
        return;
    }
    const int dx = FACING_DX[f.facing], dy = FACING_DY[f.facing];
    const int swing = f.pose == Pose::work ? 0 : SWING[f.step];
    // Legs: stride along the facing, seen as a horizontal stride for side views and as a
    // bob of the feet for views toward or away from the viewer.
    // Hose in the trade's colour: with the hat it tells the types apart in any player colour.
    const uint8_t legs = ramp_index(RAMP_MAIN, 3);
    const int sx = dx != 0 ? swing * 2 : 1, sy = dx == 0 ? (swing > 0 ? 1 : 0) : 0;
    if (rider && f.pose != Pose::die) {
        // Astride: the legs hang down the horse's flanks.
        const uint8_t boot = ramp_index(RAMP_WOOD, 1);
        c.thick_line(cx - 2, Y(16), cx - 3 - (dx == 0 ? 2 : 0), foot + 6, 2, legs);
        c.thick_line(cx + 2, Y(16), cx + 3 + (dx == 0 ? 2 : 0), foot + 6, 2, legs);
        c.set(cx - 3 - (dx == 0 ? 2 : 0), foot + 7, boot);
        c.set(cx + 3 + (dx == 0 ? 2 : 0), foot + 7, boot);
    } else if (f.pose == Pose::sit) {
        const int reach = dx != 0 ? 8 : 3;
        c.thick_line(cx - 1, Y(16), cx - 1 + dx * reach, foot - 1 + (dx == 0 ? dy * 2 : 0), 2,
                     legs);
        c.thick_line(cx + 1, Y(16), cx + 1 + dx * reach, foot + (dx == 0 ? dy * 2 : 0), 2, legs);
    } else {
        c.thick_line(cx - 1, Y(16), cx - 2 + sx, foot - sy, 2, legs);
        c.thick_line(cx + 1, Y(16), cx + 2 - sx, foot - (dx == 0 && swing < 0 ? 1 : 0), 2, legs);
        c.set(cx - 2 + sx, foot, outline);
        c.set(cx + 2 - sx, foot, outline);
    }
    // The household and the clergy are told apart by their dress, not only by their hats: the
    // lady and a mother in gowns to the ground, the priest in a long black robe, the lord in a
    // purple cloak hanging behind him.
    const bool lady = label_is(info, "LADY"), mother = label_is(info, "MOTHER");
    const bool priest = label_is(info, "PRIEST"), lord = label_is(info, "LORD");
    const bool jester = label_is(info, "JESTER");
    const int body_top = Y(31), body_bottom = Y(14);
    if (lord && f.pose != Pose::sit) {
        const uint8_t cloak = ramp_index(RAMP_PURPLE, 3), cloak_dark = ramp_index(RAMP_PURPLE, 1);
        c.fill_rect(cx - 7, body_top, 14, Y(4) - body_top, cloak);
        c.fill_rect(dx >= 0 ? cx + 4 : cx - 7, body_top, 3, Y(4) - body_top, cloak_dark);
    }
    if ((lady || mother || priest) && f.pose != Pose::sit) {
        const uint8_t gown = priest ? ramp_index(RAMP_BLACK, 2) : ramp_index(RAMP_MAIN, 5);
        const uint8_t fold = priest ? ramp_index(RAMP_BLACK, 1) : ramp_index(RAMP_MAIN, 3);
        const int waist = Y(18);
        for (int y = waist; y <= foot; ++y) {
            const int half = 5 + (y - waist) * 4 / std::max(1, foot - waist);
            c.fill_rect(cx - half, y, 2 * half, 1, gown);
            c.set(dx >= 0 ? cx + half - 1 : cx - half, y, fold);
        }
        // The hem sways with the stride.
        c.fill_rect(cx - 9 + (swing > 0 ? 1 : 0), foot, 18, 1, fold);
    }
    c.fill_rect(cx - 5, body_top, 10, body_bottom - body_top, cloth);
    c.fill_rect(dx >= 0 ? cx + 2 : cx - 5, body_top, 3, body_bottom - body_top, cloth_dark);
    c.fill_rect(cx - 5, Y(18), 10, 2, ramp_index(RAMP_WOOD, 1));  // belt
    // Arms: swing opposite to the legs while walking, raised and swinging while working.
    const int shoulder = body_top + 2;
    int hand_x = cx + dx * 6 - swing, hand_y = Y(17);
    if (f.pose == Pose::work) {
        const int a = (f.step * 2) % 16;
        hand_x = cx + dx * 5 + SIN16[a] * 6 / 64;
        hand_y = shoulder - 2 - COS16[a] * 6 / 64;
    }
    c.thick_line(cx + (dx >= 0 ? 4 : -4), shoulder, hand_x, hand_y, 2, skin_dark);
    c.thick_line(cx - (dx >= 0 ? 4 : -4), shoulder, cx - dx * 3 + swing, Y(17), 2, skin_dark);
    // Tool or weapon held in the facing direction.
    const bool long_weapon = label_is(info, "SPEAR") || label_is(info, "PIKE");
    const int reach = long_weapon ? 16 : 8;
    const uint8_t iron = ramp_index(RAMP_IRON, 6), wood = ramp_index(RAMP_WOOD, 4);
    if (label_is(info, "BOW") || label_is(info, "ARCHER") || label_is(info, "RIDER") ||
        label_is(info, "HUNTER")) {
        if (f.aiming) hand_x = cx + (dx == 0 ? 5 : dx * 9), hand_y = shoulder + 1;
        c.line(hand_x + dx * 2, hand_y - 7, hand_x + dx * 4, hand_y, wood);
        c.line(hand_x + dx * 4, hand_y, hand_x + dx * 2, hand_y + 7, wood);
        c.line(hand_x + dx * 2, hand_y - 7, hand_x + dx * 2, hand_y + 7, ramp_index(RAMP_WHITE, 5));
        // Drawn for the shot: the string pulled back to the shoulder with the arrow on it.
        if (f.aiming) c.line(cx, shoulder + 1, hand_x + dx * 6, hand_y, ramp_index(RAMP_WOOD, 6));
    } else if (priest) {
        // A gold cross held up high beside his head as he blesses, the arm raised to it.
        if (f.pose == Pose::work) {
            const uint8_t gold = ramp_index(RAMP_GOLD, 6), gold_dark = ramp_index(RAMP_GOLD, 2);
            const int side = dx >= 0 ? 1 : -1;
            const int x = cx + side * 8, y = Y(44) - f.step % 2;
            c.thick_line(cx + side * 4, shoulder, x, y + 6, 2, skin_dark);
            c.fill_rect(x - 1, y - 1, 3, 11, gold_dark);
            c.fill_rect(x - 3, y + 1, 7, 3, gold_dark);
            c.fill_rect(x, y, 1, 9, gold);
            c.fill_rect(x - 2, y + 2, 5, 1, gold);
        }
    } else if (!child && !lady && !mother && !jester && f.load == Load::plain &&
               !label_is(info, "PEASANT") && !label_is(info, "DRUNK")) {
        const int tip_x = hand_x + dx * reach + (dx == 0 ? 3 : 0);
        const int tip_y = hand_y + dy * reach / 2 - (dx == 0 ? reach / 2 : 0);
        // The mace: a wooden haft and a dark iron head, so that a maceman tells from a swordsman
        // at a glance, even against a stone wall.
        const bool mace = label_is(info, "MACE");
        c.thick_line(hand_x, hand_y, tip_x, tip_y, long_weapon ? 1 : 2,
                     long_weapon || mace ? wood : iron);
        if (mace) c.fill_ellipse(tip_x, tip_y, 3, 3, ramp_index(RAMP_BLACK, 2));
    }
    if (label_is(info, "LADDER") && f.pose != Pose::sit) {
        draw_carried_ladder(c, cx, body_top - 2, dx, dy);
    } else if (f.pose == Pose::carry) {
        draw_shoulder_load(c, cx, body_top, f.load);
    }
    // Head: the face shows eyes toward the facing; seen from behind only hair shows.
    const int head_y = Y(36), hx = cx + dx;
    c.fill_ellipse(hx, head_y, 4, 4, skin);
    if (dy < 0) {
        c.fill_ellipse(hx, head_y - 1, 4, 3, ramp_index(RAMP_HAIR, 3));
    } else {
        if (dx == 0) {
            c.set(hx - 2, head_y, outline);
            c.set(hx + 2, head_y, outline);
        } else {
            c.set(hx + dx * 2, head_y, outline);
            c.set(hx + dx * 4, head_y + 1, skin_dark);  // nose
            c.fill_rect(dx > 0 ? hx - 4 : hx + 2, head_y - 3, 3, 4, ramp_index(RAMP_HAIR, 3));
        }
    }
    // Hat in the colour of the trade, so that types tell apart at a glance; the household wear
    // headgear of their own.
    if (lord) {
        const uint8_t gold = ramp_index(RAMP_GOLD, 6), gold_dark = ramp_index(RAMP_GOLD, 3);
        c.fill_rect(hx - 4, head_y - 6, 9, 2, gold_dark);
        for (int k = -4; k <= 4; k += 4)
            c.fill_rect(hx + k, head_y - 9, 1, 3, gold);
        c.set(hx, head_y - 6, ramp_index(RAMP_RED, 5));
    } else if (lady) {
        // A tall pointed hat with a veil falling from its tip.
        for (int k = 0; k < 10; ++k)
            c.fill_rect(hx - 3 + k * 3 / 10, head_y - 5 - k, 7 - k * 6 / 10, 1, hat);
        c.line(hx + 1, head_y - 14, hx - dx * 5 - 1, head_y + 2, ramp_index(RAMP_WHITE, 6));
    } else if (jester) {
        // A cap of two floppy horns, each with a bell.
        c.fill_rect(hx - 4, head_y - 6, 9, 2, hat_dark);
        c.thick_line(hx - 2, head_y - 6, hx - 7, head_y - 10, 2, hat);
        c.thick_line(hx + 2, head_y - 6, hx + 7, head_y - 10, 2, ramp_index(RAMP_RED, 5));
        c.set(hx - 8, head_y - 9, ramp_index(RAMP_GOLD, 6));
        c.set(hx + 8, head_y - 9, ramp_index(RAMP_GOLD, 6));
    } else if (mother) {
        c.fill_ellipse(hx, head_y - 3, 5, 3, ramp_index(RAMP_WHITE, 6));  // a kerchief
    } else {
        c.fill_rect(hx - 5, head_y - 5, 11, 2, hat_dark);
        c.fill_rect(hx - 4, head_y - 8, 9, 3, hat);
    }
    if (priest) c.fill_rect(cx - 2, body_top, 4, 1, ramp_index(RAMP_WHITE, 6));  // his collar
    if (f.pot != PotLook::none)
        draw_oil_pot(c, cx + dx * 6, Y(20), dx, f.pot == PotLook::pouring, f.step);
}

enum class Build { small, medium, large };

void draw_animal(Canvas8& c, const SpriteFileInfo& info, int s, Build build) {
    const int w = c.width, foot = c.height - 4;
    int progress = 0;
    const bool dying = dying_frame(info, s, progress);
    const int facing = (s - 1) % 8, step = ((s - 1) % 128) / 8;
    const int dx = FACING_DX[facing], dy = FACING_DY[facing];
    const int len = build == Build::large ? 14 : build == Build::medium ? 10 : 5;
    const int tall = build == Build::large ? 10 : build == Build::medium ? 7 : 3;
    const uint8_t body = ramp_index(RAMP_MAIN, 5), dark = ramp_index(RAMP_MAIN, 2);
    const bool burning = label_is(info, "BURNING");
    const int cx = w / 2, cy = foot - tall - 3;
    if (dying) {
        c.fill_ellipse(cx, foot - tall / 2, len, tall / 2 + 1, body);
        c.fill_ellipse(cx + len, foot - tall / 2, len / 3 + 1, len / 3 + 1, dark);
        for (int k = -1; k <= 1; k += 2)
            c.line(cx + k * len / 2, foot - 1, cx + k * len / 2 + 3, foot + 2, dark);
        return;
    }
    const int rx = dx != 0 ? len : len / 2 + 1;
    const int ry = tall / 2 + 1 + (dx == 0 ? 1 : 0);
    // Legs with a trotting swing.
    const int swing = SWING[step] * (build == Build::small ? 1 : 2) / 2;
    for (int k = 0; k < 4; ++k) {
        const int lx = cx + (k < 2 ? -rx / 2 : rx / 2) + (k % 2 ? swing : -swing) * (dx != 0);
        c.thick_line(lx, cy, lx + (k % 2 ? 1 : -1) * (dx == 0 ? swing : 0), foot,
                     build == Build::small ? 1 : 2, dark);
    }
    c.fill_ellipse(cx, cy, rx, ry, body);
    c.fill_ellipse(cx - dx * rx / 3, cy + ry / 2, rx * 2 / 3, ry / 2, dark);
    if (label_is(info, "HORSE")) {
        // Mane and tail in a darker brown, and the saddle cloth in the owner's colour.
        const uint8_t hair = ramp_index(RAMP_HAIR, 1);
        c.thick_line(cx - dx * rx, cy - ry / 2, cx - dx * (rx + 3), cy + ry + 2, 2, hair);
        c.thick_line(cx + dx * rx / 2, cy - ry - 1, cx + dx * (rx + 1), cy - ry - 5, 2, hair);
        c.fill_rect(cx - 5, cy - ry - 1, 10, ry + 2, player_index(9));
        c.fill_rect(cx - 5, cy - ry - 1, 10, 1, player_index(5));
    } else if (label_is(info, "CAMEL")) {
        c.fill_rect(cx - 4, cy - ry, 8, 3, player_index(9));  // saddle cloth
    }
    // Head toward the facing.
    const int head_x = cx + dx * (rx + 2), head_y = cy - ry - (dy < 0 ? 2 : 0) + (dy > 0 ? 1 : 0);
    c.thick_line(cx + dx * rx / 2, cy - ry / 2, head_x, head_y, build == Build::small ? 2 : 4,
                 body);
    c.fill_ellipse(head_x, head_y, build == Build::small ? 2 : 3, build == Build::small ? 2 : 3,
                   body);
    if (dy >= 0) c.set(head_x + dx, head_y, ramp_index(RAMP_BLACK, 0));
    if (burning) {
        for (int k = 0; k < 3; ++k)
            c.fill_ellipse(cx - 4 + k * 4, cy - ry - 3 - (step + k) % 3, 2, 3,
                           ramp_index(RAMP_FIRE, 6));
    }
}

void draw_chicken(Canvas8& c, int s) {
    const int facing = (s - 1) % 8, step = ((s - 1) % 128) / 8;
    const int dx = FACING_DX[facing];
    const uint8_t body = ramp_index(RAMP_MAIN, 5);
    const int cx = 8, cy = 8;
    c.line(cx - 1, cy + 3, cx - 1 + SWING[step] / 2, 12, ramp_index(RAMP_GOLD, 3));
    c.line(cx + 1, cy + 3, cx + 1 - SWING[step] / 2, 12, ramp_index(RAMP_GOLD, 3));
    c.fill_ellipse(cx, cy, 4, 3, body);
    const bool peck = ((s - 1) / 128) % 2 == 1 && step % 4 < 2;
    const int hx = cx + (dx != 0 ? dx * 4 : 1), hy = peck ? cy + 1 : cy - 3;
    c.fill_ellipse(hx, hy, 2, 2, body);
    c.set(hx, hy - 2, ramp_index(RAMP_RED, 5));
    c.set(hx + (dx >= 0 ? 2 : -2), hy, ramp_index(RAMP_GOLD, 6));
}

void draw_engine(Canvas8& c, const SpriteFileInfo& info, int s) {
    const int w = c.width, foot = c.height - 4, cx = w / 2;
    const uint8_t wood = ramp_index(RAMP_MAIN, 4), wood_dark = ramp_index(RAMP_MAIN, 2);
    const uint8_t flag = player_index(10), edge = ramp_index(RAMP_BLACK, 1);
    const int facing = (s - 1) % 8, frame = (s - 1) / 8;
    const int dx = FACING_DX[facing], dy = FACING_DY[facing];
    const bool wrecked = info.death_first != 0 && s >= info.death_first && s <= info.death_last;
    if (label_is(info, "TENT")) {
        const int xs[] = {cx, cx + 20, cx - 20}, ys[] = {foot - 30, foot, foot};
        c.fill_polygon(xs, ys, 3, player_index(9));
        c.line(cx, foot - 30, cx + 20, foot, edge);
        c.line(cx, foot - 30, cx - 20, foot, edge);
        c.fill_rect(cx - 3, foot - 10, 6, 10, ramp_index(RAMP_BLACK, 2));
        return;
    }
    if (wrecked) {
        // Broken timbers on the ground.
        for (int k = 0; k < 5; ++k)
            c.thick_line(cx - 20 + k * 9, foot - 2 - (k % 2) * 6, cx - 12 + k * 8,
                         foot - 10 + (k % 3) * 4, 2, k % 2 ? wood : wood_dark);
        c.fill_ellipse(cx - 14, foot - 3, 4, 4, wood_dark);
        return;
    }
    if (label_is(info, "TOWER")) {
        const int half = dx != 0 ? 24 : 18;
        c.fill_rect(cx - half, foot - 125, 2 * half, 122, wood);
        c.fill_rect(dx >= 0 ? cx + half / 3 : cx - half, foot - 125, half * 2 / 3, 122, wood_dark);
        for (int y = foot - 120; y < foot; y += 12)
            c.fill_rect(cx - half, y, 2 * half, 1, edge);
        c.fill_rect(cx - half - 2, foot - 130, 2 * half + 4, 6, flag);
        // The bridge at the top faces the way the tower moves.
        c.thick_line(cx + dx * half, foot - 118 + (dy < 0 ? -4 : 0),
                     cx + dx * (half + 10) + (dx == 0 ? 0 : 0), foot - 118 + dy * 6, 3,
                     ramp_index(RAMP_WOOD, 5));
        c.fill_ellipse(cx - half + 8, foot - 3, 5, 5, edge);
        c.fill_ellipse(cx + half - 8, foot - 3, 5, 5, edge);
        return;
    }
    if (label_is(info, "SHIELD")) {
        // A mantlet: broad to the front and back, thin seen from the side.
        const int half = dx == 0 ? 14 : dy == 0 ? 5 : 10;
        c.fill_rect(cx - half, foot - 24, 2 * half, 22, wood);
        for (int x = cx - half + 2; x < cx + half; x += 5)
            c.fill_rect(x, foot - 24, 1, 22, wood_dark);
        c.fill_rect(cx - half, foot - 26, 2 * half, 3, flag);
        c.set(cx + dx * (half + 2), foot - 12, edge);  // the handle on the pushers' side
        return;
    }
    // Frame and wheels: long seen from the side, short seen end on.
    const int body_w = (label_is(info, "RAM") ? 26 : 18) * (dx != 0 ? 100 : 55) / 100;
    c.fill_rect(cx - body_w, foot - 14, body_w * 2, 9, wood);
    c.fill_rect(cx - body_w, foot - 14, body_w * 2, 2, wood_dark);
    c.fill_ellipse(cx - body_w + 4, foot - 4, 4, 4, wood_dark);
    c.fill_ellipse(cx + body_w - 4, foot - 4, 4, 4, wood_dark);
    if (label_is(info, "RAM")) {
        const int xs[] = {cx - body_w, cx, cx + body_w}, ys[] = {foot - 14, foot - 30, foot - 14};
        c.fill_polygon(xs, ys, 3, player_index(8));
        // The ram's head sticks out at the front.
        c.thick_line(cx - dx * 8, foot - 10 + dy * 2, cx + dx * (body_w + 8), foot - 10 + dy * 4, 3,
                     ramp_index(RAMP_IRON, 4));
    } else {
        // The throwing arm leans toward the target and turns with the shot.
        const int a = (frame * 3) % 16, len = label_is(info, "TREB") ? 30 : 20;
        const int px = cx - dx * body_w / 2, py = foot - 18;
        c.fill_rect(px - 2, py, 4, 6, wood_dark);
        const int reach =
            (SIN16[a] * len / 64) * (dx != 0 ? dx : 1) * (dx != 0 ? 1 : 1) / (dx == 0 ? 3 : 1);
        c.thick_line(px, py, px + reach, py - COS16[a] * len / 64 + (dy > 0 ? 4 : 0), 2, wood);
        c.fill_rect(cx + dx * body_w - (dx > 0 ? 6 : 0) - (dx == 0 ? 3 : 0),
                    foot - 16 - (dy < 0 ? 2 : 0), 6, 3, flag);
    }
}

void draw_tree(Canvas8& c, const SpriteFileInfo& info, int f) {
    const int cx = c.width / 2, foot = c.height - 4;
    const uint8_t bark = info.number == 29 ? ramp_index(RAMP_WHITE, 5) : ramp_index(RAMP_MAIN, 4);
    const uint8_t bark_dark = ramp_index(RAMP_MAIN, 2);
    auto foliage = [&](int x, int y, int rx, int ry) {
        if (info.number == 30) {
            // Pine: stacked triangles.
            for (int k = 0; k < 3; ++k) {
                const int w = rx - k * rx / 4, top = y - ry + k * ry * 2 / 3;
                const int xs[] = {x, x + w, x - w}, ys[] = {top, top + ry, top + ry};
                c.fill_polygon(xs, ys, 3, player_index(6 + k * 2));
            }
            return;
        }
        c.fill_ellipse(x, y, rx, ry, player_index(7));
        c.fill_ellipse(x - rx / 3, y - ry / 3, rx / 2, ry / 2, player_index(11));
        c.fill_ellipse(x + rx / 3, y + ry / 4, rx / 2, ry / 2, player_index(4));
        if (info.number == 97)
            for (int k = 0; k < 6; ++k)
                c.fill_ellipse(x - rx / 2 + (k * 7) % rx, y - ry / 3 + (k * 5) % ry, 1, 1,
                               ramp_index(RAMP_RED, 5));
    };
    if (f <= 100 || f > 148) {
        const int stage = f > 148 ? 0 : (f - 1) / 25, sway = SWING[((f - 1) % 25) * 16 / 25] / 2;
        const int size = 100 - stage * 20;
        const int trunk = 40 * size / 100, crown = 24 * size / 100;
        c.thick_line(cx, foot, cx + sway, foot - trunk, 3, bark);
        c.line(cx + 1, foot, cx + 1 + sway, foot - trunk, bark_dark);
        foliage(cx + sway * 2, foot - trunk - crown / 2, crown, crown * 5 / 4);
        return;
    }
    if (f <= 145) {
        // Falling: the trunk leans further with every frame.
        const int lean = (f - 101) % 16;
        const int a = std::min(4, lean / 3 + 1);
        const int tx = cx + SIN16[a] * 40 / 64, ty = foot - COS16[a] * 40 / 64;
        c.thick_line(cx, foot, tx, ty, 3, bark);
        foliage(tx + 6, ty, 16, 14);
        return;
    }
    // Stump (and a dead tree).
    c.fill_rect(cx - 3, foot - 6, 6, 6, bark);
    c.fill_ellipse(cx, foot - 6, 3, 1, ramp_index(RAMP_STRAW, 5));
    if (f == 148) foliage(cx, foot - 16, 8, 8);
}

void draw_shrub(Canvas8& c, const SpriteFileInfo& info, int f) {
    const int cx = c.width / 2, foot = c.height - 3, sway = SWING[(f * 16 / 26) % 16] / 2;
    if (info.number == 200) {
        // Cactus: a column with two arms.
        c.fill_rect(cx - 2 + sway / 2, foot - 22, 5, 22, player_index(6));
        c.fill_rect(cx - 8, foot - 14, 6, 3, player_index(6));
        c.fill_rect(cx - 8, foot - 19, 3, 6, player_index(6));
        c.fill_rect(cx + 3, foot - 11, 6, 3, player_index(8));
        c.fill_rect(cx + 6, foot - 16, 3, 6, player_index(8));
        return;
    }
    c.fill_ellipse(cx + sway, foot - 7, 11, 7, player_index(6));
    c.fill_ellipse(cx - 4 + sway, foot - 10, 6, 5, player_index(10));
    c.fill_ellipse(cx + 5 + sway, foot - 6, 5, 4, player_index(4));
    if (info.number == 72) c.fill_ellipse(cx + sway, foot - 12, 2, 2, ramp_index(RAMP_PURPLE, 6));
}

// Animated parts of structures: a pictogram that turns with the frame.
void draw_overlay(Canvas8& c, const SpriteFileInfo& info, int f) {
    const int cx = c.width / 2, cy = c.height / 2 + 4;
    const uint8_t main = ramp_index(RAMP_MAIN, 5), dark = ramp_index(RAMP_MAIN, 2);
    c.fill_ellipse(cx, cy, 12, 12, dark);
    c.fill_ellipse(cx, cy, 10, 10, main);
    const int a = f % 16;
    c.thick_line(cx, cy, cx + SIN16[a] * 10 / 64, cy - COS16[a] * 10 / 64, 2, player_index(12));
    c.thick_line(cx, cy, cx - SIN16[a] * 10 / 64, cy + COS16[a] * 10 / 64, 2,
                 ramp_index(RAMP_WHITE, 6));
    if (label_is(info, "BRAZIER") || label_is(info, "STAKE"))
        c.fill_ellipse(cx, cy - 12 - f % 3, 4, 6, ramp_index(RAMP_FIRE, 6));
}

void draw_flag(Canvas8& c, int f) {
    const int pole_x = 3, top = 2, w = c.width - 6, h = std::min(c.height / 3, 14);
    c.fill_rect(pole_x, top, 2, c.height - top - 2, ramp_index(RAMP_WOOD, 3));
    for (int x = 0; x < w; ++x) {
        const int wave = SWING[(x / 2 + f) % 16] / 2;
        for (int y = 0; y < h; ++y)
            c.set(pole_x + 2 + x, top + 1 + y + wave, player_index(y < h / 2 ? 11 : 8));
    }
}

}  // namespace

void draw_figure_art(const SpriteFileInfo& info, ArtFile& file) {
    const bool plants = info.art == ART_TREE || info.art == ART_SHRUB;
    make_palettes(file, info.colour, plants);
    int w = 32, h = 48;
    Build build = Build::medium;
    switch (info.art) {
        case ART_ANIMAL:
            build = label_is(info, "RABBIT") ? Build::small
                    : label_is(info, "DOG") || label_is(info, "WOLF") || label_is(info, "DEER") ||
                            label_is(info, "LION") || info.number == 186
                        ? Build::medium
                        : Build::large;
            w = build == Build::large ? 48 : build == Build::medium ? 36 : 20;
            h = build == Build::large ? 36 : build == Build::medium ? 28 : 16;
            break;
        case ART_BIRD_BODY:
            w = 16, h = 14;
            break;
        case ART_ENGINE:
            w = label_is(info, "TOWER") ? 84 : 72;
            h = label_is(info, "TOWER") ? 140 : 56;
            break;
        case ART_TREE:
            w = 64, h = 96;
            break;
        case ART_SHRUB:
            w = 32, h = 30;
            break;
        case ART_OVERLAY:
            w = 48, h = 44;
            break;
        case ART_FLAGS:
            w = info.number == 189 ? 16 : 24, h = info.number == 189 ? 22 : 40;
            break;
        default:
            break;
    }
    file.anchor_x = w / 2;
    file.anchor_y = h - 4;
    for (int f = 1; f <= info.frames; ++f) {
        ArtImage image;
        image.image8 = Canvas8(w, h, CANVAS_KEY8);
        switch (info.art) {
            case ART_PERSON:
                if (label_is(info, "LADDER") && f >= kStandingLadderFirst &&
                    f < kStandingLadderFirst + 8)
                    draw_standing_ladder(image.image8, f - kStandingLadderFirst);
                else
                    draw_person(image.image8, info, person_frame(info, f));
                break;
            case ART_ANIMAL:
                draw_animal(image.image8, info, f, build);
                break;
            case ART_BIRD_BODY:
                draw_chicken(image.image8, f);
                break;
            case ART_ENGINE:
                draw_engine(image.image8, info, f);
                break;
            case ART_TREE:
                draw_tree(image.image8, info, f);
                break;
            case ART_SHRUB:
                draw_shrub(image.image8, info, f);
                break;
            case ART_FLAGS:
                draw_flag(image.image8, f);
                break;
            default:
                draw_overlay(image.image8, info, f);
                break;
        }
        file.images.push_back(std::move(image));
    }
}
