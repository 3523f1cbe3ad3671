// Structure pieces: a building is drawn whole as a shaded isometric block on its footprint and
// then cut into one tile image per footprint cell, as the map draws them cell by cell.
#include <string>

#include "tools/datagen/art.h"

namespace {

struct Look {
    int first_frame;  // frame of piece 1, block 0
    int side;         // footprint side in tiles
    int blocks;       // facing blocks that repeat the look
    int height;       // height of the block in pixels (0: flat ground)
    uint16_t colour;
    const char* label;
    bool working;  // the second look: lit windows and smoke
};

constexpr int GROUND_MARGIN = 3;

// The whole building on a canvas of the footprint's width; ground and building kept apart so
// that only the building goes into the upper parts.
struct Building {
    int side, height;
    Canvas16 ground, block;
};

int footprint_width(int side) {
    return 32 * side - 2;
}

Building draw_building(const Look& look) {
    Building b{look.side, look.height, {}, {}};
    const int n = look.side, w = footprint_width(n), top = look.height + 12;
    const int canvas_h = top + 16 * n;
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
    // Corners of the block's base (inset from the footprint) and its raised top.
    const int lx = m, rx = w - 1 - m, ty = top + m / 2, by = top + 16 * n - 1 - m / 2;
    const int my = (ty + by) / 2, h = look.height;
    if (h == 0) {
        // Flat structures (yards, parade grounds): paving with a border.
        const int xs[] = {half, rx, half, lx}, ys[] = {ty, my, by, my};
        b.block.fill_polygon(xs, ys, 4, look.colour);
        for (int k = 0; k < 4; ++k)
            b.block.line(xs[k], ys[k], xs[(k + 1) % 4], ys[(k + 1) % 4], shade555(look.colour, 60));
        for (int k = 1; k < 2 * n; ++k) {
            b.block.line(lx + (half - lx) * k / (2 * n), my - (my - ty) * k / (2 * n),
                         half + (rx - half) * k / (2 * n), by - (by - my) * k / (2 * n),
                         shade555(look.colour, 80));
        }
    } else {
        const uint16_t front = look.colour, side = shade555(look.colour, 70),
                       roof = shade555(look.colour, 125), edge = shade555(look.colour, 45);
        const int lxs[] = {lx, half, half, lx}, lys[] = {my, by, by - h, my - h};
        const int rxs[] = {half, rx, rx, half}, rys[] = {by, my, my - h, by - h};
        const int txs[] = {half, rx, half, lx}, tys[] = {ty - h, my - h, by - h, my - h};
        b.block.fill_polygon(lxs, lys, 4, front);
        b.block.fill_polygon(rxs, rys, 4, side);
        b.block.fill_polygon(txs, tys, 4, roof);
        for (const auto* poly : {&txs, &lxs, &rxs}) {
            const int* xs = *poly;
            const int* ys = poly == &txs ? tys : poly == &lxs ? lys : rys;
            for (int k = 0; k < 4; ++k)
                b.block.line(xs[k], ys[k], xs[(k + 1) % 4], ys[(k + 1) % 4], edge);
        }
        // A door on the left face and windows, lit while the building works.
        const int dx = (lx + half) / 2, dy = (my + by) / 2;
        b.block.fill_rect(dx - 3, dy - std::min(12, h - 2), 6, std::min(12, h - 2),
                          shade555(look.colour, 35));
        const uint16_t window = look.working ? rgb555(250, 220, 90) : shade555(look.colour, 40);
        for (int k = 1; k <= 2; ++k) {
            const int wx = half + (rx - half) * k / 3, wy = by - (by - my) * k / 3 - h / 2;
            b.block.fill_rect(wx - 2, wy - 3, 4, 5, window);
        }
        if (look.working) {
            b.block.fill_ellipse(half + 6, ty - h - 6, 4, 3, rgb555(200, 200, 205));
            b.block.fill_ellipse(half + 10, ty - h - 12, 5, 4, rgb555(170, 170, 180));
        }
        if (look.label[0]) {
            const int scale = n >= 3 && w > 100 ? 2 : 1;
            draw_pixel_label(b.block, half, std::max(2, my - h / 2 - 2 * scale), look.label,
                             rgb555(255, 250, 235), rgb555(20, 15, 10), scale);
        }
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

std::vector<Look> looks_of(const SpriteFileInfo& info) {
    std::vector<Look> looks;
    const uint16_t c = info.colour;
    switch (info.number) {
        case 8: {
            const char* names[] = {"FLETCHER", "BAKER",    "POLES", "BREWER",
                                   "SMITH",    "ARMOURER", "TANNER"};
            const uint16_t colours[] = {rgb555(150, 120, 70),  rgb555(200, 170, 120),
                                        rgb555(140, 100, 60),  rgb555(170, 120, 50),
                                        rgb555(110, 100, 100), rgb555(130, 130, 145),
                                        rgb555(160, 110, 80)};
            for (int k = 0; k < 14; ++k)
                looks.push_back(
                    {2 + 144 * k, 4, 9, 34, colours[k / 2], names[k / 2], (k & 1) != 0});
            break;
        }
        case 6:
            looks.push_back({24, 7, 1, 0, rgb555(140, 150, 90), "", false});
            for (int k = 0; k < 5; ++k)
                looks.push_back({73 + 25 * k, 5, 1, 0, rgb555(170, 160, 140), "", false});
            looks.push_back({297, 4, 1, 30, rgb555(90, 80, 70), "OIL", false});
            break;
        case 52:
            looks.push_back({1589, 3, 1, 150, c, "TOWER", false});
            break;
        default:
            break;
    }
    return looks;
}

// A one-tile structure piece: its own small block, tinted by the 16-frame region it lies in so
// that different buildings of a file tell apart.
std::vector<ArtImage> single_piece(const SpriteFileInfo& info, int frame) {
    const int region = frame / 16;
    const uint16_t colour = shade555(info.colour, 80 + (region % 5) * 10);
    int height = info.number == 6 ? 0 : info.number == 49 ? 34 : info.number == 52 ? 40 : 22;
    std::string label = std::to_string(frame);
    Look look{frame, 1, 1, height, colour, label.c_str(), false};
    Building b = draw_building(look);
    if (info.number == 52 && height > 0) {
        // Crenels along the top edge of castle pieces.
        for (int x = 3; x < TILE_WIDTH - 3; x += 6)
            b.block.fill_rect(x, 4, 3, 5, shade555(colour, 120));
    }
    return cut_pieces(b);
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
    for (int index = 0; index < info.frames; ++index) {
        if (done[index]) continue;
        file.images[index] = std::move(single_piece(info, index + 1)[0]);
    }
}
