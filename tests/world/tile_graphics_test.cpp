// The tile-graphics refreshers: which tiles they visit, the neighbour masks and their turning
// with the view, cliffs, and the images of land, sea, rivers, cliffs, walls, ditches and ruins on
// a painted map, pinned per view rotation by a golden file of the layer values.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/random_table.h"
#include "engine/gfx/sprite_bank.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "tests/world/world_fixture.h"
#include "world/tile_patterns.h"

namespace tile_graphics_test {

namespace {

constexpr int32_t kX = 200, kY = 200;

// The tile sets the refreshers draw from, each given a first image 2000 apart so that a layer
// value names its set and frame.
struct TileSet {
    int32_t file;
    const char* name;
};
constexpr TileSet kTileSets[] = {
    {2, "land8"}, {3, "chevrons"}, {5, "sea8"},    {9, "cliffs"},  {10, "walls"},  {12, "land3"},
    {14, "farm"}, {55, "macros"},  {56, "rocks8"}, {140, "pitch"}, {149, "ruins"}, {166, "seanew"},
};
constexpr int32_t kSetSpacing = 2000;

int32_t at(int32_t x, int32_t y) {
    return map_rows.tile_index(x, y);
}

// "set+frame" of an image number; plain numbers below the first set.
std::string image_name(int32_t value) {
    const int32_t k = value / kSetSpacing - 1;
    if (k < 0 || k >= int32_t(std::size(kTileSets))) return std::to_string(value);
    return std::string(kTileSets[k].name) + "+" + std::to_string(value % kSetSpacing);
}

int32_t image(const char* set, int32_t frame) {
    for (size_t k = 0; k < std::size(kTileSets); ++k) {
        if (std::string(kTileSets[k].name) == set) return kSetSpacing * int32_t(k + 1) + frame;
    }
    return -1;
}

class TileGraphicsTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        for (size_t k = 0; k < std::size(kTileSets); ++k)
            sprite_bank.first_image[size_t(kTileSets[k].file)] = kSetSpacing * int32_t(k + 1);
        seed_randoms();
        // The viewer plays player 1, as in a game of one player.
        net_session.local_slot = 1;
    }
    // Every player his own team.
    static void own_teams() {
        for (int32_t p = 0; p < kPlayerRows; ++p)
            players.game_state.team_of_player[size_t(p)] = p;
    }
    // The tile randoms come from the random table, which a game seeds from the clock.
    static void seed_randoms() {
        random_table.seed = 1;
        random_table.refill();
    }
    // The refreshers as the game tick runs them, once.
    static void tick() {
        world_map.refresh_height_flags();
        world_map.refresh_terrain_blends();
        world_map.refresh_tile_graphics();
        world_map.refresh_terrain_blend_blocks();
        map_search.reset_changed_area(0);
    }
    // Everything redrawn, as after a load or a turn of the view.
    static void refresh_all() {
        world_map.request_world_refresh();
        world_map.terrain_blend_request = 1;
        tick();
    }
    static std::string ground(int32_t x, int32_t y) {
        return image_name(world_map.tile_gfx_layer[size_t(at(x, y))]);
    }
};

TEST_F(TileGraphicsTest, EdgePatternsAndTheirTurning) {
    struct Case {
        uint8_t mask;
        int32_t rotation;
        int32_t offset, variants;
    };
    const Case cases[] =
        {
            {0xff, 0, 33, 1},                    // all eight set: rotates to itself
            {0xff, 4, 33, 1}, {0x00, 2, 32, 1},  // none, in any view
            {0x80, 0, 0, 4},                     // north side
            {0x80, 2, 12, 4},                    // turned a quarter: the west side's frames
            {0x80, 4, 8, 4},  {0x80, 6, 4, 4},  {0x83, 0, 16, 2},
            {0x83, 2, 22, 2}, {0x10, 0, 24, 2}, {0x10, 6, 26, 2},
            {0x50, 0, 32, 1}, {0xf0, 0, 18, 2}, {0xf2, 0, 33, 1},  // above 241: the last row
        };
    for (const Case& c : cases) {
        const EdgePattern p = kEdgePatterns[rotate_mask(c.mask, c.rotation)];
        EXPECT_EQ(p.offset, c.offset) << int(c.mask) << " at " << c.rotation;
        EXPECT_EQ(p.variants, c.variants) << int(c.mask) << " at " << c.rotation;
    }
    for (int32_t r = 0; r < 8; r += 2)
        EXPECT_EQ(rotate_mask(rotate_mask(0x29, r), (8 - r) % 8), 0x29);
}

