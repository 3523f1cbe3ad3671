#pragma once
// The computer lords by number. They are the computer opponents' own, but the engine's
// play-time reminders name them too, so the numbers live at the bottom of the layers.
#include <cstdint>

enum LordNumber : int32_t {
    SK_NULL = 0,
    SK_RAT = 1,
    SK_SNAKE = 2,
    SK_PIG = 3,
    SK_WOLF = 4,
    SK_HALDRIC = 5,
    SK_CALIPH = 6,
    SK_SULTAN = 7,
    SK_CORWENNA = 8,
    SK_OSTRABEND = 9,
    SK_MELIANT = 10,
    SK_WAZIR = 11,
    SK_EMIR = 12,
    SK_QUESSA = 13,
    SK_SHERIFF = 14,
    SK_MARSHAL = 15,
    SK_ABBOT = 16,
};
