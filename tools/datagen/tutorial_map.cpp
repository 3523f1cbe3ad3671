#include "tools/datagen/tutorial_map.h"

#include <array>

#include "rules/players.h"
#include "rules/scenario.h"
#include "tools/datagen/maps.h"
#include "ui/ui_saved_state.h"
#include "world/map_rows.h"
#include "world/veg_table.h"
#include "world/world_map.h"

namespace datagen {

namespace {

constexpr int32_t kMapSize = 160;

// Woods a short walk from the middle in three directions, for the woodcutters' lesson; the
// middle itself stays clear for the keep and the granary.
struct Wood {
    int32_t x, y, radius;
};
constexpr std::array<Wood, 3> kWoods = {{{214, 186, 7}, {184, 214, 6}, {222, 218, 5}}};

void paint_tutorial_land() {
    for (const Wood& w : kWoods) {
        for (int32_t y = w.y - w.radius; y <= w.y + w.radius; ++y) {
            for (int32_t x = w.x - w.radius; x <= w.x + w.radius; ++x) {
                const int32_t dx = x - w.x, dy = y - w.y;
                // Every third tile of the disc, in a pattern of the tile alone.
                if (dx * dx + dy * dy > w.radius * w.radius || (x * 5 + y * 3) % 3 != 0) continue;
                if (!is_on_diamond(x, y)) continue;
                veg_table.plant_veg(x, y, 1 + (x + y) % 4, 4);
            }
        }
    }
}

// What the lessons spend: the keep, a granary, four woodcutter's huts, four hunter's posts and
// a house, with a little over; and food for the granary's lesson.
void dress_tutorial_map() {
    Scenario& s = scenario;
    s.starting_goods[GOODS_WOOD] = 400;
    s.starting_goods[GOODS_STONE] = 50;
    s.starting_goods[GOODS_GOLD] = 2000;
    s.starting_goods[GOODS_BREAD] = 40;
    s.starting_goods[GOODS_MEAT] = 30;
    s.starting_goods[GOODS_APPLES] = 20;
    // A map for one player alone: the set-up lists leave it out.
    map_header.map_is_multiplayer = 0;
    map_header.map_player_count = 1;
}

constexpr GeneratedMap kTutorialMap = {"Ombrevia_tutorial", kMapSize, {},
                                       paint_tutorial_land, {},       nullptr};

}  // namespace

bool write_tutorial_map(const std::string& folder) {
    return write_dressed_map(folder, kTutorialMap, dress_tutorial_map);
}

}  // namespace datagen
