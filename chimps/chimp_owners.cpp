// Mass owner changes of the chimp table: a player's people die when he leaves the map, pass to
// another player when his castle is handed over, or trade places with another player's.
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"

namespace {

bool is_live(const Chimp& c) {
    return c.status == CHIMP_STATUS_ALIVE && c.dying == 0;
}

// Of the animals and village folk only the ox, the cattle, the dog and the family and
// entertainers of a castle belong to it; wild animals and birds keep no master.
bool changes_hands(const Chimp& c) {
    if (!c.ambient) return true;
    switch (c.type) {
        case CHIMP_QUARRY_OX:
        case CHIMP_COW:
        case CHIMP_DOG:
        case CHIMP_CHICKEN:
        case CHIMP_MOTHER:
        case CHIMP_CHILD:
        case CHIMP_JUGGLER:
        case CHIMP_FIREEATER:
            return true;
        default:
            return false;
    }
}

// A lord's household serves no other lord: it falls where it stands.
bool is_household(int32_t type) {
    return type == CHIMP_LORD || type == CHIMP_LADY || type == CHIMP_JESTER;
}

void pass_to(Chimp& c, int32_t to) {
    if (is_household(c.type)) {
        c.ai_status = AI_STATUS_DEAD;
        return;
    }
    c.player = int16_t(to);
    // Animals in the neutral colour stay so under their new master.
    if (!(c.ambient && c.colour == 0)) c.colour = to;
}

}  // namespace

void ChimpTable::kill_player_chimps(int32_t player) {
    for (int32_t row = 1; row < row_limit && row < kChimpRows; ++row) {
        Chimp& c = rows[size_t(row)];
        if (!is_live(c) || c.player != player || c.ambient) continue;
        c.ai_status = AI_STATUS_KILLED;
        c.anim_frame_no = 0;
        c.dying = 1;
        c.cast_out = 1;
    }
}

void ChimpTable::transfer_player_chimps(int32_t from, int32_t to) {
    for (int32_t row = 1; row < kChimpRows; ++row) {
        Chimp& c = rows[size_t(row)];
        if (is_live(c) && c.player == from && changes_hands(c)) pass_to(c, to);
    }
}

void ChimpTable::swap_player_chimps(int32_t a, int32_t b) {
    for (int32_t row = 1; row < kChimpRows; ++row) {
        Chimp& c = rows[size_t(row)];
        if (!is_live(c) || !changes_hands(c)) continue;
        if (c.player == a) {
            pass_to(c, b);
        } else if (c.player == b) {
            pass_to(c, a);
        }
    }
}
