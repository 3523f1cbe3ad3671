/*
 * Builds a page of debug figures as a list of positioned text runs, then draws it. The builder
 * reads the local player's record, the shared game state and the counters of several world tables,
 * row by row, and changes none of them. The drawing function asks for a fresh list at each call
 * and passes the runs on in order, which matters because many runs have no column of their own and
 * follow the one before.
 */
#include "rules/statistics_page.h"

#include <algorithm>

#include "chimps/chimp_table.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "world/fly_table.h"
#include "world/map_search.h"
#include "world/veg_table.h"
#include "world/world_map.h"

namespace {

constexpr int32_t kRowHeight = 14;
constexpr int32_t kFirstColumn = 4, kSecondColumn = 152, kThirdColumn = 302;
constexpr int32_t kAfter = -1;
constexpr int32_t kEnemyHitFirst = 80, kEnemyHitStep = 20;
// The checksum is shown by its low bits: enough to tell two machines apart at a glance.
constexpr int32_t kShownBits = 0xFFF;
// Text colours are Windows colour values: red in the low byte.
constexpr int32_t kLabelColour = 0xFFFFFF, kValueColour = 0xFF8000;
// What the page shows for a figure its subsystem does not keep.
constexpr const char* kNotKept = "-";

// Collects runs while y_ keeps the current row. row() has to come before the runs it places, since
// each run copies y_ when it is added.
class Page {
public:
    void row(int32_t n) { y_ = n * kRowHeight; }
    void label(int32_t x, const char* text) { runs_.push_back({x, y_, false, text}); }
    void value(const std::string& text) { runs_.push_back({kAfter, y_, true, text}); }
    void value(int32_t v) { value(std::to_string(v)); }
    // A label and its value; the label at a column or straight after the run before it.
    void item(int32_t x, const char* text, int32_t v) {
        label(x, text);
        value(v);
    }
    // Puts a number at a fixed offset, for figures that must line up whatever the width of the one
    // before.
    void value_at(int32_t x, int32_t v) { runs_.push_back({x, y_, true, std::to_string(v)}); }
    // Moves the list out and leaves the page without it, so this is the last call on a page.
    std::vector<StatisticsRun> take() { return std::move(runs_); }

private:
    std::vector<StatisticsRun> runs_;
    int32_t y_ = 0;
};

}  // namespace

std::vector<StatisticsRun> statistics_page_runs() {
    // A slot outside the table shows the nearest record instead of reading past the end.
    const int32_t local = std::clamp(net_session.local_slot, 0, kPlayerRows - 1);
    const PlayerRecord& r = players[local];
    const GameStateArea& g = players.game_state;
    const MapSearch& search = map_search;
    Page p;
    p.row(1);
    p.item(kFirstColumn, "player ", local);
    p.row(2);
    p.label(kFirstColumn, "-");
    // Each stock is closed by a dash, so 5, 0 and 12 read as -5-0-12-.
    for (const int32_t stock : r.goods) {
        p.value(stock);
        p.label(kAfter, "-");
    }
    p.row(3);
    p.item(kFirstColumn, "Total organisms ", veg_table.live_count);
    p.label(kSecondColumn, "new organisms ");
    p.value(std::to_string(g.new_veg_count) + " - " + std::to_string(g.blight_count));
    // The slot is clamped again because this array has its own size, kSlotCount. The mask leaves
    // twelve bits, so the number shown is at most 4095.
    p.item(
        kThirdColumn, "CRC ",
        net_session
                .reported_checksums[size_t(std::clamp(net_session.local_slot, 0, kSlotCount - 1))] &
            kShownBits);
    p.row(4);
    p.item(kFirstColumn, "Total chimps ", r.total_chimps);
    p.item(kSecondColumn, "Pop ", r.pop);
    p.item(kThirdColumn, "last food ", r.last_food);
    p.row(5);
    // The words on screen differ from the fields: the lightning count is growth_counter and the
    // power is growth_rate.
    p.item(kFirstColumn, "lightning count", g.growth_counter);
    p.item(kSecondColumn, "power ", g.growth_rate);
    p.item(kThirdColumn, "enemies ", r.enemies);
    p.row(6);
    p.item(kFirstColumn, "popular:", r.popular);
    p.item(kSecondColumn, "crowding", r.crowding);
    p.item(kThirdColumn, "capacity", r.capacity);
    p.row(7);
    p.item(kFirstColumn, "vclock", r.vclock);
    p.item(kSecondColumn, "lord killed ", r.lord_killed);
    p.item(kThirdColumn, "Ale rate ", r.ale_rate);
    p.row(8);
    p.label(kFirstColumn, "fcn mtribe");
    p.value(kNotKept);
    p.label(kAfter, "skipped isos");
    p.value(kNotKept);
    p.row(9);
    p.label(kFirstColumn, "Moat tiles");
    p.value(kNotKept);
    p.label(kSecondColumn, "gate links ");
    p.value(kNotKept);
    p.item(kThirdColumn, "Fires ", fly_table.fire_count);
    p.row(10);
    p.item(kFirstColumn, "Easy: ", search.straight_routes);
    p.item(kAfter, "Hard: ", search.searched_routes);
    p.item(kAfter, "Xm:", search.moat_search_fails);
    // The bare space makes the hits follow the fails, so Xm: shows two numbers, fails first.
    p.label(kAfter, " ");
    p.value(search.moat_search_hits);
    p.item(kAfter, "Ass:", search.wall_searches);
    p.item(kAfter, "1Wys: ", search.one_way_breaks);
    p.row(11);
    p.item(kFirstColumn, "Test likely.. ", search.link_route_tests);
    p.item(kSecondColumn, "Test gatehouse.. ", search.region_route_tests);
    p.row(12);
    p.item(kFirstColumn, "Spreads: ", search.spreads);
    p.item(kSecondColumn, "Mini spreads: ", search.mini_spreads);
    p.row(13);
    p.label(kFirstColumn, "Enemy hit: ");
    // Counter i stands at 80 + 20 * i, so the nine counters run from 80 to 240.
    for (size_t i = 0; i < g.unit_kill_counters.size(); ++i)
        p.value_at(kEnemyHitFirst + int32_t(i) * kEnemyHitStep, g.unit_kill_counters[i]);
    p.row(14);
    p.item(kFirstColumn, "Troops: ", r.troops);
    p.item(kAfter, " ChLim: ", chimp_table.row_limit);
    p.item(kAfter, " StLim: ", structure_table.row_limit);
    p.item(kAfter, " FlLim: ", fly_table.high_water);
    p.row(15);
    p.item(kFirstColumn, "MoLim: ", world_map.moat_site_limit);
    // OrLim is the high-water mark of veg_table, the table whose live count row 3 calls organisms.
    p.item(kAfter, " OrLim: ", veg_table.high_water);
    p.item(kAfter, " PdLim: ", world_map.pitch_ditch_limit);
    return p.take();
}

void show_statistics_debug_page(int32_t x, int32_t y) {
    // A run that follows on is drawn on from where the text begun at the last column ended.
    int32_t column = kFirstColumn;
    for (const StatisticsRun& run : statistics_page_runs()) {
        // A run that follows on still gets the last real column together with the flag 1: on row
        // 10 everything after Easy: is passed x + 4.
        const bool after = run.x == kAfter;
        if (!after) column = run.x;
        text_resources.draw_text(run.text.c_str(), x + column, y + run.y, 0,
                                 run.value ? kValueColour : kLabelColour, FONT_SMALL, after ? 1 : 0,
                                 0);
    }
}
