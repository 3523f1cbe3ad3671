// Services of the behaviour routines that look at other chimps or at the chimp itself: whether
// it is playing its death, its cry when hurt, and whom the lord's household visits and the
// priest blesses.
#include <array>
#include <cstdlib>

#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "engine/sound/fx_manager.h"
#include "rules/game_session.h"

namespace {

constexpr int32_t kEngineCreak = 164;
constexpr int32_t kWomanCry = 219;
constexpr int32_t kBarelyAlivePercent = 10;  // at or below this a chimp no longer cries out
constexpr int16_t kGirlSpriteSet = 129;
constexpr int32_t kVisitTicksPerPoint = 32;
constexpr int32_t kVisitStepsPerPoint = 4;
constexpr int32_t kFullBlessing = 4000;
constexpr int32_t kBlessReach = 40;
constexpr int32_t kBlessPerPoint = 64;
constexpr int32_t kBlessStepsPerPoint = 2;

bool is_live(const Chimp& c) {
    return c.status == CHIMP_STATUS_ALIVE && c.dying == 0;
}

int32_t walk_distance(const Chimp& c, int32_t x, int32_t y) {
    return std::abs(c.tile_x - x) + std::abs(c.tile_y - y);
}

// The sound group of a hurt chimp; 0 for none.
int32_t hurt_sound_of(const Chimp& c) {
    switch (c.type) {
        case CHIMP_CATAPULT:
        case CHIMP_TREBUCHET:
        case CHIMP_MANGONEL:
        case CHIMP_SIEGE_TOWER:
        case CHIMP_BATTERING_RAM:
        case CHIMP_BALLISTA:
            return kEngineCreak;
        case CHIMP_PORTABLE_SHIELD:
            // An empty shield is only a board; its crew cries out.
            if (c.crew == 0) return 0;
            break;
        case CHIMP_BREWER:
        case CHIMP_TANNER:
        case CHIMP_LADY:
        case CHIMP_MOTHER:
            return kWomanCry;
        case CHIMP_CHILD:
            if (c.sprite_set == kGirlSpriteSet) return kWomanCry;
            break;
        default:
            break;
    }
    return pain_cry_of(c);
}

// The row of the highest score above 0 among the live chimps of the player that pass the filter;
// the first such row on ties.
template <typename Score>
int32_t best_scored(const ChimpTable& t, int32_t player, Score score) {
    int32_t best = 0, best_score = 0;
    for (int32_t row = 1, end = t.scan_end(); row < end; ++row) {
        const Chimp& c = t[row];
        if (!is_live(c) || c.player != player) continue;
        int32_t s = 0;
        if (!score(row, c, s)) continue;
        if (s > best_score) best = row, best_score = s;
    }
    return best;
}

}  // namespace

void ChimpTable::play_chimp_hurt_sound(int32_t row) const {
    if (!valid_row(row)) return;
    const Chimp& c = rows[size_t(row)];
    if (c.hp_percent <= kBarelyAlivePercent || c.ambient || c.type <= 0) return;
    if (const int32_t group = hurt_sound_of(c)) fx_manager.play_fx_at(group, c.tile_x, c.tile_y);
}

int32_t ChimpTable::pick_chimp_to_visit(int32_t exclude, int32_t player, int32_t x, int32_t y,
                                        int32_t by_distance, int32_t kind) {
    const int32_t now = game_session.turn;
    const bool by_activity = kind == 1 || kind == 10;
    const int32_t best = best_scored(*this, player, [&](int32_t row, const Chimp& c, int32_t& s) {
        if (row == exclude || chimp_type_has(c.type, CHIMP_FLAG_NOT_VISITED)) return false;
        if (by_activity && c.activity != kind) return false;
        s = (now - c.last_visited_tick) / kVisitTicksPerPoint;
        if (by_distance) s -= walk_distance(c, x, y) / kVisitStepsPerPoint;
        return true;
    });
    if (best != 0) rows[size_t(best)].last_visited_tick = now;
    return best;
}

int32_t ChimpTable::pick_chimp_to_bless(int32_t priest) const {
    if (!valid_row(priest)) return 0;
    const Chimp& p = rows[size_t(priest)];
    return best_scored(*this, p.player, [&](int32_t, const Chimp& c, int32_t& s) {
        if (chimp_type_has(c.type, CHIMP_FLAG_NOT_BLESSABLE) || c.bless >= kFullBlessing)
            return false;
        const int32_t distance = walk_distance(c, p.tile_x, p.tile_y);
        if (distance > kBlessReach) return false;
        s = (kFullBlessing - c.bless) / kBlessPerPoint - distance / kBlessStepsPerPoint;
        return true;
    });
}
