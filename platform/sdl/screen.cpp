#include "platform/screen.h"

#include <SDL.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/os.h"
#include "platform/sdl/sdl_window.h"
#include "platform/window.h"

namespace platform {
namespace {

// The frame being composed; it keeps what earlier presents copied, like a flip chain whose
// buffers both carry the unchanged parts.
std::vector<uint16_t> frame;
int32_t frame_width = 0;
int32_t frame_height = 0;
int32_t pixel_format = kPixelFormat565;
bool open = false;

// Null backend state.
std::vector<ScreenSize> null_sizes;
int32_t null_format = kPixelFormat565;
std::vector<ScreenCopy> copies;
int32_t flips = 0;

// SDL backend state.
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
// Where OpenGL is drawn by the processor (a virtual X server, a machine without a graphics
// driver), every present of the renderer shades the whole window in software, several times what
// drawing the frame costs. There frames are shown through the window's own pixels instead: only
// the rows that changed are converted and sent. Set while frames go that way.
bool through_window = false;
// The window pixels the frame was last converted into: new ones (the window was resized) take the
// whole frame.
SDL_Surface* shown_surface = nullptr;
// How the frame's 16-bit pixels become the window's 4-byte ones (red, green, blue from the high
// byte down). SDL's conversion widens each channel by tables of its own and sets up surfaces and
// a blit for every rectangle; the same values are worked out here a row at a time. Checked
// against SDL's conversion for every pixel value when first used for a pair of formats; where
// they differ (another SDL, another window format) SDL's conversion is used.
struct WindowConversion {
    uint32_t from = 0, to = 0;
    bool usable = false;
    uint16_t top = 0;  // what the byte above red holds in SDL's conversion
};
WindowConversion window_conversion;
// The refresh rate frames are paced to, and when the next frame is due, in performance-counter
// ticks.
int32_t refresh_hz = 60;
uint64_t next_flip_due = 0;
uint32_t refresh_waits_ms = 0;
// Whether the composed frame differs from the one last shown, and when one was last shown. A
// still screen is shown again only now and then (a window that was covered gets its picture
// back), so that it costs next to nothing where the renderer works in software.
bool frame_changed = true;
// The rows that changed since the frame was last shown; only they are uploaded again.
int32_t changed_first_row = 0;
int32_t changed_end_row = 0;
// Which blocks of the frame changed since it was last shown, by block row then block column:
// frames shown through the window's pixels convert and send only those. A still map view with a
// few figures moving changes a few blocks of rows that span the whole window.
constexpr int32_t kBlockWidth = 64, kBlockHeight = 16;
int32_t block_columns = 0, block_rows = 0;
std::vector<uint8_t> changed_blocks;
// Which blocks of each frame row changed, a bit a block column: a block is sent whole, but only
// its rows that changed are converted again (the window's pixels keep the rest from the frames
// before). A frame wider than 64 blocks sets every bit of its changed rows.
std::vector<uint64_t> changed_row_blocks;
uint32_t last_shown_ms = 0;
constexpr uint32_t kStillFrameRepeatMs = 500;
bool show_every_frame = false;

bool null_backend() {
    return window_backend() == WindowBackend::null;
}

void mark_all_changed() {
    std::fill(changed_blocks.begin(), changed_blocks.end(), uint8_t(1));
    std::fill(changed_row_blocks.begin(), changed_row_blocks.end(), ~uint64_t(0));
    changed_first_row = 0;
    changed_end_row = frame_height;
}

// The changed blocks as rectangles of the frame: runs of blocks along a block row, a run merged
// with the one above it when they span the same columns.
std::vector<ScreenChange> changed_rects() {
    std::vector<ScreenChange> rects;
    // Where the rectangles that reach the block row above start, by their first column.
    const size_t columns = static_cast<size_t>(block_columns);
    std::vector<int32_t> open_above(columns, -1), open_here(columns, -1);
    for (int32_t r = 0; r < block_rows; ++r) {
        std::fill(open_here.begin(), open_here.end(), -1);
        const uint8_t* row = &changed_blocks[size_t(r) * size_t(block_columns)];
        for (int32_t c = 0; c < block_columns;) {
            if (!row[c]) {
                ++c;
                continue;
            }
            int32_t end = c;
            while (end < block_columns && row[end])
                ++end;
            const int32_t x = c * kBlockWidth, w = std::min(end * kBlockWidth, frame_width) - x;
            const int32_t y = r * kBlockHeight, h = std::min(y + kBlockHeight, frame_height) - y;
            const int32_t above = open_above[size_t(c)];
            if (above >= 0 && rects[size_t(above)].w == w) {
                rects[size_t(above)].h += h;
                open_here[size_t(c)] = above;
            } else {
                open_here[size_t(c)] = int32_t(rects.size());
                rects.push_back({x, y, w, h});
            }
            c = end;
        }
        std::swap(open_above, open_here);
    }
    return rects;
}

void clear_changes() {
    std::fill(changed_blocks.begin(), changed_blocks.end(), uint8_t(0));
    std::fill(changed_row_blocks.begin(), changed_row_blocks.end(), uint64_t(0));
    frame_changed = false;
}

bool dummy_driver() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "dummy") == 0;
}