TEST_F(TileGraphicsTest, CliffFacePieces) {
    struct Case {
        int32_t side_1, side_2, front, piece;
    };
    const Case cases[] = {
        {60, 60, 90, 3}, {60, 60, 70, 5}, {90, 60, 90, 1},   {60, 90, 90, 2},
        {90, 90, 70, 5}, {90, 90, 90, 0}, {140, 140, 20, 4}, {140, 60, 90, 1},
    };
    for (const Case& c : cases) {
        MapPainter map;
        map.set_height(kX, kY, 100);
        map.set_height(kX + 1, kY, c.side_1);  // east: side 1 at rotation 0
        map.set_height(kX, kY + 1, c.side_2);  // south: side 2
        map.set_height(kX + 1, kY + 1, c.front);
        EXPECT_EQ(world_map.cliff_face_piece(at(kX, kY), kX, kY), c.piece)
            << c.side_1 << " " << c.side_2 << " " << c.front;
    }
    // The phase runs along the cliff: 32 - (y & 31) at rotation 0, 1 past 31.
    world_map.cliff_face_piece(at(kX, kY), kX, kY);
    EXPECT_EQ(world_map.piece_work, 32 - (kY & 31));
    world_map.cliff_face_piece(at(kX, 192), kX, 192);
    EXPECT_EQ(world_map.piece_work, 1);
}

TEST_F(TileGraphicsTest, OnlyMarkedTilesOfDirtyBlocksAreRedrawn) {
    MapPainter map;
    refresh_all();
    constexpr uint16_t kUntouched = 0xbeef;
    world_map.tile_gfx_layer.fill(kUntouched);
    // A pond dug at (205, 205): the flood marks its 3 by 3 and dirties block (20, 20) alone.
    map.paint(205, 205, {"~"});
    map_search.mark_changed_area(2, 205, 205);
    tick();
    for (int32_t y = 195; y < 220; ++y) {
        for (int32_t x = 195; x < 220; ++x) {
            const bool marked = std::abs(x - 205) <= 1 && std::abs(y - 205) <= 1;
            const bool redrawn = world_map.tile_gfx_layer[size_t(at(x, y))] != kUntouched;
            EXPECT_EQ(redrawn, marked) << x << "," << y;
        }
    }
    EXPECT_EQ(ground(205, 205),
              image_name(image("sea8", 660 + world_map.shade_layer[size_t(at(205, 205))])))
        << "a lone pond: the enclosed frame";
    EXPECT_EQ(world_map.refresh_mark_layer[size_t(at(205, 205))], 0) << "the round is over";

    // A tile marked 3 is drawn by three runs in a row, one per request.
    world_map.request_world_refresh();
    world_map.tile_graphics_request = 3;
    for (int32_t run = 2; run >= 0; --run) {
        world_map.tile_gfx_layer[size_t(at(kX, kY))] = kUntouched;
        world_map.refresh_tile_graphics();
        EXPECT_NE(world_map.tile_gfx_layer[size_t(at(kX, kY))], kUntouched);
        EXPECT_EQ(world_map.refresh_mark_layer[size_t(at(kX, kY))], run);
    }
    world_map.tile_gfx_layer[size_t(at(kX, kY))] = kUntouched;
    world_map.refresh_tile_graphics();
    EXPECT_EQ(world_map.tile_gfx_layer[size_t(at(kX, kY))], kUntouched) << "no request left";
}

