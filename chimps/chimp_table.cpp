#include "chimps/chimp_table.h"

#include <cstdlib>
#include <cstring>

#include "chimps/tribe_table.h"
#include "engine/gfx/sprite_bank.h"
#include "platform/os.h"
#include "world/world_map.h"

ChimpTable chimp_table;
int32_t current_chimp;
int32_t chimp_anim_done;

int32_t chimp_distance(int32_t dx, int32_t dy) {
    const int32_t ax = std::abs(dx), ay = std::abs(dy);
    const int32_t a = ax > ay ? ax : ay, b = ax > ay ? ay : ax;
    if (a == 0) return 0;
    return a + 2 * b / 5 * b / a;
}

void ChimpTable::construct() {
    // Zero-filled as at program start; the table is too large to assign from a temporary.
    platform::zero_memory(this, sizeof *this);
    clear();
    watched_chimp = blocked_steps = lost_chimps = 0;
    row_limit = kChimpRows;
}

void ChimpTable::clear() {
    live_count = blocked_steps = 0;
    selected_count = selection_word = 0;
    shared_selection_counts.fill(0);
    platform::zero_memory(rows.data(), sizeof rows);
    row_limit = kChimpRows;
    rows_written();
    world_map.chimp_head_layer.fill(0);
}

namespace {

constexpr int32_t kNoHpPercent = 100;
constexpr int32_t kSetUpWord980 = 500;
constexpr int32_t kAssassinFighterDistance = 32000;
constexpr int16_t kKnightRiderSet = 110;
constexpr int16_t kHorseArcherRiderSet = 194;
constexpr int16_t kAssassinRopeSet = 198;

// The size words of a sprite set's header; 0 while the set is not loaded.
void sprite_size(int32_t set, int16_t& width, int16_t& height) {
    if (uint32_t(set) >= uint32_t(kMaxGm1Files)) {
        width = height = 0;
        return;
    }
    const Gm1Header& h = sprite_bank.gm1_headers[size_t(set)];
    width = int16_t(h.anchor_x);
    height = int16_t(h.anchor_y);
}

// The sprite set a type's second layer is drawn from: a rider over the horse of a knight or a
// horse archer, an assassin's rope; an engine's crew and arm are frames of its own set.
int16_t second_layer_set(int32_t type, int16_t own_set) {
    switch (type) {
        case CHIMP_KNIGHT:
            return kKnightRiderSet;
        case CHIMP_HORSE_ARCHER:
            return kHorseArcherRiderSet;
        case CHIMP_ASSASSIN:
            return kAssassinRopeSet;
        default:
            return own_set;
    }
}

// The words a chimp takes from its type's sprite set and drawing tables: the size of its
// sprites and the pick box inside them, how it is drawn and from which files its extra layers
// come. The type set-up sets them, and every load takes them again from the current tables.
void apply_sprite_record(Chimp& c, int32_t type) {
    const ChimpTypeInfo& t = chimp_type(type);
    sprite_size(c.sprite_set, c.sprite_width, c.sprite_height);
    c.box_x = int16_t(c.sprite_width - c.box_width / 2);
    c.box_y = int16_t(c.sprite_height - c.box_height + 3);
    c.ladder_mode = chimp_type_has(type, CHIMP_FLAG_LADDER_MODE);
    c.moat_digger = chimp_type_has(type, CHIMP_FLAG_MOAT_DIGGER);
    c.drawing_kind = t.drawing_kind;
    // The files of the extra layers; a one-sprite type keeps none, so nothing stale is drawn
    // over it after a change of type.
    const bool layered = t.drawing_kind >= 2;
    c.layer2_gm1 = layered ? second_layer_set(type, t.sprite_set) : 0;
    c.layer3_gm1 = layered ? t.sprite_set : 0;
    c.enemy_check_mask = t.enemy_check_mask;
    c.obeys_tribe_moves = chimp_type_has(type, CHIMP_FLAG_TRIBE_MOVES);
}

}  // namespace

int16_t ChimpTable::sprite_set_height(int32_t set) {
    int16_t width = 0, height = 0;
    sprite_size(set, width, height);
    return height;
}

