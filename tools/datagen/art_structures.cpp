// Structure pieces: a building is drawn whole on its footprint in a plain look of its kind (walls
// and roof, a shape and an emblem of its trade) and then cut into one tile image per footprint
// cell, as the map draws them cell by cell. Each kind's pieces lie where the game's structure
// table says its graphics start.
#include <string>

#include "structures/structure_types.h"
#include "tools/datagen/art.h"

namespace {

enum Roof : uint8_t {
    YARD,   // flat: paving or trodden ground with what stands on it
    GABLE,  // walls under a pitched roof
    STONE,  // stone walls with battlements
    TENT,   // a cone of canvas
    SHED,   // an open floor, so that what is stored shows
};

enum Emblem : uint8_t {
    NONE,
    LOGS,     // a pile of logs before the door
    SHEAF,    // a sheaf of wheat on the front
    ANTLERS,  // over the door
    PICK,     // an ore heap
    POOL,     // a black pool
    ROCKS,    // cut blocks
    SHIELD,   // on the front
    BARREL,   // beside the door
    CROSS,    // on the front
    COIN,     // a gold disc on the roof
    WELL,     // a round well
    SAILS,    // a mill's sails across the front
    POST,     // an upright with a cross beam
    POLE,     // a pole with ribbons
    BOW,      // the fletcher's
    LOAF,     // the baker's
    ANVIL,    // the smith's
    HIDE,     // the tanner's
    COG,      // the engineers'
    FLAG,     // a banner on the roof
    ARCH,     // a gateway through the front
    FIRE,     // a glow
    WATER,    // a trough of water
    VINE,     // a pole with green cones climbing it
    APPLE,    // a red apple with its leaf
    PAIL,     // a pail of milk
    SLUDGE,   // a brown pool with a green scum
    PILLAR,   // a small stone pillar with a gilded top
    FLOWERS,  // beds of flowers round a clipped bush
};

struct Look {
    int first_frame;  // frame of piece 1, block 0
    int side;         // footprint side in tiles
    int blocks;       // facing blocks that repeat the look
    int height;       // height of the walls in pixels (0: flat ground)
    Roof roof;
    uint16_t wall, top;  // wall colour; roof or ground colour
    Emblem emblem;
    bool working;  // the second look: lit windows and smoke
    // A tower's pictures, which its ruin shares: drawn with the front broken open, the breach
    // that the tower's own top layer mends (below). 0 for every other look.
    int breached_tower = 0;
};

constexpr int GROUND_MARGIN = 3;
// Build kinds run from 1 to this.
constexpr int kHighestBuildKind = 370;

// The whole building on a canvas of the footprint's width; ground and building kept apart so
// that only the building goes into the upper parts.
struct Building {
    int side, height;
    Canvas16 ground, block;
};

int footprint_width(int side) {
    return 32 * side - 2;
}

int roof_rise(const Look& look) {
    const int n = look.side;
    return look.roof == GABLE ? 6 + 5 * n : look.roof == TENT ? 10 + 8 * n : 0;
}

void outline(Canvas16& c, const int* xs, const int* ys, int n, uint16_t colour) {
    for (int k = 0; k < n; ++k)
        c.line(xs[k], ys[k], xs[(k + 1) % n], ys[(k + 1) % n], colour);
}

void polygon(Canvas16& c, const int* xs, const int* ys, int n, uint16_t fill, uint16_t edge) {
    c.fill_polygon(xs, ys, n, fill);
    outline(c, xs, ys, n, edge);
}

// Merlons along an edge of the wall top, every six pixels.
void merlons(Canvas16& c, int x0, int y0, int x1, int y1, uint16_t colour) {
    const int steps = std::max(1, std::abs(x1 - x0) / 6);
    for (int k = 0; k <= steps; k += 2) {
        const int x = x0 + (x1 - x0) * k / steps, y = y0 + (y1 - y0) * k / steps;
        c.fill_rect(x - 1, y - 5, 4, 5, colour);
        c.fill_rect(x - 1, y - 5, 1, 5, shade555(colour, 60));
    }
}

// The emblem of a trade, centred on (x, y) at a size for a footprint of `n` tiles.
void draw_emblem(Canvas16& c, Emblem e, int x, int y, int n, uint16_t base) {
    const int s = std::max(3, 2 + n);
    const uint16_t dark = rgb555(40, 30, 22), gold = rgb555(235, 195, 60),
                   wood = rgb555(150, 100, 55), iron = rgb555(95, 95, 105),
                   white = rgb555(240, 235, 220), red = rgb555(190, 45, 40);
    switch (e) {
        case LOGS:
            for (int k = 0; k < 3; ++k)
                for (int j = 0; j <= k; ++j) {
                    const int cx = x + (2 * j - k) * s, cy = y - (2 - k) * s * 3 / 2;
                    c.fill_ellipse(cx, cy, s, s * 3 / 4, wood);
                    c.fill_ellipse(cx, cy, s / 2, s / 3, rgb555(215, 180, 120));
                }
            break;
        case SHEAF:
            for (int k = -2; k <= 2; ++k)
                c.thick_line(x, y + 2 * s, x + k * s / 2, y - s, 2, gold);
            c.fill_rect(x - s / 2, y + s / 2, s, 2, wood);
            break;
        case ANTLERS:
            c.thick_line(x, y, x - 2 * s, y - 2 * s, 2, rgb555(225, 210, 180));
            c.thick_line(x, y, x + 2 * s, y - 2 * s, 2, rgb555(225, 210, 180));
            c.thick_line(x - s, y - s, x - s, y - 2 * s, 1, rgb555(225, 210, 180));
            c.thick_line(x + s, y - s, x + s, y - 2 * s, 1, rgb555(225, 210, 180));
            break;
        case PICK:
            c.fill_ellipse(x, y, 3 * s, 2 * s, rgb555(120, 70, 55));
            c.fill_ellipse(x - s, y - s / 2, s, s / 2, rgb555(170, 100, 80));
            c.fill_rect(x - s / 2, y - s / 2, s, s, dark);
            break;
        case POOL:
            c.fill_ellipse(x, y, 3 * s, 3 * s / 2, rgb555(25, 20, 20));
            c.fill_ellipse(x - s, y - s / 2, s / 2, s / 4, rgb555(90, 90, 100));
            break;
        case ROCKS:
            for (int k = 0; k < 3; ++k) {
                const int bx = x - 2 * s + k * 2 * s - s / 2, by = y - (k == 1 ? s : 0);
                c.fill_rect(bx, by - s, 2 * s - 1, 2 * s - 1, rgb555(185, 180, 170));
                c.frame_rect(bx, by - s, 2 * s - 1, 2 * s - 1, rgb555(100, 95, 90));
            }
            break;
        case SHIELD: {
            const int xs[] = {x - 2 * s, x + 2 * s, x + 2 * s, x, x - 2 * s},
                      ys[] = {y - 2 * s, y - 2 * s, y, y + 2 * s, y};
            polygon(c, xs, ys, 5, red, dark);
            c.fill_rect(x - 1, y - 2 * s + 1, 2, 4 * s - 2, white);
            break;
        }
        case BARREL:
            c.fill_ellipse(x, y, s + 1, 3 * s / 2, wood);
            c.fill_rect(x - s - 1, y - s / 2, 2 * s + 3, 1, iron);
            c.fill_rect(x - s - 1, y + s / 2, 2 * s + 3, 1, iron);
            break;
        case CROSS:
            c.fill_rect(x - 1, y - 3 * s, 3, 5 * s, gold);
            c.fill_rect(x - 2 * s, y - 2 * s, 4 * s + 1, 3, gold);
            break;
        case COIN:
            c.fill_ellipse(x, y, 2 * s, 2 * s, shade555(gold, 70));
            c.fill_ellipse(x, y, 2 * s - 2, 2 * s - 2, gold);
            break;
        case WELL:
            c.fill_ellipse(x, y, 3 * s, 2 * s, rgb555(150, 145, 140));
            c.fill_ellipse(x, y, 2 * s, 4 * s / 3, rgb555(40, 70, 130));
            c.thick_line(x - 3 * s, y, x - 3 * s, y - 4 * s, 2, wood);
            c.thick_line(x + 3 * s, y, x + 3 * s, y - 4 * s, 2, wood);
            c.thick_line(x - 3 * s, y - 4 * s, x + 3 * s, y - 4 * s, 2, wood);
            break;
        case SAILS:
            c.thick_line(x - 4 * s, y - 4 * s, x + 4 * s, y + 4 * s, 3, white);
            c.thick_line(x - 4 * s, y + 4 * s, x + 4 * s, y - 4 * s, 3, white);
            c.fill_ellipse(x, y, 2, 2, dark);
            break;
        case POST:
            c.thick_line(x, y, x, y - 6 * s, 3, wood);
            c.thick_line(x, y - 6 * s, x + 3 * s, y - 6 * s, 2, wood);
            c.thick_line(x - s, y, x + s, y, 2, shade555(wood, 60));
            break;
        case POLE:
            c.thick_line(x, y, x, y - 8 * s, 2, white);
            for (int k = 0; k < 4; ++k)
                c.line(x, y - 8 * s, x - 3 * s + 2 * k * s, y - 2 * s,
                       k % 2 ? rgb555(230, 60, 120) : rgb555(70, 120, 230));
            break;
        case BOW:
            for (int k = -2 * s; k <= 2 * s; ++k)
                c.set(x + (4 * s * s - k * k) / (4 * s), y + k, wood),
                    c.set(x + 1 + (4 * s * s - k * k) / (4 * s), y + k, wood);
            c.line(x, y - 2 * s, x, y + 2 * s, white);
            break;
        case LOAF:
            c.fill_ellipse(x, y, 2 * s, s + 1, rgb555(200, 140, 60));
            c.fill_ellipse(x - s / 2, y - s / 3, s, s / 2, rgb555(235, 185, 100));
            break;
        case ANVIL:
            c.fill_rect(x - 2 * s, y - s, 4 * s, s, iron);
            c.fill_rect(x - s / 2, y, s, s, iron);
            c.fill_rect(x - s - 1, y + s, 2 * s + 2, 2, iron);
            c.fill_ellipse(x + s, y - 2 * s, 1, 1, rgb555(250, 200, 60));
            break;
        case HIDE: {
            const int xs[] = {x - 2 * s, x, x + 2 * s, x + s, x + 2 * s, x, x - 2 * s, x - s},
                      ys[] = {y - 2 * s, y - s, y - 2 * s, y, y + 2 * s, y + s, y + 2 * s, y};
            polygon(c, xs, ys, 8, rgb555(190, 140, 90), rgb555(110, 70, 40));
            break;
        }
        case COG:
            c.fill_ellipse(x, y, 2 * s, 2 * s, iron);
            for (const auto& t :
                 {std::pair{0, -5}, {4, -4}, {5, 0}, {4, 4}, {0, 5}, {-4, 4}, {-5, 0}, {-4, -4}})
                c.fill_rect(x + t.first * s / 2 - 1, y + t.second * s / 2 - 1, 3, 3, iron);
            c.fill_ellipse(x, y, s / 2 + 1, s / 2 + 1, base);
            break;
        case FLAG:
            c.thick_line(x, y, x, y - 7 * s, 2, dark);
            c.fill_rect(x + 1, y - 7 * s, 3 * s, 2 * s, red);
            break;
        case FIRE:
            c.fill_ellipse(x, y, 2 * s, 2 * s, rgb555(240, 120, 30));
            c.fill_ellipse(x, y + s / 2, s, s, rgb555(250, 220, 90));
            break;
        case WATER:
            c.fill_rect(x - 3 * s, y - s, 6 * s, 2 * s, wood);
            c.fill_rect(x - 3 * s + 1, y - s + 1, 6 * s - 2, 2 * s - 2, rgb555(60, 110, 190));
            break;
        case VINE:
            c.thick_line(x, y + s, x, y - 6 * s, 2, wood);
            for (int k = 0; k < 5; ++k)
                c.fill_ellipse(x + (k % 2 ? s : -s), y - k * s, s / 2 + 1, s * 2 / 3,
                               rgb555(110, 170, 70));
            break;
        case APPLE:
            c.fill_ellipse(x, y, 2 * s, 2 * s, rgb555(200, 40, 35));
            c.fill_ellipse(x - s / 2, y - s / 2, s / 2, s / 2, rgb555(240, 120, 100));
            c.thick_line(x, y - 2 * s, x + 1, y - 3 * s, 1, wood);
            c.fill_ellipse(x + s, y - 3 * s, s, s / 2, rgb555(70, 150, 60));
            break;
        case PAIL:
            c.fill_rect(x - 3 * s / 2, y - s, 3 * s, 2 * s + 1, iron);
            c.fill_ellipse(x, y - s, 3 * s / 2, s / 2, white);
            c.line(x - 3 * s / 2, y - s, x, y - 3 * s, dark);
            c.line(x + 3 * s / 2, y - s, x, y - 3 * s, dark);
            break;
        case SLUDGE:
            c.fill_ellipse(x, y, 3 * s, 3 * s / 2, rgb555(90, 70, 35));
            c.fill_ellipse(x + s, y, s, s / 2, rgb555(110, 130, 50));
            c.fill_ellipse(x - s, y - s / 3, s / 2 + 1, s / 3 + 1, rgb555(110, 130, 50));
            break;
        case PILLAR:
            c.fill_rect(x - s, y - 5 * s, 2 * s, 5 * s, rgb555(200, 195, 185));
            c.fill_rect(x - s, y - 5 * s, 1, 5 * s, rgb555(150, 145, 140));
            c.fill_ellipse(x, y - 5 * s, s + 1, s, gold);
            c.fill_rect(x - 3 * s / 2, y - 1, 3 * s, 2, rgb555(150, 145, 140));
            break;
        case FLOWERS: {
            // Round beds at the four sides, each a cluster of blooms, and a bush in the middle.
            const uint16_t leaf = rgb555(50, 120, 45),
                           bloom[] = {red, gold, white, rgb555(200, 90, 170)};
            const int dxs[] = {-3, 3, 0, 0}, dys[] = {0, 0, -2, 2};
            for (int k = 0; k < 4; ++k) {
                const int bx = x + dxs[k] * s * 2 / 3, by = y + dys[k] * s * 2 / 3;
                c.fill_ellipse(bx, by, s + 1, s / 2 + 1, leaf);
                for (int j = 0; j < 5; ++j)
                    c.fill_ellipse(bx - s + (j * s) / 2, by - 1 + (j % 2), 1, 1,
                                   bloom[size_t((k + j) % 4)]);
            }
            c.fill_ellipse(x, y - s, s, s, rgb555(40, 105, 40));
            c.fill_ellipse(x - s / 3, y - s - s / 3, s / 2, s / 2, rgb555(70, 140, 60));
            break;
        }
        case ARCH:
        case NONE:
            break;
    }
}

// Where the map view draws a standing tower's first layer, from the front corner cell's
// diamond: the towers' top layers are cut to sit there.
struct TowerLayer {
    int type, frame, dx, dy;
};
constexpr TowerLayer kTowerLayers[] = {{STRUCT_TOWER1, 125, -20, -200},
                                       {STRUCT_TOWER2, 1, -40, -150},
                                       {STRUCT_TOWER3, 4, -44, -160},
                                       {STRUCT_TOWER4, 2, -50, -180},
                                       {STRUCT_TOWER5, 3, -56, -200}};

const TowerLayer* tower_layer_of(int type) {
    for (const TowerLayer& t : kTowerLayers)
        if (t.type == type) return &t;
    return nullptr;
}

// The point of the building's canvas that a tower's layer image starts at. The front corner
// cell's piece is drawn with its canvas column (n - 1) x 16 and row 16 (n - 1) + top at the
// anchor the layer is placed from.
void tower_layer_origin(const TowerLayer& t, int n, int top, int& x0, int& y0) {
    x0 = t.dx + 16 * (n - 1);
    y0 = t.dy + 16 * (n - 1) + top;
}

// The breach: the front corner's battlements and the top of both front faces knocked out in a
// jagged hole, dark inside, with a few loose blocks on its sill. Only what the tower's layer can
// cover is broken, so the standing tower shows whole.
void break_tower_front(Canvas16& c, const Look& look, int top, int lx, int half, int rx, int my,
                       int by) {
    const TowerLayer* layer = tower_layer_of(look.breached_tower);
    if (!layer) return;
    int x0 = 0, y0 = 0;
    tower_layer_origin(*layer, look.side, top, x0, y0);
    const int h = look.height, reach = (rx - lx) * 3 / 10;
    const int corner_y = by - h, depth = h * 62 / 100;
    auto edge_y = [&](int x) {
        return x <= half ? my - h + (x - lx) * (by - my) / std::max(1, half - lx)
                         : by - h - (x - half) * (by - my) / std::max(1, rx - half);
    };
    std::vector<int> xs, ys;
    xs.push_back(half - reach), ys.push_back(edge_y(half - reach) - 7);
    xs.push_back(half), ys.push_back(corner_y - 7);
    xs.push_back(half + reach), ys.push_back(edge_y(half + reach) - 7);
    constexpr int kJags = 8;
    for (int k = kJags; k >= 0; --k) {
        const int x = half - reach + 2 * reach * k / kJags;
        const int fall = depth * (reach - std::abs(x - half)) / std::max(1, reach);
        ys.push_back(edge_y(x) + 4 + fall + (k % 2 ? 6 : -2));
        xs.push_back(x);
    }
    Canvas16 hole(c.width, c.height, CANVAS_KEY);
    const uint16_t dark = shade555(look.wall, 30), rim = shade555(look.wall, 118);
    hole.fill_polygon(xs.data(), ys.data(), int(xs.size()), dark);
    for (size_t k = 3; k + 1 < xs.size(); ++k)
        hole.line(xs[k], ys[k], xs[k + 1], ys[k + 1], rim);
    for (int k = 1; k < kJags; k += 2) {
        const size_t i = size_t(3 + k);
        hole.fill_rect(xs[i] - 3, ys[i] - 4, 6, 4, shade555(look.wall, 90));
        hole.frame_rect(xs[i] - 3, ys[i] - 4, 6, 4, shade555(look.wall, 55));
    }
    for (int y = std::max(0, y0); y < c.height; ++y)
        for (int x = std::max(0, x0); x < c.width; ++x)
            if (hole.at(x, y) != CANVAS_KEY && c.at(x, y) != CANVAS_KEY) c.set(x, y, hole.at(x, y));
}

Building draw_building(const Look& look) {
    Building b{look.side, look.height, {}, {}};
    const int n = look.side, w = footprint_width(n), rise = roof_rise(look);
    const bool tall_emblem = look.emblem == FLAG || look.emblem == POLE || look.emblem == POST ||
                             look.emblem == VINE || look.emblem == PILLAR;
    const int top = look.height + rise + 12 + (tall_emblem ? 8 * std::max(3, 2 + n) : 0);
    const int canvas_h = top + 16 * n;
    b.height = top - 12;
    b.ground = Canvas16(w, canvas_h, CANVAS_KEY);
    b.block = Canvas16(w, canvas_h, CANVAS_KEY);
    const uint16_t earth = rgb555(150, 130, 95);
    // Ground of the footprint: every cell's diamond.
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const int cx = (x - y) * 16 + (n - 1) * 16, cy = (x + y) * 8 + top;
            for (int j = 0; j < TILE_HEIGHT; ++j)
                for (int i = 0; i < TILE_WIDTH; ++i)
                    if (in_tile_diamond(i, j))
                        b.ground.set(
                            cx + i, cy + j,
                            art_hash(cx + i, cy + j) % 9 == 0 ? shade555(earth, 85) : earth);
        }
    const int half = w / 2, m = GROUND_MARGIN * (n > 1 ? 2 : 1);
    // Corners of the walls' base (inset from the footprint) and of their tops.
    const int lx = m, rx = w - 1 - m, ty = top + m / 2, by = top + 16 * n - 1 - m / 2;
    const int my = (ty + by) / 2, h = look.height;
    Canvas16& c = b.block;
    const uint16_t edge = shade555(look.wall, 40);
    if (look.roof == YARD) {
        // Paving or trodden ground with a border, and the trade's emblem standing on it.
        const int xs[] = {half, rx, half, lx}, ys[] = {ty, my, by, my};
        polygon(c, xs, ys, 4, look.top, shade555(look.top, 60));
        for (int k = 1; k < 2 * n; ++k)
            c.line(lx + (half - lx) * k / (2 * n), my - (my - ty) * k / (2 * n),
                   half + (rx - half) * k / (2 * n), by - (by - my) * k / (2 * n),
                   shade555(look.top, 85));
        draw_emblem(c, look.emblem, half, my + 2, n, look.top);
        return b;
    }
    const uint16_t front = look.wall, side = shade555(look.wall, 72);
    if (look.roof == SHED) {
        // Only a floor with a rim, laid as ground: no piece has an upper part that would cover
        // the piles the map draws on the cells behind it.
        const int fxs[] = {half, rx, half, lx}, fys[] = {ty, my, by, my};
        polygon(b.ground, fxs, fys, 4, shade555(look.wall, 70), edge);
        for (int k = 1; k < 2 * n; ++k)
            b.ground.line(lx + (half - lx) * k / (2 * n), my - (my - ty) * k / (2 * n),
                          half + (rx - half) * k / (2 * n), by - (by - my) * k / (2 * n),
                          shade555(look.wall, 60));
        return b;
    }
    const int lxs[] = {lx, half, half, lx}, lys[] = {my, by, by - h, my - h};
    const int rxs[] = {half, rx, rx, half}, rys[] = {by, my, my - h, by - h};
    if (look.roof == TENT) {
        // A cone over a low skirt.
        const int ax = half, ay = my - h - rise;
        const int back[] = {lx, half, rx}, back_y[] = {my - h, ty - h, my - h};
        polygon(c, back, back_y, 3, shade555(look.top, 110), edge);
        const int l[] = {lx, half, ax}, l_y[] = {my - h, by - h, ay};
        const int r[] = {half, rx, ax}, r_y[] = {by - h, my - h, ay};
        polygon(c, lxs, lys, 4, front, edge);
        polygon(c, rxs, rys, 4, side, edge);
        polygon(c, l, l_y, 3, look.top, edge);
        polygon(c, r, r_y, 3, shade555(look.top, 75), edge);
        c.line(ax, ay, (lx + half) / 2, (my + by) / 2 - h, edge);
    } else {
        polygon(c, lxs, lys, 4, front, edge);
        polygon(c, rxs, rys, 4, side, edge);
        const int txs[] = {half, rx, half, lx}, tys[] = {ty - h, my - h, by - h, my - h};
        if (look.roof == STONE) {
            // A flat walled top with battlements round its rim.
            merlons(c, lx, my - h, half, ty - h, shade555(front, 115));
            merlons(c, half, ty - h, rx, my - h, shade555(front, 115));
            polygon(c, txs, tys, 4, look.top, edge);
            merlons(c, lx, my - h, half, by - h, front);
            merlons(c, half, by - h, rx, my - h, side);
        } else {
            // A pitched roof: its ridge runs from the middle of the back left edge to the middle
            // of the front right one, over a gable on the right face.
            const int px = (lx + half) / 2, py = (my + ty) / 2 - h - rise;
            const int qx = (half + rx) / 2, qy = (by + my) / 2 - h - rise;
            const int bxs[] = {px, qx, rx, half}, bys[] = {py, qy, my - h, ty - h};
            polygon(c, bxs, bys, 4, shade555(look.top, 120), edge);
            const int gxs[] = {half, rx, qx}, gys[] = {by - h, my - h, qy};
            polygon(c, gxs, gys, 3, side, edge);
            const int fxs[] = {lx, half, qx, px}, fys[] = {my - h, by - h, qy, py};
            polygon(c, fxs, fys, 4, look.top, edge);
            // Courses of thatch or tiles down the front slope.
            for (int k = 1; k < 4; ++k)
                c.line(lx + (px - lx) * k / 4, my - h + (py - my + h) * k / 4,
                       half + (qx - half) * k / 4, by - h + (qy - by + h) * k / 4,
                       shade555(look.top, 80));
        }
    }
    // A door (or a gateway) on the left face and windows on the right, lit while it works.
    const int dx = (lx + half) / 2, dy = (my + by) / 2;
    const int door_h = look.emblem == ARCH ? h * 2 / 3 : std::min(12, h - 2);
    const int door_w = look.emblem == ARCH ? std::max(6, 4 * n) : 6;
    c.fill_rect(dx - door_w / 2, dy - door_h, door_w, door_h, shade555(look.wall, 30));
    if (look.emblem == ARCH)
        c.fill_ellipse(dx, dy - door_h, door_w / 2, door_w / 3, shade555(look.wall, 30));
    const uint16_t window = look.working ? rgb555(250, 220, 90) : shade555(look.wall, 40);
    for (int k = 1; k <= 2; ++k) {
        const int wx = half + (rx - half) * k / 3, wy = by - (by - my) * k / 3 - h / 2;
        c.fill_rect(wx - 2, wy - 3, 4, 5, window);
    }
    if (look.working) {
        c.fill_ellipse(half + 6, ty - h - rise - 6, 4, 3, rgb555(200, 200, 205));
        c.fill_ellipse(half + 10, ty - h - rise - 12, 5, 4, rgb555(170, 170, 180));
    }
    break_tower_front(c, look, top, lx, half, rx, my, by);
    // The trade's emblem: on the front face, beside the door, or on the roof.
    switch (look.emblem) {
        case LOGS:
        case BARREL:
        case ROCKS:
        case PICK:
        case WATER:
            draw_emblem(c, look.emblem, (lx + half) / 2 - 2 * n - 4, by - 8, n, look.wall);
            break;
        case FLAG:
        case COIN:
            draw_emblem(c, look.emblem, half, ty - h - rise + 4, n, look.top);
            break;
        case SAILS:
            draw_emblem(c, look.emblem, (lx + half) / 2, (my + by) / 2 - h * 2 / 3, n, look.wall);
            break;
        default:
            draw_emblem(c, look.emblem, (half + rx) / 2, (by + my) / 2 - h / 2 - 2, n, look.wall);
            break;
    }
    return b;
}

