/*
 * Turns small character pictures into square cursor frames. cursor_resource picks a picture and
 * its hot spot by resource id; picture then lays the rows into the top left corner of a cleared
 * frame, asking colour_of for the colour of each character. Whatever the rows don't cover stays 0,
 * the same value as a see-through pixel. A frame is built anew on each call, so nothing is shared
 * between callers.
 */
#include "engine/input/cursor_pictures.h"

#include <array>
#include <string_view>

namespace {

// One character a pixel: '.' see-through, 'X' black, 'o' white, 'g' gold, 'r' red.
constexpr std::array<std::string_view, 19> kPointer = {
    "X...........", "XX..........", "XoX.........", "XooX........", "XoooX.......",
    "XooooX......", "XoooooX.....", "XooooooX....", "XoooooooX...", "XooooooooX..",
    "XoooooooooX.", "XooooooXXXXX", "XoooXooX....", "XooXXooX....", "XoX..XooX...",
    "XX...XooX...", "X.....XooX..", "......XooX..", ".......XX...",
};

constexpr std::array<std::string_view, 17> kDelete = {
    "rrX...........Xrr", "rrrX.........Xrrr", "XrrrX.......XrrrX", ".XrrrX.....XrrrX.",
    "..XrrrX...XrrrX..", "...XrrrX.XrrrX...", "....XrrrXrrrX....", ".....XrrrrrX.....",
    "......XrrrX......", ".....XrrrrrX.....", "....XrrrXrrrX....", "...XrrrX.XrrrX...",
    "..XrrrX...XrrrX..", ".XrrrX.....XrrrX.", "XrrrX.......XrrrX", "rrrX.........Xrrr",
    "rrX...........Xrr",
};

constexpr std::array<std::string_view, 23> kOrder = {
    "........XXXXXXX........", "......XXgggggggXX......", "....XXgggggggggggXX....",
    "...XXggggXXXXXggggXX...", "..XXgggXX.XoX.XXgggXX..", "..XggXX...XoX...XXggX..",
    ".XgggX....XoX....XgggX.", ".XggX.....XoX.....XggX.", "XgggX.....XoX.....XgggX",
    "XggX......XoX......XggX", "XggXXXXXXX...XXXXXXXggX", "XggXoooooo...ooooooXggX",
    "XggXXXXXXX...XXXXXXXggX", "XggX......XoX......XggX", "XgggX.....XoX.....XgggX",
    ".XggX.....XoX.....XggX.", ".XgggX....XoX....XgggX.", "..XggXX...XoX...XXggX..",
    "..XXgggXX.XoX.XXgggXX..", "...XXggggXXXXXggggXX...", "....XXgggggggggggXX....",
    "......XXgggggggXX......", "........XXXXXXX........",
};

// Width and height of a frame, whatever the size of its picture. A picture may have at most 32
// rows of 32 characters: a longer row would run into the next one, and a 33rd row past the end of
// the pixels.
constexpr int32_t kSide = 32;

uint32_t colour_of(char c) {
    switch (c) {
        case 'X':
            return 0xFF101010;
        case 'o':
            return 0xFFF8F4E8;
        case 'g':
            return 0xFFE0B030;
        case 'r':
            return 0xFFD02828;
        default:
            return 0;
    }
}

template <size_t N>
platform::CursorFrame picture(const std::array<std::string_view, N>& rows, int32_t hot_x,
                              int32_t hot_y) {
    platform::CursorFrame f;
    f.width = f.height = kSide;
    f.hot_x = hot_x;
    f.hot_y = hot_y;
    f.pixels.assign(size_t(kSide * kSide), 0);
    // Pixels are stored row by row, so the pointer's 'X' at x 2, y 2 lands at 2 * 32 + 2 = 66.
    for (size_t y = 0; y < N; ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            f.pixels[y * kSide + x] = colour_of(rows[y][x]);
    return f;
}

}  // namespace

platform::CursorFrame cursor_resource(int32_t id) {
    switch (id) {
        case CURSOR_RESOURCE_POINTER:
            return picture(kPointer, 0, 0);
        case CURSOR_RESOURCE_DELETE:
            // The cross is 17 by 17, so 8, 8 is its centre pixel; the 23 by 23 order picture has
            // its centre at 11, 11.
            return picture(kDelete, 8, 8);
        case CURSOR_RESOURCE_ORDER:
            return picture(kOrder, 11, 11);
        default:
            return {};
    }
}
