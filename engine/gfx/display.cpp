#include "engine/gfx/display.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "engine/files/file_manager.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/text/text_resources.h"
#include "engine/video/video_player.h"
#include "platform/clock.h"
#include "platform/os.h"
#include "platform/screen.h"
#include "platform/window.h"

Display display;
DisplayHooks display_hooks;

uint16_t colour_blue, colour_black, colour_red, colour_green, colour_dark_green, colour_white,
    colour_gold, colour_olive, colour_grey, colour_dark_grey, colour_magenta, colour_sky_blue,
    colour_cream, colour_light_grey, colour_parchment, colour_leaf_green, colour_grey_green,
    colour_dark_red;

namespace {

constexpr std::array<ModeSize, 16> kModeSizes = {{
    {800, 600},    // (none)
    {800, 600},    // SCREEN_MODE_800X600
    {1024, 768},   // SCREEN_MODE_1024X768
    {1280, 720},   // SCREEN_MODE_1280X720
    {1280, 1024},  // SCREEN_MODE_1280X1024
    {1366, 768},   // SCREEN_MODE_1366X768
    {1440, 900},   // SCREEN_MODE_1440X900
    {1600, 900},   // SCREEN_MODE_1600X900
    {1600, 1200},  // SCREEN_MODE_1600X1200
    {1680, 1050},  // SCREEN_MODE_1680X1050
    {1920, 1080},  // SCREEN_MODE_1920X1080
    {1920, 1200},  // SCREEN_MODE_1920X1200
    {2560, 1440},  // SCREEN_MODE_2560X1440
    {2560, 1600},  // SCREEN_MODE_2560X1600
    {1360, 768},   // SCREEN_MODE_1360X768
    {1024, 600},   // SCREEN_MODE_1024X600
}};

// Fixed interface colours: 555 value, 565 value.
struct FixedColour {
    uint16_t* colour;
    uint16_t v555;
    uint16_t v565;
};
const std::array<FixedColour, 13> kFixedColours = {{
    {&colour_blue, 0x001F, 0x001F},
    {&colour_black, 0x0000, 0x0000},
    {&colour_red, 0xFC00, 0xF800},
    {&colour_green, 0x03E0, 0x07C0},
    {&colour_dark_green, 0x01E0, 0x03C0},
    {&colour_white, 0x7FFF, 0xFFFF},
    {&colour_gold, 0x7307, 0xC607},
    {&colour_olive, 0x3307, 0x4607},
    {&colour_grey, 0x35EF, 0x7BCF},
    {&colour_dark_grey, 0x1CE7, 0x39C7},
    {&colour_magenta, 0x7C1F, 0xF81F},
    {&colour_sky_blue, 0x125F, 0x24BF},
    {&colour_cream, 0x77B7, 0xEF77},
}};

// Copies a w x h rectangle between two 16-bit surfaces.
void copy_rect(uint16_t* to, int32_t to_pitch, int32_t dx, int32_t dy, const uint16_t* from,
               int32_t from_pitch, int32_t sx, int32_t sy, int32_t w, int32_t h) {
    if (w <= 0 || h <= 0) return;
    auto* out = reinterpret_cast<uint8_t*>(to);
    const auto* in = reinterpret_cast<const uint8_t*>(from);
    for (int32_t row = 0; row < h; ++row)
        std::memcpy(out + size_t(dy + row) * size_t(to_pitch) + size_t(dx) * 2,
                    in + size_t(sy + row) * size_t(from_pitch) + size_t(sx) * 2, size_t(w) * 2);
}

// The part of the map buffer shown by the map view: its scroll origin, kept inside the buffer
// so that a scroll origin out of range never reads past it.
void map_origin(int32_t width, int32_t rows, int32_t& sx, int32_t& sy) {
    const ScreenPoint scroll = display_hooks.scroll();
    sx = std::clamp(scroll.x, 0, std::max(0, kMapBufferWidth - width));
    sy = std::clamp(scroll.y, 0, std::max(0, kMapBufferHeight - rows));
}

void put_u16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void put_u32(uint8_t* p, uint32_t v) {
    put_u16(p, v);
    put_u16(p + 2, v >> 16);
}

}  // namespace

