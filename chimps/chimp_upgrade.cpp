// A load's upgrade of the chimp rows: every load takes the per-type words again from the current
// tables, and a file of an older version has the words that version stored otherwise mended,
// one step per version that changed them, in version order.
#include <algorithm>

#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "chimps/lord_looks.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"

namespace {

constexpr int16_t kNoFacing = 15;
constexpr int16_t kFacingForNone = 4;
constexpr int16_t kHumanAmmunition = 20;
constexpr int16_t kCrewWaiting = 7, kCrewInside = 5;
constexpr int32_t kFullPercent = 100;  // the percent of a type without hit points

bool live(const Chimp& c) {
    return c.status == CHIMP_STATUS_ALIVE && uint32_t(c.type) < uint32_t(kChimpTypeCount);
}

template <typename Change>
void each_live(ChimpTable& t, Change change) {
    current_chimp = kChimpRows;
    for (int32_t row = 1; row < kChimpRows; ++row)
        if (live(t[row])) change(row, t[row]);
}

// Files of version 100 kept the workplace's bound worker on the chimp only.
void upgrade_chimps_v100(ChimpTable& t) {
    for (int32_t row = 1; row < kChimpRows; ++row) {
        const Chimp& c = t[row];
        if (!live(c) || !structure_table.is_row(c.work_structure)) continue;
        Structure& s = structure_table[c.work_structure];
        s.linked_chimp = int16_t(row);
        s.linked_chimp_serial = c.serial;
    }
}

// A lord of a computer player of a network game saved before version 169 takes his lord's look
// and, when unwounded, his strength.
void upgrade_chimps_below_169(ChimpTable& t) {
    if (!net_session.in_network_game()) return;
    for (int32_t row = 1; row < kChimpRows; ++row) {
        Chimp& c = t[row];
        if (c.type != CHIMP_LORD || c.player < 1 || c.player > 8 ||
            !net_session.is_computer_slot(c.player))
            continue;
        const LordLook look = computer_lord_look(players[c.player].ai_lord);
        c.lord_look = look.look;
        if (c.hps != c.max_hps) continue;
        c.hps = int32_t(int64_t(c.hps) * look.strength_percent / 100);
        c.max_hps = int32_t(int64_t(c.max_hps) * look.strength_percent / 100);
    }
}

bool is_crewed_engine(int32_t type) {
    return (type >= CHIMP_CATAPULT && type <= CHIMP_MANGONEL) ||
           (type >= CHIMP_SIEGE_TOWER && type <= CHIMP_BALLISTA) || type == CHIMP_ARAB_BALLISTA;
}

// Before version 170 an engine's crew waited inside in another step.
void upgrade_chimps_below_170(ChimpTable& t) {
    for (int32_t row = 1; row < kChimpRows; ++row) {
        const Chimp& e = t[row];
        if (!is_crewed_engine(e.type) || e.crew <= 0) continue;
        const int32_t crew = std::min<int32_t>(e.crew, int32_t(e.crew_rows.size()));
        for (int32_t i = 0; i < crew; ++i) {
            const int32_t m = e.crew_rows[size_t(i)];
            if (!ChimpTable::valid_row(m) || t[m].serial != e.crew_serials[size_t(i)]) continue;
            if (t[m].ai_status == kCrewWaiting) t[m].ai_status = kCrewInside;
        }
    }
}

void upgrade_old_rows(ChimpTable& t, int32_t version) {
    if (version < 113) {
        if (version == 100) upgrade_chimps_v100(t);
        each_live(t, [](int32_t, Chimp& c) { c.pen_structure = c.work_structure; });
    }
    if (version < 114) each_live(t, [](int32_t, Chimp& c) { c.colour = 0; });
    if (version < 117) t.refresh_chimp_type_words(false);
    if (version < 122) {
        // The target tile's older place: the words that now hold the target chimp and serial.
        each_live(t, [](int32_t, Chimp& c) {
            c.target_x = c.target_chimp;
            c.target_y = int16_t(c.target_serial);
        });
    }
    if (version < 130) {
        each_live(t, [](int32_t, Chimp& c) {
            if (c.type == CHIMP_COW) c.crew = 0;
        });
    }
    if (version < 149) each_live(t, [](int32_t, Chimp& c) { c.behaviour_984 = 0; });
    if (version < 154) {
        each_live(t, [](int32_t, Chimp& c) {
            if (c.type == CHIMP_CATAPULT || c.type == CHIMP_TREBUCHET)
                c.ammunition = kHumanAmmunition;
        });
    }
    if (version < 155) {
        current_chimp = kChimpRows;
        for (int32_t row = 1; row < kChimpRows; ++row)
            if (t[row].status != CHIMP_STATUS_FREE) t[row].cast_out = 0;
    }
    if (version < 169) upgrade_chimps_below_169(t);
    if (version < 170) upgrade_chimps_below_170(t);
}

}  // namespace

void ChimpTable::refresh_chimp_type_words(bool file_is_current) {
    each_live(*this, [&](int32_t, Chimp& c) {
        // The program's own files keep the delays and facings the running game gave (a
        // drunkard's stagger, a trotting wolf): taken again from the table, a loaded game would
        // walk on otherwise than the one saved.
        if (!file_is_current) {
            c.base_move_delay = chimp_type(c.type).base_move_delay;
            if (c.facing == kNoFacing) c.facing = kFacingForNone;
        }
        if (c.type != CHIMP_ASSASSIN) c.rope_progress = 0;
    });
}

void ChimpTable::refresh_chimp_max_hps(bool file_is_current) {
    each_live(*this, [&](int32_t, Chimp& c) {
        c.looks_for_enemies = chimp_type_has(c.type, CHIMP_FLAG_LOOKS_FOR_ENEMY);
        if (c.order_wait > 1) c.order_wait = 0;
        // An unwounded chimp of an older file takes the type's hit points; the program's own
        // files keep theirs, a computer lord's strength among them.
        if (file_is_current || c.hps < c.max_hps) return;
        c.hps = c.max_hps = chimp_type(c.type).max_hps;
        c.hp_percent = int16_t(c.max_hps ? int64_t(c.hps) * 100 / c.max_hps : kFullPercent);
        c.hp_tenths = int16_t(c.hp_percent / 10);
    });
}

void ChimpTable::upgrade_chimps(int32_t version, int32_t current_version) {
    const bool current = version == current_version;
    refresh_chimp_sprite_records();
    refresh_chimp_type_words(current);
    refresh_chimp_max_hps(current);
    if (current) return;
    upgrade_old_rows(*this, version);
}
