#pragma once
// Troops of player 1 on the painted chimp map, formed into the player's selection tribe, and the
// order chore's way of giving that tribe an order.
#include <initializer_list>
#include <vector>

#include "chimps/tribe_table.h"
#include "tests/chimps/chimp_fixture.h"

class TribeOrderTest : public ChimpTest {
protected:
    // Live chimps of the player, each of the given type, side by side from (x, y).
    static std::vector<int32_t> troops(std::initializer_list<int32_t> types, int32_t x = kX,
                                       int32_t y = kY, int32_t player = 1) {
        std::vector<int32_t> rows;
        for (int32_t type : types) {
            const int32_t r = place(type, x++, y, player);
            chimp_table[r].status = CHIMP_STATUS_ALIVE;
            rows.push_back(r);
        }
        return rows;
    }
    // The chimps as the player's selection tribe.
    static int32_t tribe_of(const std::vector<int32_t>& rows, int32_t player = 1) {
        for (int32_t r : rows) {
            chimp_table[r].shared_selection = int16_t(player);
            chimp_table[r].selected = 1;
        }
        const int32_t tribe = tribe_table.reserve_tribe_row(player);
        return tribe_table.form_selection_tribe(player, tribe);
    }
    // An engine of the type with that many engineers inside it as its crew.
    static int32_t engine(int32_t type, int32_t crew, int32_t player = 1) {
        const int32_t e = troops({type}, kX + 10, kY + 10, player)[0];
        for (int32_t i = 0; i < crew; ++i) {
            const int32_t man = troops({CHIMP_ENGINEER}, kX + 10, kY + 10, player)[0];
            chimp_table.chimp_enter_building(man);
            chimp_table[e].crew_rows[size_t(i)] = int16_t(man);
        }
        chimp_table[e].crew = int16_t(crew);
        return e;
    }
    static int32_t order(int32_t tribe, int32_t kind, int32_t target, int32_t second,
                         int32_t flag = 0) {
        return tribe_table.order_tribe({tribe, kind, target, second, flag});
    }
};