BlitTarget map_buffer_target(int32_t first_row, int32_t last_row) {
    BlitTarget t;
    t.pixel_format = display.pixel_format == 0x555 ? 0x555 : 0x565;
    t.pixels = display.buffer_pixels;
    t.pitch = kMapBufferPitch;
    t.width = kMapBufferWidth;
    t.height = kMapBufferHeight;
    t.first_row = first_row;
    t.last_row = last_row;
    return t;
}

BlitTarget screen_surface_target(int32_t first_row, int32_t last_row) {
    BlitTarget t;
    t.pixel_format = display.pixel_format == 0x555 ? 0x555 : 0x565;
    t.pixels = display.screen_pixels;
    t.pitch = display.pitch;
    t.width = display.width;
    t.height = display.height;
    t.first_row = first_row;
    t.last_row = std::min(last_row, display.height);
    return t;
}

ModeSize screen_mode_size(int32_t mode) {
    if (mode == SCREEN_MODE_640X480) return {640, 480};
    if (mode < 1 || mode > 15) return kModeSizes[0];
    return kModeSizes[size_t(mode)];
}

int32_t screen_mode_pitch(int32_t mode) {
    // The 1366-pixel rows are padded to a multiple of 16 bytes.
    return mode == SCREEN_MODE_1366X768 ? 2736 : screen_mode_size(mode).width * 2;
}

int32_t choose_screen_mode(const std::array<int32_t, 16>& available, int32_t requested) {
    if (requested >= 1 && requested <= 15 && available[size_t(requested)]) return requested;
    for (int32_t mode = SCREEN_MODE_1920X1200; mode >= SCREEN_MODE_800X600; --mode)
        if (available[size_t(mode)]) return mode;
    if (available[SCREEN_MODE_1360X768]) return SCREEN_MODE_1360X768;
    if (available[SCREEN_MODE_1024X600]) return SCREEN_MODE_1024X600;
    return SCREEN_MODE_800X600;
}

