#pragma once
// Troops on a small painted map for the selection and order tests: chimps are put straight into
// the table with the screen box the map view would have drawn them at, the chores are recorded,
// and the spoken answers are noted instead of played.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chimps/chimp_table.h"
#include "net/chore_services.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "tests/support/chore_recorder.h"
#include "tests/support/map_painter.h"
#include "tests/ui/ui_fixture.h"
#include "ui/chimp_selection.h"
#include "ui/map_input.h"
#include "ui/map_view.h"
#include "ui/order_speech.h"

// One spoken answer: "ack type kind", "speech n", "fx group", "line n" or "file name".
inline std::vector<std::string> spoken;

class SelectionTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        MapPainter map(400);
        map.fill(150, 150, 260, 260, '.').update_passability();
        record_chore_services();
        install_selection_hooks();
        // The selection's own apply steps run, and are noted like the recorded services.
        ChoreServices& s = chore_services;
        s.clear_shared_selection = [](int32_t p, int32_t c, int32_t g) {
            service_calls.push_back({"clear_shared_selection", {p, c, g}});
            chimp_table.clear_shared_selection(p, c, g);
        };
        s.share_selection_as_tribe = [](int32_t p, int32_t t) {
            service_calls.push_back({"share_selection_as_tribe", {p, t}});
            chimp_table.share_selection_as_tribe(p, t);
        };
        s.add_chimp_to_shared_selection = [](int32_t p, int32_t c, int32_t t) {
            service_calls.push_back({"add_chimp_to_shared_selection", {p, c, t}});
            chimp_table.add_chimp_to_shared_selection(p, c, t);
        };
        s.apply_tribe_move_order = [](int32_t t, int32_t x, int32_t y, int32_t c, int32_t m) {
            service_calls.push_back({"apply_tribe_move_order", {t, x, y, c, m}});
            apply_tribe_move_order(t, x, y, c, m);
        };
        net_session.chore_latency = 0;
        game_session.turn = 10;
        ASSERT_TRUE(net_session.issue_chore(CHORE_JOIN_SESSION));
        ASSERT_EQ(net_session.local_slot, 1);
        chimp_selection.reset();
        map_input.reset();
        chimp_table.row_limit = 0;
        spoken.clear();
        order_speech = {
            [](int32_t t, int32_t k) {
                spoken.push_back("ack " + std::to_string(t) + " " + std::to_string(k));
            },
            [](int32_t i) { spoken.push_back("speech " + std::to_string(i)); },
            [](int32_t g, int32_t, int32_t) { spoken.push_back("fx " + std::to_string(g)); },
            [](int32_t n) { spoken.push_back("line " + std::to_string(n)); },
            [](const char* name) { spoken.push_back(std::string("file ") + name); },
            [] { return false; },
        };
    }
    void TearDown() override {
        order_speech = default_order_speech();
        UiTest::TearDown();
    }
    // A live chimp standing on tile (tx, ty), drawn with its box at (x, y), 20 x 30 pixels.
    static int32_t add(int32_t type, int32_t player, int32_t x = 100, int32_t y = 100,
                       int32_t tx = 200, int32_t ty = 200) {
        const int32_t row = chimp_table.create_chimp(player, player, tx * 8, ty * 8, 0, type);
        Chimp& c = chimp_table[row];
        c.status = CHIMP_STATUS_ALIVE;
        c.fighter = 1;
        map_view.chimp_words[size_t(row)] = {int16_t(x), int16_t(y), 20, 30, 0, 0, 0, 1, 0, 0};
        return row;
    }
    static std::vector<int32_t> selected_rows() {
        std::vector<int32_t> rows;
        for (int32_t r = 1; r < chimp_table.row_limit; ++r)
            if (chimp_table[r].selected) rows.push_back(r);
        return rows;
    }
    static void select(std::initializer_list<int32_t> rows) {
        clear_selection();
        for (int32_t r : rows) {
            chimp_table[r].selected = 1;
            ++chimp_selection.selection_count;
        }
        count_selection_by_type();
    }
};
