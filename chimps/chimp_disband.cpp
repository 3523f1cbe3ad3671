// Sending a unit home: with a campground to go to he fades back into a peasant, without one he
// falls. On a map played from the editor he is simply taken off and his price paid back.
#include "chimps/chimp_table.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"

namespace {
constexpr int16_t kDisbanding = AI_STATUS_DEAD;  // the fade of one who has nowhere to go
}

void ChimpTable::refund_recruit_price(int32_t row) {
    const Chimp& c = rows[size_t(row)];
    if (c.player < 1 || c.player >= kPlayerRows) return;
    int32_t gold = 0;
    get_recruit_gold_cost(c.type, gold);
    // The owner gets his price back, whoever's machine this is: gold is lockstep state.
    players[c.player].pending_goods[GOODS_GOLD] += gold;
}

int32_t ChimpTable::disband_chimp(int32_t row) {
    if (!valid_row(row)) return 0;
    Chimp& c = rows[size_t(row)];
    // A knight gives back the horse he took, unless the stable has gone since.
    if (c.type == CHIMP_KNIGHT && structure_table.serial(c.stable) == c.stable_serial &&
        c.stable_serial != 0)
        structure_table.release_attached_chimp(c.stable, row);
    if (game_session.game_mode == GAME_MODE_EDITOR_PLAY) {
        c.status = CHIMP_STATUS_REMOVE;
        refund_recruit_price(row);
        return 0;
    }
    c.shade = 0;
    if (!players.has_campground(c.player)) {
        c.state_counter = 0;
        c.ai_status = kDisbanding;
        c.cast_out = 1;
        return 0;
    }
    c.new_status = 0;
    c.resume_status = 0;
    c.new_type = CHIMP_PEASANT;
    c.ai_status = AI_STATUS_CHANGE_TYPE;
    c.change_flag = 1;
    c.fading = 1;
    return 1;
}
