#pragma once
// The display: the window, the screen mode, the two 16-bit surfaces the drawing code writes
// directly (the screen surface holding the interface, the 4,056 x 2,076 map buffer holding the
// map), the once-per-frame present, the interface colours and screen captures.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/zeroed_allocator.h"
#include "engine/gfx/blit_target.h"

enum : int32_t {
    SCREEN_MODE_800X600 = 1,
    SCREEN_MODE_1024X768 = 2,
    SCREEN_MODE_1280X720 = 3,
    SCREEN_MODE_1280X1024 = 4,
    SCREEN_MODE_1366X768 = 5,
    SCREEN_MODE_1440X900 = 6,
    SCREEN_MODE_1600X900 = 7,
    SCREEN_MODE_1600X1200 = 8,
    SCREEN_MODE_1680X1050 = 9,
    SCREEN_MODE_1920X1080 = 10,
    SCREEN_MODE_1920X1200 = 11,
    SCREEN_MODE_2560X1440 = 12,
    SCREEN_MODE_2560X1600 = 13,
    SCREEN_MODE_1360X768 = 14,
    SCREEN_MODE_1024X600 = 15,
    SCREEN_MODE_640X480 = 20,
};

constexpr int32_t kMapBufferWidth = 4056;
constexpr int32_t kMapBufferHeight = 2076;
constexpr int32_t kMapBufferPitch = kMapBufferWidth * 2;
// Rows at the bottom of the screen that belong to the interface panel on map views.
constexpr int32_t kPanelRows = 128;

struct ScreenRect {
    int32_t x1, y1, x2, y2;
};

// Places in the 800 x 600 interface layout, relative to its origin, that more than one module
// draws or presents: kept here once.
namespace layout {
constexpr ScreenRect kPanelMinimap = {571, 465, 697, 591};   // the game panel's minimap
constexpr ScreenRect kEditorMinimap = {664, 464, 792, 592};  // the map editor's minimap
constexpr ScreenRect kLoadingBarFrame = {231, 566, 569, 584};
constexpr ScreenRect kLoadingBarShown = {235, 570, 565, 580};  // presented as the bar fills
constexpr int32_t kLoadingBarX = 236, kLoadingBarY1 = 571, kLoadingBarY2 = 579;
constexpr int32_t kLoadingBarLength = 328;
}  // namespace layout

// The loading picture of start-up, the first picture slot.
constexpr const char* kLoadingPicture = "frontend_loading_zn.tgx";
constexpr int32_t kLoadingPictureSlot = 0;

