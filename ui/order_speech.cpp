/*
 * Turns an order given to the selected troops into a spoken answer and, for some types, a noise on
 * the map. The speak_ functions take the most common selected type as the voice, and most then
 * choose a line from the target, the crew or the ammunition. Output goes through the function
 * pointers in order_speech, so replacing that one object redirects the sounds. Speaker carries the
 * type, its count and the leader's row to the helpers that place effects. The structure answer is
 * built from the siege and selection answers, so a change to either of those is heard there too.
 */
#include "ui/order_speech.h"

#include <algorithm>

#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"
#include "engine/sound/fx_manager.h"
#include "engine/sound/sound_system.h"
#include "net/net_session.h"
#include "ui/chimp_selection.h"

// The entries are matched to OrderSpeech by position. chimp_speech and speech_line have the same
// signature, so swapping them would still compile and play the wrong sounds.
OrderSpeech default_order_speech() {
    return {
        [](int32_t type, int32_t kind) { fx_manager.play_chimp_ack_speech(type, kind); },
        [](int32_t index) { fx_manager.play_chimp_speech(index); },
        [](int32_t group, int32_t x, int32_t y) { fx_manager.play_fx_at_panned(group, x, y); },
        [](int32_t line) { fx_manager.play_speech_line(line); },
        [](const char* name) { fx_manager.play_speech_file(name); },
        [] { return sound_system.is_speech_playing(); },
    };
}
// Building this only stores function pointers. The sound services are first touched when an entry
// is called, so the order in which globals are constructed does not matter here.
OrderSpeech order_speech = default_order_speech();

namespace {

// The engineer's answer when he is busy with a task of his own.
constexpr int32_t kSpeechEngineerBusy = 36;

// A leader of -1 means nobody was picked; the helpers test it with valid_row before reading the
// table.
struct Speaker {
    int32_t type = 0, count = 0, leader = -1;
};
Speaker speaker() {
    Speaker s;
    s.type = most_common_selected_type(&s.count);
    s.leader = pick_selection_leader(1);
    return s;
}
// Without a valid leader the effect is still played, at tile 0, 0.
void fx_at_leader(const Speaker& s, int32_t group) {
    const int32_t x = ChimpTable::valid_row(s.leader) ? chimp_table[s.leader].tile_x : 0;
    const int32_t y = ChimpTable::valid_row(s.leader) ? chimp_table[s.leader].tile_y : 0;
    order_speech.fx_at(group, x, y);
}
// Effects by count: one, a few, many.
void count_fx(const Speaker& s, int32_t one, int32_t few, int32_t many, int32_t few_max) {
    // With few_max 2 and the swordsmen's 173, 174, 175: one man gives 173, two give 174, three or
    // more give 175. A count of 0 falls in with one.
    fx_at_leader(s, s.count <= 1 ? one : s.count <= few_max ? few : many);
}
// A big tribe makes a noise of its own: the whole tribe counts, whatever its types.
bool big_tribe(int32_t tribe) {
    return tribe_table.member_count(tribe) >= 15;
}
// Ranges are in tiles. Types that do not shoot get 0.
int32_t shooting_range(int32_t type) {
    switch (type) {
        case CHIMP_ARCHER:
        case CHIMP_XBOWMAN:
        case CHIMP_ARAB_ARCHER:
        case CHIMP_HORSE_ARCHER:
            return 54;
        case CHIMP_SLINGER:
            return 22;
        case CHIMP_GRENADIER:
            return 11;
        default:
            return 0;
    }
}
// The test relies on the order of the CHIMP_ constants: a type inserted between pikeman and knight
// would count as strong too.
bool strong_foe(int32_t type, bool lord_counts) {
    return (type >= CHIMP_PIKEMAN && type <= CHIMP_KNIGHT) || (lord_counts && type == CHIMP_LORD);
}
bool manned(int32_t leader) {
    return ChimpTable::valid_row(leader) && chimp_table[leader].crew > 0;
}

}  // namespace