int32_t wanted_format() {
    const char* env = std::getenv("OMBREVIA_PIXEL_FORMAT");
    return env && std::strcmp(env, "555") == 0 ? kPixelFormat555 : kPixelFormat565;
}

void release_sdl() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    texture = nullptr;
    renderer = nullptr;
    through_window = false;
}

// Whether the renderer does its work on the processor: SDL's own software renderer, or OpenGL
// from a software rasteriser.
bool renderer_in_software(SDL_Renderer* r) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(r, &info) != 0 || !info.name) return false;
    if (std::strcmp(info.name, "software") == 0) return true;
    if (std::strncmp(info.name, "opengl", 6) != 0) return false;
    // The renderer's context is current once it is made.
    using GetString = const unsigned char* (*)(unsigned int);
    const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    const auto* name =
        get_string ? reinterpret_cast<const char*>(get_string(kGlRenderer)) : nullptr;
    if (!name) return false;
    for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
        if (std::strstr(name, soft)) return true;
    return false;
}

bool window_fits(SDL_Window* window, int32_t width, int32_t height) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    return w == width && h == height;
}

// Frames go through the window's pixels when the renderer works in software and the window is
// the frame's size (a window of another size is left to the renderer, which scales the picture).
// The renderer is let go first: a window has either a renderer or pixels of its own.
bool use_window_pixels(SDL_Window* window, int32_t width, int32_t height) {
    if (!window_fits(window, width, height)) return false;
    // A window not made ready for OpenGL (no graphics device) would get a software renderer
    // anyway: none is made to find that out.
    const bool opengl = (SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) != 0;
    if (opengl && !renderer_in_software(renderer)) return false;
    release_sdl();
    // The window's pixels are the window system's own, not a texture of yet another renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface || surface->w != width || surface->h != height) return false;
    // The pixels are fresh memory shared with the window server: their pages come in aside
    // before the first frame (the loading picture) is converted into them.
    bring_in_pages_aside(surface->pixels, size_t(surface->pitch) * size_t(surface->h));
    through_window = true;
    shown_surface = nullptr;
    return true;
}

// A flip waits for the display's next refresh. A renderer with a working vertical sync has done
// so inside the present; one without it, or one that only claims it (a virtual X server shows
// every frame at once), is paced here by sleeping until the next refresh is due, so that a still
// screen never spins the processor.
void wait_for_next_refresh() {
    const uint64_t frequency = SDL_GetPerformanceFrequency();
    const uint64_t period = frequency / uint64_t(refresh_hz);
    const uint64_t now = SDL_GetPerformanceCounter();
    if (next_flip_due > now) {
        const uint32_t wait_ms = uint32_t((next_flip_due - now) * 1000 / frequency);
        SDL_Delay(wait_ms);
        refresh_waits_ms += wait_ms;
        next_flip_due += period;
    } else {
        // Late (a slow frame, or the first): the cadence starts again from now.
        next_flip_due = now + period;
    }
}

bool create_renderer(SDL_Window* window) {
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) std::fprintf(stderr, "screen: %s\n", SDL_GetError());
    return renderer != nullptr;
}

