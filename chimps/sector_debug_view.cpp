// The sector map's page of the developer's overlay: a 40 x 40 grid with each sector shaded by
// what the chosen view mode looks at. The shade of a cell is worked out apart from the drawing,
// so that what the page shows can be checked without drawing.
#include <array>

#include "chimps/sector_map.h"
#include "engine/gfx/draw2d.h"
#include "engine/gfx/pixel_format.h"
#include "engine/text/text_resources.h"

namespace {

constexpr std::array<const char*, kSectorDebugModes> kModeLabels = {
    "Connect ", "Chimps  ", "Farmland   ", "Humans  ", "Mankind  ",
    "Deer  ",   "Route  ",  "Panic  ",     "Siege  ",  "Slink  "};
constexpr int32_t kLabelX = 422, kLabelY = 4;
constexpr int32_t kGridX = 2, kCellStep = 10, kCellSize = 8;
constexpr int32_t kLabelFont = 18;
constexpr int32_t kWhite = 16777215;

// Windows colour values of the shades: the background, the plain shade, the five tests of a
// mode in their order, and the eight region colours of the connection view.
constexpr std::array<uint32_t, 2 + kSectorDebugTests + 8> kShadeColours = {
    0x202020, 0x606060, 0x0000ff, 0x00ff00, 0xff0000, 0x00ffff, 0xff00ff, 0x0080ff,
    0x00c000, 0xc00000, 0xc0c000, 0x00c0c0, 0xc000c0, 0x8080ff, 0xffffff};

// The first test of the mode that the cell passes, in the mode's order.
int32_t first_passed(std::initializer_list<bool> tests) {
    int32_t k = 0;
    for (const bool passed : tests) {
        if (passed) return SECTOR_SHADE_FIRST_TEST + k;
        ++k;
    }
    return SECTOR_SHADE_PLAIN;
}

}  // namespace

int32_t sector_debug_shade(const Sector& c, int32_t mode) {
    if (c.region == 0) return SECTOR_SHADE_BACKGROUND;
    const bool people = c.people != 0, built = people || c.structures != 0;
    switch (mode) {
        case 0:
            return SECTOR_SHADE_FIRST_REGION + c.region % 8;
        case 1:
            return first_passed({c.home_tiles != 0});
        case 2:
            return first_passed({c.farmland != 0, c.rabbits != 0, c.search != 0, c.farm_pull != 0});
        case 3:
            return first_passed({people});
        case 4:
            return first_passed({built, c.threat != 0});
        case 5:
            return first_passed({built, c.wolves != 0 || c.bears != 0, c.deer != 0, c.threat != 0});
        case 6:
            return first_passed(
                {c.deer != 0, c.wolves != 0, c.visited != 0, c.search != 0, c.threat != 0});
        case 7:
            return first_passed({c.panic != 0, c.deer != 0, c.threat != 0});
        case 8:
            return first_passed({c.castle != 0, c.castle_walls != 0, c.defence_tiles != 0,
                                 c.target_pull != 0, c.camp_site != 0});
        case 9:
            return first_passed({c.slink != 0, c.target_pull != 0});
        default:
            return SECTOR_SHADE_PLAIN;
    }
}

void SectorMap::draw_sector_debug_view(int32_t x, int32_t y) const {
    const int32_t mode = debug_mode >= 0 && debug_mode < kSectorDebugModes ? debug_mode : 0;
    text_resources.draw_text(kModeLabels[size_t(mode)], x + kLabelX, y + kLabelY, 0, kWhite,
                             kLabelFont, 0, 0);
    const uint16_t line = rgb_to_pixel(kShadeColours[SECTOR_SHADE_PLAIN]);
    const int32_t span = kSectorsPerSide * kCellStep;
    for (int32_t i = 0; i <= kSectorsPerSide; ++i) {
        draw2d.draw_line(x + kGridX, y + i * kCellStep, x + kGridX + span, y + i * kCellStep, line);
        draw2d.draw_line(x + kGridX + i * kCellStep, y, x + kGridX + i * kCellStep, y + span, line);
    }
    for (int32_t sy = 0; sy < kSectorsPerSide; ++sy) {
        for (int32_t sx = 0; sx < kSectorsPerSide; ++sx) {
            const Sector& c = cells[size_t(sx * kSectorsPerSide + sy)];
            if (c.tiles == 0) continue;
            const int32_t left = x + kGridX + 1 + kCellStep * sx, top = y + 1 + kCellStep * sy;
            draw2d.fill_rect(left, top, left + kCellSize - 1, top + kCellSize - 1,
                             rgb_to_pixel(kShadeColours[size_t(sector_debug_shade(c, mode))]));
        }
    }
}
