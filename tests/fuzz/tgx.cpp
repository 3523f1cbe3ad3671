// Fuzz target: a .tgx picture loaded as a permanent, a temporary and an 8-bit-folder picture in
// both pixel formats, then drawn by the picture decoder, the plain and the blending blitters.
// What loads must hold exactly its lines after the 565 conversion: an over-read that stays
// inside the picture area would escape the address sanitizer, so the check is asserted outright.
#include <cstdint>
#include <cstdlib>

#include "engine/gfx/rle_sprite.h"
#include "engine/gfx/sprite_bank.h"
#include "tests/fuzz/driver/fuzz_support.h"

namespace {

void check_and_draw(int32_t slot) {
    if (slot < 0) return;
    const int32_t w = sprite_bank.tgx_width(slot), h = sprite_bank.tgx_height(slot);
    const std::span<const uint8_t> lines{sprite_bank.tgx_data(slot),
                                         sprite_bank.tgx_data_size(slot)};
    if (rle_size(lines, w, h, 2) != int64_t(lines.size())) std::abort();
    for (int32_t target : {0, 1}) {
        sprite_bank.tgx_target = target;
        sprite_bank.set_tgx_clip_rect(5, 7, 700, 500);
        sprite_bank.draw_tgx(slot, -13, -2);
        sprite_bank.reset_tgx_clip_rect();
        sprite_bank.draw_tgx(slot, 790, 590);
        // The blitters refuse (and the test build stops on) a picture wider than its room.
        if (w <= (target == 0 ? 800 : kMapBufferWidth)) {
            sprite_bank.blit_tgx(slot, 0, -3);
            sprite_bank.draw_tgx_shaded(slot, 0, 580, 9);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enter_scratch_folder();
    fuzz::write_input("gfx/fuzz.tgx", data, size);
    fuzz::write_input("gfx8/fuzz.tgx", data, size);
    static bool constructed = false;
    if (!constructed) {
        sprite_bank.construct(fuzz::kPoolBytes, fuzz::kAreaBytes);
        constructed = true;
    }
    for (int32_t format : {0x565, 0x555}) {
        fuzz::set_up_drawing(format);
        sprite_bank.release_pictures();
        check_and_draw(sprite_bank.load_tgx("fuzz.tgx"));
        check_and_draw(sprite_bank.load_tgx_temporary("fuzz.tgx"));
        check_and_draw(sprite_bank.load_tgx_gfx8("fuzz.tgx"));
    }
    return 0;
}