bool open_sdl(int32_t width, int32_t height) {
    SDL_Window* window = sdl_window();
    if (!window) return false;
    release_sdl();
    SDL_DisplayMode mode{};
    refresh_hz = 60;
    frame_changed = true;
    const char* every = std::getenv("OMBREVIA_SHOW_EVERY_FRAME");
    show_every_frame = every && std::strcmp(every, "1") == 0;
    if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0)
        refresh_hz = mode.refresh_rate;
    next_flip_due = 0;
    pixel_format = wanted_format();
    const bool opengl = (SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) != 0;
    if (opengl && !create_renderer(window)) return false;
    if (use_window_pixels(window, width, height)) return true;
    if (!renderer && !create_renderer(window)) return false;
    // The picture fills the desktop, scaled with its proportions kept.
    SDL_RenderSetLogicalSize(renderer, width, height);
    texture = SDL_CreateTexture(
        renderer, pixel_format == kPixelFormat555 ? SDL_PIXELFORMAT_RGB555 : SDL_PIXELFORMAT_RGB565,
        SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!texture) {
        std::fprintf(stderr, "screen: %s\n", SDL_GetError());
        release_sdl();
        return false;
    }
    return true;
}

}  // namespace

bool screen_size_offered(int32_t width, int32_t height) {
    if (null_backend()) {
        if (null_sizes.empty()) return true;
        return std::any_of(null_sizes.begin(), null_sizes.end(), [&](const ScreenSize& s) {
            return s.width == width && s.height == height;
        });
    }
    if (!sdl_video_start()) return false;
    if (dummy_driver()) return true;
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(0, i, &mode) == 0 && mode.w == width && mode.h == height)
            return true;
    }
    return false;
}

ScreenSize desktop_size() {
    if (null_backend() || !sdl_video_start()) return {800, 600};
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return {800, 600};
    return {mode.w, mode.h};
}

bool screen_open(int32_t width, int32_t height) {
    screen_close();
    if (width <= 0 || height <= 0) return false;
    if (null_backend()) {
        pixel_format = null_format;
    } else if (!open_sdl(width, height)) {
        return false;
    }
    frame_width = width;
    frame_height = height;
    frame.assign(size_t(width) * size_t(height), 0);
    block_columns = (width + kBlockWidth - 1) / kBlockWidth;
    block_rows = (height + kBlockHeight - 1) / kBlockHeight;
    changed_blocks.assign(size_t(block_columns) * size_t(block_rows), 1);
    changed_row_blocks.assign(size_t(height), ~uint64_t(0));
    mark_all_changed();
    frame_changed = true;
    open = true;
    return true;
}

void screen_close() {
    release_sdl();
    open = false;
}

bool screen_is_open() {
    return open;
}
int32_t screen_pixel_format() {
    return pixel_format;
}

