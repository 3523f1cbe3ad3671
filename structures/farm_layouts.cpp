/*
 * Lists the field cells of a farm type as offsets from its anchor, appending them in working order
 * to the caller's array. Other code relies on that order, such as the pasture redraw, which
 * expects the fence after four cattle cells.
 */
#include "structures/farm_layouts.h"

#include "structures/structure_types.h"

int32_t farm_field_cells(int32_t type, int32_t layout,
                         std::array<FarmFieldCell, kMaxFarmFieldCells>& out) {
    int32_t count = 0;
    const auto add = [&](int32_t x, int32_t y, int32_t fence = 0) {
        // Nothing checks the capacity here; wheat fills all 36 entries, so a larger layout needs
        // kMaxFarmFieldCells raised first.
        out[size_t(count++)] = {int8_t(x), int8_t(y), int8_t(fence)};
    };
    if (type == STRUCT_WHEATFARM) {
        if (layout == 0) {
            // Rows 1, 4 and 7 run from x 3 to 8 and the others back, so (8, 1) is followed by its
            // neighbour (8, 2).
            for (int32_t fy : {1, 2, 4, 5, 7, 8})
                for (int32_t i = 0; i < 6; ++i)
                    add(fy % 3 == 1 ? 3 + i : 8 - i, fy);
        } else {
            for (int32_t col : {4, 7})
                for (int32_t fy = 0; fy < 9; ++fy) {
                    add(col, fy);
                    add(col + 1, fy);
                }
        }
    } else if (type == STRUCT_HOPSFARM) {
        if (layout == 0) {
            for (int32_t fy : {2, 4, 6, 8})
                for (int32_t fx = 3; fx <= 8; ++fx)
                    add(fx, fy);
        } else {
            for (int32_t fx : {4, 6, 8})
                for (int32_t fy = 1; fy <= 8; ++fy)
                    add(fx, fy);
        }
    } else if (type == STRUCT_APPLEFARM) {
        // The corner left out belongs to the building, leaving 9 - 1 = 8 trees.
        for (int32_t fy : {1, 5, 9})
            for (int32_t fx : {1, 5, 9})
                if (!(fx == 1 && fy == 1)) add(fx, fy);
    } else if (type == STRUCT_CATTLEFARM) {
        // Four tiles the cattle start on, then the fence with its piece codes.
        static constexpr int8_t kCattleFirst[4][4][2] = {{{2, 7}, {6, 5}, {5, 2}, {3, 1}},
                                                         {{6, 3}, {6, 6}, {3, 5}, {3, 1}},
                                                         {{5, 5}, {1, 6}, {5, 1}, {3, 1}},
                                                         {{4, 1}, {4, 4}, {3, 6}, {3, 1}}};
        static constexpr int8_t kFence[23][3] = {
            {3, 0, 81}, {6, 0, 81}, {7, 0, 81}, {8, 0, 81}, {9, 0, 1},  {9, 1, 80},
            {9, 2, 80}, {9, 3, 80}, {9, 6, 80}, {9, 7, 80}, {9, 8, 80}, {9, 9, 3},
            {8, 9, 81}, {7, 9, 81}, {6, 9, 81}, {3, 9, 81}, {2, 9, 81}, {1, 9, 81},
            {0, 9, 5},  {0, 8, 80}, {0, 7, 80}, {0, 6, 80}, {0, 3, 80}};
        // The mask makes any counter valid: 5 picks layout 1.
        for (const auto& c : kCattleFirst[size_t(layout & 3)])
            add(c[0], c[1]);
        for (const auto& f : kFence)
            add(f[0], f[1], f[2]);
    }
    return count;
}