// Level ground is left blank by the autotiler for the blend-block pass; a change on it must get
// that pass too, or the changed tiles are never drawn again.
TEST_F(TileGraphicsTest, AChangeOnLevelGroundIsDrawnAgainByTheBlendBlocks) {
    MapPainter map;
    for (int32_t y = 195; y < 216; ++y)
        for (int32_t x = 195; x < 216; ++x)
            map.add_logic(x, y, LOGIC_LEVEL);
    refresh_all();
    ASSERT_NE(world_map.tile_gfx_layer[size_t(at(205, 205))], 0);
    world_map.blend_blocks_request = 0;
    map_search.mark_changed_area(3, 205, 205);
    tick();
    for (int32_t y = 203; y <= 207; ++y)
        for (int32_t x = 203; x <= 207; ++x)
            EXPECT_NE(world_map.tile_gfx_layer[size_t(at(x, y))], 0) << x << "," << y;
}

TEST_F(TileGraphicsTest, TheImagesOfAPaintedMap) {
    MapPainter map;
    map.paint(kX, kY,
              {
                  "sssss.......",
                  "sssss..~~~..",
                  "sssss..~~~..",
                  "sssss..~~~..",
                  "............",
                  "..##########",
                  "............",
                  "...9999.....",
                  "...9999.....",
              });
    refresh_all();
    const size_t open_sea = size_t(at(kX + 2, kY + 2));
    EXPECT_EQ(ground(kX + 2, kY + 2),
              image_name(image("seanew", 246 * (world_map.shade_layer[open_sea] - 1) +
                                             (world_map.tile_random_layer[open_sea] & 7))))
        << "open sea";
    EXPECT_EQ(world_map.tile_flags16_layer[size_t(at(kX + 4, kY + 1))] & 0x100, 0x100)
        << "the sea beside low land keeps its shore mask";
    // The middle of the lake: enclosed water; its east bank: land to the E.
    const int32_t lake_shade = world_map.shade_layer[size_t(at(kX + 8, kY + 2))];
    EXPECT_EQ(ground(kX + 8, kY + 2), image_name(image("sea8", 660 + lake_shade)));
    const int32_t bank_shade = world_map.shade_layer[size_t(at(kX + 9, kY + 2))];
    EXPECT_EQ(ground(kX + 9, kY + 2), image_name(image("sea8", 564 + 4 * bank_shade + 1)));
    // A wall along x: its tops count x & 15 backwards at rotation 0.
    const int32_t wall_x = kX + 5, wall_y = kY + 5;
    EXPECT_EQ(image_name(world_map.upper_gfx_layer[size_t(at(wall_x, wall_y))]),
              image_name(image("walls", 17 - (wall_x & 15) - 1)));
    EXPECT_EQ(ground(kX + 2, wall_y).substr(0, 6), "land3+") << "a wall stands on its slab";
    // A plateau 64 above the plain: its front edge shows a cliff face.
    EXPECT_TRUE(world_map.tile_flags16_layer[size_t(at(kX + 6, kY + 8))] & 0x800);
    // Level plain ground is drawn by the blend blocks.
    EXPECT_EQ(ground(kX + 9, kY + 7).substr(0, 7), "macros+");
}

TEST_F(TileGraphicsTest, CandidatesGroupIntoLargeImagesBiggestFirst) {
    MapPainter map;
    world_map.mark_all_tiles_for_refresh();
    auto candidates = [](int32_t x0, int32_t y0, int32_t n) {
        for (int32_t y = y0; y < y0 + n; ++y)
            for (int32_t x = x0; x < x0 + n; ++x)
                world_map.macro_tile_layer[size_t(at(x, y))] = 2048;
    };
    candidates(200, 200, 4);
    candidates(210, 200, 3);
    candidates(220, 200, 2);
    candidates(230, 200, 1);
    world_map.mark_macro_tiles();
    struct Case {
        int32_t x, y, group_x, group_y, value;
    };
    const Case cases[] = {
        {200, 200, 200, 200, 16},          {203, 203, 200, 200, 16 + 64 * 15},
        {201, 202, 200, 200, 16 + 64 * 9}, {212, 202, 210, 200, 8 + 64 * 8},
        {221, 201, 220, 200, 4 + 64 * 3},  {230, 200, 0, 0, 2},
    };
    for (const Case& c : cases) {
        const int32_t variant =
            c.group_x ? (world_map.tile_random_layer[size_t(at(c.group_x, c.group_y))] & 7) : 0;
        EXPECT_EQ(world_map.macro_tile_layer[size_t(at(c.x, c.y))], c.value + 4096 * variant)
            << c.x << "," << c.y;
    }
}