// Pixels of the map buffer set aside, and where they came from.
struct KeptMapArea {
    std::vector<uint16_t> pixels;
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// A part of the map buffer: rows first_row .. last_row - 1 of columns first_column ..
// last_column - 1.
struct MapBufferPart {
    int32_t first_row, last_row;
    int32_t first_column = INT32_MIN / 2, last_column = INT32_MAX / 2;
};

// What is drawn into the map buffer besides the map view's own drawing of its frame: the
// interface's pieces that lie over the map, text and marks over it, a video played on it. The map
// view draws each frame over the picture it kept of the last one and needs the buffer to hold that
// picture again first: it puts back these rectangles alone rather than the whole view.
struct MapWrites {
    // Past this many rectangles every pixel is taken as written.
    static constexpr size_t kMostRects = 4096;
    // Off while the map view draws its frame (its drawing is its own to account for).
    bool noting = true;
    bool everything = false;
    // Columns x1 .. x2 - 1 of rows y1 .. y2 - 1 of the map buffer, unclipped.
    std::vector<ScreenRect> rects;
    // By row of the map buffer, the blocks of kWrittenBlock columns written since the last present
    // (bit b: columns kWrittenBlock * b onwards), by anyone: the present compares only these
    // with the frame it shows. A frame the map view draws in part marks what came out different
    // from the picture it kept of the last frame (see MapViewNote).
    static constexpr int32_t kWrittenBlock = 64;
    static_assert(kWrittenBlock * 64 >= kMapBufferWidth);
    std::vector<uint64_t> written = std::vector<uint64_t>(size_t(kMapBufferHeight), ~uint64_t(0));
    void note(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        if (!noting || x1 >= x2 || y1 >= y2) return;
        mark(x1, y1, x2, y2);
        if (everything) return;
        if (rects.size() >= kMostRects) {
            lose_all();
            return;
        }
        rects.push_back({x1, y1, x2, y2});
    }
    void note_everything() {
        if (noting) lose_all();
    }
    // The buffer as a whole no longer holds what the map view kept (it was made anew).
    void lose_all() {
        everything = true;
        rects.clear();
        mark(0, 0, kMapBufferWidth, kMapBufferHeight);
    }
    // The blocks of columns x1 .. x2 - 1, as bits of a row's word.
    static uint64_t blocks(int32_t x1, int32_t x2) {
        x1 = std::max(x1, 0), x2 = std::min(x2, kMapBufferWidth);
        if (x1 >= x2) return 0;
        const int32_t first = x1 / kWrittenBlock, last = (x2 - 1) / kWrittenBlock;
        return (~uint64_t(0) >> (63 - last)) & (~uint64_t(0) << first);
    }
    // Columns x1 .. x2 - 1 of rows y1 .. y2 - 1 were written.
    void mark(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        const uint64_t bits = blocks(x1, x2);
        if (bits == 0) return;
        for (int32_t y = std::max(y1, 0); y < std::min(y2, kMapBufferHeight); ++y)
            written[size_t(y)] |= bits;
    }
    // Nothing written since (a present).
    void forget_written() { std::fill(written.begin(), written.end(), uint64_t(0)); }
    void clear() {
        everything = false;
        rects.clear();
    }
};

// How the map view's clearing of a part of its picture counts for the next present. A frame drawn
// in part clears and draws the parts that changed over the picture kept of the last frame, then
// keeps them (keep_map_view_part): what came out the same as before need not be compared with the
// frame shown, so the clearing is left for the keep to mark what differs (when_kept). A clearing
// the keep does not follow marks at once (written).
enum class MapViewNote { written, when_kept };

// What the last present showed of the map buffer: its part at (sx, sy), `rows` rows of the
// display's width, into the top of the frame; then the interface's part covered frame rows
// part_first .. part_last - 1.
struct MapShown {
    bool valid = false;
    int32_t sx = 0, sy = 0, width = 0, rows = 0;
    int32_t part_first = 0, part_last = 0;
};

struct Display {
    int32_t ready;
    int32_t desktop_width;
    int32_t desktop_height;
    int32_t mode_width;
    int32_t mode_height;
    int32_t origin_x;
    int32_t origin_y;
    int32_t width;
    int32_t height;
    int32_t pitch;
    int32_t screen_bytes;
    int32_t pixel_format;
    int32_t full_screen;
    int32_t screen_mode;
    int32_t quit_request;
    std::array<int32_t, 16> mode_available;  // by ScreenMode 1..15
    void* instance;
    int32_t window;  // 1 while the main window exists
    ScreenRect screen_rect;
    int32_t present_kind;
    int32_t suspended;
    int32_t active;
    int32_t map_copy_kind;
    uint16_t* screen_pixels;
    uint16_t* buffer_pixels;
    int32_t surfaces_recreated;
    int32_t static_cursors;
    uint32_t last_present_ms;

    std::vector<uint16_t> screen_surface;
    MapWrites map_writes;
    MapShown map_shown;
    // Made zeroed by the system: its pages are mapped as the map view first draws into them.
    ZeroedVector<uint16_t> map_buffer;

