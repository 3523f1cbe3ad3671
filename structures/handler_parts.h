#pragma once
// What the structure handlers share across their files: the owner's flag, the least handler and
// the turns on which stores take their owner's pending goods; and each family's handlers, which
// the handler table names in its slots.
#include <array>
#include <cstddef>
#include <cstdint>

#include "structures/handler_shape.h"
#include "structures/structure_record.h"

// Stores (handlers_stores.cpp).
bool takes_pending_goods(const Structure& s);
void tick_goods_yard();
void tick_armoury();
void tick_granary();

// A player's home: keeps, their doors, houses, the campground and parade grounds
// (handlers_home.cpp).
void tick_keep();
void tick_keepdoor_left();
void tick_keepdoor_right();
void tick_keepdoor();
void tick_house();
void tick_campground();
void tick_paradeground_miss();
void tick_paradeground_lgt();
void tick_paradeground_hvy();

// The tribes stand the campground's idle peasants in rows (spread 1) or a dancing ring (100);
// a test may put a recorder in its place.
extern void (*arrange_idle_peasants)(int32_t campground, int32_t idle, int32_t spread);

// Farms and the mill (handlers_farms.cpp).
void tick_wheatfarm();
void tick_hopsfarm();
void tick_applefarm();
void tick_cattlefarm();
void tick_mill();

// Services (handlers_services.cpp).
void tick_inn();
void tick_healer();
void tick_tradepost();
void tick_oil_smelter();
void tick_guild_or_church();
void tick_tunnellers_guild();
void tick_well();
void tick_church3();

// A looped frame table: frames first..last spread evenly over its N - 1 entries, then the end
// mark.
template <size_t N>
constexpr std::array<int8_t, N> spread_run(int32_t first, int32_t last) {
    std::array<int8_t, N> t{};
    const int32_t span = last - first + 1;
    for (size_t i = 0; i + 1 < N; ++i)
        t[i] = int8_t(first + int32_t(i) * span / int32_t(N - 1));
    t[N - 1] = -1;
    return t;
}

// A layer's counter walks its looped table in the ticks it advances and starts over at the end
// mark, showing the table's first entry; a counter outside the table starts it over.
template <size_t N>
int32_t loop_layer(const std::array<int8_t, N>& table, int32_t& counter, bool advance) {
    if (counter < 0 || counter >= int32_t(N) || table[size_t(counter)] < 0) counter = 0;
    const int32_t frame = table[size_t(counter)];
    // The table ends in its mark, so the entry after a frame is always inside it.
    if (advance && table[size_t(++counter)] < 0) counter = 0;
    return frame;
}