TEST_F(TileGraphicsTest, DitchesRuinsAndMinerals) {
    MapPainter map;
    map.paint(kX, kY, {"r....", "....."});
    map.add_logic(kX + 1, kY, LOGIC_IRON).add_logic(kX + 2, kY, LOGIC_STONE);
    const int32_t ditch = world_map.add_pitch_ditch(1, kX + 3, kY + 1);
    world_map.ruin_type_layer[size_t(at(kX + 1, kY + 1))] = 41;
    refresh_all();
    const int32_t r = world_map.tile_random_layer[size_t(at(kX, kY))];
    const bool dark = world_map.shade_layer[size_t(at(kX, kY))] >= 6;
    EXPECT_EQ(ground(kX, kY), image_name(image("land3", (r & 15) + (dark ? 48 : 32))));
    EXPECT_EQ(ground(kX + 1, kY),
              image_name(image("land3",
                               (world_map.tile_random_layer[size_t(at(kX + 1, kY))] & 15) + 238)));
    // Player 1 is the local player's own side: the ditch shows.
    const uint16_t pitch =
        uint16_t(image("pitch", world_map.pitch_ditches[size_t(ditch)].phase & 7));
    EXPECT_EQ(world_map.upper_gfx_layer[size_t(at(kX + 3, kY + 1))], pitch);
    EXPECT_TRUE(world_map.tile_flags16_layer[size_t(at(kX + 3, kY + 1))] & 0x2000);
    // A keep's ruin lies on the rough ruin ground.
    const int32_t rr = world_map.tile_random_layer[size_t(at(kX + 1, kY + 1))];
    EXPECT_EQ(ground(kX + 1, kY + 1), image_name(image("ruins", (rr & 7) + 12 + 4)));

    // Another side's ditch on level ground stays hidden until it burns.
    own_teams();
    net_session.local_slot = 2;
    refresh_all();
    EXPECT_EQ(ground(kX + 3, kY + 1).substr(0, 7), "macros+") << "drawn as the ground around";
    world_map.pitch_ditches[size_t(ditch)].state = 2;
    refresh_all();
    EXPECT_EQ(world_map.tile_gfx_layer[size_t(at(kX + 3, kY + 1))], pitch);
}

TEST_F(TileGraphicsTest, OnlyTheEditorTurnsTheTopOfACliffRocky) {
    for (int32_t mode : {int32_t(GAME_MODE_MAP_EDITOR), 0}) {
        MapPainter map;
        game_session.game_mode = mode;
        // Away from the viewer at rotation 0 is north-west; it lies 30 lower.
        map.set_height(kX, kY, 40).set_height(kX - 1, kY - 1, 10).set_height(kX + 1, kY, 50);
        refresh_all();
        const bool rocky = (world_map.logic_layer[size_t(at(kX, kY))] & LOGIC_SMALL_VEG) != 0;
        EXPECT_EQ(rocky, mode == GAME_MODE_MAP_EDITOR) << "mode " << mode;
        const int32_t shade = world_map.shade_layer[size_t(at(kX, kY))];
        const int32_t r = world_map.tile_random_layer[size_t(at(kX, kY))];
        EXPECT_EQ(ground(kX, kY), rocky ? image_name(image("rocks8", 8 * shade + (r & 7)))
                                        : image_name(image("land8", 128 + 4 * shade + (r & 3))))
            << "mode " << mode;
    }
}

TEST_F(TileGraphicsTest, ANetworkGameKeepsTheRiverEdgesOfTheMap) {
    for (int32_t mode : {int32_t(NET_MODE_SINGLE), int32_t(NET_MODE_NETWORK)}) {
        MapPainter map;
        map.paint(kX, kY, {"~~"});
        map.set_height(kX + 1, kY, 30);
        world_map.logic_layer[size_t(at(kX + 1, kY))] |= LOGIC_WATER;
        world_map.logic2_layer[size_t(at(kX, kY))] = 0x11;
        net_session.net_mode = mode;
        world_map.water_foam_mask(at(kX, kY), kX, kY);
        // A higher water neighbour 22 up: bit 0x40; the kept bits 0x38 stay.
        EXPECT_EQ(world_map.logic2_layer[size_t(at(kX, kY))],
                  mode == NET_MODE_NETWORK ? 0x11 : 0x50)
            << "mode " << mode;
    }
}