uint16_t make_pixel(int32_t red, int32_t green, int32_t blue) {
    if (display.pixel_format == 0x555)
        return uint16_t(((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3));
    return uint16_t(((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3));
}

void init_pixel_format_constants() {
    const bool is_555 = display.pixel_format == 0x555;
    for (const FixedColour& c : kFixedColours)
        *c.colour = is_555 ? c.v555 : c.v565;
    colour_light_grey = make_pixel(192, 192, 192);
    colour_parchment = make_pixel(215, 210, 164);
    colour_leaf_green = make_pixel(41, 117, 32);
    colour_grey_green = make_pixel(104, 116, 88);
    colour_dark_red = make_pixel(140, 0, 0);
}

// There is no DirectDraw here; the display layer offers everything the probe stands for.
int32_t probe_directdraw7() {
    return 0x700;
}
bool is_windows_nt62_or_later() {
    return false;
}

void Display::construct() {
    *this = Display{};
    full_screen = 1;
    screen_mode = -1;
    present_kind = 1;
}

void Display::init_window(void* program_instance, const char* title, int32_t icon_id) {
    instance = program_instance;
    if (!create_window(title, icon_id)) return;
    check_desktop();
    if (screen_mode >= 0) apply_screen_mode();
    place_window();
    last_present_ms = platform::clock_ms();
}

bool Display::create_window(const char* title, int32_t) {
    const platform::ScreenSize desktop = platform::desktop_size();
    if (!platform::create_window(title, desktop.width, desktop.height)) return false;
    window = 1;
    return true;
}

void Display::check_desktop() {
    const platform::ScreenSize desktop = platform::desktop_size();
    desktop_width = desktop.width;
    desktop_height = desktop.height;
}

void Display::apply_screen_mode() {
    const ModeSize size = screen_mode_size(screen_mode);
    mode_width = width = size.width;
    mode_height = height = size.height;
    origin_x = (width - 800) / 2;
    origin_y = (height - 600) / 2;
    pitch = screen_mode_pitch(screen_mode);
    screen_bytes = pitch * height;
    sprite_bank.reset_tgx_clip_rect();
    sprite_bank.reset_screen_clip_rows();
    sprite_bank.reset_map_clip_rows();
    text_resources.reset_clip_x();
}

void Display::place_window() {
    // The window covers the desktop; the screen is scaled into it, so only the rectangle of
    // the screen is kept here.
    screen_rect = {0, 0, desktop_width, desktop_height};
}

bool Display::create_directdraw() {
    if (!platform::window_exists()) return false;
    static_cursors = 0;
    for (int32_t mode = 1; mode <= 15; ++mode) {
        const ModeSize size = screen_mode_size(mode);
        mode_available[size_t(mode)] = platform::screen_size_offered(size.width, size.height);
    }
    if (screen_mode < 0 || screen_mode > 15 || !mode_available[size_t(screen_mode)]) {
        screen_mode = choose_screen_mode(mode_available, screen_mode);
        apply_screen_mode();
    }
    if (!platform::screen_open(width, height)) {
        release(true);
        return false;
    }
    screen_surface.assign(size_t(screen_bytes / 2), 0);
    map_buffer = ZeroedVector<uint16_t>(size_t(kMapBufferWidth) * kMapBufferHeight);
    platform::prefer_large_pages(map_buffer.data(), map_buffer.size() * sizeof(uint16_t));
    screen_pixels = screen_surface.data();
    buffer_pixels = map_buffer.data();
    map_writes.lose_all();
    map_shown = {};
    pixel_format = platform::screen_pixel_format();
    init_pixel_format_constants();
    // Both surfaces hold pixels of the screen's format; videos are copied in that format.
    video_player.screen_format = pixel_format;
    video_player.map_buffer_format = pixel_format;
    screen_rect = {0, 0, desktop_width, desktop_height};
    return true;
}

bool Display::set_up() {
    check_desktop();
    apply_screen_mode();
    place_window();
    ready = create_directdraw() ? 1 : 0;
    return ready != 0;
}

void Display::set_video_mode(int32_t full_screen_flag, int32_t mode) {
    if (ready) {
        // The screen goes black before the switch.
        const int32_t kept = map_copy_kind;
        map_copy_kind = 0;
        std::fill(screen_surface.begin(), screen_surface.end(), uint16_t(0));
        present();
        map_copy_kind = kept;
    }
    full_screen = full_screen_flag;
    screen_mode = mode;
    recreate();
}

void Display::recreate() {
    release(true);
    // One retry at 800x600; when that fails too the program ends after start-up.
    if (!set_up()) {
        if (screen_mode != SCREEN_MODE_800X600) {
            screen_mode = SCREEN_MODE_800X600;
            if (!set_up()) quit_request = 1;
        } else {
            quit_request = 1;
        }
    }
    present_kind = 2;
    surfaces_recreated = 1;
    video_player.close_all();
}

void Display::update_window_rect() {
    if (!platform::screen_is_foreground()) return;
    suspended = 0;
    recreate();
    screen_rect = {0, 0, desktop_width, desktop_height};
}

// The surfaces live in plain memory and are never lost.
bool Display::restore_surfaces() {
    return ready != 0;
}

void Display::release(bool) {
    ready = 0;
    platform::screen_close();
    screen_surface = {};
    map_buffer = {};
    screen_pixels = nullptr;
    buffer_pixels = nullptr;
}

void Display::shutdown() {
    release(true);
    window = 0;
    platform::destroy_window();
}

void Display::copy_interface_part() {
    map_shown.part_first = map_shown.part_last = 0;
    const auto [ox, oy] = display_hooks.origin();
    ScreenRect r{};
    switch (present_kind) {
        case 2:
            if (map_copy_kind == 2) return;
            r = {0, height - kPanelRows, width, height};
            break;
        case 3:
        case 4: {
            // The rows of the square above the panel's top belong to the map: in the game the
            // panel areas copy what the panel drew there onto it, and the rest of those rows is
            // the colour key the areas start as (most of a small map's square); the editor's
            // panel carries nothing over the map. The square is shown from the panel's top down,
            // as the full pass shows it.
            const ScreenRect& m =
                present_kind == 3 ? layout::kPanelMinimap : layout::kEditorMinimap;
            r = {ox + m.x1, std::max(oy + m.y1, height - kPanelRows), ox + m.x2, oy + m.y2};
            break;
        }
        default:
            return;
    }
    // Never read outside the screen surface, whatever the interface origin says.
    r.x1 = std::max(r.x1, 0);
    r.y1 = std::max(r.y1, 0);
    r.x2 = std::min(r.x2, width);
    r.y2 = std::min(r.y2, height);
    if (r.x2 <= r.x1 || r.y2 <= r.y1) return;
    platform::screen_copy(screen_pixels, pitch, r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1, r.x1, r.y1);
    map_shown.part_first = r.y1, map_shown.part_last = r.y2;
}

// The map buffer's part into the frame. Shown from the same place as last time, a pixel nobody
// wrote since is as the frame shows it (but where the interface's part covered it): only the
// blocks of columns written of each row are compared and copied.
void Display::copy_map_rows(int32_t sx, int32_t sy, int32_t rows) {
    MapShown& shown = map_shown;
    MapWrites& w = map_writes;
    rows = std::min(rows, kMapBufferHeight - sy);
    if (!(shown.valid && shown.sx == sx && shown.sy == sy && shown.width == width &&
          shown.rows == rows)) {
        platform::screen_copy(buffer_pixels, kMapBufferPitch, sx, sy, width, rows, 0, 0);
    } else {
        // The blocks of frame row y to copy, as the row of the buffer it shows was written.
        const uint64_t shown_blocks = MapWrites::blocks(sx, sx + width);
        auto blocks = [&](int32_t y) {
            if (y >= shown.part_first && y < shown.part_last) return shown_blocks;
            return w.written[size_t(sy + y)] & shown_blocks;
        };
        for (int32_t y = 0; y < rows;) {
            const uint64_t bits = blocks(y);
            int32_t end = y + 1;
            while (end < rows && blocks(end) == bits)
                ++end;
            // Each run of blocks, cut to the columns shown.
            for (uint64_t left_bits = bits; left_bits != 0;) {
                const int32_t first = std::countr_zero(left_bits);
                const int32_t last = first + std::countr_one(left_bits >> first);
                left_bits &= last >= 64 ? 0 : ~uint64_t(0) << last;
                const int32_t x1 = std::max(first * MapWrites::kWrittenBlock, sx);
                const int32_t x2 = std::min(last * MapWrites::kWrittenBlock, sx + width);
                platform::screen_copy(buffer_pixels, kMapBufferPitch, x1, sy + y, x2 - x1, end - y,
                                      x1 - sx, y);
            }
            y = end;
        }
    }
    w.forget_written();
    shown = {true, sx, sy, width, rows, 0, 0};
}

int64_t Display::map_rows_unlike_shown() const {
    const MapShown& shown = map_shown;
    const std::vector<uint16_t>& frame = platform::screen_frame();
    if (!shown.valid || buffer_pixels == nullptr || frame.size() < size_t(width) * size_t(height))
        return -1;
    int64_t unlike = 0;
    for (int32_t y = 0; y < std::min(shown.rows, height); ++y) {
        if (y >= shown.part_first && y < shown.part_last) continue;
        const size_t r = size_t(shown.sy + y);
        const uint16_t* was = frame.data() + size_t(y) * size_t(width);
        const uint16_t* is = buffer_pixels + r * kMapBufferWidth + size_t(shown.sx);
        // The columns of the blocks not written since.
        bool same = true;
        for (int32_t x = 0; x < shown.width && same; ++x)
            same = ((map_writes.written[r] >> ((shown.sx + x) / MapWrites::kWrittenBlock)) & 1) ||
                   was[x] == is[x];
        unlike += !same;
    }
    return unlike;
}

void Display::present() {
    if (!ready || !platform::screen_is_foreground()) {
        if (display_hooks.request_redraw) display_hooks.request_redraw();
        return;
    }
    const uint32_t now = platform::clock_ms();
    if (present_kind == 1)
        map_copy_kind = 0;
    else if (now - last_present_ms < 5)
        return;
    last_present_ms = now;

    if (map_copy_kind == 0) {
        platform::screen_copy(screen_pixels, pitch, 0, 0, width, height, 0, 0);
        map_shown.valid = false;
    } else {
        const int32_t rows = height - (map_copy_kind == 2 ? 0 : kPanelRows);
        int32_t sx = 0, sy = 0;
        map_origin(width, rows, sx, sy);
        copy_map_rows(sx, sy, rows);
        // One composed frame stands for both buffers of a flip chain, so the interface part
        // is copied once, before the frame is shown.
        copy_interface_part();
    }
    platform::screen_flip();
    map_copy_kind = 0;
    present_kind = 0;
}

// The rectangle names the changed area; the whole surface is shown, as on a full screen, and only
// the rows that changed reach the window (platform::screen_copy compares them). It shows progress
// between long steps, so it does not wait for the display's refresh.
void Display::present_rect(int32_t, int32_t, int32_t, int32_t) {
    if (!ready || !platform::screen_is_foreground()) return;
    platform::screen_copy(screen_pixels, pitch, 0, 0, width, height, 0, 0);
    map_shown.valid = false;
    platform::screen_flip_now();
}

void Display::present_map_rect(int32_t, int32_t, int32_t, int32_t) {
    if (!ready || !platform::screen_is_foreground()) return;
    int32_t sx = 0, sy = 0;
    map_origin(width, height, sx, sy);
    platform::screen_copy(buffer_pixels, kMapBufferPitch, sx, sy, width, height, 0, 0);
    map_shown.valid = false;
    platform::screen_flip();
}

void Display::present_view_area() {
    if (!ready) return;
    const int32_t rows = height - kPanelRows;
    int32_t sx = 0, sy = 0;
    map_origin(width, rows, sx, sy);
    copy_rect(screen_pixels, pitch, 0, 0, buffer_pixels, kMapBufferPitch, sx, sy, width, rows);
}

void Display::clear_map_view_area() {
    clear_map_view_rows(0, kMapBufferHeight);
}

void Display::clear_map_view_rows(int32_t first, int32_t last) {
    clear_map_view_part({first, last}, MapViewNote::written);
}

void Display::clear_map_view_part(const MapBufferPart& part, MapViewNote note) {
    if (!ready || buffer_pixels == nullptr) return;
    int32_t sx = 0, sy = 0;
    map_origin(width, height, sx, sy);
    const int32_t cols = std::min(width, kMapBufferWidth - sx);
    const int32_t rows = std::min(height, kMapBufferHeight - sy);
    const int32_t left = std::max(part.first_column, sx);
    const int32_t right = std::min(part.last_column, sx + cols);
    if (left >= right) return;
    if (note == MapViewNote::written)
        map_writes.mark(left, std::max(part.first_row, sy), right,
                        std::min(part.last_row, sy + rows));
    for (int32_t y = std::max(part.first_row, sy); y < std::min(part.last_row, sy + rows); ++y) {
        uint16_t* row = buffer_pixels + size_t(y) * kMapBufferWidth;
        std::fill(row + left, row + right, uint16_t(0));
    }
}

namespace {

// The part of the map buffer the next present shows.
KeptMapArea map_view_area(int32_t width, int32_t height) {
    KeptMapArea a;
    map_origin(width, height, a.x, a.y);
    a.width = std::max(0, std::min(width, kMapBufferWidth - a.x));
    a.height = std::max(0, std::min(height, kMapBufferHeight - a.y));
    return a;
}

}  // namespace

void Display::keep_map_view_area(KeptMapArea& kept) const {
    // The pixels keep their room from frame to frame.
    const KeptMapArea a =
        ready && buffer_pixels != nullptr ? map_view_area(width, height) : KeptMapArea{};
    kept.x = a.x, kept.y = a.y, kept.width = a.width, kept.height = a.height;
    kept.pixels.resize(size_t(a.width) * size_t(a.height));
    for (int32_t y = 0; y < a.height; ++y) {
        const uint16_t* row = buffer_pixels + size_t(a.y + y) * kMapBufferWidth + size_t(a.x);
        std::copy(row, row + a.width, kept.pixels.data() + size_t(y) * size_t(a.width));
    }
}

void Display::keep_map_view_rows(KeptMapArea& kept, int32_t first, int32_t last) {
    keep_map_view_part(kept, {first, last});
}

namespace {

// Calls copy(buffer row, kept row, count) for each row of `part` inside the kept area, from its
// first column inside it.
template <class Copy>
void for_kept_part(const KeptMapArea& kept, const MapBufferPart& part, Copy copy) {
    if (kept.pixels.size() != size_t(kept.width) * size_t(kept.height)) return;
    const int32_t left = std::max(part.first_column, kept.x);
    const int32_t right = std::min(part.last_column, kept.x + kept.width);
    if (left >= right) return;
    for (int32_t y = std::max(part.first_row, kept.y);
         y < std::min(part.last_row, kept.y + kept.height); ++y)
        copy(size_t(y) * kMapBufferWidth + size_t(left),
             size_t(y - kept.y) * size_t(kept.width) + size_t(left - kept.x), size_t(right - left));
}

}  // namespace

void Display::keep_map_view_part(KeptMapArea& kept, const MapBufferPart& part) {
    if (!ready || buffer_pixels == nullptr) return;
    // Block by block of the written marks: a block that differs is copied and marked.
    constexpr int32_t kBlock = MapWrites::kWrittenBlock;
    for_kept_part(kept, part, [&](size_t at, size_t kept_at, size_t n) {
        const int32_t y = int32_t(at / kMapBufferWidth);
        const int32_t left = int32_t(at % kMapBufferWidth), right = left + int32_t(n);
        uint64_t differ = 0;
        for (int32_t x = left; x < right;) {
            const int32_t end = std::min(right, (x / kBlock + 1) * kBlock);
            const uint16_t* is = buffer_pixels + (at + size_t(x - left));
            uint16_t* was = kept.pixels.data() + (kept_at + size_t(x - left));
            if (std::memcmp(was, is, size_t(end - x) * 2) != 0) {
                std::copy(is, is + (end - x), was);
                differ |= uint64_t(1) << (x / kBlock);
            }
            x = end;
        }
        map_writes.written[size_t(y)] |= differ;
    });
}

void Display::restore_map_view_part(const KeptMapArea& kept, const MapBufferPart& part) {
    if (!ready || buffer_pixels == nullptr) return;
    map_writes.mark(part.first_column, part.first_row, part.last_column, part.last_row);
    for_kept_part(kept, part, [&](size_t at, size_t kept_at, size_t n) {
        std::copy_n(kept.pixels.data() + kept_at, n, buffer_pixels + at);
    });
}

void Display::put_back_map_view_part(const KeptMapArea& kept, const MapBufferPart& part) {
    if (!ready || buffer_pixels == nullptr) return;
    for_kept_part(kept, part, [&](size_t at, size_t kept_at, size_t n) {
        std::copy_n(kept.pixels.data() + kept_at, n, buffer_pixels + at);
    });
}

bool Display::restore_map_view_area(const KeptMapArea& kept) {
    if (!ready || buffer_pixels == nullptr) return false;
    const KeptMapArea a = map_view_area(width, height);
    if (kept.x != a.x || kept.y != a.y || kept.width != a.width || kept.height != a.height ||
        kept.pixels.size() != size_t(a.width) * size_t(a.height))
        return false;
    map_writes.mark(a.x, a.y, a.x + a.width, a.y + a.height);
    for (int32_t y = 0; y < a.height; ++y) {
        const uint16_t* from = kept.pixels.data() + size_t(y) * size_t(a.width);
        std::copy(from, from + a.width,
                  buffer_pixels + size_t(a.y + y) * kMapBufferWidth + size_t(a.x));
    }
    return true;
}

bool Display::restore_map_view_writes(const KeptMapArea& kept) {
    if (map_writes.everything) {
        if (!restore_map_view_area(kept)) return false;
        map_writes.clear();
        return true;
    }
    if (!ready || buffer_pixels == nullptr) return false;
    const KeptMapArea a = map_view_area(width, height);
    if (kept.x != a.x || kept.y != a.y || kept.width != a.width || kept.height != a.height ||
        kept.pixels.size() != size_t(a.width) * size_t(a.height))
        return false;
    for (const ScreenRect& r : map_writes.rects)
        restore_map_view_part(kept, {r.y1, r.y2, r.x1, r.x2});
    map_writes.clear();
    return true;
}

void Display::blit_rect(const ScreenRect& d, const ScreenRect& s) {
    if (!ready) return;
    int32_t w = std::min(d.x2 - d.x1, s.x2 - s.x1);
    int32_t h = std::min(d.y2 - d.y1, s.y2 - s.y1);
    // Both rectangles must lie inside their surfaces.
    if (d.x1 < 0 || d.y1 < 0 || s.x1 < 0 || s.y1 < 0) return;
    w = std::min({w, width - d.x1, kMapBufferWidth - s.x1});
    h = std::min({h, height - d.y1, kMapBufferHeight - s.y1});
    copy_rect(screen_pixels, pitch, d.x1, d.y1, buffer_pixels, kMapBufferPitch, s.x1, s.y1, w, h);
}

std::string screen_capture_path(int32_t number) {
    char name[40];
    std::snprintf(name, sizeof name, "screen_capture_%03d.bmp", int(number));
    char folder[kPathSize];
    user_game_folder(folder, 1);
    return platform::resolve_path(std::string(folder) + name);
}

bool write_screen_bmp(const std::string& path, const uint16_t* pixels, int32_t width,
                      int32_t height, int32_t pitch_bytes, int32_t pixel_format) {
    if (!pixels || width <= 0 || height <= 0) return false;
    const uint32_t row_size = (uint32_t(width) * 3 + 3) & ~3u;
    const uint32_t image_size = row_size * uint32_t(height);
    uint8_t header[54] = {'B', 'M'};
    put_u32(header + 2, 54 + image_size);
    put_u32(header + 10, 54);
    put_u32(header + 14, 40);
    put_u32(header + 18, uint32_t(width));
    put_u32(header + 22, uint32_t(height));
    put_u16(header + 26, 1);
    put_u16(header + 28, 24);
    put_u32(header + 34, image_size);

    // Written beside the final name and renamed, so a failed write leaves no half file.
    const std::string temporary = path + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(header, 1, sizeof header, file) == sizeof header;
    std::vector<uint8_t> row(row_size, 0);
    const bool is_565 = pixel_format != 0x555;
    const auto* bytes = reinterpret_cast<const uint8_t*>(pixels);
    for (int32_t y = height - 1; y >= 0 && ok; --y) {
        const auto* line =
            reinterpret_cast<const uint16_t*>(bytes + size_t(y) * size_t(pitch_bytes));
        for (int32_t x = 0; x < width; ++x) {
            const uint16_t p = line[x];
            uint8_t* out = &row[size_t(x) * 3];
            out[0] = uint8_t((p & 0x1F) << 3);
            out[1] = is_565 ? uint8_t(((p >> 5) & 0x3F) << 2) : uint8_t(((p >> 5) & 0x1F) << 3);
            out[2] = uint8_t(((p >> (is_565 ? 11 : 10)) & 0x1F) << 3);
        }
        ok = std::fwrite(row.data(), 1, row.size(), file) == row.size();
    }
    ok = (std::fclose(file) == 0) && ok;
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

int32_t Display::save_screenshot(int32_t number) {
    if (!ready) return -1;
    // Earlier captures are kept: the number moves on past every file that already exists.
    int32_t n = std::max(number, 1);
    while (n < 1000000 && platform::file_exists(screen_capture_path(n)))
        ++n;
    present_view_area();
    if (!write_screen_bmp(screen_capture_path(n), screen_pixels, width, height, pitch,
                          pixel_format))
        return -1;
    return n;
}