    void construct();
    void init_window(void* instance, const char* title, int32_t icon_id);
    bool create_window(const char* title, int32_t icon_id);
    void set_video_mode(int32_t full_screen_flag, int32_t mode);
    void recreate();
    void update_window_rect();
    bool restore_surfaces();
    void release(bool restore_cooperative_level);
    void shutdown();
    void present();
    void present_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void present_map_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void present_view_area();
    // Blanks the part of the map buffer the next present shows, so that a frame of the map
    // starts clean: pixels no tile covers would otherwise keep what an earlier frame left there.
    void clear_map_view_area();
    // Copies that same part of the map buffer aside, or back; false (and nothing copied back)
    // when it was set aside from another place or size.
    void keep_map_view_area(KeptMapArea& kept) const;
    bool restore_map_view_area(const KeptMapArea& kept);
    // As restore_map_view_area, but copies back only what map_writes names as drawn over the
    // part since, and forgets it.
    bool restore_map_view_writes(const KeptMapArea& kept);
    // The same for the map-buffer rows first .. last - 1 of that part alone, as a frame drawn
    // again only in those rows does; `kept` holds the whole part (from keep_map_view_area).
    void clear_map_view_rows(int32_t first, int32_t last);
    void keep_map_view_rows(KeptMapArea& kept, int32_t first, int32_t last);
    // The same for a part of the map buffer, cut to the part the next present shows; restoring
    // copies back what `kept` holds of it. Keeping a part copies only what differs from what
    // `kept` held there, and marks that written for the next present (see MapViewNote).
    void clear_map_view_part(const MapBufferPart& part, MapViewNote note);
    void keep_map_view_part(KeptMapArea& kept, const MapBufferPart& part);
    void restore_map_view_part(const KeptMapArea& kept, const MapBufferPart& part);
    // As restore_map_view_part, for a part that held what `kept` holds when the frame began and
    // was drawn over since: put back, it is what the last present showed (or was written since
    // and marked so), and the next present need not look at it again.
    void put_back_map_view_part(const KeptMapArea& kept, const MapBufferPart& part);
    void blit_rect(const ScreenRect& destination, const ScreenRect& source);
    // Rows of the map buffer that the last present showed, that nobody wrote since and that are
    // not what the frame shows: the next present, which passes over such rows, would leave them
    // stale. -1 when the frame does not show the map buffer as such.
    int64_t map_rows_unlike_shown() const;
    // Writes the next capture file whose number is not taken yet, from `number` on; returns the
    // number written, or -1 when no file could be written.
    int32_t save_screenshot(int32_t number);

    void check_desktop();
    void apply_screen_mode();
    void place_window();
    bool create_directdraw();

private:
    bool set_up();
    void copy_interface_part();
    void copy_map_rows(int32_t sx, int32_t sy, int32_t rows);
};

extern Display display;

// The two surfaces as drawing targets, in the display's pixel format, with the rows given as
// their clip (every row when none is given).
BlitTarget map_buffer_target(int32_t first_row = 0, int32_t last_row = kMapBufferHeight);
BlitTarget screen_surface_target(int32_t first_row = 0, int32_t last_row = INT32_MAX);

// What the display and the blitters need from the interface above them, handed in at start-up:
// the top-left of the current view's 800 x 600 layout on the screen, the map view's scroll origin
// in the map buffer (a null hook counts as (0, 0)), and the request for a full redraw when a
// frame could not be shown.
struct ScreenPoint {
    int32_t x, y;
};
struct DisplayHooks {
    ScreenPoint (*view_origin)() = nullptr;
    ScreenPoint (*map_scroll)() = nullptr;
    void (*request_redraw)() = nullptr;

    ScreenPoint origin() const { return view_origin ? view_origin() : ScreenPoint{0, 0}; }
    ScreenPoint scroll() const { return map_scroll ? map_scroll() : ScreenPoint{0, 0}; }
};
extern DisplayHooks display_hooks;

// Width and height of a ScreenMode (800 x 600 for any value the table lacks).
struct ModeSize {
    int32_t width, height;
};
ModeSize screen_mode_size(int32_t mode);
// The automatic choice when the requested mode is negative or not available: the highest
// available of 11..1, else 14, else 15, else 1.
int32_t choose_screen_mode(const std::array<int32_t, 16>& available, int32_t requested);
// The layout origin and screen pitch of a mode.
int32_t screen_mode_pitch(int32_t mode);

// The path of capture number n in the player's game folder.
std::string screen_capture_path(int32_t number);
// Writes the screen surface as a 24-bit BMP (bottom row first). False when it cannot.
bool write_screen_bmp(const std::string& path, const uint16_t* pixels, int32_t width,
                      int32_t height, int32_t pitch_bytes, int32_t pixel_format);

// Interface colours in the display's format, set by init_pixel_format_constants.
extern uint16_t colour_blue, colour_black, colour_red, colour_green, colour_dark_green,
    colour_white, colour_gold, colour_olive, colour_grey, colour_dark_grey, colour_magenta,
    colour_sky_blue, colour_cream, colour_light_grey, colour_parchment, colour_leaf_green,
    colour_grey_green, colour_dark_red;

uint16_t make_pixel(int32_t red, int32_t green, int32_t blue);
void init_pixel_format_constants();

int32_t probe_directdraw7();
bool is_windows_nt62_or_later();