// ---- The golden file ----

std::string golden_path() {
    return std::string(OMBREVIA_SOURCE_DIR) + "/tests/world/golden/tile_graphics.txt";
}

// The layers of the painted map's tiles, one row per map row.
std::string dump_layers(int32_t x0, int32_t y0, int32_t w, int32_t h) {
    std::ostringstream out;
    const std::pair<const char*, const TileLayer<uint16_t>*> layers[] = {
        {"ground", &world_map.tile_gfx_layer},
        {"side", &world_map.side_gfx_layer},
        {"upper", &world_map.upper_gfx_layer},
        {"overlay", &world_map.overlay_piece_layer},
    };
    for (auto [name, layer] : layers) {
        out << "  " << name << "\n";
        for (int32_t y = y0; y < y0 + h; ++y) {
            out << "   ";
            for (int32_t x = x0; x < x0 + w; ++x) {
                std::string cell = image_name((*layer)[size_t(at(x, y))]);
                cell.resize(std::max<size_t>(cell.size(), 12), ' ');
                out << ' ' << cell;
            }
            out << "\n";
        }
    }
    return out.str();
}

TEST_F(TileGraphicsTest, GoldenLayersOfASmallPaintedMapInEachView) {
    const TilePaint legend[] = {
        {'.', 0, kPlainHeight},
        {'s', LOGIC_SEA, 0},
        {'~', LOGIC_WATER, kPlainHeight},
        {'=', LOGIC_FORD, kPlainHeight},
        {'m', LOGIC_MOAT, 0},
        {'r', LOGIC_ROCKS, kPlainHeight},
        {'i', LOGIC_IRON, kPlainHeight},
        {'#', LOGIC_WALL, kPlainHeight + 90},
        {'c', LOGIC_WALL | LOGIC_CRENEL, kPlainHeight + 98},
        {'f', 0, kPlainHeight, LOGIC2_FERTILE_1},
        {'d', LOGIC_DARK_GROUND, kPlainHeight},
        {'p', LOGIC_PITCH_GROUND, kPlainHeight},
        {'9', 0, 80},
    };
    constexpr int32_t kW = 14, kH = 12, kX0 = 194, kY0 = 194;
    std::string got;
    for (int32_t rotation = 0; rotation < 8; rotation += 2) {
        seed_randoms();
        MapPainter map;
        map.paint(kX0, kY0,
                  {
                      "sssss...ffff..",
                      "ssss...fffff..",
                      "sss....ff999..",
                      "ss.....ff999..",
                      "s...~~~=~~~...",
                      "s...~~~=~~~.rr",
                      "..............",
                      "..###ccccc..dd",
                      "..#.....c...dd",
                      "..#..pp.c..mmm",
                      "..#..pp.c..mmm",
                      "....ii........",
                  },
                  legend);
        for (int32_t x = kX0 + 5; x < kX0 + 10; ++x) {
            if ((x + kY0 + 7) % 2) map.add_logic(x, kY0 + 7, LOGIC_MERLON);
        }
        world_map.add_pitch_ditch(1, kX0 + 3, kY0 + 11);
        world_map.ruin_type_layer[size_t(at(kX0 + 9, kY0 + 11))] = 30;
        world_map.set_view_rotation(rotation);
        refresh_all();
        got += "rotation " + std::to_string(rotation) + "\n" + dump_layers(kX0, kY0, kW, kH);
    }
    if (std::getenv("OMBREVIA_UPDATE_GOLDEN")) {
        std::ofstream(golden_path()) << got;
    }
    std::ifstream in(golden_path());
    ASSERT_TRUE(in) << golden_path() << " is missing; OMBREVIA_UPDATE_GOLDEN=1 writes it";
    std::stringstream want;
    want << in.rdbuf();
    EXPECT_EQ(got, want.str()) << "the tile graphics changed; OMBREVIA_UPDATE_GOLDEN=1 rewrites "
                               << golden_path() << " to review in the diff";
}

}  // namespace

}  // namespace tile_graphics_test
