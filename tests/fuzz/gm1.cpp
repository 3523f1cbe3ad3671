// Fuzz target: a gm1 sprite file loaded through the sprite list and drawn by every drawing route
// in both pixel formats. A file is either refused or loads images that the run-length check
// still passes after the 565 conversion: an over-read that stays inside the pool would escape the
// address sanitizer, so the check is asserted outright.
#include <cstdint>
#include <cstdlib>

#include "engine/gfx/rle_sprite.h"
#include "engine/gfx/sprite_bank.h"
#include "tests/fuzz/driver/fuzz_support.h"

namespace {

bool image_is_whole(int32_t g, uint32_t type) {
    const Gm1ImageHeader& h = sprite_bank.image_headers[size_t(g)];
    const RleSprite image = sprite_bank.image_sprite(g);
    switch (type) {
        case GM1_TYPE_RLE:
        case GM1_TYPE_GLYPH:
        case GM1_TYPE_RLE_OTHER:
            return rle_is_valid(image.data, h.width, h.height, 2);
        case GM1_TYPE_PALETTE:
            return rle_is_valid(image.data, h.width, h.height, 1);
        case GM1_TYPE_TILE:
            return image.data.size() >= size_t(kTileDiamondBytes) &&
                   (!h.has_upper_part || rle_is_valid(image.data.subspan(kTileDiamondBytes),
                                                      h.upper_width, h.offset_y + 7, 2));
        default:
            return image.data.size() >= size_t(h.width) * size_t(h.height) * 2;
    }
}

void draw_every_image() {
    const uint32_t type = sprite_bank.gm1_headers[1].type;
    const int32_t count = int32_t(sprite_bank.gm1_headers[1].image_count);
    sprite_bank.palette_file = 1;
    for (int32_t frame = 1; frame <= count; ++frame) {
        const int32_t g = sprite_bank.image_number(1, frame);
        if (g == 0) std::abort();
        if (!image_is_whole(g, type)) std::abort();
        const Gm1ImageHeader& h = sprite_bank.image_headers[size_t(g)];
        for (int32_t target : {0, 1}) {
            // The blitters refuse (and the test build stops on) an image wider than its room.
            const int32_t room = target == 0 ? 800 : kMapBufferWidth;
            if (h.width > room - 3) continue;
            sprite_bank.draw_target = target;
            sprite_bank.half_size = target;
            sprite_bank.draw_image(1, frame, 3, -5);
            sprite_bank.draw_image_shaded(1, frame, 3, 590, 12);
            sprite_bank.half_size = 0;
            sprite_bank.tgx_target = target;
            sprite_bank.draw_image_tgx_coded(1, frame, -7, 20);
            if (type == GM1_TYPE_GLYPH) {
                for (int32_t mode : {0, 1, 2})
                    sprite_bank.draw_glyph(3, 40, g, mode, 0, 0xFFFF, 8);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enter_scratch_folder();
    fuzz::write_input("gm/fuzz.gm1", data, size);
    static bool constructed = false;
    if (!constructed) {
        sprite_bank.construct(fuzz::kPoolBytes, fuzz::kAreaBytes);
        constructed = true;
    }
    const char* names[] = {"fuzz", "null"};
    for (int32_t format : {0x565, 0x555}) {
        fuzz::set_up_drawing(format);
        sprite_bank.load_gm1_list(names, 2);
        draw_every_image();
    }
    return 0;
}