// The attacker's type picks the case; the foe or its distance then picks the line. Tribe serves
// only for the size test behind the extra noise.
void speak_attack_chimp_acknowledgement(int32_t tribe, int32_t target) {
    const Speaker s = speaker();
    const int32_t foe = chimp_table.type(target);
    const bool big = big_tribe(tribe);
    switch (s.type) {
        case CHIMP_ARCHER:
        case CHIMP_ARAB_ARCHER:
        case CHIMP_HORSE_ARCHER:
        case CHIMP_XBOWMAN:
        case CHIMP_SLINGER:
        case CHIMP_GRENADIER: {
            const int32_t dx = chimp_table.tile_x(target) - chimp_table.tile_x(s.leader);
            const int32_t dy = chimp_table.tile_y(target) - chimp_table.tile_y(s.leader);
            const int32_t range = shooting_range(s.type);
            order_speech.ack(s.type, range * range < dx * dx + dy * dy ? 30 : 25);
            if (s.type == CHIMP_HORSE_ARCHER) {
                count_fx(s, 234, 235, 236, 4);
                fx_at_leader(s, 89);
            }
            return;
        }
        case CHIMP_SPEARMAN:
            order_speech.ack(s.type, 21);
            if (big) fx_at_leader(s, 20);
            return;
        case CHIMP_PIKEMAN:
        case CHIMP_MACEMAN:
        case CHIMP_MONK:
            order_speech.ack(s.type, foe >= CHIMP_SWORDSMAN && foe <= CHIMP_KNIGHT ? 17
                                     : foe == CHIMP_LORD                           ? 17
                                                                                   : 21);
            if (big) fx_at_leader(s, 20);
            return;
        case CHIMP_SWORDSMAN:
            count_fx(s, 173, 174, 175, 2);
            order_speech.ack(s.type, 21);
            if (big) fx_at_leader(s, 20);
            return;
        case CHIMP_KNIGHT:
            count_fx(s, 86, 87, 88, 3);
            fx_at_leader(s, 89);
            order_speech.ack(s.type, 21);
            if (big) fx_at_leader(s, 250);
            return;
        // Engineers stay silent; without this case they would fall to the default and answer.
        case CHIMP_ENGINEER:
            return;
        // No spoken line for this type, only the noise of a big tribe.
        case CHIMP_ARAB_SWORDSMAN:
            if (big) fx_at_leader(s, 20);
            return;
        default:
            order_speech.ack(s.type, strong_foe(foe, true) ? 17 : 21);
            return;
    }
}

void speak_moat_acknowledgement(int32_t) {
    order_speech.ack(most_common_selected_type(), 11);
}

// Shooters answer with one fixed line. Engines answer only when manned, and types outside the list
// say nothing.
void speak_siege_acknowledgement(int32_t) {
    const Speaker s = speaker();
    const bool crew = manned(s.leader);
    const int32_t ammunition =
        ChimpTable::valid_row(s.leader) ? chimp_table[s.leader].ammunition : 0;
    switch (s.type) {
        case CHIMP_ARCHER:
        case CHIMP_XBOWMAN:
        case CHIMP_ARAB_ARCHER:
        case CHIMP_SLINGER:
        case CHIMP_HORSE_ARCHER:
        case CHIMP_GRENADIER:
            return order_speech.ack(s.type, 29);
        case CHIMP_CATAPULT:
        case CHIMP_TREBUCHET:
            if (!crew) return;
            if (ammunition > 0) return order_speech.ack(s.type, s.type == CHIMP_CATAPULT ? 16 : 17);
            return order_speech.speech_line(46);
        case CHIMP_MANGONEL:
            if (crew) order_speech.ack(s.type, 15);
            return;
        case CHIMP_BATTERING_RAM:
            if (crew) order_speech.ack(s.type, 19);
            return;
        case CHIMP_BALLISTA:
        case CHIMP_ARAB_BALLISTA:
            if (crew) order_speech.ack(s.type, 18);
            return;
        default:
            return;
    }
}