// Cuts the building into its pieces in the order the map numbers them: by x + y descending,
// then x ascending (piece 0 is the front corner).
std::vector<ArtImage> cut_pieces(const Building& b) {
    const int n = b.side, top = b.height + 12;
    std::vector<std::pair<int, int>> cells;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            cells.emplace_back(x, y);
    std::sort(cells.begin(), cells.end(), [](auto a, auto c) {
        if (a.first + a.second != c.first + c.second)
            return a.first + a.second > c.first + c.second;
        return a.first < c.first;
    });
    std::vector<ArtImage> pieces;
    for (auto [x, y] : cells) {
        const int cx = (x - y) * 16 + (n - 1) * 16, cy = (x + y) * 8 + top;
        ArtImage piece;
        piece.image = Canvas16(TILE_WIDTH, TILE_HEIGHT, CANVAS_KEY);
        for (int j = 0; j < TILE_HEIGHT; ++j)
            for (int i = 0; i < TILE_WIDTH; ++i) {
                if (!in_tile_diamond(i, j)) continue;
                const uint16_t over =
                    b.block.inside(cx + i, cy + j) ? b.block.at(cx + i, cy + j) : CANVAS_KEY;
                piece.image.set(i, j, over != CANVAS_KEY ? over : b.ground.at(cx + i, cy + j));
            }
        // The column above the cell's middle row, building pixels only.
        const int rows = cy + 7;
        Canvas16 upper(TILE_WIDTH, rows, CANVAS_KEY);
        bool any = false;
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < TILE_WIDTH; ++i) {
                const uint16_t p = b.block.inside(cx + i, j) ? b.block.at(cx + i, j) : CANVAS_KEY;
                if (p != CANVAS_KEY) upper.set(i, j, p), any = true;
            }
        if (any) {
            // Drop empty rows at the top so the part is no taller than it needs to be.
            int first = 0;
            while (first < rows - 7) {
                bool empty = true;
                for (int i = 0; i < TILE_WIDTH && empty; ++i)
                    empty = upper.at(i, first) == CANVAS_KEY;
                if (!empty) break;
                ++first;
            }
            piece.upper = Canvas16(TILE_WIDTH, rows - first, CANVAS_KEY);
            for (int j = first; j < rows; ++j)
                for (int i = 0; i < TILE_WIDTH; ++i)
                    piece.upper.set(i, j - first, upper.at(i, j));
            piece.offset_y = piece.upper.height - 7;
        }
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

// The look of each kind of building, by structure type. Types not listed (and frames no type
// reaches) get a plain low block of the file's colour.
struct KindLook {
    int type;
    Roof roof;
    int height;
    uint16_t wall, top;
    Emblem emblem;
};

const std::vector<KindLook>& kind_looks() {
    static const std::vector<KindLook> looks = {
        {STRUCT_HOUSE1, GABLE, 16, rgb555(225, 215, 185), rgb555(170, 70, 50), NONE},
        {STRUCT_HOUSE, GABLE, 16, rgb555(225, 215, 185), rgb555(170, 70, 50), NONE},
        {STRUCT_WOODCUTTERS_HUT, GABLE, 12, rgb555(140, 95, 55), rgb555(95, 65, 40), LOGS},
        {STRUCT_OXEN_BASE, YARD, 0, rgb555(140, 110, 70), rgb555(150, 120, 80), POST},
        {STRUCT_IRON_MINE, STONE, 10, rgb555(95, 85, 85), rgb555(80, 70, 70), PICK},
        {STRUCT_PITCH_DIGGER, GABLE, 10, rgb555(80, 65, 50), rgb555(55, 45, 40), POOL},
        {STRUCT_HUNTERS_HUT, GABLE, 12, rgb555(120, 100, 60), rgb555(85, 110, 50), ANTLERS},
        {STRUCT_BARRACKS, STONE, 22, rgb555(135, 125, 115), rgb555(110, 100, 90), FLAG},
        {STRUCT_BARRACKS2, STONE, 26, rgb555(150, 140, 130), rgb555(120, 110, 100), FLAG},
        {STRUCT_ARMOURY, STONE, 22, rgb555(150, 150, 158), rgb555(120, 120, 128), SHIELD},
        {STRUCT_FLETCHERS_WORKSHOP, GABLE, 18, rgb555(160, 125, 75), rgb555(120, 80, 45), BOW},
        {STRUCT_BLACKSMITHS_WORKSHOP, GABLE, 18, rgb555(110, 100, 100), rgb555(70, 65, 65), ANVIL},
        {STRUCT_POLETURNERS_WORKSHOP, GABLE, 18, rgb555(150, 110, 65), rgb555(110, 75, 45), LOGS},
        {STRUCT_ARMOURERS_WORKSHOP, GABLE, 18, rgb555(130, 130, 145), rgb555(80, 80, 95), SHIELD},
        {STRUCT_TANNERS_WORKSHOP, GABLE, 18, rgb555(165, 115, 80), rgb555(120, 80, 55), HIDE},
        {STRUCT_BAKERS_WORKSHOP, GABLE, 18, rgb555(215, 190, 140), rgb555(175, 95, 60), LOAF},
        {STRUCT_BREWERS_WORKSHOP, GABLE, 18, rgb555(175, 125, 55), rgb555(120, 85, 40), BARREL},
        {STRUCT_GRANARY, GABLE, 22, rgb555(185, 150, 100), rgb555(225, 195, 90), SHEAF},
        {STRUCT_QUARRY, YARD, 0, rgb555(140, 135, 130), rgb555(160, 155, 150), ROCKS},
        {STRUCT_INN, GABLE, 20, rgb555(205, 175, 125), rgb555(125, 60, 40), BARREL},
        {STRUCT_HEALER, GABLE, 16, rgb555(235, 235, 225), rgb555(80, 150, 90), CROSS},
        {STRUCT_ENGINEERS_GUILD, GABLE, 20, rgb555(140, 120, 90), rgb555(90, 90, 110), COG},
        {STRUCT_TUNNELLERS_GUILD, GABLE, 20, rgb555(120, 95, 70), rgb555(80, 60, 45), PICK},
        {STRUCT_TRADEPOST, TENT, 12, rgb555(200, 180, 140), rgb555(200, 60, 60), COIN},
        {STRUCT_WELL, YARD, 0, rgb555(150, 140, 120), rgb555(150, 135, 110), WELL},
        {STRUCT_OIL_SMELTER, STONE, 18, rgb555(90, 80, 70), rgb555(60, 50, 45), FIRE},
        {STRUCT_MILL, GABLE, 34, rgb555(230, 225, 210), rgb555(130, 90, 60), SAILS},
        {STRUCT_STABLES, GABLE, 14, rgb555(150, 110, 70), rgb555(110, 80, 50), WATER},
        {STRUCT_CHURCH1, GABLE, 26, rgb555(230, 225, 210), rgb555(90, 90, 130), CROSS},
        {STRUCT_CHURCH2, GABLE, 34, rgb555(225, 220, 205), rgb555(80, 80, 125), CROSS},
        {STRUCT_CHURCH3, GABLE, 48, rgb555(220, 215, 200), rgb555(70, 70, 120), CROSS},
        {STRUCT_TUNNEL_ENTRANCE, YARD, 0, rgb555(110, 90, 70), rgb555(100, 80, 60), POOL},
        {STRUCT_SIEGE_TENT, TENT, 6, rgb555(200, 190, 160), rgb555(215, 205, 175), NONE},
        {STRUCT_GALLOWS, YARD, 0, rgb555(110, 90, 70), rgb555(120, 100, 75), POST},
        {STRUCT_STOCKS, YARD, 0, rgb555(110, 90, 70), rgb555(125, 105, 80), BARREL},
        {STRUCT_MAYPOLE, YARD, 0, rgb555(110, 150, 80), rgb555(110, 160, 80), POLE},
        {STRUCT_WATERPOT, YARD, 0, rgb555(140, 120, 90), rgb555(150, 130, 100), WATER},
        {STRUCT_BURNING_STAKE, YARD, 0, rgb555(90, 70, 55), rgb555(95, 80, 65), FIRE},
        {STRUCT_GIBBET, YARD, 0, rgb555(100, 85, 70), rgb555(110, 95, 75), POST},
        {STRUCT_DUNGEON, STONE, 8, rgb555(85, 85, 95), rgb555(45, 45, 55), NONE},
        {STRUCT_RACK_STRETCHING, YARD, 0, rgb555(110, 85, 65), rgb555(115, 95, 75), LOGS},
        {STRUCT_CHOPPING_BLOCK, YARD, 0, rgb555(110, 85, 65), rgb555(120, 100, 75), ANVIL},
        {STRUCT_DUNKING_STOOL, YARD, 0, rgb555(110, 100, 80), rgb555(70, 110, 170), POST},
        {STRUCT_DOG_CAGE, YARD, 0, rgb555(110, 90, 70), rgb555(120, 100, 80), BARREL},
        {STRUCT_STATUE, YARD, 0, rgb555(170, 170, 165), rgb555(140, 160, 110), CROSS},
        {STRUCT_GARDEN, YARD, 0, rgb555(110, 150, 80), rgb555(120, 175, 85), FLOWERS},
        {STRUCT_DANCING_BEAR, YARD, 0, rgb555(120, 100, 70), rgb555(130, 110, 80), POLE},
        {STRUCT_WHEATFARM, GABLE, 12, rgb555(205, 180, 130), rgb555(215, 185, 80), SHEAF},
        {STRUCT_HOPSFARM, GABLE, 12, rgb555(180, 150, 105), rgb555(90, 135, 60), VINE},
        {STRUCT_APPLEFARM, GABLE, 12, rgb555(195, 165, 115), rgb555(150, 70, 55), APPLE},
        {STRUCT_CATTLEFARM, GABLE, 12, rgb555(165, 125, 85), rgb555(110, 85, 60), PAIL},
        {STRUCT_CESS_PIT, YARD, 0, rgb555(110, 90, 55), rgb555(120, 100, 60), SLUDGE},
        {STRUCT_SHRINE, YARD, 0, rgb555(175, 175, 165), rgb555(165, 170, 150), PILLAR},
        {STRUCT_RAIDER_CAMP, TENT, 10, rgb555(120, 100, 80), rgb555(135, 50, 40), FLAG},
        {STRUCT_RAIDER_CAMP2, TENT, 10, rgb555(100, 95, 85), rgb555(75, 75, 65), FIRE},
        // Keeps, gates and towers: stone, as tall as the platform their men stand on.
        {STRUCT_KEEP1, STONE, 56, rgb555(160, 158, 150), rgb555(120, 118, 112), FLAG},
        {STRUCT_KEEP2, STONE, 74, rgb555(165, 162, 152), rgb555(122, 120, 114), FLAG},
        {STRUCT_KEEP3, STONE, 145, rgb555(170, 166, 156), rgb555(125, 122, 116), FLAG},
        {STRUCT_GATE_MAIN, STONE, 108, rgb555(150, 148, 140), rgb555(115, 113, 108), ARCH},
        {STRUCT_GATE_INNER, STONE, 108, rgb555(150, 148, 140), rgb555(115, 113, 108), ARCH},
        {STRUCT_GATE_WOOD, GABLE, 20, rgb555(140, 100, 60), rgb555(110, 80, 50), ARCH},
        {STRUCT_GATE_POSTERN, STONE, 30, rgb555(150, 148, 140), rgb555(115, 113, 108), ARCH},
        {STRUCT_TOWER1, STONE, 150, rgb555(150, 150, 145), rgb555(118, 118, 112), NONE},
        {STRUCT_TOWER2, STONE, 128, rgb555(152, 150, 144), rgb555(118, 116, 110), NONE},
        {STRUCT_TOWER3, STONE, 150, rgb555(154, 152, 146), rgb555(120, 118, 112), NONE},
        {STRUCT_TOWER4, STONE, 172, rgb555(156, 154, 148), rgb555(122, 120, 114), NONE},
        {STRUCT_TOWER5, STONE, 172, rgb555(158, 156, 150), rgb555(124, 122, 116), NONE},
    };
    return looks;
}

}  // namespace

