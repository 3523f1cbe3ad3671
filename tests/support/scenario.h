#pragma once
// A small game played tick by tick, for the behaviours' scenarios: a painted map of plain
// ground, structures placed and finished for their owners, chimps placed on their tiles, the
// real game tick, a recorder of the sounds the tick asks for and the settable clock.
//
//     class WoodTest : public ScenarioTest {};
//     TEST_F(WoodTest, ...) {
//         const int32_t hut = build(1, kBuildWoodcutterHut, kMiddle, kMiddle);
//         const int32_t row = chimp(1, CHIMP_WOODCUTTER, kMiddle + 4, kMiddle);
//         tick_until([&] { return sounds().count(2) > 0; });
//     }
//
// This machine plays player 1. The peasant flow is held still (a fresh player's people would
// otherwise start leaving at once): `let_people_come_and_go` gives it back. The computer lords, the
// siege AI and the rest of the tick run as in a game; nothing draws.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "tests/support/game_fixture.h"
#include "tests/support/map_painter.h"

constexpr int32_t kMiddle = 200;  // a tile in the middle of the painted map

// The positional sounds the simulation asks for, in the order asked, heard from the middle of
// the map as a view centred there would hear them (sounds far off are not heard, as in a game).
struct PlayedSound {
    int32_t turn;
    int32_t group;
    bool operator==(const PlayedSound&) const = default;
};

class SoundRecorder {
public:
    // Points every effect group at a file of its own number, so that each request is seen.
    void start();
    // Moves the requests of the last tick into the record.
    void collect(int32_t turn);
    void clear() { played_.clear(); }
    const std::vector<PlayedSound>& played() const { return played_; }
    int32_t count(int32_t group) const;
    // The turns on which the group was asked for.
    std::vector<int32_t> turns_of(int32_t group) const;

private:
    std::vector<PlayedSound> played_;
};

class ScenarioTest : public GameTest {
protected:
    void SetUp() override;
    void TearDown() override;

    MapPainter& map() { return *map_; }
    SoundRecorder& sounds() { return sounds_; }

    // A structure of the build kind (the placement menus' numbers) placed for the player with
    // its corner on (x, y) and finished; its row, 0 when it could not be placed. Kind 61 is the
    // wooden keep, which brings its campground.
    static int32_t build(int32_t player, int32_t kind, int32_t x, int32_t y);
    // A live chimp of the type on tile (x, y) at ground height, starting in the given step.
    static int32_t chimp(int32_t player, int32_t type, int32_t x, int32_t y, int16_t step = 0);
    // A worker of the type in the structure's first free worker slot, standing at its door in
    // the given step, just taken up as the worker list would have hired him.
    static int32_t worker(int32_t type, int32_t structure, int16_t step = 0);
    // The same worker standing on (x, y) instead.
    static int32_t worker_at(int32_t type, int32_t structure, int32_t x, int32_t y,
                             int16_t step = 0);
    // A grown tree, ready for a woodcutter; its veg row.
    static int32_t tree(int32_t x, int32_t y);
    // A signpost six tiles in from the map's northern edge, where invaders, animals and the
    // trader come in; its row.
    static int32_t build_entry_signpost();
    // The player's campground and keep (0 when he has none).
    static int32_t campground_of(int32_t player);
    static int32_t keep_of(int32_t player);

    // Plays n whole game ticks, the settable clock moving 25 ms with each as at the default
    // speed; the sounds of each are recorded.
    void tick(int32_t n = 1);
    // Ticks until `done` holds (checked after each tick) or the limit runs out; the ticks
    // played, or -1 when the limit ran out first.
    int32_t tick_until(const std::function<bool()>& done, int32_t limit = 2000);
    static int32_t turn();

    // The state checksums of every category, as the machines of a network game compare them.
    static std::vector<uint32_t> checksums();

    // The peasant flow back in its place in the player update.
    static void let_people_come_and_go();

private:
    MapPainter* map_ = nullptr;
    SoundRecorder sounds_;
};
