// ombrevia-contact-sheet DIR PAGE [SECONDS]: loads every sprite file of a data folder through
// the sprite bank, as start-up does, and shows a page of samples of their frames full screen
// (each file in a cell with its number and name) for a few seconds, so that a screenshot can be
// taken. Page 0 shows the loading picture instead. Used to look at the stand-in art.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/gfx/blit_target.h"
#include "engine/gfx/display.h"
#include "engine/gfx/rle_sprite.h"
#include "engine/gfx/sprite_bank.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "tools/datagen/art_canvas.h"
#include "tools/datagen/sprite_manifest.h"

namespace {

// At 1280 by 1024 the grid holds 5 columns (1280 / 256) and 8 rows (1024 / 124, rounded down),
// which is where 40 files a page comes from. Change the three numbers together.
constexpr int CELL_W = 256, CELL_H = 124, FILES_PER_PAGE = 40;

// Half-open rectangle in screen pixels: x1 and y1 are inside, x2 and y2 are just outside.
struct Clip {
    int x1, y1, x2, y2;
};

// On a 565 screen red and green move up one bit, green's new lowest bit stays 0 and blue is kept,
// so white 0x7FFF becomes 0xFFDF. Only the sheet's own colours pass through here; sprite pixels
// are written as the bank holds them.
uint16_t to_display(uint16_t p555) {
    if (display.pixel_format != 0x565) return p555;
    return uint16_t(((p555 & 0x7FE0) << 1) | (p555 & 0x1F));
}

// Tests against the clip alone, never the screen size, so callers must pass a clip that lies
// within the screen. The pitch is in bytes and is halved to count 16-bit pixels.
void put(int x, int y, uint16_t pixel, const Clip& clip) {
    if (x < clip.x1 || y < clip.y1 || x >= clip.x2 || y >= clip.y2) return;
    display.screen_pixels[size_t(y) * size_t(display.pitch / 2) + size_t(x)] = pixel;
}

// Decodes a run-length image from the pool, clipped to the cell. Palette images go through
// palette `slot` of their file; glyphs show their coverage as grey.
void draw_rle(const uint8_t* data, size_t size, int w, int h, int x0, int y0, const Clip& clip,
              const uint16_t* palette) {
    // A null palette means two-byte colour pixels; otherwise each pixel is a one-byte index into
    // the palette.
    RleCursor cursor({data, size}, w, palette ? 1 : 2);
    auto pixel = [&](const uint8_t* p) { return palette ? palette[*p] : load_pixel16(p); };
    for (int y = 0; y < h; ++y) {
        const bool whole =
            cursor.line([&](uint8_t kind, int32_t x, int32_t n, const uint8_t* pixels) {
                for (int k = 0; k < n && kind != RLE_SKIP; ++k) {
                    // A copy run carries n pixels of its own, while the other drawn kinds repeat a
                    // single pixel n times. Skip runs never get here, so the background shows
                    // through them.
                    const uint8_t* p = kind == RLE_COPY ? pixels + k * (palette ? 1 : 2) : pixels;
                    put(x0 + x + k, y0 + y, pixel(p), clip);
                }
            });
        // A line that does not decode in full ends the image; the rows drawn so far stay on
        // screen.
        if (!whole) return;
    }
}

// Reports the frame's width in used_w so that draw_page can place the next one; it stays 0 when
// the frame has no image.
void draw_frame(int file, int frame, int x, int y, const Clip& clip, int& used_w) {
    const int32_t g = sprite_bank.image_number(file, frame);
    used_w = 0;
    if (g == 0) return;
    const Gm1ImageHeader& h = sprite_bank.image_headers[size_t(g)];
    const uint8_t* data = sprite_bank.image_data(g);
    const size_t size = size_t(sprite_bank.image_sizes[size_t(g)]);
    const uint32_t type = sprite_bank.gm1_headers[size_t(file)].type;
    used_w = h.width;
    switch (type) {
        case GM1_TYPE_TILE: {
            // With an upper part, y is the top of that part and the diamond starts offset_y rows
            // lower.
            const int top = h.has_upper_part ? h.offset_y : 0;
            // The diamond: rows of 2, 6, ... 30 pixels, then back down.
            size_t at = 0;
            for (int row = 0; row < 16; ++row) {
                // Rows 7 and 8 both get half = 7, so the widest row of 30 pixels occurs twice. The
                // 16 rows add up to 256 pixels, or 512 bytes, which is why the upper part's data
                // begins at byte 512.
                const int half = row < 8 ? row : 15 - row;
                const int from = 14 - 2 * half, count = 2 + 4 * half;
                for (int k = 0; k < count && at + 1 < size; ++k, at += 2)
                    put(x + from + k, y + top + row, uint16_t(data[at] | data[at + 1] << 8), clip);
            }
            // The upper part is offset_y + 7 rows high, so it reaches over the diamond's first 7
            // rows and has to be drawn after it.
            if (h.has_upper_part)
                draw_rle(data + 512, size - 512, h.upper_width, h.offset_y + 7, x + h.upper_x, y,
                         clip, nullptr);
            break;
        }
        // Plain rows without padding, two bytes a pixel, low byte first.
        case GM1_TYPE_RAW:
            for (int row = 0; row < h.height; ++row)
                for (int col = 0; col < h.width; ++col) {
                    const size_t at = (size_t(row) * size_t(h.width) + size_t(col)) * 2;
                    if (at + 1 < size)
                        put(x + col, y + row, uint16_t(data[at] | data[at + 1] << 8), clip);
                }
            break;
        case GM1_TYPE_PALETTE: {
            // Player colour 1 (red) shows the player-coloured parts.
            const uint16_t* palette = sprite_bank.gm1_headers[size_t(file)].palettes[1];
            draw_rle(data, size, h.width, h.height, x, y, clip, palette);
            break;
        }
        default:
            draw_rle(data, size, h.width, h.height, x, y, clip, nullptr);
            break;
    }
}

// Frames worth showing: for figures the four main facings, a walk step and the last frame;
// for other files frames spread over the whole file.
std::vector<int> sample_frames(const SpriteFileInfo& info) {
    const int n = info.frames;
    std::vector<int> frames;
    if (info.art == ART_PERSON || info.art == ART_ANIMAL || info.art == ART_BIRD_BODY) {
        // Frames count from 1. In a short file the later picks all shrink to n: 20 frames give 1,
        // 3, 5, 7, 20, 20, 20.
        for (int f : {1, 3, 5, 7, 8 * 4 + 3, 8 * 8 + 4, n})
            frames.push_back(std::min(f, n));
    } else if (n <= 8) {
        for (int f = 1; f <= n; ++f)
            frames.push_back(f);
    } else {
        // Eight even steps that include both ends: 50 frames give 1, 8, 15 and so on up to 50.
        for (int k = 0; k < 8; ++k)
            frames.push_back(1 + k * (n - 1) / 7);
    }
    // The picks never decrease, so equal ones are neighbours and unique finds them all without a
    // sort.
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    return frames;
}

// The text is drawn on a canvas filled with the key colour, and only the other pixels are copied,
// which keeps the page background behind the letters.
void draw_label(int x, int y, const std::string& text) {
    Canvas16 label(CELL_W, 9, CANVAS_KEY);
    draw_pixel_text(label, 1, 1, text, rgb555(255, 255, 255));
    for (int j = 0; j < label.height; ++j)
        for (int i = 0; i < label.width; ++i)
            if (label.at(i, j) != CANVAS_KEY)
                put(x + i, y + j, to_display(label.at(i, j)),
                    {0, 0, display.width, display.height});
}

void draw_page(int page) {
    const uint16_t background = to_display(rgb555(46, 70, 52)),
                   line = to_display(rgb555(20, 30, 24));
    for (int y = 0; y < display.height; ++y)
        for (int x = 0; x < display.width; ++x)
            display.screen_pixels[size_t(y) * size_t(display.pitch / 2) + size_t(x)] =
                (x % CELL_W == 0 || y % CELL_H == 0) ? line : background;
    const int columns = std::max(1, display.width / CELL_W);
    const auto manifest = sprite_manifest();
    for (int k = 0; k < FILES_PER_PAGE; ++k) {
        // Page 1 starts at index 0 and page 2 at 40. A page past the end, or a negative one whose
        // index wraps to a huge value, shows just the empty grid.
        const size_t index = size_t((page - 1) * FILES_PER_PAGE + k);
        if (index >= manifest.size()) break;
        const SpriteFileInfo& info = manifest[index];
        const int cx = (k % columns) * CELL_W, cy = (k / columns) * CELL_H;
        if (cy + CELL_H > display.height) break;
        const Gm1Header& header = sprite_bank.gm1_headers[size_t(info.number)];
        draw_label(cx + 2, cy + 2,
                   std::to_string(info.number) + " " + info.name + " T" +
                       std::to_string(header.type) + " " + std::to_string(header.image_count));
        // Keeps frames off the grid lines and below the label, whose 9 rows end at cy + 10.
        const Clip clip{cx + 1, cy + 12, cx + CELL_W - 1, cy + CELL_H - 1};
        int x = cx + 3;
        for (int frame : sample_frames(info)) {
            if (x >= clip.x2) break;
            int w = 0;
            draw_frame(info.number, frame, x, cy + 13, clip, w);
            // A missing or very narrow frame still moves on by 8 pixels, so gaps remain visible.
            x += std::max(w, 4) + 4;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: ombrevia-contact-sheet DIR PAGE [SECONDS]\n");
        return 2;
    }
    // DIR is not handed to the loaders, so it must become the working directory before anything is
    // loaded.
    if (chdir(argv[1]) != 0) {
        std::fprintf(stderr, "ombrevia-contact-sheet: no folder %s\n", argv[1]);
        return 1;
    }
    // Text that is not a number gives 0, and so the loading picture.
    const int page = std::atoi(argv[2]);
    const int seconds = argc > 3 ? std::atoi(argv[3]) : 3;
    display.construct();
    display.screen_mode = SCREEN_MODE_1280X1024;
    display.init_window(nullptr, "Ombrevia contact sheet", 101);
    display.set_video_mode(1, SCREEN_MODE_1280X1024);
    if (!display.ready) {
        std::fprintf(stderr, "ombrevia-contact-sheet: no display\n");
        return 1;
    }
    sprite_bank.construct(kSpritePoolSize, kPictureAreaSize);
    sprite_bank.draw_target = 0;
    if (page == 0) {
        sprite_bank.tgx_count = 0;
        const int32_t slot = sprite_bank.load_tgx(kLoadingPicture);
        if (slot >= 0) sprite_bank.draw_tgx(slot, display.origin_x, display.origin_y);
    } else {
        sprite_bank.load_gm1_list();
        // Image number 0 stands for no image, hence the 1 taken off the next free number.
        std::printf("sprite files: %d missing, %d refused, %d images\n", sprite_bank.files_missing,
                    sprite_bank.files_refused, sprite_bank.next_image - 1);
        draw_page(page);
    }
    const uint32_t until = platform::clock_ms() + uint32_t(seconds) * 1000;
    // The page is drawn once; the loop presents the same pixels about 20 times a second and
    // empties the message queue, dropping what it reads. With 0 seconds nothing is presented.
    while (platform::clock_ms() < until) {
        platform::Message message;
        while (platform::message_waiting())
            platform::get_message(message);
        display.present_kind = 1;
        display.present();
        usleep(50000);
    }
    return 0;
}
