#pragma once
// A clean game on a small painted map, with helpers that place chimps and run chimp ticks while
// checking every per-tile list after each one.
#include <gtest/gtest.h>

#include <string>

#include "chimps/chimp_table.h"
#include "tests/support/game_fixture.h"
#include "tests/support/map_painter.h"

class ChimpTest : public GameTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A 160 map of plain ground with its passability and regions worked out.
    MapPainter& map() { return *map_; }
    // A chimp of the type on tile (x, y) at ground height, alive from the first tick.
    static int32_t place(int32_t type, int32_t x, int32_t y, int32_t player = 1);
    // Runs n chimp ticks, each followed by the check of every tile list.
    static void tick(int32_t n = 1);
    // Ticks until the chimp stands idle or the limit runs out; the ticks taken.
    static int32_t walk_until_idle(int32_t row, int32_t limit = 400);
    std::string path(const std::string& name) const { return folder_ + "/" + name; }

private:
    MapPainter* map_ = nullptr;
    std::string folder_;
};

constexpr int32_t kX = 200, kY = 200;  // the middle of the painted map
