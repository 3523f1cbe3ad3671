// Fuzz target: a Windows bitmap read as a picture and as "faces.bmp", whose portraits are cut
// into the face tiles. Whatever the header says, nothing is read or written outside the file's
// pixels, the picture or the tiles.
#include <cstdint>
#include <vector>

#include "engine/gfx/bmp_loader.h"
#include "engine/gfx/sprite_bank.h"
#include "tests/fuzz/driver/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enter_scratch_folder();
    fuzz::write_input("faces.bmp", data, size);
    static bool constructed = false;
    if (!constructed) {
        sprite_bank.construct(1024, 1024);
        constructed = true;
    }
    for (int32_t format : {0x565, 0x555}) {
        fuzz::set_up_drawing(format);
        bmp_loader.construct();
        if (bmp_loader.read_header("faces.bmp")) {
            std::vector<uint16_t> picture(size_t(bmp_loader.width) * size_t(bmp_loader.height));
            bmp_loader.read_pixels(picture.data());
        }
        bmp_loader.load_faces();
        bmp_loader.clear_player_face_tiles();
    }
    return 0;
}