int structure_look_side(int type, int kind) {
    // A farm's footprint takes in its fields; the farmhouse is the 3 by 3 corner of it.
    if (type >= STRUCT_WHEATFARM && type <= STRUCT_CATTLEFARM) return 3;
    if (kind == 0) kind = structure_type_props(type).build_kind;
    return kind > 0 ? footprint_size_of_build_kind(kind) : -1;
}

namespace {

// The campground's 7 by 7 pieces from graphic 1 of the buildings file.
constexpr int kCampgroundPieces = 49;

// The looks of a file: every listed type at its graphics in the file its type names, the second
// (working) look where the type has one of its own. Keeps, gates and towers show their upper
// part in the usual view (the lower graphic is their look with the tops hidden, left plain).
std::vector<Look> looks_of(const SpriteFileInfo& info) {
    std::vector<Look> looks;
    for (const KindLook& k : kind_looks()) {
        const StructureTypeProps& t = structure_type_props(k.type);
        const int side = structure_look_side(k.type);
        if (t.gfx_set != info.number || side < 1) continue;
        // Workshops turn their look to the wall they stand against: nine facing blocks.
        const int blocks = info.number == 8 ? 9 : 1;
        const Look plain{0, side, blocks, k.height, k.roof, k.wall, k.top, k.emblem, false};
        auto at = [&](int graphic, bool working, int look_side = 0) {
            Look look = plain;
            look.first_frame = graphic + 1;
            look.working = working;
            if (look_side > 0) look.side = look_side;
            looks.push_back(look);
        };
        if (t.top_graphic > 0) {
            at(t.top_graphic, false);
            if (tower_layer_of(k.type)) looks.back().breached_tower = k.type;
            if (t.leaf_graphic > 0) at(t.leaf_graphic, false);
            continue;
        }
        if (is_variant_type(k.type)) {
            // A decoration's variants: each build kind of the type at its own graphic, on its
            // own footprint.
            // The campground and the parade grounds draw the first pieces of the same file
            // from graphic 1: a garden's flowers go only on the variants past them.
            for (int kind = 1; kind <= kHighestBuildKind; ++kind)
                if (build_kind_to_structure_type(kind) == k.type &&
                    structure_look_side(k.type, kind) > 0 &&
                    (k.type != STRUCT_GARDEN || build_kind_graphic(kind) >= kCampgroundPieces))
                    at(build_kind_graphic(kind), false, structure_look_side(k.type, kind));
            continue;
        }
        at(t.graphic, false);
        if (t.alt_graphic != t.graphic && t.alt_graphic > 1) {
            at(t.alt_graphic, true);
            // An open store shows its piles, which the map draws on its cells.
            if (k.type == STRUCT_GRANARY || k.type == STRUCT_ARMOURY) looks.back().roof = SHED;
        }
        if (k.type == STRUCT_HOUSE1)
            for (int graphic : {781, 797, 813, 1192, 1208, 1224})
                at(graphic, false);
    }
    if (info.number == 52) {
        // The first keep seen from the turned views: its lower look and its top.
        const Look keep = looks.empty() ? Look{} : looks.front();
        // Those pieces are counted from one past the graphic.
        for (int graphic : {566, 664}) {
            Look turned = keep;
            turned.first_frame = graphic + 2;
            looks.push_back(turned);
        }
    }
    if (info.number == 6) {
        // The campground and the parade grounds: open ground.
        looks.push_back({24, 7, 1, 0, YARD, info.colour, rgb555(140, 150, 90), NONE, false});
        for (int k = 0; k < 5; ++k)
            looks.push_back(
                {73 + 25 * k, 5, 1, 0, YARD, info.colour, rgb555(170, 160, 140), FLAG, false});
        looks.push_back(
            {297, 4, 1, 18, STONE, rgb555(90, 80, 70), rgb555(60, 50, 45), FIRE, false});
    }
    return looks;
}

// A piece no type's look reaches: plain ground of the file's colour (a low stone course in the
// castle file), the same for every such frame.
ArtImage plain_piece(const SpriteFileInfo& info) {
    const int height = info.number == 52 ? 12 : 0;
    const Look look{
        1,    1,    1, height, height ? STONE : YARD, info.colour, shade555(info.colour, 85),
        NONE, false};
    return cut_pieces(draw_building(look))[0];
}

}  // namespace