void ChimpTable::refresh_chimp_sprite_records() {
    current_chimp = kChimpRows;
    for (int32_t row = 1; row < kChimpRows; ++row) {
        Chimp& c = rows[size_t(row)];
        if (c.status != CHIMP_STATUS_ALIVE || uint32_t(c.type) >= uint32_t(kChimpTypeCount))
            continue;
        // A child is drawn from the set its mother's household gave it.
        if (c.type != CHIMP_CHILD) c.sprite_set = chimp_type(c.type).sprite_set;
        apply_sprite_record(c, c.type);
    }
}

void ChimpTable::clear_stray_rope_marks() {
    for (Chimp& c : rows) {
        const bool roped = c.type == CHIMP_ASSASSIN && c.ai_status >= AI_STATUS_ROPE_FIRST &&
                           c.ai_status <= AI_STATUS_ROPE_LAST;
        if (!roped) c.on_rope = 0;
        if (c.rope_height < 0 && c.type == CHIMP_ASSASSIN) c.rope_height = 0;
        if (c.type == CHIMP_HORSE_ARCHER && c.shoot_mode != 0 &&
            (c.shoot_mode < 4 || c.shoot_mode > 6)) {
            c.shoot_mode = 0;
        }
    }
}

void ChimpTable::set_chimp_type(int32_t row, int32_t type) {
    Chimp& c = rows[size_t(row)];
    const ChimpTypeInfo& t = chimp_type(type);
    c.type = int16_t(type);
    c.large = chimp_type_has(type, CHIMP_FLAG_LARGE);
    c.ambient = chimp_type_has(type, CHIMP_FLAG_AMBIENT);
    c.sprite_set = c.default_sprite_set = t.sprite_set;
    c.gfx_no = 1;
    c.box_width = t.box_width;
    c.box_height = t.box_height;
    apply_sprite_record(c, type);

    c.move_delay = c.base_move_delay = t.base_move_delay;
    c.last_move_clock = c.move_clock = 0;

    c.hps = c.max_hps = t.max_hps;
    c.hp_percent = int16_t(c.max_hps ? int64_t(c.hps) * 100 / c.max_hps : kNoHpPercent);
    c.hp_tenths = int16_t(c.hp_percent / 10);

    c.layer2_colour = c.layer3_colour = 0;
    c.looks_for_enemies = chimp_type_has(type, CHIMP_FLAG_LOOKS_FOR_ENEMY);
    if (c.first_name == 0 || renamed_on_type_change(type)) pick_chimp_name(row);

    if (c.player >= 1 && c.player <= 8) {
        c.player_bit = uint8_t(1u << (c.player - 1));
        c.player_mask = uint8_t(~c.player_bit);
    } else {
        c.player_bit = 255;
        c.player_mask = 0;
    }
    c.fighter = 0;
    c.word_1072 = 0;
    if (type != CHIMP_RELEASED_BEAST) c.word_980 = kSetUpWord980;
    if (type == CHIMP_ASSASSIN) c.nearest_fighter = kAssassinFighterDistance;
}

void ChimpTable::remove_chimp_by_serial(int32_t row, int32_t serial) {
    if (row <= 0 || row >= kChimpRows || rows[size_t(row)].serial != serial) return;
    Chimp& c = rows[size_t(row)];
    c.status = CHIMP_STATUS_REMOVE;
    // A tribe that was freed and taken again since the chimp joined is no longer its own.
    if (c.tribe > 0 && tribe_table.serial(c.tribe) == c.tribe_serial) {
        tribe_table.remove_chimp_from_tribe(row);
    }
}

int32_t ChimpTable::chimp_type_table_value(int32_t row, int32_t k) const {
    return may_use_link(type(row), k);
}

bool ChimpTable::may_use_link(int32_t type, int32_t k) const {
    if (uint32_t(k) >= chimp_link_permission_table.size() ||
        uint32_t(type) >= uint32_t(kChimpTypeCount)) {
        return false;
    }
    return chimp_link_permission_table[size_t(k)][size_t(type)] != 0;
}
