#pragma once
// The words of a chimp row that the soldiers' routines own and the record names by position
// only, under the names the routines use. Several share a position with another type's word (a
// digger's stand tile is an engine's crew word): each row reads them by its own type.
#include <cstdint>

#include "chimps/chimp.h"

namespace soldier {

inline int16_t& task_code(Chimp& c) {
    return c.behaviour_770;
}
inline int16_t& start_delay(Chimp& c) {
    return c.walk_countdown_654;
}
inline int16_t& charge_target(Chimp& c) {
    return c.prey;
}
// While set, the chimp tick's enemy refresh carries out the tribe's stance for the unit.
inline int16_t& stance_active(Chimp& c) {
    return c.pursuit_allowed;
}
inline int16_t& dig_tile_x(Chimp& c) {
    return c.crew;
}
inline int16_t& dig_tile_y(Chimp& c) {
    return c.behaviour_950;
}
inline uint8_t& blow_count(Chimp& c) {
    return c.behaviour_1006;
}
inline uint8_t& order_noticed(Chimp& c) {
    return c.behaviour_1016;
}
inline uint8_t& walk_plain(Chimp& c) {
    return c.tribe_pace;
}
inline uint8_t& shoot_now(Chimp& c) {
    return c.behaviour_1037[1];
}
inline int16_t& shooter(Chimp& c) {
    return c.word_1072;
}
// The tile of the order: the marker the map view draws and where a route hop walks on to.
inline int16_t& order_tile_x(Chimp& c) {
    return c.stand_x;
}
inline int16_t& order_tile_y(Chimp& c) {
    return c.stand_y;
}
// On a ladderman: ticks during which a spearman's claim makes his ladder count farther.
inline int16_t& ladder_claim(Chimp& c) {
    return c.countdown_682;
}

}  // namespace soldier