void draw_structure_art(const SpriteFileInfo& info, ArtFile& file) {
    file.images.resize(info.frames);
    std::vector<bool> done(info.frames, false);
    for (const Look& look : looks_of(info)) {
        const std::vector<ArtImage> pieces = cut_pieces(draw_building(look));
        const int per_block = look.side * look.side;
        for (int b = 0; b < look.blocks; ++b)
            for (int p = 0; p < per_block; ++p) {
                const int index = look.first_frame - 1 + b * per_block + p;
                if (index >= info.frames || done[index]) continue;
                file.images[index] = pieces[p];
                done[index] = true;
            }
    }
    const ArtImage plain = plain_piece(info);
    for (int index = 0; index < info.frames; ++index)
        if (!done[index]) file.images[index] = plain;
}

bool draw_tower_layer(int frame, ArtImage& out) {
    const TowerLayer* layer = nullptr;
    for (const TowerLayer& t : kTowerLayers)
        if (t.frame == frame) layer = &t;
    if (!layer) return false;
    const KindLook* kind = nullptr;
    for (const KindLook& k : kind_looks())
        if (k.type == layer->type) kind = &k;
    const int side = structure_look_side(layer->type);
    if (!kind || side < 1) return false;
    Look whole{1, side, 1, kind->height, kind->roof, kind->wall, kind->top, kind->emblem, false};
    Look broken = whole;
    broken.breached_tower = layer->type;
    const Building a = draw_building(whole), b = draw_building(broken);
    int x0 = 0, y0 = 0;
    tower_layer_origin(*layer, side, a.height + 12, x0, y0);
    // Only the mended pixels: the rest of the tower shows through from its pieces.
    out.image =
        Canvas16(std::max(1, a.block.width - x0), std::max(1, a.block.height - y0), CANVAS_KEY);
    for (int y = 0; y < out.image.height; ++y)
        for (int x = 0; x < out.image.width; ++x) {
            const int cx = x + x0, cy = y + y0;
            if (!a.block.inside(cx, cy)) continue;
            if (a.block.at(cx, cy) != b.block.at(cx, cy)) out.image.set(x, y, a.block.at(cx, cy));
        }
    return true;
}