bool screen_is_foreground() {
    if (null_backend()) return true;
    SDL_Window* window = sdl_window();
    if (!window) return false;
    const uint32_t flags = SDL_GetWindowFlags(window);
    return (flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0;
}

void screen_copy(const uint16_t* source, int32_t source_pitch_bytes, int32_t sx, int32_t sy,
                 int32_t w, int32_t h, int32_t dx, int32_t dy) {
    if (null_backend()) copies.push_back({source, sx, sy, w, h, dx, dy});
    if (!open || !source) return;
    // Keep the destination inside the frame.
    if (dx < 0) {
        sx -= dx;
        w += dx;
        dx = 0;
    }
    if (dy < 0) {
        sy -= dy;
        h += dy;
        dy = 0;
    }
    w = std::min(w, frame_width - dx);
    h = std::min(h, frame_height - dy);
    if (w <= 0 || h <= 0 || sx < 0 || sy < 0) return;
    const auto* bytes = reinterpret_cast<const uint8_t*>(source);
    for (int32_t row = 0; row < h; ++row) {
        const uint8_t* from =
            bytes + size_t(sy + row) * size_t(source_pitch_bytes) + size_t(sx) * 2;
        uint16_t* to = &frame[size_t(dy + row) * size_t(frame_width) + size_t(dx)];
        if (std::memcmp(to, from, size_t(w) * 2) == 0) continue;
        // The row changed: which of its blocks did.
        uint8_t* blocks =
            &changed_blocks[size_t((dy + row) / kBlockHeight) * size_t(block_columns)];
        for (int32_t x = dx; x < dx + w;) {
            const int32_t end = std::min(dx + w, (x / kBlockWidth + 1) * kBlockWidth);
            const size_t at = size_t(x - dx), bytes = size_t(end - x) * 2;
            if (std::memcmp(to + at, from + 2 * at, bytes) != 0) {
                std::memcpy(to + at, from + 2 * at, bytes);
                const int32_t column = x / kBlockWidth;
                blocks[column] = 1;
                changed_row_blocks[size_t(dy + row)] |=
                    column < 64 ? uint64_t(1) << column : ~uint64_t(0);
            }
            x = end;
        }
        if (!frame_changed || dy + row < changed_first_row) changed_first_row = dy + row;
        if (!frame_changed || dy + row >= changed_end_row) changed_end_row = dy + row + 1;
        frame_changed = true;
    }
}

namespace {

// One row of 16-bit pixels (565, or 555 when not is_565) widened into 4-byte ones. A 5-bit channel
// v becomes v * 1053 / 128 and a 6-bit one v * 4139 / 1024, rounded down, as SDL's tables have
// them; written in 16-bit steps so that the compiler works on eight pixels at a time.
template <bool is_565>
void widen_row(const uint16_t* in, uint32_t* out, int32_t n, uint16_t top) {
    for (int32_t i = 0; i < n; ++i) {
        const uint16_t v = in[i];
        const auto r = uint16_t(is_565 ? v >> 11 : (v >> 10) & 31);
        const auto g = uint16_t(is_565 ? (v >> 5) & 63 : (v >> 5) & 31);
        const auto b = uint16_t(v & 31);
        const auto r8 = uint16_t(8 * r + (uint16_t(29 * r) >> 7));
        const auto b8 = uint16_t(8 * b + (uint16_t(29 * b) >> 7));
        const auto g8 = is_565 ? uint16_t(4 * g + (uint16_t(43 * g) >> 10))
                               : uint16_t(8 * g + (uint16_t(29 * g) >> 7));
        out[i] = uint32_t(uint16_t(top | r8)) << 16 | uint16_t(g8 << 8 | b8);
    }
}

void widen_rows(uint32_t from, const uint16_t* in, int32_t in_pitch, uint8_t* out,
                int32_t out_pitch, int32_t w, int32_t h, uint16_t top) {
    for (int32_t row = 0; row < h; ++row) {
        const uint16_t* p = in + size_t(row) * size_t(in_pitch);
        auto* q = reinterpret_cast<uint32_t*>(out + size_t(row) * size_t(out_pitch));
        if (from == SDL_PIXELFORMAT_RGB565)
            widen_row<true>(p, q, w, top);
        else
            widen_row<false>(p, q, w, top);
    }
}

void check_conversion(WindowConversion& c, uint32_t from, const SDL_PixelFormat& to) {
    c.from = from, c.to = to.format, c.usable = false;
    if (to.BytesPerPixel != 4 || to.Rshift != 16 || to.Gshift != 8 || to.Bshift != 0 ||
        (from != SDL_PIXELFORMAT_RGB565 && from != SDL_PIXELFORMAT_RGB555))
        return;
    std::vector<uint16_t> values(65536);
    for (size_t v = 0; v < values.size(); ++v)
        values[v] = uint16_t(v);
    std::vector<uint32_t> theirs(values.size()), ours(values.size());
    if (SDL_ConvertPixels(256, 256, from, values.data(), 512, to.format, theirs.data(), 1024) != 0)
        return;
    const auto top = uint16_t(theirs[0] >> 16 & 0xFF00);
    widen_rows(from, values.data(), 256, reinterpret_cast<uint8_t*>(ours.data()), 1024, 256, 256,
               top);
    c.usable = ours == theirs;
    c.top = top;
}

// Converts a w x h rectangle at (x, y) of the frame into the window's pixels at the same place.
void convert_into(SDL_Surface* surface, uint32_t from, int32_t x, int32_t y, int32_t w, int32_t h) {
    WindowConversion& c = window_conversion;
    if (c.from != from || c.to != surface->format->format)
        check_conversion(c, from, *surface->format);
    const uint16_t* in = &frame[size_t(y) * size_t(frame_width) + size_t(x)];
    auto* out = static_cast<uint8_t*>(surface->pixels) + size_t(y) * size_t(surface->pitch) +
                size_t(x) * size_t(surface->format->BytesPerPixel);
    if (c.usable)
        widen_rows(from, in, frame_width, out, surface->pitch, w, h, c.top);
    else
        SDL_ConvertPixels(w, h, from, in, frame_width * 2, surface->format->format, out,
                          surface->pitch);
}

// Converts the rows of a rectangle of changed blocks that changed, each between the first and the
// last of its blocks that did.
void convert_changed_rows(SDL_Surface* surface, uint32_t from, int32_t x, int32_t y, int32_t w,
                          int32_t h) {
    const int32_t first_column = x / kBlockWidth, end_column = (x + w - 1) / kBlockWidth + 1;
    for (int32_t row = y; row < y + h; ++row) {
        uint64_t bits = changed_row_blocks[size_t(row)];
        if (end_column < 64) bits &= (uint64_t(1) << end_column) - 1;
        if (first_column < 64) bits &= ~uint64_t(0) << first_column;
        if (bits == 0) continue;
        const int32_t first = std::max(x, std::countr_zero(bits) * kBlockWidth);
        const int32_t end = std::min(x + w, (64 - std::countl_zero(bits)) * kBlockWidth);
        if (first_column >= 64 || end_column > 64)
            convert_into(surface, from, x, row, w, 1);
        else
            convert_into(surface, from, first, row, end - first, 1);
    }
}

// Shows the composed frame through the window's pixels: the rows of the blocks that changed are
// converted into them and only those blocks are sent; a still frame shown again sends the whole
// window.
void show_through_window() {
    SDL_Window* window = sdl_window();
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface) return;
    if (surface != shown_surface) {
        shown_surface = surface;
        frame_changed = true;
        mark_all_changed();
    }
    if (!frame_changed) {
        SDL_UpdateWindowSurface(window);
        return;
    }
    // A window that changed its size meanwhile gets the frame in its top-left corner.
    const int32_t w = std::min(frame_width, surface->w), h = std::min(frame_height, surface->h);
    const uint32_t format =
        pixel_format == kPixelFormat555 ? SDL_PIXELFORMAT_RGB555 : SDL_PIXELFORMAT_RGB565;
    std::vector<SDL_Rect> sent;
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    for (const ScreenChange& r : changed_rects()) {
        const int32_t rw = std::min(r.x + r.w, w) - r.x, rh = std::min(r.y + r.h, h) - r.y;
        if (rw <= 0 || rh <= 0) continue;
        convert_changed_rows(surface, format, r.x, r.y, rw, rh);
        sent.push_back({r.x, r.y, rw, rh});
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (!sent.empty()) SDL_UpdateWindowSurfaceRects(window, sent.data(), int(sent.size()));
}

// Shows the composed frame when it changed (or a still one now and then); whether it was shown.
bool show_frame() {
    const uint32_t now = SDL_GetTicks();
    if (!frame_changed && !show_every_frame && now - last_shown_ms < kStillFrameRepeatMs)
        return false;
    if (through_window) {
        show_through_window();
        clear_changes();
        last_shown_ms = now;
        return true;
    }
    if (frame_changed && changed_end_row > changed_first_row) {
        const SDL_Rect rows{0, changed_first_row, frame_width, changed_end_row - changed_first_row};
        SDL_UpdateTexture(texture, &rows, &frame[size_t(changed_first_row) * size_t(frame_width)],
                          frame_width * 2);
    }
    clear_changes();
    last_shown_ms = now;
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    return true;
}

}  // namespace

void screen_flip() {
    if (null_backend()) {
        ++flips;
        clear_changes();
        return;
    }
    if (!open || (!texture && !through_window)) return;
    show_frame();
    wait_for_next_refresh();
}

void screen_flip_now() {
    if (null_backend()) {
        ++flips;
        clear_changes();
        return;
    }
    if (open && (texture || through_window)) show_frame();
}

uint32_t screen_refresh_waits_ms() {
    return refresh_waits_ms;
}

void null_screen_offer(const std::vector<ScreenSize>& sizes) {
    null_sizes = sizes;
}
void null_screen_set_format(int32_t format) {
    null_format = format;
}
const std::vector<ScreenCopy>& null_screen_copies() {
    return copies;
}
void null_screen_clear_record() {
    copies.clear();
    flips = 0;
}
int32_t null_screen_flips() {
    return flips;
}
const std::vector<uint16_t>& screen_frame() {
    return frame;
}
std::vector<ScreenChange> screen_changes() {
    return changed_rects();
}

}  // namespace platform