void speak_structure_attack_acknowledgement(int32_t tribe) {
    const int32_t type = most_common_selected_type();
    switch (type) {
        case CHIMP_CATAPULT:
        case CHIMP_TREBUCHET:
        case CHIMP_MANGONEL:
        case CHIMP_BATTERING_RAM:
        case CHIMP_BALLISTA:
        case CHIMP_ARAB_BALLISTA:
            return speak_siege_acknowledgement(tribe);
        default:
            order_speech.ack(type, 21);
            // Troops speak and then add their selection noise, such as 173 to 175 for swordsmen.
            // Engineers are left out because their selection answer is the busy line, which would
            // follow the order's own.
            if (type != CHIMP_ENGINEER) speak_selection_acknowledgement(tribe);
    }
}

void speak_ditch_acknowledgement(int32_t) {
    // The archers answer, whoever else the selection holds.
    int32_t archers = 0, arabs = 0;
    // Rows start at 1, and the bound stops at the table's end even when row_limit is the last row.
    for (int32_t row = 1; row < std::min(chimp_table.row_limit + 1, kChimpRows); ++row) {
        const Chimp& c = chimp_table[row];
        if (!chimp_is_live(row) || !c.selected || c.player != net_session.local_slot) continue;
        archers += c.type == CHIMP_ARCHER ? 1 : 0;
        arabs += c.type == CHIMP_ARAB_ARCHER ? 1 : 0;
    }
    if (archers + arabs == 0) return;
    // A tie goes to the plain archer: three of each gives CHIMP_ARCHER, two against three gives
    // CHIMP_ARAB_ARCHER.
    order_speech.ack(arabs > archers ? CHIMP_ARAB_ARCHER : CHIMP_ARCHER, kDitchAck);
}

void speak_disband_acknowledgement(int32_t) {
    order_speech.ack(most_common_selected_type(), 41);
}

void speak_ladder_acknowledgement(int32_t) {
    order_speech.ack(most_common_selected_type(), 36);
}

// Also called after a structure attack order, so a noise added here is heard on that order as
// well.
void speak_selection_acknowledgement(int32_t) {
    const Speaker s = speaker();
    switch (s.type) {
        case CHIMP_SWORDSMAN:
            return count_fx(s, 173, 174, 175, 2);
        case CHIMP_KNIGHT:
            count_fx(s, 86, 87, 88, 3);
            return fx_at_leader(s, 89);
        case CHIMP_CATAPULT:
        case CHIMP_SIEGE_TOWER:
        case CHIMP_BATTERING_RAM: {
            const int32_t crew = ChimpTable::valid_row(s.leader) ? chimp_table[s.leader].crew : 0;
            // Each engine type has its own full crew.
            const int32_t missing = chimp_table.siege_engine_crew_missing(s.leader);
            if (missing < 1) return fx_at_leader(s, 104);
            // A part crew names the gap: one missing gives 11, two 12, three 13. An empty engine,
            // or one short of more than three, gives 14.
            return order_speech.chimp_speech(crew == 0 || missing > 3 ? 14 : 10 + missing);
        }
        case CHIMP_ENGINEER:
            // An engineer with a task of his own says he is busy.
            if (ChimpTable::valid_row(s.leader) && chimp_table[s.leader].engineer_task)
                order_speech.chimp_speech(kSpeechEngineerBusy);
            return;
        case CHIMP_HORSE_ARCHER:
            count_fx(s, 234, 235, 236, 4);
            return fx_at_leader(s, 89);
        default:
            return;
    }
}

// A tunnel entrance placed by this machine's player: the tunneller answers.
void speak_tunneler_acknowledgement_now() {
    // The voice is fixed, since the answer belongs to the entrance just placed and not to the
    // selection.
    order_speech.ack(CHIMP_TUNNELER, kTunnelerPlacedAck);
}
