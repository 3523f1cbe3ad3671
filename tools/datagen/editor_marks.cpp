// The map editor's brush marks: the cells of the brush under the cursor, one colour per kind of
// tool, drawn in place of the ground they cover. They sit in an unused stretch of the land
// feature tiles.
#include <utility>

#include "tools/datagen/art.h"

namespace {

// By mark: the tool kinds' colours (any, water, beach and ford, rocks and iron, ground and
// grass, oil, heights and objects).
const uint16_t kMarkColours[] = {
    rgb555(230, 230, 230), rgb555(70, 120, 230), rgb555(220, 200, 120), rgb555(150, 150, 160),
    rgb555(90, 200, 80),   rgb555(60, 50, 40),   rgb555(240, 210, 60),
};

}  // namespace

bool draw_editor_brush_mark(int offset, Canvas16& out) {
    constexpr int kCount = int(sizeof kMarkColours / sizeof kMarkColours[0]);
    if (offset < kEditorBrushMarkFirst || offset >= kEditorBrushMarkFirst + kCount) return false;
    const uint16_t colour = kMarkColours[offset - kEditorBrushMarkFirst];
    const uint16_t rim = shade555(colour, 60);
    Canvas16 cell(TILE_WIDTH, TILE_HEIGHT, CANVAS_KEY);
    for (int y = 0; y < TILE_HEIGHT; ++y)
        for (int x = 0; x < TILE_WIDTH; ++x) {
            if (!in_tile_diamond(x, y)) continue;
            const bool edge = !in_tile_diamond(x - 1, y) || !in_tile_diamond(x + 1, y) ||
                              !in_tile_diamond(x, y - 1) || !in_tile_diamond(x, y + 1);
            // A hatch of every other pixel pair lets the cells read as a brush, not as ground.
            const bool hatch = ((x / 2 + y) & 1) == 0;
            cell.set(x, y, edge ? rim : hatch ? colour : shade555(colour, 80));
        }
    out = std::move(cell);
    return true;
}
